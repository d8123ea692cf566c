/*
 * Connects the cloud logic to message boxes, the login dialog and the browser by handing it
 * callbacks. CreationSetup bundles them for package runs, while Authorise starts a separate login
 * that lives in FAuthorisation until it finishes. Both routes end in the same ShowLogin. The
 * callbacks capture this object, so it must outlive whatever holds them.
 */
#include "creator/CloudWindow.h"

#include <QLocale>
#include <QNetworkAccessManager>

#include "creator/CloudLoginDialog.h"

namespace pakton {

TCloudWindow::TCloudWindow(QWidget* window, TCreatorServices& services, const TCreatorSession& session)
    : QObject(window), FWindow(window), FServices(services), FSession(session),
      FNetwork(std::make_unique<QNetworkAccessManager>()) {}

// Defined here because the header only declares QNetworkAccessManager, and unique_ptr needs the
// full type to delete it.
TCloudWindow::~TCloudWindow() = default;

TCloudSetup TCloudWindow::CreationSetup() {
  TCloudSetup setup;
  setup.SettingsFile = FSession.SettingsFile();
  setup.Protection = &FSession.DataProtection();
  setup.Window.AskSize = [this](const QString& question) {
    return FServices.Boxes.AskYesNo(question, kBoxCaption, TBoxIcon::biWarning);
  };
  setup.Window.ShowLogin = [this](TCloudLogin& login) { ShowLogin(login); };
  setup.Window.DecimalSeparator = QLocale().decimalPoint().at(0).toLatin1();
  return setup;
}

void TCloudWindow::Authorise(TCloudService service) {
  if (FAuthorisation) return;  // one login at a time
  TCloudAuthorisation::TWindow window;
  window.Inform = [this](const QString& notice) {
    FServices.Boxes.Show(notice, QStringLiteral("Cloud-Autorisierung"), TBoxIcon::biInformation);
  };
  window.Refuse = [this](const QString& reason) {
    FServices.Boxes.Show(reason, QStringLiteral("Cloud-Autorisierung"), TBoxIcon::biError);
  };
  window.ShowLogin = [this](TCloudLogin& login) { ShowLogin(login); };
  FAuthorisation = std::make_unique<TCloudAuthorisation>(
      TCloudAuthorisation::TSetup{service, FSession.SettingsFile(), &FSession.DataProtection(), FNetwork.get()},
      window);
  // Finished is emitted by the very object being removed, so deleteLater postpones its deletion.
  // release() empties the slot at once, which lets the next login start.
  connect(FAuthorisation.get(), &TCloudAuthorisation::Finished, this,
          [this](bool) { FAuthorisation.release()->deleteLater(); });
  FAuthorisation->Start();
}

void TCloudWindow::ShowLogin(TCloudLogin& login) {
  auto* dialog = new TCloudLoginDialog(login.Service(), login, [this](const QUrl& address) {
    // The fully encoded form keeps the percent escapes of the address intact.
    if (FServices.OpenLink) FServices.OpenLink(address.toString(QUrl::FullyEncoded));
  }, FWindow);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->show();
}

}  // namespace pakton
