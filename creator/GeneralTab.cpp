/*
 * Builds a settings tab whose controls write straight into the session's settings, with no step to
 * apply or cancel. Data flows two ways: a user's change runs a handler that stores the value, and
 * ShowSettings copies the stored values back into the controls without setting off those handlers.
 * After settings change elsewhere, ShowSettings has to be called for the tab to follow. Grid lines
 * and hint time are also announced by signals, and a restart request of the theme pack installer
 * is passed on.
 */
#include "creator/GeneralTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <tuple>

#include "creator/NamedControls.h"
#include "creator/ThemePackInstaller.h"
#include "gui/QtConvert.h"

namespace pakton {

TGeneralTab::TGeneralTab(TCreatorSession& session, TCreatorServices& services, QWidget* parent)
    : QWidget(parent), FSession(session), FServices(services) {
  setObjectName(QStringLiteral("tsAllgemeines"));
  auto* layout = new QVBoxLayout(this);
  // The handlers below keep this reference for as long as the tab lives. The session must
  // therefore outlive the tab, and its settings object must stay at the same place; new values
  // have to be assigned into it.
  TCreatorSettings& settings = FSession.Settings();

  auto* start = new QGroupBox(QStringLiteral("Programmstart"), this);
  auto* startLayout = new QVBoxLayout(start);
  cbLastTheme = NewCheckBox(start, "cbLastTheme", "Automatisch zuletzt aktive Themendatei laden");
  cbLastJob = NewCheckBox(start, "cbLastJob", "Automatisch zuletzt aktiven Job laden");
  startLayout->addWidget(cbLastTheme);
  startLayout->addWidget(cbLastJob);
  // The value goes through a setter, and the tab is then redrawn from the settings, so both start
  // boxes show what the setter left there. The box for the last job works the same way.
  connect(cbLastTheme, &QCheckBox::toggled, this, [this, &settings](bool on) {
    settings.SetLoadLastTheme(on);
    ShowSettings();
  });
  connect(cbLastJob, &QCheckBox::toggled, this, [this, &settings](bool on) {
    settings.SetLoadLastJob(on);
    ShowSettings();
  });
  layout->addWidget(start);

  auto* view = new QGroupBox(QStringLiteral("Anzeige"), this);
  auto* viewLayout = new QFormLayout(view);
  cbGridLines = NewCheckBox(view, "cbGridLines", "Gitternetzlinie bei Dateiliste anzeigen");
  viewLayout->addRow(cbGridLines);
  // GridLinesChanged and HideDelayChanged are emitted only from these handlers, which ShowSettings
  // does not set off. Code that changes these two settings elsewhere must tell its listeners
  // itself.
  connect(cbGridLines, &QCheckBox::toggled, this, [this, &settings](bool on) {
    settings.GridLines = on;
    emit GridLinesChanged(on);
  });
  seHideDelay = NewSpinBox(view, "seHideDelay", kMinHideDelay, kMaxHideDelay);
  viewLayout->addRow(QStringLiteral("Anzeigedauer (Sekunden):"), seHideDelay);
  connect(seHideDelay, &QSpinBox::valueChanged, this, [this, &settings](int seconds) {
    settings.HideDelay = seconds;
    emit HideDelayChanged(seconds);
  });
  layout->addWidget(view);

  auto* name = new QGroupBox(QStringLiteral("Paketname"), this);
  auto* nameLayout = new QHBoxLayout(name);
  cbGeneratePaketName = NewCheckBox(name, "cbGeneratePaketName", "Automatisch generieren");
  edtNamePattern = NewLineEdit(name, "edtNamePattern");
  edtNamePattern->setToolTip(
      QStringLiteral("Dateiname nach Muster Präfix+_yymmddhhnn (Beispiel:Pakton_1610232018)"));
  edtNamePattern->setPlaceholderText(QStringLiteral("Präfix für Pakton Paketname"));
  nameLayout->addWidget(cbGeneratePaketName);
  nameLayout->addWidget(edtNamePattern, 1);
  connect(cbGeneratePaketName, &QCheckBox::toggled, this, [&settings](bool on) { settings.GeneratePaketName = on; });
  // textEdited reports the user's typing but not setText, so ShowSettings can fill this field and
  // the central path without blocking their signals. With textChanged it could not.
  connect(edtNamePattern, &QLineEdit::textEdited, this,
          [&settings](const QString& text) { settings.NamePattern = ToUtf8(text); });
  layout->addWidget(name);

  auto* central = new QGroupBox(QStringLiteral("Dateien speichern in (Pakton Zentrale)"), this);
  auto* centralLayout = new QHBoxLayout(central);
  edtCentralPath = NewLineEdit(central, "edtCentralPath");
  edtCentralPath->setPlaceholderText(QStringLiteral("Ohne Eintrag: „Pakton 4 Zentrale“ im Dokumente-Ordner"));
  btnCentralPath = NewButton(central, "btnCentralPath", "...");
  btnCentralPath->setToolTip(QStringLiteral("Ordner wählen"));
  centralLayout->addWidget(edtCentralPath, 1);
  centralLayout->addWidget(btnCentralPath);
  // Runs on each edit. Only the colour and tool tip are refreshed, because ShowSettings would set
  // the text again and throw the cursor to the end in the middle of typing.
  connect(edtCentralPath, &QLineEdit::textEdited, this, [this](const QString& text) {
    FSession.SetCentralPath(ToUtf8(text));
    ShowCentralPathState();
  });
  connect(btnCentralPath, &QPushButton::clicked, this, &TGeneralTab::ChooseCentralFolder);
  layout->addWidget(central);

  auto* jobs = new QGroupBox(QStringLiteral("Nach dem Laden eines Jobs"), this);
  auto* jobsLayout = new QFormLayout(jobs);
  cbFastjump = new QComboBox(jobs);
  cbFastjump->setObjectName(QStringLiteral("cbFastjump"));
  cbFastjump->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The position in this list is the value stored in Fastjump, from 0 for "Dateien" to 4 for
  // "weitest möglich". Inserting or reordering entries changes the meaning of stored values.
  for (const char* target : {"Dateien", "Thema", "Vertrauliche Nachricht", "Passwort", "weitest möglich"})
    cbFastjump->addItem(QString::fromUtf8(target));
  jobsLayout->addRow(QStringLiteral("gehe direkt zu"), cbFastjump);
  // Connected after the entries are in: adding the first one moves the index from -1 to 0, and an
  // earlier connection would overwrite the stored Fastjump with 0.
  connect(cbFastjump, &QComboBox::currentIndexChanged, this, [&settings](int index) { settings.Fastjump = index; });
  layout->addWidget(jobs);

  auto* packs = new QGroupBox(QStringLiteral("Themenpakete"), this);
  auto* packsLayout = new QHBoxLayout(packs);
  FThemePacks = new TThemePackInstaller(FSession, FServices, this);
  for (const auto& [buttonName, caption, pack] : {std::tuple{"btnStandardThemes", "Standard Themen ...", TThemePack::tpStandard},
                                            std::tuple{"btnProThemes", "Pro Themen ...", TThemePack::tpPro}}) {
    auto* button = NewButton(packs, buttonName, caption);
    // The pack is copied into the handler, since the loop's binding is gone by the time the button
    // is clicked.
    connect(button, &QPushButton::clicked, this, [this, which = pack] { FThemePacks->Install(which); });
    packsLayout->addWidget(button);
  }
  packsLayout->addStretch(1);
  connect(FThemePacks, &TThemePackInstaller::RestartRequested, this, &TGeneralTab::RestartRequested);
  layout->addWidget(packs);

  auto* about = NewButton(this, "btnAbout", "Über");
  connect(about, &QPushButton::clicked, this, &TGeneralTab::ShowAbout);
  layout->addWidget(about, 0, Qt::AlignLeft);
  layout->addStretch(1);
  // ShowSettings touches nearly every control of the tab, so it can run only once they all exist.
  ShowSettings();
}

void TGeneralTab::ShowSettings() {
  const TCreatorSettings& settings = FSession.Settings();
  // Without the blockers, a changed box would run its handler, which writes to the settings and
  // may call this method again while later controls still show old values. They release the
  // signals at the end of the method.
  const QSignalBlocker blockers[] = {QSignalBlocker(cbLastTheme), QSignalBlocker(cbLastJob),
                                     QSignalBlocker(cbGridLines), QSignalBlocker(seHideDelay),
                                     QSignalBlocker(cbGeneratePaketName), QSignalBlocker(cbFastjump)};
  cbLastTheme->setChecked(settings.LoadLastTheme);
  cbLastJob->setChecked(settings.LoadLastJob);
  cbGridLines->setChecked(settings.GridLines);
  seHideDelay->setValue(settings.HideDelay);
  cbGeneratePaketName->setChecked(settings.GeneratePaketName);
  edtNamePattern->setText(ToQString(settings.NamePattern));
  edtCentralPath->setText(ToQString(settings.CentralPath));
  ShowCentralPathState();
  cbFastjump->setCurrentIndex(settings.Fastjump);
}

// A folder that does not exist is not used: the field says so while it is typed.
void TGeneralTab::ShowCentralPathState() {
  // Called for typed text and from ShowSettings, so a missing folder is marked however the path
  // was set. An empty style sheet gives the field its normal colour back.
  const bool missing = FSession.CentralPathMissing();
  edtCentralPath->setStyleSheet(missing ? QStringLiteral("QLineEdit { color: #b00000; }") : QString());
  edtCentralPath->setToolTip(missing ? QStringLiteral("Diesen Ordner gibt es nicht; die Pakton Zentrale bleibt, wo sie ist.")
                                     : QStringLiteral("Speicherort für Pakton Dateien (Passwort, Job etc.)"));
}

void TGeneralTab::ChooseCentralFolder() {
  const auto folder = FServices.Dialogs.ChooseFolder(QStringLiteral("Pakton Zentrale wählen"),
                                                     PathToQString(FSession.Folders().PersonalFolder));
  // A cancelled dialog leaves path and display as they were.
  if (!folder) return;
  FSession.SetCentralPath(ToUtf8(*folder));
  // A full refresh is fine here, as nobody is typing in the field, and it brings the chosen folder
  // into it.
  ShowSettings();
}

void TGeneralTab::ShowAbout() {
  // The version is read from the application object at each click, so it has to be set there and
  // not here.
  FServices.Boxes.Show(QStringLiteral("Velmora Pakton\nSelbstentschlüsselnde Dateien / Nachrichten\nVersion %1")
                           .arg(QCoreApplication::applicationVersion()),
                       QStringLiteral("Über Velmora Pakton"), TBoxIcon::biInformation);
}

}  // namespace pakton
