#pragma once
// The user help: one HTML page per context ("docs/help/<context>.html"), opened in the
// desktop's browser from help buttons and F1.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

namespace pakton {

class THelpOpener {
public:
  using TUrlOpener = std::function<bool(const QUrl&)>;

  // folders are searched in order for the pages; open defaults to the desktop's browser.
  explicit THelpOpener(QStringList folders = DefaultFolders(), TUrlOpener open = {});

  // Next to an installed program ("../share/velmora-pakton/help"), beside it ("help"), and the
  // sources' "docs/help" for a program run from its build folder.
  static QStringList DefaultFolders();

  // The page of a context, or the index page when the context has none; empty when neither
  // exists.
  QString PageOf(const QString& context) const;
  // False when there is no page or it could not be opened.
  bool Open(const QString& context) const;
  // F1 in window (and its children) opens the page of the context the function names then.
  void BindF1(QWidget* window, std::function<QString()> context) const;

private:
  QStringList FFolders;
  TUrlOpener FOpen;
};

}  // namespace pakton
