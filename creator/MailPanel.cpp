/*
 * Builds the form for the package's mail and moves its contents between the widgets and
 * TMailFields. The widgets hold the only copy: Fields reads them out, while SetFields and LoadText
 * overwrite them. The placeholder buttons just insert their text; nothing is replaced by a link or
 * code here. Loading and saving the mail text use the dialogs of the services, and a failure ends
 * in an error box. "OK" only emits Closed, so the owner has to hide the panel and fetch the
 * fields.
 */
#include "creator/MailPanel.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "creator/NamedControls.h"
#include "gui/QtConvert.h"
#include "platform/Files.h"

namespace pakton {

TMailPanel::TMailPanel(const TCreatorSession& session, TCreatorServices& services, QWidget* parent)
    : QWidget(parent), FSession(session), FServices(services) {
  setObjectName(QStringLiteral("pnlMail"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* fields = new QFormLayout;
  edtAn = NewLineEdit(this, "edtAn");
  edtCC = NewLineEdit(this, "edtCC");
  edtBCC = NewLineEdit(this, "edtBCC");
  edtBetreff = NewLineEdit(this, "edtBetreff");
  for (QLineEdit* recipients : {edtAn, edtCC, edtBCC})
    recipients->setToolTip(QStringLiteral("Mehrere Empfänger durch \";\" trennen"));
  fields->addRow(QStringLiteral("An:"), edtAn);
  fields->addRow(QStringLiteral("CC:"), edtCC);
  fields->addRow(QStringLiteral("BCC:"), edtBCC);
  fields->addRow(QStringLiteral("Betreff:"), edtBetreff);
  layout->addLayout(fields);
  memMailText = new QPlainTextEdit(this);
  memMailText->setObjectName(QStringLiteral("memMailText"));
  memMailText->setMinimumHeight(4 * memMailText->fontMetrics().lineSpacing());  // four lines, so the step fits its window
  // The stretch gives the text field the spare height of the panel.
  layout->addWidget(memMailText, 1);
  auto* warning = new QLabel(QStringLiteral("Dieser Text wird als E-Mail Text verschickt. Er ist unverschlüsselt!"), this);
  warning->setStyleSheet(QStringLiteral("color: #d01010;"));
  layout->addWidget(warning);

  auto* buttons = new QHBoxLayout;
  // Name becomes the object name, Caption the button's label and Hint its tooltip. Placeholder has
  // blanks around it, so it stays apart from the words next to the cursor.
  const struct {
    const char* Name;
    const char* Caption;
    const char* Placeholder;
    const char* Hint;
  } placeholders[] = {{"btnPlatzhalterLink", "%link%", " %link% ", "Cloud-Link einfügen"},
                      {"btnPlatzhalterQR", "%qr%", " %qr% ", "QR-Code des Cloud-Links anhängen"},
                      {"btnPlatzhalterLvp", "%lvp%", " %lvp% ", "Hinweise zum Herunterladen des Viewers einfügen"}};
  for (const auto& entry : placeholders) {
    QPushButton* button = NewButton(this, entry.Name, entry.Caption);
    button->setToolTip(QString::fromUtf8(entry.Hint));
    // The pointer is captured by value because entry and the array are gone when a click comes;
    // the string literal it points to lives as long as the program.
    connect(button, &QPushButton::clicked, this, [this, placeholder = entry.Placeholder] { InsertPlaceholder(placeholder); });
    buttons->addWidget(button);
  }
  // Pushes the file buttons and "OK" to the right, away from the placeholders.
  buttons->addStretch(1);
  QPushButton* load = NewButton(this, "btnMailTextLaden", "Laden");
  QPushButton* save = NewButton(this, "btnMailTextSpeichern", "Speichern");
  QPushButton* ok = NewButton(this, "btnMailOK", "OK");
  for (QPushButton* button : {load, save, ok}) buttons->addWidget(button);
  layout->addLayout(buttons);
  connect(load, &QPushButton::clicked, this, &TMailPanel::LoadText);
  connect(save, &QPushButton::clicked, this, &TMailPanel::SaveText);
  // Signal to signal: the click is passed on as Closed with no slot between.
  connect(ok, &QPushButton::clicked, this, &TMailPanel::Closed);
}

TMailFields TMailPanel::Fields() const {
  // Filled by position, so the order To, Cc, Bcc, Subject, Body must be kept; all five are text,
  // and a swap would still compile.
  return {ToUtf8(edtAn->text()), ToUtf8(edtCC->text()), ToUtf8(edtBCC->text()), ToUtf8(edtBetreff->text()),
          ToUtf8(memMailText->toPlainText())};
}

// A selection in the text is replaced by the placeholder. The focus goes back from the button to
// the text, so typing continues right behind it.
void TMailPanel::InsertPlaceholder(const char* placeholder) {
  memMailText->insertPlainText(QString::fromLatin1(placeholder));
  memMailText->setFocus();
}

void TMailPanel::LoadText() {
  const auto file = FServices.Dialogs.OpenFile(QStringLiteral("Textdatei für E-Mail laden"),
                                               PathToQString(FSession.Folders().PersonalFolder),
                                               QStringLiteral("Text (*.txt)|*.txt|Alle Dateien (*.*)|*.*"));
  if (!file) return;
  try {
    // The file is read before the widget is touched, so a failed read leaves the current text as
    // it was. On success the whole text is replaced, not added to.
    memMailText->setPlainText(ToQString(ReadWholeFile(ToPath(*file))));
  } catch (const std::exception& error) {
    FServices.Boxes.Show(ToQString(error.what()), kBoxCaption, TBoxIcon::biError);
  }
}

void TMailPanel::SaveText() {
  const auto file = FServices.Dialogs.SaveFile(QStringLiteral("Speichern als"),
                                               PathToQString(FSession.Folders().PersonalFolder / "Unbenannt.txt"),
                                               QStringLiteral("Text Dateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*"),
                                               QStringLiteral("txt"));
  // No file means the dialog was cancelled, which is no error and shows no box.
  if (!file) return;
  try {
    WriteWholeFile(ToPath(*file), ToUtf8(memMailText->toPlainText()));
  } catch (const std::exception& error) {
    FServices.Boxes.Show(ToQString(error.what()), kBoxCaption, TBoxIcon::biError);
  }
}

// Overwrites all five fields, also with empty values. Setting the texts this way clears the undo
// history, so the previous contents cannot be brought back by undo.
void TMailPanel::SetFields(const TMailFields& fields) {
  edtAn->setText(ToQString(fields.To));
  edtCC->setText(ToQString(fields.Cc));
  edtBCC->setText(ToQString(fields.Bcc));
  edtBetreff->setText(ToQString(fields.Subject));
  memMailText->setPlainText(ToQString(fields.Body));
}

}  // namespace pakton
