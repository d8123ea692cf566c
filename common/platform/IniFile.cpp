#include "platform/IniFile.h"

#include <cctype>

#include "platform/Text.h"
#include "platform/Files.h"

namespace pakton {

namespace {

std::string MapKey(std::string_view section, std::string_view key) {
  return AsciiLower(Trim(section)) + '\n' + AsciiLower(Trim(key));
}

}  // namespace

TIniFile TIniFile::Load(const std::filesystem::path& path) {
  try {
    return Parse(ReadWholeFile(path));
  } catch (const EFileError&) {
    return {};  // a missing settings file means defaults
  }
}

TIniFile TIniFile::Parse(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  TIniFile ini;
  std::string section;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      section = std::string(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view value = Trim(line.substr(equals + 1));
    // The platform's reader drops one pair of quotes around a value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    ini.FValues.emplace(MapKey(section, line.substr(0, equals)), std::string(value));
  }
  return ini;
}

bool TIniFile::HasKey(std::string_view section, std::string_view key) const {
  return FValues.contains(MapKey(section, key));
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key,
                                 const std::string& defaultValue) const {
  const auto it = FValues.find(MapKey(section, key));
  return it == FValues.end() ? defaultValue : it->second;
}

}  // namespace pakton
