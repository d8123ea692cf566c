#pragma once
// The logo shown large on the logo page: over its background colour, at a zoom from 1 to
// 1600 percent or fitted into the view, with scroll bars when it is larger.

#include <QImage>
#include <QScrollArea>

namespace pakton {

class TLogoView : public QScrollArea {
  Q_OBJECT
public:
  // The zoom that fits the picture into the view.
  static constexpr int kFit = 0;

  explicit TLogoView(QWidget* parent = nullptr);

  void SetPicture(const QImage& picture);
  void SetBackground(const QColor& color);
  // A percentage, or kFit.
  void SetZoom(int zoom);
  int Zoom() const { return FZoom; }
  // The percentage shown: the zoom, or what fitting chose.
  int ShownPercent() const;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  class TCanvas;
  void Relayout();

  TCanvas* FCanvas;
  int FZoom = kFit;
};

}  // namespace pakton
