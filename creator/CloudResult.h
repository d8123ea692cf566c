#pragma once
// The share link on the result page: the link field, "Zwischenablage", "Browser", and the
// link's QR code, which a click saves as a picture. Hidden until an upload gives a link.

#include <QWidget>

#include <filesystem>

#include "creator/CreatorServices.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace pakton {

class TClickableLabel;

class TCloudResult : public QWidget {
  Q_OBJECT
public:
  explicit TCloudResult(TCreatorServices& services, QWidget* parent = nullptr);

  // saveFolder: where the picture's save dialog starts.
  void ShowLink(const QString& link, const std::filesystem::path& saveFolder);
  void Clear();
  QString Link() const { return FLink; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CopyLink();
  void OpenLink();
  void SavePicture();

  TCreatorServices& FServices;
  QString FLink;
  std::filesystem::path FSaveFolder;
  QLineEdit* edtCloudLink;
  TClickableLabel* imgQRCode;
};

}  // namespace pakton
