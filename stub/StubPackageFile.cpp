#include "StubPackageFile.h"

#include <sys/stat.h>

#include <cstring>
#include <system_error>

#include "crypto/AESCBC.h"
#include "package/FileRecords.h"
#include "package/KeyTable.h"
#include "platform/Codepage.h"
#include "platform/Unicode.h"

namespace pakton {

TPackageFile::TPackageFile(const std::filesystem::path& fileName)
    : FFileName(fileName), FFile(fileName, TFileMode::fmOpenRead), FReader(FFile) {
  static_assert(sizeof(TSDFLayoutEx) == 18326);
  if (FReader.LayoutBlock().size() != sizeof FLayout) throw EPaktonError("No layout");
  std::memcpy(static_cast<void*>(&FLayout), FReader.LayoutBlock().data(), sizeof FLayout);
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
          .HasEncryptedMessage = !FReader.EncryptedMessage().empty()};
}

std::optional<TBytes> TPackageFile::FindMasterKey(const std::string& password,
                                                  const std::function<void()>& between) {
  if (between) between();
  return pakton::FindMasterKey(FReader.KeyTable(), password);
}

TStubExtractResult TPackageFile::ExtractRecords(const TBytes& masterKey,
                                                const std::filesystem::path& folder,
                                                const TStubExtractEvents& events) {
  std::string current;
  const TExtractEvents engineEvents{
      .OnRecordStart =
          [&](const std::string& name) {
            current = name;
            if (events.OnDecryptStart) events.OnDecryptStart(name);
          },
      .OnDecryptProgress =
          [&](int percent) {
            if (events.OnProgress) events.OnProgress(percent);
          },
      .OnInflateProgress =
          [&](int percent) {
            if (percent == 0 && events.OnInflateStart) events.OnInflateStart(current);
            if (events.OnProgress) events.OnProgress(percent);
          },
      .Cancelled = [&] { return events.IsCancelled && events.IsCancelled(); }};
  const TExtractResult result = pakton::ExtractRecords(FReader, masterKey, folder, engineEvents);
  return {.StartFile = result.StartFile,
          .ExtractedSize = result.ExtractedSize,
          .Cancelled = result.Cancelled};
}

std::string TPackageFile::DecryptMessage(const TBytes& masterKey) {
  if (FReader.EncryptedMessage().empty()) return {};
  TBytes plain = DecryptBytesCBC(FReader.EncryptedMessage(),
                                 std::span<const uint8_t>(masterKey).first(32));
  TWipeOnExit wipe(plain);
  // One byte per character in the ANSI code page; the writer keeps it 7-bit.
  std::string text;
  for (const uint8_t byte : plain) {
    const auto decoded = DecodeCodepageByte(TCodepage::cpAnsi1252, byte);
    AppendUtf8(text, decoded.value_or(U'?'));
  }
  return text;
}

TReplyResult TPackageFile::MakeReply(const TBytes& masterKey, const std::vector<std::filesystem::path>& files,
                                     const std::filesystem::path& target, TReplyForm form,
                                     const TReplyEvents& events) {
  TFileStream out(target, TFileMode::fmReplace);
  // A reply in program form starts on Linux like the package it answers.
  if (form == TReplyForm::rfProgram) ::fchmod(out.Handle(), 0755);
  return WriteReplyPackage(FReader, masterKey, files, out, form, events);
}

}  // namespace pakton
