#pragma once
// Where the random salts of key-table entries come from.

#include <cstddef>

#include "platform/Bytes.h"

namespace pakton {

// size random bytes from a freshly made and freshly seeded generator.
TBytes NewSalt(size_t size);

}  // namespace pakton
