/*
 * Pure helpers that turn stored layout values into what the window uses: colours, scaled
 * coordinates, control words and cleaned texts. They share no state beyond a constant colour
 * table, and DarkenColor resolves its colour through ResolveColor first.
 */
#include "StubLook.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace pakton {

namespace {

// The classic desktop scheme, indexed like the platform's system colours (0x00BBGGRR).
constexpr std::array<uint32_t, 31> kSystemColors = {
    0xC8D0D4, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xD77800, 0xF0F0F0};

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

// A high byte of 0xFF marks a system colour index: 0xFF00000F gives entry 15, 0xF0F0F0. An index
// past the table gives black, and other high bytes are dropped.
uint32_t ResolveColor(TColorValue color) {
  const auto value = static_cast<uint32_t>(color);
  if ((value >> 24) == 0xFF) {
    const uint32_t index = value & 0xFF;
    return index < kSystemColors.size() ? kSystemColors[index] : 0;
  }
  return value & 0xFFFFFF;
}

uint32_t DarkenColor(TColorValue color, int percent) {
  const uint32_t rgb = ResolveColor(color);
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    // Darkening by 20 percent takes a channel of 255 to 204; the clamp holds the result within one
    // byte, so no channel spills into the next.
    const double channel = static_cast<double>((rgb >> shift) & 0xFF) * (100 - percent) / 100.0;
    const auto darker = static_cast<uint32_t>(std::clamp(std::nearbyint(channel), 0.0, 255.0));
    result |= darker << shift;
  }
  return result;
}

// Halves go to the even neighbour in the default rounding mode: at 144 dpi, 3 becomes 4 and 5
// becomes 8.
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

// Equal sides still allow the bullets; a control taller than wide gets a bar.
bool UsesMarquee(const TControlWords& words, int progressWidth, int progressHeight) {
  return !words.NoDot && progressHeight <= progressWidth;
}

// Empty text counts as blank too.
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
