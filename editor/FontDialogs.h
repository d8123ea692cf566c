#pragma once
// The font dialog of the "Schrift" tool, behind an interface so that a test can answer it.

#include <QFont>

#include <optional>

class QWidget;

namespace pakton {

class TFontDialogs {
public:
  virtual ~TFontDialogs() = default;
  // The font chosen, or nullopt when the dialog was cancelled.
  virtual std::optional<QFont> ChooseFont(const QFont& initial) = 0;
};

class TQtFontDialogs final : public TFontDialogs {
public:
  explicit TQtFontDialogs(QWidget* parent = nullptr) : FParent(parent) {}
  std::optional<QFont> ChooseFont(const QFont& initial) override;

private:
  QWidget* FParent;
};

}  // namespace pakton
