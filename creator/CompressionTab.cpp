/*
 * Binds the controls of one settings page directly to the session's settings, without a separate
 * apply step. User input travels from a control's signal into the settings, and ShowSettings
 * carries the values the other way and enables the fields that depend on a checkbox. Handlers that
 * change such a checkbox, or set a value without typing, call ShowSettings afterwards to bring the
 * page up to date.
 */
#include "creator/CompressionTab.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "creator/NamedControls.h"
#include "gui/QtConvert.h"

namespace pakton {

TCompressionTab::TCompressionTab(TCreatorSession& session, TCreatorServices& services, QWidget* parent)
    : QWidget(parent), FSession(session), FServices(services) {
  setObjectName(QStringLiteral("tsKompression"));
  auto* layout = new QVBoxLayout(this);
  // The handlers below keep this reference, so the session must hold the same settings object for
  // as long as the tab exists.
  TCreatorSettings& settings = FSession.Settings();

  auto* compression = new QGroupBox(QStringLiteral("Kompression"), this);
  auto* compressionLayout = new QVBoxLayout(compression);
  cbKompressionsStatus = NewCheckBox(compression, "cbKompressionsStatus", "Nachfolgende Dateien nicht komprimieren");
  edtKompression = NewLineEdit(compression, "edtKompression");
  edtKompression->setToolTip(QStringLiteral("Dateimuster, durch Leerzeichen getrennt"));
  compressionLayout->addWidget(cbKompressionsStatus);
  compressionLayout->addWidget(edtKompression);
  // The setting is stored before the refresh, because ShowSettings reads it to decide whether the
  // pattern field is enabled.
  connect(cbKompressionsStatus, &QCheckBox::toggled, this, [this, &settings](bool on) {
    settings.KompressionsStatus = on;
    ShowSettings();
  });
  // textEdited fires for typing but not for setText, so filling the field from the settings does
  // not write back.
  connect(edtKompression, &QLineEdit::textEdited, this,
          [&settings](const QString& text) { settings.Kompression = ToUtf8(text); });
  layout->addWidget(compression);

  auto* signing = new QGroupBox(QStringLiteral("Signatur"), this);
  auto* signingLayout = new QFormLayout(signing);
  cbSign = NewCheckBox(signing, "cbSign", "Verschlüsseltes Paket (exe) signieren");
  signingLayout->addRow(cbSign);
  auto* tool = new QHBoxLayout;
  edtSignTool = NewLineEdit(signing, "edtSignTool");
  btnSignTool = NewButton(signing, "btnSignTool", "...");
  btnSignTool->setToolTip(QStringLiteral("Signierprogramm wählen"));
  tool->addWidget(edtSignTool, 1);
  tool->addWidget(btnSignTool);
  signingLayout->addRow(QStringLiteral("Pfad zum SignTool"), tool);
  edtSignCommand = NewLineEdit(signing, "edtSignCommand");
  edtSignCommand->setToolTip(QStringLiteral("Argumente des Signierprogramms ohne den Dateinamen des Pakets"));
  signingLayout->addRow(QStringLiteral("Kommandozeile"), edtSignCommand);
  connect(cbSign, &QCheckBox::toggled, this, [this, &settings](bool on) {
    settings.Sign = on;
    ShowSettings();
  });
  connect(edtSignTool, &QLineEdit::textEdited, this,
          [&settings](const QString& text) { settings.SignTool = ToUtf8(text); });
  connect(btnSignTool, &QPushButton::clicked, this, &TCompressionTab::ChooseSignTool);
  // Only the stored value is trimmed. The field keeps the typed spaces until the next
  // ShowSettings, so the text does not change under the user's cursor.
  connect(edtSignCommand, &QLineEdit::textEdited, this,
          [&settings](const QString& text) { settings.SignCommand = ToUtf8(text.trimmed()); });
  layout->addWidget(signing);

  auto* cloud = new QGroupBox(QStringLiteral("Cloud"), this);
  auto* cloudLayout = new QVBoxLayout(cloud);
  cbAutoGenerateQR = NewCheckBox(cloud, "cbAutoGenerateQR", "Cloud QRCode automatisch als Grafik speichern");
  cloudLayout->addWidget(cbAutoGenerateQR);
  // No other control depends on this box, so storing the value is enough.
  connect(cbAutoGenerateQR, &QCheckBox::toggled, this, [&settings](bool on) { settings.AutoGenerateQR = on; });
  QPushButton* tokens = NewButton(cloud, "btnCloudTokensLoeschen", "Cloud-Tokens löschen");
  tokens->setToolTip(QStringLiteral("Die gespeicherten Anmeldungen aller Cloud-Dienste entfernen"));
  cloudLayout->addWidget(tokens, 0, Qt::AlignLeft);
  connect(tokens, &QPushButton::clicked, this, [this] { FSession.ClearCloudTokens(); });
  layout->addWidget(cloud);
  layout->addStretch(1);
  // Comes last because ShowSettings touches controls from all three groups, and their pointers are
  // not set before this point.
  ShowSettings();
}

// Can be called again whenever the settings have changed elsewhere; it overwrites what the
// controls show.
void TCompressionTab::ShowSettings() {
  const TCreatorSettings& settings = FSession.Settings();
  // Without the blockers, setChecked on a changed box would emit toggled, and the handlers of the
  // first two boxes would call ShowSettings again from inside itself. The signals come back when
  // the array goes out of scope.
  const QSignalBlocker blockers[] = {QSignalBlocker(cbKompressionsStatus), QSignalBlocker(cbSign),
                                     QSignalBlocker(cbAutoGenerateQR)};
  cbKompressionsStatus->setChecked(settings.KompressionsStatus);
  edtKompression->setText(ToQString(settings.Kompression));
  // A disabled field still shows its patterns, so switching the option off and on again loses
  // nothing.
  edtKompression->setEnabled(settings.KompressionsStatus);
  cbSign->setChecked(settings.Sign);
  edtSignTool->setText(ToQString(settings.SignTool));
  edtSignCommand->setText(ToQString(settings.SignCommand));
  // The casts give the braced list a single element type; the loop could not deduce one from mixed
  // QLineEdit and QPushButton pointers.
  for (QWidget* signing : {static_cast<QWidget*>(edtSignTool), static_cast<QWidget*>(btnSignTool),
                           static_cast<QWidget*>(edtSignCommand)})
    signing->setEnabled(settings.Sign);
  cbAutoGenerateQR->setChecked(settings.AutoGenerateQR);
}

void TCompressionTab::ChooseSignTool() {
  const QString current = ToQString(FSession.Settings().SignTool);
  const auto tool = FServices.Dialogs.OpenFile(QStringLiteral("Signierprogramm wählen"), current,
                                               QStringLiteral("Programme (*)|*"));
  // No value means that the dialog was cancelled, and the previous tool stays.
  if (!tool) return;
  FSession.Settings().SignTool = ToUtf8(*tool);
  ShowSettings();
}

}  // namespace pakton
