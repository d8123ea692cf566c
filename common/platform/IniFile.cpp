/*
 * Keeps an INI file as a list of lines, each holding its text beside the parsed section, key and
 * value. Lookups scan that list from the top, so the first match wins, and writes change or insert
 * single lines in it. Text joins the lines again, which is why comments, blank lines and unknown
 * text survive a load and save. Nothing reaches the disk until Save.
 */
#include "platform/IniFile.h"

#include <algorithm>
#include <charconv>

#include "platform/Files.h"
#include "platform/Text.h"

namespace pakton {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlankLine(std::string_view text) { return Trim(text).empty(); }

}  // namespace

TIniFile TIniFile::Load(const std::filesystem::path& path) {
  try {
    return Parse(ReadWholeFile(path));
  } catch (const EFileError&) {
    return {};  // a missing settings file means defaults
  }
}

TIniFile::TLine TIniFile::ParseLine(std::string_view text, const std::string& section) {
  // Text keeps the raw line for saving, and Section is the current one, so comments and blank
  // lines belong to the section above them.
  TLine line{.Text = std::string(text), .Section = section};
  const std::string_view trimmed = Trim(text);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return line;
  if (trimmed.front() == '[') {
    const size_t close = trimmed.find(']');
    line.Kind = TLineKind::lkSection;
    // Without a closing bracket the rest of the line is the name: "[Main" gives Main.
    line.Section = std::string(trimmed.substr(1, close == std::string_view::npos ? trimmed.npos : close - 1));
    return line;
  }
  // Only the first equals sign splits, so "a=b=c" has the key a and the value b=c.
  const size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return line;
  std::string_view value = Trim(trimmed.substr(equals + 1));
  // The platform's reader drops one pair of quotes around a value.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  line.Kind = TLineKind::lkKey;
  line.Key = std::string(Trim(trimmed.substr(0, equals)));
  line.Value = std::string(value);
  return line;
}

TIniFile TIniFile::Parse(std::string_view text) {
  TIniFile ini;
  if (text.starts_with(kByteOrderMark)) {
    ini.FByteOrderMark = true;
    text.remove_prefix(kByteOrderMark.size());
  }
  const size_t firstEnd = text.find('\n');
  // The first line end decides for the whole document. A text with no line end at all keeps the CR
  // LF default.
  if (firstEnd != std::string_view::npos && (firstEnd == 0 || text[firstEnd - 1] != '\r')) ini.FLineEnd = "\n";
  ini.FFinalLineEnd = text.empty() || text.back() == '\n';
  std::string section;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    if (raw.ends_with('\r')) raw.remove_suffix(1);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ini.FLines.push_back(ParseLine(raw, section));
    // A header line carries its own name as Section, so the lines after it take that name; other
    // lines pass the current one on.
    section = ini.FLines.back().Section;
  }
  return ini;
}

size_t TIniFile::FindKey(std::string_view section, std::string_view key) const {
  const std::string_view wantedSection = Trim(section), wantedKey = Trim(key);
  for (size_t i = 0; i < FLines.size(); ++i) {
    const TLine& line = FLines[i];
    if (line.Kind == TLineKind::lkKey && SameTextAscii(line.Section, wantedSection) &&
        SameTextAscii(line.Key, wantedKey))
      return i;
  }
  return FLines.size();
}

bool TIniFile::HasKey(std::string_view section, std::string_view key) const {
  return FindKey(section, key) < FLines.size();
}

