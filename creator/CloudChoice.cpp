/*
 * Builds a row of radio buttons from one table and translates between the checked button and a
 * job's number. Table position, index in FChoices, grid column and TCloudService value are the
 * same number, so the conversions are plain casts and the orders must stay in step. An authorise
 * button only emits a signal naming its service; it leaves the selection as it is.
 */
#include "creator/CloudChoice.h"

#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>

#include "creator/NamedControls.h"

namespace pakton {

namespace {

// Button is null where there is nothing to authorise, and the second grid row then stays empty in
// that column.
struct TChoiceControls {
  const char* Radio;
  const char* Caption;
  const char* Button;
};

// In job-value order: none, Dropbox, Google Drive, OneDrive, HiDrive.
constexpr TChoiceControls kChoices[] = {
    {"rbCloudNone", "nein", nullptr},
    {"rbCloudDropBox", "Dropbox (150 MB)", "btnCloudDropBox"},
    {"rbCloudGoogleDrive", "Google Drive (1 GB)", "btnCloudGoogleDrive"},
    {"rbCloudOneDrive", "OneDrive (100 MB)", "btnCloudOneDrive"},
    {"rbCloudHiDrive", "HiDrive (1 GB)", "btnCloudHiDrive"},
};

}  // namespace

TCloudChoice::TCloudChoice(QWidget* parent) : QGroupBox(QStringLiteral("Cloud Upload"), parent) {
  setObjectName(QStringLiteral("rgCloud"));
  auto* layout = new QGridLayout(this);
  for (int value = 0; value < int(FChoices.size()); ++value) {
    const TChoiceControls& controls = kChoices[value];
    QRadioButton* choice = new QRadioButton(QString::fromUtf8(controls.Caption), this);
    choice->setObjectName(QString::fromLatin1(controls.Radio));
    layout->addWidget(choice, 0, value);
    FChoices[size_t(value)] = choice;
    if (!controls.Button) continue;
    QPushButton* authorise = NewButton(this, controls.Button, "Autorisieren");
    authorise->setToolTip(QStringLiteral("Bitte autorisieren Sie Pakton vor der Verwendung!"));
    layout->addWidget(authorise, 1, value, Qt::AlignLeft);
    const auto service = static_cast<TCloudService>(value);
    connect(authorise, &QPushButton::clicked, this, [this, service] { emit AuthoriseClicked(service); });
  }
  // Column 5, just past the last choice, takes the spare width and keeps the choices packed to the
  // left.
  layout->setColumnStretch(int(FChoices.size()), 1);
  FChoices[0]->setChecked(true);
}

TCloudService TCloudChoice::Service() const {
  for (size_t value = 0; value < FChoices.size(); ++value)
    if (FChoices[value]->isChecked()) return static_cast<TCloudService>(value);
  return TCloudService::csNone;
}

void TCloudChoice::SetService(int jobValue) {
  // For example, 3 checks the fourth button, while -1 and 5 both fall back to index 0.
  const bool known = jobValue >= 0 && jobValue < int(FChoices.size());
  FChoices[size_t(known ? jobValue : 0)]->setChecked(true);
}

}  // namespace pakton
