/*
 * Decodes an uncompressed Windows bitmap into tightly packed RGB rows, top row first. ReadHeader
 * validates the headers and settles sizes, palette length and channel masks; DecodeBitmap then
 * checks that the palette and the whole pixel block lie inside the input before it allocates the
 * image. TReader's loads do no checking themselves, so a Has call must cover each offset first.
 */
#include "StubBitmap.h"

#include <bit>

#include "platform/Endian.h"

namespace pakton {

namespace {

// Bounds each side, and with it the output: at most 4096 * 4096 * 3 bytes, about 50 MB.
constexpr int kMaxSide = 4096;
constexpr uint32_t kRgb = 0, kBitFields = 3;

class TReader {
public:
  explicit TReader(std::span<const uint8_t> bytes) : FBytes(bytes) {}
  // Compares count with what is left after offset instead of adding the two, since a sum of huge
  // values could wrap round and pass.
  bool Has(size_t offset, size_t count) const {
    return offset <= FBytes.size() && count <= FBytes.size() - offset;
  }
  uint32_t U32(size_t offset) const { return endian::LoadLE32(FBytes.data() + offset); }
  uint16_t U16(size_t offset) const { return endian::LoadLE16(FBytes.data() + offset); }
  uint8_t U8(size_t offset) const { return FBytes[offset]; }

private:
  std::span<const uint8_t> FBytes;
};

// A channel of a bit-field pixel scaled to eight bits.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  // An absent channel reads as black; going on would shift by 32 and divide by zero.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const uint32_t max = mask >> shift;
  // Maps the channel's highest value to 255. For mask 0x7C00 the shift is 10 and max is 31, so a
  // stored 16 becomes 16 * 255 / 31 = 131.
  return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / max);
}

struct THeader {
  size_t PixelOffset = 0;
  size_t InfoSize = 0;
  int Width = 0, Height = 0;
  bool TopDown = false;
  int Bits = 0;
  uint32_t Compression = 0;
  size_t Colours = 0;
  uint32_t Masks[3] = {};
};

std::optional<THeader> ReadHeader(const TReader& in) {
  // The 18 bytes are the 14-byte file header and the info header's size field, all that is read
  // before that size is known.
  if (!in.Has(0, 18) || in.U16(0) != 0x4D42) return std::nullopt;  // "BM"
  THeader header;
  header.PixelOffset = in.U32(10);
  header.InfoSize = in.U32(14);
  // Forty bytes from offset 14 reach to 54, which covers the fixed fields read below, the last at
  // 46.
  if (header.InfoSize < 40 || !in.Has(14, header.InfoSize)) return std::nullopt;
  const auto width = static_cast<int32_t>(in.U32(18));
  const auto height = static_cast<int32_t>(in.U32(22));
  // The lower bound on height also makes the negation below free of overflow. A negative height
  // marks rows stored top first.
  if (width <= 0 || width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide)
    return std::nullopt;
  header.Width = width;
  header.Height = height < 0 ? -height : height;
  header.TopDown = height < 0;
  header.Bits = in.U16(28);
  header.Compression = in.U32(30);
  header.Colours = in.U32(46);
  // Zero stands for the full palette: 4 bits per pixel give 16 colours.
  if (header.Bits <= 8 && header.Colours == 0) header.Colours = size_t{1} << header.Bits;
  if (header.Compression == kBitFields) {
    // The masks follow a 40-byte header, or sit inside a larger one.
    if (!in.Has(54, 12)) return std::nullopt;
    for (int i = 0; i < 3; ++i) header.Masks[i] = in.U32(54 + 4 * static_cast<size_t>(i));
  } else if (header.Bits == 16) {
    // Without masks of their own, 16-bit pixels hold five bits per channel, red highest.
    header.Masks[0] = 0x7C00, header.Masks[1] = 0x03E0, header.Masks[2] = 0x001F;
  }
  const bool fields = header.Compression == kBitFields && (header.Bits == 16 || header.Bits == 32);
  if (header.Compression != kRgb && !fields) return std::nullopt;
  switch (header.Bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: return header;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<TRgbImage> DecodeBitmap(std::span<const uint8_t> bytes) {
  const TReader in(bytes);
  const auto header = ReadHeader(in);
  if (!header) return std::nullopt;
  const THeader& h = *header;
  const size_t palette = 14 + h.InfoSize + (h.Compression == kBitFields && h.InfoSize == 40 ? 12 : 0);
  // The limit of 256 comes first, so the product stays small. Each palette entry takes four bytes.
  if (h.Bits <= 8 && (h.Colours > 256 || !in.Has(palette, h.Colours * 4))) return std::nullopt;
  // Stored rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, so (120 + 31)
  // / 32 * 4 gives 16 bytes.
  const size_t stride = (static_cast<size_t>(h.Width) * static_cast<size_t>(h.Bits) + 31) / 32 * 4;
  // This one check covers every pixel read in the loops below.
  if (!in.Has(h.PixelOffset, stride * static_cast<size_t>(h.Height))) return std::nullopt;

  TRgbImage image{h.Width, h.Height, {}};
  image.Pixels.resize(static_cast<size_t>(h.Width) * static_cast<size_t>(h.Height) * 3);
  for (int row = 0; row < h.Height; ++row) {
    // Bottom-up files store the last row first: with height 3, output row 0 comes from stored row
    // 2.
    const size_t source = h.PixelOffset + stride * static_cast<size_t>(h.TopDown ? row : h.Height - 1 - row);
    uint8_t* out = &image.Pixels[static_cast<size_t>(row) * static_cast<size_t>(h.Width) * 3];
    for (int column = 0; column < h.Width; ++column, out += 3) {
      const size_t x = static_cast<size_t>(column);
      if (h.Bits <= 8) {
        const size_t bit = x * static_cast<size_t>(h.Bits);
        // The leftmost pixel sits in the highest bits. At 4 bits, column 1 has bit = 4, so byte 0
        // is shifted by 8 - 4 - 4 = 0 and the low half is kept.
        const unsigned index = (in.U8(source + bit / 8) >> (8 - h.Bits - bit % 8)) & ((1u << h.Bits) - 1);
        // The file may declare fewer colours than the bits can express, so an index can point past
        // the checked palette.
        if (index >= h.Colours) return std::nullopt;
        const size_t entry = palette + index * 4;
        out[0] = in.U8(entry + 2), out[1] = in.U8(entry + 1), out[2] = in.U8(entry);
      } else if (h.Bits == 24 || (h.Bits == 32 && h.Compression == kRgb)) {
        const size_t pixel = source + x * static_cast<size_t>(h.Bits / 8);
        // Bytes are stored blue, green, red; the fourth byte of a 32-bit pixel is ignored.
        out[0] = in.U8(pixel + 2), out[1] = in.U8(pixel + 1), out[2] = in.U8(pixel);
      } else {
        const uint32_t pixel = h.Bits == 16 ? in.U16(source + x * 2) : in.U32(source + x * 4);
        out[0] = Channel(pixel, h.Masks[0]), out[1] = Channel(pixel, h.Masks[1]),
        out[2] = Channel(pixel, h.Masks[2]);
      }
    }
  }
  return image;
}

}  // namespace pakton
