#pragma once
// What every front end of the stub does with its window, for a package and for a theme
// preview. The windows differ by platform but take the same calls; Run() keeps the window
// until the user is done.

#include <filesystem>
#include <string>
#include <vector>

#include "StubStartup.h"
#include "documents/USDFThemeEx.h"
#include "look/LayoutLook.h"
#include "platform/Files.h"
#include "platform/PathText.h"
#include "uSDFMain.h"

namespace pakton {

inline constexpr const char* kPreviewNotice =
    "{\\rtf1{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red255\\green0\\blue0;}"
    "\\f0\\fs22\\b\\cf1 Vorschau! Zum Beenden OK oder Abbruch klicken!\\par}";

// The theme's look with the preview's notice and its status texts cycling; a preview is
// known by the theme it shows. logo: the theme's logo file in the platform's form.
template <class TWindow>
void RunPreviewWindow(const TSDFThemeEx& theme, const std::filesystem::path& logo, double dpi) {
  const TSDFLayoutEx& layout = theme.Layout();
  TWindow window(ApplyLayout(layout, dpi));
  window.SetCaptionBar(theme.UrlText(), theme.Url());
  window.SetTexts(ApplyMessageTable(layout));
  window.SetApplicationTitle(theme.ThemeName());
  window.SetTitle(theme.ThemeName());
  window.SetHelpAddress(AddressOrEmpty(GetLang(layout, miHelpAddress)));
  std::error_code missing;
  if (std::filesystem::is_regular_file(logo, missing)) {
    try {
      window.SetLogo(ToBytes(ReadWholeFile(logo)), AddressOrEmpty(GetLang(layout, miLogoAddress)));
    } catch (const EFileError&) {
      // an unreadable logo is left out, as a missing one is
    }
  }
  window.SetInfoText(kPreviewNotice);
  window.ShowCentred();
  window.StartPreview({GetLang(layout, miDecrypting), GetLang(layout, miInitialising), GetLang(layout, miUnpacking),
                       GetLang(layout, miPleaseWait)});
  window.Run();
}

// The package in file with its window, unless the arguments open it unattended; the exit
// code. A file that holds no package ends without a message.
template <class TWindow>
int RunPackageWindow(const std::filesystem::path& file, const std::vector<std::string>& args, double dpi,
                     const std::filesystem::path& ownFile) {
  TPackageSections sections;
  const auto package = OpenPackageFile(file, sections);
  if (!package) return 1;
  const TSDFLayoutEx& layout = package->Layout();
  const TWindowLook look = ApplyLayout(layout, dpi);
  TWindow window(look);
  Tfmmain form(window, *package, sections, [&layout](int index) { return GetLang(layout, index); });
  window.SetController(form);
  form.SetShowExplorer(look.Words.Explore);
  form.SetAutoHints(!look.Words.NoAutoHelp);
  window.SetTexts(ApplyMessageTable(layout));
  window.SetApplicationTitle(ApplicationTitle(ownFile));
  window.SetLogo(sections.Logo, AddressOrEmpty(GetLang(layout, miLogoAddress)));
  window.SetVoiceNote(sections.Wave);
  window.SetCaptionBar(CaptionText(sections), sections.Url);
  window.SetInfoText(InfoTextOf(sections));
  window.SetHelpAddress(AddressOrEmpty(GetLang(layout, miHelpAddress)));
  if (!form.Startup(args, PathToUtf8(ProposedTarget(look.Words, file)))) return 1;
  if (form.RunUnattended()) return form.ExitCode();
  window.ShowCentred();
  window.Run();
  return form.ExitCode();
}

}  // namespace pakton
