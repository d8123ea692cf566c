#include "platform/Files.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace pakton {

namespace {

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path) {
  throw EFileError(std::string(what) + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("Cannot open", path);
  std::string bytes;
  in.seekg(0, std::ios::end);
  const auto size = in.tellg();
  in.seekg(0, std::ios::beg);
  if (size > 0) bytes.resize(static_cast<size_t>(size));
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) Fail("Cannot read", path);
  return bytes;
}

void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) Fail("Cannot create", path);
  if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
    Fail("Cannot write", path);
}

}  // namespace pakton
