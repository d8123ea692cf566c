#pragma once
// Files built into the program (the stub, the empty info text) and their extraction to
// private temporary files for the parts that want a file name.

#include <string>
#include <string_view>

#include "platform/TempFiles.h"

// The build assembles each embedded file between the symbols NAME_begin and NAME_end.
#define PAKTON_EMBEDDED_FILE(name)                                                  \
  extern "C" const char name##_begin[];                                            \
  extern "C" const char name##_end[];                                              \
  inline std::string_view name() {                                                 \
    return std::string_view(name##_begin, static_cast<size_t>(name##_end - name##_begin)); \
  }

namespace pakton {

// A new private temporary file (mode 0600) named prefix + six random characters holding
// bytes; it is removed when the returned object goes.
TTempFile ExtractEmbeddedFile(std::string_view bytes, const std::string& prefix);

}  // namespace pakton
