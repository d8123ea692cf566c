#pragma once
// The reading side of a package: finds the true end (before any appended signature),
// checks the markers and walks back through every section, checking each count
// against the file's bounds before it is used. Used by the stub and the reply builder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "package/Compression.h"
#include "package/PackageFormat.h"
#include "platform/Bytes.h"
#include "platform/Stream.h"

namespace pakton {

// Where an attachment's data lies and how big it is; StoredSize 0 means none.
struct TAttachment {
  int64_t Position = 0;
  int32_t StoredSize = 0;
  int32_t UncompressedSize = 0;
  bool Present() const { return StoredSize > 0; }
};

// E: the bytes after the kind marker, found by searching the last 102,400 bytes
// backwards for a kind marker; none without a hit or for a shorter file.
std::optional<int64_t> FindKindMarker(TStream& file);
// E as the reader uses it: 0 when no kind marker was found.
int64_t FindEndPart(TStream& file);
// A file of at least 102,400 bytes with a kind marker in its last 102,400 bytes; false
// for a file that cannot be read.
bool IsPackageFile(const std::filesystem::path& file);

class TPackageReader {
public:
  // Throws EPackageError when the file is no package or a section does not fit.
  explicit TPackageReader(TStream& package);

  int64_t EndPart() const { return FEndPart; }
  bool IsInstaller() const { return FKindMarker == kKindInstaller; }
  bool IsWebControlled() const { return FWebMarker == kWebControlled; }

  // The 18,326 bytes of the layout record, raw.
  const TBytes& LayoutBlock() const { return FLayoutBlock; }
  // Empty for "none".
  const std::string& PHPLocation() const { return FPHPLocation; }
  const TAttachment& WaveFile() const { return FWaveFile; }
  const TAttachment& LogoFile() const { return FLogoFile; }
  const TAttachment& RichTextFile() const { return FRichTextFile; }
  // Empty when the package carries no message (a count below 2).
  const TBytes& EncryptedMessage() const { return FEncryptedMessage; }
  const std::string& URL() const { return FURL; }
  const std::string& URLText() const { return FURLText; }
  const std::string& UserMessage() const { return FUserMessage; }
  const std::string& KeyTable() const { return FKeyTable; }

  // Position of the key table's first byte: everything from there up to the kind
  // marker is what a reply copies.
  int64_t KeyTablePosition() const { return FKeyTablePosition; }
  // Position just after the kind marker.
  int64_t PackageEnd() const { return FPackageEnd; }
  // Length of the stub part, which is also the position of the file count.
  int64_t StubLength() const { return FStubLength; }
  // F: the file count plus all records.
  int64_t FilesSectionLength() const { return FFilesSectionLength; }

  // Inflates an attachment into dest (nothing for an absent one).
  void ReadAttachment(const TAttachment& attachment, TStream& dest);
  TBytes ReadAttachment(const TAttachment& attachment);

  TStream& Stream() { return FPackage; }

private:
  int32_t ReadInt32At(int64_t position);
  std::string ReadTextSection(int64_t& position, int64_t limit);
  TAttachment ReadAttachmentTrailer(int64_t& position);
  TBytes ReadBytesAt(int64_t position, int64_t count);

  TStream& FPackage;
  int64_t FEndPart = 0;
  int64_t FPackageEnd = 0;
  int32_t FKindMarker = 0;
  int32_t FWebMarker = 0;
  TBytes FLayoutBlock;
  std::string FPHPLocation;
  TAttachment FWaveFile, FLogoFile, FRichTextFile;
  TBytes FEncryptedMessage;
  std::string FURL, FURLText, FUserMessage, FKeyTable;
  int64_t FKeyTablePosition = 0;
  int64_t FStubLength = 0;
  int64_t FFilesSectionLength = 0;
};

}  // namespace pakton
