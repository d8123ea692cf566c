#include "crypto/Salt.h"

#include "crypto/SURandom.h"

namespace pakton {

// A fresh generator is freshly seeded from the operating system for every salt.
TBytes NewSalt(size_t size) {
  TBytes salt(size);
  TSUFastRandomGenerator().Generate(salt.data(), salt.size());
  return salt;
}

}  // namespace pakton
