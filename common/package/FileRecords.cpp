#include "package/FileRecords.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "crypto/AES256.h"
#include "crypto/AESCBC.h"
#include "package/BufferedStreams.h"
#include "package/StoredNames.h"
#include "platform/Files.h"
#include "platform/OrderedJobs.h"
#include "platform/PendingFile.h"
#include "platform/ReusePool.h"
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

// Header, name length and name in one write.
void WriteRecordStart(TStream& out, const TRecordHeader& header, const TBytes& encryptedName) {
  TMemoryStream start;
  WriteRecordHeader(start, header);
  start.WriteInt32(static_cast<int32_t>(encryptedName.size()));
  start.WriteBuffer(encryptedName.data(), encryptedName.size());
  out.WriteBytes(start.Data());
}

// --- Large files in pieces ----------------------------------------------------

// The zlib header a level-1 stream starts with, and an empty stored block (byte aligned, as
// every piece but the last ends) that makes a stream one block longer without changing it.
constexpr uint8_t kZlibHeader[] = {0x78, 0x01};
constexpr uint8_t kEmptyStoredBlock[] = {0x00, 0x00, 0x00, 0xFF, 0xFF};

class ESourceFailed : public EPaktonError {
public:
  ESourceFailed() : EPaktonError("Stream read error") {}
};

// The source the piece workers take turns reading; they hold it as long as they run.
struct TLockedSource {
  explicit TLockedSource(std::unique_ptr<TFileStream> file) : File(std::move(file)) {}
  std::unique_ptr<TFileStream> File;
  std::mutex Mutex;
};

struct TDeflatedPiece {
  TBytes Data;
  uint32_t Adler = 1;  // of the piece's plain bytes
  int64_t PlainSize = 0;
};

// A buffer for a piece's or a small file's plain bytes, reused from file to file and never
// cleared: each read fills it.
struct TWorkBuffers {
  const std::unique_ptr<uint8_t[]> Plain = std::make_unique_for_overwrite<uint8_t[]>(kRecordPieceSize);
};

TDeflatedPiece DeflatePieceOf(TLockedSource& source, size_t index, int64_t size, bool last) {
  const int64_t offset = static_cast<int64_t>(index) * kRecordPieceSize;
  const auto buffers = TReusePool<TWorkBuffers>::Shared().Take();
  const std::span<uint8_t> plain(buffers->Plain.get(), static_cast<size_t>(std::min(kRecordPieceSize, size - offset)));
  {
    std::lock_guard lock(source.Mutex);
    try {
      source.File->SetPosition(offset);
      source.File->ReadBuffer(plain.data(), plain.size());
    } catch (const EPaktonError&) {
      throw ESourceFailed();
    }
  }
  TDeflatedPiece piece{.PlainSize = static_cast<int64_t>(plain.size())};
  piece.Adler = DeflatePiece(plain, last, piece.Data);
  return piece;
}

// Encrypts bytes as they are appended; a partial block waits for the next ones, the last
// is padded with zeros.
class TCBCAppender {
public:
  TCBCAppender(const TAES256& cipher, TStream& out) : FCipher(cipher), FOut(out) {}
  ~TCBCAppender() {
    SecureWipe(FChain);
    SecureWipe(FPartial);
    SecureWipe(FBuffer);
  }
  TCBCAppender(const TCBCAppender&) = delete;
  TCBCAppender& operator=(const TCBCAppender&) = delete;

  void Append(std::span<const uint8_t> bytes) {
    FAppended += static_cast<int64_t>(bytes.size());
    if (FPartialSize > 0) {
      const size_t take = std::min(bytes.size(), kAESBlockSize - FPartialSize);
      std::memcpy(FPartial.data() + FPartialSize, bytes.data(), take);
      FPartialSize += take;
      bytes = bytes.subspan(take);
      if (FPartialSize < kAESBlockSize) return;
      EncryptPartial();
    }
    const size_t whole = bytes.size() / kAESBlockSize * kAESBlockSize;
    if (whole > 0) {
      FBuffer.resize(whole);
      std::memcpy(FBuffer.data(), bytes.data(), whole);
      FCipher.EncryptCBC(FChain, FBuffer.data(), FBuffer.data(), whole / kAESBlockSize);
      FOut.WriteBuffer(FBuffer.data(), whole);
    }
    FPartialSize = bytes.size() - whole;
    std::memcpy(FPartial.data(), bytes.data() + whole, FPartialSize);
  }
  int64_t Appended() const { return FAppended; }
  void Finish() {
    if (FPartialSize == 0) return;
    std::fill(FPartial.begin() + static_cast<ptrdiff_t>(FPartialSize), FPartial.end(), 0);
    EncryptPartial();
  }

private:
  void EncryptPartial() {
    FCipher.EncryptCBC(FChain, FPartial.data(), FPartial.data(), 1);
    FOut.WriteBuffer(FPartial.data(), kAESBlockSize);
    FPartialSize = 0;
  }

  const TAES256& FCipher;
  TAESBlock FChain{};
  TAESBlock FPartial{};
  size_t FPartialSize = 0;
  TStream& FOut;
  TBytes FBuffer;
  int64_t FAppended = 0;
};

void AppendBigEndian32(TCBCAppender& appender, uint32_t value) {
  const uint8_t bytes[] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                           static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  appender.Append(bytes);
}

