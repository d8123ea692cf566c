/*
 * Converts text, paths and colours between the core's types and Qt's, in both directions.
 */
#include "gui/QtConvert.h"

#include <QFile>

namespace pakton {

QString ToQString(std::string_view utf8) {
  // The length is passed along because a string_view need not end in a zero byte.
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToUtf8(const QString& text) { return text.toStdString(); }

QString PathToQString(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

std::filesystem::path ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QColor ToQColor(TColor color) {
  // A system colour must become a plain one before its channels are read.
  const TColor plain = ResolveColor(color);
  return QColor(RedOf(plain), GreenOf(plain), BlueOf(plain));
}

TColor ToTColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return RGBColor(static_cast<uint8_t>(rgb.red()), static_cast<uint8_t>(rgb.green()), static_cast<uint8_t>(rgb.blue()));
}

}  // namespace pakton
