#pragma once
// The target folder field. The folder is chosen with the folder dialog, which a click here
// (or the Tab key, through the window) opens. Focus that the toolkit moves here by itself,
// as when other controls hide, opens nothing.

#include <FL/Fl_Input.H>

#include <functional>

namespace pakton {

class TFolderField : public Fl_Input {
public:
  using Fl_Input::Fl_Input;
  ~TFolderField() override;
  std::function<void()> OnClick;

  int handle(int event) override;

private:
  // After the click has been handled.
  static void Deferred(void* self);
};

}  // namespace pakton
