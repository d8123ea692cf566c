/*
 * Lays out the confidential message step around an embedded TfastRichEdit, which elsewhere runs as
 * a dialog. The editor holds the text; the page keeps no copy, and MessageRtf asks for it afresh
 * on each call. The session supplies the personal folder, handed to the editor once at
 * construction and again through UpdateStorageFolder.
 */
#include "creator/MessagePage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "creator/CreatorSession.h"
#include "creator/FastEditRules.h"
#include "creator/FastRichEdit.h"
#include "gui/QtConvert.h"

namespace pakton {

TMessagePage::TMessagePage(const TCreatorSession& session, TCreatorServices& services, QWidget* parent)
    : QWidget(parent), FSession(session) {
  setObjectName(QStringLiteral("pnlEncryptedMessageContent"));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Vertrauliche Nachricht!"), this);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  auto* explanation = new QLabel(
      QStringLiteral("Dieser Text wird verschlüsselt in das Paket geschrieben und erst nach Eingabe des richtigen "
                     "Passwortes angezeigt."),
      this);
  explanation->setWordWrap(true);
  auto* optional = new QLabel(QStringLiteral("[Optional] Sie können diesen Schritt überspringen!"), this);
  auto* container = new QWidget(this);
  container->setObjectName(QStringLiteral("pnlMessageEditor"));
  auto* containerLayout = new QVBoxLayout(container);
  containerLayout->setContentsMargins(0, 0, 0, 0);
  FEditor = new TfastRichEdit(services.Boxes, services.Dialogs, *services.Colors, container);
  // A dialog is a window of its own even with a parent; this flag turns it into a plain child that
  // the container's layout can place.
  FEditor->setWindowFlags(Qt::Widget);
  FEditor->SetButtomToolbarVisible(false);
  FEditor->SetConfidential(true);
  FEditor->OnDone = nullptr;
  containerLayout->addWidget(FEditor);
  layout->addWidget(title);
  layout->addWidget(explanation);
  layout->addWidget(optional);
  layout->addWidget(container, 1);
  UpdateStorageFolder();
}

std::optional<std::string> TMessagePage::MessageRtf() const { return MessageForPackage(FEditor->RichText()); }

// The editor must exist by now, so the constructor calls this last. A changed folder reaches the
// editor only when this is called again.
void TMessagePage::UpdateStorageFolder() { FEditor->SetOpenSavePath(PathToQString(FSession.Folders().PersonalFolder)); }

}  // namespace pakton
