/*
 * Turns passwords into the text of lists, key files and package logs, and gets them back out of
 * such text. Loading a list or key reads the file and looks for a marked key, falling back to the
 * plain text when none is found. Saving builds the complete text first and passes it to WriteFile,
 * the one place here that opens a file for output. Lists and key files are written in the encoding
 * they arrive in, while package logs and password lines go through Utf8ToAnsi first.
 */
#include "passwords/PasswordLists.h"

#include <algorithm>

#include "passwords/PasswordText.h"
#include "platform/Text.h"
#include "platform/Codepage.h"
#include "platform/Stream.h"
#include "platform/TextFile.h"

namespace pakton {

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLogGap = "           ";  // eleven blanks


// Replaces every occurrence of the lower-case ASCII pattern, matching letters in any case.
std::string ReplaceIgnoringCase(std::string_view text, std::string_view lowerPattern,
                                std::string_view replacement) {
  // Matches are found in the lowered copy but cut from the original, which needs equal byte
  // offsets in both; lowering only ASCII letters keeps them equal.
  const std::string lowered = AsciiLower(text);
  std::string result;
  size_t start = 0;
  for (size_t found; (found = lowered.find(lowerPattern, start)) != std::string::npos;) {
    result.append(text.substr(start, found - start)).append(replacement);
    // The search resumes behind the match, so lowerPattern must not be empty: start would stand
    // still and the loop would not end.
    start = found + lowerPattern.size();
  }
  return result.append(text.substr(start));
}

// The text before the first close marker, from its first open marker on when it has one.
std::string Between(std::string_view text, std::string_view open, std::string_view close) {
  const size_t closeAt = text.find(close);
  if (closeAt == std::string_view::npos || text.find(open) == std::string_view::npos) return {};
  // For "x [UK] abc [/UK] y" the part is "x [UK] abc ", then " abc " once the open marker is cut
  // off, and "abc" after trimming.
  std::string_view part = text.substr(0, closeAt);
  if (const size_t openAt = part.find(open); openAt != std::string_view::npos)
    part.remove_prefix(openAt + open.size());
  return std::string(Trim(part));
}

std::string ExtractBetween(std::string_view text, std::string_view longOpen, std::string_view longClose,
                           std::string_view shortOpen, std::string_view shortClose) {
  // Long markers are rewritten to the short ones, so one search serves both forms and they may be
  // mixed: "[LUK]abc[/Luk]" becomes "[UK]abc[/UK]" and yields "abc".
  const std::string unified =
      ReplaceIgnoringCase(ReplaceIgnoringCase(text, longOpen, shortOpen), longClose, shortClose);
  return Between(unified, shortOpen, shortClose);
}

void WriteFile(const std::filesystem::path& file, std::string_view bytes, TListFileMode mode) {
  // Appending to a file that does not exist takes the creating branch, so the new file is private
  // as well.
  const bool append = mode == TListFileMode::lfAppend && std::filesystem::exists(file);
  TFileStream stream(file, append ? TFileMode::fmOpenReadWrite : TFileMode::fmCreatePrivate);
  // Puts appended bytes behind the existing content; in a newly created file the end is also the
  // start.
  stream.Seek(0, TSeekOrigin::soEnd);
  stream.WriteBytes(bytes);
  stream.Close();
}

void WriteAnsiLines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                    TListFileMode mode) {
  std::string text;
  for (const auto& line : lines) text.append(line).append(kCrLf);
  // The conversion is an argument and so finishes before WriteFile opens anything; if it throws,
  // the file is untouched.
  WriteFile(file, Utf8ToAnsi(text), mode);
}

}  // namespace

TMarkedText ExtractMarked(std::string_view text) {
  return {ExtractBetween(text, "[luid]", "[/luid]", "[UID]", "[/UID]"),
          ExtractBetween(text, "[luk]", "[/luk]", "[UK]", "[/UK]")};
}

std::string MarkKey(std::string_view password) {
  return std::string("[luk]").append(password).append("[/luk]");
}

std::string FormatPasswordList(const std::vector<std::string>& entries, bool markers) {
  std::string text;
  for (const auto& entry : entries) {
    text.append(markers ? MarkKey(entry) : entry).append(kCrLf);
  }
  // Trimming drops the last CR LF, but also outer blanks of the first and last unmarked entries: "
  // a" and "b " become "a", CR LF, "b".
  return std::string(Trim(text));
}

std::vector<std::string> UnmarkPasswordList(std::vector<std::string> lines, size_t limit) {
  if (lines.size() > limit) lines.resize(limit);
  for (auto& line : lines) {
    // A line without a marked key stays exactly as read, untrimmed, and so does one whose marked
    // key is empty.
    if (std::string key = ExtractMarked(line).Key; !key.empty()) line = std::move(key);
  }
  return lines;
}

std::string KeyFromText(std::string_view text) {
  std::string key = ExtractMarked(text).Key;
  // Unmarked text is trimmed too: a line end left by an editor would become part of the
  // password, and the extractor trims what the recipient types.
  if (key.empty()) key = Trim(text);
  return CutToCharacters(key, kMaxKeyLength);
}

void SavePasswordList(const std::filesystem::path& file, const std::vector<std::string>& entries,
                      bool markers) {
  WriteFile(file, FormatPasswordList(entries, markers), TListFileMode::lfReplace);
}

std::vector<std::string> ReadListLines(const std::filesystem::path& file) {
  return SplitLines(ReadTextFile(file));
}

std::vector<std::string> LoadPasswordList(const std::filesystem::path& file, size_t limit) {
  return UnmarkPasswordList(ReadListLines(file), limit);
}

void SaveKeyFile(const std::filesystem::path& file, std::string_view password) {
  // Returning before WriteFile means an existing key file keeps its old content.
  if (password.empty()) return;
  WriteFile(file, MarkKey(password), TListFileMode::lfReplace);
}

std::string LoadKeyFile(const std::filesystem::path& file) { return KeyFromText(ReadTextFile(file)); }

void AppendPackageLog(const std::filesystem::path& file, const std::vector<TPackageLogEntry>& entries,
                      TListFileMode mode) {
  std::vector<std::string> lines;
  lines.reserve(entries.size());
  for (const auto& entry : entries)
    lines.push_back(std::string(entry.PackagePath).append(kLogGap).append(entry.Password));
  WriteAnsiLines(file, lines, mode);
}

void AppendPasswordLines(const std::filesystem::path& file, const TSecretStrings& passwords,
                         TListFileMode mode) {
  TSecretString text;
  for (const TSecretString& password : passwords) (text += password) += kCrLf;
  std::string ansi = Utf8ToAnsi(text);
  // The converted copy is an ordinary string, so the guard is set up before WriteFile, which may
  // throw, and clears it on either way out.
  const TWipeOnExit wipe(ansi);
  WriteFile(file, ansi, mode);
}

}  // namespace pakton
