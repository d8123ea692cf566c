/*
 * Builds a wizard page from its TPageInfo: a bold header above an empty framed panel, both owned
 * by the page and named after the entry so that they can be found by object name.
 */
#include "creator/PageFrame.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace pakton {

TPageFrame::TPageFrame(const TPageInfo& page, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(page.PageName));
  auto* layout = new QVBoxLayout(this);
  auto* header = new QLabel(QString::fromUtf8(page.Caption), this);
  header->setObjectName(QString::fromLatin1(page.PageName) + QStringLiteral("Header"));
  QFont font = header->font();
  font.setPointSizeF(font.pointSizeF() * 1.4);
  font.setBold(true);
  header->setFont(font);
  layout->addWidget(header);
  FPanel = new QFrame(this);
  FPanel->setObjectName(QString::fromLatin1(page.PanelName));
  FPanel->setFrameShape(QFrame::StyledPanel);
  // The stretch factor gives the panel the height that the header leaves over.
  layout->addWidget(FPanel, 1);
}

}  // namespace pakton
