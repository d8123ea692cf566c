/*
 * Checks the compressors, the piece deflaters, the one-call inflaters and TRestoreSink against
 * each other and against zlib's own uncompress. Data goes from a plain string through Compress or
 * CompressWholeWith to packed bytes, and back through ZlibUncompress and Restore, so packed bytes
 * are judged by a decoder outside the project as well. The parameterised suites run for zlib and
 * once more for ISA-L or libdeflate where the build has them.
 */
#include "package/Compression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "TestSupport.h"

namespace pakton {
namespace {

// The progress pointer may be null, and the percentages are then dropped; otherwise they are
// appended in the order reported.
std::string Compress(const std::string& plain, std::vector<int>* progress = nullptr,
                     TCompressor compressor = CompressStream) {
  TMemoryStream source(plain), dest;
  compressor(source, static_cast<int64_t>(plain.size()), dest, [&](int percent) {
    if (progress) progress->push_back(percent);
  });
  return dest.Data();
}

// storedSize counts the packed bytes without padding, so the stored string may be longer. Finish
// follows the last write and tells the sink that nothing more comes; without it a short input
// could not be told from one still arriving.
std::string Restore(const std::string& stored, int64_t storedSize, int64_t size) {
  TMemoryStream dest;
  TRestoreSink sink(dest, storedSize, size);
  sink.WriteBytes(stored);
  sink.Finish();
  return dest.Data();
}

std::string ZlibUncompress(const std::string& packed, size_t size) {
  std::string unpacked(size, '\0');
  uLongf length = unpacked.size();
  const int status = uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &length,
                                reinterpret_cast<const Bytef*>(packed.data()), packed.size());
  // A stream that holds less than size still returns Z_OK, with length lowered to what was
  // written, so the length is checked too. The text returned on failure then differs from the
  // expected one and shows the status in the test output.
  if (status != Z_OK || length != size) return "zlib status " + std::to_string(status);
  return unpacked;
}

TEST(CompressionTest, ZlibWritesAStreamAtLevelOne) {
  const std::string packed = Compress(std::string(1000, 'x'), nullptr, ZlibCompressStream);
  ASSERT_GE(packed.size(), 2u);
  EXPECT_EQ(static_cast<uint8_t>(packed[0]), 0x78);  // deflate, 32 KiB window
  EXPECT_EQ(static_cast<uint8_t>(packed[1]), 0x01);  // level 1
}

using TWholeCompressor = size_t (*)(std::span<const uint8_t>, std::span<uint8_t>);

// The two forms of one compressor. Name becomes part of the test names, so it must be unique and
// made of letters and digits.
struct TNamedCompressor {
  std::string Name;
  TCompressor Stream;
  TWholeCompressor Whole;
};

// Every compressor built in, named for the test output.
std::vector<TNamedCompressor> Compressors() {
  std::vector<TNamedCompressor> all{{"zlib", ZlibCompressStream, ZlibCompressWhole}};
#ifdef PAKTON_HAVE_ISAL
  all.push_back({"isal", IsalCompressStream, IsalCompressWhole});
#endif
  return all;
}

// Into a buffer of exactly the promised bound, so that writing past it shows under ASan.
std::string CompressWholeWith(TWholeCompressor compressor, const std::string& plain) {
  std::vector<uint8_t> out(CompressWholeBound(plain.size()));
  const TBytes bytes = ToBytes(plain);
  const size_t length = compressor(bytes, out);
  EXPECT_LE(length, out.size());
  return {out.begin(), out.begin() + static_cast<ptrdiff_t>(length)};
}

class CompressorTest : public ::testing::TestWithParam<TNamedCompressor> {};

// The stream and the one-call form alike.
TEST_P(CompressorTest, ZlibAndTheSinkReadBackEveryKindOfInput) {
  const std::string random = test::PseudoRandomBytes(700000, 7);
  std::string text;
  while (text.size() < 900000) text += "Quarterly report, line " + std::to_string(text.size() % 9973) + "\n";
  // The block size of 256 KiB is met exactly and then passed by one byte, with 262144 and 262145
  // bytes, since the end of the input is handled differently when it falls on a block's edge.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"empty", ""},
      {"one byte", "a"},
      {"one block exactly", std::string(256 * 1024, 'x')},
      {"one block and a byte", random.substr(0, 256 * 1024 + 1)},
      {"incompressible", random},
      {"text over several blocks", text},
      {"runs then noise", std::string(300000, '\0') + random.substr(0, 300000)},
  };
  for (const auto& [name, plain] : cases) {
    for (const bool whole : {false, true}) {
      SCOPED_TRACE(name + (whole ? ", in one call" : ", as a stream"));
      const std::string packed = whole ? CompressWholeWith(GetParam().Whole, plain)
                                       : Compress(plain, nullptr, GetParam().Stream);
      ASSERT_GE(packed.size(), 6u);
      EXPECT_EQ(static_cast<uint8_t>(packed[0]) & 0x0f, 8);  // deflate
      // The zlib format makes the first two bytes, read as one number with the high byte first, a
      // multiple of 31: 0x78 0x01 is 30721, or 31 times 991.
      EXPECT_EQ((static_cast<uint8_t>(packed[0]) * 256 + static_cast<uint8_t>(packed[1])) % 31, 0);
      EXPECT_EQ(ZlibUncompress(packed, plain.size()), plain);
      EXPECT_EQ(Restore(packed, static_cast<int64_t>(packed.size()), static_cast<int64_t>(plain.size())), plain);
    }
  }
  // Text is compressed, not merely wrapped.
  EXPECT_LT(Compress(text, nullptr, GetParam().Stream).size(), text.size() / 4);
  EXPECT_LT(CompressWholeWith(GetParam().Whole, text).size(), text.size() / 4);
}

