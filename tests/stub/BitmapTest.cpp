/*
 * Builds small bitmap files in memory and checks what DecodeBitmap makes of them. Bitmap writes
 * headers, extra data and rows through Put16 and Put32, so a case states just what sets it apart.
 * Good pictures are compared as hex text of their pixels, and damaged ones must give no image.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "StubBitmap.h"

namespace pakton {
namespace {

using TBytes8 = std::vector<uint8_t>;

// Low byte first, as the file format wants it: 24 becomes 18 00.
void Put16(TBytes8& out, uint32_t value) {
  for (int i = 0; i < 2; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void Put32(TBytes8& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A bitmap file as Windows writes one: file header, 40-byte info header, optional masks or
// palette, rows padded to four bytes.
TBytes8 Bitmap(int width, int height, int bits, const TBytes8& extra, const TBytes8& rows,
               uint32_t compression = 0) {
  TBytes8 out{'B', 'M'};
  // Pixels start right after the headers and the extra data: 54 without extras, 70 with a palette
  // of four colours.
  const uint32_t offset = static_cast<uint32_t>(14 + 40 + extra.size());
  Put32(out, static_cast<uint32_t>(offset + rows.size()));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  // A negative height marks rows stored from the top down; the cast keeps its bits, so -2 is
  // written as FE FF FF FF.
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  Put32(out, compression);
  Put32(out, static_cast<uint32_t>(rows.size()));
  Put32(out, 2835), Put32(out, 2835);
  // A palette entry takes four bytes, so 16 bytes count as 4 colours. Above 8 bits the extra data
  // are colour masks and must not be counted.
  Put32(out, bits <= 8 ? static_cast<uint32_t>(extra.size() / 4) : 0);  // colours used
  Put32(out, 0);
  out.insert(out.end(), extra.begin(), extra.end());
  out.insert(out.end(), rows.begin(), rows.end());
  return out;
}

TBytes8 WithByte(TBytes8 bytes, size_t offset, uint8_t value) {
  bytes.at(offset) = value;
  return bytes;
}

std::string Hex(const TRgbImage& image) {
  std::string text;
  for (uint8_t byte : image.Pixels) {
    static const char* digits = "0123456789abcdef";
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

// Each picture is 2 x 2: red, green on the top row; blue, white on the bottom row.
TEST(StubBitmap, DecodesTheUsualDepths) {
  const std::string expected = "ff000000ff000000ffffffff";
  // Entries are stored blue, green, red, zero: index 0 is red, 1 green, 2 blue and 3 white.
  const TBytes8 palette{0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
  // Except in the top-down case the first row given is the bottom one, blue and white. A 24-bit
  // row has 6 bytes and 2 of padding. With 4 bits the high half is the left pixel, so 0x23 is
  // blue, white. In the 5-5-5 case 0x7FFF must come out as ffffff, so 31 has to be stretched to
  // 255.
  struct TCase {
    const char* Name;
    TBytes8 File;
  } cases[] = {
      {"24 bits, bottom up",
       Bitmap(2, 2, 24, {}, {255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0})},
      {"24 bits, top down",
       Bitmap(2, -2, 24, {}, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0})},
      {"8 bits with palette", Bitmap(2, 2, 8, palette, {2, 3, 0, 0, 0, 1, 0, 0})},
      {"4 bits with palette", Bitmap(2, 2, 4, palette, {0x23, 0, 0, 0, 0x01, 0, 0, 0})},
      {"16 bits, 5-5-5", Bitmap(2, 2, 16, {}, {0x1F, 0, 0xFF, 0x7F, 0, 0x7C, 0xE0, 0x03})},
      {"32 bits, bit fields",
       Bitmap(2, 2, 32, {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0},
              {255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0}, 3)},
  };
  for (const TCase& c : cases) {
    const auto image = DecodeBitmap(c.File);
    ASSERT_TRUE(image) << c.Name;
    EXPECT_EQ(image->Width, 2) << c.Name;
    EXPECT_EQ(image->Height, 2) << c.Name;
    EXPECT_EQ(Hex(*image), expected) << c.Name;
  }
  // One bit per pixel: black and white.
  const auto mono = DecodeBitmap(Bitmap(2, 1, 1, {0, 0, 0, 0, 255, 255, 255, 0}, {0x40, 0, 0, 0}));
  ASSERT_TRUE(mono);
  EXPECT_EQ(Hex(*mono), "000000ffffff");
}

// Logos come from packages: damage must give no picture, never a read outside the bytes.
TEST(StubBitmap, RefusesDamagedAndUnsupportedFiles) {
  const TBytes8 good = Bitmap(2, 2, 24, {}, TBytes8(16, 7));
  // The undamaged file has to decode, or the refusals below would prove nothing.
  ASSERT_TRUE(DecodeBitmap(good));
  // The good file has 54 + 16 = 70 bytes, and the changed offset 0xFFF0 points far behind them.
  // The absurd size would need 30,000,000,000 bytes of pixels, more than 32 bits can count.
  struct TCase {
    const char* Name;
    TBytes8 File;
  } cases[] = {
      {"empty", {}},
      {"header only", TBytes8(good.begin(), good.begin() + 30)},
      {"rows cut short", TBytes8(good.begin(), good.end() - 1)},
      {"wrong magic", WithByte(good, 0, 'X')},
      {"pixels beyond the end", WithByte(WithByte(good, 10, 0xF0), 11, 0xFF)},
      {"compressed", Bitmap(2, 2, 8, TBytes8(1024, 0), TBytes8(8, 0), 1)},
      {"palette index outside the palette", Bitmap(2, 1, 8, {0, 0, 0, 0}, {0, 5, 0, 0})},
      {"no width", Bitmap(0, 2, 24, {}, {})},
      {"absurd size", Bitmap(100000, 100000, 24, {}, TBytes8(16, 0))},
      {"odd depth", Bitmap(2, 2, 7, {}, TBytes8(16, 0))},
  };
  for (const TCase& c : cases) EXPECT_FALSE(DecodeBitmap(c.File)) << c.Name;
}

}  // namespace
}  // namespace pakton
