#pragma once
// The mail that announces a package: the fields of the mail panel, the body with its
// placeholders resolved, and the draft handed to the desktop's mail composer (xdg-email),
// which shows it for the user to send. Texts stay UTF-8.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Mail.h"

namespace pakton {

struct TMailFields {
  std::string To, Cc, Bcc;  // addresses separated by ";"
  std::string Subject;
  std::string Body;
};

// Each part between ";" trimmed; empty parts are left out.
std::vector<std::string> SplitRecipients(const std::string& text);

// What the mail carries besides its fields.
struct TMailContent {
  std::filesystem::path Output;  // the package as delivered
  std::string Link;              // its share link, empty without an upload
  std::filesystem::path QrFile;  // the saved picture of the link, empty when none
  bool ViewerForm = false;       // the output needs the viewer
};

// "%link%" becomes the link (or the link heads the body when the placeholder is missing),
// "%qr%" goes, "%lvp%" becomes the viewer's download addresses for the viewer form.
std::string MailBody(const std::string& body, const TMailContent& content);
// With a link the QR picture when saved, otherwise the output itself.
std::vector<std::filesystem::path> MailAttachments(const TMailContent& content);

// The mail as the composer gets it: recipients split at ";", the body with its marks replaced,
// what to attach.
TMailDraft PackageMailDraft(const TMailFields& fields, const TMailContent& content);

// False when no mail composer could be reached.
bool SendPackageMail(const TMailFields& fields, const TMailContent& content,
                     std::chrono::milliseconds patience = std::chrono::seconds(3));

// "Es wurde kein mapifähiger E-Mail Client gefunden! ..." in the wizard's words.
extern const char* const kNoMailClient;

}  // namespace pakton