bool TIniFile::SectionExists(std::string_view section) const {
  // A header counts even without keys, while a comment does not: otherwise a leading comment would
  // make the unnamed section exist.
  for (const TLine& line : FLines)
    if (line.Kind != TLineKind::lkOther && SameTextAscii(line.Section, Trim(section))) return true;
  return false;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 const std::string& defaultValue) const {
  const size_t index = FindKey(section, key);
  return index < FLines.size() ? FLines[index].Value : defaultValue;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
  const std::string text = ReadString(section, key);
  const std::string_view number = Trim(text);
  int value = 0;
  // from_chars does not accept a leading plus sign, so it is stepped over.
  const char* begin = number.data() + (number.starts_with('+') ? 1 : 0);
  const auto [end, error] = std::from_chars(begin, number.data() + number.size(), value);
  // The number must use up the whole text, so "12px" gives the default, and so do an empty value
  // and one too large for int.
  return error == std::errc() && end == number.data() + number.size() && begin != end ? value : defaultValue;
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
  // Passed as the default so that a missing or non-numeric value, such as "yes", can be told from
  // 0.
  constexpr int kNotANumber = -0x7fffffff;
  const int value = ReadInteger(section, key, kNotANumber);
  return value == kNotANumber ? defaultValue : value != 0;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  // A key is listed only if FindKey leads back to this very line, which drops later duplicates,
  // also those that differ only in case.
  for (const TLine& line : FLines)
    if (line.Kind == TLineKind::lkKey && SameTextAscii(line.Section, Trim(section)) &&
        FindKey(section, line.Key) == static_cast<size_t>(&line - FLines.data()))
      keys.push_back(line.Key);
  return keys;
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> sections;
  for (const TLine& line : FLines) {
    if (line.Kind == TLineKind::lkOther) continue;
    const bool known = std::any_of(sections.begin(), sections.end(),
                                   [&](const std::string& name) { return SameTextAscii(name, line.Section); });
    // Keys before the first header add the unnamed section as an empty string.
    if (!known) sections.push_back(line.Section);
  }
  return sections;
}

size_t TIniFile::SectionEnd(std::string_view section) const {
  const std::string_view name = Trim(section);
  size_t begin = 0;  // keys before the first header form the unnamed section
  if (!name.empty()) {
    const auto header = std::find_if(FLines.begin(), FLines.end(), [&](const TLine& line) {
      return line.Kind == TLineKind::lkSection && SameTextAscii(line.Section, name);
    });
    if (header == FLines.end()) return std::string::npos;
    begin = static_cast<size_t>(header - FLines.begin()) + 1;
  }
  // Trailing blank lines are not counted, so a new key lands above them: with "[A]", "x=1", a
  // blank line and "[B]", begin is 1 and the result is 2.
  size_t end = begin;
  for (size_t i = begin; i < FLines.size() && FLines[i].Kind != TLineKind::lkSection; ++i)
    if (!IsBlankLine(FLines[i].Text)) end = i + 1;
  return end;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string name(Trim(key));
  const size_t index = FindKey(section, key);
  if (index < FLines.size()) {
    TLine& line = FLines[index];
    // The key keeps its spelling in the file, but blanks around the equals sign and quotes around
    // the old value go: Name = "x" set to y becomes Name=y.
    line.Text = line.Key + "=" + std::string(value);
    line.Value = std::string(value);
    return;
  }
  const std::string sectionName(Trim(section));
  TLine line{.Text = name + "=" + std::string(value), .Kind = TLineKind::lkKey, .Section = sectionName,
             .Key = name, .Value = std::string(value)};
  size_t end = SectionEnd(sectionName);
  if (end == std::string::npos) {
    // The separating blank line is given the new section's name, so EraseSection removes it too.
    if (!FLines.empty() && !IsBlankLine(FLines.back().Text)) FLines.push_back({.Section = sectionName});
    FLines.push_back({.Text = "[" + sectionName + "]", .Kind = TLineKind::lkSection, .Section = sectionName});
    end = FLines.size();
  }
  FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(end), std::move(line));
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
  // Later duplicates would show through once the first is gone.
  for (size_t index; (index = FindKey(section, key)) < FLines.size();)
    FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(index));
}

void TIniFile::EraseSection(std::string_view section) {
  // Each line carries its section name, so the header, comments and repeated sections of that name
  // go in one pass.
  std::erase_if(FLines, [&](const TLine& line) { return SameTextAscii(line.Section, Trim(section)); });
}

std::string TIniFile::Text() const {
  std::string text = FByteOrderMark ? std::string(kByteOrderMark) : std::string();
  for (size_t i = 0; i < FLines.size(); ++i) {
    text += FLines[i].Text;
    if (i + 1 < FLines.size() || FFinalLineEnd) text += FLineEnd;
  }
  return text;
}

void TIniFile::Save(const std::filesystem::path& path, mode_t newMode) const {
  ReplaceWholeFile(path, Text(), newMode);
}

}  // namespace pakton
