/*
 * Makes temporary files and folders under unique names, letting the C library choose the name and
 * create the entry in one step.
 */
#include "platform/TempFiles.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Errors.h"

namespace pakton {

namespace {

std::string Template(const std::filesystem::path& folder, const std::string& prefix) {
  return (folder / (prefix + "XXXXXX")).string();
}

}  // namespace

std::filesystem::path TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as not set.
  return dir && *dir ? dir : "/tmp";
}

TTempFile::TTempFile(const std::string& prefix, const std::filesystem::path& folder) {
  std::string name = Template(folder, prefix);
  // Replaces the six X's inside name itself, so the real name is known only after the call.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // mkstemp files are 0600
  if (fd < 0)
    throw EPaktonError("Cannot create a temporary file in " + folder.string() + ": " +
                       std::strerror(errno));
  ::close(fd);
  // Set only once the file exists, so that Remove has something of ours to delete.
  FPath = name;
}

std::filesystem::path MakePrivateFolder(const std::string& prefix,
                                        const std::filesystem::path& parent) {
  std::string name = Template(parent, prefix);
  if (!::mkdtemp(name.data()))
    throw EPaktonError("Cannot create a private folder in " + parent.string() + ": " +
                       std::strerror(errno));
  return name;
}

}  // namespace pakton
