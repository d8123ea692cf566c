#pragma once
// The settings tab "Passworteigenschaften/-generator": lengths, character classes, the own
// character set and separators of generated passwords, the signals of the password page,
// and a test password.

#include <QWidget>

#include "creator/CreatorServices.h"
#include "creator/CreatorSession.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace pakton {

class TGeneratorTab : public QWidget {
  Q_OBJECT
public:
  TGeneratorTab(TCreatorSession& session, TCreatorServices& services, QWidget* parent = nullptr);

  void ShowSettings();

private:
  QCheckBox* AddBox(QWidget* parent, const char* name, const char* caption, bool TGeneratorSettings::*member);
  void ShowTestPassword();

  TCreatorSession& FSession;
  TCreatorServices& FServices;
  std::vector<std::pair<QCheckBox*, bool TGeneratorSettings::*>> FBoxes;
  QCheckBox* cbBig;
  QCheckBox* cbSmall;
  QCheckBox* cbNumber;
  QCheckBox* cbSpecial;
  QLineEdit* edtPersonal;
  QSpinBox* sePwdLength;
  QSpinBox* sePwdMinLength;
  QSpinBox* seSeperatorLength;
};

}  // namespace pakton
