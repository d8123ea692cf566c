/*
 * Edits the password generator's settings in place and tries them out with a test password. The
 * handlers store the new value and then call ShowSettings, because one setting can limit or
 * disable the controls of another. ShowSettings blocks the signals of the boxes and spin boxes
 * while it writes, so that this circle ends after one round. The check boxes are tied to their
 * settings through FBoxes, a list of pairs of box and bool member that AddBox fills.
 */
#include "creator/GeneratorTab.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "creator/PasswordGeneration.h"
#include "creator/NamedControls.h"
#include "creator/PasswordProposal.h"
#include "gui/QtConvert.h"

namespace pakton {

namespace {

// Ties the upper limit of the lengths to the password field, so both change together.
constexpr int kMaxLength = kPasswordFieldLength;

}  // namespace

TGeneratorTab::TGeneratorTab(TCreatorSession& session, TCreatorServices& services, QWidget* parent)
    : QWidget(parent), FSession(session), FServices(services) {
  setObjectName(QStringLiteral("tsGenerator"));
  auto* layout = new QVBoxLayout(this);
  // The handlers in this constructor hold on to this object, so the session must outlive the tab
  // and keep its generator settings in place.
  TGeneratorSettings& generator = FSession.Settings().Generator;

  auto* use = new QGroupBox(QStringLiteral("Passwortseite"), this);
  auto* useLayout = new QGridLayout(use);
  useLayout->addWidget(AddBox(use, "cbGeneratorStatus", "Passwortgenerator nutzen", &TGeneratorSettings::Status), 0, 0);
  useLayout->addWidget(
      AddBox(use, "cbEnforceSaveAs", "Generator -> Speicherndialog", &TGeneratorSettings::EnforceSaveAs), 0, 1);
  useLayout->addWidget(
      AddBox(use, "cbMinlen", "Signal bei Erreichen Mindestlänge", &TGeneratorSettings::Minlen), 1, 0);
  useLayout->addWidget(AddBox(use, "cbEquals", "Signal bei Gleichheit", &TGeneratorSettings::Equals), 1, 1);
  layout->addWidget(use);

  auto* lengths = new QGroupBox(QStringLiteral("Länge"), this);
  auto* lengthsLayout = new QFormLayout(lengths);
  // The ranges given here are only the outer limits; ShowSettings narrows those of the length and
  // the spacing to fit the other values.
  sePwdMinLength = NewSpinBox(lengths, "sePwdMinLength", 1, kMaxLength);
  sePwdLength = NewSpinBox(lengths, "sePwdLength", 1, kMaxLength);
  lengthsLayout->addRow(QStringLiteral("Mindest-Passwortlänge"), sePwdMinLength);
  lengthsLayout->addRow(QStringLiteral("Passwortlänge"), sePwdLength);
  lengthsLayout->addRow(AddBox(lengths, "cbSeperator", "Trennzeichen (-) nutzen", &TGeneratorSettings::Seperator));
  seSeperatorLength = NewSpinBox(lengths, "seSeperatorLength", 1, kMaxLength);
  lengthsLayout->addRow(QStringLiteral("Trennzeichen\nabstand"), seSeperatorLength);
  connect(sePwdMinLength, &QSpinBox::valueChanged, this, [this, &generator](int value) {
    generator.SetPwdMinLength(value);
    ShowSettings();
  });
  connect(sePwdLength, &QSpinBox::valueChanged, this, [this, &generator](int value) {
    generator.SetPwdLength(value);
    ShowSettings();
  });
  connect(seSeperatorLength, &QSpinBox::valueChanged, this, [this, &generator](int value) {
    generator.SetSeperatorlength(value);
    ShowSettings();
  });
  layout->addWidget(lengths);

  auto* characters = new QGroupBox(QStringLiteral("Zeichen"), this);
  auto* charactersLayout = new QGridLayout(characters);
  // These four are also kept as members because ShowSettings enables or disables them together;
  // the other boxes are reached through FBoxes alone.
  cbBig = AddBox(characters, "cbBig", "ABCD", &TGeneratorSettings::Big);
  cbSmall = AddBox(characters, "cbSmall", "abcd", &TGeneratorSettings::Small);
  cbNumber = AddBox(characters, "cbNumber", "1234", &TGeneratorSettings::Number);
  cbSpecial = AddBox(characters, "cbSpecial", "§$%/", &TGeneratorSettings::Special);
  int column = 0;
  for (QCheckBox* box : {cbBig, cbSmall, cbNumber, cbSpecial}) charactersLayout->addWidget(box, 0, column++);
  edtPersonal = NewLineEdit(characters, "edtPersonal");
  edtPersonal->setPlaceholderText(QStringLiteral("Eigener Zeichensatz"));
  edtPersonal->setToolTip(QStringLiteral("Eigener Zeichensatz: ersetzt die Zeichenklassen"));
  charactersLayout->addWidget(edtPersonal, 1, 0, 1, 3);
  QPushButton* suggest = NewButton(characters, "btnSuggestChars", "Zeichensatz vorschlagen (internetsicher)");
  charactersLayout->addWidget(suggest, 1, 3);
  // The refresh after each edit brings the class boxes in line, as ClassesApply is asked again.
  connect(edtPersonal, &QLineEdit::textEdited, this, [this, &generator](const QString& text) {
    generator.Personal = ToUtf8(text);
    ShowSettings();
  });
  // The suggestion replaces the user's own set; it is not added to it.
  connect(suggest, &QPushButton::clicked, this, [this, &generator] {
    generator.Personal = kSuggestedCharacterSet;
    ShowSettings();
  });
  layout->addWidget(characters);

  QPushButton* test = NewButton(this, "btnTestPassword", "Testpasswort erzeugen");
  connect(test, &QPushButton::clicked, this, &TGeneratorTab::ShowTestPassword);
  layout->addWidget(test, 0, Qt::AlignLeft);
  layout->addStretch(1);
  ShowSettings();
}

// Creates a box bound to one bool of the generator settings, given as a pointer to member, so a
// new option needs just one call. The box gets its state only from the next ShowSettings, which
// the constructor calls at its end.
QCheckBox* TGeneratorTab::AddBox(QWidget* parent, const char* name, const char* caption,
                                 bool TGeneratorSettings::*member) {
  QCheckBox* box = NewCheckBox(parent, name, caption);
  FBoxes.emplace_back(box, member);
  connect(box, &QCheckBox::toggled, this, [this, member](bool on) {
    TGeneratorSettings& generator = FSession.Settings().Generator;
    generator.*member = on;
    // Runs after the new value is stored, since it judges the settings as a whole; the refresh
    // then shows whatever it changed.
    generator.KeepOneClass();
    ShowSettings();
  });
  return box;
}

void TGeneratorTab::ShowSettings() {
  const TGeneratorSettings& generator = FSession.Settings().Generator;
  for (const auto& [box, member] : FBoxes) {
    // Keeps setChecked from running the box's handler, which would call ShowSettings again from
    // inside this loop.
    const QSignalBlocker blocker(box);
    box->setChecked(generator.*member);
  }
  // Disabling leaves the check marks alone, so the choice of classes is still there when the boxes
  // apply again.
  for (QCheckBox* box : {cbBig, cbSmall, cbNumber, cbSpecial}) box->setEnabled(generator.ClassesApply());
  // While the user types, the handler has already stored the same text, so setText is skipped; it
  // would move the cursor to the end and clear the undo history.
  if (edtPersonal->text() != ToQString(generator.Personal)) edtPersonal->setText(ToQString(generator.Personal));
  // Needed for the limits as well as the values: setMinimum and setMaximum can move a spin box's
  // value and emit valueChanged.
  const QSignalBlocker blockers[] = {QSignalBlocker(sePwdMinLength), QSignalBlocker(sePwdLength),
                                     QSignalBlocker(seSeperatorLength)};
  sePwdMinLength->setValue(generator.PwdMinLength());
  // The minimum is the length's lower bound, the length bounds the separator's spacing.
  sePwdLength->setMinimum(generator.PwdMinLength());
  // Must follow the new minimum, because a spin box clamps to its range: when minimum and length
  // both go from 12 to 8, setting 8 first would leave 12 on display.
  sePwdLength->setValue(generator.PwdLength());
  // The same order applies here, as a spacing above the old maximum would be cut down to it.
  seSeperatorLength->setMaximum(generator.MaxSeperatorlength());
  seSeperatorLength->setValue(generator.Seperatorlength());
  seSeperatorLength->setEnabled(generator.Seperator);
}

void TGeneratorTab::ShowTestPassword() {
  const TPasswordProposal proposal = ProposePassword(FSession.Settings().Generator);
  // A message means that there is no password to show: the warning appears and the clipboard keeps
  // its content.
  if (!proposal.Message.empty()) {
    FServices.Boxes.Show(ToQString(proposal.Message), kBoxCaption, TBoxIcon::biWarning);
    return;
  }
  const QString password = ToQString(proposal.Password);
  FServices.Clipboard.SetText(password);
  FServices.Boxes.Show(password, QStringLiteral("Testpasswort"), TBoxIcon::biInformation);
}

}  // namespace pakton
