#pragma once
// The page's "Passwort-Bewertung": rating text, the vertical gauge in the level's colour,
// key length and character count of the password last rated.

#include <QGroupBox>

#include "creator/PasswordRating.h"

class QLabel;
class QProgressBar;

namespace pakton {

// The colour the gauge is drawn in, as a style sheet colour.
QString GaugeColourName(TGaugeColour colour);

class TPasswordRatingView : public QGroupBox {
  Q_OBJECT
public:
  explicit TPasswordRatingView(QWidget* parent = nullptr);

  void Show(const TPasswordFieldRating& rating);

private:
  QLabel* stBewertung;
  QProgressBar* pbpwd;
  QLabel* lblSchluessellaenge;
  QLabel* lblZeichen;
};

}  // namespace pakton
