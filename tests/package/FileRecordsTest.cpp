#include "package/FileRecords.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>

#include "HangGuard.h"
#include "PackageTestSupport.h"
#include "TestSupport.h"
#include "ThreadStartLimit.h"
#include "crypto/AESCBC.h"
#include "package/RecordPipeline.h"
#include "package/StoredNames.h"
#include "platform/Files.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;
using test::Le32;

const TBytes kKey = ToBytes(test::PseudoRandomBytes(100, 77));
const TAES256 kCipher(kKey);

class FileRecordsTest : public ::testing::Test {
protected:
  // One record for a file with these bytes, as WriteFileRecord makes it.
  std::string Record(const std::string& storedName, const std::string& bytes, bool compress = true) {
    const fs::path source = Dir.Write("src.bin", bytes);
    TMemoryStream out;
    EXPECT_EQ(WriteFileRecord(out, {.Path = source, .StoredName = storedName, .Compress = compress}, kKey),
              TRecordResult::rrWritten);
    return out.Data();
  }

  // Extracts a hand-made package whose files section holds count and records.
  TExtractResult Extract(int32_t count, const std::string& records, const fs::path& target) {
    test::THandMadePackage made;
    made.FilesSection = Le32(count) + records;
    TMemoryStream stream(made.Bytes());
    TPackageReader reader(stream);
    return ExtractRecords(reader, kKey, target);
  }

  test::TTempDir Dir;
};

TEST_F(FileRecordsTest, HeaderNameAndContentsFollowTheRecordLayout) {
  const std::string record = Record("ä.jpg", "0123456789ABCDEF", false);
  EXPECT_EQ(record.substr(0, 16), Le32(16) + Le32(16) + Le32(16) + std::string(4, '\0'));
  EXPECT_EQ(record.substr(16, 4), Le32(8 + 16));  // "ä.jpg" is 6 UTF-8 bytes
  EXPECT_EQ(DecryptBytesCBC(ToBytes(record.substr(20, 24)), kKey), ToBytes("ä.jpg"));
  ASSERT_EQ(record.size(), 20u + 24u + 16u);
  TMemoryStream cipher(record.substr(44)), plain;
  DecryptStreamCBC(cipher, std::span(kKey).first(32), kZeroIV, {}, nullptr, plain, 16);
  EXPECT_EQ(plain.Data(), "0123456789ABCDEF");
}

TEST_F(FileRecordsTest, ZlibStreamAsLongAsTheFileIsStoredInstead) {
  // Look for a file whose stream, made by the compressor records use, is exactly as long
  // as the file itself.
  const std::string tail = test::PseudoRandomBytes(2000, 21);
  std::string bytes;
  for (size_t zeros = 0; zeros < 400 && bytes.empty(); ++zeros) {
    const std::string candidate = std::string(zeros, '\0') + tail;
    TMemoryStream source(candidate), packed;
    if (CompressStream(source, static_cast<int64_t>(candidate.size()), packed) ==
        static_cast<int64_t>(candidate.size()))
      bytes = candidate;
  }
  ASSERT_FALSE(bytes.empty()) << "no file of that kind found";
  const std::string record = Record("same.bin", bytes);
  const auto size = static_cast<int32_t>(bytes.size());
  EXPECT_EQ(record.substr(0, 8), Le32(size) + Le32(size));
  Extract(1, record, Dir / "out");
  EXPECT_EQ(ReadWholeFile(Dir / "out" / "same.bin"), bytes);
}

// Text and noise over several pieces, not a whole number of them.
std::string ManyPiecesOfBytes() {
  std::string bytes;
  while (bytes.size() < 3 * kRecordPieceSize) bytes += "Abschnitt " + std::to_string(bytes.size() % 10007) + "\n";
  return bytes + test::PseudoRandomBytes(2 * kRecordPieceSize + 12345, 31);
}

