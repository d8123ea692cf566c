// VMPEditor: one instance per user; a later start hands its arguments to the running one.
// Ends with exit code 5 when it was started with a theme file and a theme was saved.

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "editor/USelfdecEditor.h"
#include "gui/SingleInstance.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VMPEditor"));
  // Qt's own dialogs (fonts, colours) speak German where the translations are installed.
  QTranslator qtTexts;
  if (qtTexts.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);

  const QStringList arguments = QApplication::arguments().mid(1);
  pakton::TSingleInstance instance(QStringLiteral("VMP_EDT_4"));
  if (instance.Start(arguments) == pakton::TInstanceRole::irHandedOver) return 0;

  pakton::TForm1 form(pakton::TEditorFolders::Locate());
  QObject::connect(&instance, &pakton::TSingleInstance::ArgumentsReceived, &form,
                   [&form](const QStringList& handed, const QString& workingFolder) {
                     form.OpenHandedOver(handed, workingFolder);
                   });
  form.show();
  form.Startup(arguments);
  const int result = QApplication::exec();
  return result != 0 ? result : form.ExitCode();
}
