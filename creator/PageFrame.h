#pragma once
// A wizard page as a frame: its header and its step panel, which the page's own class
// fills.

#include <QWidget>

#include "creator/WizardPages.h"

class QFrame;

namespace pakton {

class TPageFrame : public QWidget {
  Q_OBJECT
public:
  explicit TPageFrame(const TPageInfo& page, QWidget* parent = nullptr);

  // The step panel, aligned to fill the page below the header.
  QFrame* Panel() const { return FPanel; }

private:
  QFrame* FPanel;
};

}  // namespace pakton
