#pragma once
// A clipboard that lives in the test, not on the desktop.

#include "gui/Clipboard.h"

namespace pakton::test {

class TMemoryClipboard final : public TClipboard {
public:
  QString Content;
  QString Text() const override { return Content; }
  void SetText(const QString& text) override { Content = text; }
};

}  // namespace pakton::test
