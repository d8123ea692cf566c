/*
 * Pins down the byte layout of the window record, converts its older 8-bit form, and supplies the
 * values that fill gaps: layout defaults, German messages and colours for system indices. The
 * records go to and from files as raw bytes, so the assertions at the top guard the file format.
 * TFixedText moves text between UTF-8 and the fixed fields, and ConvertLayout514 relies on it
 * through the CopyField overloads. Message lookups fall back from a table entry to the built-in
 * text, and DarkenColor resolves a colour before it scales the channels.
 */
#include "documents/UlayoutEx.h"

#include <algorithm>
#include <cstring>

#include "documents/DocumentIO.h"
#include "platform/Files.h"
#include "platform/Unicode.h"

namespace pakton {

// --- The record's shape ------------------------------------------------------------

static_assert(sizeof(TSDFLayoutEx) == 18326 && sizeof(TSDFLayout514) == 9426);
// The generations differ in size only through the width of a text unit. A font has a name of 100
// units and 12 other bytes, which makes 112 bytes with 8-bit units and 212 with 16-bit ones.
static_assert(sizeof(TSDFFont) == 212 && sizeof(TSDFFontRecord<char>) == 112);
// The table is 51 entries of 100 units each: 51 * 200 = 10200 bytes wide, 51 * 100 = 5100 bytes
// narrow.
static_assert(sizeof(TTextMessageTable) == 10200 && sizeof(TTextMessageTableRecord<char>) == 5100);
// Reading and writing copy these records byte by byte, which is defined only for trivially
// copyable types. Standard layout is what gives offsetof below a defined meaning.
static_assert(std::is_trivially_copyable_v<TSDFLayoutEx> && std::is_standard_layout_v<TSDFLayoutEx>);
static_assert(std::is_trivially_copyable_v<TSDFLayout514> && std::is_standard_layout_v<TSDFLayout514>);

// Every field at its offset in both generations of the record.
static_assert(offsetof(TSDFLayoutEx, Template) == 0 && offsetof(TSDFLayout514, Template) == 0);
// The one-byte Template is followed directly by a four-byte colour, so the record has no alignment
// padding. If padding crept in, every later field would move and existing files would be misread.
static_assert(offsetof(TSDFLayoutEx, lblCaptionBack) == 1 && offsetof(TSDFLayout514, lblCaptionBack) == 1);
static_assert(offsetof(TSDFLayoutEx, lblCaptionBackText) == 5 && offsetof(TSDFLayout514, lblCaptionBackText) == 5);
static_assert(offsetof(TSDFLayoutEx, lblCaptionText) == 9 && offsetof(TSDFLayout514, lblCaptionText) == 9);
// Here the generations part: the caption font ends at 9 + 212 = 221 in one and at 9 + 112 = 121 in
// the other. From now on each font widens the gap between the two offsets by 100 and each 200-unit
// text widens it by 200.
static_assert(offsetof(TSDFLayoutEx, imgTop) == 221 && offsetof(TSDFLayout514, imgTop) == 121);
static_assert(offsetof(TSDFLayoutEx, imgLeft) == 225 && offsetof(TSDFLayout514, imgLeft) == 125);
static_assert(offsetof(TSDFLayoutEx, imgHeight) == 229 && offsetof(TSDFLayout514, imgHeight) == 129);
static_assert(offsetof(TSDFLayoutEx, imgWidth) == 233 && offsetof(TSDFLayout514, imgWidth) == 133);
static_assert(offsetof(TSDFLayoutEx, lblLabelPasswortText) == 237 && offsetof(TSDFLayout514, lblLabelPasswortText) == 137);
// Despite its name this is a complete font record, not a colour: the next field lies 849 - 637 =
// 212 bytes further on. The same goes for the other TextColor and FontColor fields and for
// lblHintColor.
static_assert(offsetof(TSDFLayoutEx, lblLabelPasswortTextColor) == 637 && offsetof(TSDFLayout514, lblLabelPasswortTextColor) == 337);
static_assert(offsetof(TSDFLayoutEx, lblLabelPasswortTop) == 849 && offsetof(TSDFLayout514, lblLabelPasswortTop) == 449);
static_assert(offsetof(TSDFLayoutEx, lblLabelPasswortLeft) == 853 && offsetof(TSDFLayout514, lblLabelPasswortLeft) == 453);
static_assert(offsetof(TSDFLayoutEx, lblLabelPasswortHeight) == 857 && offsetof(TSDFLayout514, lblLabelPasswortHeight) == 457);
static_assert(offsetof(TSDFLayoutEx, lblLabelPasswortWidth) == 861 && offsetof(TSDFLayout514, lblLabelPasswortWidth) == 461);
static_assert(offsetof(TSDFLayoutEx, lbllabelNutzerkennungText) == 865 && offsetof(TSDFLayout514, lbllabelNutzerkennungText) == 465);
static_assert(offsetof(TSDFLayoutEx, lbllabelNutzerkennungTextColor) == 1265 && offsetof(TSDFLayout514, lbllabelNutzerkennungTextColor) == 665);
static_assert(offsetof(TSDFLayoutEx, lbllabelNutzerkennungTop) == 1477 && offsetof(TSDFLayout514, lbllabelNutzerkennungTop) == 777);
static_assert(offsetof(TSDFLayoutEx, lbllabelNutzerkennungLeft) == 1481 && offsetof(TSDFLayout514, lbllabelNutzerkennungLeft) == 781);
static_assert(offsetof(TSDFLayoutEx, lbllabelNutzerkennungHeight) == 1485 && offsetof(TSDFLayout514, lbllabelNutzerkennungHeight) == 785);
static_assert(offsetof(TSDFLayoutEx, lbllabelNutzerkennungWidth) == 1489 && offsetof(TSDFLayout514, lbllabelNutzerkennungWidth) == 789);
// An edit field stores no text, only a colour, a font and four coordinates. That is 4 + 212 + 16 =
// 232 bytes, so the next edit field starts at 1493 + 232 = 1725; in the old record it is 132
// bytes, from 793 to 925.
static_assert(offsetof(TSDFLayoutEx, editPasswortColor) == 1493 && offsetof(TSDFLayout514, editPasswortColor) == 793);
static_assert(offsetof(TSDFLayoutEx, editPasswortFontColor) == 1497 && offsetof(TSDFLayout514, editPasswortFontColor) == 797);
static_assert(offsetof(TSDFLayoutEx, editPasswortTop) == 1709 && offsetof(TSDFLayout514, editPasswortTop) == 909);
static_assert(offsetof(TSDFLayoutEx, editPasswortLeft) == 1713 && offsetof(TSDFLayout514, editPasswortLeft) == 913);
static_assert(offsetof(TSDFLayoutEx, editPasswortHeight) == 1717 && offsetof(TSDFLayout514, editPasswortHeight) == 917);
static_assert(offsetof(TSDFLayoutEx, editPasswortWidth) == 1721 && offsetof(TSDFLayout514, editPasswortWidth) == 921);
static_assert(offsetof(TSDFLayoutEx, editNutzerkennungColor) == 1725 && offsetof(TSDFLayout514, editNutzerkennungColor) == 925);
static_assert(offsetof(TSDFLayoutEx, editNutzerkennungFontColor) == 1729 && offsetof(TSDFLayout514, editNutzerkennungFontColor) == 929);
static_assert(offsetof(TSDFLayoutEx, editNutzerkennungTop) == 1941 && offsetof(TSDFLayout514, editNutzerkennungTop) == 1041);
static_assert(offsetof(TSDFLayoutEx, editNutzerkennungLeft) == 1945 && offsetof(TSDFLayout514, editNutzerkennungLeft) == 1045);
static_assert(offsetof(TSDFLayoutEx, editNutzerkennungHeight) == 1949 && offsetof(TSDFLayout514, editNutzerkennungHeight) == 1049);
static_assert(offsetof(TSDFLayoutEx, editNutzerkennungWidth) == 1953 && offsetof(TSDFLayout514, editNutzerkennungWidth) == 1053);
// A label is a text, a font and four coordinates: 400 + 212 + 16 = 628 bytes, from 1957 to 2585.
// The old form takes 200 + 112 + 16 = 328, from 1057 to 1385.
static_assert(offsetof(TSDFLayoutEx, lblLabelPathText) == 1957 && offsetof(TSDFLayout514, lblLabelPathText) == 1057);
static_assert(offsetof(TSDFLayoutEx, lblLabelPathTextColor) == 2357 && offsetof(TSDFLayout514, lblLabelPathTextColor) == 1257);
static_assert(offsetof(TSDFLayoutEx, lblLabelPathTop) == 2569 && offsetof(TSDFLayout514, lblLabelPathTop) == 1369);
static_assert(offsetof(TSDFLayoutEx, lblLabelPathLeft) == 2573 && offsetof(TSDFLayout514, lblLabelPathLeft) == 1373);
static_assert(offsetof(TSDFLayoutEx, lblLabelPathHeight) == 2577 && offsetof(TSDFLayout514, lblLabelPathHeight) == 1377);
static_assert(offsetof(TSDFLayoutEx, lblLabelPathWidth) == 2581 && offsetof(TSDFLayout514, lblLabelPathWidth) == 1381);
static_assert(offsetof(TSDFLayoutEx, editPathColor) == 2585 && offsetof(TSDFLayout514, editPathColor) == 1385);
static_assert(offsetof(TSDFLayoutEx, editPathFontColor) == 2589 && offsetof(TSDFLayout514, editPathFontColor) == 1389);
static_assert(offsetof(TSDFLayoutEx, editPathTop) == 2801 && offsetof(TSDFLayout514, editPathTop) == 1501);
static_assert(offsetof(TSDFLayoutEx, editPathLeft) == 2805 && offsetof(TSDFLayout514, editPathLeft) == 1505);
static_assert(offsetof(TSDFLayoutEx, editPathHeight) == 2809 && offsetof(TSDFLayout514, editPathHeight) == 1509);
static_assert(offsetof(TSDFLayoutEx, editPathWidth) == 2813 && offsetof(TSDFLayout514, editPathWidth) == 1513);
static_assert(offsetof(TSDFLayoutEx, lblHintText) == 2817 && offsetof(TSDFLayout514, lblHintText) == 1517);
static_assert(offsetof(TSDFLayoutEx, lblHintColor) == 3217 && offsetof(TSDFLayout514, lblHintColor) == 1717);
static_assert(offsetof(TSDFLayoutEx, lblHintTop) == 3429 && offsetof(TSDFLayout514, lblHintTop) == 1829);
static_assert(offsetof(TSDFLayoutEx, lblHintLeft) == 3433 && offsetof(TSDFLayout514, lblHintLeft) == 1833);
static_assert(offsetof(TSDFLayoutEx, lblHintHeight) == 3437 && offsetof(TSDFLayout514, lblHintHeight) == 1837);
static_assert(offsetof(TSDFLayoutEx, lblHintWidth) == 3441 && offsetof(TSDFLayout514, lblHintWidth) == 1841);
// From here to ProgressWidth there are only four-byte values, so the gap between the generations
// stays at 1600: 3445 - 1845 at the start and 3493 - 1893 at the field that follows.
static_assert(offsetof(TSDFLayoutEx, GradientPanelStart) == 3445 && offsetof(TSDFLayout514, GradientPanelStart) == 1845);
static_assert(offsetof(TSDFLayoutEx, GradientPanelEnde) == 3449 && offsetof(TSDFLayout514, GradientPanelEnde) == 1849);
static_assert(offsetof(TSDFLayoutEx, RicheditBack) == 3453 && offsetof(TSDFLayout514, RicheditBack) == 1853);
static_assert(offsetof(TSDFLayoutEx, RicheditTop) == 3457 && offsetof(TSDFLayout514, RicheditTop) == 1857);
static_assert(offsetof(TSDFLayoutEx, RicheditLeft) == 3461 && offsetof(TSDFLayout514, RicheditLeft) == 1861);
static_assert(offsetof(TSDFLayoutEx, RicheditHeight) == 3465 && offsetof(TSDFLayout514, RicheditHeight) == 1865);
static_assert(offsetof(TSDFLayoutEx, RicheditWidth) == 3469 && offsetof(TSDFLayout514, RicheditWidth) == 1869);
static_assert(offsetof(TSDFLayoutEx, ProgressColor) == 3473 && offsetof(TSDFLayout514, ProgressColor) == 1873);
static_assert(offsetof(TSDFLayoutEx, ProgressTop) == 3477 && offsetof(TSDFLayout514, ProgressTop) == 1877);
static_assert(offsetof(TSDFLayoutEx, ProgressLeft) == 3481 && offsetof(TSDFLayout514, ProgressLeft) == 1881);
static_assert(offsetof(TSDFLayoutEx, ProgressHeight) == 3485 && offsetof(TSDFLayout514, ProgressHeight) == 1885);
static_assert(offsetof(TSDFLayoutEx, ProgressWidth) == 3489 && offsetof(TSDFLayout514, ProgressWidth) == 1889);
// A button with a caption puts its colour between text and font: 400 + 4 + 212 + 16 = 632 bytes,
// which leads from 3493 to 4125. The OK, Abbruch, Pwd and Import buttons repeat this block.
static_assert(offsetof(TSDFLayoutEx, btnPathText) == 3493 && offsetof(TSDFLayout514, btnPathText) == 1893);
static_assert(offsetof(TSDFLayoutEx, btnPathColor) == 3893 && offsetof(TSDFLayout514, btnPathColor) == 2093);
static_assert(offsetof(TSDFLayoutEx, btnPathTextColor) == 3897 && offsetof(TSDFLayout514, btnPathTextColor) == 2097);
static_assert(offsetof(TSDFLayoutEx, btnPathTop) == 4109 && offsetof(TSDFLayout514, btnPathTop) == 2209);
static_assert(offsetof(TSDFLayoutEx, btnPathLeft) == 4113 && offsetof(TSDFLayout514, btnPathLeft) == 2213);
static_assert(offsetof(TSDFLayoutEx, btnPathHeight) == 4117 && offsetof(TSDFLayout514, btnPathHeight) == 2217);
static_assert(offsetof(TSDFLayoutEx, btnPathWidth) == 4121 && offsetof(TSDFLayout514, btnPathWidth) == 2221);
// The help link holds two texts, caption and link, ahead of its font and coordinates. Its block is
// therefore 400 bytes longer than a label's: 1028 bytes, from 4125 to 5153.
static_assert(offsetof(TSDFLayoutEx, lblHelpLinkText) == 4125 && offsetof(TSDFLayout514, lblHelpLinkText) == 2225);
static_assert(offsetof(TSDFLayoutEx, lblHelpLinkLink) == 4525 && offsetof(TSDFLayout514, lblHelpLinkLink) == 2425);
static_assert(offsetof(TSDFLayoutEx, lblHelpLinkTextColor) == 4925 && offsetof(TSDFLayout514, lblHelpLinkTextColor) == 2625);
static_assert(offsetof(TSDFLayoutEx, lblHelpLinkTop) == 5137 && offsetof(TSDFLayout514, lblHelpLinkTop) == 2737);
static_assert(offsetof(TSDFLayoutEx, lblHelpLinkLeft) == 5141 && offsetof(TSDFLayout514, lblHelpLinkLeft) == 2741);
static_assert(offsetof(TSDFLayoutEx, lblHelpLinkHeight) == 5145 && offsetof(TSDFLayout514, lblHelpLinkHeight) == 2745);
static_assert(offsetof(TSDFLayoutEx, lblHelpLinkWidth) == 5149 && offsetof(TSDFLayout514, lblHelpLinkWidth) == 2749);
static_assert(offsetof(TSDFLayoutEx, btnOKText) == 5153 && offsetof(TSDFLayout514, btnOKText) == 2753);
static_assert(offsetof(TSDFLayoutEx, btnOKColor) == 5553 && offsetof(TSDFLayout514, btnOKColor) == 2953);
static_assert(offsetof(TSDFLayoutEx, btnOKTextColor) == 5557 && offsetof(TSDFLayout514, btnOKTextColor) == 2957);
static_assert(offsetof(TSDFLayoutEx, btnOKTop) == 5769 && offsetof(TSDFLayout514, btnOKTop) == 3069);
static_assert(offsetof(TSDFLayoutEx, btnOKLeft) == 5773 && offsetof(TSDFLayout514, btnOKLeft) == 3073);
static_assert(offsetof(TSDFLayoutEx, btnOKHeight) == 5777 && offsetof(TSDFLayout514, btnOKHeight) == 3077);
static_assert(offsetof(TSDFLayoutEx, btnOKWidth) == 5781 && offsetof(TSDFLayout514, btnOKWidth) == 3081);
static_assert(offsetof(TSDFLayoutEx, btnAbbruchText) == 5785 && offsetof(TSDFLayout514, btnAbbruchText) == 3085);
static_assert(offsetof(TSDFLayoutEx, btnAbbruchColor) == 6185 && offsetof(TSDFLayout514, btnAbbruchColor) == 3285);
static_assert(offsetof(TSDFLayoutEx, btnAbbruchTextColor) == 6189 && offsetof(TSDFLayout514, btnAbbruchTextColor) == 3289);
static_assert(offsetof(TSDFLayoutEx, btnAbbruchTop) == 6401 && offsetof(TSDFLayout514, btnAbbruchTop) == 3401);
static_assert(offsetof(TSDFLayoutEx, btnAbbruchLeft) == 6405 && offsetof(TSDFLayout514, btnAbbruchLeft) == 3405);
static_assert(offsetof(TSDFLayoutEx, btnAbbruchHeight) == 6409 && offsetof(TSDFLayout514, btnAbbruchHeight) == 3409);
static_assert(offsetof(TSDFLayoutEx, btnAbbruchWidth) == 6413 && offsetof(TSDFLayout514, btnAbbruchWidth) == 3413);
static_assert(offsetof(TSDFLayoutEx, btnPwdText) == 6417 && offsetof(TSDFLayout514, btnPwdText) == 3417);
static_assert(offsetof(TSDFLayoutEx, btnPwdColor) == 6817 && offsetof(TSDFLayout514, btnPwdColor) == 3617);
static_assert(offsetof(TSDFLayoutEx, btnPwdTextColor) == 6821 && offsetof(TSDFLayout514, btnPwdTextColor) == 3621);
static_assert(offsetof(TSDFLayoutEx, btnPwdTop) == 7033 && offsetof(TSDFLayout514, btnPwdTop) == 3733);
static_assert(offsetof(TSDFLayoutEx, btnPwdLeft) == 7037 && offsetof(TSDFLayout514, btnPwdLeft) == 3737);
static_assert(offsetof(TSDFLayoutEx, btnPwdHeight) == 7041 && offsetof(TSDFLayout514, btnPwdHeight) == 3741);
static_assert(offsetof(TSDFLayoutEx, btnPwdWidth) == 7045 && offsetof(TSDFLayout514, btnPwdWidth) == 3745);
static_assert(offsetof(TSDFLayoutEx, btnImportText) == 7049 && offsetof(TSDFLayout514, btnImportText) == 3749);
static_assert(offsetof(TSDFLayoutEx, btnImportColor) == 7449 && offsetof(TSDFLayout514, btnImportColor) == 3949);
static_assert(offsetof(TSDFLayoutEx, btnImportTextColor) == 7453 && offsetof(TSDFLayout514, btnImportTextColor) == 3953);
static_assert(offsetof(TSDFLayoutEx, btnImportTop) == 7665 && offsetof(TSDFLayout514, btnImportTop) == 4065);
static_assert(offsetof(TSDFLayoutEx, btnImportLeft) == 7669 && offsetof(TSDFLayout514, btnImportLeft) == 4069);
static_assert(offsetof(TSDFLayoutEx, btnImportHeight) == 7673 && offsetof(TSDFLayout514, btnImportHeight) == 4073);
static_assert(offsetof(TSDFLayoutEx, btnImportWidth) == 7677 && offsetof(TSDFLayout514, btnImportWidth) == 4077);
// The wave button has neither text nor font, just five four-byte values, so it ends 20 bytes later
// at 7701 and leaves the gap unchanged.
static_assert(offsetof(TSDFLayoutEx, btnWaveColor) == 7681 && offsetof(TSDFLayout514, btnWaveColor) == 4081);
static_assert(offsetof(TSDFLayoutEx, btnWaveTop) == 7685 && offsetof(TSDFLayout514, btnWaveTop) == 4085);
static_assert(offsetof(TSDFLayoutEx, btnWaveLeft) == 7689 && offsetof(TSDFLayout514, btnWaveLeft) == 4089);
static_assert(offsetof(TSDFLayoutEx, btnWaveHeight) == 7693 && offsetof(TSDFLayout514, btnWaveHeight) == 4093);
static_assert(offsetof(TSDFLayoutEx, btnWaveWidth) == 7697 && offsetof(TSDFLayout514, btnWaveWidth) == 4097);
// These two fields are bare fonts without text or position: 7701 + 212 = 7913 and 7913 + 212 =
// 8125.
static_assert(offsetof(TSDFLayoutEx, lblNachricht) == 7701 && offsetof(TSDFLayout514, lblNachricht) == 4101);
static_assert(offsetof(TSDFLayoutEx, lblInternet) == 7913 && offsetof(TSDFLayout514, lblInternet) == 4213);
static_assert(offsetof(TSDFLayoutEx, MessageTable) == 8125 && offsetof(TSDFLayout514, MessageTable) == 4325);
// The language is the last byte, at the record size minus one. The final gap of 8900 is the 3800
// gathered before the message table plus the 5100 that the table itself adds.
static_assert(offsetof(TSDFLayoutEx, lang) == 18325 && offsetof(TSDFLayout514, lang) == 9425);

// --- Fixed text fields ------------------------------------------------------------

template <size_t N, class TUnit>
std::string TFixedText<N, TUnit>::Text() const {
  // N counts units, not bytes: with N = 100 the narrow field passes 100 bytes to its converter and
  // the wide one 200. The whole field is passed, including the part behind the text.
  if constexpr (sizeof(TUnit) == 1) {
    return AnsiStringToUtf8(std::string_view(reinterpret_cast<const char*>(FBytes), N));
  } else {
    return WideUnitsToUtf8(Utf16UnitsFromBytes(std::string_view(reinterpret_cast<const char*>(FBytes), 2 * N), false));
  }
}

// Stores as much of the text as fits and always leaves a terminating zero unit, so a field of N
// units takes at most N - 1. Only wide fields offer this; narrow ones belong to the old record,
// which is read but not written.
template <size_t N, class TUnit>
void TFixedText<N, TUnit>::SetText(std::string_view utf8)
  requires std::is_same_v<TUnit, char16_t>
{
  std::u16string units = Utf8ToUtf16(utf8, TInvalidText::itReplace);
  // A zero unit inside the text would end it for a reader, so everything from there on is dropped
  // before the length is checked. Without one, find returns npos and substr keeps the whole text.
  units = units.substr(0, units.find(u'\0'));
  if (units.size() > N - 1) {
    size_t cut = N - 1;
    // With N = 100 the cut falls at 99. If unit 98 is the first half of a surrogate pair, its
    // second half would be lost, so the cut moves to 98 and the character is left out entirely.
    if (units[cut - 1] >= 0xD800 && units[cut - 1] <= 0xDBFF) --cut;  // keep pairs whole
    units.resize(cut);
  }
  // Clearing the whole field supplies the terminator and removes the rest of a longer earlier
  // text, which would otherwise be written to the file with the record.
  std::memset(FBytes, 0, sizeof FBytes);
  for (size_t i = 0; i < units.size(); ++i) {
    // The low byte goes first whatever the byte order of the machine, so the stored form is fixed:
    // U+20AC becomes AC 20.
    FBytes[2 * i] = static_cast<uint8_t>(units[i] & 0xFF);
    FBytes[2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
  }
}

// The member functions are defined in this source file, so other files can link only against the
// sizes instantiated here. A field of a new length needs its own line. For the char variants
// SetText is left out, because its constraint is not met.
template class TFixedText<200, char16_t>;
template class TFixedText<100, char16_t>;
template class TFixedText<200, char>;
template class TFixedText<100, char>;

// --- Defaults and the old record ----------------------------------------------------

namespace {

constexpr std::string_view kHelpLinkCaption = "Hier erfahren Sie mehr";

// One overload per kind of field lets ConvertLayout514 name each pair in the same way. T must
// agree on both sides, so pairing packed values of different types does not compile. These values
// have the same form in both generations and are copied unchanged.
template <class T>
void CopyField(TPackedLE<T>& to, const TPackedLE<T>& from) {
  to = from;
}

void CopyField(TTemplate& to, TTemplate from) { to = from; }

// The text travels as UTF-8, which Text() returns and SetText expects. N is the same on both
// sides, and SetText still applies its limit of N - 1 units.
template <size_t N>
void CopyField(TFixedText<N, char16_t>& to, const TFixedText<N, char>& from) {
  to.SetText(from.Text());
}

// The font must be copied member by member, because the wider name shifts everything behind it. A
// member added to the font record has to be added here too, or converted themes would lose it.
void CopyField(TSDFFont& to, const TSDFFontRecord<char>& from) {
  to.Color = from.Color;
  to.Name.SetText(from.Name.Text());
  to.size = from.size;
  to.Bold = from.Bold;
  to.Italic = from.Italic;
  to.Underline = from.Underline;
  to.StrikeOut = from.StrikeOut;
}

// Empty entries remain empty in the new table, so GetLang goes on replacing them with the built-in
// message after a conversion.
void CopyField(TTextMessageTable& to, const TTextMessageTableRecord<char>& from) {
  for (int i = 0; i < kMessageCount; ++i) to.Entries[i].SetText(from.Entries[i].Text());
}

}  // namespace

// Sets the colours, positions and captions of a new layout, but not every byte. Font names, sizes
// and styles, the link target lblHelpLinkLink, the fonts lblNachricht and lblInternet, and the
// message table keep what they held before. A caller that wants a blank start must therefore pass
// a zeroed record.
void SetLayoutDefaults(TSDFLayoutEx& layout) {
  layout.Template = tmplNormal;
  layout.lblCaptionBack = 0xFFFFFF;
  layout.lblCaptionBackText = 0x808080;
  // Only the colour of a font is set, here and for the fonts below; its name, size and style flags
  // stay as they are.
  layout.lblCaptionText.Color = 0x000000;
  layout.imgTop = 8;
  // The picture ends at 264 + 385 = 649, the right edge it shares with the OK and Abbruch buttons
  // at 544 + 105.
  layout.imgLeft = 264;
  layout.imgHeight = 177;
  layout.imgWidth = 385;
  layout.lblLabelPasswortText.SetText("Passwort");
  layout.lblLabelPasswortTextColor.Color = 0x0000FF;
  layout.lblLabelPasswortTop = 59;
  layout.lblLabelPasswortLeft = 16;
  layout.lblLabelPasswortHeight = 25;
  layout.lblLabelPasswortWidth = 241;
  layout.lbllabelNutzerkennungText.SetText("Nutzerkennung");
  layout.lbllabelNutzerkennungTextColor.Color = 0x0000FF;
  layout.lbllabelNutzerkennungTop = 8;
  layout.lbllabelNutzerkennungLeft = 16;
  layout.lbllabelNutzerkennungHeight = 25;
  layout.lbllabelNutzerkennungWidth = 129;
  layout.editPasswortColor = 0xF0FBFF;
  layout.editPasswortFontColor.Color = 0x800000;
  layout.editPasswortTop = 88;
  layout.editPasswortLeft = 16;
  layout.editPasswortHeight = 25;
  layout.editPasswortWidth = 193;
  layout.editNutzerkennungColor = 0xF0FBFF;
  layout.editNutzerkennungFontColor.Color = 0x800000;
  layout.editNutzerkennungTop = 32;
  layout.editNutzerkennungLeft = 16;
  layout.editNutzerkennungHeight = 25;
  // The user field reaches 16 + 233 = 249. The hint label, the progress bar and the small path,
  // password and import buttons end at the same edge, so a change of width here should be carried
  // over to them.
  layout.editNutzerkennungWidth = 233;
  layout.lblLabelPathText.SetText("Ziel");
  layout.lblLabelPathTextColor.Color = 0x000000;
  layout.lblLabelPathTop = 120;
  layout.lblLabelPathLeft = 16;
  layout.lblLabelPathHeight = 16;
  layout.lblLabelPathWidth = 273;
  layout.editPathColor = 0xFFFFFF;
  layout.editPathFontColor.Color = 0x000000;
  layout.editPathTop = 144;
  layout.editPathLeft = 16;
  layout.editPathHeight = 24;
  // The path field ends at 16 + 193 = 209, which leaves 7 units before its button at 216; the
  // password field and its button are arranged alike.
  layout.editPathWidth = 193;
  layout.lblHintText.SetText("Hinweis");
  layout.lblHintColor.Color = 0x0000FF;
  layout.lblHintTop = 176;
  layout.lblHintLeft = 16;
  layout.lblHintHeight = 25;
  layout.lblHintWidth = 233;
  layout.GradientPanelStart = 0xA4A0A0;
  layout.GradientPanelEnde = 0x000000;
  layout.RicheditBack = 0x0000FF;
  layout.RicheditTop = 264;
  // The text box runs from 16 to 16 + 513 = 529, short of the button column at 544. Its lower
  // edge, 264 + 121 = 385, is also that of the Abbruch button, 312 + 73.
  layout.RicheditLeft = 16;
  layout.RicheditHeight = 121;
  layout.RicheditWidth = 513;
  layout.ProgressColor = 0x000000;
  layout.ProgressTop = 208;
  layout.ProgressLeft = 16;
  layout.ProgressHeight = 17;
  layout.ProgressWidth = 233;
  layout.btnPathText.SetText("...");
  layout.btnPathColor = 0x008000;
  layout.btnPathTextColor.Color = 0x00FF00;
  // Top and height repeat those of editPath, which keeps the button in line with its field.
  layout.btnPathTop = 144;
  layout.btnPathLeft = 216;
  layout.btnPathHeight = 24;
  layout.btnPathWidth = 33;
  // Only the caption gets a default. The link target next to it is left untouched, so a layout
  // that already has one keeps it.
  layout.lblHelpLinkText.SetText(kHelpLinkCaption);
  layout.lblHelpLinkTextColor.Color = 0xFF0000;
  layout.lblHelpLinkTop = 232;
  layout.lblHelpLinkLeft = 16;
  layout.lblHelpLinkHeight = 25;
  layout.lblHelpLinkWidth = 513;
  layout.btnOKText.SetText("OK");
  layout.btnOKColor = 0x0000FF;
  layout.btnOKTextColor.Color = 0x000000;
  layout.btnOKTop = 200;
  layout.btnOKLeft = 544;
  layout.btnOKHeight = 73;
  layout.btnOKWidth = 105;
  layout.btnAbbruchText.SetText("Abbruch");
  layout.btnAbbruchColor = 0xFFFFFF;
  layout.btnAbbruchTextColor.Color = 0x000000;
  layout.btnAbbruchTop = 312;
  layout.btnAbbruchLeft = 544;
  layout.btnAbbruchHeight = 73;
  layout.btnAbbruchWidth = 105;
  layout.btnPwdText.SetText("*");
  layout.btnPwdColor = 0xFFFFFF;
  layout.btnPwdTextColor.Color = 0x000000;
  // The top matches editPasswortTop, so moving one means moving the other.
  layout.btnPwdTop = 88;
  layout.btnPwdLeft = 216;
  layout.btnPwdHeight = 24;
  layout.btnPwdWidth = 33;
  layout.btnImportText.SetText("Import");
  layout.btnImportColor = 0xFFFFFF;
  layout.btnImportTextColor.Color = 0x000000;
  layout.btnImportTop = 8;
  // The button ends at 168 + 81 = 249, flush with the user field below it.
  layout.btnImportLeft = 168;
  layout.btnImportHeight = 17;
  layout.btnImportWidth = 81;
  layout.btnWaveColor = 0x00FFFF;
  layout.btnWaveTop = 200;
  // The right edge is 456 + 73 = 529, in line with the text box, and the lower edge is 200 + 57 =
  // 257, just above the box's top at 264.
  layout.btnWaveLeft = 456;
  layout.btnWaveHeight = 57;
  layout.btnWaveWidth = 73;
  // Resetting a layout also returns its language to German, whatever was chosen before.
  layout.lang = lnGerman;
}

// Carries the old record over field by field, since the two layouts agree in offsets only up to
// the caption font. Each field needs its own line: one that is missing here keeps the value that
// the target already had. That is the case for lang, so the caller must pass a layout whose
// language is already set.
void ConvertLayout514(const TSDFLayout514& old, TSDFLayoutEx& layout) {
  CopyField(layout.Template, old.Template);
  CopyField(layout.lblCaptionBack, old.lblCaptionBack);
  CopyField(layout.lblCaptionBackText, old.lblCaptionBackText);
  CopyField(layout.lblCaptionText, old.lblCaptionText);
  CopyField(layout.imgTop, old.imgTop);
  CopyField(layout.imgLeft, old.imgLeft);
  CopyField(layout.imgHeight, old.imgHeight);
  CopyField(layout.imgWidth, old.imgWidth);
  // Captions are re-encoded by the text overload. Both generations allow 200 units, so the limit
  // on their length does not shrink.
  CopyField(layout.lblLabelPasswortText, old.lblLabelPasswortText);
  CopyField(layout.lblLabelPasswortTextColor, old.lblLabelPasswortTextColor);
  CopyField(layout.lblLabelPasswortTop, old.lblLabelPasswortTop);
  CopyField(layout.lblLabelPasswortLeft, old.lblLabelPasswortLeft);
  CopyField(layout.lblLabelPasswortHeight, old.lblLabelPasswortHeight);
  CopyField(layout.lblLabelPasswortWidth, old.lblLabelPasswortWidth);
  CopyField(layout.lbllabelNutzerkennungText, old.lbllabelNutzerkennungText);
  CopyField(layout.lbllabelNutzerkennungTextColor, old.lbllabelNutzerkennungTextColor);
  CopyField(layout.lbllabelNutzerkennungTop, old.lbllabelNutzerkennungTop);
  CopyField(layout.lbllabelNutzerkennungLeft, old.lbllabelNutzerkennungLeft);
  CopyField(layout.lbllabelNutzerkennungHeight, old.lbllabelNutzerkennungHeight);
  CopyField(layout.lbllabelNutzerkennungWidth, old.lbllabelNutzerkennungWidth);
  CopyField(layout.editPasswortColor, old.editPasswortColor);
  // This selects the font overload, which takes over name, size and styles as well as the colour
  // the field is named after.
  CopyField(layout.editPasswortFontColor, old.editPasswortFontColor);
  CopyField(layout.editPasswortTop, old.editPasswortTop);
  CopyField(layout.editPasswortLeft, old.editPasswortLeft);
  CopyField(layout.editPasswortHeight, old.editPasswortHeight);
  CopyField(layout.editPasswortWidth, old.editPasswortWidth);
  CopyField(layout.editNutzerkennungColor, old.editNutzerkennungColor);
  CopyField(layout.editNutzerkennungFontColor, old.editNutzerkennungFontColor);
  CopyField(layout.editNutzerkennungTop, old.editNutzerkennungTop);
  CopyField(layout.editNutzerkennungLeft, old.editNutzerkennungLeft);
  CopyField(layout.editNutzerkennungHeight, old.editNutzerkennungHeight);
  CopyField(layout.editNutzerkennungWidth, old.editNutzerkennungWidth);
  CopyField(layout.lblLabelPathText, old.lblLabelPathText);
  CopyField(layout.lblLabelPathTextColor, old.lblLabelPathTextColor);
  CopyField(layout.lblLabelPathTop, old.lblLabelPathTop);
  CopyField(layout.lblLabelPathLeft, old.lblLabelPathLeft);
  CopyField(layout.lblLabelPathHeight, old.lblLabelPathHeight);
  CopyField(layout.lblLabelPathWidth, old.lblLabelPathWidth);
  CopyField(layout.editPathColor, old.editPathColor);
  CopyField(layout.editPathFontColor, old.editPathFontColor);
  CopyField(layout.editPathTop, old.editPathTop);
  CopyField(layout.editPathLeft, old.editPathLeft);
  CopyField(layout.editPathHeight, old.editPathHeight);
  CopyField(layout.editPathWidth, old.editPathWidth);
  CopyField(layout.lblHintText, old.lblHintText);
  CopyField(layout.lblHintColor, old.lblHintColor);
  CopyField(layout.lblHintTop, old.lblHintTop);
  CopyField(layout.lblHintLeft, old.lblHintLeft);
  CopyField(layout.lblHintHeight, old.lblHintHeight);
  CopyField(layout.lblHintWidth, old.lblHintWidth);
  CopyField(layout.GradientPanelStart, old.GradientPanelStart);
  CopyField(layout.GradientPanelEnde, old.GradientPanelEnde);
  CopyField(layout.RicheditBack, old.RicheditBack);
  CopyField(layout.RicheditTop, old.RicheditTop);
  CopyField(layout.RicheditLeft, old.RicheditLeft);
  CopyField(layout.RicheditHeight, old.RicheditHeight);
  CopyField(layout.RicheditWidth, old.RicheditWidth);
  CopyField(layout.ProgressColor, old.ProgressColor);
  CopyField(layout.ProgressTop, old.ProgressTop);
  CopyField(layout.ProgressLeft, old.ProgressLeft);
  CopyField(layout.ProgressHeight, old.ProgressHeight);
  CopyField(layout.ProgressWidth, old.ProgressWidth);
  CopyField(layout.btnPathText, old.btnPathText);
  CopyField(layout.btnPathColor, old.btnPathColor);
  CopyField(layout.btnPathTextColor, old.btnPathTextColor);
  CopyField(layout.btnPathTop, old.btnPathTop);
  CopyField(layout.btnPathLeft, old.btnPathLeft);
  CopyField(layout.btnPathHeight, old.btnPathHeight);
  CopyField(layout.btnPathWidth, old.btnPathWidth);
  CopyField(layout.lblHelpLinkText, old.lblHelpLinkText);
  // Unlike SetLayoutDefaults, the conversion does replace the link target, because the old record
  // holds one of its own.
  CopyField(layout.lblHelpLinkLink, old.lblHelpLinkLink);
  CopyField(layout.lblHelpLinkTextColor, old.lblHelpLinkTextColor);
  CopyField(layout.lblHelpLinkTop, old.lblHelpLinkTop);
  CopyField(layout.lblHelpLinkLeft, old.lblHelpLinkLeft);
  CopyField(layout.lblHelpLinkHeight, old.lblHelpLinkHeight);
  CopyField(layout.lblHelpLinkWidth, old.lblHelpLinkWidth);
  CopyField(layout.btnOKText, old.btnOKText);
  CopyField(layout.btnOKColor, old.btnOKColor);
  CopyField(layout.btnOKTextColor, old.btnOKTextColor);
  CopyField(layout.btnOKTop, old.btnOKTop);
  CopyField(layout.btnOKLeft, old.btnOKLeft);
  CopyField(layout.btnOKHeight, old.btnOKHeight);
  CopyField(layout.btnOKWidth, old.btnOKWidth);
  CopyField(layout.btnAbbruchText, old.btnAbbruchText);
  CopyField(layout.btnAbbruchColor, old.btnAbbruchColor);
  CopyField(layout.btnAbbruchTextColor, old.btnAbbruchTextColor);
  CopyField(layout.btnAbbruchTop, old.btnAbbruchTop);
  CopyField(layout.btnAbbruchLeft, old.btnAbbruchLeft);
  CopyField(layout.btnAbbruchHeight, old.btnAbbruchHeight);
  CopyField(layout.btnAbbruchWidth, old.btnAbbruchWidth);
  CopyField(layout.btnPwdText, old.btnPwdText);
  CopyField(layout.btnPwdColor, old.btnPwdColor);
  CopyField(layout.btnPwdTextColor, old.btnPwdTextColor);
  CopyField(layout.btnPwdTop, old.btnPwdTop);
  CopyField(layout.btnPwdLeft, old.btnPwdLeft);
  CopyField(layout.btnPwdHeight, old.btnPwdHeight);
  CopyField(layout.btnPwdWidth, old.btnPwdWidth);
  CopyField(layout.btnImportText, old.btnImportText);
  CopyField(layout.btnImportColor, old.btnImportColor);
  CopyField(layout.btnImportTextColor, old.btnImportTextColor);
  CopyField(layout.btnImportTop, old.btnImportTop);
  CopyField(layout.btnImportLeft, old.btnImportLeft);
  CopyField(layout.btnImportHeight, old.btnImportHeight);
  CopyField(layout.btnImportWidth, old.btnImportWidth);
  CopyField(layout.btnWaveColor, old.btnWaveColor);
  CopyField(layout.btnWaveTop, old.btnWaveTop);
  CopyField(layout.btnWaveLeft, old.btnWaveLeft);
  CopyField(layout.btnWaveHeight, old.btnWaveHeight);
  CopyField(layout.btnWaveWidth, old.btnWaveWidth);
  // These two fonts have no defaults, so for an old theme this is where their values come from.
  CopyField(layout.lblNachricht, old.lblNachricht);
  CopyField(layout.lblInternet, old.lblInternet);
  // All entries are replaced, including those that are empty in the old table; none of the
  // target's earlier messages survive.
  CopyField(layout.MessageTable, old.MessageTable);
}

// --- Message table ------------------------------------------------------------------

namespace {

// Where the message table sends a click on the logo and on the help button. Settings of
// the maker, kept here so that every program shares them.
constexpr std::string_view kIntroVideoAddress = "https://www.velmora.de/pakton/einfuehrung";
// Both addresses enter the message list below, at indices 48 and 49. They apply only while a
// table's entry is empty; a text stored there takes precedence over them.
constexpr std::string_view kReceiveHelpAddress = "https://www.velmora.de/pakton/hilfe/empfangen";

// The position in this list is the message index and matches Entries in the table, so inserting or
// removing a line would give every later message a wrong index. Too many texts fail to compile,
// but too few just leave empty ones at the end. Adjacent literals without a comma join into one
// message, as the one about the e-mail does on purpose. The texts bypass SetText and may exceed
// the 99 units of a table entry.
constexpr std::array<std::string_view, kMessageCount> kDefaultMessages = {
    "Velmora Pakton",
    "Geben Sie hier das vereinbarte Passwort ein",
    "Schaltet zwischen Klartext und verdeckter Ansicht um",
    "Legen Sie das Zielverzeichnis fest",
    "Geben Sie hier das Zielverzeichnis ein",
    "Spielt eine gesprochene Nachricht ab",
    "Startet die Entschlüsselung",
    "Bricht die Aktion ab oder beendet Pakton",
    "Weitere Informationen im Internet",
    "Das eingegebene Passwort ist falsch",
    "Pakton Datenpaket ist digital signiert!",
    "Entschlüssle Daten",
    "Initialisiere...",
    "Datei hat falsches Format oder ist beschädigt",
    "Allgemeiner Anwendungsfehler (Windows)",
    "Bitte warten...",
    "Fehler beim Entschlüsseln",
    "Dateien wurden entschlüsselt",
    "Entpacke Daten",
    "Installationsmodus",
    "Bitte geben Sie das vereinbarte Passwort an",
    "Möchten Sie dem Besitzer des Zertifikates vertrauen?",
    "Frage",
    "Dateien anzeigen...",
    "Vertrauliche Nachricht",
    "Zielverzeichnis auswählen",
    "Import des Passworts/Schlüssels aus Zwischenablage oder Datei",
    "Schlüsseldatei auswählen",
    "Schlüsseldatei (*.waf)|*.waf|Alle Dateien (*.*)|*.*",
    "Keine gültigen Schlüsseldaten gefunden",
    "Beendet das Programm und zeigt die entschlüsselten Dateien",
    "Beendet das Programm",
    "WARNUNG! Digitale Signatur ist ungültig. Pakton Datenpaket wurde verändert.",
    "WARNUNG",
    "Dateien im Windows Explorer anzeigen",
    "Antwort erzeugen...",
    "Erstellen Sie eine verschlüsselte Antwort",
    "Geben Sie das Passwort an, welches Sie auch zum Entschlüsseln verwendet haben!",
    "Die Antwortdatei wird erstellt...",
    "Pakton Antwort erstellen...",
    "Antwort erfolgreich erstellt!",
    "Fehler beim Erzeugen der Antwort!",
    "Pakton Antwortdatei wurde erstellt und kann weiter verwendet werden. Speicherort anzeigen?",
    "Beenden",
    "no",
    "no",
    "ZIP",
    "E-Mail kann nicht automatisch erstellt werden. Hängen Sie die Antwortdatei manuell an eine "
    "E-Mail an!",
    kIntroVideoAddress,
    kReceiveHelpAddress,
    "NODOT#NOAUTOHELP",
};

// The upper bound is exclusive, so with 51 messages the indices 0 to 50 are valid.
bool IsMessageIndex(int index) { return index >= 0 && index < kMessageCount; }

}  // namespace

// The view refers to literals that live as long as the program, so callers may keep it. An index
// out of range gives an empty view.
std::string_view DefaultMessageText(int index) {
  return IsMessageIndex(index) ? kDefaultMessages[static_cast<size_t>(index)] : std::string_view();
}

// An empty entry means "use the default", so a zeroed table speaks German throughout and a message
// cannot be blanked by clearing its entry. An index out of range gives an empty text and does not
// touch the table.
std::string GetLang(const TTextMessageTable& table, int index) {
  if (!IsMessageIndex(index)) return {};
  const auto& entry = table.Entries[static_cast<size_t>(index)];
  return entry.IsEmpty() ? std::string(DefaultMessageText(index)) : entry.Text();
}

TTextMessageTable ReadMessageTableFile(const std::filesystem::path& fileName) {
  const std::string bytes = ReadWholeFile(fileName);
  TTextMessageTable table;
  // The smaller size limits the copy. A file of 400 bytes fills the first two entries and leaves
  // the others as the new table had them; bytes beyond 10200 are ignored.
  std::memcpy(&table, bytes.data(), std::min(bytes.size(), sizeof table));
  return table;
}

// The file is the bare table of 10200 bytes, without a version mark or length, which is the form
// ReadMessageTableFile copies back.
void WriteMessageTableFile(const std::filesystem::path& fileName, const TTextMessageTable& table) {
  WriteWholeFile(fileName, std::string_view(reinterpret_cast<const char*>(&table), sizeof table));
}

// --- Colours --------------------------------------------------------------------------

namespace {

// The desktop's usual system colours, by index (window, button face, highlight, ...).
constexpr std::array<TColor, 31> kSystemColors = {
    RGBColor(200, 200, 200), RGBColor(0, 0, 0),       RGBColor(153, 180, 209),
    RGBColor(191, 205, 219), RGBColor(240, 240, 240), RGBColor(255, 255, 255),
    RGBColor(100, 100, 100), RGBColor(0, 0, 0),       RGBColor(0, 0, 0),
    RGBColor(0, 0, 0),       RGBColor(180, 180, 180), RGBColor(244, 247, 252),
    RGBColor(171, 171, 171), RGBColor(0, 120, 215),   RGBColor(255, 255, 255),
    RGBColor(240, 240, 240), RGBColor(160, 160, 160), RGBColor(109, 109, 109),
    RGBColor(0, 0, 0),       RGBColor(0, 0, 0),       RGBColor(255, 255, 255),
    RGBColor(105, 105, 105), RGBColor(227, 227, 227), RGBColor(0, 0, 0),
    RGBColor(255, 255, 225), RGBColor(0, 0, 0),       RGBColor(0, 102, 204),
    RGBColor(185, 209, 234), RGBColor(215, 228, 242), RGBColor(51, 153, 255),
    RGBColor(240, 240, 240),
};

// Scales one channel in whole numbers and rounds halves to the even neighbour. 255 darkened by 10
// percent is 22950 / 100 = 229 with rest 50; 229 is odd, so the result is 230. For 5 at 50 percent
// the rest is also 50, but 2 is even and stays.
uint8_t DarkenChannel(uint8_t channel, int percent) {
  // A percentage above 100 counts as 100 and gives black instead of a negative product.
  const int product = channel * std::max(100 - percent, 0);
  int value = product / 100;
  const int rest = product % 100;
  if (rest > 50 || (rest == 50 && value % 2 == 1)) ++value;
  // A negative percentage brightens and can pass the byte range: 200 at -50 gives 300, which is
  // held at 255 rather than wrapping in the cast.
  return static_cast<uint8_t>(std::min(value, 255));
}

}  // namespace

// A plain colour keeps its low 24 bits and loses the top byte. For a system colour the low byte is
// an index into the table: 13 gives RGB 0, 120, 215, and from 31 on, past the last entry, the
// result is black.
TColor ResolveColor(TColor color) {
  if (!IsSystemColor(color)) return color & 0x00FFFFFF;
  const size_t index = color & 0xFF;
  return index < kSystemColors.size() ? kSystemColors[index] : RGBColor(0, 0, 0);
}

TColor DarkenColor(TColor color, int percent) {
  // Resolving comes first because a system colour holds an index, not channels, and scaling that
  // would give a meaningless colour. The result is therefore a plain colour: RGB 200, 100, 50
  // darkened by 20 percent becomes 160, 80, 40.
  const TColor rgb = ResolveColor(color);
  return RGBColor(DarkenChannel(RedOf(rgb), percent), DarkenChannel(GreenOf(rgb), percent),
                  DarkenChannel(BlueOf(rgb), percent));
}

}  // namespace pakton
