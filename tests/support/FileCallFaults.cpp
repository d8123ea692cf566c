/*
 * Stands in front of the C library's close and fchmod and passes calls on unless an armed fault
 * selects them. TFileCallFault fills the globals that ShouldFail reads, so one fault can be active
 * at a time.
 */
#include "FileCallFaults.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kMarkerSize = 256;
std::atomic<bool> gArmed{false};
pakton::test::TFileCall gCall;
char gMarker[kMarkerSize];
int gError = 0;
std::atomic<int> gFailed{0};

// Finds the file's path through the descriptor's link in /proc. A descriptor without a readable
// link is left alone.
bool ShouldFail(pakton::test::TFileCall call, int fd) {
  if (!gArmed.load() || gCall != call) return false;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = ::readlink(link, path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = '\0';
  if (!std::strstr(path, gMarker)) return false;
  gFailed.fetch_add(1);
  return true;
}

template <class TFunction>
TFunction Real(const char* name) {
  // RTLD_NEXT skips the definitions here, which would otherwise call themselves.
  return reinterpret_cast<TFunction>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int close(int fd) {
  static const auto real = Real<int (*)(int)>("close");
  // Asked before the real close, because the link is gone afterwards.
  const bool fail = ShouldFail(pakton::test::TFileCall::fcClose, fd);
  const int result = real(fd);
  if (!fail) return result;
  errno = gError;
  return -1;
}

extern "C" int fchmod(int fd, mode_t mode) noexcept {
  static const auto real = Real<int (*)(int, mode_t)>("fchmod");
  if (ShouldFail(pakton::test::TFileCall::fcFchmod, fd)) {
    errno = gError;
    return -1;
  }
  return real(fd, mode);
}

namespace pakton::test {

TFileCallFault::TFileCallFault(TFileCall call, const std::string& marker, int error) {
  gCall = call;
  std::snprintf(gMarker, sizeof gMarker, "%s", marker.c_str());
  gError = error;
  gFailed.store(0);
  // Armed last, once the other settings are in place.
  gArmed.store(true);
}

TFileCallFault::~TFileCallFault() { gArmed.store(false); }

int TFileCallFault::Failed() const { return gFailed.load(); }

}  // namespace pakton::test
