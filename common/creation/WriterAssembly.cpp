/*
 * Copies the inputs of either creation mode into the package writer and tells whether a file can
 * serve as an installer's start file. Both AssembleWriter overloads set the same properties and
 * share SetLook and SetTarget, so a property added to one needs its counterpart in the other. The
 * returned target carries the full path and archive kind, while the writer gets the path split
 * into folder and name.
 */
#include "creation/WriterAssembly.h"

#include <fstream>
#include <system_error>

#include "platform/Text.h"

namespace pakton {

namespace {

void SetLook(TSelfdecryptor& writer, const TSDFThemeEx& theme) {
  writer.URL = theme.Url();
  writer.URLText = theme.UrlText();
  writer.SDFLayout = theme.Layout();
}

// Splits target at its last separator: "/out/a.exe" gives the folder "/out" and the name "a.exe".
// A bare name would leave the folder empty, hence the need for an absolute path.
TAssembledTarget SetTarget(TSelfdecryptor& writer, const std::filesystem::path& target,
                           TArchiveKind kind) {
  writer.TargetPath = target.parent_path().string();
  writer.TargetFileName = target.filename().string();
  // Neither creator makes web-controlled packages.
  writer.PHPLocation.clear();
  return {target, kind};
}

}  // namespace

TAssembledTarget AssembleWriter(TSelfdecryptor& writer, const TThemeModeInputs& inputs) {
  writer.SourceFiles = inputs.SourceFiles;
  writer.RichTextFile = inputs.RichTextFile;
  writer.UserMessage = inputs.UserMessage;
  writer.WaveFile = inputs.WaveFile;
  writer.StartAfterInstall = inputs.StartAfterInstall;
  writer.IsInstaller = inputs.IsInstaller;
  writer.SavePathInfo = inputs.SavePathInfo;
  writer.SaveRelPath = inputs.SaveRelPath;
  writer.FilesNotToCompress = inputs.FilesNotToCompress;
  writer.UseNotToCompressList = inputs.UseNotToCompressList;
  writer.LogoFile = inputs.Theme.LogoFile();
  SetLook(writer, inputs.Theme);
  return SetTarget(writer, inputs.Target, inputs.ArchiveKind);
}

TAssembledTarget AssembleWriter(TSelfdecryptor& writer, const TJobModeInputs& inputs) {
  const TSDFJobEx& job = inputs.Job;
  writer.SourceFiles = job.FilesToProcess();
  writer.RichTextFile = job.WerbeTextFile();
  writer.UserMessage = job.UserMessage();
  writer.WaveFile = job.WaveFile();
  writer.StartAfterInstall = job.FileToExecute();
  writer.IsInstaller = job.IsInstaller();
  writer.SavePathInfo = job.SavePathInfo();
  writer.SaveRelPath = job.SaveRelPath();
  writer.FilesNotToCompress = inputs.FilesNotToCompress;
  // Job mode has no separate switch for the list; masks being present turns it on.
  writer.UseNotToCompressList = !inputs.FilesNotToCompress.empty();
  // Dereferenced at once, so the job must come with its theme.
  const TSDFThemeEx& theme = *job.Theme();
  // The theme "Blue" in "/themes" gives "/themes/Blue.bmp"; whether the file exists is not checked
  // here.
  writer.LogoFile = (inputs.ThemeFolder / (theme.ThemeName() + ".bmp")).string();
  SetLook(writer, theme);
  // A job may name its target relative to the working folder, so it is made absolute before
  // SetTarget splits it.
  return SetTarget(writer, std::filesystem::absolute(job.TargetFile()),
                   ArchiveKindFromText(job.Compression()));
}

namespace {

// The first count bytes of a regular file; fewer when it is shorter, none for anything else,
// so that a FIFO never holds up the check.
std::string FileStart(const std::filesystem::path& file, size_t count) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return {};
  std::ifstream in(file, std::ios::binary);
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  // Cut to what was really read; otherwise a short or unreadable file would come back padded with
  // zero bytes.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

}  // namespace

bool IsInstallerStartFile(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  // A matching name decides without the file being opened. Only the last extension counts, so
  // "setup.v2.sh" passes as ".sh".
  for (const char* wanted : {".exe", ".com", ".bat", ".sh", ".run", ".AppImage"})
    if (SameTextAscii(extension, wanted)) return true;
  const std::string start = FileStart(file, 4);
  // The literal is split because E is a hex digit and would otherwise become part of the \x7F
  // escape.
  return start == "\x7F" "ELF" || start.starts_with("#!");
}

}  // namespace pakton