// A file compressed in pieces is one zlib stream that zlib itself inflates, behind sizes that
// were only known at its end.
TEST_F(FileRecordsTest, FileInManyPiecesIsOneZlibStreamAndRoundTrips) {
  const std::string bytes = ManyPiecesOfBytes();
  const std::string record = Record("gross.bin", bytes);
  TMemoryStream header(record.substr(0, 16));
  const TRecordHeader h = ReadRecordHeader(header);
  EXPECT_EQ(h.UncompressedSize, static_cast<int32_t>(bytes.size()));
  EXPECT_LT(h.StoredSize, h.UncompressedSize);
  EXPECT_EQ(h.EncryptedSize, (h.StoredSize + 15) / 16 * 16);
  const size_t contents = 20 + 8 + 16;  // "gross.bin" takes one block
  ASSERT_EQ(record.size(), contents + static_cast<size_t>(h.EncryptedSize));
  TMemoryStream cipher(record.substr(contents)), plain;
  DecryptStreamCBC(cipher, std::span(kKey).first(32), kZeroIV, {}, nullptr, plain, h.EncryptedSize);
  std::string unpacked(bytes.size(), '\0');
  uLongf length = unpacked.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &length,
                       reinterpret_cast<const Bytef*>(plain.Data().data()), static_cast<uLong>(h.StoredSize)),
            Z_OK);
  EXPECT_TRUE(unpacked == bytes);
  Extract(1, record, Dir / "out");
  EXPECT_TRUE(ReadWholeFile(Dir / "out" / "gross.bin") == bytes);
}

// A source that fails in the middle of its pieces, or a cancel while they are written, takes
// the part of the record already written back.
// A record holding stored bytes as some creator made them.
std::string RecordOfStream(const std::string& storedName, const std::string& stored, size_t size) {
  TMemoryStream out;
  const auto encrypted = static_cast<int32_t>((stored.size() + 15) / 16 * 16);
  WriteRecordHeader(out, {.StoredSize = static_cast<int32_t>(stored.size()),
                          .UncompressedSize = static_cast<int32_t>(size),
                          .EncryptedSize = encrypted});
  const TBytes name = EncryptBytesCBC(ToBytes(storedName), kKey);
  out.WriteInt32(static_cast<int32_t>(name.size()));
  out.WriteBuffer(name.data(), name.size());
  TMemoryStream padded(stored + std::string(static_cast<size_t>(encrypted) - stored.size(), '\0'));
  EncryptStreamCBC(padded, std::span(kKey).first(32), kZeroIV, {}, nullptr, out, encrypted);
  return out.Data();
}

std::string ZlibCompressed(const std::string& plain) {
  uLongf size = compressBound(plain.size());
  std::string stored(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(stored.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
                      plain.size(), 6),
            Z_OK);
  stored.resize(size);
  return stored;
}

// zlib's own stream, flushed to a byte boundary after every megabyte but with its history kept.
std::string SyncFlushedStream(const std::string& plain) {
  z_stream zs{};
  EXPECT_EQ(deflateInit(&zs, 1), Z_OK);
  std::string stored(deflateBound(&zs, plain.size()) + plain.size() / kRecordPieceSize * 16 + 64, '\0');
  zs.next_out = reinterpret_cast<Bytef*>(stored.data());
  zs.avail_out = static_cast<uInt>(stored.size());
  for (size_t at = 0; at < plain.size(); at += kRecordPieceSize) {
    const size_t n = std::min<size_t>(kRecordPieceSize, plain.size() - at);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data() + at));
    zs.avail_in = static_cast<uInt>(n);
    EXPECT_NE(deflate(&zs, at + n == plain.size() ? Z_FINISH : Z_SYNC_FLUSH), Z_STREAM_ERROR);
  }
  stored.resize(zs.total_out);
  deflateEnd(&zs);
  return stored;
}

