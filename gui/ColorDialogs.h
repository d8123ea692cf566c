#pragma once
// The colour dialog, for the colour choices of the editor's tools and the wizard's text
// colours.

#include <QColor>
#include <QString>

#include <optional>

class QWidget;

namespace pakton {

class TColorDialogs {
public:
  virtual ~TColorDialogs() = default;
  // The colour chosen, or nullopt when the dialog was cancelled.
  virtual std::optional<QColor> ChooseColor(const QColor& initial, const QString& title) = 0;
};

class TQtColorDialogs final : public TColorDialogs {
public:
  explicit TQtColorDialogs(QWidget* parent = nullptr) : FParent(parent) {}
  std::optional<QColor> ChooseColor(const QColor& initial, const QString& title) override;

private:
  QWidget* FParent;
};

}  // namespace pakton
