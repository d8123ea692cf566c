#pragma once
// The layout record of the stub window. The same 18,326 bytes travel in theme files, in every
// package and in the stub's memory, so the record is byte-exact: every field is stored
// little-endian at its fixed offset with no padding, and the record is copied to and from
// files as it stands.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>

namespace pakton {

// 0x00BBGGRR; a value whose highest byte is 0xFF names a system colour by its lowest byte.
using TColor = uint32_t;

enum TTemplate : uint8_t { tmplNormal = 0, tmplInternet = 1 };
enum TLanguage : uint8_t { lnGerman = 0, lnEnglish = 1, lnFrench = 2, lnOther = 3 };

// An integer stored as little-endian bytes, so it may sit at any offset of the record.
template <class T>
class TPackedLE {
public:
  // Implicit both ways, so fields read and assign like the plain type.
  constexpr TPackedLE(T value = T{}) { *this = value; }
  constexpr operator T() const {
    std::make_unsigned_t<T> bits = 0;
    for (size_t i = sizeof(T); i-- > 0;) bits = static_cast<decltype(bits)>((bits << 8) | FBytes[i]);
    return static_cast<T>(bits);
  }
  constexpr TPackedLE& operator=(T value) {
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i, bits >>= 8) FBytes[i] = static_cast<uint8_t>(bits);
    return *this;
  }

private:
  uint8_t FBytes[sizeof(T)];
};

using TPackedInt32 = TPackedLE<int32_t>;
using TPackedColor = TPackedLE<TColor>;

// A text field of N code units: UTF-16LE (TUnit char16_t) in the current record, 8-bit
// Windows-1252 (TUnit char) in the old one. The text ends at the first NUL or at the end of
// the field.
template <size_t N, class TUnit>
class TFixedText {
public:
  static constexpr size_t kCapacity = N;

  bool IsEmpty() const { return FBytes[0] == 0 && (sizeof(TUnit) == 1 || FBytes[1] == 0); }
  // The text as UTF-8; unpaired surrogates become U+FFFD, 8-bit text is widened.
  std::string Text() const;
  // Stores the text cut to N - 1 code units (never inside a surrogate pair), then a NUL,
  // and zeros up to the end of the field.
  void SetText(std::string_view utf8)
    requires std::is_same_v<TUnit, char16_t>;

private:
  uint8_t FBytes[N * sizeof(TUnit)] = {};
};

using TTextInfo = TFixedText<200, char16_t>;

template <class TUnit>
struct TSDFFontRecord {
  TPackedColor Color;
  TFixedText<100, TUnit> Name;  // empty: the platform's default face
  TPackedInt32 size;            // points; 0: the platform's default height
  uint8_t Bold = 0;             // style bytes are 0 or 1
  uint8_t Italic = 0;
  uint8_t Underline = 0;
  uint8_t StrikeOut = 0;
};

using TSDFFont = TSDFFontRecord<char16_t>;

inline constexpr int kMessageCount = 51;

template <class TUnit>
struct TTextMessageTableRecord {
  std::array<TFixedText<100, TUnit>, kMessageCount> Entries;
};

using TTextMessageTable = TTextMessageTableRecord<char16_t>;

// The record in its two generations: TSDFLayoutEx (UTF-16 text, 18,326 bytes) and the
// older, read-only TSDFLayout514 (8-bit text, 9,426 bytes). Positions and sizes are pixels at
// 96 dots per inch relative to the client area of the stub's main panel.
template <class TUnit>
struct TSDFLayoutRecord {
  // Window kind and caption bar
  TTemplate Template = tmplNormal;
  TPackedColor lblCaptionBack;
  TPackedColor lblCaptionBackText;
  TSDFFontRecord<TUnit> lblCaptionText;

  // Logo
  TPackedInt32 imgTop;
  TPackedInt32 imgLeft;
  TPackedInt32 imgHeight;
  TPackedInt32 imgWidth;

  // Password label and field
  TFixedText<200, TUnit> lblLabelPasswortText;
  TSDFFontRecord<TUnit> lblLabelPasswortTextColor;
  TPackedInt32 lblLabelPasswortTop;
  TPackedInt32 lblLabelPasswortLeft;
  TPackedInt32 lblLabelPasswortHeight;
  TPackedInt32 lblLabelPasswortWidth;

