#pragma once
// The logo page's dialogs "Effekte" and "Farben und Sättigung", each with a preview of the
// picture before and after, behind an interface so a test can answer them.

#include <QDialog>
#include <QImage>

#include <optional>

#include "editor/LogoPixels.h"

class QLabel;
class QListWidget;
class QGridLayout;
class QSlider;

namespace pakton {

class TLogoDialogs {
public:
  virtual ~TLogoDialogs() = default;
  // The effect chosen for picture; nullopt when cancelled.
  virtual std::optional<TLogoEffect> ChooseEffect(const QImage& picture) = 0;
  virtual std::optional<TColorAdjustment> AdjustColors(const QImage& picture) = 0;
};

class TQtLogoDialogs final : public TLogoDialogs {
public:
  explicit TQtLogoDialogs(QWidget* parent = nullptr) : FParent(parent) {}
  std::optional<TLogoEffect> ChooseEffect(const QImage& picture) override;
  std::optional<TColorAdjustment> AdjustColors(const QImage& picture) override;

private:
  QWidget* FParent;
};

// Two previews side by side: the picture as it is and as it would become.
class TBeforeAfter : public QWidget {
  Q_OBJECT
public:
  TBeforeAfter(const QImage& picture, QWidget* parent = nullptr);
  const TLogoPixels& Sample() const { return FSample; }
  void ShowAfter(const TLogoPixels& after);

private:
  TLogoPixels FSample;  // the picture made small, so previews follow the controls at once
  QLabel* imgBefore;
  QLabel* imgAfter;
};

class TfrmEffects : public QDialog {
  Q_OBJECT
public:
  TfrmEffects(const QImage& picture, QWidget* parent = nullptr);
  TLogoEffect Effect() const;

private:
  TBeforeAfter* FPreview;
  QListWidget* lbEffekte;
};

class TfrmColors : public QDialog {
  Q_OBJECT
public:
  TfrmColors(const QImage& picture, QWidget* parent = nullptr);
  TColorAdjustment Adjustment() const;

private:
  QSlider* AddSlider(const QString& name, const QString& caption, int low, int high);
  void UpdatePreview();

  TBeforeAfter* FPreview;
  QSlider* tbFarbton;
  QSlider* tbSaettigung;
  QSlider* tbHelligkeit;
  QSlider* tbKontrast;
  QGridLayout* FGrid;
};

}  // namespace pakton
