#pragma once
// One record per packed file: a 16-byte header, the encrypted stored name and the
// encrypted, usually zlib-compressed, contents; and the reading side that turns the
// records back into files below a target folder.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "crypto/AES256.h"
#include "package/Compression.h"
#include "platform/Bytes.h"
#include "package/PackageReader.h"
#include "platform/Stream.h"

namespace pakton {

struct TRecordHeader {
  int32_t StoredSize = 0;
  int32_t UncompressedSize = 0;
  int32_t EncryptedSize = 0;
  bool StartFlag = false;
};

void WriteRecordHeader(TStream& out, const TRecordHeader& header);
TRecordHeader ReadRecordHeader(TStream& in);

// The largest file a record can hold: its encrypted size must fit an int32 too.
inline constexpr int64_t kMaxRecordFileSize = 0x7FFFFFF0;

// Larger files are compressed in pieces of this size (Prepare's comment says how).
inline constexpr int64_t kRecordPieceSize = 1 << 20;

struct TRecordSource {
  std::filesystem::path Path;
  std::string StoredName;
  bool Compress = true;  // false: stored unchanged (a not-to-compress mask matched)
  bool StartFlag = false;
  bool FollowLink = false;  // a symbolic link is read as the file it names
};

// What writing one record reports; OnCurrentAction returns true to cancel.
struct TRecordEvents {
  std::function<bool(const std::string& action)> OnCurrentAction;
  TPercentEvent OnFileCompress;
  TPercentEvent OnFileEncrypt;
};

enum class TRecordResult { rrWritten, rrUnreadable, rrCancelled };

class EPrepareAborted : public EPaktonError {
public:
  EPrepareAborted() : EPaktonError("Aborted") {}
};

// A record in two halves: Prepare reads and compresses the source (on any thread);
// Write fires the events on the caller's thread in the order of a sequential run
// (the compression progress is replayed) and appends the record. A file larger than a
// piece is only opened by Prepare: Write compresses its pieces on worker threads while it
// encrypts and appends the ones before, so the file is never held whole.
class TPreparedRecord {
public:
  explicit TPreparedRecord(TRecordSource source);
  ~TPreparedRecord();
  TPreparedRecord(TPreparedRecord&&) noexcept;
  TPreparedRecord(const TPreparedRecord&) = delete;
  TPreparedRecord& operator=(const TPreparedRecord&) = delete;

  // Throws only for failures other than the source's, and EPrepareAborted once *abort is set.
  void Prepare(const TAES256& cipher, const std::atomic<bool>* abort = nullptr);
  // cipher: the key Prepare had.
  TRecordResult Write(TStream& out, const TAES256& cipher, const TRecordEvents& events);
  // Encrypts the contents Prepare left in memory of the first record, with those of the others
  // side by side, which is several times faster than one after another. Write encrypts
  // whatever is left.
  static void EncryptTogether(std::span<TPreparedRecord* const> records, const TAES256& cipher);

private:
  // psInMemory: the contents are in FContents, compressed or not, padded; psStreamed: a large
  // file stored unchanged, encrypted from the file as it is written.
  enum TState { psInMemory, psStreamed, psInPieces, psUnopened, psReadFailed };
  std::unique_ptr<TFileStream> OpenSource();
  void Fill();
  TRecordResult WriteInPieces(TStream& out, const TAES256& cipher, const TRecordEvents& events);
  TRecordResult WriteStreamed(TStream& out, const TAES256& cipher, const TRecordEvents& events);

  TRecordSource FSource;
  TState FState = psInMemory;
  std::unique_ptr<TFileStream> FFile;
  int64_t FSize = 0;
  int64_t FStoredSize = 0;
  TBytes FEncryptedName;
  std::unique_ptr<uint8_t[]> FContents;  // at least EncryptedSizeOf(FStoredSize) bytes
  TAES256::TChain FChain{};              // the part of FContents still to encrypt, in place
};

// Appends one record to out at its position. A source that cannot be opened or read, is
// not a regular file (a link in its place is not followed, a FIFO never waited for) or is
// too large for a record leaves out as it was and gives rrUnreadable.
TRecordResult WriteFileRecord(TStream& out, const TRecordSource& source, std::span<const uint8_t> masterKey,
                              const TRecordEvents& events = {});

struct TExtractEvents {
  std::function<void(const std::string& storedName)> OnRecordStart;
  TPercentEvent OnDecryptProgress;  // share of the record's encrypted bytes
  TPercentEvent OnInflateProgress;  // share of the uncompressed size written
  std::function<bool()> Cancelled;  // asked before every record
};

struct TExtractResult {
  std::vector<std::filesystem::path> Files;
  std::filesystem::path StartFile;  // the last record with the start flag
  int64_t ExtractedSize = 0;        // sum of the encrypted sizes
  bool Cancelled = false;
};

// Creates the package's files below targetFolder, each renamed over an existing file only
// once it is whole. A damaged record, a wrong key or a write failure ends the extraction
// with the exception; the files completed so far stay, the one in work is removed.
TExtractResult ExtractRecords(TPackageReader& package, std::span<const uint8_t> masterKey,
                              const std::filesystem::path& targetFolder, const TExtractEvents& events = {});

}  // namespace pakton
