#pragma once
// The confidential message step: the rich-text editor embedded in the page. The text is
// encrypted into the package and shown only after the right password; it is not part of a
// job and stays after a run.

#include <QWidget>

#include <optional>
#include <string>

#include "creator/CreatorServices.h"

namespace pakton {

class TCreatorSession;
class TfastRichEdit;

class TMessagePage : public QWidget {
  Q_OBJECT
public:
  TMessagePage(const TCreatorSession& session, TCreatorServices& services, QWidget* parent = nullptr);

  // The RTF the writer encrypts, or nothing when the text is blank.
  std::optional<std::string> MessageRtf() const;
  TfastRichEdit* Editor() const { return FEditor; }
  // The storage folder may change in the settings.
  void UpdateStorageFolder();

private:
  const TCreatorSession& FSession;
  TfastRichEdit* FEditor;
};

}  // namespace pakton
