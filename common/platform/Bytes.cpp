/*
 * Implements the wipe with explicit_bzero; null or empty buffers are skipped.
 */
#include "platform/Bytes.h"

#include <string.h>

namespace pakton {

void SecureWipe(void* data, size_t size) {
  if (data && size) ::explicit_bzero(data, size);
}

}  // namespace pakton
