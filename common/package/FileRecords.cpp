#include "package/FileRecords.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "crypto/AESCBC.h"
#include "package/BufferedStreams.h"
#include "package/StoredNames.h"
#include "platform/Files.h"
#include "platform/TempFiles.h"
#include "platform/Unicode.h"

namespace pakton {

namespace {

constexpr int64_t kMaxNameLength = 1024 * 1024;
constexpr mode_t kExtractedMode = 0644;  // as a new file gets it, before the umask

// The umask without changing it, which other threads could see: Linux shows it in the status.
// Read without iostreams, which would put the C++ locale code into the stub.
mode_t ProcessUmask() {
  std::string status;
  try {
    status = ReadWholeFile("/proc/self/status");
  } catch (const EFileError&) {
    return 022;
  }
  const size_t at = status.find("\nUmask:");
  if (at == std::string::npos) return 022;
  return static_cast<mode_t>(std::strtoul(status.c_str() + at + 7, nullptr, 8));
}
constexpr size_t kAESKeySize = 32;

int32_t EncryptedSizeOf(int64_t storedSize) { return static_cast<int32_t>((storedSize + 15) / 16 * 16); }

std::span<const uint8_t> CipherKey(std::span<const uint8_t> masterKey) {
  return masterKey.first(std::min(masterKey.size(), kAESKeySize));
}

// Forwards reads of a source file and remembers whether it failed or ended early,
// so that a failing source can be told apart from a failing output.
class TSourceReader : public TStream {
public:
  explicit TSourceReader(TFileStream& file) : FFile(file) {}
  size_t Read(void* buffer, size_t count) override {
    try {
      const size_t n = FFile.Read(buffer, count);
      if (n == 0 && count > 0) FFailed = true;
      return n;
    } catch (const EStreamError&) {
      FFailed = true;
      throw;
    }
  }
  size_t Write(const void*, size_t) override { throw EStreamError("Stream write error"); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return FFile.Seek(offset, origin); }
  int64_t Size() override { return FFile.Size(); }
  void SetSize(int64_t) override { throw EStreamError("Stream write error"); }
  bool Failed() const { return FFailed; }

private:
  TFileStream& FFile;
  bool FFailed = false;
};

bool Announce(const TRecordEvents& events, const std::string& action) {
  return events.OnCurrentAction && events.OnCurrentAction(action);
}

TAESProgress PercentProgress(const TPercentEvent& event, int64_t total) {
  if (!event) return {};
  return [&event, total](int64_t done, void*) { event(PercentDone(std::min(done, total), total)); };
}

// Header, name length and name in one write.
void WriteRecordStart(TStream& out, const TRecordHeader& header, const TBytes& encryptedName) {
  TMemoryStream start;
  WriteRecordHeader(start, header);
  start.WriteInt32(static_cast<int32_t>(encryptedName.size()));
  start.WriteBuffer(encryptedName.data(), encryptedName.size());
  out.WriteBytes(start.Data());
}

}  // namespace

// Where the compressed bytes wait until their size is known: memory for small files,
// a private temporary file for the others, so memory stays bounded.
class TCompressedBuffer {
public:
  explicit TCompressedBuffer(int64_t sourceSize) {
    if (sourceSize <= kInMemoryLimit) {
      FStream = std::make_unique<TMemoryStream>();
    } else {
      FFile.emplace("comp");
      FStream = std::make_unique<TFileStream>(FFile->Path(), TFileMode::fmOpenReadWrite);
    }
  }
  TStream& Stream() { return *FStream; }

private:
  static constexpr int64_t kInMemoryLimit = 4 * 1024 * 1024;
  std::optional<TTempFile> FFile;
  std::unique_ptr<TStream> FStream;
};

void WriteRecordHeader(TStream& out, const TRecordHeader& header) {
  out.WriteInt32(header.StoredSize);
  out.WriteInt32(header.UncompressedSize);
  out.WriteInt32(header.EncryptedSize);
  const uint8_t flags[4] = {static_cast<uint8_t>(header.StartFlag ? 1 : 0), 0, 0, 0};
  out.WriteBuffer(flags, sizeof flags);
}

TRecordHeader ReadRecordHeader(TStream& in) {
  TRecordHeader header;
  header.StoredSize = in.ReadInt32();
  header.UncompressedSize = in.ReadInt32();
  header.EncryptedSize = in.ReadInt32();
  uint8_t flags[4];
  in.ReadBuffer(flags, sizeof flags);
  header.StartFlag = flags[0] == 1;
  return header;
}

TPreparedRecord::TPreparedRecord(TRecordSource source) : FSource(std::move(source)) {}
TPreparedRecord::~TPreparedRecord() = default;
TPreparedRecord::TPreparedRecord(TPreparedRecord&&) noexcept = default;

void TPreparedRecord::Prepare(const std::atomic<bool>* abort) {
  try {
    FFile = std::make_unique<TFileStream>(FSource.Path, TFileMode::fmOpenRegular);
    FSize = FFile->Size();
  } catch (const EStreamError&) {
    FState = psUnopened;
    return;
  }
  if (FSize > kMaxRecordFileSize) {
    FState = psUnopened;
    return;
  }
  FStoredSize = FSize;
  if (FSize == 0 || !FSource.Compress) return;

  FCompressed = std::make_unique<TCompressedBuffer>(FSize);
  TSourceReader reader(*FFile);
  try {
    FStoredSize = CompressStream(reader, FSize, FCompressed->Stream(), [this, abort](int percent) {
      if (abort && *abort) throw EPrepareAborted();
      FCompressProgress.push_back(percent);
    });
  } catch (const EPrepareAborted&) {
    throw;
  } catch (const EPaktonError&) {
    if (!reader.Failed()) throw;
    FState = psReadFailed;
    return;
  }
  // A zlib stream as long as the file would read as stored data; one that does not
  // fit a record is useless. Either way the file goes in unchanged.
  if (FStoredSize == FSize || FStoredSize > kMaxRecordFileSize) {
    FStoredSize = FSize;
    FCompressed.reset();
  }
}

TRecordResult TPreparedRecord::Write(TStream& out, std::span<const uint8_t> masterKey,
                                     const TRecordEvents& events) {
  if (FState == psUnopened) return TRecordResult::rrUnreadable;
  const std::string fileName = FSource.Path.filename().string();
  const TBytes encryptedName = EncryptBytesCBC(ToBytes(FSource.StoredName), masterKey);
  TRecordHeader header{.StartFlag = FSource.StartFlag};
  if (FSize == 0) {
    WriteRecordStart(out, header, encryptedName);
    return TRecordResult::rrWritten;
  }

  if (Announce(events, (FSource.Compress ? "Kompression: " : "Keine Kompression: ") + fileName))
    return TRecordResult::rrCancelled;
  if (events.OnFileCompress)
    for (const int percent : FCompressProgress) events.OnFileCompress(percent);
  if (FState == psReadFailed) return TRecordResult::rrUnreadable;
  if (Announce(events, "Verschlüsselung: " + fileName)) return TRecordResult::rrCancelled;

  header.StoredSize = static_cast<int32_t>(FStoredSize);
  header.UncompressedSize = static_cast<int32_t>(FSize);
  header.EncryptedSize = EncryptedSizeOf(FStoredSize);
  const int64_t recordStart = out.Position();
  WriteRecordStart(out, header, encryptedName);
  TSourceReader reader(*FFile);
  TStream& stored = FCompressed ? FCompressed->Stream() : reader;
  stored.SetPosition(0);
  try {
    EncryptStreamCBC(stored, CipherKey(masterKey), kZeroIV, PercentProgress(events.OnFileEncrypt, FStoredSize),
                     nullptr, out, FStoredSize);
  } catch (const EPaktonError&) {
    if (FCompressed || !reader.Failed()) throw;
    // The source failed while going straight into the output: take its record back.
    out.SetSize(recordStart);
    out.SetPosition(recordStart);
    return TRecordResult::rrUnreadable;
  }
  return TRecordResult::rrWritten;
}

// A few records beyond the one the writer waits for, at least one in work per thread. The jobs
// hold their own copy of the sources: one stuck on a source outlives the pipeline.
TRecordPipeline::TRecordPipeline(const std::vector<TRecordSource>& sources)
    : FJobs(
          sources.size(),
          [sources](size_t index, const std::atomic<bool>& stop) {
            auto record = std::make_unique<TPreparedRecord>(sources[index]);
            record->Prepare(&stop);
            return record;
          },
          2 * TOrderedJobs<std::unique_ptr<TPreparedRecord>>::ThreadsFor(sources.size()) + 2) {}

TRecordPipeline::~TRecordPipeline() = default;

std::unique_ptr<TPreparedRecord> TRecordPipeline::Take(size_t index) { return std::move(FJobs.Wait(index)); }

TRecordResult WriteFileRecord(TStream& out, const TRecordSource& source, std::span<const uint8_t> masterKey,
                              const TRecordEvents& events) {
  TPreparedRecord record(source);
  record.Prepare();
  return record.Write(out, masterKey, events);
}

TExtractResult ExtractRecords(TPackageReader& package, std::span<const uint8_t> masterKey,
                              const std::filesystem::path& targetFolder, const TExtractEvents& events) {
  TBufferedReader in(package.Stream());
  const int64_t end = package.StubLength() + package.FilesSectionLength();
  in.SetPosition(package.StubLength());
  const int32_t count = in.ReadInt32();
  if (count < 0) throw EPackageError("Damaged package");
  int64_t position = package.StubLength() + 4;

  TExtractResult result;
  // A count larger than the records present (a source left out by an older writer)
  // ends the loop at the end of the section.
  for (int32_t i = 0; i < count && position < end; ++i) {
    if (events.Cancelled && events.Cancelled()) {
      result.Cancelled = true;
      break;
    }
    if (end - position < kRecordHeaderSize + 4) throw EPackageError("Damaged package");
    in.SetPosition(position);
    const TRecordHeader header = ReadRecordHeader(in);
    const int32_t nameLength = in.ReadInt32();
    position += kRecordHeaderSize + 4;
    if (header.StoredSize < 0 || header.UncompressedSize < 0 || header.EncryptedSize < 0 ||
        header.EncryptedSize % 16 != 0 || header.StoredSize > header.EncryptedSize || nameLength < 0 ||
        nameLength > kMaxNameLength || nameLength > end - position ||
        header.EncryptedSize > end - position - nameLength)
      throw EPackageError("Damaged package");

    TBytes encryptedName(static_cast<size_t>(nameLength));
    in.ReadBuffer(encryptedName.data(), encryptedName.size());
    const TSecretBytes nameBytes = DecryptBytesCBC(encryptedName, masterKey);
    const std::string name = CodePointsToUtf8(Utf8ToCodePoints(
        std::string_view(reinterpret_cast<const char*>(nameBytes.data()), nameBytes.size()),
        TInvalidText::itReplace));
    position += nameLength;
    if (events.OnRecordStart) events.OnRecordStart(name);

    const std::filesystem::path target = TargetPathOf(targetFolder, name);
    // Written beside its place and renamed when whole: a damaged record or a full disk never
    // leaves a part of a file where an earlier copy was.
    TTempFile temporary(std::string(".").append(target.filename().string()).append("."), target.parent_path());
    TFileStream file(temporary.Path(), TFileMode::fmOpenReadWrite);
    if (::fchmod(file.Handle(), kExtractedMode & ~ProcessUmask()) != 0)
      throw EStreamError("Cannot set the mode of " + temporary.Path().string());
    TRestoreSink sink(file, header.StoredSize, header.UncompressedSize, events.OnInflateProgress);
    if (header.EncryptedSize > 0)
      DecryptStreamCBC(in, CipherKey(masterKey), kZeroIV,
                       PercentProgress(events.OnDecryptProgress, header.EncryptedSize), nullptr, sink,
                       header.EncryptedSize);
    sink.Finish();
    file.Close();
    if (::rename(temporary.Path().c_str(), target.c_str()) != 0)
      throw EStreamError("Cannot replace " + target.string() + ": " + std::strerror(errno));
    position += header.EncryptedSize;

    result.Files.push_back(target);
    if (header.StartFlag) result.StartFile = target;
    result.ExtractedSize += header.EncryptedSize;
  }
  return result;
}

}  // namespace pakton
