/*
 * Separates clipboard access from Qt's clipboard, so code written against TClipboard can run on
 * another implementation.
 */
#pragma once
// The desktop's clipboard, as text.

#include <QString>

namespace pakton {

class TClipboard {
public:
  virtual ~TClipboard() = default;
  virtual QString Text() const = 0;
  virtual void SetText(const QString& text) = 0;
};

class TQtClipboard final : public TClipboard {
public:
  QString Text() const override;
  void SetText(const QString& text) override;
};

}  // namespace pakton
