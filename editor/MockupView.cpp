/*
 * Paints the theme's window from the document and turns mouse and keyboard input into changes of
 * the selection or into signals. With the position tool, a press selects elements or takes hold of
 * the frame, moves drag it, and the release ends the drag; the shared stretch handle does the
 * actual moving and sizing. With other tools, only the release counts, and it is reported with the
 * element under it. Two coordinate systems meet here: painting and hit tests use window points,
 * while element bounds and the handle use panel points that start below the caption bar.
 */
#include "editor/MockupView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "editor/PreviewPicture.h"
#include "editor/ThemeDocument.h"
#include "gui/QtConvert.h"
#include "platform/Text.h"

namespace pakton {

namespace {

using enum TWindowElement;

constexpr int kCaptionHeight = kDesignWindow.CaptionHeight;

// Shifts panel coordinates down by the caption height; PanelPoint is the reverse. With a caption
// of 20, a top of 5 would be painted at 25, and a click at 25 would become 5 again.
QRect WindowRect(const TRect& r) { return {r.Left, r.Top + kCaptionHeight, r.Width, r.Height}; }

Qt::CursorShape CursorOf(TGrab grab) {
  switch (grab) {
    case TGrab::grTopLeft:
    case TGrab::grBottomRight: return Qt::SizeFDiagCursor;
    case TGrab::grTopRight:
    case TGrab::grBottomLeft: return Qt::SizeBDiagCursor;
    case TGrab::grTop:
    case TGrab::grBottom: return Qt::SizeVerCursor;
    case TGrab::grLeft:
    case TGrab::grRight: return Qt::SizeHorCursor;
    case TGrab::grMove:
    case TGrab::grNone: break;
  }
  return Qt::ArrowCursor;
}

// Tells the edges and corners from a plain move, which mousePressEvent handles through the element
// under the pointer instead.
bool IsSizing(TGrab grab) { return grab != TGrab::grNone && grab != TGrab::grMove; }

// Labels are transparent: with an empty caption the stub shows nothing there.
bool IsLabel(TWindowElement element) {
  return ElementInfo(element).Shows(efText) && !ElementInfo(element).Shows(efColor);
}

}  // namespace

// Mouse tracking delivers moves with no button held, which UpdateCursor needs to show the grab
// cursors. Strong focus lets the arrow keys and Escape arrive here.
TMockupView::TMockupView(TThemeDocument& document, TStretchHandle& handle, QWidget* parent)
    : QWidget(parent), FDocument(document), FHandle(handle) {
  setObjectName(QStringLiteral("pnlTemplateA"));
  setFixedSize(sizeHint());
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
}

QSize TMockupView::sizeHint() const { return {kDesignWindow.Width, kDesignWindow.Height}; }

void TMockupView::SetTool(TEditorTool tool) {
  FTool = tool;
  // The frame belongs to the position tool alone, so another tool drops the selection. The cursor
  // must be reset as well, since mouse moves no longer update it under the other tools.
  if (tool != TEditorTool::etPosition) FHandle.Detach();
  unsetCursor();
  update();
}

void TMockupView::SetLogo(const QImage& logo) {
  FLogo = logo;
  update();
}

// Bounds are in panel coordinates, hence the conversion for ordinary elements. The background has
// no useful middle, as other elements may cover it, so a grid with steps of 4 pixels is searched
// for a free point. If none is found, the result is the point 0, 0.
QPoint TMockupView::CentreOf(TWindowElement element) const {
  if (element == weCaptionBar) return {kDesignWindow.Width / 4, kCaptionHeight / 2};
  if (element != weBackground) return WindowRect(FDocument.Bounds(element)).center();
  // The first place, row by row, that no element covers.
  for (int y = kCaptionHeight; y < kDesignWindow.Height; y += 4)
    for (int x = 0; x < kDesignWindow.Width; x += 4)
      if (ElementAt(FDocument.Layout(), TMockupPainter::PaintOrder(), {x, y}) == weBackground) return {x, y};
  return {};
}

TMockupContent TMockupView::Content() const { return MockupContent(ToQString(FDocument.Text(weCaptionBar)), FLogo); }

// Leaves out placeholders and frame simply because paintEvent adds those itself, after the shared
// painter has run.
QImage TMockupView::RenderPlain(const QSize& size) const {
  TMockupPainter painter(FDocument.Layout());
  painter.Content = Content();
  return ResampledRender(painter, size);
}

void TMockupView::paintEvent(QPaintEvent*) {
  TMockupPainter mockup(FDocument.Layout());
  mockup.Content = Content();
  QPainter painter(this);
  mockup.Paint(painter);
  PaintPlaceholders(painter);
  PaintFrame(painter);
}

// An empty label and an empty logo box would leave nothing to click on.
void TMockupView::PaintPlaceholders(QPainter& painter) const {
  painter.save();
  QFont font = painter.font();
  font.setItalic(true);
  painter.setFont(font);
  for (const TElementInfo& info : WindowElements()) {
    if (!IsLabel(info.Element) || !IsBlankText(FDocument.Text(info.Element))) continue;
    painter.setPen(ToQColor(FDocument.TextColor(info.Element)));
    painter.drawText(WindowRect(FDocument.Bounds(info.Element)).adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignTop,
                     QString::fromUtf8(kEmptyCaptionPlaceholder.data(), static_cast<int>(kEmptyCaptionPlaceholder.size())));
  }
  if (FLogo.isNull()) {
    const QRect box = WindowRect(FDocument.Bounds(weLogo));
    painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so a box 100
    // wide is drawn as 99 to cover exactly its own 100 pixels.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("Logo"));
  }
  painter.restore();
}

void TMockupView::PaintFrame(QPainter& painter) const {
  if (FHandle.Attached().empty()) return;
  const QColor color = ToQColor(FHandle.FrameColor());
  painter.save();
  painter.setPen(QPen(color, 1, Qt::DotLine));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(WindowRect(FHandle.Frame()).adjusted(0, 0, -1, -1));
  for (const TRect& square : GrabSquares(FHandle.Frame())) painter.fillRect(WindowRect(square), color);
  painter.restore();
}

TPoint TMockupView::PanelPoint(const QPoint& point) { return {point.x(), point.y() - kCaptionHeight}; }

void TMockupView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (FTool != TEditorTool::etPosition || event->button() != Qt::LeftButton) return;
  const TPoint at = PanelPoint(event->position().toPoint());
  const TGrab grab = FHandle.GrabAt(at);
  // The grab squares come before the hit test, so an edge can be pulled even where the square lies
  // over another element.
  if (IsSizing(grab)) {
    FHandle.BeginDrag(at, grab);
    return;
  }
  const QPoint point = event->position().toPoint();
  PressWithPositionTool(ElementAt(FDocument.Layout(), TMockupPainter::PaintOrder(), {point.x(), point.y()}), at,
                        event->modifiers().testFlag(Qt::ControlModifier));
}