  // User identifier label and field: carried and edited, not shown by the stub
  TFixedText<200, TUnit> lbllabelNutzerkennungText;
  TSDFFontRecord<TUnit> lbllabelNutzerkennungTextColor;
  TPackedInt32 lbllabelNutzerkennungTop;
  TPackedInt32 lbllabelNutzerkennungLeft;
  TPackedInt32 lbllabelNutzerkennungHeight;
  TPackedInt32 lbllabelNutzerkennungWidth;
  TPackedColor editPasswortColor;
  TSDFFontRecord<TUnit> editPasswortFontColor;
  TPackedInt32 editPasswortTop;
  TPackedInt32 editPasswortLeft;
  TPackedInt32 editPasswortHeight;
  TPackedInt32 editPasswortWidth;
  TPackedColor editNutzerkennungColor;
  TSDFFontRecord<TUnit> editNutzerkennungFontColor;
  TPackedInt32 editNutzerkennungTop;
  TPackedInt32 editNutzerkennungLeft;
  TPackedInt32 editNutzerkennungHeight;
  TPackedInt32 editNutzerkennungWidth;

  // Target folder label and field
  TFixedText<200, TUnit> lblLabelPathText;
  TSDFFontRecord<TUnit> lblLabelPathTextColor;
  TPackedInt32 lblLabelPathTop;
  TPackedInt32 lblLabelPathLeft;
  TPackedInt32 lblLabelPathHeight;
  TPackedInt32 lblLabelPathWidth;
  TPackedColor editPathColor;
  TSDFFontRecord<TUnit> editPathFontColor;
  TPackedInt32 editPathTop;
  TPackedInt32 editPathLeft;
  TPackedInt32 editPathHeight;
  TPackedInt32 editPathWidth;

  // Status line
  TFixedText<200, TUnit> lblHintText;
  TSDFFontRecord<TUnit> lblHintColor;
  TPackedInt32 lblHintTop;
  TPackedInt32 lblHintLeft;
  TPackedInt32 lblHintHeight;
  TPackedInt32 lblHintWidth;

  // Background gradient, info box, progress
  TPackedColor GradientPanelStart;
  TPackedColor GradientPanelEnde;
  TPackedColor RicheditBack;
  TPackedInt32 RicheditTop;
  TPackedInt32 RicheditLeft;
  TPackedInt32 RicheditHeight;
  TPackedInt32 RicheditWidth;
  TPackedColor ProgressColor;
  TPackedInt32 ProgressTop;
  TPackedInt32 ProgressLeft;
  TPackedInt32 ProgressHeight;
  TPackedInt32 ProgressWidth;

  // Folder button
  TFixedText<200, TUnit> btnPathText;
  TPackedColor btnPathColor;
  TSDFFontRecord<TUnit> btnPathTextColor;
  TPackedInt32 btnPathTop;
  TPackedInt32 btnPathLeft;
  TPackedInt32 btnPathHeight;
  TPackedInt32 btnPathWidth;

  // Web link
  TFixedText<200, TUnit> lblHelpLinkText;
  TFixedText<200, TUnit> lblHelpLinkLink;
  TSDFFontRecord<TUnit> lblHelpLinkTextColor;
  TPackedInt32 lblHelpLinkTop;
  TPackedInt32 lblHelpLinkLeft;
  TPackedInt32 lblHelpLinkHeight;
  TPackedInt32 lblHelpLinkWidth;

  // OK, cancel, show-password and key-import buttons
  TFixedText<200, TUnit> btnOKText;
  TPackedColor btnOKColor;
  TSDFFontRecord<TUnit> btnOKTextColor;
  TPackedInt32 btnOKTop;
  TPackedInt32 btnOKLeft;
  TPackedInt32 btnOKHeight;
  TPackedInt32 btnOKWidth;
  TFixedText<200, TUnit> btnAbbruchText;
  TPackedColor btnAbbruchColor;
  TSDFFontRecord<TUnit> btnAbbruchTextColor;
  TPackedInt32 btnAbbruchTop;
  TPackedInt32 btnAbbruchLeft;
  TPackedInt32 btnAbbruchHeight;
  TPackedInt32 btnAbbruchWidth;
  TFixedText<200, TUnit> btnPwdText;
  TPackedColor btnPwdColor;
  TSDFFontRecord<TUnit> btnPwdTextColor;
  TPackedInt32 btnPwdTop;
  TPackedInt32 btnPwdLeft;
  TPackedInt32 btnPwdHeight;
  TPackedInt32 btnPwdWidth;
  TFixedText<200, TUnit> btnImportText;
  TPackedColor btnImportColor;
  TSDFFontRecord<TUnit> btnImportTextColor;
  TPackedInt32 btnImportTop;
  TPackedInt32 btnImportLeft;
  TPackedInt32 btnImportHeight;
  TPackedInt32 btnImportWidth;

  // Voice-note button (its colour is carried, not used)
  TPackedColor btnWaveColor;
  TPackedInt32 btnWaveTop;
  TPackedInt32 btnWaveLeft;
  TPackedInt32 btnWaveHeight;
  TPackedInt32 btnWaveWidth;

  // Two fonts that are carried but not used
  TSDFFontRecord<TUnit> lblNachricht;
  TSDFFontRecord<TUnit> lblInternet;

