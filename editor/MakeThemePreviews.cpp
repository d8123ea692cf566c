// Draws the shipped themes' preview pictures while the programs are built: for each theme
// file, its window as the editor saves it (mock-up painter, Lanczos-3, 300 x 160), as a JPEG
// picture named like the theme in the output folder.
// Usage: make_theme_previews OUTPUT_FOLDER THEME.tsd ...

#include <QGuiApplication>

#include <exception>
#include <iostream>

#include "documents/USDFThemeEx.h"
#include "editor/PreviewPicture.h"
#include "editor/ThemeWriter.h"
#include "gui/QtConvert.h"
#include "gui/ThemeFiles.h"
#include "gui/ThemePreview.h"

namespace pakton {
namespace {

void WritePreview(const std::filesystem::path& themeFile, const std::filesystem::path& folder) {
  TSDFThemeEx theme;
  theme.ReadFromFile(themeFile);
  const auto logo = FindSibling(themeFile, kLogoExtension);
  TMockupPainter painter(theme.Layout());
  painter.Content = MockupContent(ToQString(theme.UrlText()), logo ? QImage(PathToQString(*logo)) : QImage());
  WritePreviewPicture(ResampledRender(painter, kPreviewSize),
                      folder / themeFile.filename().replace_extension(kPreviewExtension));
}

}  // namespace
}  // namespace pakton

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "Usage: make_theme_previews OUTPUT_FOLDER THEME.tsd ...\n";
    return 2;
  }
  // Built anywhere, also without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  try {
    for (int i = 2; i < argc; ++i) pakton::WritePreview(argv[i], argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "make_theme_previews: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
