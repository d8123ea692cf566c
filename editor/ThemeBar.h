#pragma once
// The theme bar below the mock-up: "Laden und Verwalten", "Speichern", "Standard" and
// "Vorschau" (Ctrl+P).

#include <QWidget>

namespace pakton {

class TThemeBar : public QWidget {
  Q_OBJECT
public:
  explicit TThemeBar(QWidget* parent = nullptr);

signals:
  void LoadRequested();
  void SaveRequested();
  void StandardRequested();
  void PreviewRequested();
};

}  // namespace pakton
