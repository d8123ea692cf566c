#pragma once
// Questions that take a line of text.

#include <QString>

#include <optional>

class QWidget;

namespace pakton {

class TInputBoxes {
public:
  virtual ~TInputBoxes() = default;
  // The text entered, or nullopt when the box was cancelled.
  virtual std::optional<QString> InputText(const QString& caption, const QString& prompt,
                                           const QString& initial) = 0;
};

class TQtInputBoxes final : public TInputBoxes {
public:
  explicit TQtInputBoxes(QWidget* parent = nullptr) : FParent(parent) {}
  std::optional<QString> InputText(const QString& caption, const QString& prompt,
                                   const QString& initial) override;

private:
  QWidget* FParent;
};

}  // namespace pakton
