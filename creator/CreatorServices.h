#pragma once
// The dialogs and desktop services the wizard's widgets use, as interfaces, so that a test
// answers them and sees what was asked.

#include <QString>

#include <functional>
#include <memory>

#include "creator/AudioDevices.h"
#include "gui/Clipboard.h"
#include "gui/ColorDialogs.h"
#include "gui/FileDialogs.h"
#include "gui/HelpOpener.h"
#include "gui/MessageBoxes.h"
#include "gui/Processes.h"

class QWidget;

namespace pakton {

struct TCreatorServices {
  TMessageBoxes& Boxes;
  TFileDialogs& Dialogs;
  TClipboard& Clipboard;
  THelpOpener Help;
  // The theme selection over the themes folder: the chosen theme file, empty when cancelled.
  std::function<QString(QWidget* parent, const QString& folder)> ChooseTheme;
  // The viewer's theme preview and the theme editor.
  std::shared_ptr<TProcessStarter> Processes = std::make_shared<TQtProcessStarter>();
  std::shared_ptr<TColorDialogs> Colors = std::make_shared<TQtColorDialogs>();
  // The voice note's microphone and loudspeaker.
  std::shared_ptr<TAudioRecorder> Recorder = std::make_shared<TQtAudioRecorder>();
  std::shared_ptr<TAudioPlayer> Player = std::make_shared<TQtAudioPlayer>();
  // Opens a link of the info text in the desktop's browser or mail program.
  std::function<void(const QString& target)> OpenLink;
};

// Every message box of the wizard carries the program's title.
inline const QString kBoxCaption = QStringLiteral("Velmora Pakton");

}  // namespace pakton
