/*
 * Builds the mail for a finished package and hands it to the composer. SendPackageMail has
 * PackageMailDraft split the three recipient fields, fill in the body's marks and choose the
 * attachment, then passes the draft to ComposeMail with the waiting time.
 */
#include "creator/PackageMail.h"

#include "platform/Text.h"

namespace pakton {

const char* const kNoMailClient =
    "Es wurde kein mapifähiger E-Mail Client gefunden!\r\nBitte richten Sie den Client ein, um das Pakton "
    "Paket\r\nals Mail versenden zu können.";

namespace {

constexpr std::string_view kLinkMark = "%link%", kQrMark = "%qr%", kViewerMark = "%lvp%";
constexpr const char* kViewerDownloads =
    "Windows: https://www.velmora.example/pakton/viewer/windows\n"
    "MAC OS X: https://www.velmora.example/pakton/viewer/macos";

std::string ReplaceAll(std::string text, std::string_view mark, std::string_view by) {
  // The search goes on behind the inserted text, so a replacement that holds the mark itself
  // cannot make the loop endless. The mark must not be empty.
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
    text.replace(at, mark.size(), by);
  return text;
}

}  // namespace

std::vector<std::string> SplitRecipients(const std::string& text) {
  std::vector<std::string> parts;
  size_t begin = 0;
  for (;;) {
    const size_t end = text.find(';', begin);
    // For the last part end is npos, and substr cuts the oversized count to the rest of the text.
    // "a@x; ;b@x;" gives "a@x" and "b@x".
    const std::string part(Trim(std::string_view(text).substr(begin, end - begin)));
    if (!part.empty()) parts.push_back(part);
    if (end == std::string::npos) return parts;
    begin = end + 1;
  }
}

std::string MailBody(const std::string& body, const TMailContent& content) {
  std::string text = body;
  // Three cases: without a link the mark vanishes, a body without the mark gets the link as its
  // first line ("Hallo" becomes link, line break, "Hallo"), and otherwise each mark is replaced.
  if (content.Link.empty()) text = ReplaceAll(text, kLinkMark, "");
  else if (text.find(kLinkMark) == std::string::npos) text = content.Link + "\n" + text;
  else text = ReplaceAll(text, kLinkMark, content.Link);
  text = ReplaceAll(text, kQrMark, "");
  return ReplaceAll(text, kViewerMark, content.ViewerForm ? kViewerDownloads : "");
}

std::vector<std::filesystem::path> MailAttachments(const TMailContent& content) {
  if (content.Link.empty()) return {content.Output};
  // With a link but no picture nothing is attached; the recipient gets the package through the
  // link in the body.
  if (content.QrFile.empty()) return {};
  return {content.QrFile};
}

TMailDraft PackageMailDraft(const TMailFields& fields, const TMailContent& content) {
  return {.To = SplitRecipients(fields.To),
          .Cc = SplitRecipients(fields.Cc),
          .Bcc = SplitRecipients(fields.Bcc),
          .Subject = fields.Subject,
          .Body = MailBody(fields.Body, content),
          .Attachments = MailAttachments(content)};
}

bool SendPackageMail(const TMailFields& fields, const TMailContent& content, std::chrono::milliseconds patience) {
  return ComposeMail(PackageMailDraft(fields, content), patience);
}

}  // namespace pakton
