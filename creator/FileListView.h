#pragma once
// The list of files: a drop target for files and folders (offering a link, so nothing is
// moved), Delete and double click passed on to the page.

#include <QListWidget>

namespace pakton {

class TFileListView : public QListWidget {
  Q_OBJECT
public:
  explicit TFileListView(QWidget* parent = nullptr);

signals:
  void PathsDropped(const QStringList& paths);
  void DeletePressed();
  void DoubleClicked();

protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace pakton
