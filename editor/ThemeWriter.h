#pragma once
// A theme as the editor saves it into the themes folder: the theme file with its logo
// (".bmp") and its preview (".jpg") beside it.

#include <QImage>

#include <filesystem>
#include <string>

#include "documents/USDFThemeEx.h"

namespace pakton {

class TThemeDocument;

// Writes image in format ("BMP", "JPG") through a temporary file and a rename; throws
// EFileError. A 24-bit picture without alpha is written as such.
void WritePicture(const QImage& image, const char* format, const std::filesystem::path& file, int quality = -1);

// The 300 x 160 preview as a JPEG picture.
void WritePreviewPicture(const QImage& preview, const std::filesystem::path& file);

// folder/name plus ".tsd".
std::filesystem::path ThemeFileIn(const std::filesystem::path& folder, const std::string& name);

// Writes the logo as a 24-bit Windows bitmap (or removes an older one when there is no logo),
// the preview as a JPEG picture, then the theme file with ThemeName name and the logo's
// path, each through a temporary file and a rename, so a reader never meets half a file and
// the theme file appears with its pictures. Returns the theme as written; throws EFileError.
TSDFThemeEx WriteThemeFiles(const TThemeDocument& document, const QImage& logo, const QImage& preview,
                            const std::filesystem::path& themeFile, const std::string& name);

}  // namespace pakton
