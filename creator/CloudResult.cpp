/*
 * Shows a share link as text and as a QR picture, and offers to copy, open or save it. ShowLink
 * fills the panel and makes it visible, Clear empties and hides it, and FLink is the state that
 * the actions work from rather than the text in the field. Clicks on the field arrive through an
 * event filter, clicks on the picture through the label's signal.
 */
#include "creator/CloudResult.h"

#include <QEvent>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "creator/ClickableLabel.h"
#include "creator/NamedControls.h"
#include "creator/QrCode.h"
#include "gui/QtConvert.h"

namespace pakton {

namespace {

// Three pixels to a module: small enough for the page, still read from the screen.
constexpr int kShownPixelsPerModule = 3;

// An EQrCodeError from building the bitmap passes through to ShowLink, which then shows no
// picture.
QPixmap QrPixmap(const QString& link) {
  const TQrBitmap bitmap = QrCodeBitmap(ToUtf8(link), kShownPixelsPerModule);
  // The row length is given because the rows are packed at three bytes per pixel, while QImage
  // would otherwise expect rows padded to four bytes: 29 pixels take 87 bytes, not 88.
  const QImage image(bitmap.Rgb.data(), bitmap.Width, bitmap.Height, bitmap.Width * 3, QImage::Format_RGB888);
  // The QImage only borrows the bytes of bitmap; copy() gives it pixels of its own before that
  // buffer goes away.
  return QPixmap::fromImage(image.copy());
}

}  // namespace

TCloudResult::TCloudResult(TCreatorServices& services, QWidget* parent) : QWidget(parent), FServices(services) {
  setObjectName(QStringLiteral("pnlCloudResult"));
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* caption = new QLabel(QStringLiteral("Cloud Link"), this);
  caption->setObjectName(QStringLiteral("lblCloudLink"));
  edtCloudLink = NewLineEdit(this, "edtCloudLink");
  edtCloudLink->setReadOnly(true);
  // QLineEdit has no clicked signal, so its mouse events are watched in eventFilter.
  edtCloudLink->installEventFilter(this);
  QPushButton* copy = NewButton(this, "btnZwischenablage", "Zwischenablage");
  copy->setToolTip(QStringLiteral("Cloud Link in die Zwischenablage kopieren"));
  QPushButton* browse = NewButton(this, "btnBrowser", "Browser");
  browse->setToolTip(QStringLiteral("Cloud Link im Browser aufrufen"));
  auto* qrCaption = new QLabel(QStringLiteral("QRCode Cloud-Link"), this);
  qrCaption->setObjectName(QStringLiteral("lblQRCode"));
  imgQRCode = new TClickableLabel("imgQRCode", {}, this);
  imgQRCode->setToolTip(QStringLiteral("Cloud-Link QRCode  Klick um zu speichern"));
  imgQRCode->setCursor(Qt::PointingHandCursor);

  layout->addWidget(caption, 0, 0);
  layout->addWidget(edtCloudLink, 0, 1);
  layout->addWidget(copy, 0, 2);
  layout->addWidget(browse, 0, 3);
  layout->addWidget(qrCaption, 1, 0, Qt::AlignTop);
  layout->addWidget(imgQRCode, 1, 1, 1, 3, Qt::AlignLeft);
  layout->setColumnStretch(1, 1);

  connect(copy, &QPushButton::clicked, this, &TCloudResult::CopyLink);
  connect(browse, &QPushButton::clicked, this, &TCloudResult::OpenLink);
  connect(imgQRCode, &TClickableLabel::clicked, this, &TCloudResult::SavePicture);
  Clear();
}

void TCloudResult::ShowLink(const QString& link, const std::filesystem::path& saveFolder) {
  FLink = link;
  FSaveFolder = saveFolder;
  edtCloudLink->setText(link);
  // setText leaves the cursor at the end; moving it back shows the start of a link longer than the
  // field.
  edtCloudLink->setCursorPosition(0);
  try {
    imgQRCode->setPixmap(QrPixmap(link));
  } catch (const EQrCodeError&) {
    imgQRCode->clear();  // the link stays usable without its picture
  }
  show();
}

// With FLink empty, OpenLink and SavePicture do nothing.
void TCloudResult::Clear() {
  FLink.clear();
  edtCloudLink->clear();
  imgQRCode->clear();
  hide();
}

bool TCloudResult::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtCloudLink && event->type() == QEvent::MouseButtonRelease) OpenLink();
  return QWidget::eventFilter(watched, event);
}

void TCloudResult::CopyLink() {
  FServices.Clipboard.SetText(FLink);
  FServices.Boxes.Show(QStringLiteral("Cloud-Link in die Zwischenablage kopiert!"), kBoxCaption,
                       TBoxIcon::biInformation);
}

void TCloudResult::OpenLink() {
  // OpenLink in the services is a callable that may be unset, and calling an empty one would
  // throw.
  if (!FLink.isEmpty() && FServices.OpenLink) FServices.OpenLink(FLink);
}

void TCloudResult::SavePicture() {
  if (FLink.isEmpty()) return;
  const auto file = FServices.Dialogs.SaveFile(QStringLiteral("Cloud-Link QRCode speichern"),
                                               PathToQString(FSaveFolder / "Cloud-QRCode-Link.png"),
                                               QStringLiteral("PNG-Grafik (*.png)|*.png"), QStringLiteral("png"));
  // No answer and an empty name both count as giving up.
  if (!file || file->isEmpty()) return;
  try {
    // The file is made from the link itself, so it does not depend on the size of the picture on
    // the page.
    SaveQrCodePng(ToUtf8(FLink), ToPath(*file));
  } catch (const EQrCodeError& error) {
    FServices.Boxes.Show(ToQString(error.what()), kBoxCaption, TBoxIcon::biError);
  }
}

}  // namespace pakton
