#pragma once
// A theme: the layout of the stub window plus its caption-bar link and text, logo file and
// name. Theme files (".tsd") hold an Int32 version mark, the layout bytes and four strings.

#include <filesystem>
#include <string>

#include "documents/UlayoutEx.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

namespace pakton {

class EThemeExException : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

class TSDFThemeEx {
public:
  static constexpr int32_t kVersionCurrent = 1026;  // UTF-16 texts, written and read
  static constexpr int32_t kVersion514 = 514;       // 8-bit texts, read and converted
  static constexpr int32_t kVersionObsolete = 257;  // recognised and refused

  // A new theme: all layout bytes zero, then Reset, then the name "Unbenannt".
  TSDFThemeEx();

  // The defaults of a new layout; Url and LogoFile empty, UrlText "Kopfzeile", ThemeName
  // "Neu". Keeps the message table and the fields SetLayoutDefaults keeps.
  void Reset();

  // Reads one theme from the stream's position. A wrong version mark or a damaged or
  // truncated theme raises EThemeExException and leaves the theme as it was, except that
  // the obsolete version empties the four strings.
  void ReadFromStream(TStream& stream);
  // Reads the file; when no file exists at LogoFile afterwards, LogoFile becomes the theme
  // file's own path with the extension ".bmp". File errors propagate as EStreamError.
  void ReadFromFile(const std::filesystem::path& fileName);
  void WriteToStream(TStream& stream) const;
  void WriteToFile(const std::filesystem::path& fileName) const;

  const TSDFLayoutEx& Layout() const { return FLayout; }
  TSDFLayoutEx& Layout() { return FLayout; }
  void SetLayout(const TSDFLayoutEx& layout) { FLayout = layout; }

  const std::string& Url() const { return FUrl; }
  void SetUrl(std::string url) { FUrl = std::move(url); }
  const std::string& UrlText() const { return FUrlText; }
  void SetUrlText(std::string urlText) { FUrlText = std::move(urlText); }
  const std::string& LogoFile() const { return FLogoFile; }
  void SetLogoFile(std::string logoFile) { FLogoFile = std::move(logoFile); }
  const std::string& ThemeName() const { return FThemeName; }
  void SetThemeName(std::string themeName) { FThemeName = std::move(themeName); }

  TLanguage Language() const { return FLayout.lang; }
  void SetLanguage(TLanguage language) { FLayout.lang = language; }
  TTemplate Template() const { return FLayout.Template; }
  void SetTemplate(TTemplate value) { FLayout.Template = value; }

private:
  TSDFLayoutEx FLayout;
  std::string FUrl;
  std::string FUrlText;
  std::string FLogoFile;
  std::string FThemeName;
};

}  // namespace pakton
