/*
 * Turns bytes of unrecorded encoding into UTF-8 and cuts text into lines. ReadTextFile hands the
 * whole file to DecodeText, which tries byte-order marks first, then strict UTF-8, then
 * Windows-1252; SplitLines is a separate step on the decoded text.
 */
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
  std::string text = Utf16ToUtf8(Utf16UnitsFromBytes(bytes, bigEndian), TInvalidText::itReplace);
  // A dangling odd byte is a broken unit, not something to drop silently.
  if (bytes.size() % 2 != 0) AppendUtf8(text, kReplacementChar);
  return text;
}

}  // namespace

std::string DecodeText(std::string_view bytes) {
  if (bytes.starts_with(kBomUtf8)) {
    bytes.remove_prefix(kBomUtf8.size());
    // Decoding and encoding again puts U+FFFD in place of malformed bytes; a mark rules out the
    // Windows-1252 fallback.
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
    // compare clamps at the end of the text, so a final lone CR steps by 1; "a\r\n\nb" gives "a",
    // "" and "b".
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

}  // namespace pakton