void Notify(const TPercentEvent& event, int percent) {
  if (event) event(percent);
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

TPreparedRecord::TPreparedRecord(TRecordSource source) : FSource(std::move(source)) {}
TPreparedRecord::~TPreparedRecord() = default;
TPreparedRecord::TPreparedRecord(TPreparedRecord&&) noexcept = default;

void TPreparedRecord::Prepare(const TAES256& cipher, const std::atomic<bool>* abort) {
  if (abort && *abort) throw EPrepareAborted();
  try {
    FFile = OpenSource();
    FSize = FFile->Size();
  } catch (const EStreamError&) {
    FState = psUnopened;
    return;
  }
  if (FSize > kMaxRecordFileSize) {
    FState = psUnopened;
    return;
  }
  FEncryptedName = EncryptBytesCBC(ToBytes(FSource.StoredName), cipher);
  FStoredSize = FSize;
  if (FSize > kRecordPieceSize) {
    FState = FSource.Compress ? psInPieces : psStreamed;
    return;
  }
  Fill();
}

// A link is looked at only when opening fails, so an ordinary file costs no extra call.
std::unique_ptr<TFileStream> TPreparedRecord::OpenSource() {
  try {
    return std::make_unique<TFileStream>(FSource.Path, TFileMode::fmOpenRegular);
  } catch (const EStreamError&) {
    std::error_code error;
    if (!FSource.FollowLink || !std::filesystem::is_symlink(FSource.Path, error)) throw;
    const std::filesystem::path target = std::filesystem::canonical(FSource.Path, error);
    if (error) throw;
    FSource.Path = target;
    return std::make_unique<TFileStream>(target, TFileMode::fmOpenRegular);
  }
}

// A file that fits a buffer is read and compressed here in one step each, into the record's
// own buffer with room for the padding, so that the writer only encrypts and appends it.
void TPreparedRecord::Fill() {
  const std::unique_ptr<TFileStream> file = std::move(FFile);
  if (FSize == 0) return;
  const auto size = static_cast<size_t>(FSize);
  try {
    if (!FSource.Compress) {
      FContents = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(EncryptedSizeOf(FSize)));
      file->ReadBuffer(FContents.get(), size);
    } else {
      const auto buffers = TReusePool<TWorkBuffers>::Shared().Take();
      file->ReadBuffer(buffers->Plain.get(), size);
      FContents = std::make_unique_for_overwrite<uint8_t[]>(CompressWholeBound(size) + kAESBlockSize);
      const size_t packed = CompressWhole({buffers->Plain.get(), size}, {FContents.get(), CompressWholeBound(size)});
      // A zlib stream as long as the file would read as stored data: the file goes in unchanged.
      if (packed == size) std::memcpy(FContents.get(), buffers->Plain.get(), size);
      else FStoredSize = static_cast<int64_t>(packed);
    }
  } catch (const EStreamError&) {
    FContents.reset();
    FState = psReadFailed;
    return;
  }
  std::fill(FContents.get() + FStoredSize, FContents.get() + EncryptedSizeOf(FStoredSize), uint8_t{0});
  FChain = {.In = FContents.get(),
            .Out = FContents.get(),
            .Blocks = static_cast<size_t>(EncryptedSizeOf(FStoredSize)) / kAESBlockSize};
}

// The first record is encrypted all the way; the others go along as far as that takes and
// carry on from there the next time.
void TPreparedRecord::EncryptTogether(std::span<TPreparedRecord* const> records, const TAES256& cipher) {
  if (records.empty() || records[0]->FChain.Blocks == 0) return;
  std::vector<TAES256::TChain> chains;
  chains.reserve(records.size());
  for (TPreparedRecord* record : records) chains.push_back(record->FChain);
  cipher.EncryptCBCChains(chains, true);
  for (size_t i = 0; i < records.size(); ++i) records[i]->FChain = chains[i];
}

TRecordResult TPreparedRecord::Write(TStream& out, const TAES256& cipher, const TRecordEvents& events) {
  if (FState == psUnopened) return TRecordResult::rrUnreadable;
  if (FSize == 0) {
    WriteRecordStart(out, {.StartFlag = FSource.StartFlag}, FEncryptedName);
    return TRecordResult::rrWritten;
  }
  if (FState == psInPieces) return WriteInPieces(out, cipher, events);

  const std::string fileName = FSource.Path.filename().string();
  if (Announce(events, (FSource.Compress ? "Kompression: " : "Keine Kompression: ") + fileName))
    return TRecordResult::rrCancelled;
  // What compressing a stream reports: 0 at the start; the share done and 0 again at the end.
  if (FSource.Compress) Notify(events.OnFileCompress, 0);
  if (FState == psReadFailed) return TRecordResult::rrUnreadable;
  if (FSource.Compress) {
    Notify(events.OnFileCompress, 100);
    Notify(events.OnFileCompress, 0);
  }
  if (Announce(events, "Verschlüsselung: " + fileName)) return TRecordResult::rrCancelled;
  if (FState == psStreamed) return WriteStreamed(out, cipher, events);

  Notify(events.OnFileEncrypt, 0);
  cipher.EncryptCBC(FChain.IV, FChain.In, FChain.Out, FChain.Blocks);  // what EncryptTogether left
  const int32_t encryptedSize = EncryptedSizeOf(FStoredSize);
  WriteRecordStart(out,
                   {.StoredSize = static_cast<int32_t>(FStoredSize),
                    .UncompressedSize = static_cast<int32_t>(FSize),
                    .EncryptedSize = encryptedSize,
                    .StartFlag = FSource.StartFlag},
                   FEncryptedName);
  out.WriteBuffer(FContents.get(), static_cast<size_t>(encryptedSize));
  Notify(events.OnFileEncrypt, 100);
  return TRecordResult::rrWritten;
}

