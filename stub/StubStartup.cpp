/*
 * Turns a package file and its clear sections into what a front end shows at the start.
 * OpenPackageFile fills the sections that InfoTextOf and CaptionText read, so it runs first.
 * Standard exceptions from reading the file or its RTF become a null or empty result.
 */
#include "StubStartup.h"

#include "documents/RichText.h"
#include "documents/RtfReader.h"
#include "package/USelfdecryptor.h"
#include "platform/Folders.h"
#include "platform/PathText.h"

namespace pakton {

namespace {

// Shown when a package's info text is blank.
constexpr const char* kBuiltInNotice =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs20 Dieses Datenpaket wurde mit Velmora Pakton "
    "verschl\\'fcsselt.\\par\\par Zum \\'d6ffnen ben\\'f6tigen Sie das vereinbarte Passwort. "
    "Mehr unter https://www.velmora.example/pakton\\par}";

}  // namespace

std::unique_ptr<TPackageFile> OpenPackageFile(const std::filesystem::path& file, TPackageSections& sections) {
  try {
    auto package = std::make_unique<TPackageFile>(file);
    sections = package->Sections();
    return package;
  } catch (const std::exception&) {
    // When the constructor or Sections() throws, sections has not been assigned, so callers test
    // the pointer first.
    return nullptr;
  }
}

std::string RtfToPlainText(const std::string& rtf) {
  try {
    return RichTextToPlainText(ReadRtf(rtf));
  } catch (const std::exception&) {
    return {};
  }
}

std::string InfoTextOf(const TPackageSections& sections) {
  if (sections.InfoText.empty()) return {};
  // RTF that shows nothing still holds control words, so the plain text is tested, while the
  // formatted text is returned.
  return IsBlankText(RtfToPlainText(sections.InfoText)) ? kBuiltInNotice : sections.InfoText;
}

std::filesystem::path ProposedTarget(const TControlWords& words, const std::filesystem::path& file) {
  // stem() drops the last extension only: "a.b.exe" proposes a folder "a.b".
  return (words.ToDesk ? DesktopFolder() : DocumentsFolder()) / file.stem();
}

std::string ApplicationTitle(const std::filesystem::path& programFile) {
  return "Velmora Pakton " + PathToUtf8(programFile.stem());
}

std::string CaptionText(const TPackageSections& sections) {
  return sections.UrlText.empty() ? std::string("<<< ") + kMakerURL + " >>>" : sections.UrlText;
}

}  // namespace pakton
