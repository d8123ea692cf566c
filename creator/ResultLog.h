#pragma once
// "Durchgeführte Aktionen" on the last step: the newest entry on top, its time above it.

#include <QListWidget>

namespace pakton {

class TResultLog : public QListWidget {
  Q_OBJECT
public:
  explicit TResultLog(QWidget* parent = nullptr);

  void AddLogLine(const QString& text);
};

}  // namespace pakton
