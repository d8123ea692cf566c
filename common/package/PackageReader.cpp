/*
 * Opens a package from its tail. The constructor settles where the package ends, tests the two
 * markers there, then moves one shared position backwards section by section, since a section's
 * length is stored behind its data. The order of those reads is the format: swapping two of them
 * makes a later count come from the wrong bytes. Attachments are merely located on the way;
 * ReadAttachment goes back to the stream for their data, so the stream must outlive the reader.
 */
#include "package/PackageReader.h"

#include <cstring>

#include "platform/Endian.h"
#include "platform/Unicode.h"

namespace pakton {

namespace {

// Sections that are held in memory; no real key table, text or message comes near.
constexpr int64_t kMaxInMemorySection = 64 * 1024 * 1024;

int32_t Int32At(const uint8_t* bytes) { return static_cast<int32_t>(endian::LoadLE32(bytes)); }

[[noreturn]] void Damaged() { throw EPackageError("Damaged package"); }

}  // namespace

// The result is a distance from the end of the file: a marker in the last four bytes gives 0, one
// followed by 100 appended bytes gives 100. Searching backwards makes the hit nearest the end win.
std::optional<int64_t> FindKindMarker(TStream& file) {
  const int64_t length = file.Size();
  if (length < kEndSearchWindow) return std::nullopt;
  TBytes window(static_cast<size_t>(kEndSearchWindow));
  file.SetPosition(length - kEndSearchWindow);
  file.ReadBuffer(window.data(), window.size());
  for (int64_t at = kEndSearchWindow - 4; at >= 0; --at)
    if (IsKindMarker(Int32At(window.data() + at))) return kEndSearchWindow - at - 4;
  return std::nullopt;
}

// With 0 for "not found", a package shorter than the search window still opens: the constructor
// then looks for the markers at the very end of the file.
int64_t FindEndPart(TStream& file) { return FindKindMarker(file).value_or(0); }

// A weaker test than the constructor's, which also wants the web marker and sections that fit, so
// a file accepted here can still be refused there.
bool IsPackageFile(const std::filesystem::path& file) {
  try {
    TFileStream stream(file, TFileMode::fmOpenRead);
    return FindKindMarker(stream).has_value();
  } catch (const EPaktonError&) {
    return false;
  }
}

TPackageReader::TPackageReader(TStream& package) : FPackage(package) {
  const int64_t length = package.Size();
  FEndPart = FindEndPart(package);
  FPackageEnd = length - FEndPart;
  if (FPackageEnd < 8) throw EPackageError("Not a package");
  FKindMarker = ReadInt32At(FPackageEnd - 4);
  FWebMarker = ReadInt32At(FPackageEnd - 8);
  if (!IsKindMarker(FKindMarker) || !IsWebMarker(FWebMarker)) throw EPackageError("Not a package");

  // Each step keeps the position of its section's first byte; the next section ends there.
  int64_t position = FPackageEnd - 8 - kLayoutBlockSize;
  if (position < 0) Damaged();
  FLayoutBlock = ReadBytesAt(position, kLayoutBlockSize);
  // From here on position is passed by reference, and each call leaves it at the first byte of the
  // section just read.
  FPHPLocation = ReadTextSection(position, kMaxInMemorySection);
  if (FPHPLocation == kNoPHPLocation) FPHPLocation.clear();
  FWaveFile = ReadAttachmentTrailer(position);
  FLogoFile = ReadAttachmentTrailer(position);

  if (position < 4) Damaged();
  const int32_t messageCount = ReadInt32At(position - 4);
  // Checked before the buffer is allocated, so a damaged count can neither reach before the file's
  // start nor ask for a huge block.
  if (messageCount < 0 || messageCount > position - 4 || messageCount > kMaxInMemorySection) Damaged();
  position -= 4 + messageCount;
  if (messageCount >= 2) FEncryptedMessage = ReadBytesAt(position, messageCount);

  FRichTextFile = ReadAttachmentTrailer(position);
  FURL = ReadTextSection(position, kMaxInMemorySection);
  FURLText = ReadTextSection(position, kMaxInMemorySection);
  FUserMessage = ReadTextSection(position, kMaxInMemorySection);
  FKeyTable = ReadTextSection(position, kMaxInMemorySection);
  FKeyTablePosition = position;

  if (position < 4) Damaged();
  FFilesSectionLength = ReadInt32At(position - 4);
  // The length includes the four bytes of the file count, so even a package without records has 4
  // here.
  if (FFilesSectionLength < 4 || FFilesSectionLength > position - 4) Damaged();
  FStubLength = position - 4 - FFilesSectionLength;
}

int32_t TPackageReader::ReadInt32At(int64_t position) {
  FPackage.SetPosition(position);
  return FPackage.ReadInt32();
}

TBytes TPackageReader::ReadBytesAt(int64_t position, int64_t count) {
  TBytes bytes(static_cast<size_t>(count));
  FPackage.SetPosition(position);
  FPackage.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

// The count sits behind the text. With position 100 and a count of 20 the text is bytes 76 to 95,
// and position becomes 76.
std::string TPackageReader::ReadTextSection(int64_t& position, int64_t limit) {
  if (position < 4) Damaged();
  const int32_t count = ReadInt32At(position - 4);
  if (count < 0 || count > position - 4 || count > limit) Damaged();
  position -= 4 + count;
  const TBytes bytes = ReadBytesAt(position, count);
  // Text from outside: malformed UTF-8 becomes U+FFFD rather than reaching the callers.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return IsValidUtf8(text) ? std::string(text) : CodePointsToUtf8(Utf8ToCodePoints(text, TInvalidText::itReplace));
}

TAttachment TPackageReader::ReadAttachmentTrailer(int64_t& position) {
  if (position < kAttachmentTrailerSize) Damaged();
  position -= kAttachmentTrailerSize;
  TAttachment attachment;
  attachment.UncompressedSize = ReadInt32At(position + 4);
  attachment.StoredSize = ReadInt32At(position + 8);  // the reader's copy of the stored size
  if (attachment.StoredSize < 0 || attachment.UncompressedSize < 0 || attachment.StoredSize > position)
    Damaged();
  position -= attachment.StoredSize;
  attachment.Position = position;
  return attachment;
}

void TPackageReader::ReadAttachment(const TAttachment& attachment, TStream& dest) {
  // CopyFrom takes a count of 0 for "everything", so an absent attachment must not get that far.
  if (!attachment.Present()) return;
  FPackage.SetPosition(attachment.Position);
  TRestoreSink sink(dest, attachment.StoredSize, attachment.UncompressedSize);
  sink.CopyFrom(FPackage, attachment.StoredSize);
  sink.Finish();
}

TBytes TPackageReader::ReadAttachment(const TAttachment& attachment) {
  TMemoryStream memory;
  ReadAttachment(attachment, memory);
  return memory.Bytes();
}

}  // namespace pakton