// A large file stored unchanged, encrypted straight from the file behind the record's start.
TRecordResult TPreparedRecord::WriteStreamed(TStream& out, const TAES256& cipher, const TRecordEvents& events) {
  const TRecordHeader header{.StoredSize = static_cast<int32_t>(FSize),
                             .UncompressedSize = static_cast<int32_t>(FSize),
                             .EncryptedSize = EncryptedSizeOf(FSize),
                             .StartFlag = FSource.StartFlag};
  const int64_t recordStart = out.Position();
  WriteRecordStart(out, header, FEncryptedName);
  TSourceReader reader(*FFile);
  reader.SetPosition(0);
  try {
    EncryptStreamCBC(reader, cipher, kZeroIV, PercentProgress(events.OnFileEncrypt, FSize), nullptr, out, FSize);
  } catch (const EPaktonError&) {
    if (!reader.Failed()) throw;
    // The source failed while going straight into the output: take its record back.
    out.SetSize(recordStart);
    out.SetPosition(recordStart);
    return TRecordResult::rrUnreadable;
  }
  return TRecordResult::rrWritten;
}

// Workers read and deflate the pieces ahead while this thread encrypts and appends them in
// order. The sizes are known only at the end, so the header is written again then; a source
// that fails or a cancel takes the record back.
TRecordResult TPreparedRecord::WriteInPieces(TStream& out, const TAES256& cipher, const TRecordEvents& events) {
  const std::string fileName = FSource.Path.filename().string();
  if (Announce(events, "Kompression: " + fileName)) return TRecordResult::rrCancelled;
  const auto source = std::make_shared<TLockedSource>(std::move(FFile));
  const int64_t size = FSize;
  const auto count = static_cast<size_t>((size + kRecordPieceSize - 1) / kRecordPieceSize);
  TOrderedJobs<TDeflatedPiece> pieces(
      count,
      [source, size, count](size_t index, const std::atomic<bool>&) {
        return DeflatePieceOf(*source, index, size, index + 1 == count);
      },
      2 * TOrderedJobs<TDeflatedPiece>::ThreadsFor(count) + 2);

  const int64_t recordStart = out.Position();
  const auto takeBack = [&] {
    out.SetSize(recordStart);
    out.SetPosition(recordStart);
  };
  TRecordHeader header{.StartFlag = FSource.StartFlag};
  WriteRecordStart(out, header, FEncryptedName);
  TCBCAppender appender(cipher, out);
  appender.Append(kZlibHeader);
  uint32_t adler = Adler32({});
  int64_t consumed = 0;
  Notify(events.OnFileCompress, 0);
  for (size_t i = 0; i < count; ++i) {
    TDeflatedPiece piece;
    try {
      piece = std::move(pieces.Wait(i));
    } catch (const ESourceFailed&) {
      takeBack();
      return TRecordResult::rrUnreadable;
    }
    consumed += piece.PlainSize;
    Notify(events.OnFileCompress, PercentDone(consumed, size));
    if (i == 0) {
      if (Announce(events, "Verschlüsselung: " + fileName)) {
        takeBack();
        return TRecordResult::rrCancelled;
      }
      Notify(events.OnFileEncrypt, 0);
    }
    adler = CombineAdler32(adler, piece.Adler, piece.PlainSize);
    const bool last = i + 1 == count;
    // A stream exactly as long as the file would read as stored data.
    if (last && appender.Appended() + static_cast<int64_t>(piece.Data.size()) + 4 == size)
      appender.Append(kEmptyStoredBlock);
    // In slices of about a percent of the file, so that small files still report often.
    const std::span<const uint8_t> data(piece.Data);
    const int64_t slices = std::max<int64_t>(1, 100 * piece.PlainSize / size);
    for (int64_t k = 1; k <= slices; ++k) {
      const auto from = static_cast<size_t>(static_cast<int64_t>(data.size()) * (k - 1) / slices);
      const auto to = static_cast<size_t>(static_cast<int64_t>(data.size()) * k / slices);
      appender.Append(data.subspan(from, to - from));
      Notify(events.OnFileEncrypt, PercentDone(consumed - piece.PlainSize + piece.PlainSize * k / slices, size));
    }
    if (last) AppendBigEndian32(appender, adler);
  }
  appender.Finish();
  Notify(events.OnFileCompress, 0);
  FStoredSize = appender.Appended();
  if (FStoredSize > kMaxRecordFileSize) {
    // Grown past what a record holds (a file near the limit that does not compress): the
    // file goes in unchanged.
    takeBack();
    FFile = std::move(source->File);
    FStoredSize = FSize;
    return WriteStreamed(out, cipher, events);
  }
  const int64_t end = out.Position();
  header.StoredSize = static_cast<int32_t>(FStoredSize);
  header.UncompressedSize = static_cast<int32_t>(size);
  header.EncryptedSize = EncryptedSizeOf(FStoredSize);
  out.SetPosition(recordStart);
  WriteRecordHeader(out, header);
  out.SetPosition(end);
  return TRecordResult::rrWritten;
}

TRecordResult WriteFileRecord(TStream& out, const TRecordSource& source, std::span<const uint8_t> masterKey,
                              const TRecordEvents& events) {
  const TAES256 cipher(masterKey);
  TPreparedRecord record(source);
  record.Prepare(cipher);
  return record.Write(out, cipher, events);
}

