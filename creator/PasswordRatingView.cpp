/*
 * Draws a finished rating as a group box with a vertical gauge beside three labels. The
 * constructor builds the widgets once, and Show then overwrites their contents for each new
 * rating. No rating is stored or computed here; texts, value and colour come from the struct
 * passed in.
 */
#include "creator/PasswordRatingView.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

#include "gui/QtConvert.h"

namespace pakton {

namespace {

QLabel* NewLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

}  // namespace

QString GaugeColourName(TGaugeColour colour) {
  switch (colour) {
    case TGaugeColour::gcRed: return QStringLiteral("#d01010");
    case TGaugeColour::gcLightYellow: return QStringLiteral("#f4e76e");
    case TGaugeColour::gcLightGreen: return QStringLiteral("#90e090");
    case TGaugeColour::gcGreen: return QStringLiteral("#1a8a1a");
  }
  // Reached only by a value outside the enumeration; the cases above cover each enumerator.
  return {};
}

TPasswordRatingView::TPasswordRatingView(QWidget* parent) : QGroupBox(QStringLiteral("Passwort-Bewertung"), parent) {
  setObjectName(QStringLiteral("gbBewertung"));
  auto* layout = new QGridLayout(this);
  pbpwd = new QProgressBar(this);
  pbpwd->setObjectName(QStringLiteral("pbpwd"));
  pbpwd->setOrientation(Qt::Vertical);
  // Must match the 0 to 100 range of the rating's Gauge, because QProgressBar ignores a value
  // outside its range and would keep showing the previous one.
  pbpwd->setRange(0, 100);
  pbpwd->setTextVisible(false);
  pbpwd->setFixedWidth(18);
  stBewertung = NewLabel(this, "stBewertung");
  stBewertung->setToolTip(QStringLiteral("Hier wird Ihr Passwort bewertet"));
  stBewertung->setWordWrap(true);
  stBewertung->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblSchluessellaenge = NewLabel(this, "lblSchluessellaenge");
  lblZeichen = NewLabel(this, "lblZeichen");
  // The gauge spans all three rows; the stretch on row 0 gives spare height to the wrapped rating
  // text.
  layout->addWidget(pbpwd, 0, 0, 3, 1);
  layout->addWidget(stBewertung, 0, 1);
  layout->addWidget(lblSchluessellaenge, 1, 1);
  layout->addWidget(lblZeichen, 2, 1);
  layout->setRowStretch(0, 1);
}

void TPasswordRatingView::Show(const TPasswordFieldRating& rating) {
  stBewertung->setText(ToQString(rating.RatingText));
  pbpwd->setValue(rating.Gauge);
  // The colour applies to the filled chunk alone and is set again on each call, as it changes with
  // the rating.
  pbpwd->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: %1; }")
                           .arg(GaugeColourName(rating.Colour)));
  lblSchluessellaenge->setText(ToQString(rating.KeyLengthText));
  lblZeichen->setText(ToQString(rating.LengthText));
}

}  // namespace pakton
