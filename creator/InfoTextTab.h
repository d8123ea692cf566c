#pragma once
// "Information": the info text the package shows unencrypted before the password. The
// field is read only; "Text bearbeiten" or a click on it opens the editor, a click on an
// address opens it.

#include <QWidget>

#include <string>

#include "creator/CreatorServices.h"
#include "documents/RichText.h"

namespace pakton {

class TCreatorSession;
class TRichEditArea;

class TInfoTextTab : public QWidget {
  Q_OBJECT
public:
  TInfoTextTab(const TCreatorSession& session, TCreatorServices& services, QWidget* parent = nullptr);

  const TRichText& InfoText() const { return FText; }
  void SetInfoText(const TRichText& text);
  // The RTF the writer takes; empty when there is no text (the package shows its own).
  std::string InfoRtf() const;
  // The editor as a dialog; "Übernehmen" takes its text.
  void EditInfoText();

  TRichEditArea* Field() const { return redtInfo; }

signals:
  void Changed();

private:
  void OpenLink(const QString& target);

  const TCreatorSession& FSession;
  TCreatorServices& FServices;
  TRichText FText;
  TRichEditArea* redtInfo;
};

}  // namespace pakton
