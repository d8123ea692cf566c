#pragma once
// "E-Mail bearbeiten": recipients, subject and the mail's text, which is sent unencrypted,
// with the placeholders offered at the cursor and the text kept in files of its own.

#include <QWidget>

#include "creator/CreatorServices.h"
#include "creator/CreatorSession.h"
#include "creator/PackageMail.h"

class QLineEdit;
class QPlainTextEdit;

namespace pakton {

class TMailPanel : public QWidget {
  Q_OBJECT
public:
  TMailPanel(const TCreatorSession& session, TCreatorServices& services, QWidget* parent = nullptr);

  TMailFields Fields() const;
  void SetFields(const TMailFields& fields);

signals:
  // "OK": the panel closes and the information about it is renewed.
  void Closed();

private:
  void InsertPlaceholder(const char* placeholder);
  void LoadText();
  void SaveText();

  const TCreatorSession& FSession;
  TCreatorServices& FServices;
  QLineEdit* edtAn;
  QLineEdit* edtCC;
  QLineEdit* edtBCC;
  QLineEdit* edtBetreff;
  QPlainTextEdit* memMailText;
};

}  // namespace pakton
