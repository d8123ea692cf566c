/*
 * Lets the user load, view, edit and save one logo picture. An edit computes new pixels from
 * FPicture and hands them to Change, which moves the old ones into the history, redraws and emits
 * LogoChanged with the stored form. FPicture keeps its transparency until it is flattened on
 * request; Logo flattens a copy. ShowPicture brings the view, the zoom controls and the buttons in
 * line with FPicture, so it has to follow each replacement of the picture.
 */
#include "editor/LogoPage.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

#include "editor/ColorSelector.h"
#include "editor/EditorTitle.h"
#include "editor/LogoDialogs.h"
#include "editor/LogoImage.h"
#include "editor/LogoView.h"
#include "editor/Pipette.h"
#include "editor/ThemeWriter.h"
#include "gui/FileDialogs.h"
#include "gui/MessageBoxes.h"
#include "gui/QtConvert.h"

namespace pakton {

namespace {

constexpr int kZooms[] = {25, 33, 50, 100, 200, 300, 400, 600, 1600};
// The slider runs from 5 to 1600 percent in even steps of the ratio.
constexpr int kSliderSteps = 1000;
constexpr double kSliderLow = 5, kSliderHigh = 1600;

// Exponential, so equal steps multiply the percentage by an equal factor: position 0 gives 5, 500
// gives 5 * sqrt(320) = 89, 1000 gives 1600.
int PercentOfSlider(int position) {
  return static_cast<int>(std::lround(kSliderLow * std::pow(kSliderHigh / kSliderLow, position / double(kSliderSteps))));
}
// The inverse of PercentOfSlider: 100 percent gives 1000 * ln 20 / ln 320 = 519. percent must be
// above 0 for the logarithm; below 5 the result is negative and QSlider holds it at its minimum.
int SliderOfPercent(int percent) {
  return static_cast<int>(
      std::lround(kSliderSteps * std::log(percent / kSliderLow) / std::log(kSliderHigh / kSliderLow)));
}

// The joined patterns serve as both label and pattern of the first entry, because arg replaces
// both places of %1.
QString OpenFilter() {
  QStringList patterns;
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    patterns << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
  const QString all = patterns.join(QLatin1Char(';'));
  return QStringLiteral("Bilddateien (%1)|%1|Alle Dateien (*.*)|*.*").arg(all);
}

const char* const kSaveFilter = "Windows Bitmap (BMP)|*.bmp|PNG-Grafik (PNG)|*.png";

}  // namespace

// The order matters: ShowZoom and EnableTools use the view, the zoom controls and btnUndo, so the
// view and the tools must exist before them.
TLogoPage::TLogoPage(TServices services, QWidget* parent)
    : QWidget(parent), FServices(services), imgLogoLarge(new TLogoView(this)) {
  auto* column = new QVBoxLayout(this);
  column->addWidget(BuildTools());
  imgLogoLarge->setObjectName(QStringLiteral("imgLogoLarge"));
  column->addWidget(imgLogoLarge, 1);
  ShowZoom();
  EnableTools();
}

// parent must already have its layout, since the button is added to it here.
QToolButton* TLogoPage::AddButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                                  void (TLogoPage::*action)()) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setText(text);
  button->setToolTip(hint);
  connect(button, &QToolButton::clicked, this, action);
  parent->layout()->addWidget(button);
  return button;
}

