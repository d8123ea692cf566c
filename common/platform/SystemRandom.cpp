/*
 * Fills a buffer from getrandom, asking again after a short result or an interrupting signal.
 */
#include "platform/SystemRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "platform/Errors.h"

namespace pakton {

void SystemRandomBytes(void* buffer, size_t size) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < size) {
    // May deliver less than asked, so done marks where to go on.
    const ssize_t n = ::getrandom(bytes + done, size - done, 0);
    if (n > 0) done += static_cast<size_t>(n);
    else if (errno != EINTR) throw EPaktonError("No random bytes available");
  }
}

}  // namespace pakton