namespace {

// Restored bytes on their way to a file; made without zeroing, as they are filled at once.
struct TChunk {
  static TChunk Of(size_t size) { return {std::make_unique_for_overwrite<uint8_t[]>(size), size}; }
  static TChunk Copy(std::span<const uint8_t> bytes) {
    TChunk chunk = Of(bytes.size());
    if (!bytes.empty()) std::memcpy(chunk.Bytes.get(), bytes.data(), bytes.size());  // an empty file has no bytes
    return chunk;
  }
  std::span<uint8_t> Span() const { return {Bytes.get(), Size}; }

  std::unique_ptr<uint8_t[]> Bytes;
  size_t Size = 0;
};

// What the reading side hands to the writing side, in the order a sequential run has it.
struct TExtractItem {
  // A record comes whole (ekWhole, its restored bytes in Data) or in parts: ekRecord, progress
  // and data items, ekEnd.
  enum TKind { ekWhole, ekRecord, ekDecryptProgress, ekInflateProgress, ekData, ekEnd, ekError, ekDone };
  TKind Kind = ekDone;
  std::string Name;  // ekWhole, ekRecord
  TRecordHeader Header;
  int Percent = 0;
  TChunk Data;
  std::optional<TPendingFile> File;  // ekWhole: the bytes already written, the file to place
  std::exception_ptr Error;
};

// The writing side has ended (a cancel, a failure): the reading side stops at its next item.
class EExtractStopped : public EPaktonError {
public:
  EExtractStopped() : EPaktonError("Stopped") {}
};

class TExtractItemSink {
public:
  virtual ~TExtractItemSink() = default;
  // Throws EExtractStopped once the writing side has ended.
  virtual void Take(TExtractItem item) = 0;
  // Whether the writing side has so much still to do that the reading side had better write
  // files itself than hand it more.
  virtual bool WriterBehind() const { return false; }
};

// Passes the restored bytes of a record on as data items.
class TDataItemStream : public TStream {
public:
  explicit TDataItemStream(TExtractItemSink& sink) : FSink(sink) {}
  size_t Read(void*, size_t) override { throw EStreamError("Stream read error"); }
  size_t Write(const void* buffer, size_t count) override {
    FSink.Take({.Kind = TExtractItem::ekData, .Data = TChunk::Copy({static_cast<const uint8_t*>(buffer), count})});
    return count;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { throw EStreamError("Invalid stream position"); }
  void SetSize(int64_t) override { throw EStreamError("Stream write error"); }

private:
  TExtractItemSink& FSink;
};

// Records up to this size are read, decrypted and inflated whole, in one call each, which
// costs far less per record than passing them through the streams in parts.
constexpr int32_t kWholeRecordSize = 4 << 20;

bool FitsABuffer(const TRecordHeader& header) {
  return header.EncryptedSize <= kWholeRecordSize && header.UncompressedSize <= kWholeRecordSize;
}

// Restores records that fit a buffer; the cipher's key schedule and the buffer serve them all.
class TWholeRecords {
public:
  explicit TWholeRecords(std::span<const uint8_t> masterKey) : FCipher(CipherKey(masterKey)) {}

  TChunk Restore(TStream& in, const TRecordHeader& header) {
    FBuffer.resize(static_cast<size_t>(header.EncryptedSize));
    in.ReadBuffer(FBuffer.data(), FBuffer.size());
    TAESBlock chain{};
    FCipher.DecryptCBC(chain, FBuffer.data(), FBuffer.data(), FBuffer.size() / kAESBlockSize);
    const std::span<const uint8_t> stored(FBuffer.data(), static_cast<size_t>(header.StoredSize));
    if (header.StoredSize == header.UncompressedSize) return TChunk::Copy(stored);
    TChunk plain = TChunk::Of(static_cast<size_t>(header.UncompressedSize));
    if (InflateWhole(stored, plain.Span())) return plain;
    // Damaged or unusual: the streaming sink restores what it can and says what is wrong.
    TMemoryStream restored;
    TRestoreSink restore(restored, header.StoredSize, header.UncompressedSize);
    restore.WriteBuffer(FBuffer.data(), FBuffer.size());
    restore.Finish();
    return TChunk::Copy(ToBytes(restored.Data()));
  }

private:
  TAES256 FCipher;
  TBytes FBuffer;
};

#ifdef PAKTON_HAVE_LIBDEFLATE
constexpr bool kInflatesPieces = true;
#else
constexpr bool kInflatesPieces = false;  // zlib inflates a piece no faster than the whole stream
#endif

// Restores a compressed record too large for a buffer. A stream written in pieces (a megabyte of
// the file each, every one but the last ending on a byte boundary after a sync flush and
// starting without history) is inflated a piece at a time, each in one call, several times
// faster than zlib's streaming inflate. Where the stream does not read so, from the start or
// from any piece on, zlib's inflate takes over with what came out before as its history. The
// check value is compared at the end either way.
class TPieceRestorer : public TStream {
public:
  TPieceRestorer(TExtractItemSink& sink, int64_t storedSize, int64_t size, TPercentEvent progress)
      : FSink(sink), FStoredLeft(storedSize), FSize(size), FProgress(std::move(progress)) {
    if (FProgress) FProgress(0);
  }
  ~TPieceRestorer() override {
    if (FZlib) inflateEnd(&FZlib->Stream);
  }
  TPieceRestorer(const TPieceRestorer&) = delete;
  TPieceRestorer& operator=(const TPieceRestorer&) = delete;

  size_t Read(void*, size_t) override { throw EStreamError("Stream read error"); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (offset == 0 && origin != TSeekOrigin::soBeginning) return FWritten;
    throw EStreamError("Invalid stream position");
  }
  void SetSize(int64_t) override { throw EStreamError("Stream write error"); }