// Buttons collected in FPictureTools are the ones EnableTools switches off while there is no
// picture.
QWidget* TLogoPage::BuildTools() {
  auto* tools = new QWidget(this);
  auto* rows = new QVBoxLayout(tools);
  rows->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout, *bottom = new QHBoxLayout;
  rows->addLayout(top);
  rows->addLayout(bottom);

  auto* file = new QGroupBox(QStringLiteral("Datei"), tools);
  file->setLayout(new QHBoxLayout);
  AddButton(file, "btnLogoOeffnen", QStringLiteral("Öffnen"), QStringLiteral("Ein Bild als Logo laden"),
            &TLogoPage::OpenPicture);
  FPictureTools << AddButton(file, "btnLogoSpeichern", QStringLiteral("Speichern"),
                             QStringLiteral("Das Logo als Bilddatei speichern"), &TLogoPage::SavePicture);
  top->addWidget(file);

  auto* zoom = new QGroupBox(QStringLiteral("Zoom"), tools);
  zoom->setLayout(new QHBoxLayout);
  cbZoom = new QComboBox(zoom);
  cbZoom->setObjectName(QStringLiteral("cbZoom"));
  cbZoom->setEditable(true);
  cbZoom->setInsertPolicy(QComboBox::NoInsert);
  // Fit must stay at index 0, because ShowZoom selects it by that index.
  cbZoom->addItem(QStringLiteral("Fit"), TLogoView::kFit);
  for (const int percent : kZooms) cbZoom->addItem(QStringLiteral("%1 %").arg(percent), percent);
  cbZoom->setToolTip(QStringLiteral("Vergrößerung der Ansicht"));
  // Works on the text, not on the item's data: "33 %" loses its sign and blanks and gives 33,
  // while text that is no number, such as "Fit", means kFit. Numbers are held within 1 to 1600.
  connect(cbZoom, &QComboBox::textActivated, this, [this](const QString& text) {
    bool number = false;
    const int percent = QString(text).remove(QLatin1Char('%')).trimmed().toInt(&number);
    SetZoom(number ? std::clamp(percent, 1, static_cast<int>(kSliderHigh)) : TLogoView::kFit);
  });
  tbZoom = new QSlider(Qt::Horizontal, zoom);
  tbZoom->setObjectName(QStringLiteral("tbZoom"));
  tbZoom->setRange(0, kSliderSteps);
  tbZoom->setMinimumWidth(120);
  tbZoom->setToolTip(QStringLiteral("Vergrößerung der Ansicht"));
  connect(tbZoom, &QSlider::valueChanged, this, [this](int position) { SetZoom(PercentOfSlider(position)); });
  zoom->layout()->addWidget(cbZoom);
  zoom->layout()->addWidget(tbZoom);
  top->addWidget(zoom);

  auto* background = new QGroupBox(QStringLiteral("Hintergrund"), tools);
  background->setLayout(new QHBoxLayout);
  selHintergrund = new TColorSelector(FServices.Colors, QStringLiteral("Farbe Hintergrund"), background);
  selHintergrund->setObjectName(QStringLiteral("selHintergrund"));
  selHintergrund->setToolTip(QStringLiteral("Farbe Hintergrund: Klick legt das Bild auf diese Farbe"));
  selHintergrund->setPopupMode(QToolButton::MenuButtonPopup);
  // Without this policy Qt does not emit customContextMenuRequested, which is connected below.
  selHintergrund->setContextMenuPolicy(Qt::CustomContextMenu);
  // Set before ColorChanged is connected: the handler calls ShowPicture, which reaches btnUndo
  // through EnableTools, and that button is not made yet.
  selHintergrund->SetColor(0xFFFFFF);
  // The colour shows in the stored logo only through transparent parts, so with an opaque picture
  // the view is refreshed but no change is reported.
  connect(selHintergrund, &TColorSelector::ColorChanged, this, [this] {
    ShowPicture();
    if (HasTransparency(FPicture)) emit LogoChanged(Logo());
  });
  connect(selHintergrund, &TColorSelector::Chosen, this, &TLogoPage::FlattenOntoBackground);
  connect(selHintergrund, &QToolButton::clicked, this, &TLogoPage::FlattenOntoBackground);
  connect(selHintergrund, &QWidget::customContextMenuRequested, this, &TLogoPage::FlattenOntoBackground);
  btnPipetteLogo = new TPipetteButton(background);
  btnPipetteLogo->setObjectName(QStringLiteral("btnPipetteLogo"));
  connect(btnPipetteLogo, &TPipetteButton::Pressed, this, [this] {
    FServices.Pipette.Start(btnPipetteLogo, [this](TColor color) { SetBackground(color); });
  });
  background->layout()->addWidget(selHintergrund);
  background->layout()->addWidget(btnPipetteLogo);
  top->addWidget(background);
  top->addStretch();

  auto* edit = new QGroupBox(QStringLiteral("Bearbeiten"), tools);
  edit->setLayout(new QHBoxLayout);
  // Also kept in a member, as is btnEffekte, because OpenPicture switches these two off on their
  // own.
  FPictureTools << (btnGrafikAnpassen = AddButton(edit, "btnGrafikAnpassen", QStringLiteral("Grafik anpassen"),
                             QStringLiteral("Das Bild in die Größe des Logo-Felds bringen (Lanczos-3)"),
                             &TLogoPage::FitToBox));
  // Left out of FPictureTools, since its state depends on the history and not on the picture.
  btnUndo = AddButton(edit, "btnUndo", QStringLiteral("Undo"), QStringLiteral("Den letzten Schritt zurücknehmen"),
                      &TLogoPage::Undo);
  FPictureTools << AddButton(edit, "btnGraustufen", QStringLiteral("Graustufenbild"),
                             QStringLiteral("Das Bild in Graustufen umwandeln"), &TLogoPage::MakeGreyscale)
                << (btnEffekte = AddButton(edit, "btnEffekte", QStringLiteral("Effekte"),
                                           QStringLiteral("Einen Effekt anwenden"), &TLogoPage::ChooseEffect))
                << AddButton(edit, "btnFarbenSaettigung", QStringLiteral("Farben und Sättigung"),
                             QStringLiteral("Farbton, Sättigung, Helligkeit und Kontrast ändern"),
                             &TLogoPage::AdjustColors)
                << AddButton(edit, "btnHorizontalSpiegeln", QStringLiteral("Horizontal spiegeln"),
                             QStringLiteral("Links und rechts tauschen"), &TLogoPage::FlipHorizontally)
                << AddButton(edit, "btnVertikalSpiegeln", QStringLiteral("Vertikal spiegeln"),
                             QStringLiteral("Oben und unten tauschen"), &TLogoPage::FlipVertically);
  bottom->addWidget(edit);
  bottom->addStretch();
  return tools;
}

