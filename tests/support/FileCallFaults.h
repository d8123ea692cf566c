#pragma once
// Makes close or fchmod fail on chosen files, as on a full disk or a file system that refuses
// permission changes. The library that implements it defines both calls, and a test program
// that links it finds them before the C library's (as with ThreadStartLimit.h).

#include <string>

namespace pakton::test {

enum class TFileCall { fcClose, fcFchmod };

// While it lives, every such call on a file whose path contains marker fails with error. A
// failing close still releases the descriptor, as the kernel's does.
class TFileCallFault {
public:
  TFileCallFault(TFileCall call, const std::string& marker, int error);
  ~TFileCallFault();
  TFileCallFault(const TFileCallFault&) = delete;
  TFileCallFault& operator=(const TFileCallFault&) = delete;

  // Calls made to fail so far.
  int Failed() const;
};

}  // namespace pakton::test