  // Takes decrypted bytes; what lies beyond the stored size is padding.
  size_t Write(const void* buffer, size_t count) override {
    FWritten += static_cast<int64_t>(count);
    const auto data = static_cast<size_t>(std::min<int64_t>(FStoredLeft, static_cast<int64_t>(count)));
    FStoredLeft -= static_cast<int64_t>(data);
    const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(buffer), data);
    if (FZlib) {
      Inflate(bytes);
    } else {
      FPending.insert(FPending.end(), bytes.begin(), bytes.end());
      TakePieces();
    }
    return count;
  }

  void Finish() {
    if (!FZlib && !FDone) SwitchToZlib();
    if (FZlib && (!FZlib->Ended || FTrailer.size() < 4 || BigEndian32(FTrailer) != FAdler))
      throw ECompressionError("Damaged compressed data");
    if (FDelivered != FSize) throw ECompressionError("Damaged compressed data");
  }

private:
  struct TZlib {
    z_stream Stream{};
    bool Ended = false;
  };
  // A piece of a megabyte compresses to at most that and a little for block headers.
  static constexpr size_t kMaxStoredPiece = kRecordPieceSize + kRecordPieceSize / 64;
  static constexpr size_t kHistory = 32 * 1024;
  static constexpr uint8_t kSyncFlushEnd[] = {0x00, 0x00, 0xFF, 0xFF};

  static uint32_t BigEndian32(std::span<const uint8_t> bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
  }

  void TakePieces() {
    if (!FHeaderRead) {
      if (FPending.size() < 2) return;
      const unsigned header = unsigned{FPending[0]} << 8 | FPending[1];
      // Deflate, no preset dictionary, a valid check.
      if ((FPending[0] & 0x0F) != 8 || (FPending[1] & 0x20) != 0 || header % 31 != 0)
        throw ECompressionError("Damaged compressed data");
      FPending.erase(FPending.begin(), FPending.begin() + 2);
      FHeaderRead = true;
    }
    while (!FDone && !FZlib) {
      const int64_t left = FSize - FDelivered;
      if (left <= kRecordPieceSize) {
        // The last piece: all that is left before the check value.
        if (FStoredLeft > 0) return;
        if (!TakeLastPiece(static_cast<size_t>(left))) SwitchToZlib();
        return;
      }
      if (left > 2 * kRecordPieceSize) {
        const TPair pair = TakeTwoPieces();
        if (pair == tpTaken) continue;
        if (pair == tpWaiting) return;
      }
      if (TakePiece()) continue;
      if (FPending.size() > kMaxStoredPiece || FStoredLeft == 0) SwitchToZlib();
      return;
    }
  }

  // Where the next sync flush may end, from FScanned on; 0 when there is none yet.
  size_t NextFlushEnd() {
    while (FScanned < FPending.size()) {
      const auto* zero =
          static_cast<const uint8_t*>(std::memchr(FPending.data() + FScanned, 0, FPending.size() - FScanned));
      if (!zero) {
        FScanned = FPending.size();
        return 0;
      }
      FScanned = static_cast<size_t>(zero - FPending.data());
      if (FScanned + sizeof kSyncFlushEnd > FPending.size()) return 0;  // may end in bytes still to come
      if (std::equal(std::begin(kSyncFlushEnd), std::end(kSyncFlushEnd), zero)) return FScanned + sizeof kSyncFlushEnd;
      ++FScanned;
    }
    return 0;
  }

  // Tries each place where a sync flush may end; a wrong one does not inflate to a megabyte.
  bool TakePiece() {
    while (const size_t end = NextFlushEnd()) {
      if (InflatePiece(end)) {
        FPending.erase(FPending.begin(), FPending.begin() + static_cast<ptrdiff_t>(end));
        FScanned = 0;
        return true;
      }
      ++FScanned;
    }
    return false;
  }

  // A final empty block behind the flush makes a piece a whole raw stream for one call.
  static std::optional<TChunk> Inflated(std::span<const uint8_t> piece) {
    TBytes stream(piece.begin(), piece.end());
    stream.insert(stream.end(), {0x03, 0x00});
    TChunk plain = TChunk::Of(kRecordPieceSize);
    if (!InflateRawWhole(stream, plain.Span())) return std::nullopt;
    return plain;
  }

  bool InflatePiece(size_t end) {
    std::optional<TChunk> plain = Inflated(std::span(FPending).first(end));
    if (plain) Deliver(std::move(*plain));
    return plain.has_value();
  }

  // Two pieces at once, the first on a thread of its own, as the writing side has little to do
  // while a large record is inflated. Anything unusual is left to the one-piece path.
  enum TPair { tpTaken, tpWaiting, tpNot };
  TPair TakeTwoPieces() {
    if (FFirstEnd == 0) {
      FFirstEnd = NextFlushEnd();
      if (FFirstEnd != 0) FScanned = FFirstEnd;
    }
    const size_t second = FFirstEnd == 0 ? 0 : NextFlushEnd();
    if (second == 0 && FStoredLeft > 0 && FPending.size() <= 2 * kMaxStoredPiece) return tpWaiting;
    const size_t first = std::exchange(FFirstEnd, 0);
    FScanned = 0;  // whatever comes next searches afresh
    if (second == 0) return tpNot;
    std::future<std::optional<TChunk>> earlier;
    try {
      earlier = std::async(std::launch::async,
                           [piece = TBytes(FPending.begin(), FPending.begin() + static_cast<ptrdiff_t>(first))] {
                             return Inflated(piece);
                           });
    } catch (const std::system_error&) {
      return tpNot;  // no thread to be had
    }
    std::optional<TChunk> later = Inflated(std::span(FPending).subspan(first, second - first));
    std::optional<TChunk> done = earlier.get();
    if (!done || !later) return tpNot;
    Deliver(std::move(*done));
    Deliver(std::move(*later));
    FPending.erase(FPending.begin(), FPending.begin() + static_cast<ptrdiff_t>(second));
    return tpTaken;
  }

