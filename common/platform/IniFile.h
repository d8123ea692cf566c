#pragma once
// INI files as the other platform reads and writes them: "[Section]" headers and "Key=Value"
// lines, section and key names compared without regard to case, the first occurrence wins.
// Writing changes only the lines it must: other keys, their order, comments, blank lines and
// the file's line ends stay as they were.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pakton {

class TIniFile {
public:
  // A file that does not exist or cannot be read gives an empty document, like the
  // platform's INI reader, so every key then yields its default.
  static TIniFile Load(const std::filesystem::path& path);
  static TIniFile Parse(std::string_view text);

  bool HasKey(std::string_view section, std::string_view key) const;
  bool SectionExists(std::string_view section) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         const std::string& defaultValue = {}) const;
  // A value that is not a whole decimal number gives the default.
  int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
  // "0" is false, any other number true; anything else gives the default.
  bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
  // The key names of a section, in file order, as written.
  std::vector<std::string> ReadSection(std::string_view section) const;
  std::vector<std::string> ReadSections() const;

  // Replaces the key's first occurrence in place, or adds it at the end of its section
  // (the section at the end of the file when it is new).
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"
  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);

  // The document as text, with the line ends it was read with (CR LF for a new one).
  std::string Text() const;
  // Writes through a temporary file and a rename; throws EFileError.
  void Save(const std::filesystem::path& path, mode_t newMode = 0644) const;

private:
  enum class TLineKind { lkOther, lkSection, lkKey };
  struct TLine {
    std::string Text;
    TLineKind Kind = TLineKind::lkOther;
    std::string Section;  // the section it belongs to (its own name for a header)
    std::string Key;      // lkKey: the key as written, trimmed
    std::string Value;    // lkKey: the value as read
  };

  static TLine ParseLine(std::string_view text, const std::string& section);
  // Index of the first line of kind lkKey matching, or lines.size().
  size_t FindKey(std::string_view section, std::string_view key) const;
  // Index after the last line of a section's body that is not blank, or npos.
  size_t SectionEnd(std::string_view section) const;

  std::vector<TLine> FLines;
  std::string FLineEnd = "\r\n";
  bool FByteOrderMark = false;
  bool FFinalLineEnd = true;
};

}  // namespace pakton