// Records too large for a buffer are inflated a piece at a time where the stream was written so,
// and by zlib from the start or from the first piece that does not read so otherwise; damage
// anywhere still ends the run.
TEST_F(FileRecordsTest, LargeRecordsComeBackWhateverShapeTheirStreamHas) {
  const std::string bytes = ManyPiecesOfBytes();
  std::string damaged = Record("gross.bin", bytes);
  damaged[damaged.size() / 2] ^= 0x10;
  struct Case {
    std::string Name;
    std::string Record;
    bool Whole;
  };
  const Case cases[] = {
      {"in pieces", Record("gross.bin", bytes), true},
      {"one zlib stream", RecordOfStream("gross.bin", ZlibCompressed(bytes), bytes.size()), true},
      {"flushed, with history", RecordOfStream("gross.bin", SyncFlushedStream(bytes), bytes.size()), true},
      {"damaged in a middle piece", damaged, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path target = Dir / c.Name;
    test::THandMadePackage made;
    made.FilesSection = Le32(2) + c.Record + Record("danach.txt", "D");
    TMemoryStream stream(made.Bytes());
    TPackageReader reader(stream);
    std::vector<int> inflated;
    const TExtractEvents events{.OnInflateProgress = [&](int percent) { inflated.push_back(percent); }};
    if (!c.Whole) {
      EXPECT_THROW(ExtractRecords(reader, kKey, target, events), EPaktonError);
      EXPECT_FALSE(fs::exists(target / "gross.bin"));
      continue;
    }
    ExtractRecords(reader, kKey, target, events);
    EXPECT_TRUE(ReadWholeFile(target / "gross.bin") == bytes);
    EXPECT_EQ(ReadWholeFile(target / "danach.txt"), "D");
    ASSERT_FALSE(inflated.empty());
    EXPECT_EQ(inflated.front(), 0);
    EXPECT_EQ(inflated.back(), 100);
  }
}

TEST_F(FileRecordsTest, FileInPiecesFailingOrCancelledLeavesTheOutputAsItWas) {
  struct Case {
    std::string Name;
    std::string CancelAt;  // the announcement answered with cancel
    bool Shrink;           // the source loses its second half after it was opened
    TRecordResult Expected;
  };
  const Case cases[] = {
      {"source shrinks", "", true, TRecordResult::rrUnreadable},
      {"cancel before compressing", "Kompression: big.bin", false, TRecordResult::rrCancelled},
      {"cancel before encrypting", "Verschlüsselung: big.bin", false, TRecordResult::rrCancelled},
  };
  const std::string bytes = ManyPiecesOfBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path source = Dir.Write("big.bin", bytes);
    TMemoryStream out(std::string("before"));
    out.Seek(0, TSeekOrigin::soEnd);
    TPreparedRecord record({.Path = source, .StoredName = "big.bin"});
    record.Prepare(kCipher);
    if (c.Shrink) fs::resize_file(source, bytes.size() / 2);
    const TRecordEvents events{.OnCurrentAction = [&](const std::string& action) { return action == c.CancelAt; }};
    EXPECT_EQ(record.Write(out, kCipher, events), c.Expected);
    EXPECT_EQ(out.Data(), "before");
    EXPECT_EQ(out.Position(), 6);
  }
}

// Large and small files prepared ahead come out in the order of the sources.
TEST_F(FileRecordsTest, PipelineKeepsTheOrderOfLargeAndSmallFiles) {
  const std::string large = ManyPiecesOfBytes();
  std::vector<TRecordSource> sources;
  std::vector<std::string> contents;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "f" + std::to_string(i) + ".bin";
    contents.push_back(i % 4 == 1 ? large.substr(static_cast<size_t>(i)) : "klein " + std::to_string(i));
    sources.push_back({.Path = Dir.Write(name, contents.back()), .StoredName = name});
  }
  TRecordPipeline pipeline(std::make_shared<const TAES256>(kKey), sources);
  TMemoryStream out;
  for (size_t i = 0; i < sources.size(); ++i)
    ASSERT_EQ(pipeline.Take(i)->Write(out, kCipher, {}), TRecordResult::rrWritten);
  const TExtractResult result = Extract(12, out.Data(), Dir / "out");
  ASSERT_EQ(result.Files.size(), sources.size());
  for (size_t i = 0; i < sources.size(); ++i) {
    EXPECT_EQ(result.Files[i], Dir / "out" / sources[i].StoredName);
    EXPECT_TRUE(ReadWholeFile(result.Files[i]) == contents[i]) << i;
  }
}

