// Lists, key files and pasted texts arrive from anywhere: decode, split, unmark and rate them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "passwords/PasswordLists.h"
#include "passwords/PasswordStrength.h"
#include "passwords/PasswordText.h"
#include "platform/TextFile.h"
#include "platform/Unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pakton;
  const std::string text = DecodeText(std::string_view(reinterpret_cast<const char*>(data), size));
  // Whatever the bytes were, decoding has to yield valid UTF-8, since the calls below all work on
  // this text.
  if (!IsValidUtf8(text)) __builtin_trap();
  for (const auto& entry : UnmarkPasswordList(SplitLines(text), kPasswordListLimit)) {
    RatePasswordStrength(entry);
    GroupWithSeparator(entry, "-", 4);
  }
  const std::string key = KeyFromText(text);
  // The limit counts code points, not bytes: a key of umlauts may take twice as many bytes and
  // still pass.
  if (CodePointCount(key) > kMaxKeyLength) __builtin_trap();
  ExtractMarked(text);
  return 0;
}