  bool TakeLastPiece(size_t left) {
    if (FPending.size() < 4) return false;
    const size_t end = FPending.size() - 4;
    TChunk plain = TChunk::Of(left);
    if (!InflateRawWhole(std::span(FPending).first(end), plain.Span())) return false;
    Deliver(std::move(plain));
    if (BigEndian32(std::span(FPending).subspan(end)) != FAdler) throw ECompressionError("Damaged compressed data");
    FPending.clear();
    FDone = true;
    return true;
  }

  void SwitchToZlib() {
    FZlib = std::make_unique<TZlib>();
    if (inflateInit2(&FZlib->Stream, -MAX_WBITS) != Z_OK) {
      FZlib.reset();
      throw ECompressionError("Cannot start decompression");
    }
    if (!FHistory.empty() &&
        inflateSetDictionary(&FZlib->Stream, FHistory.data(), static_cast<uInt>(FHistory.size())) != Z_OK)
      throw ECompressionError("Damaged compressed data");
    const TBytes pending = std::move(FPending);
    FPending.clear();
    Inflate(pending);
  }

  void Inflate(std::span<const uint8_t> bytes) {
    z_stream& zs = FZlib->Stream;
    if (FZlib->Ended) {
      const size_t wanted = 4 - std::min<size_t>(4, FTrailer.size());
      FTrailer.insert(FTrailer.end(), bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(std::min(wanted, bytes.size())));
      return;
    }
    zs.next_in = const_cast<uint8_t*>(bytes.data());
    zs.avail_in = static_cast<uInt>(bytes.size());
    // More output may be pending only when the buffer was filled.
    do {
      TChunk out = TChunk::Of(256 * 1024);
      zs.next_out = out.Bytes.get();
      zs.avail_out = static_cast<uInt>(out.Size);
      const int status = inflate(&zs, Z_NO_FLUSH);
      if (status == Z_STREAM_END)
        FZlib->Ended = true;
      else if (status != Z_OK && status != Z_BUF_ERROR)
        throw ECompressionError("Damaged compressed data");
      out.Size -= zs.avail_out;
      if (out.Size > 0) Deliver(std::move(out));
    } while (!FZlib->Ended && (zs.avail_in > 0 || zs.avail_out == 0));
    if (FZlib->Ended && zs.avail_in > 0) Inflate(std::span(zs.next_in, zs.avail_in));
  }

  // Output beyond the stated size counts for the check value but goes nowhere.
  void Deliver(TChunk chunk) {
    FAdler = ContinueAdler32(FAdler, chunk.Span());
    const size_t keep = std::min(chunk.Size, kHistory);
    if (keep == kHistory) FHistory.clear();
    FHistory.insert(FHistory.end(), chunk.Bytes.get() + chunk.Size - keep, chunk.Bytes.get() + chunk.Size);
    if (FHistory.size() > kHistory) FHistory.erase(FHistory.begin(), FHistory.end() - kHistory);
    chunk.Size = static_cast<size_t>(std::min<int64_t>(FSize - FDelivered, static_cast<int64_t>(chunk.Size)));
    FDelivered += static_cast<int64_t>(chunk.Size);
    if (chunk.Size > 0) FSink.Take({.Kind = TExtractItem::ekData, .Data = std::move(chunk)});
    const int percent = PercentDone(FDelivered, FSize);
    if (percent != FLastPercent) {
      FLastPercent = percent;
      if (FProgress) FProgress(percent);
    }
  }

