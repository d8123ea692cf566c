/*
 * Lets the user choose an effect or a colour adjustment for the logo while seeing its result on a
 * small copy. Each dialog has a TBeforeAfter, whose sample is the unchanged source for every
 * preview; a change in the list or a slider computes the picture on the right anew. The dialogs
 * return the choice, an effect or four numbers, and leave the picture they were given as it was.
 */
#include "editor/LogoDialogs.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>
#include <utility>

#include "editor/LogoImage.h"

namespace pakton {

namespace {

constexpr TPixelSize kPreviewBox{200, 150};

// The list shows these in this order and Effect uses the row as index, so row 2 is leEmboss.
const std::array<std::pair<TLogoEffect, const char*>, 6> kEffects{{
    {TLogoEffect::leBlur, "Weichzeichnen"},
    {TLogoEffect::leSharpen, "Schärfen"},
    {TLogoEffect::leEmboss, "Relief"},
    {TLogoEffect::leEdges, "Kanten hervorheben"},
    {TLogoEffect::leNegative, "Negativ"},
    {TLogoEffect::leSepia, "Sepia"},
}};

QLabel* PreviewLabel(const QString& caption, QWidget* parent, QGridLayout* grid, int column) {
  auto* title = new QLabel(caption, parent);
  auto* picture = new QLabel(parent);
  picture->setFixedSize(kPreviewBox.Width, kPreviewBox.Height);
  picture->setAlignment(Qt::AlignCenter);
  picture->setFrameShape(QFrame::StyledPanel);
  grid->addWidget(title, 0, column);
  grid->addWidget(picture, 1, column);
  return picture;
}

// The box only emits signals; these connections make OK and Abbrechen close the dialog.
QDialogButtonBox* OkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace

std::optional<TLogoEffect> TQtLogoDialogs::ChooseEffect(const QImage& picture) {
  TfrmEffects dialog(picture, FParent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Effect();
}

std::optional<TColorAdjustment> TQtLogoDialogs::AdjustColors(const QImage& picture) {
  TfrmColors dialog(picture, FParent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Adjustment();
}

TBeforeAfter::TBeforeAfter(const QImage& picture, QWidget* parent) : QWidget(parent) {
  FSample = ToLogoPixels(picture);
  // One side too long is enough for a reduction: a picture of 800 by 600 pixels is reduced, one of
  // 120 by 90 keeps its size.
  if (FSample.Width > kPreviewBox.Width || FSample.Height > kPreviewBox.Height) {
    const TPixelSize size = FittedSize({FSample.Width, FSample.Height}, kPreviewBox);
    FSample = ResampleLanczos3(FSample, size.Width, size.Height);
  }
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  imgBefore = PreviewLabel(QStringLiteral("Vorher"), this, grid, 0);
  imgAfter = PreviewLabel(QStringLiteral("Nachher"), this, grid, 1);
  grid->setRowStretch(2, 1);  // spare height below, not between caption and picture
  imgBefore->setPixmap(QPixmap::fromImage(ToQImage(FSample)));
  ShowAfter(FSample);
}

void TBeforeAfter::ShowAfter(const TLogoPixels& after) { imgAfter->setPixmap(QPixmap::fromImage(ToQImage(after))); }

TfrmEffects::TfrmEffects(const QImage& picture, QWidget* parent)
    : QDialog(parent), FPreview(new TBeforeAfter(picture, this)), lbEffekte(new QListWidget(this)) {
  setObjectName(QStringLiteral("frmEffekte"));
  setWindowTitle(QStringLiteral("Effekte"));
  lbEffekte->setObjectName(QStringLiteral("lbEffekte"));
  for (const auto& [effect, name] : kEffects) lbEffekte->addItem(QString::fromUtf8(name));
  lbEffekte->setFixedWidth(160);
  auto* row = new QHBoxLayout;
  row->addWidget(lbEffekte);
  row->addWidget(FPreview);
  auto* column = new QVBoxLayout(this);
  column->addLayout(row);
  column->addWidget(OkCancel(this));
  // Connected before setCurrentRow(0) below, so selecting the first row already fills the preview.
  connect(lbEffekte, &QListWidget::currentRowChanged, this,
          [this] { FPreview->ShowAfter(WithEffect(FPreview->Sample(), Effect())); });
  connect(lbEffekte, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  lbEffekte->setCurrentRow(0);
}

// currentRow is -1 while no row is current; max turns that into row 0, so the index stays inside
// the table.
TLogoEffect TfrmEffects::Effect() const {
  return kEffects[static_cast<size_t>(std::max(0, lbEffekte->currentRow()))].first;
}

// FGrid is created without a parent, since AddSlider fills it before the column exists; addLayout
// then hands it over to the dialog's layout.
TfrmColors::TfrmColors(const QImage& picture, QWidget* parent)
    : QDialog(parent), FPreview(new TBeforeAfter(picture, this)), FGrid(new QGridLayout) {
  setObjectName(QStringLiteral("frmFarben"));
  setWindowTitle(QStringLiteral("Farben und Sättigung"));
  tbFarbton = AddSlider(QStringLiteral("tbFarbton"), QStringLiteral("Farbton (Grad)"), -180, 180);
  tbSaettigung = AddSlider(QStringLiteral("tbSaettigung"), QStringLiteral("Sättigung (%)"), -100, 100);
  tbHelligkeit = AddSlider(QStringLiteral("tbHelligkeit"), QStringLiteral("Helligkeit (%)"), -100, 100);
  tbKontrast = AddSlider(QStringLiteral("tbKontrast"), QStringLiteral("Kontrast (%)"), -100, 100);
  auto* reset = new QPushButton(QStringLiteral("Zurücksetzen"), this);
  reset->setObjectName(QStringLiteral("btnZuruecksetzen"));
  connect(reset, &QPushButton::clicked, this, [this] {
    // Each slider that was not at 0 emits valueChanged, which also resets its number box and the
    // preview.
    for (QSlider* slider : {tbFarbton, tbSaettigung, tbHelligkeit, tbKontrast}) slider->setValue(0);
  });
  auto* buttons = OkCancel(this);
  // ResetRole triggers neither accepted nor rejected, so the dialog stays open.
  buttons->addButton(reset, QDialogButtonBox::ResetRole);
  auto* column = new QVBoxLayout(this);
  column->addWidget(FPreview);
  column->addLayout(FGrid);
  column->addWidget(buttons);
}

QSlider* TfrmColors::AddSlider(const QString& name, const QString& caption, int low, int high) {
  const int row = FGrid->rowCount();
  auto* slider = new QSlider(Qt::Horizontal, this);
  slider->setObjectName(name);
  // The ranges are set before the connections, so no signal can reach UpdatePreview while the
  // later sliders do not exist yet.
  slider->setRange(low, high);
  auto* number = new QSpinBox(this);
  number->setRange(low, high);
  // Slider and number box follow each other without an endless loop: moving the slider to 30 sets
  // the number to 30, which sets the slider to 30 again, and an unchanged value emits nothing.
  connect(slider, &QSlider::valueChanged, number, &QSpinBox::setValue);
  connect(number, &QSpinBox::valueChanged, slider, &QSlider::setValue);
  connect(slider, &QSlider::valueChanged, this, &TfrmColors::UpdatePreview);
  FGrid->addWidget(new QLabel(caption, this), row, 0);
  FGrid->addWidget(slider, row, 1);
  FGrid->addWidget(number, row, 2);
  return slider;
}

TColorAdjustment TfrmColors::Adjustment() const {
  return {tbFarbton->value(), tbSaettigung->value(), tbHelligkeit->value(), tbKontrast->value()};
}

// Starts from the sample each time, so values do not add up: a hue of 30 changed to 40 shows 40,
// not 70.
void TfrmColors::UpdatePreview() { FPreview->ShowAfter(Adjusted(FPreview->Sample(), Adjustment())); }

}  // namespace pakton
