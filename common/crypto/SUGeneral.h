#pragma once
// Root error of the password and PBKDF2 units.

#include "platform/Errors.h"

namespace pakton {

class ESUException : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

}  // namespace pakton
