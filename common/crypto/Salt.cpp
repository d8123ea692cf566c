#include "crypto/Salt.h"

#include "crypto/SUPasswords.h"

namespace pakton {

// A fresh password generator brings a freshly seeded random generator of its own.
TBytes NewSalt(size_t size) { return TSUPasswordGenerator().GenerateByteArray(static_cast<int>(size)); }

}  // namespace pakton
