#pragma once
// Handing a mail to the user's mail composer (xdg-email), which shows it for the user to
// send: recipients, subject, body and attachments filled in.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace pakton {

struct TMailDraft {
  std::vector<std::string> To, Cc, Bcc;
  std::string Subject;
  std::string Body;
  std::vector<std::filesystem::path> Attachments;
};

// A plain address "local@domain". Anything else (an option, a mailto address with fields,
// blanks, quotes) could make the composer do more than fill in a recipient.
bool IsPlainMailAddress(const std::string& address);

// The xdg-email arguments for the draft, in UTF-8; recipients that are no plain address
// are left out.
std::vector<std::string> MailArguments(const TMailDraft& draft);

// False when no mail composer can be reached (xdg-email missing or failing). A composer
// still open after patience counts as reached.
bool ComposeMail(const TMailDraft& draft,
                 std::chrono::milliseconds patience = std::chrono::seconds(3));

}  // namespace pakton
