/*
 * Runs an external viewer on one theme at a time. While it runs, a filter on the whole application
 * watches for a mouse press in the program's window. Start, that filter and the destructor all end
 * a viewer through Stop, which drops both the filter and the process.
 */
#include "gui/ViewerPreview.h"

#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QWidget>

#include "gui/Processes.h"

namespace pakton {

TViewerPreview::TViewerPreview(TProcessStarter& starter, QString viewer, QWidget* window)
    : QObject(window), FStarter(starter), FViewer(std::move(viewer)), FWindow(window) {}

TViewerPreview::~TViewerPreview() { Stop(); }

bool TViewerPreview::Start(const QString& themeFile) {
  if (!QFileInfo(FViewer).isExecutable()) return false;
  Stop();
  FProcess = FStarter.Start(FViewer, {QStringLiteral("/th"), themeFile});
  FProcess->OnFinished = [this](int) { qApp->removeEventFilter(this); };
  qApp->installEventFilter(this);
  return true;
}

bool TViewerPreview::Running() const { return FProcess && FProcess->Running(); }

void TViewerPreview::Stop() {
  if (qApp) qApp->removeEventFilter(this);
  if (Running()) FProcess->Terminate();
  FProcess.reset();
}

bool TViewerPreview::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == FWindow) Stop();
  }
  // False lets the click go on to the widget it was meant for.
  return false;
}

}  // namespace pakton
