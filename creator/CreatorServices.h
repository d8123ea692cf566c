#pragma once
// The dialogs and desktop services the wizard's widgets use, as interfaces, so that a test
// answers them and sees what was asked.

#include <QString>

#include <functional>

#include "gui/Clipboard.h"
#include "gui/FileDialogs.h"
#include "gui/HelpOpener.h"
#include "gui/MessageBoxes.h"

class QWidget;

namespace pakton {

struct TCreatorServices {
  TMessageBoxes& Boxes;
  TFileDialogs& Dialogs;
  TClipboard& Clipboard;
  THelpOpener Help;
  // The theme selection over the themes folder: the chosen theme file, empty when cancelled.
  std::function<QString(QWidget* parent, const QString& folder)> ChooseTheme;
};

// Every message box of the wizard carries the program's title.
inline const QString kBoxCaption = QStringLiteral("Velmora Pakton");

}  // namespace pakton
