#include "editor/LogoPage.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

#include "editor/EditorTitle.h"
#include "editor/ThemeWriter.h"
#include "gui/FileDialogs.h"
#include "gui/MessageBoxes.h"
#include "gui/QtConvert.h"

namespace pakton {

namespace {

const char* const kOpenFilter =
    "Bilddateien (*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.tif;*.tiff)|*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.tif;*.tiff|"
    "Alle Dateien (*.*)|*.*";
const char* const kSaveFilter = "Windows Bitmap (BMP)|*.bmp";

}  // namespace

QImage Flattened(const QImage& picture, const QColor& background) {
  QImage flat(picture.size(), QImage::Format_RGB32);
  flat.fill(background);
  QPainter painter(&flat);
  painter.drawImage(0, 0, picture);
  return flat;
}

TLogoPage::TLogoPage(TMessageBoxes& boxes, TFileDialogs& files, QWidget* parent)
    : QWidget(parent), FBoxes(boxes), FFiles(files), imgLogoLarge(new QLabel(this)) {
  auto* column = new QVBoxLayout(this);
  auto* buttons = new QHBoxLayout;
  auto* open = new QPushButton(QStringLiteral("Öffnen"), this);
  open->setObjectName(QStringLiteral("btnLogoOeffnen"));
  open->setToolTip(QStringLiteral("Ein Bild als Logo laden"));
  auto* save = new QPushButton(QStringLiteral("Speichern"), this);
  save->setObjectName(QStringLiteral("btnLogoSpeichern"));
  save->setToolTip(QStringLiteral("Das Logo als Bilddatei speichern"));
  buttons->addWidget(open);
  buttons->addWidget(save);
  buttons->addStretch();
  column->addLayout(buttons);
  imgLogoLarge->setObjectName(QStringLiteral("imgLogoLarge"));
  imgLogoLarge->setAlignment(Qt::AlignCenter);
  imgLogoLarge->setMinimumSize(1, 1);
  column->addWidget(imgLogoLarge, 1);
  connect(open, &QPushButton::clicked, this, &TLogoPage::OpenPicture);
  connect(save, &QPushButton::clicked, this, &TLogoPage::SavePicture);
}

void TLogoPage::SetLogo(const QImage& logo) {
  FLogo = logo;
  ShowLogo();
}

void TLogoPage::OpenPicture() {
  const auto file = FFiles.OpenFile(QStringLiteral("Bilddatei öffnen"), QString(), QString::fromUtf8(kOpenFilter));
  if (!file) return;
  QImageReader reader(*file);
  const QImage picture = reader.read();
  // A picture that cannot be read leaves the logo as it was.
  if (picture.isNull()) {
    FBoxes.Show(QStringLiteral("Das Bild kann nicht geöffnet werden: ") + reader.errorString(), EditorTitle(),
                TBoxIcon::biError);
    return;
  }
  SetLogo(Flattened(picture, FBackground));
  emit LogoChanged(FLogo);
}

void TLogoPage::SavePicture() {
  if (FLogo.isNull()) return;
  const auto file = FFiles.SaveFile(QStringLiteral("Bilddatei speichern"), QString(), QString::fromUtf8(kSaveFilter),
                                    QStringLiteral("bmp"));
  if (!file) return;
  try {
    WritePicture(FLogo.convertToFormat(QImage::Format_RGB888), "BMP", ToPath(*file));
  } catch (const std::exception& error) {
    FBoxes.Show(ToQString(error.what()), EditorTitle(), TBoxIcon::biError);
  }
}

void TLogoPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ShowLogo();
}

// Large pictures are shown smaller, small ones at their size.
void TLogoPage::ShowLogo() {
  if (FLogo.isNull()) {
    imgLogoLarge->setText(QStringLiteral("Kein Logo"));
    return;
  }
  const QSize room = imgLogoLarge->size();
  const QImage shown = FLogo.width() > room.width() || FLogo.height() > room.height()
                           ? FLogo.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : FLogo;
  imgLogoLarge->setPixmap(QPixmap::fromImage(shown));
}

}  // namespace pakton
