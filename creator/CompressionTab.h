#pragma once
// The settings tab "Kompression, Signatur, Cloud": files not to compress, the signing tool,
// the cloud QR code and removing the cloud services' tokens.

#include <QWidget>

#include "creator/CreatorServices.h"
#include "creator/CreatorSession.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace pakton {

class TCompressionTab : public QWidget {
  Q_OBJECT
public:
  TCompressionTab(TCreatorSession& session, TCreatorServices& services, QWidget* parent = nullptr);

  void ShowSettings();

private:
  void ChooseSignTool();

  TCreatorSession& FSession;
  TCreatorServices& FServices;
  QCheckBox* cbKompressionsStatus;
  QLineEdit* edtKompression;
  QCheckBox* cbSign;
  QLineEdit* edtSignTool;
  QPushButton* btnSignTool;
  QLineEdit* edtSignCommand;
  QCheckBox* cbAutoGenerateQR;
};

}  // namespace pakton
