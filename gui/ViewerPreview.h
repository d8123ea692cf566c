#pragma once
// The theme preview: the viewer started on a saved theme file with "/th", without blocking
// the program; it is ended when the user clicks into the program's window or the program closes.

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

namespace pakton {

class TProcessStarter;
class TStartedProcess;

class TViewerPreview : public QObject {
  Q_OBJECT
public:
  TViewerPreview(TProcessStarter& starter, QString viewer, QWidget* window);
  ~TViewerPreview() override;

  // Starts the viewer on themeFile, ending one still running; false when the viewer program
  // does not exist.
  bool Start(const QString& themeFile);
  bool Running() const;
  // Ends a running viewer.
  void Stop();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TProcessStarter& FStarter;
  QString FViewer;
  QWidget* FWindow;
  std::unique_ptr<TStartedProcess> FProcess;
};

}  // namespace pakton