// Records are restored ahead on a second thread (or on this one when no thread can start);
// the events still come here in the order of the records, and a cancel leaves only whole
// files behind, however far the reading side had got.
TEST_F(FileRecordsTest, ExtractionReportsInRecordOrderAndStopsCleanlyOnCancel) {
  const std::vector<std::pair<std::string, std::string>> files{
      {"a.txt", "A"},
      {"gross.bin", std::string(18 << 20, 'q') + ManyPiecesOfBytes()},  // more than the queue holds
      {"leer.txt", ""},
      {"z.txt", std::string(70000, 'z')},
  };
  std::string records;
  for (const auto& [name, bytes] : files) records += Record(name, bytes);
  test::THandMadePackage made;
  made.FilesSection = Le32(static_cast<int32_t>(files.size())) + records;

  struct Case {
    std::string Name;
    int ThreadsAllowed;  // -1: no limit
    int RecordsBeforeCancel;
  };
  const Case cases[] = {{"second thread", -1, 4}, {"no thread", 0, 4}, {"cancel before the third", -1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::optional<test::TThreadStartLimit> limit;
    if (c.ThreadsAllowed >= 0) limit.emplace(c.ThreadsAllowed);
    TMemoryStream stream(made.Bytes());
    TPackageReader reader(stream);
    const auto caller = std::this_thread::get_id();
    bool elsewhere = false;
    std::vector<std::string> started;
    std::vector<std::vector<int>> inflated;
    int asked = 0;
    const TExtractEvents events{
        .OnRecordStart =
            [&](const std::string& name) {
              started.push_back(name);
              inflated.emplace_back();
              elsewhere |= std::this_thread::get_id() != caller;
            },
        .OnInflateProgress = [&](int percent) { inflated.back().push_back(percent); },
        .Cancelled = [&] { return ++asked > c.RecordsBeforeCancel; }};
    const fs::path target = Dir / c.Name;
    const TExtractResult result = ExtractRecords(reader, kKey, target, events);
    limit.reset();

    const auto whole = static_cast<size_t>(c.RecordsBeforeCancel);
    EXPECT_EQ(result.Cancelled, whole < files.size());
    EXPECT_FALSE(elsewhere);
    ASSERT_EQ(started.size(), whole);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(target)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected;
    for (size_t i = 0; i < whole; ++i) {
      EXPECT_EQ(started[i], files[i].first);
      ASSERT_FALSE(inflated[i].empty());
      EXPECT_EQ(inflated[i].front(), 0);
      EXPECT_EQ(inflated[i].back(), files[i].second.empty() ? 0 : 100);
      EXPECT_TRUE(std::is_sorted(inflated[i].begin(), inflated[i].end()));
      EXPECT_TRUE(ReadWholeFile(target / files[i].first) == files[i].second) << files[i].first;
      expected.push_back(files[i].first);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);  // no temporary beside them
  }
}

// A link waiting in the target folder must not carry the file elsewhere.
TEST_F(FileRecordsTest, LinkInTheTargetFolderIsReplacedNotWrittenThrough) {
  const fs::path outside = Dir.Write("outside.txt", "keep me");
  fs::create_directories(Dir / "out");
  fs::create_symlink(outside, Dir / "out" / "a.txt");
  Extract(1, Record("a.txt", "from the package"), Dir / "out");
  EXPECT_FALSE(fs::is_symlink(Dir / "out" / "a.txt"));
  EXPECT_EQ(ReadWholeFile(Dir / "out" / "a.txt"), "from the package");
  EXPECT_EQ(ReadWholeFile(outside), "keep me");
}

// Only a regular file under the source's own name is read; anything else is refused at once.
TEST_F(FileRecordsTest, UnreadableSourceLeavesTheOutputAlone) {
  fs::create_directory(Dir / "folder");
  ASSERT_EQ(mkfifo((Dir / "fifo").c_str(), 0600), 0);  // an open for reading would wait for a writer
  fs::create_symlink(Dir.Write("target.txt", "linked"), Dir / "link");
  const fs::path sources[] = {Dir / "missing", Dir / "folder", Dir / "fifo", Dir / "link", "/dev/null"};
  test::AbortOnHang("records of unreadable sources", [&] {
    for (const fs::path& source : sources) {
      TMemoryStream out(std::string("before"));
      out.Seek(0, TSeekOrigin::soEnd);
      EXPECT_EQ(WriteFileRecord(out, {.Path = source, .StoredName = "x"}, kKey), TRecordResult::rrUnreadable)
          << source;
      EXPECT_EQ(out.Data(), "before") << source;
    }
  });
}

TEST_F(FileRecordsTest, CountAndSectionEndBoundTheRecords) {
  const std::string records = Record("a.txt", "A") + Record("b.txt", "B");
  // A count ahead of the records (a source left out by another writer) stops at the section end.
  EXPECT_EQ(Extract(3, records, Dir / "more").Files.size(), 2u);
  EXPECT_EQ(Extract(1, records, Dir / "fewer").Files.size(), 1u);
  EXPECT_THROW(Extract(-1, records, Dir / "negative"), EPackageError);
}

TEST_F(FileRecordsTest, DamagedRecordsAreRejectedBeforeAnythingIsRead) {
  const std::string good = Record("a.txt", std::string(100, 'a'));
  struct Case {
    size_t Offset;
    int32_t Value;
  };
  const Case cases[] = {
      {0, -1},          // stored size
      {0, 1000},        // stored size beyond the encrypted size
      {4, -5},          // uncompressed size
      {8, 17},          // encrypted size not whole blocks
      {8, 1 << 30},     // encrypted size beyond the section
      {16, -1},         // name length
      {16, 1 << 30},    // name length beyond the section
  };
  for (const auto& c : cases) {
    std::string bad = good;
    bad.replace(c.Offset, 4, Le32(c.Value));
    EXPECT_THROW(Extract(1, bad, Dir / "bad"), EPaktonError) << c.Offset << " " << c.Value;
  }
  // A truncated record header at the end of the section.
  EXPECT_THROW(Extract(2, good + "short", Dir / "short"), EPackageError);
}

// Small files are written ahead of their turn without a name in the target folder and only
// placed in order: in folders made later, each at its own place and nowhere else, and a cancel
// leaves none of the ones not yet placed, not even in the target folder.
TEST_F(FileRecordsTest, FilesWrittenAheadLandInTheirFoldersAndOnlyInOrder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 300; ++i) {  // more than the queue lets wait
    char name[32];
    std::snprintf(name, sizeof name, "d%d\\sub%d\\f%d", i % 7, i % 3, i);
    files.emplace_back(name, std::string(static_cast<size_t>(i * 37), static_cast<char>('a' + i % 26)));
  }
  std::string records;
  for (const auto& [name, bytes] : files) records += Record(name, bytes);
  test::THandMadePackage made;
  made.FilesSection = Le32(static_cast<int32_t>(files.size())) + records;

  struct Case {
    std::string Name;
    int ThreadsAllowed;  // -1: no limit
    size_t RecordsBeforeCancel;
  };
  const Case cases[] = {{"all", -1, files.size()}, {"cancel halfway", -1, 150}, {"no thread, cancel", 0, 99}};
  const mode_t umask = ::umask(0);
  ::umask(umask);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::optional<test::TThreadStartLimit> limit;
    if (c.ThreadsAllowed >= 0) limit.emplace(c.ThreadsAllowed);
    const fs::path target = Dir / c.Name;
    fs::create_directories(target);
    TMemoryStream stream(made.Bytes());
    TPackageReader reader(stream);
    size_t asked = 0;
    const TExtractResult result =
        ExtractRecords(reader, kKey, target, {.Cancelled = [&] { return ++asked > c.RecordsBeforeCancel; }});
    limit.reset();

    EXPECT_EQ(result.Cancelled, c.RecordsBeforeCancel < files.size());
    EXPECT_EQ(result.Files.size(), c.RecordsBeforeCancel);
    std::vector<fs::path> expected, left;
    for (size_t i = 0; i < c.RecordsBeforeCancel; ++i) {
      const fs::path path = target / RelativeTargetOf(files[i].first);
      EXPECT_TRUE(ReadWholeFile(path) == files[i].second) << path;
      EXPECT_EQ(fs::status(path).permissions(), static_cast<fs::perms>(0644 & ~umask)) << path;
      expected.push_back(path);
    }
    for (const auto& entry : fs::recursive_directory_iterator(target))
      if (!entry.is_directory()) left.push_back(entry.path());
    std::sort(expected.begin(), expected.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, expected);
  }
}

