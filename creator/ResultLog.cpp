/*
 * Writes each log entry as two list items, the time and the text.
 */
#include "creator/ResultLog.h"

#include <QDateTime>
#include <QLocale>

namespace pakton {

TResultLog::TResultLog(QWidget* parent) : QListWidget(parent) {
  setObjectName(QStringLiteral("lbAktionen"));
  setSelectionMode(QAbstractItemView::NoSelection);
}

void TResultLog::AddLogLine(const QString& text) {
  const QDateTime now = QDateTime::currentDateTime();
  const QLocale locale;
  // Both go in at row 0, so the text must come first to end up below its time.
  insertItem(0, text);
  insertItem(0, locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                    locale.toString(now.time(), QLocale::LongFormat));
}

}  // namespace pakton
