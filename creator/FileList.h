#pragma once
// The files of the package: full paths kept in order of their names, their total size,
// the file to show or start after extraction and whether the package is an installer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pakton {

struct TListedFile {
  std::string Path;
  uint64_t Size = 0;
};

class TFileList {
public:
  // Adds a regular file that is not listed yet and returns its row; -1 when the path is
  // listed, missing or not a regular file (a FIFO or device would block the writer).
  int Add(const std::string& path);
  // Removes the rows; a removed file to execute is unmarked.
  void Remove(std::vector<size_t> rows);
  void Clear();

  const std::vector<TListedFile>& Files() const { return FFiles; }
  std::vector<std::string> Paths() const;
  bool Empty() const { return FFiles.empty(); }
  uint64_t TotalSize() const { return FTotalSize; }
  // Files listed and their total below the limit: the page may be left.
  bool Complete() const;
  bool TooLarge() const;
  std::string CounterText(char decimalSeparator) const;

  const std::string& ExecuteFile() const { return FExecuteFile; }
  // Marks the row's file to show or start; a file that cannot start clears the installer.
  void MarkExecute(size_t row);
  void ClearExecute();
  bool Installer() const { return FInstaller; }
  // False, and the installer stays off, when the marked file cannot start.
  bool SetInstaller(bool on);

private:
  std::vector<TListedFile> FFiles;
  uint64_t FTotalSize = 0;  // kept as files come and go, never re-read
  std::string FExecuteFile;
  bool FInstaller = false;
};

}  // namespace pakton
