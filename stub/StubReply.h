#pragma once
// The toolkit-free rules behind replies, mail hand-off and key import: what a drop
// delivers, the mail settings of the message table, the subject of a reply mail and the
// key-file dialog's filter.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pakton {

// The largest total size of the files of one reply: 100 MiB.
inline constexpr int64_t kMaxReplySize = 104857600;
inline constexpr const char* kReplyTooLarge = "Die Größe der Dateien überschreitet das Maximum (100 MB)";
// Caption of the boxes around replies.
inline constexpr const char* kReplyBoxCaption = "Velmora Pakton";

// The local files of a dropped list, one per line: "file://" addresses (host empty or
// "localhost") percent-decoded, plain absolute paths as they are. Other lines (comments,
// remote addresses) are skipped.
std::vector<std::string> DroppedFilePaths(std::string_view text);

// Messages 44 and 45: the word "no" (or "none") at the start, in any case, stands for no
// setting. An address or subject that merely begins with those letters is kept.
std::string MailSettingOrEmpty(const std::string& text);

// Message 44 split at ";", each piece trimmed; empty pieces dropped.
std::vector<std::string> SplitRecipients(const std::string& text);

// subject (or "Antwort auf " when empty) + "[" + the reply's file name without its first
// "Reply_" in any case + "]".
std::string ReplySubject(const std::string& subject, const std::filesystem::path& reply);

// "Text|*.a;*.b|All|*.*" (message 28) in the file chooser's form "Text\t*.{a,b}\nAll\t*".
std::string FileChooserFilter(const std::string& filter);

}  // namespace pakton
