#pragma once
// Message boxes and questions. The windows ask through this interface, so that a test can
// answer and see what was asked.

#include <QString>

class QWidget;

namespace pakton {

enum class TBoxIcon { biNone, biInformation, biWarning, biError, biQuestion };
enum class TAnswer { anYes, anNo, anCancel };

class TMessageBoxes {
public:
  virtual ~TMessageBoxes() = default;
  virtual void Show(const QString& text, const QString& caption, TBoxIcon icon) = 0;
  // Closing the box counts as no.
  virtual bool AskYesNo(const QString& text, const QString& caption, TBoxIcon icon) = 0;
  // Closing the box counts as cancel.
  virtual TAnswer AskYesNoCancel(const QString& text, const QString& caption, TBoxIcon icon) = 0;
};

// Modal boxes above the parent window (or above everything without one).
class TQtMessageBoxes final : public TMessageBoxes {
public:
  explicit TQtMessageBoxes(QWidget* parent = nullptr) : FParent(parent) {}
  void Show(const QString& text, const QString& caption, TBoxIcon icon) override;
  bool AskYesNo(const QString& text, const QString& caption, TBoxIcon icon) override;
  TAnswer AskYesNoCancel(const QString& text, const QString& caption, TBoxIcon icon) override;

private:
  QWidget* FParent;
};

}  // namespace pakton
