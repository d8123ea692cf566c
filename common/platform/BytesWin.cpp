/*
 * Implements the wipe with SecureZeroMemory; null or empty buffers are skipped.
 */
#include "platform/Bytes.h"

#include <windows.h>

namespace pakton {

void SecureWipe(void* data, size_t size) {
  if (data && size) ::SecureZeroMemory(data, size);
}

}  // namespace pakton
