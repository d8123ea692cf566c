/*
 * Collects where the package goes and in which form: target path, path information, recipient
 * system, output form and mail. The path changes only through SetTarget, which GenerateTarget,
 * ChooseTarget and ApplyJob use and which emits TargetChanged. The other choices live in their
 * controls and are read from them on demand. ShowTargetState colours the caption apart from that,
 * so a new path does not recolour it until it is called.
 */
#include "creator/TargetPage.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <chrono>

#include "creator/ClickableLabel.h"
#include "creator/CloudChoice.h"
#include "creator/MailPanel.h"
#include "creator/NamedControls.h"
#include "gui/QtConvert.h"

namespace pakton {

namespace {

// The question asks for another name, so "yes" means choosing again and "no" means keeping the
// existing one.
constexpr const char* kExistsQuestion =
    "Eine Datei mit diesem Namen existiert bereits. Möchten Sie einen anderen Namen vergeben? ";
constexpr const char* kGreen = "color: #1a8a1a; font-weight: bold;";
constexpr const char* kRed = "color: #d01010; font-weight: bold;";
// Alternates with kRed while the caption blinks.
constexpr const char* kPale = "color: #f0a8a8; font-weight: bold;";
constexpr int kBlinkMilliseconds = 500;

}  // namespace

TTargetPage::TTargetPage(const TCreatorSession& session, TCreatorServices& services, QWidget* parent)
    : QWidget(parent), FSession(session), FServices(services), FBlink(new QTimer(this)) {
  setObjectName(QStringLiteral("pnlPaketName"));
  auto* layout = new QGridLayout(this);
  lblTargetPath = new TClickableLabel("lblTargetPath", QStringLiteral("Speicherort"), this);
  lblTargetName = new TClickableLabel("lblTargetName", {}, this);
  // A label normally demands the width of its text; with this a long path cannot force the page
  // wider.
  lblTargetName->setMinimumWidth(1);
  lblTargetName->setFrameShape(QFrame::StyledPanel);
  btnSelectButtonName = NewButton(this, "btnSelectButtonName", "...");
  btnSelectButtonName->setToolTip(QStringLiteral("Pfad auswählen und Name für das Paket angeben"));
  btnGenerateNewName = NewButton(this, "btnGenerateNewName", "~");
  btnGenerateNewName->setToolTip(QStringLiteral("Neuen Namen erzeugen"));
  cbSavePathInfo = NewCheckBox(this, "cbSavePathInfo", "Pfadinformation speichern?");
  // Radio buttons exclude each other among siblings. These two are children of the page, while the
  // other choices sit in group boxes of their own, so the three sets do not interfere.
  rbRelativ = new QRadioButton(QStringLiteral("relativ"), this);
  rbRelativ->setObjectName(QStringLiteral("rbRelativ"));
  rbAbsolut = new QRadioButton(QStringLiteral("absolut"), this);
  rbAbsolut->setObjectName(QStringLiteral("rbAbsolut"));
  layout->addWidget(lblTargetPath, 0, 0);
  layout->addWidget(lblTargetName, 0, 1);
  layout->addWidget(btnSelectButtonName, 0, 2);
  layout->addWidget(btnGenerateNewName, 0, 3);
  layout->addWidget(cbSavePathInfo, 1, 0, 1, 2);
  auto* choices = new QHBoxLayout;
  choices->addWidget(rbRelativ);
  choices->addWidget(rbAbsolut);
  choices->addStretch(1);
  layout->addLayout(choices, 2, 0, 1, 2);
  // The two short choices side by side, so the page keeps its height with the mail panel open.
  auto* forms = new QHBoxLayout;
  forms->addWidget(BuildRecipientSystems());
  forms->addWidget(BuildOutputForms(), 1);
  layout->addLayout(forms, 3, 0, 1, 4);
  FCloud = new TCloudChoice(this);
  layout->addWidget(FCloud, 4, 0, 1, 4);
  layout->addWidget(BuildMail(), 5, 0, 1, 4);
  layout->setColumnStretch(1, 1);
  // The empty row 6 takes the spare height and keeps the controls at the top.
  layout->setRowStretch(6, 1);
  // The box starts unticked and has sent no signal, so the two path choices are hidden by hand.
  PathInfoToggled(false);

  FBlink->setInterval(kBlinkMilliseconds);
  connect(FBlink, &QTimer::timeout, this, [this] {
    FBlinkOn = !FBlinkOn;
    // One colour per tick of 500 ms, so a full cycle takes a second.
    lblTargetPath->setStyleSheet(QString::fromLatin1(FBlinkOn ? kRed : kPale));
  });
  for (TClickableLabel* label : {lblTargetPath, lblTargetName})
    connect(label, &TClickableLabel::clicked, this, &TTargetPage::ChooseTarget);
  connect(btnSelectButtonName, &QPushButton::clicked, this, &TTargetPage::ChooseTarget);
  connect(btnGenerateNewName, &QPushButton::clicked, this, &TTargetPage::GenerateTarget);
  connect(cbSavePathInfo, &QCheckBox::toggled, this, &TTargetPage::PathInfoToggled);
}

// The one place that writes FTarget, keeping label and tooltip in step with it. The signal is sent
// even when the path is unchanged.
void TTargetPage::SetTarget(const QString& path) {
  FTarget = path;
  lblTargetName->setText(path);
  lblTargetName->setToolTip(path);
  emit TargetChanged();
}

void TTargetPage::GenerateTarget() {
  // The name follows the pattern of the settings and the current time; FDraw is handed in as the
  // source for its variable parts.
  const std::string name =
      GeneratePackageName(FSession.Settings().NamePattern, std::chrono::system_clock::now(), FDraw);
  SetTarget(PathToQString(UnusedPackagePath(FSession.Folders().PersonalFolder, name)));
}

void TTargetPage::ChooseTarget() {
  for (;;) {
    const auto chosen = FServices.Dialogs.SaveFile(QStringLiteral("Pfad auswählen und Name für das Paket angeben"),
                                                   PathToQString(FSession.Folders().PersonalFolder),
                                                   QStringLiteral("Alle Dateien (*.*)|*.*"), QStringLiteral("exe"));
    // Cancelling keeps the target chosen before.
    if (!chosen || chosen->isEmpty()) return;
    // The extension is settled before the existence check, so that the check looks at the name
    // really used.
    const QString file = PathToQString(WithPackageExtension(ToPath(*chosen)));
    if (QFileInfo::exists(file) &&
        FServices.Boxes.AskYesNo(QString::fromUtf8(kExistsQuestion), kBoxCaption, TBoxIcon::biWarning))
      continue;
    SetTarget(file);
    return;
  }
}

void TTargetPage::ShowTargetState(bool blinking) {
  if (blinking) {
    // A repeated call must not restart the timer, or frequent calls would keep the caption from
    // ever changing colour.
    if (FBlink->isActive()) return;
    FBlinkOn = true;
    // The timer first fires after 500 ms, so the first red is set at once.
    lblTargetPath->setStyleSheet(QString::fromLatin1(kRed));
    FBlink->start();
    return;
  }
  // Stopping comes first, otherwise the next tick would overwrite the steady colour.
  FBlink->stop();
  lblTargetPath->setStyleSheet(QString::fromLatin1(FTarget.isEmpty() ? kRed : kGreen));
}

bool TTargetPage::SavePathInfo() const { return cbSavePathInfo->isChecked(); }

// Has a meaning only together with SavePathInfo: the choice is kept while its buttons are hidden,
// and before the box is first ticked neither is set.
bool TTargetPage::RelativePaths() const { return rbRelativ->isChecked(); }

QWidget* TTargetPage::BuildRecipientSystems() {
  auto* group = new QGroupBox(QStringLiteral("Empfänger öffnen das Paket unter"), this);
  group->setObjectName(QStringLiteral("rgEmpfaenger"));
  auto* layout = new QHBoxLayout(group);
  rbEmpfaengerLinux = new QRadioButton(QStringLiteral("Linux"), group);
  rbEmpfaengerLinux->setObjectName(QStringLiteral("rbEmpfaengerLinux"));
  rbEmpfaengerWindows = new QRadioButton(QStringLiteral("Windows"), group);
  rbEmpfaengerWindows->setObjectName(QStringLiteral("rbEmpfaengerWindows"));
  rbEmpfaengerWindows->setToolTip(QStringLiteral("Das Paket ist ein Windows-Programm; auf Linux öffnet es der Pakton Viewer"));
  // Set before the connection below, so building the page emits nothing.
  rbEmpfaengerLinux->setChecked(true);
  layout->addWidget(rbEmpfaengerLinux);
  layout->addWidget(rbEmpfaengerWindows);
  layout->addStretch(1);
  // Each switch between the two toggles the Windows button, on or off, so this one connection
  // reports both directions, and only once.
  connect(rbEmpfaengerWindows, &QRadioButton::toggled, this, [this] { emit RecipientSystemChanged(RecipientSystem()); });
  return group;
}

TRecipientSystem TTargetPage::RecipientSystem() const {
  return rbEmpfaengerWindows->isChecked() ? TRecipientSystem::rsWindows : TRecipientSystem::rsLinux;
}

void TTargetPage::SetRecipientSystem(TRecipientSystem system) {
  (system == TRecipientSystem::rsWindows ? rbEmpfaengerWindows : rbEmpfaengerLinux)->setChecked(true);
}

QWidget* TTargetPage::BuildOutputForms() {
  auto* group = new QGroupBox(QStringLiteral("Kompression / Sonderformat"), this);
  group->setObjectName(QStringLiteral("rgKompression"));
  auto* layout = new QHBoxLayout(group);
  // Creates one choice of the group; the name becomes the object name, the caption is UTF-8.
  const auto add = [group, layout](const char* name, const char* caption) {
    auto* button = new QRadioButton(QString::fromUtf8(caption), group);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    return button;
  };
  rbBelassen = add("rbBelassen", "keine");
  rbZIP = add("rbZIP", "ZIP-Archiv");
  rbcab = add("rbcab", "CAB-Archiv");
  rbUnusableExe = add("rbUnusableExe", "QLVP (Viewer erforderlich)");
  rbUnusableExe->setToolTip(QStringLiteral(
      "Spezielles Pakton Datei-Format. Empfänger benötigt den Pakton Viewer und kann die Empfangene Datei "
      "einfach auf den Viewer ziehen.  "));
  // The viewer form is the default, so one button is checked from the start.
  rbUnusableExe->setChecked(true);
  layout->addStretch(1);
  return group;
}

QWidget* TTargetPage::BuildMail() {
  auto* box = new QWidget(this);
  auto* layout = new QGridLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  cbSendMail = NewCheckBox(box, "cbSendMail", "Paket nach dem Erstellen als E-Mail versenden?");
  btnMailBearbeiten = NewButton(box, "btnMailBearbeiten", "E-Mail bearbeiten");
  gbMailInfo = new QGroupBox(QStringLiteral("E-Mail Information"), box);
  gbMailInfo->setObjectName(QStringLiteral("gbMailInfo"));
  auto* info = new QHBoxLayout(gbMailInfo);
  const auto answer = [this, info](const char* name, const char* question) {
    info->addWidget(new QLabel(QString::fromUtf8(question), gbMailInfo));
    auto* label = new QLabel(gbMailInfo);
    label->setObjectName(QString::fromLatin1(name));
    info->addWidget(label);
    info->addSpacing(16);
    return label;
  };
  lblEmpfaenger = answer("lblEmpfaenger", "Empfänger vorhanden?");
  lblBetreff = answer("lblBetreff", "Betreff vorhanden?");
  lblText = answer("lblText", "Text vorhanden?");
  info->addStretch(1);
  // Must exist before UpdateMailInfo below, which reads its fields.
  FMailPanel = new TMailPanel(FSession, FServices, box);
  FMailPanel->hide();
  layout->addWidget(cbSendMail, 0, 0);
  layout->addWidget(btnMailBearbeiten, 0, 1);
  layout->addWidget(gbMailInfo, 1, 0, 1, 3);
  layout->addWidget(FMailPanel, 2, 0, 1, 3);
  layout->setColumnStretch(2, 1);
  gbMailInfo->hide();
  connect(cbSendMail, &QCheckBox::toggled, this, [this](bool on) {
    gbMailInfo->setVisible(on);
    // TargetChanged also reports the mail tick, so a receiver cannot conclude that the path is a
    // new one.
    emit TargetChanged();
  });
  // The same button opens and closes the panel.
  connect(btnMailBearbeiten, &QPushButton::clicked, this, [this] { FMailPanel->setVisible(!FMailPanel->isVisible()); });
  connect(FMailPanel, &TMailPanel::Closed, this, [this] {
    FMailPanel->hide();
    // The answers are worked out again when the panel reports that it is closed.
    UpdateMailInfo();
  });
  UpdateMailInfo();
  return box;
}

void TTargetPage::UpdateMailInfo() {
  const TMailFields fields = FMailPanel->Fields();
  const auto show = [](QLabel* label, bool yes) {
    label->setText(yes ? QStringLiteral("JA") : QStringLiteral("NEIN"));
    label->setStyleSheet(QString::fromLatin1(yes ? kGreen : kRed));
  };
  // One kind of recipient is enough: a mail with only a Bcc shows "JA".
  show(lblEmpfaenger, !fields.To.empty() || !fields.Cc.empty() || !fields.Bcc.empty());
  show(lblBetreff, !fields.Subject.empty());
  show(lblText, !fields.Body.empty());
}

TOutputForm TTargetPage::OutputForm() const {
  if (rbZIP->isChecked()) return TOutputForm::ofZip;
  if (rbcab->isChecked()) return TOutputForm::ofCab;
  if (rbBelassen->isChecked()) return TOutputForm::ofExe;
  // What remains when none of the three others is checked, which matches the default of
  // BuildOutputForms.
  return TOutputForm::ofViewer;
}

std::optional<TMailFields> TTargetPage::Mail() const {
  // No tick means no mail, even when the fields are filled in; MailFields returns them regardless
  // of the tick.
  if (!cbSendMail->isChecked()) return std::nullopt;
  return FMailPanel->Fields();
}

void TTargetPage::PathInfoToggled(bool on) {
  rbRelativ->setVisible(on);
  rbAbsolut->setVisible(on);
  // Ticking the box for the first time preselects "relativ"; a choice made earlier survives
  // unticking and ticking again.
  if (on && !rbRelativ->isChecked() && !rbAbsolut->isChecked()) rbRelativ->setChecked(true);
}

TMailFields TTargetPage::MailFields() const { return FMailPanel->Fields(); }

void TTargetPage::ApplyJob(const QString& target, bool savePathInfo, bool relative, TOutputForm output, bool mail,
                           const TMailFields& fields) {
  SetTarget(target);
  // Ticking may preselect "relativ" through PathInfoToggled, so the job's own choice has to be set
  // after it.
  cbSavePathInfo->setChecked(savePathInfo);
  (relative ? rbRelativ : rbAbsolut)->setChecked(true);
  // Qt sends toggled only on a change, so the visibility is also set directly for a box that
  // already had this state.
  PathInfoToggled(savePathInfo);
  switch (output) {
    case TOutputForm::ofExe: rbBelassen->setChecked(true); break;
    case TOutputForm::ofZip: rbZIP->setChecked(true); break;
    case TOutputForm::ofCab: rbcab->setChecked(true); break;
    case TOutputForm::ofViewer: rbUnusableExe->setChecked(true); break;
  }
  // The fields go in before the tick, because the tick emits TargetChanged and a receiver reading
  // Mail then must find the job's fields.
  FMailPanel->SetFields(fields);
  cbSendMail->setChecked(mail);
  // Brings the "JA" and "NEIN" answers in line with the job's fields, whether or not the tick
  // changed.
  UpdateMailInfo();
}

}  // namespace pakton
