/*
 * Opens a package file, checks that it has a layout and a key table, and passes the stub's
 * requests on to the package engine. The constructor copies the layout out once; the other data is
 * asked of FReader, which works on the open FFile. FindMasterKey yields the key that
 * ExtractRecords, DecryptMessage and MakeReply need, while Sections and CheckSignature work
 * without it.
 */
#include "StubPackageFile.h"

#include <cstring>
#include <system_error>

#include "crypto/AESCBC.h"
#include "package/FileRecords.h"
#include "package/KeyTable.h"
#include "package/StoredNames.h"
#include "platform/Codepage.h"
#include "platform/Files.h"
#include "platform/PathText.h"
#include "platform/Unicode.h"

namespace pakton {

namespace {

// A stored name that had to change to land on this system is noted with its new form.
void NoteRenaming(const std::string& storedName, std::vector<TRenamedFile>& renamed) {
  try {
    // Comparing two results of RelativeTargetOf, not its result with the raw name, leaves out
    // changes that both calls make.
    const std::string written = PathToUtf8(RelativeTargetOf(storedName));
    const std::string stored = PathToUtf8(RelativeTargetOf(storedName, false));
    if (written != stored) renamed.push_back({.StoredName = stored, .WrittenName = written});
  } catch (const EPaktonError&) {
    // a name without a file name: the extraction itself reports it
  }
}

}  // namespace

// Members are built in the order the class declares them, so FFile must stay declared before
// FReader, which is constructed from it.
TPackageFile::TPackageFile(const std::filesystem::path& fileName)
    : FFileName(fileName), FFile(fileName, TFileMode::fmOpenRead), FReader(FFile) {
  // The stored block is copied byte for byte into the structure, so a changed member or packing
  // that alters its size has to stop the build.
  static_assert(sizeof(TSDFLayoutEx) == 18326);
  // The size must match before the copy below, which reads sizeof FLayout bytes whatever the block
  // holds.
  if (FReader.LayoutBlock().size() != sizeof FLayout) throw EPaktonError("No layout");
  std::memcpy(static_cast<void*>(&FLayout), FReader.LayoutBlock().data(), sizeof FLayout);
  if (FReader.KeyTable().empty()) throw EPaktonError("No key table");
}

TPackageSections TPackageFile::Sections() {
  return {.IsInstaller = FReader.IsInstaller(),
          .IsPro = !FReader.IsInstaller(),
          .IsPHP = FReader.IsWebControlled(),
          .EndPart = FReader.EndPart(),
          .PHPLocation = FReader.PHPLocation(),
          .Question = FReader.UserMessage(),
          .Url = FReader.URL(),
          .UrlText = FReader.URLText(),
          .InfoText = ToString(FReader.ReadAttachment(FReader.RichTextFile())),
          .Logo = FReader.ReadAttachment(FReader.LogoFile()),
          .Wave = FReader.ReadAttachment(FReader.WaveFile()),
          .HasEncryptedMessage = !FReader.EncryptedMessage().empty(),
          .HasKeyTable = HasKeyTable(FReader.KeyTable())};
}

// Works from the file name, not from the open FReader.
TSignatureCheck TPackageFile::CheckSignature() {
  return CheckPackageSignature(FFileName, TTrustSources::System());
}

std::optional<TSecretBytes> TPackageFile::FindMasterKey(std::string_view password,
                                                        const std::function<void()>& between) {
  // The qualifier picks the engine's function; without it the name would mean this method.
  auto key = pakton::FindMasterKey(FReader.KeyTable(), password, between);
  if (!key) return std::nullopt;
  // Set up before the copy is built, so the guard is in place even if building it throws.
  TWipeOnExit wipe(*key);
  return TSecretBytes(key->begin(), key->end());
}

TStubExtractResult TPackageFile::ExtractRecords(std::span<const uint8_t> masterKey,
                                                const std::filesystem::path& folder,
                                                const TStubExtractEvents& events) {
  // The engine's inflate progress carries only a percentage, so the name from the record's start
  // is kept here for OnInflateStart. The callbacks hold these locals by reference and are needed
  // only during the engine call.
  std::string current;
  std::vector<TRenamedFile> renamed;
  const TExtractEvents engineEvents{
      .OnRecordStart =
          [&](const std::string& name) {
            current = name;
            NoteRenaming(name, renamed);
            // Every callback in events may be left unset, and calling an empty std::function
            // throws, hence the test before each call.
            if (events.OnDecryptStart) events.OnDecryptStart(name);
          },
      .OnDecryptProgress =
          [&](int percent) {
            if (events.OnProgress) events.OnProgress(percent);
          },
      .OnInflateProgress =
          [&](int percent) {
            // A report of 0 percent stands for the start of inflating. Decrypting and inflating
            // both report through OnProgress, so the percentage can fall back within a record.
            if (percent == 0 && events.OnInflateStart) events.OnInflateStart(current);
            if (events.OnProgress) events.OnProgress(percent);
          },
      .Cancelled = [&] { return events.IsCancelled && events.IsCancelled(); }};
  const TExtractResult result = pakton::ExtractRecords(FReader, masterKey, folder, engineEvents);
  // An exception from the engine skips this, and the list of renamed files is lost with it.
  return {.StartFile = result.StartFile,
          .ExtractedSize = result.ExtractedSize,
          .Cancelled = result.Cancelled,
          .Renamed = std::move(renamed)};
}

std::string TPackageFile::DecryptMessage(std::span<const uint8_t> masterKey) {
  if (FReader.EncryptedMessage().empty()) return {};
  // The key must hold at least 32 bytes, a precondition of first(32); any bytes after those are
  // not used here.
  auto plain = DecryptBytesCBC(FReader.EncryptedMessage(),
                                 masterKey.first(32));
  TWipeOnExit wipe(plain);
  // One byte per character in the ANSI code page; the writer keeps it 7-bit.
  std::string text;
  for (const uint8_t byte : plain) {
    const auto decoded = DecodeCodepageByte(TCodepage::cpAnsi1252, byte);
    // A byte with no decoded character becomes '?' and the rest of the message is still read.
    AppendUtf8(text, decoded.value_or(U'?'));
  }
  return text;
}

TReplyResult TPackageFile::MakeReply(std::span<const uint8_t> masterKey, const std::vector<std::filesystem::path>& files,
                                     const std::filesystem::path& target, TReplyForm form,
                                     const TReplyEvents& events) {
  TFileStream out(target, TFileMode::fmReplace);
  // A reply in program form starts like the package it answers.
  if (form == TReplyForm::rfProgram) {
    // The mode is set before any package data is written, so a failure shows up before the work of
    // packing.
    try {
      GiveProgramMode(out.Handle(), target);
    } catch (const EFileError& error) {
      throw EStreamError(error.what());  // a reply that cannot start failed to be written
    }
  }
  const TReplyResult result = WriteReplyPackage(FReader, masterKey, files, out, form, events);
  // Closed here and not left to the destructor, so that an error reaches the caller before a
  // result is returned.
  out.Close();  // a failed close can mean a reply that lost its end
  return result;
}

}  // namespace pakton
