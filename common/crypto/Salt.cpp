#include "crypto/Salt.h"

#include "crypto/SURandom.h"

namespace pakton {

TBytes NewSalt(size_t size) {
  TSUFastRandomGenerator generator;
  TBytes salt(size);
  generator.Generate(salt.data(), salt.size());
  return salt;
}

}  // namespace pakton
