/*
 * Makes package names and finds a free path for them. GeneratePackageName joins a typed pattern
 * with the local time or draws syllables through the given TNameDraw, which lets a caller supply
 * fixed draws instead of RandomNameDraw. UnusedPackagePath then adds the extension and, where
 * needed, a number.
 */
#include "creator/PackageName.h"

#include <array>
#include <ctime>
#include <random>
#include <system_error>

#include "platform/Text.h"

namespace pakton {

namespace {

constexpr std::array<const char*, 9> kPrefixA = {"Comp", "Imag", "Intent", "Tor", "Bald", "Disc", "Kamt", "Angeb", "Sotir"};
constexpr std::array<const char*, 9> kPrefixB = {"Intari", "Ulfita", "Berto",   "Hedo",  "Marli",
                                                 "Myrte",  "Cintusa", "Sabele", "Atisa"};
constexpr std::array<const char*, 23> kConsonants = {"b", "c", "d", "f", "g", "h", "j", "k",  "l",  "m",  "n",  "p",
                                                     "q", "r", "s", "t", "v", "w", "x", "z", "ch", "ck", "sch"};
constexpr std::array<const char*, 25> kVowels = {"a",  "e",  "i",  "o",  "u",  "ai", "ay", "ao", "au",
                                                 "ei", "eu", "eo", "ea", "ia", "io", "ie", "iu", "oa",
                                                 "oe", "oi", "ou", "ua", "ue", "ui", "uo"};

template <size_t N>
std::string Draw(const std::array<const char*, N>& table, const TNameDraw& draw) {
  // The remainder keeps the index inside the table even if a supplied draw returns N or more.
  return table[draw(N) % N];
}

std::string LocalTime(std::chrono::system_clock::time_point when, const char* format) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  // Both formats used here give at most 10 characters, well within the buffer. strftime returns
  // the length written, which sets the string's size.
  return std::string(text, std::strftime(text, sizeof text, format, &local));
}

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  // symlink_status does not follow links, so a link whose target is gone still counts as a taken
  // name.
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

TNameDraw RandomNameDraw() {
  // std::function needs a copyable target. The shared pointer meets that and lets copies go on
  // with one number sequence instead of repeating it. The count must be at least 1, or count - 1
  // wraps around.
  return [engine = std::make_shared<std::mt19937>(std::random_device{}())](size_t count) {
    return std::uniform_int_distribution<size_t>(0, count - 1)(*engine);
  };
}

std::string GeneratePackageName(const std::string& pattern, std::chrono::system_clock::time_point now,
                                const TNameDraw& draw) {
  if (!Trim(pattern).empty()) return pattern + "_" + LocalTime(now, "%y%m%d%H%M");
  // One draw after the other, in the order of the name's parts.
  std::string name;
  // Prefixes of the first table end in a consonant and are followed by a vowel, those of the
  // second the other way round. Draws of 0 throughout give "Comp" + "a" + "b" + "a", draws of 1
  // "Ulfita" + "c" + "e" + "c".
  const bool second = draw(2) == 1;
  name += second ? Draw(kPrefixB, draw) : Draw(kPrefixA, draw);
  name += second ? Draw(kConsonants, draw) : Draw(kVowels, draw);
  name += second ? Draw(kVowels, draw) : Draw(kConsonants, draw);
  name += second ? Draw(kConsonants, draw) : Draw(kVowels, draw);
  return name + "_" + LocalTime(now, "%y%m%d");
}

std::filesystem::path UnusedPackagePath(const std::filesystem::path& folder, const std::string& name) {
  // The extension is appended, not replaced, so a name such as "v1.2" keeps its ".2". If
  // "Paket.exe" exists, "Paket_2.exe" is tried next.
  std::filesystem::path path = folder / (name + ".exe");
  for (int number = 2; Exists(path); ++number) path = folder / (name + "_" + std::to_string(number) + ".exe");
  return path;
}

std::filesystem::path WithPackageExtension(std::filesystem::path file) {
  return file.replace_extension(".exe");
}

}  // namespace pakton
