#pragma once
// The password step, as far as the page rules need it: the password and its repetition,
// with Enter leading from the first field to the second and from there onwards.

#include <QWidget>

class QLineEdit;

namespace pakton {

class TPasswordPage : public QWidget {
  Q_OBJECT
public:
  explicit TPasswordPage(QWidget* parent = nullptr);

  bool IsPasswordValid(int minLength) const;
  void FocusPassword();

signals:
  void Changed();
  // Enter in the repetition field.
  void ConfirmRequested();

private:
  QLineEdit* edtPasswort;
  QLineEdit* edtPasswortWdh;
};

}  // namespace pakton