TEST_P(CompressorTest, ProgressStartsAndEndsAtZero) {
  std::vector<int> progress;
  Compress(std::string(1000000, 'a'), &progress, GetParam().Stream);
  ASSERT_GE(progress.size(), 4u);
  EXPECT_EQ(progress.front(), 0);
  // The last report is a reset to 0, so 100 stands just before it and the order is checked without
  // it: 0, rising values, 100, 0.
  EXPECT_EQ(progress.back(), 0);
  EXPECT_EQ(progress[progress.size() - 2], 100);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end() - 1));
}

INSTANTIATE_TEST_SUITE_P(Both, CompressorTest, ::testing::ValuesIn(Compressors()),
                         [](const auto& named) { return named.param.Name; });

using TPieceDeflater = uint32_t (*)(std::span<const uint8_t>, bool, std::vector<uint8_t>&);

std::vector<std::pair<std::string, TPieceDeflater>> PieceDeflaters() {
  std::vector<std::pair<std::string, TPieceDeflater>> all{{"zlib", ZlibDeflatePiece}};
#ifdef PAKTON_HAVE_ISAL
  all.emplace_back("isal", IsalDeflatePiece);
#endif
  return all;
}

class PieceDeflaterTest : public ::testing::TestWithParam<std::pair<std::string, TPieceDeflater>> {};

// Pieces deflated apart, joined behind a zlib header and closed with the combined Adler-32,
// are one stream that zlib itself inflates, whatever the pieces hold.
TEST_P(PieceDeflaterTest, JoinedPiecesAreOneZlibStream) {
  const std::string random = test::PseudoRandomBytes(600000, 11);
  const std::string text = [] {
    std::string t;
    while (t.size() < 500000) t += "Zeile " + std::to_string(t.size() % 7919) + " des Berichts\n";
    return t;
  }();
  // The mixed case puts an empty piece between two others: it must keep the deflate stream intact
  // and leave the combined check value as it was.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
      {"one piece", {text}},
      {"text pieces", {text.substr(0, 200000), text.substr(200000, 100000), text.substr(300000)}},
      {"incompressible pieces", {random.substr(0, 300000), random.substr(300000)}},
      {"mixed, with an empty and a one-byte piece", {text, "", random, "x", std::string(70000, '\0')}},
  };
  for (const auto& [name, pieces] : cases) {
    SCOPED_TRACE(name);
    std::vector<uint8_t> stream{0x78, 0x01};
    // The Adler-32 of no bytes is 1, the neutral start for combining.
    uint32_t adler = Adler32({});
    std::string plain;
    for (size_t i = 0; i < pieces.size(); ++i) {
      const TBytes bytes = ToBytes(pieces[i]);
      // Only the last piece may mark its final block as the end of the deflate stream; an earlier
      // mark would make zlib stop there and take the next piece for the check value.
      const uint32_t pieceAdler = GetParam().second(bytes, i + 1 == pieces.size(), stream);
      EXPECT_EQ(pieceAdler, Adler32(bytes)) << "piece " << i;
      // The length is that of the piece being appended, because the second sum in Adler-32 depends
      // on how many bytes follow the earlier ones.
      adler = CombineAdler32(adler, pieceAdler, static_cast<int64_t>(bytes.size()));
      plain += pieces[i];
    }
    // The zlib format stores the check value with its highest byte first.
    for (const int shift : {24, 16, 8, 0}) stream.push_back(static_cast<uint8_t>(adler >> shift));
    EXPECT_EQ(adler, Adler32(ToBytes(plain)));
    const std::string packed(stream.begin(), stream.end());
    EXPECT_EQ(ZlibUncompress(packed, plain.size()), plain);
    EXPECT_EQ(Restore(packed, static_cast<int64_t>(packed.size()), static_cast<int64_t>(plain.size())), plain);
  }
}

INSTANTIATE_TEST_SUITE_P(Both, PieceDeflaterTest, ::testing::ValuesIn(PieceDeflaters()),
                         [](const auto& named) { return named.param.first; });

using TWholeInflater = bool (*)(std::span<const uint8_t>, std::span<uint8_t>);

