#pragma once
// What every front end of the stub puts into its window before showing it, for a package
// and for a theme preview. The windows differ by platform but take the same calls.

#include <filesystem>
#include <string>

#include "StubStartup.h"
#include "documents/USDFThemeEx.h"
#include "look/LayoutLook.h"
#include "platform/Files.h"
#include "uSDFMain.h"

namespace pakton {

inline constexpr const char* kPreviewNotice =
    "{\\rtf1{\\fonttbl{\\f0 Tahoma;}}{\\colortbl;\\red255\\green0\\blue0;}"
    "\\f0\\fs22\\b\\cf1 Vorschau! Zum Beenden OK oder Abbruch klicken!\\par}";

// The theme's look with the preview's notice; a preview is known by the theme it shows.
// logo: the theme's logo file in the platform's form.
template <class TWindow>
void DressPreviewWindow(TWindow& window, const TSDFThemeEx& theme, const std::filesystem::path& logo) {
  const TSDFLayoutEx& layout = theme.Layout();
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
}

// The status texts a preview cycles through.
inline std::vector<std::string> PreviewStatusTexts(const TSDFLayoutEx& layout) {
  return {GetLang(layout, miDecrypting), GetLang(layout, miInitialising), GetLang(layout, miUnpacking),
          GetLang(layout, miPleaseWait)};
}

// A package's window tied to its controller, with the package's texts, logo, voice note,
// caption bar, info text and help address.
template <class TWindow>
void DressPackageWindow(TWindow& window, Tfmmain& form, const TWindowLook& look, const TSDFLayoutEx& layout,
                        const TPackageSections& sections, const std::filesystem::path& ownFile) {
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
}

}  // namespace pakton
