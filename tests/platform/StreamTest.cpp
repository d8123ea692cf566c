/*
 * Checks the memory and file streams: integer layout, positions, copying, errors and writing in
 * the background. Both kinds are used through the same calls around a current position, which
 * reads and writes advance, so tests set it before they read back or overwrite. Files are checked
 * from outside the writing stream as well, by their mode bits or by reading them whole after it
 * has closed.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "TestSupport.h"
#include "ThreadStartLimit.h"
#include "platform/Files.h"
#include "platform/Stream.h"

namespace pakton {
namespace {

TEST(Stream, IntegersAreLittleEndian) {
  TMemoryStream stream;
  stream.WriteInt32(176543);
  stream.WriteInt32(-1);
  stream.WriteInt64(0x0102030405060708);
  // 176543 is 0x0002B19F, so its lowest byte 9F comes first: 9F B1 02 00. The explicit length 16
  // is needed because the literal holds a zero byte.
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
    // Four bytes are asked for and three are there: ReadBuffer throws rather than return a part.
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
  // The write at offset 3 left the position at 4; cutting the size to 2 pulls it back to the new
  // end.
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
  // A count other than 0 copies from the current position, now 15 after the five bytes above.
  // Asking for the full size from there runs 15 bytes past the end.
  EXPECT_THROW(copy.CopyFrom(file, static_cast<int64_t>(payload.size())), EStreamError);
  EXPECT_THROW(TFileStream(dir / "missing", TFileMode::fmOpenRead), EStreamError);
}

// Written behind in the background (or, with no thread to spare, all at the closing Sync):
// every byte lands where it was written, a part written again over earlier bytes too.
TEST(Stream, WriteBehindKeepsEveryByteWithOrWithoutAThread) {
  test::TTempDir dir;
  const std::string payload = test::PseudoRandomBytes(3 << 20, 9);
  for (const bool threads : {true, false}) {
    SCOPED_TRACE(threads ? "with threads" : "without");
    // Declared outside the stream's block, so the limit still holds while the stream syncs and
    // closes.
    std::optional<test::TThreadStartLimit> limit;
    if (!threads) limit.emplace(0);
    const std::filesystem::path path = dir / (threads ? "a.bin" : "b.bin");
    {
      TFileStream file(path, TFileMode::fmCreate);
      file.WriteBehind(64 << 10);
      for (size_t done = 0; done < payload.size();) {
        // Pieces of 10000, 20000, 40000 and again 10000 bytes, and so on, do not line up with the
        // 64 KiB passed to WriteBehind, so piece borders fall at changing offsets.
        const size_t n = std::min<size_t>(payload.size() - done, 10000 + done % 70000);
        file.WriteBuffer(payload.data() + done, n);
        done += n;
      }
      // Goes back over bytes handed over long before; the later write has to win for bytes 100 to
      // 105.
      file.SetPosition(100);
      file.WriteBytes("header");
      file.Sync();
      file.Close();
    }
    std::string expected = payload;
    expected.replace(100, 6, "header");
    EXPECT_TRUE(ReadWholeFile(path) == expected);
    if (limit) {
      // Shows that a thread start was really tried and refused, so this round did cover the case
      // without one.
      EXPECT_GT(limit->Refused(), 0);
    }
  }
}

// Sources are opened so that nothing but a regular file gets through, at once (a FIFO without
// a writer would otherwise wait in the open); the file then reads as any other, blocking.
TEST(Stream, OpenRegularTakesOnlyRegularFilesAndReadsBlocking) {
  test::TTempDir dir;
  const std::filesystem::path file = dir.Write("plain.txt", "inhalt");
  TFileStream regular(file, TFileMode::fmOpenRegular);
  const int flags = ::fcntl(regular.Handle(), F_GETFL);
  // On failure fcntl returns -1, which has every bit set and would make the flag checks below
  // meaningless.
  ASSERT_GE(flags, 0);
  EXPECT_EQ(flags & O_NONBLOCK, 0);
  EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
  char bytes[6];
  regular.ReadBuffer(bytes, sizeof bytes);
  EXPECT_EQ(std::string(bytes, sizeof bytes), "inhalt");

  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder");
  // The link leads to a regular file and is refused all the same, so the link itself is judged and
  // not its target.
  std::filesystem::create_symlink(file, dir / "link");
  for (const char* name : {"fifo", "folder", "link", "missing"})
    EXPECT_THROW(TFileStream(dir / name, TFileMode::fmOpenRegular), EStreamError) << name;
}

}  // namespace
}  // namespace pakton
