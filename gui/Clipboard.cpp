/*
 * Reads and writes the system clipboard through QGuiApplication, which must exist before either
 * call.
 */
#include "gui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace pakton {

QString TQtClipboard::Text() const { return QGuiApplication::clipboard()->text(); }

void TQtClipboard::SetText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

}  // namespace pakton
