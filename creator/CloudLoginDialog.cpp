/*
 * Ties a waiting window to a running login. The login hands over its address through OpenBrowser;
 * Browse stores it and opens it at once, and the button can then open the same address again.
 * Finished closes the dialog through accept, while giving up goes through reject, which also ends
 * the login.
 */
#include "creator/CloudLoginDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "creator/NamedControls.h"

namespace pakton {

TCloudLoginDialog::TCloudLoginDialog(TCloudService service, TCloudLogin& login,
                                     std::function<void(const QUrl&)> openBrowser, QWidget* parent)
    : QDialog(parent), FLogin(&login), FOpenBrowser(std::move(openBrowser)) {
  const QString name = QString::fromUtf8(CloudServiceName(service));
  setObjectName(QStringLiteral("dlgCloudAnmeldung"));
  setWindowTitle(name + QStringLiteral(" Anmeldung"));
  // The dialog deletes itself on closing, so it must be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(QStringLiteral("Bitte melden Sie sich in Ihrem Browser bei %1 an und erlauben Sie Velmora "
                                         "Pakton das Hochladen von Paketen.\n\nDieses Fenster schließt sich danach "
                                         "von selbst.")
                              .arg(name),
                          this);
  text->setObjectName(QStringLiteral("lblAnmeldung"));
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* buttons = new QHBoxLayout;
  btnBrowserOeffnen = NewButton(this, "btnBrowserOeffnen", "Anmeldeseite erneut öffnen");
  // FAddress is empty until the login reports an address, so there is nothing to reopen yet.
  btnBrowserOeffnen->setEnabled(false);
  QPushButton* cancel = NewButton(this, "btnAbbrechen", "Abbrechen");
  buttons->addWidget(btnBrowserOeffnen);
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  resize(460, sizeHint().height());

  connect(&login, &TCloudLogin::OpenBrowser, this, &TCloudLoginDialog::Browse);
  connect(&login, &TCloudLogin::Finished, this, &QDialog::accept);
  connect(btnBrowserOeffnen, &QPushButton::clicked, this, [this] { FOpenBrowser(FAddress); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCloudLoginDialog::Browse(const QUrl& address) {
  FAddress = address;
  btnBrowserOeffnen->setEnabled(true);
  FOpenBrowser(address);
}

void TCloudLoginDialog::reject() {
  // The QPointer is null if the login object was destroyed before the dialog.
  if (FLogin) {
    // Disconnected before Cancel, so that a Finished emitted while cancelling cannot call accept
    // on a dialog that is being rejected.
    disconnect(FLogin, nullptr, this, nullptr);
    FLogin->Cancel();
  }
  QDialog::reject();
}

}  // namespace pakton
