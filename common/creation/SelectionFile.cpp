/*
 * Turns a list of paths into a small text file and such a file back into the list.
 * SelectionFileText composes the bytes, WriteSelectionFile stores them under a unique name, and
 * ReadSelectionFile takes the same mark and header off again. Writing reports failure by
 * EFileError, reading by nullopt. IsOwnSelectionFile judges owner, name and place but not the
 * content, so it answers a different question from ReadSelectionFile.
 */
#include "creation/SelectionFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/FileDescriptor.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

namespace pakton {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Far more than any selection a file manager hands over; a larger file is some other file.
constexpr std::uintmax_t kMaxSelectionFileSize = 16u << 20;

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& file) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    // A signal can interrupt write before a byte has gone out; the same bytes are then tried
    // again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw EFileError("Cannot write " + file.string() + ": " + std::strerror(errno));
    // write may take fewer bytes than offered: when 10 of 25 are taken, the next round offers the
    // other 15.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

}  // namespace

std::string SelectionFileText(const std::vector<std::string>& paths) {
  std::string text(kByteOrderMark);
  text.append(kSelectionFileHeader).append("\r\n");
  for (const std::string& path : paths) text.append(path).append("\r\n");
  return text;
}

std::filesystem::path WriteSelectionFile(const std::vector<std::string>& paths,
                                         const std::filesystem::path& folder) {
  std::string name = (folder / (std::string(kSelectionFilePrefix) + "XXXXXX")).string();
  // mkostemp puts the real characters over the six X in name's own buffer, so from here on name is
  // the path of the created file.
  TFileDescriptor fd(::mkostemp(name.data(), O_CLOEXEC));  // mkstemp files are 0600
  if (!fd.IsOpen())
    throw EFileError("Cannot create a file in " + folder.string() + ": " + std::strerror(errno));
  try {
    WriteAll(fd.Get(), SelectionFileText(paths), name);
    // A failure on closing counts as a failed write too, so the handler below removes the file
    // instead of leaving a partial one.
    if (!fd.CloseWritten()) throw EFileError("Cannot write " + name + ": " + std::strerror(errno));
  } catch (const EFileError&) {
    ::unlink(name.c_str());
    throw;
  }
  return name;
}

std::optional<std::vector<std::string>> ReadSelectionFile(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const auto size = std::filesystem::file_size(file, error);
  if (error || size > kMaxSelectionFileSize) return std::nullopt;
  std::string text;
  try {
    text = ReadWholeFile(file);
  } catch (const EFileError&) {
    return std::nullopt;
  }
  std::string_view content = text;
  if (content.starts_with(kByteOrderMark)) content.remove_prefix(kByteOrderMark.size());
  const std::vector<std::string> lines = SplitLines(content);
  if (lines.size() < 2 || !SameTextAscii(lines.front(), kSelectionFileHeader)) return std::nullopt;
  std::vector<std::string> paths;
  for (size_t i = 1; i < lines.size(); ++i)
    if (!lines[i].empty()) paths.push_back(lines[i]);
  return paths;
}

bool IsOwnSelectionFile(const std::filesystem::path& file, const std::filesystem::path& folder) {
  struct stat info{};
  // lstat looks at the link itself, so a link fails the regular-file test even when its target
  // would pass.
  if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
    return false;
  if (!file.filename().string().starts_with(kSelectionFilePrefix)) return false;
  std::error_code error;
  // Made absolute first because a bare file name has an empty parent path, which could not be
  // compared with folder.
  const auto parent = std::filesystem::absolute(file, error).parent_path();
  // Compares the folders themselves and not their spelling, so "/tmp/." matches "/tmp".
  return !error && std::filesystem::equivalent(parent, folder, error) && !error;
}

}  // namespace pakton
