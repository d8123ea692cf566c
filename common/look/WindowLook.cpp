#include "look/WindowLook.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace pakton {

namespace {

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

int ScaleCoordinate(int value, double dpi) {
  return static_cast<int>(std::nearbyint(value * dpi / 96.0));
}

TControlWords TControlWords::Parse(const std::string& text) {
  const std::string upper = Upper(text);
  const auto has = [&](const char* word) { return upper.find(word) != std::string::npos; };
  return {.NoDot = has("NODOT"),
          .NoAutoHelp = has("NOAUTOHELP"),
          .ToDesk = has("TODESK"),
          .Explore = has("EXPLORE")};
}

bool UsesMarquee(const TControlWords& words, int progressWidth, int progressHeight) {
  return !words.NoDot && progressHeight <= progressWidth;
}

bool IsBlankText(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string AddressOrEmpty(const std::string& text) {
  if (text.size() >= 2 && std::tolower(static_cast<unsigned char>(text[0])) == 'n' &&
      std::tolower(static_cast<unsigned char>(text[1])) == 'o')
    return {};
  return text;
}

}  // namespace pakton
