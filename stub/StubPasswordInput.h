#pragma once
// The password field. Enter released in it means OK; the key-down that preceded it must have
// come to this field too, so that Enter closing a message box does not click OK again.

#include <FL/Fl_Input.H>

#include <functional>

namespace pakton {

class TPasswordInput : public Fl_Input {
public:
  using Fl_Input::Fl_Input;
  std::function<void()> OnEnter;

  int handle(int event) override;

private:
  bool FEnterDown = false;
};

}  // namespace pakton
