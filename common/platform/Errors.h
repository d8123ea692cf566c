#pragma once
// Root of every exception the system throws on purpose.

#include <stdexcept>

namespace pakton {

class EPaktonError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace pakton