// Worked out anew on each call, flattening and, if needed, resampling included, so it costs time
// on large pictures. An empty FPicture becomes a null QImage, which StoredLogo passes through.
QImage TLogoPage::Logo() const { return StoredLogo(ToQImage(FPicture), Background()); }

// A null logo empties the page and so disables the picture tools. SetZoom still acts on the old
// picture; ShowPicture then refreshes the zoom display for the new one.
void TLogoPage::SetLogo(const QImage& logo) {
  FPicture = ToLogoPixels(logo);
  FHistory.Clear();
  SetZoom(TLogoView::kFit);
  ShowPicture();
}

void TLogoPage::SetBackground(TColor color) { selHintergrund->SetColor(color); }

TColor TLogoPage::Background() const { return selHintergrund->Color(); }

void TLogoPage::OpenPicture() {
  const auto file = FServices.Files.OpenFile(QStringLiteral("Bilddatei öffnen"), FImageName, OpenFilter());
  if (!file) return;
  QImageReader reader(*file);
  const QImage picture = reader.read();
  // FPicture, the history and FImageName stay as they are on a failed read. The two buttons come
  // back with the next ShowPicture, whose EnableTools sets the whole list again.
  if (picture.isNull()) {
    // The logo stays; what needs a readable picture waits for one.
    for (QToolButton* tool : {btnGrafikAnpassen, btnEffekte}) tool->setEnabled(false);
    FServices.Boxes.Show(QStringLiteral("Das Bild kann nicht geöffnet werden: ") + reader.errorString(), EditorTitle(),
                         TBoxIcon::biError);
    return;
  }
  // Set after the read has succeeded; the next open or save dialog is given this name.
  FImageName = *file;
  // Never larger than the stub can show, so every step works on what will be stored.
  TLogoPixels pixels = ToLogoPixels(picture);
  if (const TPixelSize size = LimitedSize({pixels.Width, pixels.Height}); size.Width != pixels.Width)
    pixels = ResampleLanczos3(pixels, size.Width, size.Height);
  // SetLogo clears the history, so Undo cannot bring back the picture from before the opening.
  SetLogo(ToQImage(pixels));
  emit LogoChanged(Logo());
}

// The suffix of the chosen file decides the format, not the filter: "png" in upper or lower case
// gives a PNG, anything else is written as a bitmap.
void TLogoPage::SavePicture() {
  if (FPicture.Empty()) return;
  const auto file = FServices.Files.SaveFile(QStringLiteral("Bilddatei speichern"), FImageName,
                                             QString::fromUtf8(kSaveFilter), QStringLiteral("bmp"));
  if (!file) return;
  try {
    // A PNG picture keeps its transparency; a bitmap is stored as the theme stores it.
    if (QFileInfo(*file).suffix().compare(QStringLiteral("png"), Qt::CaseInsensitive) == 0)
      WritePicture(ToQImage(FPicture), "PNG", ToPath(*file));
    else
      WritePicture(Logo(), "BMP", ToPath(*file));
    // Not reached when WritePicture throws, so a failed save keeps the former name.
    FImageName = *file;
  } catch (const std::exception& error) {
    FServices.Boxes.Show(ToQString(error.what()), EditorTitle(), TBoxIcon::biError);
  }
}

