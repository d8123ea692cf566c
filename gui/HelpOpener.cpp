/*
 * Finds the HTML page for a help context in a list of folders and hands it to a URL opener. Open
 * and the F1 shortcut both rely on PageOf for the choice of page.
 */
#include "gui/HelpOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QShortcut>
#include <QWidget>

namespace pakton {

THelpOpener::THelpOpener(QStringList folders, TUrlOpener open)
    : FFolders(std::move(folders)),
      FOpen(open ? std::move(open) : TUrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); })) {}

QStringList THelpOpener::DefaultFolders() {
  const QDir programs(QCoreApplication::applicationDirPath());
  return {programs.filePath(QStringLiteral("../share/velmora-pakton/help")),
          programs.filePath(QStringLiteral("help")), QStringLiteral(PAKTON_SOURCE_HELP_DIR)};
}

QString THelpOpener::PageOf(const QString& context) const {
  // The context is looked up in all folders before the index in any, so its page in the last
  // folder wins over an index in the first.
  for (const QString& name : {context, QStringLiteral("index")}) {
    // An empty context, or one with a slash, goes straight to the index.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) continue;
    for (const QString& folder : FFolders) {
      const QFileInfo page(QDir(folder), name + QStringLiteral(".html"));
      if (page.isFile()) return page.absoluteFilePath();
    }
  }
  return {};
}

bool THelpOpener::Open(const QString& context) const {
  const QString page = PageOf(context);
  return !page.isEmpty() && FOpen(QUrl::fromLocalFile(page));
}

void THelpOpener::BindF1(QWidget* window, std::function<QString()> context) const {
  // The window is the shortcut's parent and deletes it. The handler holds a copy of this opener,
  // which may therefore go first.
  auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1), window);
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, window,
                   [opener = *this, context = std::move(context)] { opener.Open(context()); });
}

}  // namespace pakton
