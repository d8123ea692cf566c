/*
 * Turns the edited theme into files, with the theme file last. Pictures and theme are each built
 * in memory and then handed whole to ReplaceWholeFile. An exception from an earlier step ends the
 * save before the theme file is replaced.
 */
#include "editor/ThemeWriter.h"

#include <QBuffer>

#include <system_error>

#include "editor/ThemeDocument.h"
#include "gui/QtConvert.h"
#include "gui/ThemeFiles.h"
#include "platform/Files.h"

namespace pakton {

namespace {

constexpr int kPreviewQuality = 90;

std::filesystem::path WithExtension(std::filesystem::path file, std::string_view extension) {
  return file.replace_extension(extension);
}

}  // namespace

void WritePicture(const QImage& image, const char* format, const std::filesystem::path& file, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Encoding goes to memory, so a failure throws before the target file is touched.
  if (!image.save(&buffer, format, quality))
    throw EFileError("Das Bild " + file.string() + " konnte nicht geschrieben werden.");
  // The size is passed along because picture data can contain zero bytes.
  ReplaceWholeFile(file, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void WritePreviewPicture(const QImage& preview, const std::filesystem::path& file) {
  WritePicture(preview.convertToFormat(QImage::Format_RGB888), "JPG", file, kPreviewQuality);
}

std::filesystem::path ThemeFileIn(const std::filesystem::path& folder, const std::string& name) {
  // Appended rather than set with replace_extension, which would turn "v1.2" into "v1.tsd".
  return folder / (name + ".tsd");
}

TSDFThemeEx WriteThemeFiles(const TThemeDocument& document, const QImage& logo, const QImage& preview,
                            const std::filesystem::path& themeFile, const std::string& name) {
  const std::filesystem::path logoFile = WithExtension(themeFile, kLogoExtension);
  if (logo.isNull()) {
    // An older theme of the name must not lend its logo to this one.
    for (const auto& older : SiblingFiles(themeFile, kLogoExtension)) {
      // A file that cannot be removed does not stop the save.
      std::error_code ignored;
      std::filesystem::remove(older, ignored);
    }
  } else {
    WritePicture(logo.convertToFormat(QImage::Format_RGB888), "BMP", logoFile);
  }
  WritePreviewPicture(preview, WithExtension(themeFile, kPreviewExtension));
  const TSDFThemeEx theme = document.ThemeForSave(name, logoFile);
  TMemoryStream stream;
  theme.WriteToStream(stream);
  ReplaceWholeFile(themeFile, stream.Data());
  return theme;
}

}  // namespace pakton
