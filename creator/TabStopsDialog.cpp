/*
 * Edits a private copy of the tab stops, so cancelling leaves the caller's list as it was.
 * Positions are kept in pixels and shown in centimetres. FStops stays sorted, and ShowStops
 * rebuilds the list from it after each change, so row n of the list is always FStops[n];
 * RemoveSelected depends on that.
 */
#include "creator/TabStopsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cmath>

namespace pakton {

namespace {

// 96 pixels to the inch and 2.54 cm to the inch: about 37.8 pixels per centimetre.
constexpr double kPixelsPerCentimetre = 96.0 / 2.54;

struct TKindName {
  QTextOption::TabType Type;
  const char* Name;
};
// The combo box is filled in this order and AddStop uses its index to look up the type here, so
// both must stay in step.
constexpr std::array<TKindName, 4> kKinds{{{QTextOption::LeftTab, "Links"},
                                            {QTextOption::CenterTab, "Zentriert"},
                                            {QTextOption::RightTab, "Rechts"},
                                            {QTextOption::DelimiterTab, "Dezimal"}}};

QString KindName(QTextOption::TabType type) {
  for (const TKindName& kind : kKinds)
    if (kind.Type == type) return QString::fromUtf8(kind.Name);
  return {};
}

}  // namespace

TTabStopsDialog::TTabStopsDialog(const QList<QTextOption::Tab>& stops, QWidget* parent)
    : QDialog(parent), FStops(stops) {
  setObjectName(QStringLiteral("dlgTabstopps"));
  setWindowTitle(QStringLiteral("Tabstopps"));
  auto* grid = new QGridLayout(this);
  lbStops = new QListWidget(this);
  lbStops->setObjectName(QStringLiteral("lbStops"));
  edtPosition = new QDoubleSpinBox(this);
  edtPosition->setObjectName(QStringLiteral("edtPosition"));
  // In centimetres, with two decimals as in the list.
  edtPosition->setRange(0.0, 50.0);
  edtPosition->setDecimals(2);
  edtPosition->setSingleStep(0.25);
  edtPosition->setSuffix(QStringLiteral(" cm"));
  cbKind = new QComboBox(this);
  cbKind->setObjectName(QStringLiteral("cbKind"));
  for (const TKindName& kind : kKinds) cbKind->addItem(QString::fromUtf8(kind.Name));
  auto* btnSetzen = new QPushButton(QStringLiteral("Setzen"), this);
  auto* btnLoeschen = new QPushButton(QStringLiteral("Löschen"), this);
  auto* btnAlle = new QPushButton(QStringLiteral("Alle löschen"), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  grid->addWidget(new QLabel(QStringLiteral("Position:"), this), 0, 0);
  grid->addWidget(edtPosition, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Ausrichtung:"), this), 1, 0);
  grid->addWidget(cbKind, 1, 1);
  // The list spans rows 2 to 4, leaving row 5 to the dialog buttons.
  grid->addWidget(lbStops, 2, 0, 3, 2);
  grid->addWidget(btnSetzen, 0, 2);
  grid->addWidget(btnLoeschen, 1, 2);
  grid->addWidget(btnAlle, 2, 2, Qt::AlignTop);
  grid->addWidget(buttons, 5, 0, 1, 3);
  connect(btnSetzen, &QPushButton::clicked, this, &TTabStopsDialog::AddStop);
  connect(btnLoeschen, &QPushButton::clicked, this, &TTabStopsDialog::RemoveSelected);
  // Clears only the copy; the caller sees it once the dialog is accepted and Stops is read.
  connect(btnAlle, &QPushButton::clicked, this, [this] {
    FStops.clear();
    ShowStops();
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The caller's list may come in any order.
  std::sort(FStops.begin(), FStops.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
  ShowStops();
}

void TTabStopsDialog::AddStop() {
  // Whole twips (15 to the pixel), so that the stop survives the file as it is shown.
  const double pixels = std::round(edtPosition->value() * kPixelsPerCentimetre * 15.0) / 15.0;
  // With no current entry the index is -1, which max turns into the first kind, "Links".
  const QTextOption::TabType type = kKinds[static_cast<size_t>(std::max(cbKind->currentIndex(), 0))].Type;
  // A decimal stop aligns at the comma, the German decimal sign; the other kinds need no
  // delimiter.
  const QChar delimiter = type == QTextOption::DelimiterTab ? QLatin1Char(',') : QChar();
  // Computed positions are compared with a tolerance. One twip is about 0.067 pixels, so 0.01
  // never merges two different twips.
  FStops.removeIf([pixels](const QTextOption::Tab& stop) { return std::abs(stop.position - pixels) < 0.01; });
  FStops.append(QTextOption::Tab(pixels, type, delimiter));
  std::sort(FStops.begin(), FStops.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
  ShowStops();
}

void TTabStopsDialog::RemoveSelected() {
  const int row = lbStops->currentRow();
  // The row is -1 when nothing is selected.
  if (row < 0 || row >= FStops.size()) return;
  FStops.removeAt(row);
  ShowStops();
}

void TTabStopsDialog::ShowStops() {
  lbStops->clear();
  for (const QTextOption::Tab& stop : FStops)
    lbStops->addItem(QStringLiteral("%1 cm  %2")
                         .arg(QLocale(QLocale::German).toString(stop.position / kPixelsPerCentimetre, 'f', 2), KindName(stop.type)));
}

}  // namespace pakton
