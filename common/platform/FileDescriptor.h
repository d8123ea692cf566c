#pragma once
// Owns one POSIX file descriptor and closes it exactly once.

#include <unistd.h>

#include <utility>

namespace pakton {

class TFileDescriptor {
public:
  TFileDescriptor() = default;
  explicit TFileDescriptor(int fd) : FFd(fd) {}
  ~TFileDescriptor() { Close(); }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;

  int Get() const { return FFd; }
  bool IsOpen() const { return FFd >= 0; }
  // Takes fd, closing the one held before.
  void Reset(int fd) {
    Close();
    FFd = fd;
  }
  // Gives the descriptor up without closing it.
  int Release() { return std::exchange(FFd, -1); }
  void Close() {
    if (FFd >= 0) ::close(FFd);
    FFd = -1;
  }
  // For a descriptor that was written to: a failed close can mean lost data, so the caller
  // must see it (errno tells why). The descriptor is gone either way.
  [[nodiscard]] bool CloseWritten() { return ::close(Release()) == 0; }

private:
  int FFd = -1;
};

}  // namespace pakton
