/*
 * Builds the administrator page and turns its clicks into calls on the session. The handlers do
 * not adjust single controls: they change the session, then ShowSettings reads the state back and
 * sets all of them, and signals report changes that matter outside the page. Most enabled and
 * visible states come from the session's TProtectionView, so the rules for administrators and
 * other users stay out of the widget.
 */
#include "creator/AdminTab.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "creator/NamedControls.h"
#include "creator/SettingsTransfer.h"
#include "gui/QtConvert.h"
#include "platform/Folders.h"

namespace pakton {

// Session and services are kept as references and must outlive the tab. The widgets are created
// with Qt parents, which delete them, so the class needs no destructor.
TAdminTab::TAdminTab(TCreatorSession& session, TCreatorServices& services, QWidget* parent)
    : QWidget(parent), FSession(session), FServices(services) {
  setObjectName(QStringLiteral("tsAdministrator"));
  auto* layout = new QVBoxLayout(this);

  auto* protection = new QGroupBox(QStringLiteral("Administrator-Schutz"), this);
  protection->setObjectName(QStringLiteral("pnlAdminSchutz"));
  auto* protectionLayout = new QVBoxLayout(protection);
  auto* explanation = new QLabel(
      QStringLiteral("Mit dem Administrator-Schutz werden die aktuellen Einstellungen zur Vorgabe für alle "
                     "Nutzer dieses Rechners. Jeder Nutzer startet dann mit diesen Einstellungen; nur "
                     "Administratoren können sie ändern."),
      protection);
  explanation->setWordWrap(true);
  protectionLayout->addWidget(explanation);
  auto* buttons = new QHBoxLayout;
  btnAdminAktivieren = NewButton(protection, "btnAdminAktivieren", "Administrator-Schutz aktivieren");
  btnAdminDeaktivieren = NewButton(protection, "btnAdminDeaktivieren", "Administrator-Schutz deaktivieren");
  buttons->addWidget(btnAdminAktivieren);
  buttons->addWidget(btnAdminDeaktivieren);
  buttons->addStretch(1);
  protectionLayout->addLayout(buttons);
  // ShowSettings runs before the signal, so the page already shows the new state when receivers
  // react.
  connect(btnAdminAktivieren, &QPushButton::clicked, this, [this] {
    FSession.ActivateProtection();
    ShowSettings();
    emit ProtectionChanged();
  });
  connect(btnAdminDeaktivieren, &QPushButton::clicked, this, [this] {
    FSession.DeactivateProtection();
    ShowSettings();
    emit ProtectionChanged();
  });

  cbEnforceTheme = NewCheckBox(protection, "cbEnforceTheme", "Aktuelle Themen-Vorgabe überschreibt Nutzerauswahl");
  protectionLayout->addWidget(cbEnforceTheme);
  // Meant for clicks by the user; ShowSettings blocks this signal while it sets the box itself.
  connect(cbEnforceTheme, &QCheckBox::toggled, this, [this](bool on) {
    FSession.SetEnforceTheme(on);
    ShowSettings();
  });
  auto* theme = new QHBoxLayout;
  btnAdminThema = NewButton(protection, "btnAdminThema", "Thema als Vorgabe wählen ...");
  lblAdminThema = new QLabel(protection);
  lblAdminThema->setObjectName(QStringLiteral("lblAdminThema"));
  theme->addWidget(btnAdminThema);
  theme->addWidget(lblAdminThema, 1);
  protectionLayout->addLayout(theme);
  connect(btnAdminThema, &QPushButton::clicked, this, &TAdminTab::ChooseImposedTheme);
  layout->addWidget(protection);

  auto* transfer = new QGroupBox(QStringLiteral("Einstellungen übertragen"), this);
  auto* transferLayout = new QHBoxLayout(transfer);
  btnExport = NewButton(transfer, "btnExport", "Exportiere Einstellungen");
  btnImport = NewButton(transfer, "btnImport", "Importiere Einstellungen");
  transferLayout->addWidget(btnExport);
  transferLayout->addWidget(btnImport);
  transferLayout->addStretch(1);
  connect(btnExport, &QPushButton::clicked, this, &TAdminTab::ExportSettings);
  connect(btnImport, &QPushButton::clicked, this, &TAdminTab::ImportSettings);
  layout->addWidget(transfer);

  // Warning and restart notice are both created here and switched by ShowSettings. ProtectionView
  // sets the warning for administrators only and the notice for other users only, so the two do
  // not appear together.
  lblAdminWarnung = new QLabel(
      QStringLiteral("ACHTUNG: Der Administrator-Schutz ist aktiv! Änderungen die Sie vornehmen, werden zur "
                     "Vorgabe für alle Nutzer"),
      this);
  lblAdminWarnung->setObjectName(QStringLiteral("lblAdminWarnung"));
  lblAdminWarnung->setWordWrap(true);
  lblAdminWarnung->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
  layout->addWidget(lblAdminWarnung);

  lblAdminNeustart = new QLabel(
      QStringLiteral("Um hier Einstellungen vorzunehmen, müssen Sie die Anwendung als Administrator starten ! "
                     "<a href=\"adm\">admin</a>"),
      this);
  lblAdminNeustart->setObjectName(QStringLiteral("lblAdminNeustart"));
  lblAdminNeustart->setWordWrap(true);
  lblAdminNeustart->setToolTip(QStringLiteral("Klick zum Neustart mit Adminrechten"));
  // The link's target travels as the command: a click on it emits RestartRequested with "adm".
  connect(lblAdminNeustart, &QLabel::linkActivated, this,
          [this](const QString& command) { emit RestartRequested(command); });
  layout->addWidget(lblAdminNeustart);
  layout->addStretch(1);
  // Must stay last, because it uses all the controls created above.
  ShowSettings();
}

// Safe to repeat at any time, since it only copies session state into the controls and emits none
// of the tab's signals. Call it after each change to the session that this page displays.
void TAdminTab::ShowSettings() {
  const TProtectionView view = FSession.Protection();
  btnAdminAktivieren->setEnabled(view.ActivateEnabled);
  btnAdminDeaktivieren->setEnabled(view.DeactivateEnabled);
  cbEnforceTheme->setEnabled(view.EnforceThemeEnabled);
  btnAdminThema->setEnabled(view.ChooseThemeEnabled);
  lblAdminWarnung->setVisible(view.WarningShown);
  lblAdminNeustart->setVisible(view.RestartNoticeShown);
  // Export and import depend on administrator rights alone, so they stay usable while protection
  // is on, when the theme controls are disabled.
  btnExport->setEnabled(FSession.IsAdmin());
  btnImport->setEnabled(FSession.IsAdmin());
  // Without the blocker, setChecked would fire toggled whenever the stored value differs from the
  // box, and the handler would write to the session and call ShowSettings again from inside
  // itself.
  const QSignalBlocker blocker(cbEnforceTheme);
  cbEnforceTheme->setChecked(FSession.Settings().EnforceTheme);
  const QString theme = ToQString(FSession.ThemeLoaded() ? FSession.ThemeFile() : std::string());
  // completeBaseName drops the folder and the last suffix only: "/themes/Blau.v2.xyz" is shown as
  // "Blau.v2". The tooltip keeps the full path, or is empty when no theme is loaded.
  lblAdminThema->setText(theme.isEmpty() ? QStringLiteral("Kein Thema geladen") : QFileInfo(theme).completeBaseName());
  lblAdminThema->setToolTip(theme);
}

// An empty answer means that no theme was chosen, and the session keeps the one it has.
void TAdminTab::ChooseImposedTheme() {
  const QString theme = FServices.ChooseTheme(this, PathToQString(FSession.Folders().ThemePath));
  if (!theme.isEmpty()) FSession.LoadTheme(ToUtf8(theme));
  ShowSettings();
}

// The export becomes the template as well, so the user agrees to protection first.
void TAdminTab::ExportSettings() {
  // The question is asked only while protection is off, as an export then changes the start
  // settings of all users. Declining it or leaving the file dialog without a file returns before
  // anything is written.
  if (!FSession.IsProtected() &&
      !FServices.Boxes.AskYesNo(QStringLiteral("Beim Export werden die aktuellen Einstellungen zur Vorgabe für alle "
                                               "Nutzer; der Administrator-Schutz wird aktiviert.\r\nFortfahren?"),
                                kBoxCaption, TBoxIcon::biQuestion))
    return;
  const auto file = FServices.Dialogs.SaveFile(QStringLiteral("Export Einstellungen"),
                                               PathToQString(DocumentsFolder() / kSettingsFileProposal),
                                               QString::fromUtf8(kSettingsFileFilter), QStringLiteral("pks"));
  if (!file) return;
  FSession.ExportSettings(ToPath(*file));
  ShowSettings();
  // Emitted after each export, even if protection was on before, so receivers must cope with an
  // unchanged state.
  emit ProtectionChanged();
}

void TAdminTab::ImportSettings() {
  // The callback may be unset, which counts as no drop in progress. While a folder is still being
  // read the click has no effect, and no dialog opens.
  if (DropResolving && DropResolving()) return;
  const auto file = FServices.Dialogs.OpenFile(QStringLiteral("Import Einstellungen"), PathToQString(DocumentsFolder()),
                                               QString::fromUtf8(kSettingsFileFilter));
  if (!file) return;
  FSession.ImportSettings(ToPath(*file));
  ShowSettings();
  // Receivers learn of the protection state first and reload their pages afterwards.
  emit ProtectionChanged();
  emit SettingsImported();
}

}  // namespace pakton
