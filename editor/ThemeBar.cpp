/*
 * Lays out a row of four buttons and passes each click on as one of the bar's signals; the work
 * behind them is left to whoever connects to those.
 */
#include "editor/ThemeBar.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace pakton {

TThemeBar::TThemeBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pnlThemeBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // Connects click to signal directly, without a slot between, and returns the button so that a
  // call can go on to set more on it, as the last one does with its shortcut.
  const auto add = [&](const char* name, const QString& text, const QString& hint, void (TThemeBar::*signal)()) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    connect(button, &QPushButton::clicked, this, signal);
    row->addWidget(button);
    return button;
  };
  add("btnLaden", QStringLiteral("Laden und Verwalten"), QStringLiteral("Ein Thema laden oder löschen"),
      &TThemeBar::LoadRequested);
  add("btnSpeichern", QStringLiteral("Speichern"), QStringLiteral("Das Thema unter einem Namen speichern"),
      &TThemeBar::SaveRequested);
  add("btnStandard", QStringLiteral("Standard"),
      QStringLiteral("Das Thema als Standardthema speichern (gilt, wenn kein Thema angegeben ist)"),
      &TThemeBar::StandardRequested);
  add("btnVorschau", QStringLiteral("Vorschau"), QStringLiteral("Das gespeicherte Thema im Viewer zeigen (Strg+P)"),
      &TThemeBar::PreviewRequested)
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  // Takes up the spare width, so the buttons stay together at the row's start.
  row->addStretch();
}

}  // namespace pakton
