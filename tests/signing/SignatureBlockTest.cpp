/*
 * Builds signature blocks, appends them to a handmade package and checks that the reader and the
 * parser find them again, then feeds the parser damaged ones. Der and Filler supply the bytes that
 * take the place of a signature, and the parser has to hand back just those bytes without the
 * trailer. The tests look at framing and sizes, so no real signature is needed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PackageTestSupport.h"
#include "package/PackageFormat.h"
#include "package/PackageReader.h"
#include "signing/SignatureBlock.h"

namespace pakton {
namespace {

// A DER SEQUENCE with a two-byte length around content.
TBytes Der(const TBytes& content) {
  // The length goes in high byte first: 3000 bytes of content give the header 30 82 0B B8. Two
  // bytes hold lengths up to 65535.
  TBytes der;
  der.reserve(content.size() + 4);
  for (const uint8_t byte : {size_t{0x30}, size_t{0x82}, content.size() >> 8, content.size() & 0xFF})
    der.push_back(static_cast<uint8_t>(byte));
  der.insert(der.end(), content.begin(), content.end());
  return der;
}

TBytes Filler(size_t count) {
  TBytes bytes(count);
  // Neighbouring bytes differ by 7 modulo 256, so neither kind marker used below can turn up in
  // the filler by accident, and a copy shifted by a few bytes does not compare equal.
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

std::string AsString(const TBytes& bytes) { return {bytes.begin(), bytes.end()}; }

// A real package shape with a stub large enough for the reader's end search.
std::string Package(int32_t kindMarker) {
  test::THandMadePackage package;
  package.Stub = std::string(120000, 'S');
  package.KindMarker = kindMarker;
  return package.Bytes();
}

class SignedPackage : public testing::TestWithParam<int32_t> {};

TEST_P(SignedPackage, ReaderFindsTheEndAndTheBlockParsesBack) {
  const TBytes der = Der(Filler(3000));
  const TBytes block = BuildSignatureBlock(der, GetParam());
  const std::string bytes = Package(GetParam()) + AsString(block);

  TMemoryStream stream(bytes);
  TPackageReader reader(stream);
  EXPECT_EQ(reader.EndPart(), static_cast<int64_t>(block.size()));
  EXPECT_EQ(reader.IsInstaller(), GetParam() == kKindInstaller);

  const TPackageTail tail = ReadPackageTail(stream);
  EXPECT_EQ(tail.SignedLength, static_cast<int64_t>(bytes.size() - block.size()));
  EXPECT_EQ(tail.KindMarker, GetParam());
  const auto parsed = ParseSignatureBlock(tail.Appended);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(TBytes(parsed->begin(), parsed->end()), der);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, SignedPackage, testing::Values(kKindOrdinary, kKindInstaller));

TEST(SignatureBlock, RefusesWhatTheReaderCouldNotGetPast) {
  const TBytes ordinary{0x9F, 0xB1, 0x02, 0x00};
  const TBytes installer{0x47, 0x30, 0x0E, 0x00};
  for (const TBytes& marker : {ordinary, installer}) {
    TBytes content = Filler(500);
    // Offset 200 of the content is offset 204 of the sequence, after its four header bytes. Both
    // markers are tried in a block of the ordinary kind, so the refusal does not hang on the
    // block's own kind.
    std::copy(marker.begin(), marker.end(), content.begin() + 200);
    EXPECT_THROW(BuildSignatureBlock(Der(content), kKindOrdinary), ESignatureError);
  }
  // The largest block that fits still builds; one byte more does not.
  const size_t fits = kMaxAppendedSize - kSignatureTrailerSize - 4;
  // Der adds four bytes and the trailer fills the rest up to the limit. A constant 0x11 forms no
  // marker, so size alone decides here and in the refusal below.
  EXPECT_EQ(BuildSignatureBlock(Der(TBytes(fits, 0x11)), kKindOrdinary).size(), kMaxAppendedSize);
  EXPECT_THROW(BuildSignatureBlock(Der(TBytes(fits + 1, 0x11)), kKindOrdinary), ESignatureError);
}

TEST(SignatureBlock, ParserRejectsMalformedBlocks) {
  const TBytes good = BuildSignatureBlock(Der(Filler(100)), kKindOrdinary);
  // The block ends in a four-byte length, low byte first, and the magic stands right before it;
  // the cases below change bytes relative to this offset.
  const size_t lengthAt = good.size() - 4;
  struct TCase {
    const char* Name;
    TBytes Bytes;
  };
  auto changed = [&](size_t at, uint8_t value) {
    TBytes bytes = good;
    bytes[at] = value;
    return bytes;
  };
  TBytes withGarbage = good;
  withGarbage.push_back(0);
  TBytes prefixed(1, 0x30);
  prefixed.insert(prefixed.end(), good.begin(), good.end());
  TBytes innerShort = Der(Filler(100));
  innerShort[3] = 90;  // the sequence claims less than the block holds
  const TBytes tooLarge(kMaxAppendedSize + 1, 0);
  const TCase cases[] = {
      {"empty", {}},
      {"trailer only, cut", TBytes(good.end() - 11, good.end())},
      {"wrong magic", changed(lengthAt - 1, 'X')},
      {"length one more", changed(lengthAt, static_cast<uint8_t>(good[lengthAt] + 1))},
      {"length huge", changed(lengthAt + 3, 0xFF)},
      {"not a sequence", changed(0, 0x31)},
      {"bytes after the trailer", withGarbage},
      {"bytes before the signature", prefixed},
      {"sequence shorter than the block", [&] {
         // Put together by hand so that the two lengths disagree: the sequence claims 90 + 4 = 94
         // bytes, while the trailer says 104, written as 68 00 00 00.
         TBytes bytes = innerShort;
         bytes.insert(bytes.end(), kSignatureMagic.begin(), kSignatureMagic.end());
         for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(innerShort.size() >> shift));
         return bytes;
       }()},
      {"over the appended limit", tooLarge},
  };
  for (const auto& item : cases) EXPECT_FALSE(ParseSignatureBlock(item.Bytes)) << item.Name;
  EXPECT_TRUE(ParseSignatureBlock(good));
}

TEST(SignatureBlock, FileWithoutKindMarkerIsNoPackage) {
  TMemoryStream stream(std::string(120000, 'x'));
  EXPECT_THROW(ReadPackageTail(stream), ESignatureError);
}

}  // namespace
}  // namespace pakton
