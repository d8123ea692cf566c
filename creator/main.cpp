// paktonpack: the wizard that makes password-protected packages.

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include "creator/AdminProtection.h"
#include "creator/FilesPage.h"
#include "creator/UVMSelfdecryptor.h"
#include "gui/Clipboard.h"
#include "gui/FileDialogs.h"
#include "gui/MessageBoxes.h"
#include "gui/QtConvert.h"
#include "gui/SingleInstance.h"
#include "gui/UThemeSelect.h"
#include "platform/Folders.h"

namespace {

// Marks a running wizard for other programs; a later start hands its arguments over.
const QString kInstanceName = QStringLiteral("VMPPAK4");

// Runs the theme dialog modally on folder. The result of exec is not looked at, so what a
// dismissed dialog yields is decided by SelectedTheme alone.
QString ChooseTheme(pakton::TMessageBoxes& boxes, QWidget* parent, const QString& folder) {
  pakton::TfmThemeSelect dialog(boxes, parent);
  dialog.SetDirectory(folder);
  dialog.exec();
  return dialog.SelectedTheme();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("paktonpack"));
  QApplication::setApplicationVersion(QStringLiteral(PAKTON_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("velmora-pakton"));
  pakton::UseFallbackIconTheme();

  // Drops the program's own path, leaving what the user passed; the same list goes to a running
  // wizard or to this window.
  const QStringList arguments = QApplication::arguments().mid(1);
  pakton::TSingleInstance instance(kInstanceName);
  // When the running wizard does not answer, this one runs beside it.
  if (instance.Start(arguments) == pakton::TInstanceRole::irHandedOver) return 0;

  // These three live in main's scope and are declared before the window, so they are destroyed
  // after it. The theme callback below holds boxes by reference and relies on that.
  pakton::TQtMessageBoxes boxes;
  pakton::TQtFileDialogs dialogs;
  pakton::TQtClipboard clipboard;
  pakton::TCreatorServices services{
      boxes, dialogs, clipboard, pakton::THelpOpener(),
      [&boxes](QWidget* parent, const QString& folder) { return ChooseTheme(boxes, parent, folder); }};
  services.OpenLink = [](const QString& target) { QDesktopServices::openUrl(QUrl(target)); };
  const QString program = QApplication::applicationFilePath();
  pakton::TfmMain window(services, {pakton::ToPath(program), pakton::ProgramFolderOf(pakton::ToPath(program)),
                                    pakton::RunsAsAdministrator()});
  // Connected before the event loop starts, so arguments from later starts reach the window
  // through the same object that claimed the instance name.
  QObject::connect(&instance, &pakton::TSingleInstance::ArgumentsReceived, &window, &pakton::TfmMain::TakeArguments);
  // The window gets its arguments and the current folder before it is shown.
  window.Start(arguments, QDir::currentPath());
  window.show();
  return QApplication::exec();
}
