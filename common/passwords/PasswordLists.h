#pragma once
// The text forms in which passwords travel: password lists (".pwl"), key files (".waf"),
// package logs (".pll"), clipboard texts, and the markers that find a password inside any
// text. Files written here are private to their owner when they are created.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SecretBytes.h"

namespace pakton {

inline constexpr size_t kPasswordListLimit = 100;
// A key taken from a key file or the clipboard is cut to this many characters.
inline constexpr size_t kMaxKeyLength = 100;

struct TMarkedText {
  std::string Uid;  // between "[luid]" and "[/luid]"
  std::string Key;  // between "[luk]" and "[/luk]"
};

// The long markers match in any letter case, the short "[UK]"/"[UID]" forms only in upper
// case. Text without a complete marker pair gives an empty value.
TMarkedText ExtractMarked(std::string_view text);

// "[luk]" + password + "[/luk]", the form of key files and of a copied password.
std::string MarkKey(std::string_view password);

// The list as one text: entries joined by CR LF (each marked when asked), trimmed as a
// whole. Also the clipboard form of a list.
std::string FormatPasswordList(const std::vector<std::string>& entries, bool markers);

// Reduces marked entries to their keys; used for loaded lists and pasted lists.
std::vector<std::string> UnmarkPasswordList(std::vector<std::string> lines, size_t limit);

// A key file's or clipboard's text to one password: the marked key, else the whole text,
// trimmed and cut to kMaxKeyLength characters.
std::string KeyFromText(std::string_view text);

// Replaces the file with the formatted list, UTF-8 without byte-order mark.
void SavePasswordList(const std::filesystem::path& file, const std::vector<std::string>& entries,
                      bool markers);
// Every line of a list file as it stands (the command-line creator's reading).
std::vector<std::string> ReadListLines(const std::filesystem::path& file);
// The first `limit` lines, marked entries reduced to their keys (the creator's reading).
std::vector<std::string> LoadPasswordList(const std::filesystem::path& file,
                                          size_t limit = kPasswordListLimit);

// Writes the marked password without line end; an empty password writes nothing.
void SaveKeyFile(const std::filesystem::path& file, std::string_view password);
std::string LoadKeyFile(const std::filesystem::path& file);

// Lists for other programs are written in Windows-1252, every line ended by CR LF.
enum class TListFileMode { lfAppend, lfReplace };

struct TPackageLogEntry {
  std::string PackagePath;
  std::string Password;
};

// One line per package: path, eleven blanks, password. Appending creates a missing file.
// Throws ECodepageError, before touching the file, when a line cannot be held in
// Windows-1252: a log with a garbled password would be worse than none.
void AppendPackageLog(const std::filesystem::path& file, const std::vector<TPackageLogEntry>& entries,
                      TListFileMode mode = TListFileMode::lfAppend);
// Plain password lines, for the generated list of a single package.
void AppendPasswordLines(const std::filesystem::path& file, const TSecretStrings& passwords,
                         TListFileMode mode = TListFileMode::lfAppend);

}  // namespace pakton
