#pragma once
// The voice button: a speaker tinted with the caption colour at 100 of 255.

#include <cstdint>

#include "StubClickBox.h"

namespace pakton {

class TSpeakerBox : public TClickBox {
public:
  using TClickBox::TClickBox;
  uint32_t Tint = 0xFFFFFF;

protected:
  void draw() override;
};

}  // namespace pakton