  TExtractItemSink& FSink;
  int64_t FWritten = 0;  // bytes taken, padding included
  int64_t FStoredLeft;
  const int64_t FSize;
  int64_t FDelivered = 0;
  TPercentEvent FProgress;
  int FLastPercent = 0;
  TBytes FPending;      // stored bytes not inflated yet
  size_t FScanned = 0;   // FPending searched for a piece's end up to here
  size_t FFirstEnd = 0;  // the first of two pieces found to end here
  bool FHeaderRead = false;
  bool FDone = false;
  uint32_t FAdler = 1;
  TBytes FHistory;                // the last output, for zlib taking over
  std::unique_ptr<TZlib> FZlib;   // once zlib has taken over
  TBytes FTrailer;                // the check value behind zlib's end
};

// Writes a restored record into a file without a name in the target folder, so that the
// writing side only places it. None where that cannot be done (no such files here, the folder
// not made yet, a failed write): the writing side then writes the bytes itself, in order, and
// reports what fails.
std::optional<TPendingFile> WrittenAhead(const std::filesystem::path& targetFolder, const std::string& name,
                                         const TChunk& data) {
  if (data.Size == 0) return std::nullopt;
  try {
    std::optional<TPendingFile> file = TPendingFile::UnnamedIn(targetFolder, targetFolder / RelativeTargetOf(name));
    if (file) file->Write(data.Bytes.get(), data.Size);
    return file;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The reading side: reads, decrypts and inflates the records one after the other.
void ReadRecords(TPackageReader& package, std::span<const uint8_t> masterKey,
                 const std::filesystem::path& targetFolder, TExtractItemSink& sink) {
  TBufferedReader in(package.Stream());
  TWholeRecords whole(masterKey);
  const int64_t end = package.StubLength() + package.FilesSectionLength();
  in.SetPosition(package.StubLength());
  const int32_t count = in.ReadInt32();
  if (count < 0) throw EPackageError("Damaged package");
  int64_t position = package.StubLength() + 4;
  // A count larger than the records present (a source left out by an older writer)
  // ends the loop at the end of the section.
  for (int32_t i = 0; i < count && position < end; ++i) {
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
    std::string name = CodePointsToUtf8(Utf8ToCodePoints(
        std::string_view(reinterpret_cast<const char*>(nameBytes.data()), nameBytes.size()),
        TInvalidText::itReplace));
    position += nameLength;
    if (FitsABuffer(header)) {
      TChunk data;
      try {
        data = whole.Restore(in, header);
      } catch (const EPaktonError&) {
        sink.Take({.Kind = TExtractItem::ekRecord, .Name = std::move(name), .Header = header});
        throw;
      }
      position += header.EncryptedSize;
      std::optional<TPendingFile> file;
      if (sink.WriterBehind()) file = WrittenAhead(targetFolder, name, data);
      if (file) data = {};
      sink.Take({.Kind = TExtractItem::ekWhole,
                 .Name = std::move(name),
                 .Header = header,
                 .Data = std::move(data),
                 .File = std::move(file)});
      continue;
    }
    sink.Take({.Kind = TExtractItem::ekRecord, .Name = std::move(name), .Header = header});

    const auto progress = [&sink](TExtractItem::TKind kind) {
      return [&sink, kind](int percent) { sink.Take({.Kind = kind, .Percent = percent}); };
    };
    const auto decrypt = [&](TStream& restore) {
      if (header.EncryptedSize > 0)
        DecryptStreamCBC(in, CipherKey(masterKey), kZeroIV,
                         PercentProgress(progress(TExtractItem::ekDecryptProgress), header.EncryptedSize), nullptr,
                         restore, header.EncryptedSize);
    };
    if (kInflatesPieces && header.StoredSize != header.UncompressedSize) {
      TPieceRestorer restore(sink, header.StoredSize, header.UncompressedSize, progress(TExtractItem::ekInflateProgress));
      decrypt(restore);
      restore.Finish();
    } else {
      TDataItemStream data(sink);
      TRestoreSink restore(data, header.StoredSize, header.UncompressedSize, progress(TExtractItem::ekInflateProgress));
      decrypt(restore);
      restore.Finish();
    }
    position += header.EncryptedSize;
    sink.Take({.Kind = TExtractItem::ekEnd});
  }
  sink.Take({.Kind = TExtractItem::ekDone});
}

// Runs the reading side and hands every failure on as an item.
void ReadRecordsInto(TPackageReader& package, std::span<const uint8_t> masterKey,
                     const std::filesystem::path& targetFolder, TExtractItemSink& sink) {
  try {
    ReadRecords(package, masterKey, targetFolder, sink);
  } catch (const EExtractStopped&) {
  } catch (...) {
    try {
      sink.Take({.Kind = TExtractItem::ekError, .Error = std::current_exception()});
    } catch (const EExtractStopped&) {
    }
  }
}

// The writing side: creates the files, each beside its place and renamed when whole, so a
// damaged record or a full disk never leaves a part of a file where an earlier copy was.
class TRecordFiles {
public:
  TRecordFiles(const std::filesystem::path& targetFolder, const TExtractEvents& events)
      : FTargetPaths(targetFolder), FEvents(events) {}

  // Returns false when the extraction is over: all records done, or cancelled.
  bool Handle(TExtractItem& item) {
    switch (item.Kind) {
      case TExtractItem::ekWhole:
        if (Cancelled()) return false;
        WriteWhole(item);
        Complete();
        break;
      case TExtractItem::ekRecord:
        if (Cancelled()) return false;
        Begin(item);
        break;
      case TExtractItem::ekDecryptProgress:
        if (FEvents.OnDecryptProgress) FEvents.OnDecryptProgress(item.Percent);
        break;
      case TExtractItem::ekInflateProgress:
        if (FEvents.OnInflateProgress) FEvents.OnInflateProgress(item.Percent);
        break;
      case TExtractItem::ekData:
        FFile->Write(item.Data.Bytes.get(), item.Data.Size);
        break;
      case TExtractItem::ekEnd:
        Complete();
        break;
      case TExtractItem::ekError:
        if (Cancelled()) return false;
        std::rethrow_exception(item.Error);
      case TExtractItem::ekDone:
        return false;
    }
    return true;
  }

  TExtractResult& Result() { return FResult; }

private:
  bool Cancelled() {
    if (FEvents.Cancelled && FEvents.Cancelled()) FResult.Cancelled = true;
    return FResult.Cancelled;
  }

  // The file's folders are made here, in order, also for a file written ahead.
  void Begin(TExtractItem& item) {
    if (FEvents.OnRecordStart) FEvents.OnRecordStart(item.Name);
    FHeader = item.Header;
    FTarget = FTargetPaths.Of(item.Name);
    if (item.File)
      FFile = std::move(item.File);
    else
      FFile.emplace(FTarget);
  }

  // With the events a record in parts fires at its start and its end.
  void WriteWhole(TExtractItem& item) {
    const bool writtenAhead = item.File.has_value();
    Begin(item);
    const bool encrypted = FHeader.EncryptedSize > 0;
    Notify(FEvents.OnInflateProgress, 0);
    if (encrypted) Notify(FEvents.OnDecryptProgress, 0);
    if (item.Data.Size > 0) FFile->Write(item.Data.Bytes.get(), item.Data.Size);
    if (item.Data.Size > 0 || writtenAhead) Notify(FEvents.OnInflateProgress, 100);
    if (encrypted) Notify(FEvents.OnDecryptProgress, 100);
  }

  void Complete() {
    FFile->Place();
    FFile.reset();
    FResult.Files.push_back(FTarget);
    if (FHeader.StartFlag) FResult.StartFile = FTarget;
    FResult.ExtractedSize += FHeader.EncryptedSize;
  }

  TTargetPaths FTargetPaths;
  const TExtractEvents& FEvents;
  TRecordHeader FHeader;
  std::filesystem::path FTarget;
  std::optional<TPendingFile> FFile;  // leaves nothing when its record is left unfinished
  TExtractResult FResult;
};

// Without a second thread: each item goes straight to the files.
class TDirectItems : public TExtractItemSink {
public:
  explicit TDirectItems(TRecordFiles& files) : FFiles(files) {}
  void Take(TExtractItem item) override {
    if (FOver || !FFiles.Handle(item)) {
      FOver = true;
      throw EExtractStopped();
    }
  }

private:
  TRecordFiles& FFiles;
  bool FOver = false;
};

// Between the reading thread and the writing one; the reader waits while a few megabytes
// are queued, so memory stays bounded whatever the records hold (the writer holds at most
// as much again, the items it took last). Each side is woken only when it may be waiting
// (an empty or a full queue), as thousands of small files make thousands of items.
class TItemQueue : public TExtractItemSink {
public:
  void Take(TExtractItem item) override {
    std::unique_lock lock(FMutex);
    FNotFull.wait(lock, [&] { return FStopped || FQueuedBytes < kMaxQueuedBytes; });
    if (FStopped) throw EExtractStopped();
    FQueuedBytes += CostOf(item);
    FItems.push_back(std::move(item));
    FUnhandled.fetch_add(1, std::memory_order_relaxed);
    if (FItems.size() == 1) FNotEmpty.notify_one();
  }

  // Waits for items and hands over all that are queued, one lock for many items.
  void PopAll(std::deque<TExtractItem>& items) {
    items.clear();
    std::unique_lock lock(FMutex);
    FNotEmpty.wait(lock, [&] { return !FItems.empty(); });
    items.swap(FItems);
    const bool wasFull = FQueuedBytes >= kMaxQueuedBytes;
    FQueuedBytes = 0;
    if (wasFull) FNotFull.notify_one();
  }

  // The writer is through with count more items.
  void Handled(size_t count) { FUnhandled.fetch_sub(count, std::memory_order_relaxed); }
  bool WriterBehind() const override { return FUnhandled.load(std::memory_order_relaxed) >= kBehind; }

  void Stop() {
    std::lock_guard lock(FMutex);
    FStopped = true;
    FNotFull.notify_all();
  }

private:
  static constexpr size_t kMaxQueuedBytes = 8 << 20;
  // Items queued or in the writer's hands from which the reader writes files itself.
  static constexpr size_t kBehind = 16;
  // An open file counts as much, so that at most 64 are queued (as many again with the writer).
  static constexpr size_t kOpenFileCost = kMaxQueuedBytes / 64;
  static size_t CostOf(const TExtractItem& item) {
    return item.Data.Size + sizeof(TExtractItem) + (item.File ? kOpenFileCost : 0);
  }

  std::mutex FMutex;
  std::condition_variable FNotEmpty, FNotFull;
  std::deque<TExtractItem> FItems;
  size_t FQueuedBytes = 0;
  std::atomic<size_t> FUnhandled{0};
  bool FStopped = false;
};

// The reading thread, stopped and waited for however the writing side ends.
class TReadingThread {
public:
  TReadingThread(TPackageReader& package, std::span<const uint8_t> masterKey,
                 const std::filesystem::path& targetFolder, TItemQueue& queue)
      : FQueue(queue), FThread([&package, masterKey, &targetFolder, &queue] {
          ReadRecordsInto(package, masterKey, targetFolder, queue);
        }) {}
  ~TReadingThread() {
    FQueue.Stop();
    FThread.join();
  }
  TReadingThread(const TReadingThread&) = delete;
  TReadingThread& operator=(const TReadingThread&) = delete;

private:
  TItemQueue& FQueue;
  std::thread FThread;
};

}  // namespace

// Records are read, decrypted and inflated on a second thread, which also writes those that
// fit a buffer into files without a name while this one is behind; this one makes the folders,
// writes the rest, places the files and fires the events, in the order of a sequential run.
TExtractResult ExtractRecords(TPackageReader& package, std::span<const uint8_t> masterKey,
                              const std::filesystem::path& targetFolder, const TExtractEvents& events) {
  TRecordFiles files(targetFolder, events);
  TItemQueue queue;
  std::optional<TReadingThread> reading;
  try {
    reading.emplace(package, masterKey, targetFolder, queue);
  } catch (const std::system_error&) {
    // No thread to be had (a thread limit): one after the other on this one.
    TDirectItems direct(files);
    ReadRecordsInto(package, masterKey, targetFolder, direct);
    return std::move(files.Result());
  }
  std::deque<TExtractItem> items;
  for (;;) {
    queue.PopAll(items);
    for (TExtractItem& item : items)
      if (!files.Handle(item)) return std::move(files.Result());
    queue.Handled(items.size());
  }
}

}  // namespace pakton
