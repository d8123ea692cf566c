#pragma once
// One record per packed file: a 16-byte header, the encrypted stored name and the
// encrypted, usually zlib-compressed, contents; and the reading side that turns the
// records back into files below a target folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "package/Compression.h"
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

struct TRecordSource {
  std::filesystem::path Path;
  std::string StoredName;
  bool Compress = true;  // false: stored unchanged (a not-to-compress mask matched)
  bool StartFlag = false;
};

// What writing one record reports; OnCurrentAction returns true to cancel.
struct TRecordEvents {
  std::function<bool(const std::string& action)> OnCurrentAction;
  TPercentEvent OnFileCompress;
  TPercentEvent OnFileEncrypt;
};

enum class TRecordResult { rrWritten, rrUnreadable, rrCancelled };

// Appends one record to out at its position. A source that cannot be opened or read
// (or is too large for a record) leaves out as it was and gives rrUnreadable.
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

// Creates the package's files below targetFolder, replacing existing files. A damaged
// record, a wrong key or a write failure ends the extraction with the exception; the
// files written so far stay.
TExtractResult ExtractRecords(TPackageReader& package, std::span<const uint8_t> masterKey,
                              const std::filesystem::path& targetFolder, const TExtractEvents& events = {});

}  // namespace pakton
