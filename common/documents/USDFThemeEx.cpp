/*
 * Reads and writes a theme as a version mark, the raw layout record and four strings. Reading
 * takes the layout directly or through ConvertLayout514, gathers everything in local variables and
 * assigns the members only once the whole theme has arrived. Writing produces the current version,
 * with the strings in the order that ReadStrings and the assignments after it expect.
 */
#include "documents/USDFThemeEx.h"

#include <array>
#include <system_error>

#include "documents/DocumentIO.h"

namespace pakton {

namespace {

constexpr const char* kObsoleteTheme = "Thema nicht kompatibel zur neuen Version!";
constexpr const char* kForeignTheme = "Thema hat falsches Format!";
constexpr const char* kDamagedTheme = "Thema ist beschädigt oder unvollständig!";

// Fills the object's bytes straight from the stream, which the language permits only for trivially
// copyable records; UlayoutEx.cpp asserts this for both layouts.
template <class TRecord>
TRecord ReadRecord(TDocumentReader& reader) {
  TRecord record;
  reader.ReadBytes(&record, sizeof record);
  return record;
}

// Url, UrlText, LogoFile, ThemeName, in the order the file stores them.
using TThemeStrings = std::array<std::string, 4>;

template <class TReadString>
TThemeStrings ReadStrings(TReadString readString) {
  TThemeStrings strings;
  for (auto& text : strings) text = readString();
  return strings;
}

}  // namespace

TSDFThemeEx::TSDFThemeEx() {
  Reset();
  FThemeName = "Unbenannt";
}

void TSDFThemeEx::Reset() {
  SetLayoutDefaults(FLayout);
  FUrl.clear();
  FLogoFile.clear();
  FUrlText = "Kopfzeile";
  FThemeName = "Neu";
}

void TSDFThemeEx::ReadFromStream(TStream& stream) {
  TDocumentReader reader(stream);
  try {
    // Starting from the current layout matters for version 514: ConvertLayout514 does not assign
    // lang, so the theme's present language carries over.
    TSDFLayoutEx layout = FLayout;
    TThemeStrings strings;
    switch (reader.ReadInt32()) {
      case kVersionCurrent:
        layout = ReadRecord<TSDFLayoutEx>(reader);
        strings = ReadStrings([&] { return reader.ReadWideString(); });
        break;
      case kVersion514:
        ConvertLayout514(ReadRecord<TSDFLayout514>(reader), layout);
        strings = ReadStrings([&] { return reader.ReadAnsiString(); });
        break;
      case kVersionObsolete:
        FUrl.clear();
        FUrlText.clear();
        FLogoFile.clear();
        FThemeName.clear();
        throw EThemeExException(kObsoleteTheme);
      default:
        throw EThemeExException(kForeignTheme);
    }
    FLayout = layout;
    FUrl = std::move(strings[0]);
    FUrlText = std::move(strings[1]);
    FLogoFile = std::move(strings[2]);
    FThemeName = std::move(strings[3]);
  } catch (const ETruncatedDocument&) {
    throw EThemeExException(kDamagedTheme);
  }
}

void TSDFThemeEx::ReadFromFile(const std::filesystem::path& fileName) {
  {
    TFileStream file(fileName, TFileMode::fmOpenRead);
    ReadFromStream(file);
  }
  std::error_code ignored;
  // With an error code, is_regular_file returns false instead of throwing when the path cannot be
  // examined. A theme read from blue.tsd without a usable logo then points to blue.bmp beside it,
  // whether or not that file exists.
  if (FLogoFile.empty() || !std::filesystem::is_regular_file(FLogoFile, ignored))
    FLogoFile = std::filesystem::path(fileName).replace_extension(".bmp").string();
}

void TSDFThemeEx::WriteToStream(TStream& stream) const {
  // Built in memory first, so that a file receives the theme in one write.
  TMemoryStream buffer;
  buffer.WriteInt32(kVersionCurrent);
  buffer.WriteBuffer(&FLayout, sizeof FLayout);
  for (const std::string* text : {&FUrl, &FUrlText, &FLogoFile, &FThemeName})
    WriteWideString(buffer, *text);
  stream.WriteBytes(buffer.Data());
}

void TSDFThemeEx::WriteToFile(const std::filesystem::path& fileName) const {
  TFileStream file(fileName, TFileMode::fmCreate);
  WriteToStream(file);
}

}  // namespace pakton