void TMockupView::PressWithPositionTool(TWindowElement element, TPoint at, bool ctrl) {
  switch (ToolAction(TEditorTool::etPosition, element, ctrl).Kind) {
    case TToolActionKind::akSelect:
      if (ctrl) FHandle.Add(element);
      else if (!FHandle.IsAttached(element)) FHandle.Attach(element);
      FHandle.BeginDrag(at, TGrab::grMove);
      ReportSelection();
      break;
    case TToolActionKind::akClearSelection: FHandle.Detach(); break;
    default: break;
  }
  update();
}

void TMockupView::mouseMoveEvent(QMouseEvent* event) {
  const TPoint at = PanelPoint(event->position().toPoint());
  if (!FHandle.Dragging()) {
    if (FTool == TEditorTool::etPosition) UpdateCursor(at);
    return;
  }
  // Signal and repaint follow only when DragTo returns true, which spares work on the other mouse
  // moves.
  if (FHandle.DragTo(at)) {
    ReportSelection();
    update();
  }
}

void TMockupView::mouseReleaseEvent(QMouseEvent* event) {
  if (FTool == TEditorTool::etPosition) {
    if (FHandle.Dragging()) {
      FHandle.EndDrag();
      ReportSelection();
    }
    return;
  }
  if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
  const QPoint point = event->position().toPoint();
  // Qt sends the release to the widget that was pressed even when the pointer has left it, so
  // moving off the mock-up before letting go cancels the click.
  if (!rect().contains(point)) return;
  emit ElementReleased(ElementAt(FDocument.Layout(), TMockupPainter::PaintOrder(), {point.x(), point.y()}),
                       event->button() == Qt::LeftButton ? TMouseButton::mbLeft : TMouseButton::mbRight,
                       event->modifiers().testFlag(Qt::ControlModifier));
}

void TMockupView::keyPressEvent(QKeyEvent* event) {
  TPoint delta;
  switch (event->key()) {
    case Qt::Key_Left: delta.X = -1; break;
    case Qt::Key_Right: delta.X = 1; break;
    case Qt::Key_Up: delta.Y = -1; break;
    case Qt::Key_Down: delta.Y = 1; break;
    case Qt::Key_Escape:
      FHandle.Detach();
      update();
      return;
    default: QWidget::keyPressEvent(event); return;
  }
  // With nothing selected the arrow keys go to the base class, which ignores them and so lets the
  // parent widget have them.
  if (FHandle.Attached().empty()) return QWidget::keyPressEvent(event);
  FHandle.Nudge(delta);
  ReportSelection();
  update();
}

// Of several selected elements only the first one's bounds are reported. The check is needed
// because front() on an empty selection is undefined; clearing the selection thus emits nothing.
void TMockupView::ReportSelection() {
  if (!FHandle.Attached().empty()) emit SelectionChanged(FDocument.Bounds(FHandle.Attached().front()));
}

void TMockupView::UpdateCursor(TPoint at) { setCursor(CursorOf(FHandle.GrabAt(at))); }

}  // namespace pakton
