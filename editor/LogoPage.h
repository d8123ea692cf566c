#pragma once
// The page "Logo": the logo picture shown large, opened from a picture file and saved as a
// Windows bitmap.

#include <QImage>
#include <QWidget>

class QLabel;

namespace pakton {

class TFileDialogs;
class TMessageBoxes;

class TLogoPage : public QWidget {
  Q_OBJECT
public:
  TLogoPage(TMessageBoxes& boxes, TFileDialogs& files, QWidget* parent = nullptr);

  const QImage& Logo() const { return FLogo; }
  // Shows logo without reporting a change.
  void SetLogo(const QImage& logo);
  // Transparent parts of opened pictures take this colour.
  void SetBackground(const QColor& color) { FBackground = color; }

  void OpenPicture();
  void SavePicture();

signals:
  // The user opened another picture.
  void LogoChanged(const QImage& logo);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void ShowLogo();

  TMessageBoxes& FBoxes;
  TFileDialogs& FFiles;
  QImage FLogo;
  QColor FBackground = Qt::white;
  QLabel* imgLogoLarge;
};

// picture laid on a layer of background and flattened: transparent parts take its colour.
QImage Flattened(const QImage& picture, const QColor& background);

}  // namespace pakton
