#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/Stream.h"

namespace pakton {
namespace {

TEST(Stream, IntegersAreLittleEndian) {
  TMemoryStream stream;
  stream.WriteInt32(176543);
  stream.WriteInt32(-1);
  stream.WriteInt64(0x0102030405060708);
  EXPECT_EQ(stream.Data(), std::string("\x9F\xB1\x02\x00\xFF\xFF\xFF\xFF\x08\x07\x06\x05\x04\x03\x02\x01", 16));
  stream.SetPosition(0);
  EXPECT_EQ(stream.ReadInt32(), 176543);
  EXPECT_EQ(stream.ReadInt32(), -1);
  EXPECT_EQ(stream.ReadInt64(), 0x0102030405060708);
}

TEST(Stream, ShortReadIsAnError) {
  TMemoryStream stream(std::string("abc"));
  char buffer[4];
  try {
    stream.ReadBuffer(buffer, 4);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
  EXPECT_THROW(stream.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
}

TEST(Stream, MemoryWriteBeyondEndFillsWithZeros) {
  TMemoryStream stream;
  stream.Seek(3, TSeekOrigin::soBeginning);
  stream.WriteBytes("x");
  EXPECT_EQ(stream.Data(), std::string("\0\0\0x", 4));
  stream.SetSize(2);
  EXPECT_EQ(stream.Position(), 2);
  EXPECT_EQ(stream.Size(), 2);
}

TEST(Stream, FileStreamCopyAndModes) {
  test::TTempDir dir;
  const std::string payload = test::PseudoRandomBytes(3 << 20, 7);
  {
    TMemoryStream source(payload);
    source.SetPosition(100);  // count 0 copies from the start anyway
    TFileStream file(dir / "private.bin", TFileMode::fmCreatePrivate);
    EXPECT_EQ(file.CopyFrom(source, 0), static_cast<int64_t>(payload.size()));
    EXPECT_EQ(file.Size(), static_cast<int64_t>(payload.size()));
  }
  struct stat info{};
  ASSERT_EQ(stat((dir / "private.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  TFileStream file(dir / "private.bin", TFileMode::fmOpenRead);
  file.SetPosition(10);
  TMemoryStream copy;
  copy.CopyFrom(file, 5);
  EXPECT_EQ(copy.Data(), payload.substr(10, 5));
  EXPECT_THROW(copy.CopyFrom(file, static_cast<int64_t>(payload.size())), EStreamError);
  EXPECT_THROW(TFileStream(dir / "missing", TFileMode::fmOpenRead), EStreamError);
}

// Sources are opened so that nothing but a regular file gets through, at once (a FIFO without
// a writer would otherwise wait in the open); the file then reads as any other, blocking.
TEST(Stream, OpenRegularTakesOnlyRegularFilesAndReadsBlocking) {
  test::TTempDir dir;
  const std::filesystem::path file = dir.Write("plain.txt", "inhalt");
  TFileStream regular(file, TFileMode::fmOpenRegular);
  const int flags = ::fcntl(regular.Handle(), F_GETFL);
  ASSERT_GE(flags, 0);
  EXPECT_EQ(flags & O_NONBLOCK, 0);
  EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
  char bytes[6];
  regular.ReadBuffer(bytes, sizeof bytes);
  EXPECT_EQ(std::string(bytes, sizeof bytes), "inhalt");

  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder");
  std::filesystem::create_symlink(file, dir / "link");
  for (const char* name : {"fifo", "folder", "link", "missing"})
    EXPECT_THROW(TFileStream(dir / name, TFileMode::fmOpenRegular), EStreamError) << name;
}

}  // namespace
}  // namespace pakton
