#pragma once
// The boundary between the core's UTF-8 strings and paths and Qt's types.

#include <QColor>
#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

#include "documents/UlayoutEx.h"

namespace pakton {

QString ToQString(std::string_view utf8);
std::string ToUtf8(const QString& text);

// File names are bytes on Linux; Qt decodes them with the locale's codec, the core keeps the
// bytes, so paths cross through Qt's file-name encoding.
QString PathToQString(const std::filesystem::path& path);
std::filesystem::path ToPath(const QString& path);

// A layout colour (0x00BBGGRR, or a system colour) as Qt's.
QColor ToQColor(TColor color);
// Qt's colour as a plain layout colour; its alpha is dropped.
TColor ToTColor(const QColor& color);

}  // namespace pakton
