#pragma once
// The mock-up of the package window at the stub's design size, drawn by the shared mock-up
// painter from the theme being edited, with placeholders where the stub would show nothing
// clickable, and the selection frame. With the position tool it moves and resizes the
// selection; with the other tools it reports the element released on.

#include <QImage>
#include <QWidget>

#include "editor/EditorTools.h"
#include "editor/Handles.h"
#include "gui/MockupPainter.h"

namespace pakton {

class TThemeDocument;

class TMockupView : public QWidget {
  Q_OBJECT
public:
  TMockupView(TThemeDocument& document, TStretchHandle& handle, QWidget* parent = nullptr);

  void SetTool(TEditorTool tool);
  void SetLogo(const QImage& logo);
  const QImage& Logo() const { return FLogo; }

  // The window point of an element's middle (the caption bar's: its left part; the
  // background's: a place no element covers).
  QPoint CentreOf(TWindowElement element) const;
  // The window as the stub shows it, without the selection and the placeholders, drawn at
  // the design size and resampled to size with Lanczos-3.
  QImage RenderPlain(const QSize& size) const;

  QSize sizeHint() const override;

signals:
  // The selection frame moved or resized its elements; first: the first one's bounds.
  void SelectionChanged(const TRect& first);
  // With a tool other than the position tool, a mouse button was released on element.
  void ElementReleased(TWindowElement element, TMouseButton button, bool ctrl);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  TMockupContent Content() const;
  void PaintPlaceholders(QPainter& painter) const;
  void PaintFrame(QPainter& painter) const;
  void PressWithPositionTool(TWindowElement element, TPoint at, bool ctrl);
  void ReportSelection();
  void UpdateCursor(TPoint at);
  // A window point in the panel's coordinates.
  static TPoint PanelPoint(const QPoint& point);

  TThemeDocument& FDocument;
  TStretchHandle& FHandle;
  TEditorTool FTool = TEditorTool::etPosition;
  QImage FLogo;
};

}  // namespace pakton
