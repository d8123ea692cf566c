/*
 * Shows the package's info text in a read-only field and lets the user change it in a modal
 * editor. FText is the master copy: the field is filled from it, the editor starts from it and
 * InfoRtf writes it out, so nothing is read back from the field. A new text comes in through
 * SetInfoText, which refreshes the field and then tells listeners.
 */
#include "creator/InfoTextTab.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "creator/CreatorSession.h"
#include "creator/FastRichEdit.h"
#include "creator/RichEditArea.h"
#include "documents/LinkDetection.h"
#include "documents/RtfWriter.h"
#include "gui/QtConvert.h"
#include "gui/RichTextBridge.h"

namespace pakton {

TInfoTextTab::TInfoTextTab(const TCreatorSession& session, TCreatorServices& services, QWidget* parent)
    : QWidget(parent), FSession(session), FServices(services) {
  setObjectName(QStringLiteral("tsInformation"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("Dieser Text wird beim Start des Paketes UNVERSCHLÜSSELT angezeigt:"), this), 1);
  auto* btnBearbeiten = new QPushButton(QStringLiteral("Text bearbeiten"), this);
  btnBearbeiten->setObjectName(QStringLiteral("btnTextBearbeiten"));
  row->addWidget(btnBearbeiten);
  layout->addLayout(row);
  redtInfo = new TRichEditArea(this);
  redtInfo->setObjectName(QStringLiteral("redtInfo"));
  redtInfo->setReadOnly(true);
  redtInfo->setToolTip(QStringLiteral("Zum Bearbeiten klicken"));
  layout->addWidget(redtInfo, 1);
  connect(btnBearbeiten, &QPushButton::clicked, this, &TInfoTextTab::EditInfoText);
  connect(redtInfo, &TRichEditArea::Clicked, this, &TInfoTextTab::EditInfoText);
  connect(redtInfo, &TRichEditArea::LinkClicked, this, &TInfoTextTab::OpenLink);
}

// Links are detected in the stored copy before the field is filled, so the field and InfoRtf work
// from the same text. Changed comes last, when listeners already find the new text in both.
void TInfoTextTab::SetInfoText(const TRichText& text) {
  FText = text;
  DetectLinks(FText);
  RichTextToDocument(FText, *redtInfo->document());
  emit Changed();
}

std::string TInfoTextTab::InfoRtf() const { return IsRichTextBlank(FText) ? std::string() : WriteRtf(FText); }

void TInfoTextTab::EditInfoText() {
  TfastRichEdit editor(FServices.Boxes, FServices.Dialogs, *FServices.Colors, window());
  editor.SetOpenSavePath(PathToQString(FSession.Folders().PersonalFolder));
  editor.SetIsModal(true);
  editor.SetRichText(FText);
  // A cancelled dialog ends here without touching FText or emitting Changed.
  if (editor.exec() == QDialog::Accepted) SetInfoText(editor.RichText());
}

void TInfoTextTab::OpenLink(const QString& target) {
  const auto address = NormalizeLink(ToUtf8(target));
  // A target that NormalizeLink turns down makes the click do nothing; otherwise the normalized
  // address is opened, not the raw target.
  if (!address) return;
  // A handler set in the services takes the place of the desktop's own opening.
  if (FServices.OpenLink) FServices.OpenLink(ToQString(*address));
  else QDesktopServices::openUrl(QUrl(ToQString(*address)));
}

}  // namespace pakton
