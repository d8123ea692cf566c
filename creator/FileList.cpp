/*
 * Keeps the package's files in name order, with a running size total and at most one file marked
 * to execute. A row is a position in that order, so it holds only until the next insertion or
 * removal. The mark is stored as a path and thus survives shifting rows.
 */
#include "creator/FileList.h"

#include <algorithm>
#include <system_error>

#include "creation/WriterAssembly.h"
#include "creator/FormatSize.h"
#include "gui/NameCollation.h"

namespace pakton {

namespace {

bool Precedes(const TListedFile& file, const std::string& path) { return CompareNames(file.Path, path) < 0; }

}  // namespace

int TFileList::Add(const std::string& path) {
  if (std::ranges::any_of(FFiles, [&](const TListedFile& file) { return file.Path == path; })) return -1;
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::is_regular_file(status)) return -1;
  const uint64_t size = std::filesystem::file_size(path, error);
  const auto place = std::lower_bound(FFiles.begin(), FFiles.end(), path, Precedes);
  const auto row = place - FFiles.begin();
  // The size is recorded once, 0 if the query failed; Remove subtracts the same number, so the
  // total stays consistent.
  FFiles.insert(place, {path, error ? 0 : size});
  FTotalSize += FFiles[static_cast<size_t>(row)].Size;
  return static_cast<int>(row);
}

void TFileList::Remove(std::vector<size_t> rows) {
  // Highest row first, each once: {1, 3, 3} erases 3, then 1, so no erase shifts a row still to
  // come.
  std::ranges::sort(rows, std::greater<>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (size_t row : rows) {
    if (row >= FFiles.size()) continue;
    if (FFiles[row].Path == FExecuteFile) ClearExecute();
    FTotalSize -= FFiles[row].Size;
    FFiles.erase(FFiles.begin() + static_cast<std::ptrdiff_t>(row));
  }
}

void TFileList::Clear() {
  FFiles.clear();
  FTotalSize = 0;
  ClearExecute();
}

std::vector<std::string> TFileList::Paths() const {
  std::vector<std::string> paths;
  for (const TListedFile& file : FFiles) paths.push_back(file.Path);
  return paths;
}

// A total equal to the limit already counts as too large.
bool TFileList::TooLarge() const { return FTotalSize >= MaxFilesSize; }

bool TFileList::Complete() const { return !FFiles.empty() && !TooLarge(); }

std::string TFileList::CounterText(char decimalSeparator) const {
  std::string text = "Aktuelle Liste enthält " + std::to_string(FFiles.size()) + " Datei" +
                     (FFiles.size() == 1 ? "" : "en") + " " + FormatSize(FTotalSize, true, decimalSeparator);
  if (TooLarge()) text += " !!!";
  return text;
}

void TFileList::MarkExecute(size_t row) {
  if (row >= FFiles.size()) return;
  FExecuteFile = FFiles[row].Path;
  // A startable file keeps the installer setting when the mark moves to it.
  if (!IsInstallerStartFile(FExecuteFile)) FInstaller = false;
}

void TFileList::ClearExecute() {
  FExecuteFile.clear();
  FInstaller = false;
}

bool TFileList::SetInstaller(bool on) {
  // Off always succeeds; on fails without a marked startable file.
  FInstaller = on && !FExecuteFile.empty() && IsInstallerStartFile(FExecuteFile);
  return FInstaller == on;
}

}  // namespace pakton
