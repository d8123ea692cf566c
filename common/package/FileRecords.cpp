#include "package/FileRecords.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "crypto/AESCBC.h"
#include "package/StoredNames.h"
#include "platform/TempFiles.h"
#include "platform/Unicode.h"

namespace pakton {

namespace {

constexpr int64_t kMaxNameLength = 1024 * 1024;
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

void WriteRecordStart(TStream& out, const TRecordHeader& header, const TBytes& encryptedName) {
  WriteRecordHeader(out, header);
  out.WriteInt32(static_cast<int32_t>(encryptedName.size()));
  out.WriteBuffer(encryptedName.data(), encryptedName.size());
}

}  // namespace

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

TRecordResult WriteFileRecord(TStream& out, const TRecordSource& source, std::span<const uint8_t> masterKey,
                              const TRecordEvents& events) {
  const std::string fileName = source.Path.filename().string();
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(source.Path, TFileMode::fmOpenRead);
  } catch (const EStreamError&) {
    return TRecordResult::rrUnreadable;
  }
  TSourceReader reader(*file);
  const int64_t size = reader.Size();
  if (size > kMaxRecordFileSize) return TRecordResult::rrUnreadable;

  const TBytes encryptedName = EncryptBytesCBC(ToBytes(source.StoredName), masterKey);
  TRecordHeader header{.StartFlag = source.StartFlag};
  if (size == 0) {
    WriteRecordStart(out, header, encryptedName);
    return TRecordResult::rrWritten;
  }

  // The compressed bytes wait in a private temporary file until their size is known.
  std::optional<TTempFile> compressedFile;
  std::unique_ptr<TFileStream> compressed;
  int64_t storedSize = size;
  if (Announce(events, (source.Compress ? "Kompression: " : "Keine Kompression: ") + fileName))
    return TRecordResult::rrCancelled;
  if (source.Compress) {
    compressedFile.emplace("comp");
    compressed = std::make_unique<TFileStream>(compressedFile->Path(), TFileMode::fmOpenReadWrite);
    try {
      storedSize = CompressStream(reader, size, *compressed, events.OnFileCompress);
    } catch (const EPaktonError&) {
      if (reader.Failed()) return TRecordResult::rrUnreadable;
      throw;
    }
    // A zlib stream as long as the file would read as stored data; one that does not
    // fit a record is useless. Either way the file goes in unchanged.
    if (storedSize == size || EncryptedSizeOf(storedSize) < 0 || storedSize > kMaxRecordFileSize) {
      storedSize = size;
      compressed.reset();
    }
  }
  if (Announce(events, "Verschlüsselung: " + fileName)) return TRecordResult::rrCancelled;

  header.StoredSize = static_cast<int32_t>(storedSize);
  header.UncompressedSize = static_cast<int32_t>(size);
  header.EncryptedSize = EncryptedSizeOf(storedSize);
  const int64_t recordStart = out.Position();
  WriteRecordStart(out, header, encryptedName);
  TStream& stored = compressed ? static_cast<TStream&>(*compressed) : reader;
  stored.SetPosition(0);
  try {
    EncryptStreamCBC(stored, CipherKey(masterKey), kZeroIV, PercentProgress(events.OnFileEncrypt, storedSize),
                     nullptr, out, storedSize);
  } catch (const EPaktonError&) {
    if (compressed || !reader.Failed()) throw;
    // The source failed while going straight into the output: take its record back.
    out.SetSize(recordStart);
    out.SetPosition(recordStart);
    return TRecordResult::rrUnreadable;
  }
  return TRecordResult::rrWritten;
}

TExtractResult ExtractRecords(TPackageReader& package, std::span<const uint8_t> masterKey,
                              const std::filesystem::path& targetFolder, const TExtractEvents& events) {
  TStream& in = package.Stream();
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
    const TBytes nameBytes = DecryptBytesCBC(encryptedName, masterKey);
    const std::string name = CodePointsToUtf8(Utf8ToCodePoints(
        std::string_view(reinterpret_cast<const char*>(nameBytes.data()), nameBytes.size()),
        TInvalidText::itReplace));
    position += nameLength;
    if (events.OnRecordStart) events.OnRecordStart(name);

    const std::filesystem::path target = TargetPathOf(targetFolder, name);
    TFileStream file(target, TFileMode::fmCreate);
    TRestoreSink sink(file, header.StoredSize, header.UncompressedSize, events.OnInflateProgress);
    if (header.EncryptedSize > 0)
      DecryptStreamCBC(in, CipherKey(masterKey), kZeroIV,
                       PercentProgress(events.OnDecryptProgress, header.EncryptedSize), nullptr, sink,
                       header.EncryptedSize);
    sink.Finish();
    position += header.EncryptedSize;

    result.Files.push_back(target);
    if (header.StartFlag) result.StartFile = target;
    result.ExtractedSize += header.EncryptedSize;
  }
  return result;
}

}  // namespace pakton
