#pragma once
// The target folder field. The folder is chosen with the folder dialog: focus here passes
// on to it.

#include <FL/Fl_Input.H>

#include <functional>

namespace pakton {

class TFolderField : public Fl_Input {
public:
  using Fl_Input::Fl_Input;
  ~TFolderField() override;
  std::function<void()> OnFocus;

  int handle(int event) override;

private:
  // After the focus change has finished.
  static void Deferred(void* self);
};

}  // namespace pakton