std::vector<std::pair<std::string, TWholeInflater>> WholeInflaters() {
  std::vector<std::pair<std::string, TWholeInflater>> all{{"zlib", ZlibInflateWhole}};
#ifdef PAKTON_HAVE_LIBDEFLATE
  all.emplace_back("libdeflate", LibdeflateInflateWhole);
#endif
  return all;
}

class WholeInflaterTest : public ::testing::TestWithParam<std::pair<std::string, TWholeInflater>> {};

// What every compressor writes, padded or not, fills the buffer exactly; a stream that is
// damaged, cut short or of another length is refused, so that the sink can tell what is wrong.
TEST_P(WholeInflaterTest, InflatesWhatEveryCompressorWritesAndRefusesTheRest) {
  std::string text;
  while (text.size() < 400000) text += "Rechnung " + std::to_string(text.size() % 8191) + " bezahlt\n";
  const std::string random = test::PseudoRandomBytes(300000, 5);
  const std::vector<std::string> plains{"a", text, random, std::string(200000, '\0') + random.substr(0, 1000)};
  for (const auto& compressor : Compressors()) {
    for (const std::string& plain : plains) {
      // Alternately the stream and the one-call form.
      const bool oneCall = plain.size() % 2 == 0;
      const std::string packed = oneCall ? CompressWholeWith(compressor.Whole, plain)
                                         : Compress(plain, nullptr, compressor.Stream);
      std::string damaged = packed;
      damaged.back() ^= 1;  // the Adler-32 check value
      struct Case {
        std::string Name;
        std::string Stored;
        size_t Size;
        bool Whole;
      };
      // Size is the room given and must match the plain length exactly; for the one-byte text, a
      // byte less leaves an empty buffer. Padding does no harm, because a deflate stream marks its
      // own end.
      const Case cases[] = {
          {"as written", packed, plain.size(), true},
          {"with padding behind", packed + std::string(15, '\0'), plain.size(), true},
          {"a byte more expected", packed, plain.size() + 1, false},
          {"a byte less room", packed, plain.size() - 1, false},
          {"cut short", packed.substr(0, packed.size() / 2), plain.size(), false},
          {"check value wrong", damaged, plain.size(), false},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(compressor.Name + (oneCall ? " in one call, " : ", ") + std::to_string(plain.size()) + " bytes, " +
                     c.Name);
        const TBytes stored = ToBytes(c.Stored);
        // The filler 0xEE shows bytes left unwritten, which zeros would hide in the plain text
        // that starts with 200000 zero bytes.
        TBytes out(c.Size, 0xEE);
        ASSERT_EQ(GetParam().second(stored, out), c.Whole);
        if (c.Whole) {
          EXPECT_TRUE(out == ToBytes(plain));
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Both, WholeInflaterTest, ::testing::ValuesIn(WholeInflaters()),
                         [](const auto& named) { return named.param.first; });

TEST(CompressionTest, PercentRoundsHalfToEven) {
  EXPECT_EQ(PercentDone(1, 8), 12);   // 12.5
  EXPECT_EQ(PercentDone(3, 8), 38);   // 37.5
  EXPECT_EQ(PercentDone(2, 3), 67);
  // An empty input counts as complete, and its zero total must not be divided by.
  EXPECT_EQ(PercentDone(0, 0), 100);
}

TEST(RestoreSinkTest, InflatesExactlyTheAnnouncedSizeAndDropsPadding) {
  const std::string plain = test::PseudoRandomBytes(1000, 1) + std::string(5000, 'z');
  const std::string packed = Compress(plain);
  // Adds 1 to 16 zero bytes, up to the next multiple of 16 and a whole 16 if the size already is
  // one: 1050 bytes get 6, 1056 bytes get 16.
  const std::string padded = packed + std::string(16 - packed.size() % 16, '\0');
  EXPECT_EQ(Restore(padded, static_cast<int64_t>(packed.size()), static_cast<int64_t>(plain.size())), plain);
  // Stored data (equal sizes) is copied, the padding behind it dropped.
  EXPECT_EQ(Restore("abcdefghijklmnop" + std::string(16, '\0'), 17, 17), std::string("abcdefghijklmnop") + '\0');
  EXPECT_EQ(Restore("", 0, 0), "");
}

TEST(RestoreSinkTest, DamagedOrShortDataIsAnError) {
  const std::string packed = Compress(std::string(100000, 'q'));
  const auto size = static_cast<int64_t>(packed.size());
  // The low four bits of 0x55 are 5 and not deflate's 8, so the very first byte cannot begin a
  // zlib header.
  EXPECT_THROW(Restore(std::string(64, '\x55'), 64, 1000), ECompressionError);
  EXPECT_THROW(Restore(packed.substr(0, packed.size() / 2), size, 100000), ECompressionError);
  // The stream is intact but yields 100000 bytes, one fewer than announced.
  EXPECT_THROW(Restore(packed, size, 100001), ECompressionError);
  EXPECT_THROW(Restore("abc", 5, 5), ECompressionError);  // stored, but short
}

}  // namespace
}  // namespace pakton