TEST_F(FileRecordsTest, DamagedContentsEndTheExtractionAndKeepEarlierFiles) {
  // A record that fits a buffer, and one the writing side restores from the package itself.
  for (const size_t size : {size_t{5000}, size_t{5} << 20}) {
    SCOPED_TRACE(size);
    const fs::path out = Dir / ("out" + std::to_string(size));
    const fs::path earlier = Dir.Write(out.filename() / "b.txt", "EARLIER COPY");
    std::string second = Record("b.txt", std::string(size, 'b'));
    second[second.size() - 20] ^= 0x55;  // inside the encrypted zlib stream
    std::vector<std::string> started;
    test::THandMadePackage made;
    made.FilesSection = Le32(3) + Record("a.txt", "A") + second + Record("c.txt", "C");
    TMemoryStream stream(made.Bytes());
    TPackageReader reader(stream);
    TExtractEvents events{.OnRecordStart = [&](const std::string& name) { started.push_back(name); }};
    EXPECT_THROW(ExtractRecords(reader, kKey, out, events), EPaktonError);
    EXPECT_EQ(started, (std::vector<std::string>{"a.txt", "b.txt"}));
    // The damaged file's earlier copy is whole and no part of the new one is left beside it.
    EXPECT_EQ(ReadWholeFile(earlier), "EARLIER COPY");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(ReadWholeFile(out / "a.txt"), "A");
    const mode_t umask = ::umask(0);
    ::umask(umask);
    EXPECT_EQ(fs::status(out / "a.txt").permissions(), static_cast<fs::perms>(0644 & ~umask));
  }
}

TEST_F(FileRecordsTest, ExtractionReplacesALinkAndStopsOnCancel) {
  const fs::path outside = Dir.Write("outside.txt", "unberührt");
  fs::create_directories(Dir / "out");
  fs::create_symlink(outside, Dir / "out" / "a.txt");
  const std::string records = Record("\\..\\..\\a.txt", "neu") + Record("b.txt", "B");
  int asked = 0;
  test::THandMadePackage made;
  made.FilesSection = Le32(2) + records;
  TMemoryStream stream(made.Bytes());
  TPackageReader reader(stream);
  const auto result =
      ExtractRecords(reader, kKey, Dir / "out", {.Cancelled = [&] { return ++asked > 1; }});
  EXPECT_TRUE(result.Cancelled);
  EXPECT_EQ(result.Files, (std::vector<fs::path>{Dir / "out" / "a.txt"}));
  EXPECT_FALSE(fs::is_symlink(Dir / "out" / "a.txt"));
  EXPECT_EQ(ReadWholeFile(Dir / "out" / "a.txt"), "neu");
  EXPECT_EQ(ReadWholeFile(outside), "unberührt");
  EXPECT_FALSE(fs::exists(Dir / "out" / "b.txt"));
}

}  // namespace
}  // namespace pakton