  // Message and hint texts
  TTextMessageTableRecord<TUnit> MessageTable;

  // The theme language
  TLanguage lang = lnGerman;
};

using TSDFLayoutEx = TSDFLayoutRecord<char16_t>;
using TSDFLayout514 = TSDFLayoutRecord<char>;

// Sets the defaults of a new theme. Leaves the message table, the non-colour parts of the
// fonts, lblHelpLinkLink, lblNachricht and lblInternet as they are.
void SetLayoutDefaults(TSDFLayoutEx& layout);

// Copies every field of an old record into layout, widening its texts; lang stays as it was.
void ConvertLayout514(const TSDFLayout514& old, TSDFLayoutEx& layout);

// --- Message table -----------------------------------------------------------

// The situations of the message table, by index.
enum TMessageIndex : int {
  miWindowTitle = 0,
  miHintPassword = 1,
  miHintShowPassword = 2,
  miHintFolderButton = 3,
  miHintTargetFolder = 4,
  miHintVoiceNote = 5,
  miHintOK = 6,
  miHintCancel = 7,
  miHintWebLink = 8,
  miWrongPassword = 9,
  miSignedPackage = 10,
  miDecrypting = 11,
  miInitialising = 12,
  miWrongFormat = 13,
  miApplicationError = 14,
  miPleaseWait = 15,
  miDecryptionFailed = 16,
  miFilesDecrypted = 17,
  miUnpacking = 18,
  miInstallerMode = 19,
  miNoPassword = 20,
  miTrustCertificate = 21,
  miQuestionTitle = 22,
  miShowFilesCaption = 23,
  miMessageHeading = 24,
  miFolderDialogTitle = 25,
  miHintImport = 26,
  miKeyFileDialogTitle = 27,
  miKeyFileDialogFilter = 28,
  miNoKeyData = 29,
  miHintOKMessage = 30,
  miHintCancelMessage = 31,
  miSignatureInvalid = 32,
  miWarningTitle = 33,
  miHintExplorer = 34,
  miReplyCaption = 35,
  miHintOKReply = 36,
  miHintPasswordReply = 37,
  miCreatingReply = 38,
  miReplyTitle = 39,
  miReplyCreated = 40,
  miReplyFailed = 41,
  miReplyShowLocation = 42,
  miQuitCaption = 43,
  miReplyMailAddress = 44,   // setting: "no" for none
  miReplyMailSubject = 45,   // setting: "no" for none
  miReplyArchive = 46,       // setting: "ZIP" for ZIP replies
  miNoMailClient = 47,
  miLogoAddress = 48,        // setting: "no" for none
  miHelpAddress = 49,        // setting: "no" for none
  miControlWords = 50,       // setting: "NODOT", "NOAUTOHELP", "TODESK", "EXPLORE"
};

// The built-in German text of an entry; empty outside 0..50. Shared by every program.
std::string_view DefaultMessageText(int index);

// The stored entry, or its default when the entry is empty; empty outside 0..50.
std::string GetLang(const TTextMessageTable& table, int index);

// Message table files (".tra"): the bare 10,200 bytes of a table. Reading takes the first
// 10,200 bytes; a shorter file leaves the rest of the table zero. File errors propagate.
TTextMessageTable ReadMessageTableFile(const std::filesystem::path& fileName);
void WriteMessageTableFile(const std::filesystem::path& fileName, const TTextMessageTable& table);

// --- Colours -------------------------------------------------------------------

constexpr TColor RGBColor(uint8_t red, uint8_t green, uint8_t blue) {
  return TColor{red} | TColor{green} << 8 | TColor{blue} << 16;
}
constexpr uint8_t RedOf(TColor color) { return static_cast<uint8_t>(color); }
constexpr uint8_t GreenOf(TColor color) { return static_cast<uint8_t>(color >> 8); }
constexpr uint8_t BlueOf(TColor color) { return static_cast<uint8_t>(color >> 16); }

constexpr bool IsSystemColor(TColor color) { return (color >> 24) == 0xFF; }
constexpr TColor SystemColor(uint8_t index) { return 0xFF000000u | index; }

// Indices of the system colour table that the programs name.
enum TSystemColorIndex : uint8_t {
  scWindow = 5,
  scWindowFrame = 6,
  scWindowText = 8,
  scBtnFace = 15,
  scBtnShadow = 16,
  scGrayText = 17,
  scBtnText = 18,
  scBtnHighlight = 20,
};

// A plain 0x00BBGGRR value; system colours come from a fixed table of the usual desktop
// defaults, so a theme looks the same on every machine.
TColor ResolveColor(TColor color);

// Each channel times (100 - percent) / 100, rounded half to even, kept within 0..255.
TColor DarkenColor(TColor color, int percent);

}  // namespace pakton
