/*
 * Shows a picture in a scroll area through an inner canvas widget that paints it centred over a
 * background colour. Picture, zoom and view size all feed into Relayout, which settles the scale
 * and the canvas size that paintEvent then works from. A change of colour only needs a repaint.
 */
#include "editor/LogoView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pakton {

class TLogoView::TCanvas : public QWidget {
public:
  using QWidget::QWidget;
  QImage Picture;
  QColor Background = Qt::white;
  double Scale = 1.0;

  // Keeps each side at least 1 pixel: 300 x 2 at 10 percent gives 30 x 1, not 30 x 0.
  QSize Shown() const {
    if (Picture.isNull()) return {};
    return {std::max(1, static_cast<int>(std::lround(Picture.width() * Scale))),
            std::max(1, static_cast<int>(std::lround(Picture.height() * Scale)))};
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (Picture.isNull()) {
      painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Kein Logo"));
      return;
    }
    const QRect target(QPoint((width() - Shown().width()) / 2, (height() - Shown().height()) / 2), Shown());
    painter.fillRect(target, Background);
    // Enlarged pixels stay sharp; made smaller, the picture is smoothed.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, Scale < 1.0);
    painter.drawImage(target, Picture);
  }
};

TLogoView::TLogoView(QWidget* parent) : QScrollArea(parent), FCanvas(new TCanvas) {
  setAlignment(Qt::AlignCenter);
  setWidget(FCanvas);
  setWidgetResizable(false);
  Relayout();
}

void TLogoView::SetPicture(const QImage& picture) {
  FCanvas->Picture = picture;
  Relayout();
}

void TLogoView::SetBackground(const QColor& color) {
  FCanvas->Background = color;
  FCanvas->update();
}

void TLogoView::SetZoom(int zoom) {
  FZoom = std::max(0, zoom);
  Relayout();
}

int TLogoView::ShownPercent() const { return static_cast<int>(std::lround(FCanvas->Scale * 100)); }

void TLogoView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  Relayout();
}

void TLogoView::Relayout() {
  const QImage& picture = FCanvas->Picture;
  if (picture.isNull()) {
    FCanvas->resize(viewport()->size());
    FCanvas->update();
    return;
  }
  const QSize room = viewport()->size();
  // Fitting takes the smaller ratio so both sides fit: 400 x 100 in a 200 x 200 viewport gives
  // min(0.5, 2.0) = 0.5.
  FCanvas->Scale = FZoom != kFit ? FZoom / 100.0
                                 : std::min(static_cast<double>(room.width()) / picture.width(),
                                            static_cast<double>(room.height()) / picture.height());
  // At least as large as the viewport, which gives paintEvent the room to centre a smaller
  // picture.
  FCanvas->resize(FCanvas->Shown().expandedTo(room));
  FCanvas->update();
}

}  // namespace pakton
