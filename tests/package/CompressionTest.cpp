#include "package/Compression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "TestSupport.h"

namespace pakton {
namespace {

std::string Compress(const std::string& plain, std::vector<int>* progress = nullptr) {
  TMemoryStream source(plain), dest;
  CompressStream(source, static_cast<int64_t>(plain.size()), dest, [&](int percent) {
    if (progress) progress->push_back(percent);
  });
  return dest.Data();
}

std::string Restore(const std::string& stored, int64_t storedSize, int64_t size) {
  TMemoryStream dest;
  TRestoreSink sink(dest, storedSize, size);
  sink.WriteBytes(stored);
  sink.Finish();
  return dest.Data();
}

TEST(CompressionTest, WritesAZlibStreamAtLevelOneThatZlibReadsBack) {
  const std::string plain = std::string(300000, 'x') + test::PseudoRandomBytes(300000, 7);
  const std::string packed = Compress(plain);
  ASSERT_GE(packed.size(), 2u);
  EXPECT_EQ(static_cast<uint8_t>(packed[0]), 0x78);  // deflate, 32 KiB window
  EXPECT_EQ(static_cast<uint8_t>(packed[1]), 0x01);  // level 1
  std::string unpacked(plain.size(), '\0');
  uLongf length = unpacked.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &length,
                       reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
            Z_OK);
  EXPECT_EQ(unpacked, plain);
}

TEST(CompressionTest, ProgressStartsAndEndsAtZero) {
  std::vector<int> progress;
  Compress(std::string(1000000, 'a'), &progress);
  ASSERT_GE(progress.size(), 4u);
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), 0);
  EXPECT_EQ(progress[progress.size() - 2], 100);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end() - 1));
}

TEST(CompressionTest, PercentRoundsHalfToEven) {
  EXPECT_EQ(PercentDone(1, 8), 12);   // 12.5
  EXPECT_EQ(PercentDone(3, 8), 38);   // 37.5
  EXPECT_EQ(PercentDone(2, 3), 67);
  EXPECT_EQ(PercentDone(0, 0), 100);
}

TEST(RestoreSinkTest, InflatesExactlyTheAnnouncedSizeAndDropsPadding) {
  const std::string plain = test::PseudoRandomBytes(1000, 1) + std::string(5000, 'z');
  const std::string packed = Compress(plain);
  const std::string padded = packed + std::string(16 - packed.size() % 16, '\0');
  EXPECT_EQ(Restore(padded, static_cast<int64_t>(packed.size()), static_cast<int64_t>(plain.size())), plain);
  // Stored data (equal sizes) is copied, the padding behind it dropped.
  EXPECT_EQ(Restore("abcdefghijklmnop" + std::string(16, '\0'), 17, 17), std::string("abcdefghijklmnop") + '\0');
  EXPECT_EQ(Restore("", 0, 0), "");
}

TEST(RestoreSinkTest, DamagedOrShortDataIsAnError) {
  const std::string packed = Compress(std::string(100000, 'q'));
  const auto size = static_cast<int64_t>(packed.size());
  EXPECT_THROW(Restore(std::string(64, '\x55'), 64, 1000), ECompressionError);
  EXPECT_THROW(Restore(packed.substr(0, packed.size() / 2), size, 100000), ECompressionError);
  EXPECT_THROW(Restore(packed, size, 100001), ECompressionError);
  EXPECT_THROW(Restore("abc", 5, 5), ECompressionError);  // stored, but short
}

}  // namespace
}  // namespace pakton