// The box is asked for its size at each call, so a changed layout counts at once; without a box
// function nothing happens. Small pictures are enlarged too: 100 x 50 in a box of 400 x 300
// becomes 400 x 200.
void TLogoPage::FitToBox() {
  if (FPicture.Empty() || !FLogoBox) return;
  const TPixelSize size = FittedSize({FPicture.Width, FPicture.Height}, FLogoBox());
  // Already at the fitted size: returning here avoids an undo step that changes nothing.
  if (size.Width == FPicture.Width && size.Height == FPicture.Height) return;
  Change(ResampleLanczos3(FPicture, size.Width, size.Height));
}

// Does not go through Change, which would push the picture being undone onto the history again.
void TLogoPage::Undo() {
  auto before = FHistory.Undo();
  if (!before) return;
  FPicture = std::move(*before);
  ShowPicture();
  emit LogoChanged(Logo());
}

void TLogoPage::MakeGreyscale() {
  if (!FPicture.Empty()) Change(Greyscale(FPicture));
}

void TLogoPage::FlipHorizontally() {
  if (!FPicture.Empty()) Change(FlippedHorizontally(FPicture));
}

void TLogoPage::FlipVertically() {
  if (!FPicture.Empty()) Change(FlippedVertically(FPicture));
}

void TLogoPage::ChooseEffect() {
  if (FPicture.Empty()) return;
  // The dialog returns just the choice; the effect is applied here to the full picture. Cancelling
  // gives nullopt and leaves no undo step.
  if (const auto effect = FServices.Dialogs.ChooseEffect(ToQImage(FPicture))) Change(WithEffect(FPicture, *effect));
}

void TLogoPage::AdjustColors() {
  if (FPicture.Empty()) return;
  if (const auto adjustment = FServices.Dialogs.AdjustColors(ToQImage(FPicture)))
    Change(Adjusted(FPicture, *adjustment));
}

// Several signals of the colour button lead here. Once flattened, the picture has no transparency
// left, so a second call for the same gesture adds no further undo step; an empty picture is
// skipped likewise.
void TLogoPage::FlattenOntoBackground() {
  if (HasTransparency(FPicture)) Change(Flattened(FPicture, Background()));
}

// changed comes by value and is complete before the body runs, so callers may compute it from
// FPicture.
void TLogoPage::Change(TLogoPixels changed) {
  // After this move FPicture may have lost its pixels while its sizes remain, so nothing may read
  // it before the next line has replaced it.
  FHistory.Push(std::move(FPicture));
  FPicture = std::move(changed);
  ShowPicture();
  emit LogoChanged(Logo());
}

// The combo box and the slider both end here. The view is set first, because ShowZoom reads the
// zoom back from it.
void TLogoPage::SetZoom(int zoom) {
  imgLogoLarge->SetZoom(zoom);
  ShowZoom();
}

// The view gets the picture with its transparency and the background colour separately; FPicture
// is not altered.
void TLogoPage::ShowPicture() {
  imgLogoLarge->SetBackground(ToQColor(Background()));
  imgLogoLarge->SetPicture(ToQImage(FPicture));
  ShowZoom();
  EnableTools();
}

void TLogoPage::ShowZoom() {
  // Without the blocker setValue would come back through valueChanged into SetZoom and replace the
  // zoom by the slider's rounded one: 1000 percent lands on position 919, which reads as 1003, and
  // fitting would turn into a fixed percentage.
  const QSignalBlocker quiet(tbZoom);
  // At least 1, as SliderOfPercent takes a logarithm. The slider follows ShownPercent even in fit
  // mode, while the combo box then says "Fit".
  tbZoom->setValue(SliderOfPercent(std::max(1, imgLogoLarge->ShownPercent())));
  if (imgLogoLarge->Zoom() == TLogoView::kFit) cbZoom->setCurrentIndex(0);
  else cbZoom->setEditText(QStringLiteral("%1 %").arg(imgLogoLarge->Zoom()));
}

void TLogoPage::EnableTools() {
  for (QToolButton* tool : FPictureTools) tool->setEnabled(!FPicture.Empty());
  btnUndo->setEnabled(FHistory.CanUndo());
}

}  // namespace pakton
