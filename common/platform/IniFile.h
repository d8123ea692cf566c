#pragma once
// Reading INI files as the other platform wrote them: "[Section]" headers and "Key=Value"
// lines, section and key names compared without regard to case, the first occurrence wins.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace pakton {

class TIniFile {
public:
  // A file that does not exist or cannot be read gives an empty document, like the
  // platform's INI reader, so every key then yields its default.
  static TIniFile Load(const std::filesystem::path& path);
  static TIniFile Parse(std::string_view text);

  bool HasKey(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key,
                         const std::string& defaultValue = {}) const;

private:
  // Keys are "section\nkey" in lower case.
  std::map<std::string, std::string> FValues;
};

}  // namespace pakton
