/*
 * Builds a self-extracting package from the public settings. ProcessFiles drives a run: it
 * validates, writes into a temporary file, and renames that to the target once the data is on the
 * disk. WritePackage emits the sections in a fixed order, mostly data first and length behind it,
 * because TPackageReader walks them from the end. One master key made for the run encrypts the
 * records and the message, and the key table is built from it and the passwords. Event handlers
 * can cancel through FbCancel, which is tested between steps, and EndRun clears the run's state on
 * success and failure alike.
 */
#include "package/USelfdecryptor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "crypto/AESCBC.h"
#include "crypto/KeyDerivation.h"
#include "documents/RtfWriter.h"
#include "package/BufferedStreams.h"
#include "package/Compression.h"
#include "package/FileRecords.h"
#include "package/RecordPipeline.h"
#include "package/KeyTable.h"
#include "package/PackageFormat.h"
#include "package/StoredNames.h"
#include "platform/Unicode.h"
#include "platform/Text.h"

namespace pakton {

namespace {

// WritePackage writes sizeof SDFLayout bytes, while the reader steps back by kLayoutBlockSize. If
// the two differed, each section before the block would be looked for in the wrong place.
static_assert(sizeof(TSDFLayoutEx) == kLayoutBlockSize, "the layout block is stored raw");

constexpr mode_t kPackageMode = 0755;  // packages start as programs
// The package goes to the disk while it is written: the fsync before its rename then waits
// for the last few megabytes only, not for all of them and the file system's journal with the
// other cores idle.
constexpr int64_t kWriteBehindBytes = 8 << 20;

// The error_code form makes a path that cannot be examined count as missing instead of throwing.
bool IsExistingFile(const std::string& fileName) {
  std::error_code error;
  return !fileName.empty() && std::filesystem::is_regular_file(fileName, error);
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

TSelfdecryptor::TSelfdecryptor() = default;

TSelfdecryptor::~TSelfdecryptor() = default;

// Collects the complaints instead of stopping at the first; an empty result means the run may
// start. Calling it has a side effect: a missing target folder is created.
std::string TSelfdecryptor::ValidationMessages() {
  std::vector<std::string> messages;
  if (SourceFiles.empty()) messages.emplace_back("Keine Quelldateien angegeben");
  if (!IsExistingFile(RichTextFile)) messages.emplace_back("Keine Informationstextdatei angegeben");
  if (PasswordList.empty()) messages.emplace_back("Keine Passwort angegeben");
  if (TargetPath.empty()) {
    messages.emplace_back("Keinen Zielpfad angegeben");
  } else {
    std::error_code error;
    std::filesystem::create_directories(TargetPath, error);
    // The folder itself is tested, not the result of create_directories, which is also false when
    // the folder was there before.
    if (!std::filesystem::is_directory(TargetPath, error)) messages.emplace_back("Kann Zielpfad nicht erstellen");
  }
  if (TargetFileName.empty()) messages.emplace_back("Keinen Namen für die Zieldatei angegeben");
  if (IsWebControlled && PHPLocation.empty()) messages.emplace_back("Keine Internet-Kontrolldatei angegeben");
  std::string joined;
  for (const auto& message : messages) joined += (joined.empty() ? "" : "\r\n") + message;
  return joined;
}

void TSelfdecryptor::ProcessFiles() {
  const std::string messages = ValidationMessages();
  if (!messages.empty()) {
    // A refused run signals its end too, so a handler waiting for OnFileDone is not left hanging.
    if (OnFileDone) OnFileDone(*this);
    throw ESelfdecryptorError(messages);
  }
  FbCancel = false;
  try {
    OpenOutput();
    WritePackage();
    // WritePackage simply returns when cancelled. The half-written file must not reach
    // CommitOutput, so the cancel becomes an exception here.
    if (FbCancel) throw EPackageCancelled();
    CommitOutput();
  } catch (...) {
    EndRun();
    throw;
  }
  EndRun();
}

void TSelfdecryptor::OpenOutput() {
  FOutputFileName = (std::filesystem::path(TargetPath) / TargetFileName).string();
  // The temporary file lies in the target folder because a rename works only within one file
  // system.
  FTemporary = std::make_unique<TTempFile>("." + TargetFileName + ".", TargetPath);
  FStrmOutFile = std::make_unique<TFileStream>(FTemporary->Path(), TFileMode::fmOpenReadWrite);
  if (::fchmod(FStrmOutFile->Handle(), kPackageMode) != 0)
    throw EStreamError("Cannot set the mode of " + FTemporary->Path().string());
  FStrmOutFile->WriteBehind(kWriteBehindBytes);
  FOutput = std::make_unique<TBufferedWriter>(*FStrmOutFile);
  if (OutputFilter) FFiltered = OutputFilter(*FOutput);
}

// Only a package whose every byte reached the disk takes the target's name.
void TSelfdecryptor::CommitOutput() {
  // The order matters: the buffer goes to the file, the file to the disk, and then the name
  // changes. Renaming earlier could leave an incomplete package under the target's name after a
  // crash. An existing target stays untouched until the rename replaces it.
  FOutput->Flush();
  FStrmOutFile->Sync();
  FStrmOutFile->Close();
  std::error_code error;
  std::filesystem::rename(FTemporary->Path(), FOutputFileName, error);
  if (error) throw EStreamError("Cannot replace " + FOutputFileName + ": " + error.message());
}

void TSelfdecryptor::EndRun() {
  // Released from the top down: the filter was made over the buffered writer, and the writer over
  // the file stream.
  FFiltered.reset();
  FOutput.reset();
  FStrmOutFile.reset();
  FTemporary.reset();  // gone already when the package took its name
  FbCancel = false;
  FMasterPassword = TSecretBytes();
  FStripedSourceFiles.clear();
  if (OnFileDone) OnFileDone(*this);
}

// Reports a step and returns the cancel flag as it stands after the handler. WritePackage returns
// as soon as this is true.
bool TSelfdecryptor::Announce(const std::string& action) {
  if (OnCurrentAction) OnCurrentAction(*this, action, FbCancel);
  return FbCancel;
}

void TSelfdecryptor::FireError(const std::string& error) {
  if (OnError) OnError(*this, error);
}

// The section order is the file format and mirrors the TPackageReader constructor read from bottom
// to top. A section added, dropped or moved here needs the same change there. An early return
// means cancelled, which ProcessFiles detects by FbCancel.
void TSelfdecryptor::WritePackage() {
  TStream& out = Out();
  if (OnStartProcessing) OnStartProcessing(*this);

  if (Announce("Erzeuge Schlüsseltabelle")) return;
  FMasterPassword = FGenerator.GenerateByteArray(static_cast<int>(kMasterKeySize));
  FPasswordTable = BuildKeyTable(PasswordList, FMasterPassword, [this](int percent) {
    if (OnCalculatePasswordTable) OnCalculatePasswordTable(*this, percent);
  });

  if (Announce("Schreibe Extraktor")) return;
  WriteExtractor();

  if (Announce("Schreibe Dateien")) return;
  if (!WriteFileRecords()) return;

  if (Announce("Schreibe Schlüsseltabelle")) return;
  // The reader reports the start of this section as KeyTablePosition, and a reply copies
  // everything from here to the end marker. The key table therefore has to stay the first section
  // after the files.
  WriteTextSection(out, FPasswordTable);
  if (Announce("Schreibe Abfrage")) return;
  WriteTextSection(out, UserMessage);
  if (Announce("Schreibe URL")) return;
  WriteTextSection(out, URLText);
  WriteTextSection(out, URL);
  if (Announce("Schreibe Info-Text")) return;
  WriteAttachment(RichTextFile);
  if (Announce("Schreibe verschlüsselte Nachricht")) return;
  WriteEncryptedMessage();
  if (Announce("Schreibe Bilddaten")) return;
  WriteAttachment(LogoFile);
  if (Announce("Schreibe Sprachnotiz")) return;
  WriteAttachment(WaveFile);
  // An empty location is written as a placeholder text, which the reader turns back into an empty
  // string.
  WriteTextSection(out, PHPLocation.empty() ? kNoPHPLocation : std::string_view(PHPLocation));
  if (Announce("Schreibe Layoutinformationen")) return;
  out.WriteBuffer(&SDFLayout, sizeof SDFLayout);
  out.WriteInt32(IsWebControlled ? kWebControlled : kNotWebControlled);
  // The kind marker has to be the last thing written: the reader finds the package's end by it,
  // even with other data appended.
  out.WriteInt32(IsInstaller ? kKindInstaller : kKindOrdinary);
}

void TSelfdecryptor::WriteExtractor() {
  TFileStream extractor(Extractor, TFileMode::fmOpenRead);
  // A count of 0 copies the whole extractor. The size returned is also the position of the file
  // count, which WriteFileRecords uses for its patch and its length.
  FExtractorSize = Out().CopyFrom(extractor, 0);
  Out().WriteInt32(static_cast<int32_t>(SourceFiles.size()));
}

// Returns false when the run was cancelled.
bool TSelfdecryptor::WriteFileRecords() {
  TStream& out = Out();
  FStripedSourceFiles = StoredNamesOf(SourceFiles, SavePathInfo, SaveRelPath);
  // With the list switched off there are no masks, nothing matches, and so every source is marked
  // for compression.
  TNotToCompressMasks masks(UseNotToCompressList ? FilesNotToCompress : std::string());
  const TRecordEvents events{
      .OnCurrentAction = [this](const std::string& action) { return Announce(action); },
      .OnFileCompress = [this](int percent) { if (OnFileCompress) OnFileCompress(*this, percent); },
      .OnFileEncrypt = [this](int percent) { if (OnFileEncrypt) OnFileEncrypt(*this, percent); },
  };
  // The workers get their own copies of the settings. A job stuck on a source can outlive both the
  // pipeline and this object, so the lambda must not capture this or a local by reference.
  struct TSources {
    std::vector<std::string> Files, StoredNames;
    TNotToCompressMasks Masks;
    std::string StartFile;
  };
  const auto shared = std::make_shared<const TSources>(
      TSources{SourceFiles, std::move(FStripedSourceFiles), std::move(masks), StartAfterInstall});
  // Sources are read and compressed ahead on all cores; events still come in order here.
  const auto cipher = std::make_shared<const TAES256>(FMasterPassword);
  TRecordPipeline pipeline(cipher, SourceFiles.size(), [shared](size_t i) {
    // A link given as a source stands for the file it names, under the link's own name.
    return TRecordSource{.Path = shared->Files[i],
                         .StoredName = shared->StoredNames[i],
                         .Compress = !shared->Masks.Matches(shared->Files[i]),
                         .StartFlag = SameTextAscii(shared->Files[i], shared->StartFile),
                         .FollowLink = true};
  });
  const auto count = static_cast<int>(SourceFiles.size());
  int written = 0;
  for (int i = 0; i < count; ++i) {
    const std::string& path = SourceFiles[static_cast<size_t>(i)];
    if (OnNewFile) OnNewFile(*this, count, i + 1, path, FbCancel);
    if (FbCancel) return false;
    // Take wants ascending indices without gaps, so the loop asks for a record even when the one
    // before it was unreadable.
    switch (pipeline.Take(static_cast<size_t>(i))->Write(out, *cipher, events)) {
      case TRecordResult::rrWritten:
        ++written;
        break;
      case TRecordResult::rrUnreadable:
        // An unreadable source is reported and skipped; it does not end the run.
        FireError("Fehler bei " + FileNameOf(path));
        break;
      case TRecordResult::rrCancelled:
        return false;
    }
  }
  const int64_t end = out.Position();
  // Has to come before the cast to 32 bits below.
  if (end - FExtractorSize > kMaxSectionSize)
    throw EPackageError("The files do not fit into one package");
  // A left-out source must not leave the count ahead of the records.
  if (written != count) {
    out.SetPosition(FExtractorSize);
    out.WriteInt32(written);
    out.SetPosition(end);
  }
  // Counted from the file count on: with an extractor of 500,000 bytes and an end at 800,000, this
  // stores 300,000.
  out.WriteInt32(static_cast<int32_t>(end - FExtractorSize));
  FStripedSourceFiles.clear();
  return true;
}

// The result is gathered in memory first: the sizes go behind the data, and a failure halfway must
// leave nothing in the output.
void TSelfdecryptor::WriteAttachment(const std::string& fileName) {
  TStream& out = Out();
  if (!IsExistingFile(fileName)) {
    // The trailer is written even for no attachment, because the reader expects one at this place;
    // a stored size of 0 tells it there is no data.
    WriteAttachmentTrailer(out, 0, 0);
    return;
  }
  TMemoryStream stored;
  int64_t size = 0;
  try {
    TFileStream file(fileName, TFileMode::fmOpenRead);
    size = file.Size();
    if (size > kMaxRecordFileSize) throw EStreamError("Stream read error");
    const auto onCompress = [this](int percent) { if (OnFileCompress) OnFileCompress(*this, percent); };
    const int64_t packed = CompressStream(file, size, stored, onCompress);
    // Equal sizes mean "not compressed" to the reading side, so a 1,000-byte file that happens to
    // pack to exactly 1,000 bytes must be stored as it is.
    if (packed == size || packed > kMaxSectionSize) {
      // Same length as the file: stored unchanged, so the sizes keep saying "not compressed".
      stored.SetSize(0);
      stored.CopyFrom(file, 0);
    }
  } catch (const EPaktonError&) {
    // A half-compressed attachment would not read back; the package carries none instead.
    FireError("Fehler bei Datei: " + fileName);
    WriteAttachmentTrailer(out, 0, 0);
    return;
  }
  // Reached when nothing failed, so the data and both sizes in the trailer belong together.
  out.WriteBytes(stored.Data());
  WriteAttachmentTrailer(out, static_cast<int32_t>(stored.Size()), static_cast<int32_t>(size));
}

void TSelfdecryptor::WriteEncryptedMessage() {
  TStream& out = Out();
  if (MessageToEncrypt.empty()) {
    // One zero byte with a count of 1 stands for "no message"; the reader takes a message only
    // from a count of 2 or more.
    out.WriteBytes(std::string_view("\0", 1));
    out.WriteInt32(1);
    return;
  }
  // One byte per UTF-16 code unit, its low byte: plain text becomes 7-bit RTF first. The
  // steps between are ordinary strings, wiped as soon as they have served.
  std::string rtf = ToMessageRtf(MessageToEncrypt.View());
  const TWipeOnExit wipeRtf(rtf);
  std::u16string units = Utf8ToUtf16(rtf, TInvalidText::itReplace);
  const TWipeOnExit wipeUnits(units);
  TSecretBytes plain;
  // Reserving the full size keeps the plain text from being moved through several buffers as it
  // grows.
  plain.reserve(units.size());
  // Taking the low byte loses nothing because the RTF is 7-bit: "A" is U+0041 and becomes 0x41.
  for (const char16_t unit : units) plain.push_back(static_cast<uint8_t>(unit & 0xFF));
  const TBytes cipher = EncryptBytesCBC(plain, FMasterPassword);
  out.WriteBuffer(cipher.data(), cipher.size());
  out.WriteInt32(static_cast<int32_t>(cipher.size()));
}

}  // namespace pakton
