/*
 * Turns drops, Delete and double clicks on the list into signals and leaves the entries alone.
 * Drag enter and move apply the same test as the drop itself, so the cursor offers only what
 * dropEvent takes.
 */
#include "creator/FileListView.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace pakton {

namespace {

// URLs that are not local files are left out, so a mixed drop yields just its local paths.
QStringList LocalPaths(const QMimeData* data) {
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  return paths;
}

template <class TEvent>
void OfferLink(TEvent* event) {
  if (LocalPaths(event->mimeData()).isEmpty()) return event->ignore();
  event->setDropAction(Qt::LinkAction);
  event->accept();
}

}  // namespace

TFileListView::TFileListView(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("lvFiles"));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  setUniformItemSizes(true);
}

void TFileListView::dragEnterEvent(QDragEnterEvent* event) { OfferLink(event); }

void TFileListView::dragMoveEvent(QDragMoveEvent* event) { OfferLink(event); }

// The base class is not called, so the view inserts no items itself; the receiver of PathsDropped
// decides what is listed.
void TFileListView::dropEvent(QDropEvent* event) {
  const QStringList paths = LocalPaths(event->mimeData());
  if (paths.isEmpty()) return event->ignore();
  event->setDropAction(Qt::LinkAction);
  event->accept();
  emit PathsDropped(paths);
}

void TFileListView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) return emit DeletePressed();
  QListWidget::keyPressEvent(event);
}

void TFileListView::mouseDoubleClickEvent(QMouseEvent*) { emit DoubleClicked(); }

}  // namespace pakton
