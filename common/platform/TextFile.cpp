#include "platform/TextFile.h"

#include "platform/Codepage.h"
#include "platform/Files.h"
#include "platform/Unicode.h"

namespace pakton {

namespace {

constexpr std::string_view kBomUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view kBomUtf16Le = "\xFF\xFE";
constexpr std::string_view kBomUtf16Be = "\xFE\xFF";

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
  }
  std::string text = Utf16ToUtf8(units, TInvalidText::itReplace);
  // A dangling odd byte is a broken unit, not something to drop silently.
  if (bytes.size() % 2 != 0) AppendUtf8(text, kReplacementChar);
  return text;
}

// The five bytes Windows-1252 leaves undefined map to the C1 controls of the same value,
// as the platform that wrote such files does, so nothing is lost.
std::string DecodeWindows1252(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    AppendUtf8(text, DecodeCodepageByte(TCodepage::cpAnsi1252, byte).value_or(byte));
  }
  return text;
}

}  // namespace

std::string DecodeText(std::string_view bytes) {
  if (bytes.starts_with(kBomUtf8)) {
    bytes.remove_prefix(kBomUtf8.size());
    return CodePointsToUtf8(Utf8ToCodePoints(bytes, TInvalidText::itReplace));
  }
  if (bytes.starts_with(kBomUtf16Le)) return DecodeUtf16(bytes.substr(kBomUtf16Le.size()), false);
  if (bytes.starts_with(kBomUtf16Be)) return DecodeUtf16(bytes.substr(kBomUtf16Be.size()), true);
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return DecodeWindows1252(bytes);
}

std::string ReadTextFile(const std::filesystem::path& path) { return DecodeText(ReadWholeFile(path)); }

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

}  // namespace pakton
