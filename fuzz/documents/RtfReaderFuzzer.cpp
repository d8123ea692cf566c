// The RTF reader on arbitrary bytes: no crash, and whatever it reads, our writer writes in
// a form that reads back as the same document; the stub's layout takes every document it
// reads, in a narrow and a wide view.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "StubTextLayout.h"
#include "documents/LinkDetection.h"
#include "documents/RtfReader.h"
#include "documents/RtfWriter.h"
#include "platform/Unicode.h"

namespace {

// Every character as wide as half the font's size; no face has characters from U+3000 on
// but "Fallback".
class TFixedMeasurer final : public pakton::TTextMeasurer {
public:
  int Width(const pakton::TFontSpec& font, std::string_view utf8) override {
    return static_cast<int>(pakton::CodePointCount(utf8)) * (font.Size / 2);
  }
  pakton::TFontMetrics Metrics(const pakton::TFontSpec& font) override {
    return {.Ascent = font.Size - font.Size / 4, .Descent = font.Size / 4};
  }
  std::string FamilyFor(const pakton::TFontSpec& font, char32_t c) override {
    return c >= 0x3000 ? "Fallback" : font.Family;
  }
};

void CheckLayout(const pakton::TRichText& text, int width) {
  TFixedMeasurer measurer;
  const pakton::TTextLayout layout(text, {.Width = width, .PictureNote = "Bild"}, measurer);
  int bottom = 0;
  for (const pakton::TLineBox& line : layout.Lines()) {
    // Lines follow each other downwards and never overlap.
    if (line.Top < bottom || line.Height <= 0) std::abort();
    bottom = line.Top + line.Height;
    for (const pakton::TTextPiece& piece : line.Pieces)
      if (piece.Link >= static_cast<int>(layout.Links().size())) std::abort();
  }
  if (bottom > layout.Height()) std::abort();
  layout.LinkAt(width / 2, layout.Height() / 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pakton;
  TRichText text = ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size));
  if (ReadRtf(WriteRtf(text)) != text) std::abort();
  DetectLinks(text);
  if (ReadRtf(WriteRtf(text)) != text) std::abort();
  CheckLayout(text, 40);
  CheckLayout(text, 600);
  return 0;
}
