#include "platform/PendingFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/FileDescriptor.h"
#include "platform/Files.h"
#include "platform/Stream.h"
#include "platform/SystemRandom.h"
#include "platform/TempFiles.h"

namespace pakton {

namespace {

constexpr int kNameAttempts = 100;

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path) {
  throw EStreamError(what + " " + path.string() + ": " + std::strerror(errno));
}

std::string TemporaryPrefix(const std::filesystem::path& target) {
  return std::string(".").append(target.filename().string()).append(".");
}

std::string RandomSuffix() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  SystemRandomBytes(bytes, sizeof bytes);
  std::string suffix;
  for (const unsigned char byte : bytes) suffix += kLetters[byte % (sizeof kLetters - 1)];
  return suffix;
}

std::string DescriptorLink(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A file without a name can be linked only through /proc; once that failed, files get names.
std::atomic<bool> gLinkUnnamed{::access("/proc/self/fd", X_OK) == 0};

}  // namespace

// Unnamed (O_TMPFILE) where the file system has it: one open and one link per file. Otherwise
// a temporary name beside the target, renamed at the end.
struct TPendingFile::TState {
  std::filesystem::path Target;
  TFileDescriptor File;
  std::filesystem::path Temporary;  // the name the file has until it is placed, if any

  ~TState() {
    if (!Temporary.empty()) ::unlink(Temporary.c_str());
  }

  void OpenUnnamed(const std::filesystem::path& folder) {
    if (!gLinkUnnamed) return;
    // Readable too, so that it can still be copied should the link fail.
    File.Reset(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644));
  }
  void OpenNamed() {
    TTempFile named(TemporaryPrefix(Target), Target.parent_path());
    Temporary = named.Path();
    named.Release();
    File.Reset(::open(Temporary.c_str(), O_WRONLY | O_CLOEXEC));
    if (!File.IsOpen()) Fail("Cannot open", Temporary);
    GiveNewFileMode(File.Get(), Temporary);
  }

  bool Link(const std::filesystem::path& name) const {
    return ::linkat(AT_FDCWD, DescriptorLink(File.Get()).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  }

  // A file is at the target: link under a free temporary name, to be renamed over it.
  void LinkOver() {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      std::filesystem::path name = Target.parent_path() / (TemporaryPrefix(Target) + RandomSuffix());
      if (Link(name)) {
        Temporary = std::move(name);
        return;
      }
      if (errno != EEXIST) return;
    }
  }

  // Links do not work here (a restricted /proc): the contents go to a named file instead.
  void NameByCopy() {
    gLinkUnnamed = false;
    const TFileDescriptor unnamed(File.Release());
    OpenNamed();
    char buffer[64 * 1024];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(unnamed.Get(), buffer, sizeof buffer, at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail("Cannot read", Target);
      if (n == 0) return;
      WriteAll(buffer, static_cast<size_t>(n));
      at += n;
    }
  }

  void WriteAll(const void* buffer, size_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
      const ssize_t n = ::write(File.Get(), bytes, count);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail("Cannot write", Temporary.empty() ? Target : Temporary);
      bytes += n;
      count -= static_cast<size_t>(n);
    }
  }
};

TPendingFile::TPendingFile(std::filesystem::path target) : F(std::make_unique<TState>()) {
  F->Target = std::move(target);
  F->OpenUnnamed(F->Target.parent_path());
  if (!F->File.IsOpen()) F->OpenNamed();
}

TPendingFile::TPendingFile(std::unique_ptr<TState> state) : F(std::move(state)) {}

// Linked from another folder it is still one file system's inode; should the link fail (a
// folder on a mount of its own) Place copies it into a named file beside the target.
std::optional<TPendingFile> TPendingFile::UnnamedIn(const std::filesystem::path& folder,
                                                    std::filesystem::path target) {
  auto state = std::make_unique<TState>();
  state->Target = std::move(target);
  state->OpenUnnamed(folder);
  if (!state->File.IsOpen()) return std::nullopt;
  return TPendingFile(std::move(state));
}

TPendingFile::~TPendingFile() = default;
TPendingFile::TPendingFile(TPendingFile&&) noexcept = default;
TPendingFile& TPendingFile::operator=(TPendingFile&&) noexcept = default;

void TPendingFile::Write(const void* buffer, size_t count) { F->WriteAll(buffer, count); }

void TPendingFile::Place() {
  if (F->Temporary.empty()) {
    if (F->Link(F->Target)) {
      if (F->File.CloseWritten()) return;
      const int error = errno;
      ::unlink(F->Target.c_str());
      errno = error;
      Fail("Cannot write", F->Target);
    }
    if (errno == EEXIST) F->LinkOver();
    if (F->Temporary.empty()) F->NameByCopy();
  }
  if (!F->File.CloseWritten()) Fail("Cannot write", F->Temporary);
  ReplaceFile(F->Temporary, F->Target);
  F->Temporary.clear();
}

}  // namespace pakton
