#pragma once
// The page "Logo": the logo picture shown large, opened from any picture file Qt reads and
// saved as a Windows bitmap or PNG picture; fitted into the logo box, made grey, mirrored,
// given an effect or new colours, laid on its background colour; ten steps of undo.
// Transparent parts take the background colour wherever the logo is used; "Farbe
// Hintergrund" makes that for good.

#include <QImage>
#include <QWidget>

#include <functional>

#include "editor/LogoPixels.h"
#include "editor/UndoHistory.h"

class QComboBox;
class QSlider;
class QToolButton;

namespace pakton {

class TColorDialogs;
class TColorSelector;
class TFileDialogs;
class TLogoDialogs;
class TLogoView;
class TMessageBoxes;
class TPipette;
class TPipetteButton;

class TLogoPage : public QWidget {
  Q_OBJECT
public:
  struct TServices {
    TMessageBoxes& Boxes;
    TFileDialogs& Files;
    TColorDialogs& Colors;
    TLogoDialogs& Dialogs;
    TPipette& Pipette;
  };

  TLogoPage(TServices services, QWidget* parent = nullptr);

  // The logo as it is stored and shown in the mock-up: opaque, at most 4096 x 4096; null
  // when there is none.
  QImage Logo() const;
  // Shows logo as the theme's, without reporting a change; the undo list is cleared.
  void SetLogo(const QImage& logo);
  // The colour transparent parts take; from the left-button colour too.
  void SetBackground(TColor color);
  TColor Background() const;
  // The logo box's size, for fitting.
  void SetLogoBox(std::function<TPixelSize()> box) { FLogoBox = std::move(box); }

  void OpenPicture();
  void SavePicture();
  void FitToBox();
  void Undo();
  void MakeGreyscale();
  void FlipHorizontally();
  void FlipVertically();
  void ChooseEffect();
  void AdjustColors();
  // Lays the picture on its background colour and merges the two.
  void FlattenOntoBackground();
  // A percentage, or 0 to fit the view.
  void SetZoom(int zoom);
  size_t UndoSteps() const { return FHistory.Count(); }

signals:
  // The stored logo changed by the user's doing.
  void LogoChanged(const QImage& logo);

private:
  QWidget* BuildTools();
  QToolButton* AddButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                         void (TLogoPage::*action)());
  // Replaces the picture with changed, keeping the old one for undo.
  void Change(TLogoPixels changed);
  void ShowPicture();
  void EnableTools();
  void ShowZoom();

  TServices FServices;
  TLogoPixels FPicture;
  TUndoHistory<TLogoPixels> FHistory;
  std::function<TPixelSize()> FLogoBox;
  QString FImageName;  // the picture file last opened or saved
  TLogoView* imgLogoLarge;
  QComboBox* cbZoom = nullptr;
  QSlider* tbZoom = nullptr;
  TColorSelector* selHintergrund = nullptr;
  TPipetteButton* btnPipetteLogo = nullptr;
  QList<QToolButton*> FPictureTools;  // useful only with a picture
  QToolButton* btnUndo = nullptr;
  QToolButton* btnGrafikAnpassen = nullptr;
  QToolButton* btnEffekte = nullptr;
};

}  // namespace pakton
