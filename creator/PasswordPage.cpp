#include "creator/PasswordPage.h"

#include <QFormLayout>
#include <QLineEdit>

#include "creator/NamedControls.h"
#include "creator/PasswordEntry.h"
#include "gui/QtConvert.h"

namespace pakton {

TPasswordPage::TPasswordPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlPasswort"));
  auto* layout = new QFormLayout(this);
  edtPasswort = NewLineEdit(this, "edtPasswort");
  edtPasswortWdh = NewLineEdit(this, "edtPasswortWdh");
  for (QLineEdit* field : {edtPasswort, edtPasswortWdh}) {
    field->setEchoMode(QLineEdit::Password);
    connect(field, &QLineEdit::textChanged, this, &TPasswordPage::Changed);
  }
  layout->addRow(QStringLiteral("Passwort:"), edtPasswort);
  layout->addRow(QStringLiteral("Passwort wiederholen:"), edtPasswortWdh);
  connect(edtPasswort, &QLineEdit::returnPressed, edtPasswortWdh, qOverload<>(&QWidget::setFocus));
  connect(edtPasswortWdh, &QLineEdit::returnPressed, this, &TPasswordPage::ConfirmRequested);
}

bool TPasswordPage::IsPasswordValid(int minLength) const {
  return pakton::IsPasswordValid(ToUtf8(edtPasswort->text()), ToUtf8(edtPasswortWdh->text()), 0, minLength);
}

void TPasswordPage::FocusPassword() { edtPasswort->setFocus(); }

}  // namespace pakton
