/*
 * Turns RTF into styled paragraphs in one forward pass and reads other input as plain text. The
 * reader keeps a stack of group states: an opening brace copies the top one, control words change
 * the copy, and the closing brace drops it. Decoded characters go through Put, which passes them
 * on by the top state's destination. Paragraph, cell and row ends move the collected paragraph to
 * the result. Font and colour tables must come before the text that uses them, because a run's
 * format is resolved when the run starts.
 */
#include "documents/RtfReader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "documents/LinkDetection.h"
#include "documents/RtfCodepage.h"
#include "platform/Codepage.h"
#include "platform/Files.h"
#include "platform/Unicode.h"
#include "platform/Text.h"

namespace pakton {

namespace {

// Groups nested deeper than this share the state of the deepest level, so hostile input
// cannot make the reader's memory grow with its nesting.
constexpr size_t kMaxGroupDepth = 1000;
// Longer control words are no words we know; they are read and ignored.
constexpr size_t kMaxWordLength = 32;
constexpr int kMaxFontSize = 3276;  // half-points; the largest size writers accept
constexpr int kSymbolCharset = 2;
constexpr int kMaxListLevel = 8;   // nine levels, as word processors offer
constexpr size_t kMaxCells = 64;   // per row; RTF allows 63
constexpr size_t kMaxNumberText = 32;  // bytes of text around a list number
constexpr size_t kMaxTabStops = 64;     // per paragraph

// Where the characters of a group go. Inner groups inherit it, so everything inside a skipped
// group is skipped as well.
enum class TDestination {
  dsText,
  dsSkip,
  dsFontTable,
  dsColorTable,
  dsFieldInstruction,
  dsListText,     // the number or bullet in front of a list paragraph
  dsNumbering,    // an old-style list definition (\pn) of the paragraph
  dsNumberBefore, // its text before and after the number
  dsNumberAfter,
  dsAlternative   // the 8-bit copy of \upr, superseded by its \ud copy
};

// nkContinue is a paragraph inside a list that shows no number: it neither advances the counters
// nor clears them.
enum class TNumberKind { nkNone, nkBullet, nkNumber, nkContinue };
enum class TNumberStyle { nsDecimal, nsUpperLetter, nsLowerLetter, nsUpperRoman, nsLowerRoman };

// An old-style list definition; writers that leave out the list text rely on it.
struct TNumbering {
  TNumberKind Kind = TNumberKind::nkNone;
  // Counts from zero, while \pnlvl counts from one.
  int Level = 0;
  TNumberStyle Style = TNumberStyle::nsDecimal;
  int Start = 1;
  std::string Before, After;
};

// Character properties, reset together by \plain. PutText compares whole states to see whether a
// character still belongs to the open run, so a property kept elsewhere would not start a new run
// when it changes.
struct TCharState {
  int Font = -1;  // -1: the document's default font
  int FontSize = kDefaultFontSize;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  bool Hidden = false;
  bool Deleted = false;  // removed with tracked changes
  TVerticalPosition Position = TVerticalPosition::vpNormal;
  int TextColor = 0;  // colour-table indexes
  int BackColor = 0;
  bool operator==(const TCharState&) const = default;
};

// Paragraph properties, reset together by \pard.
struct TParagraphState {
  TParagraphFormat Format;
  bool InTable = false;
  TNumbering Numbering;
  TTabKind NextTabKind = TTabKind::tkLeft;  // \tq.. names the kind of the \tx that follows
};

// What an opening brace saves and the closing one restores. Fields are held as indexes into
// FFields, which stay valid when that vector grows.
struct TGroupState {
  TDestination Destination = TDestination::dsText;
  TCharState Char;
  TParagraphState Paragraph;
  int UnicodeSkip = 1;
  int Field = -1;      // the field whose instruction or result this group belongs to
  int LinkField = -1;  // the hyperlink field whose result this text is
};

struct TFont {
  std::string Name;
  // Set by the semicolon that ends the name; later characters of the entry are then ignored.
  bool NameDone = false;
  bool Symbol = false;
  int Codepage = 0;  // 0: the document's code page
};

struct TField {
  std::string Instruction;
  std::string Link;
  bool Resolved = false;  // Link holds the instruction's target
};

enum class TWord {
  wSkipDestination, wFontTable, wColorTable, wField, wFieldInstruction, wFieldResult,
  wListText, wAlternative, wUnicodeAlternative, wBinary, wPicture, wTransparent,
  wParagraph, wLine, wTab, wCell, wRow, wChar,
  wParagraphDefault, wPlain, wAlign, wLeftIndent, wRightIndent, wFirstIndent, wSpaceBefore,
  wSpaceAfter, wListLevel, wTabKind, wTabStop, wInTable, wRowDefaults, wCellEdge,
  wNumbering, wNumberLevel, wNumberBullet, wNumberBody, wNumberContinue, wNumberStyle,
  wNumberStart, wNumberBefore, wNumberAfter,
  wBold, wItalic, wUnderline, wUnderlineNone, wStrikeOut, wHidden, wDeleted, wSubscript,
  wSuperscript,
  wNoSuperSub, wUp, wDown, wFont, wFontSize, wTextColor, wBackColor,
  wUnicodeSkip, wUnicode, wAnsiCodepage, wOemCodepage, wDefaultFont, wFontCharset,
  wFontCodepage,
  wRed, wGreen, wBlue
};

// Words that do the same thing share one TWord, and Value tells them apart: \qc and \qr are both
// wAlign with different alignments.
struct TKeyword {
  TWord Word;
  int Value = 0;
};

// Built at the first call and then kept. The keys are views of string literals, so they need no
// copies, and the lookup tells upper from lower case.
const std::unordered_map<std::string_view, TKeyword>& Keywords() {
  static const std::unordered_map<std::string_view, TKeyword> keywords = [] {
    std::unordered_map<std::string_view, TKeyword> map{
        {"fonttbl", {TWord::wFontTable}}, {"colortbl", {TWord::wColorTable}},
        {"field", {TWord::wField}}, {"fldinst", {TWord::wFieldInstruction}},
        {"fldrslt", {TWord::wFieldResult}}, {"listtext", {TWord::wListText}},
        {"pntext", {TWord::wListText}}, {"upr", {TWord::wAlternative}},
        {"ud", {TWord::wUnicodeAlternative}}, {"bin", {TWord::wBinary}},
        {"pict", {TWord::wPicture}}, {"shppict", {TWord::wTransparent}},
        {"object", {TWord::wTransparent}}, {"result", {TWord::wTransparent}},
        {"par", {TWord::wParagraph}}, {"sect", {TWord::wParagraph}},
        {"page", {TWord::wParagraph}}, {"line", {TWord::wLine}}, {"tab", {TWord::wTab}},
        {"cell", {TWord::wCell}}, {"row", {TWord::wRow}},
        // Nested tables stay inside their outer cell.
        {"nestcell", {TWord::wTab}}, {"nestrow", {TWord::wLine}},
        {"intbl", {TWord::wInTable}}, {"trowd", {TWord::wRowDefaults}},
        {"cellx", {TWord::wCellEdge}}, {"ilvl", {TWord::wListLevel}},
        {"pn", {TWord::wNumbering}}, {"pnlvl", {TWord::wNumberLevel}},
        {"pnlvlblt", {TWord::wNumberBullet}}, {"pnlvlbody", {TWord::wNumberBody}},
        {"pnlvlcont", {TWord::wNumberContinue}}, {"pnstart", {TWord::wNumberStart}},
        {"pntxtb", {TWord::wNumberBefore}}, {"pntxta", {TWord::wNumberAfter}},
        {"pndec", {TWord::wNumberStyle, int(TNumberStyle::nsDecimal)}},
        {"pncard", {TWord::wNumberStyle, int(TNumberStyle::nsDecimal)}},
        {"pnord", {TWord::wNumberStyle, int(TNumberStyle::nsDecimal)}},
        {"pnucltr", {TWord::wNumberStyle, int(TNumberStyle::nsUpperLetter)}},
        {"pnlcltr", {TWord::wNumberStyle, int(TNumberStyle::nsLowerLetter)}},
        {"pnucrm", {TWord::wNumberStyle, int(TNumberStyle::nsUpperRoman)}},
        {"pnlcrm", {TWord::wNumberStyle, int(TNumberStyle::nsLowerRoman)}},
        {"lquote", {TWord::wChar, 0x2018}}, {"rquote", {TWord::wChar, 0x2019}},
        {"ldblquote", {TWord::wChar, 0x201C}}, {"rdblquote", {TWord::wChar, 0x201D}},
        {"bullet", {TWord::wChar, 0x2022}}, {"endash", {TWord::wChar, 0x2013}},
        {"emdash", {TWord::wChar, 0x2014}}, {"enspace", {TWord::wChar, 0x2002}},
        {"emspace", {TWord::wChar, 0x2003}}, {"qmspace", {TWord::wChar, 0x2005}},
        {"zwj", {TWord::wChar, 0x200D}}, {"zwnj", {TWord::wChar, 0x200C}},
        {"pard", {TWord::wParagraphDefault}}, {"plain", {TWord::wPlain}},
        {"ql", {TWord::wAlign, int(TAlignment::taLeft)}},
        {"qc", {TWord::wAlign, int(TAlignment::taCenter)}},
        {"qr", {TWord::wAlign, int(TAlignment::taRight)}},
        {"qj", {TWord::wAlign, int(TAlignment::taJustify)}},
        {"li", {TWord::wLeftIndent}}, {"ri", {TWord::wRightIndent}},
        {"fi", {TWord::wFirstIndent}}, {"sb", {TWord::wSpaceBefore}},
        {"sa", {TWord::wSpaceAfter}},
        {"tqc", {TWord::wTabKind, int(TTabKind::tkCenter)}},
        {"tqr", {TWord::wTabKind, int(TTabKind::tkRight)}},
        {"tqdec", {TWord::wTabKind, int(TTabKind::tkDecimal)}},
        {"tx", {TWord::wTabStop}}, {"tb", {TWord::wTabStop}},
        {"b", {TWord::wBold}}, {"i", {TWord::wItalic}}, {"ulnone", {TWord::wUnderlineNone}},
        {"strike", {TWord::wStrikeOut}}, {"striked", {TWord::wStrikeOut}},
        {"v", {TWord::wHidden}}, {"deleted", {TWord::wDeleted}}, {"sub", {TWord::wSubscript}},
        {"super", {TWord::wSuperscript}}, {"nosupersub", {TWord::wNoSuperSub}},
        {"up", {TWord::wUp}}, {"dn", {TWord::wDown}}, {"f", {TWord::wFont}},
        {"fs", {TWord::wFontSize}}, {"cf", {TWord::wTextColor}},
        {"cb", {TWord::wBackColor}}, {"highlight", {TWord::wBackColor}},
        {"chcbpat", {TWord::wBackColor}}, {"uc", {TWord::wUnicodeSkip}},
        {"u", {TWord::wUnicode}}, {"ansicpg", {TWord::wAnsiCodepage}},
        {"pca", {TWord::wOemCodepage}}, {"deff", {TWord::wDefaultFont}},
        {"fcharset", {TWord::wFontCharset}}, {"cpg", {TWord::wFontCodepage}},
        {"red", {TWord::wRed}},
        {"green", {TWord::wGreen}}, {"blue", {TWord::wBlue}},
    };
    // Every kind of underline is shown as one; \ulc is the underline's colour, not one.
    for (std::string_view word : {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb",
                                  "ulhwave", "ulldash", "ulth", "ulthd", "ulthdash",
                                  "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",
                                  "ulwave"}) {
      map.emplace(word, TKeyword{TWord::wUnderline});
    }
    // Destinations whose text is not part of the document's body.
    for (std::string_view word :
         {"stylesheet", "info", "objdata", "objclass", "objname", "objalias", "header", "headerl", "headerr", "headerf",
          "footer", "footerl", "footerr", "footerf", "footnote", "annotation", "xe", "tc",
          "txe", "rxe", "shp", "nonshppict", "do", "ftnsep", "ftnsepc", "ftncn", "aftnsep",
          "aftnsepc", "aftncn", "background", "revtbl", "filetbl", "listtable",
          "listoverridetable", "rsidtbl", "generator", "template", "docvar", "userprops",
          "pgdsctbl", "author", "operator", "title", "subject", "comment", "doccomm",
          "keywords", "company", "manager", "category", "hlinkbase", "private", "datafield",
          "atnid", "atnauthor", "atrfstart", "atrfend", "bkmkstart", "bkmkend",
          "nonesttables"}) {
      // These words skip their group with or without \* in front; an unknown word does so only
      // with it.
      map.emplace(word, TKeyword{TWord::wSkipDestination});
    }
    return map;
  }();
  return keywords;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// -1 marks a character that is no hex digit; ControlSymbol ends a \' escape there.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes the largest value that still fits until nothing is left. The table must run downwards and
// include the pairs such as cm and iv: 1994 gives m, cm, xc, iv. FormatListNumber passes only 1 to
// 3999.
std::string RomanNumber(int number, bool upper) {
  static constexpr std::array<std::pair<int, const char*>, 13> kDigits{{
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
      {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}}};
  std::string text;
  for (const auto& [value, digits] : kDigits) {
    for (; number >= value; number -= value) text += digits;
  }
  if (upper) text = AsciiUpper(text);
  return text;
}

// Letters count A..Z, then AA..ZZ and so on, as word processors do.
std::string LetterNumber(int number, bool upper) {
  // The number must be at least 1. For 28 the letter is (28 - 1) % 26 = 1, a B, and the count is
  // 27 / 26 + 1 = 2, so the result is BB. The count stops at eight letters, which bounds the text
  // for large numbers.
  const char letter = static_cast<char>((upper ? 'A' : 'a') + (number - 1) % 26);
  return std::string(static_cast<size_t>(std::min((number - 1) / 26 + 1, 8)), letter);
}

// Uses plain digits where a style has no form for the number: zero and below in every style, 4000
// and above in the Roman ones.
std::string FormatListNumber(int number, TNumberStyle style) {
  if (number <= 0) return std::to_string(number);
  switch (style) {
    case TNumberStyle::nsUpperLetter: return LetterNumber(number, true);
    case TNumberStyle::nsLowerLetter: return LetterNumber(number, false);
    case TNumberStyle::nsUpperRoman: if (number < 4000) return RomanNumber(number, true); break;
    case TNumberStyle::nsLowerRoman: if (number < 4000) return RomanNumber(number, false); break;
    case TNumberStyle::nsDecimal: break;
  }
  return std::to_string(number);
}

// Stops stay ascending and unique; a stop at a taken position changes its kind.
void AddTabStop(TParagraphState& paragraph, int position) {
  auto& stops = paragraph.Format.TabStops;
  // The announced kind is used up even when the stop is refused below, so it cannot pass to a
  // later stop.
  const TTabKind kind = std::exchange(paragraph.NextTabKind, TTabKind::tkLeft);
  if (position < 0) return;
  const auto at = std::lower_bound(stops.begin(), stops.end(), position,
                                   [](const TTabStop& stop, int value) { return stop.Position < value; });
  // A full list still lets a known position change its kind; only new positions are dropped.
  if (at != stops.end() && at->Position == position) at->Kind = kind;
  else if (stops.size() < kMaxTabStops) stops.insert(at, TTabStop{position, kind});
}

// For plain text only; a byte that Windows-1252 does not define becomes U+FFFD.
char32_t DecodeAnsiByte(unsigned char byte) {
  if (byte < 0x80) return byte;
  return DecodeCodepageByte(TCodepage::cpAnsi1252, byte).value_or(kReplacementChar);
}

bool IsBulletChar(char32_t c) {
  switch (c) {
    case 0x2022: case 0x00B7: case 'o': case '-': case '*': case 0x2013: case 0x25AA:
    case 0x25A0: case 0x25A1: case 0x25E6: case 0x2023: case 0x27A2: case 0x2713:
    case 0xF0B7: case 0xF0A7: case 0xF0D8: case 0xF076: case 0xF0FC:
      return true;
    default:
      return false;
  }
}

// The target of a HYPERLINK field instruction, e.g. HYPERLINK "https://x.de/" \o "tip".
std::string HyperlinkTarget(std::string_view instruction) {
  // Shared by the helpers below, so each call goes on where the one before it stopped.
  size_t pos = 0;
  const auto skipBlanks = [&] {
    while (pos < instruction.size() && static_cast<unsigned char>(instruction[pos]) <= ' ') ++pos;
  };
  // Reads a quoted string, or a word up to the next blank. Inside quotes a backslash makes the
  // next character literal, so an escaped quote does not end the argument.
  const auto readArgument = [&] {
    std::string argument;
    skipBlanks();
    if (pos < instruction.size() && instruction[pos] == '"') {
      ++pos;
      while (pos < instruction.size() && instruction[pos] != '"') {
        if (instruction[pos] == '\\' && pos + 1 < instruction.size()) ++pos;
        argument += instruction[pos++];
      }
      // Steps over the closing quote. When it is missing, pos ends one past the size, which is why
      // the tests use < and not !=.
      ++pos;
    } else {
      while (pos < instruction.size() && static_cast<unsigned char>(instruction[pos]) > ' ') {
        argument += instruction[pos++];
      }
    }
    return argument;
  };
  // Other kinds of field give no target, and their results are then shown as ordinary text.
  if (!SameTextAscii(readArgument(), "HYPERLINK")) return {};
  std::string address;
  std::string anchor;
  // skipBlanks stops at a character above a blank, so each turn consumes at least one and the loop
  // ends.
  while (skipBlanks(), pos < instruction.size()) {
    if (instruction[pos] == '\\' && pos + 1 < instruction.size()) {
      const char option = AsciiLower(instruction[pos + 1]);
      pos += 2;
      if (option == 'l') anchor = readArgument();
      // These two options have an argument of their own. It is read and dropped, or a tip in front
      // of the address would be taken for the address.
      if (option == 'o' || option == 't') readArgument();
      continue;
    }
    std::string argument = readArgument();
    // The first free argument is the address; later ones are ignored.
    if (address.empty()) address = std::move(argument);
  }
  if (address.empty()) return {};  // a jump inside the document opens nothing
  // The anchor is joined on before the address is normalized: an address A with \l "top" becomes
  // A#top.
  if (!anchor.empty()) address += "#" + anchor;
  // An address that cannot be normalized gives an empty target, which StartResult treats as no
  // link.
  return NormalizeLink(address).value_or("");
}

// Reads one document, once: Read moves the finished text out. The input is only viewed, so it must
// outlive the reader. Tables, list counters and the open paragraph lie outside the group stack, so
// a closing brace does not undo them.
class TRtfReader {
public:
  explicit TRtfReader(std::string_view input) : FInput(input) {}

  TRichText Read() {
    // A base state below the document's own group. CloseGroup leaves it in place, so Top always
    // has an element to return.
    FStack.emplace_back();
    while (FPos < FInput.size() && !FFinished) {
      const char c = FInput[FPos++];
      switch (c) {
        case '{': OpenGroup(); break;
        case '}': CloseGroup(); break;
        case '\\': ReadControl(); break;
        case '\r': case '\n': case '\0': break;
        default: ReadByte(static_cast<unsigned char>(c)); break;
      }
    }
    // Input that breaks off inside open groups still delivers its last paragraph, with the state
    // of the innermost group.
    if (!FFinished) FinishDocument(FStack.back());
    return std::move(FText);
  }

private:
  TGroupState& Top() { return FStack.back(); }

  void OpenGroup() {
    FStarred = false;
    FSkipFallback = 0;
    if (FStack.size() > kMaxGroupDepth) {
      // Counted so that the closing braces of these groups are used up before the stack is popped
      // again.
      ++FOverflow;
      return;
    }
    FStack.push_back(FStack.back());
  }

  void CloseGroup() {
    FStarred = false;
    FSkipFallback = 0;
    if (FOverflow > 0) {
      --FOverflow;
      return;
    }
    if (FStack.size() < 2) return;  // a stray brace before the document
    const TGroupState& closing = FStack.back();
    // Only the base state and the document's group are left, so this brace ends the document.
    // Input after it is not read.
    if (FStack.size() == 2) {
      FinishDocument(closing);
      FFinished = true;
      return;
    }
    TGroupState& outer = FStack[FStack.size() - 2];
    // Inner groups inherit the destination and only add to the text; it is complete when the
    // outermost list-text group closes.
    if (closing.Destination == TDestination::dsListText &&
        outer.Destination != TDestination::dsListText) {
      FinishListText(closing);
    }
    if (closing.Destination == TDestination::dsNumbering &&
        outer.Destination == TDestination::dsText) {
      // Stored with the group around the definition, because the state of the \pn group itself is
      // dropped just below.
      outer.Paragraph.Numbering = FNumbering;
    }
    FStack.pop_back();
  }

  void ReadByte(unsigned char byte) {
    FStarred = false;
    // A plain byte counts as one fallback character, whatever its value.
    if (FSkipFallback > 0) {
      --FSkipFallback;
      return;
    }
    if (byte == '\t') {
      Put('\t');
    } else if (byte >= ' ') {
      PutByte(byte);
    }
  }

  // Splits a control word into its letters, an optional signed number and one closing space:
  // "\fs24 Text" gives fs and 24 and leaves "Text" to be read.
  void ReadControl() {
    if (FPos >= FInput.size()) return;
    if (!IsLetter(FInput[FPos])) {
      ControlSymbol(FInput[FPos++]);
      return;
    }
    const size_t start = FPos;
    while (FPos < FInput.size() && IsLetter(FInput[FPos])) ++FPos;
    const std::string_view name = FInput.substr(start, FPos - start);
    bool negative = false;
    // The minus belongs to the word only in front of a digit; in "\b-x" it is text.
    if (FPos + 1 < FInput.size() && FInput[FPos] == '-' && IsDigit(FInput[FPos + 1])) {
      negative = true;
      ++FPos;
    }
    bool hasParameter = false;
    long long value = 0;
    while (FPos < FInput.size() && IsDigit(FInput[FPos])) {
      hasParameter = true;
      // Held at INT_MAX, so a long row of digits overflows neither this sum nor the cast to int
      // below.
      value = std::min<long long>(value * 10 + (FInput[FPos++] - '0'), INT_MAX);
    }
    // One space ends the word and is not shown; a second one is text.
    if (FPos < FInput.size() && FInput[FPos] == ' ') ++FPos;
    const int parameter = static_cast<int>(negative ? -value : value);
    // An overlong name is passed on empty. No keyword matches that, so it is handled like an
    // unknown word.
    ControlWord(name.size() <= kMaxWordLength ? name : std::string_view(), hasParameter, parameter);
  }

  void ControlSymbol(char symbol) {
    if (symbol == '\'') {
      int byte = 0;
      // Takes up to two hex digits: \'e4 gives 14 * 16 + 4 = 228. Any other character ends the
      // escape and is read again as normal input.
      for (int digits = 0; digits < 2 && FPos < FInput.size() && HexValue(FInput[FPos]) >= 0;
           ++digits) {
        byte = byte * 16 + HexValue(FInput[FPos++]);
      }
      ReadEscapedByte(static_cast<unsigned char>(byte));
      return;
    }
    if (symbol == '*') {
      // Applies to the next control word. A brace, a byte or another symbol in between cancels it.
      FStarred = true;
      return;
    }
    FStarred = false;
    if (FSkipFallback > 0) {
      --FSkipFallback;
      return;
    }
    switch (symbol) {
      // These go through the decoder, since they can complete a multi-byte character: in code page
      // 932 the byte 0x5C, a backslash, is a valid second byte after 0x83.
      case '\\': case '{': case '}': PutByte(static_cast<unsigned char>(symbol)); break;
      case '~': Put(0xA0); break;
      case '_': Put(0x2011); break;
      // A backslash in front of a line break means the same as \par.
      case '\r': case '\n': EndParagraph(); break;
      default: break;  // \- optional hyphen, \| and \: index marks
    }
  }

  void ReadEscapedByte(unsigned char byte) {
    FStarred = false;
    if (FSkipFallback > 0) {
      --FSkipFallback;
      return;
    }
    if (byte >= ' ' || byte == '\t') PutByte(byte);
  }

  void ControlWord(std::string_view name, bool hasParameter, int parameter) {
    const bool starred = std::exchange(FStarred, false);
    const auto found = Keywords().find(name);
    // For an unknown word the value only has to differ from wBinary; the function returns before
    // the switch could use it.
    const TWord word = found == Keywords().end() ? TWord::wSkipDestination : found->second.Word;
    // Tested before anything else: the raw bytes after \bin may contain braces and backslashes, so
    // they must be jumped over even in a skipped group or in a fallback.
    if (word == TWord::wBinary) {
      SkipBinary(parameter);
      return;
    }
    // A control word counts as one fallback character and has no effect.
    if (FSkipFallback > 0) {
      --FSkipFallback;
      return;
    }
    TGroupState& state = Top();
    // Words in a skipped group change nothing; the closing brace brings back the outer
    // destination.
    if (state.Destination == TDestination::dsSkip) return;
    if (found == Keywords().end()) {
      // Only \* allows a reader to drop what it does not know. Without it the unknown word is
      // ignored and the text of its group is kept.
      if (starred) state.Destination = TDestination::dsSkip;
      return;
    }
    const int value = found->second.Value;
    // \b and \b1 switch a property on, \b0 switches it off.
    const bool on = !hasParameter || parameter != 0;
    switch (word) {
      case TWord::wSkipDestination: state.Destination = TDestination::dsSkip; break;
      case TWord::wFontTable: state.Destination = TDestination::dsFontTable; break;
      case TWord::wColorTable: state.Destination = TDestination::dsColorTable; break;
      case TWord::wField: StartField(state); break;
      case TWord::wFieldInstruction: StartInstruction(state); break;
      case TWord::wFieldResult: StartResult(state); break;
      case TWord::wListText: StartListText(state); break;
      case TWord::wAlternative:
        state.Destination = state.Destination == TDestination::dsText ? TDestination::dsAlternative
                                                                      : TDestination::dsSkip;
        break;
      case TWord::wUnicodeAlternative:
        state.Destination = state.Destination == TDestination::dsAlternative
                                ? TDestination::dsText
                                : TDestination::dsSkip;
        break;
      case TWord::wPicture: PutPicture(state); break;
      // The word does nothing, so its group keeps the inherited destination and the content is
      // read like the text around it.
      case TWord::wTransparent: break;
      case TWord::wParagraph: EndParagraph(); break;
      case TWord::wLine: Put('\n'); break;
      case TWord::wTab: Put('\t'); break;
      case TWord::wCell: EndCell(); break;
      case TWord::wRow: EndRow(); break;
      case TWord::wChar: Put(static_cast<char32_t>(value)); break;
      // Also clears InTable and the numbering, so the next paragraph is outside table and list
      // unless its own words say otherwise.
      case TWord::wParagraphDefault: state.Paragraph = {}; break;
      case TWord::wPlain: state.Char = {}; break;
      case TWord::wAlign: state.Paragraph.Format.Alignment = static_cast<TAlignment>(value); break;
      case TWord::wLeftIndent: state.Paragraph.Format.LeftIndent = parameter; break;
      case TWord::wRightIndent: state.Paragraph.Format.RightIndent = parameter; break;
      case TWord::wFirstIndent: state.Paragraph.Format.FirstLineIndent = parameter; break;
      case TWord::wSpaceBefore: state.Paragraph.Format.SpaceBefore = parameter; break;
      case TWord::wSpaceAfter: state.Paragraph.Format.SpaceAfter = parameter; break;
      case TWord::wListLevel:
        state.Paragraph.Format.ListLevel = std::clamp(parameter, 0, kMaxListLevel);
        break;
      case TWord::wTabKind: state.Paragraph.NextTabKind = static_cast<TTabKind>(value); break;
      case TWord::wTabStop: AddTabStop(state.Paragraph, parameter); break;
      case TWord::wInTable: state.Paragraph.InTable = true; break;
      // Edges are kept from row to row until the next \trowd, so a row without a definition of its
      // own uses the last one.
      case TWord::wRowDefaults:
        if (state.Destination == TDestination::dsText) FCellEdges.clear();
        break;
      case TWord::wCellEdge:
        if (state.Destination == TDestination::dsText && FCellEdges.size() < kMaxCells)
          FCellEdges.push_back(parameter);
        break;
      case TWord::wNumbering: StartNumbering(state); break;
      case TWord::wNumberLevel: case TWord::wNumberBullet: case TWord::wNumberBody:
      case TWord::wNumberContinue: case TWord::wNumberStyle: case TWord::wNumberStart:
        if (state.Destination == TDestination::dsNumbering) SetNumbering(word, value, parameter);
        break;
      case TWord::wNumberBefore: StartNumberText(state, TDestination::dsNumberBefore); break;
      case TWord::wNumberAfter: StartNumberText(state, TDestination::dsNumberAfter); break;
      case TWord::wBold: state.Char.Bold = on; break;
      case TWord::wItalic: state.Char.Italic = on; break;
      case TWord::wUnderline: state.Char.Underline = on; break;
      case TWord::wUnderlineNone: state.Char.Underline = false; break;
      case TWord::wStrikeOut: state.Char.StrikeOut = on; break;
      case TWord::wHidden: state.Char.Hidden = on; break;
      case TWord::wDeleted: state.Char.Deleted = on; break;
      case TWord::wSubscript: state.Char.Position = TVerticalPosition::vpSubscript; break;
      case TWord::wSuperscript: state.Char.Position = TVerticalPosition::vpSuperscript; break;
      case TWord::wNoSuperSub: state.Char.Position = TVerticalPosition::vpNormal; break;
      case TWord::wUp:
        state.Char.Position = on ? TVerticalPosition::vpSuperscript : TVerticalPosition::vpNormal;
        break;
      case TWord::wDown:
        state.Char.Position = on ? TVerticalPosition::vpSubscript : TVerticalPosition::vpNormal;
        break;
      case TWord::wFont: SelectFont(state, parameter); break;
      // \fs without a number, or with zero or less, goes back to the default size.
      case TWord::wFontSize:
        state.Char.FontSize = parameter > 0 ? std::min(parameter, kMaxFontSize) : kDefaultFontSize;
        break;
      case TWord::wTextColor: state.Char.TextColor = parameter; break;
      case TWord::wBackColor: state.Char.BackColor = parameter; break;
      case TWord::wUnicodeSkip: state.UnicodeSkip = std::max(parameter, 0); break;
      case TWord::wUnicode:
        PutUnicode(parameter);
        FSkipFallback = state.UnicodeSkip;
        break;
      case TWord::wAnsiCodepage: FCodepage = parameter; break;
      case TWord::wOemCodepage: FCodepage = 850; break;
      case TWord::wDefaultFont: FDefaultFont = parameter; break;
      case TWord::wFontCharset:
        if (state.Destination == TDestination::dsFontTable) {
          FFonts[FFontEntry].Symbol = parameter == kSymbolCharset;
          // The bytes of the entry's name that follow are already decoded with this code page. 0
          // leaves the choice to the document's.
          FFonts[FFontEntry].Codepage = CharsetCodepage(parameter);
        }
        break;
      case TWord::wFontCodepage:
        if (state.Destination == TDestination::dsFontTable) FFonts[FFontEntry].Codepage = parameter;
        break;
      case TWord::wRed: SetColorPart(FPendingColor.Red, parameter); break;
      case TWord::wGreen: SetColorPart(FPendingColor.Green, parameter); break;
      case TWord::wBlue: SetColorPart(FPendingColor.Blue, parameter); break;
      case TWord::wBinary: break;
    }
  }

  void SkipBinary(int count) {
    // The count is limited to the bytes left, so one that is too large stops at the end of the
    // input, and a negative one skips nothing.
    const size_t left = FInput.size() - FPos;
    FPos += std::min(static_cast<size_t>(std::max(count, 0)), left);
  }

  // The index is kept in the field's group and inherited by the groups inside it; that is how
  // instruction and result find the same entry. A field within a list text or an instruction gets
  // no entry.
  void StartField(TGroupState& state) {
    if (state.Destination != TDestination::dsText) return;
    state.Field = static_cast<int>(FFields.size());
    FFields.emplace_back();
  }

  // A field nested in an instruction arrives here with dsFieldInstruction already set. Its own
  // instruction is skipped and does not mix with the outer one.
  void StartInstruction(TGroupState& state) {
    state.Destination = state.Field >= 0 && state.Destination == TDestination::dsText
                            ? TDestination::dsFieldInstruction
                            : TDestination::dsSkip;
  }

  // The destination stays as it was inherited, so the result is read as body text. The instruction
  // is parsed at the first result group and must therefore come before it.
  void StartResult(TGroupState& state) {
    if (state.Field < 0) {
      state.Destination = TDestination::dsSkip;
      return;
    }
    TField& field = FFields[static_cast<size_t>(state.Field)];
    if (!field.Resolved) field.Link = HyperlinkTarget(field.Instruction);
    field.Resolved = true;
    // A field without a target leaves LinkField alone, so one nested in a link's result keeps the
    // outer link.
    if (!field.Link.empty()) state.LinkField = state.Field;
  }

  void StartListText(TGroupState& state) {
    if (state.Destination != TDestination::dsText) {
      state.Destination = TDestination::dsSkip;
      return;
    }
    state.Destination = TDestination::dsListText;
    FListText.clear();
    FListTextSymbol = false;
    // Set even if the text turns out empty. ApplyNumbering then adds no number of its own.
    FListTextSeen = true;
  }

  void StartNumbering(TGroupState& state) {
    if (state.Destination != TDestination::dsText) {
      state.Destination = TDestination::dsSkip;
      return;
    }
    state.Destination = TDestination::dsNumbering;
    // Starts from the defaults, so nothing is left from the definition before; without a word for
    // its kind the list is a numbered one.
    FNumbering = {.Kind = TNumberKind::nkNumber};
  }

  void SetNumbering(TWord word, int value, int parameter) {
    switch (word) {
      case TWord::wNumberLevel:
        FNumbering.Kind = TNumberKind::nkNumber;
        // \pnlvl1 is level 0. The clamp keeps the level a valid index into FNumbers.
        FNumbering.Level = std::clamp(parameter - 1, 0, kMaxListLevel);
        break;
      case TWord::wNumberBullet: FNumbering.Kind = TNumberKind::nkBullet; break;
      case TWord::wNumberBody: FNumbering.Kind = TNumberKind::nkNumber; break;
      case TWord::wNumberContinue: FNumbering.Kind = TNumberKind::nkContinue; break;
      case TWord::wNumberStyle: FNumbering.Style = static_cast<TNumberStyle>(value); break;
      case TWord::wNumberStart: FNumbering.Start = std::clamp(parameter, 0, 32767); break;
      default: break;
    }
  }

  // Counts only directly inside a list definition. A repeated \pntxtb or \pntxta replaces the text
  // read before it.
  void StartNumberText(TGroupState& state, TDestination destination) {
    if (state.Destination != TDestination::dsNumbering) {
      state.Destination = TDestination::dsSkip;
      return;
    }
    state.Destination = destination;
    (destination == TDestination::dsNumberBefore ? FNumbering.Before : FNumbering.After).clear();
  }

  // The picture itself is left out; a placeholder tells the reader it was there.
  void PutPicture(TGroupState& state) {
    // Must come before the destination changes, as Put drops everything in a skipped group.
    if (state.Destination == TDestination::dsText) Put(kPictureChar);
    state.Destination = TDestination::dsSkip;
  }

  // A lone bullet becomes the paragraph's bullet; numbers stay text in front of it.
  void FinishListText(const TGroupState& state) {
    // Trimmed for this test only; the text appended below keeps its blanks, such as a tab after
    // the number.
    const std::u32string text = Utf8ToCodePoints(Trim(FListText), TInvalidText::itReplace);
    if (text.size() == 1 && (FListTextSymbol || IsBulletChar(text[0]))) {
      // Waits here until FinishParagraph moves it into the format; the bullet character itself is
      // not added to the text.
      FBullet = true;
    } else if (!state.Char.Hidden && !state.Char.Deleted) {
      FParagraph.Append(FListText, Resolve(state.Char));
      // The last run is now the list text. Left open, it would take in the following characters
      // whenever they match the older FRunChar.
      FRunOpen = false;
    }
  }

  // In the font table \f starts an entry, and a number used twice replaces the earlier entry;
  // elsewhere it selects the font of the text.
  void SelectFont(TGroupState& state, int font) {
    if (state.Destination == TDestination::dsFontTable) {
      FFontEntry = font;
      FFonts[font] = TFont{};
    } else {
      state.Char.Font = font;
    }
  }

  void SetColorPart(uint8_t& part, int value) {
    part = static_cast<uint8_t>(std::clamp(value, 0, 255));
    // Tells a black given as three zeros from an entry without any colour.
    FPendingColorSet = true;
  }

  // The font whose 8-bit text is being read: in the font table, the entry's own.
  const TFont* CurrentFont() {
    const TGroupState& state = Top();
    int font = state.Char.Font >= 0 ? state.Char.Font : FDefaultFont;
    if (state.Destination == TDestination::dsFontTable) font = FFontEntry;
    const auto found = FFonts.find(font);
    // nullptr for a number that the font table does not have; PutByte then uses the document's
    // code page.
    return found == FFonts.end() ? nullptr : &found->second;
  }

  void PutByte(unsigned char byte) {
    const TFont* font = CurrentFont();
    const bool symbol = font != nullptr && font->Symbol;
    if (byte == 0xB7 && symbol) {
      Put(0x2022);  // the bullet of the Symbol font
      return;
    }
    if (byte >= 0x80 && symbol && Top().Destination == TDestination::dsListText) {
      // A high byte of a symbol font is a picture, whatever letter the code page makes of it.
      // FinishListText therefore takes it for a bullet when it stands alone.
      FListTextSymbol = true;
    }
    const int codepage = font != nullptr && font->Codepage != 0 ? font->Codepage : FCodepage;
    // Nothing is put while a multi-byte character is incomplete; its last byte delivers the whole
    // character.
    if (const auto c = FDecoders.For(codepage).Feed(byte)) Put(*c);
  }

  // \uN: a UTF-16 code unit written as a signed 16-bit number, or a whole code point.
  void PutUnicode(int value) {
    // Negative values are the upper half of the 16-bit range: -3913 + 65536 = 61623, which is
    // 0xF0B7.
    char32_t c = static_cast<char32_t>(value < 0 ? value + 0x10000 : value);
    if (value < -0x8000 || c > 0x10FFFF) c = kReplacementChar;
    if (c >= 0xD800 && c <= 0xDBFF) {
      // Two high surrogates in a row: the first has no partner and becomes U+FFFD, the second
      // starts to wait. The field is cleared before Put, which would report it once more.
      if (FHighSurrogate != 0) {
        FHighSurrogate = 0;
        Put(kReplacementChar);
      }
      FHighSurrogate = c;
      return;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) {
      c = FHighSurrogate != 0 ? 0x10000 + ((FHighSurrogate - 0xD800) << 10) + (c - 0xDC00)
                              : kReplacementChar;
      // Cleared before the Put below, which would otherwise take the finished pair for a lone
      // surrogate.
      FHighSurrogate = 0;
    }
    if (c < ' ' && c != '\t') return;
    Put(c);
  }

  // The one way for decoded characters into the document. A character that arrives while a high
  // surrogate waits shows that its partner is missing, so U+FFFD goes first; clearing the field
  // beforehand keeps the nested call from repeating this.
  void Put(char32_t c) {
    if (FHighSurrogate != 0) {
      FHighSurrogate = 0;
      Put(kReplacementChar);
    }
    TGroupState& state = Top();
    switch (state.Destination) {
      case TDestination::dsText: PutText(state, c); break;
      case TDestination::dsListText: AppendUtf8(FListText, c); break;
      case TDestination::dsFontTable: PutFontName(c); break;
      case TDestination::dsColorTable:
        if (c == ';') {
          // A semicolon ends an entry. One in front of the first colour makes entry 0 empty, so
          // \cf0 gives no colour and \cf1 the first one listed.
          FColors.push_back(FPendingColorSet ? std::optional(FPendingColor) : std::nullopt);
          FPendingColor = {};
          FPendingColorSet = false;
        }
        break;
      case TDestination::dsFieldInstruction:
        AppendUtf8(FFields[static_cast<size_t>(state.Field)].Instruction, c);
        break;
      case TDestination::dsNumberBefore: AppendNumberText(FNumbering.Before, c); break;
      case TDestination::dsNumberAfter: AppendNumberText(FNumbering.After, c); break;
      case TDestination::dsSkip:
      case TDestination::dsNumbering:
      case TDestination::dsAlternative: break;
    }
  }

  void PutFontName(char32_t c) {
    TFont& font = FFonts[FFontEntry];
    if (c == ';') {
      font.NameDone = true;
    } else if (!font.NameDone && c >= ' ') {
      AppendUtf8(font.Name, c);
    }
  }

  static void AppendNumberText(std::string& text, char32_t c) {
    // The limit is tested before a whole character is added, so the text may end up to three bytes
    // above it but not in the middle of a character.
    if (text.size() < kMaxNumberText && c >= ' ') AppendUtf8(text, c);
  }

  void PutText(const TGroupState& state, char32_t c) {
    if (state.Char.Hidden || state.Char.Deleted) return;
    // Characters with the same state and link extend the last run, so the format is resolved once
    // per run and not per character. FRunOpen guarantees that there is a last run.
    if (FRunOpen && state.Char == FRunChar && state.LinkField == FRunLink) {
      AppendUtf8(FParagraph.Runs.back().Text, c);
      return;
    }
    std::string text;
    AppendUtf8(text, c);
    const std::string& link =
        state.LinkField >= 0 ? FFields[static_cast<size_t>(state.LinkField)].Link : FNoLink;
    FParagraph.Append(text, Resolve(state.Char), link);
    FRunOpen = true;
    FRunChar = state.Char;
    FRunLink = state.LinkField;
  }

  // Replaces table indexes by the font name and the colours themselves, so later table entries do
  // not change runs already made. A font that is not in the table leaves the family as TCharFormat
  // has it.
  TCharFormat Resolve(const TCharState& state) const {
    TCharFormat format;
    const auto font = FFonts.find(state.Font >= 0 ? state.Font : FDefaultFont);
    if (font != FFonts.end()) format.FontFamily = std::string(Trim(font->second.Name));
    format.FontSize = state.FontSize;
    format.Bold = state.Bold;
    format.Italic = state.Italic;
    format.Underline = state.Underline;
    format.StrikeOut = state.StrikeOut;
    format.Position = state.Position;
    format.TextColor = Color(state.TextColor);
    format.BackColor = Color(state.BackColor);
    return format;
  }

  // An index outside the table and an empty entry both leave the format without a colour.
  std::optional<TRichColor> Color(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= FColors.size()) return std::nullopt;
    return FColors[static_cast<size_t>(index)];
  }

  void EndParagraph() {
    const TGroupState& state = Top();
    if (state.Destination != TDestination::dsText) return;
    if (state.Char.Deleted) return;  // a deleted paragraph mark joins two paragraphs
    FinishOpenParagraph(state.Paragraph);
  }

  void FinishOpenParagraph(const TParagraphState& state) {
    if (state.InTable) {
      FinishCellParagraph(state);
      return;
    }
    // A paragraph outside the table ends a row that is still open, even if no \row was read.
    CloseRow();
    FinishParagraph(state, {});
  }

  void FinishParagraph(const TParagraphState& state, TTableCell cell) {
    TParagraphFormat format = state.Format;
    format.Bullet = std::exchange(FBullet, false);
    // Has to run before the paragraph is stored, since it may put a number in front of the runs,
    // and before FListTextSeen is cleared.
    ApplyNumbering(state.Numbering, format);
    FListTextSeen = false;
    FParagraph.Format = format;
    FParagraph.Cell = cell;
    FText.Paragraphs.push_back(std::move(FParagraph));
    // What a move leaves behind is not certain, so the paragraph is made new. FRunOpen is cleared
    // along with it, because PutText would otherwise extend a run that is gone.
    FParagraph = {};
    FRunOpen = false;
  }

  // A paragraph whose list text was left out takes its bullet or number from the old-style
  // definition, counted as word processors count: on through a list, anew after it.
  void ApplyNumbering(const TNumbering& numbering, TParagraphFormat& format) {
    if (numbering.Kind == TNumberKind::nkNone) {
      // A paragraph outside any list ends the counting on every level.
      FNumbers.fill(std::nullopt);
      return;
    }
    // The paragraph shows its own list text or continues the item above it; the counters stay as
    // they are.
    if (FListTextSeen || numbering.Kind == TNumberKind::nkContinue) return;
    // A level from \ilvl has priority over that of the definition, unless it is 0.
    if (format.ListLevel == 0) format.ListLevel = numbering.Level;
    if (numbering.Kind == TNumberKind::nkBullet) {
      format.Bullet = true;
      return;
    }
    auto& number = FNumbers[static_cast<size_t>(numbering.Level)];
    number = number ? *number + 1 : numbering.Start;
    // A new number starts the deeper levels anew: after 1, a, b, 2 the next item on the second
    // level is an a again if its list starts at 1.
    std::fill(FNumbers.begin() + numbering.Level + 1, FNumbers.end(), std::nullopt);
    // With "(" before, ")" after and lower-case letters, the number 3 gives "(c)" and a tab.
    PrependText(numbering.Before + FormatListNumber(*number, numbering.Style) + numbering.After + "\t");
  }

  void PrependText(const std::string& text) {
    std::vector<TRichRun>& runs = FParagraph.Runs;
    // A copy, since push_back below may move the runs. A paragraph without runs takes the current
    // character format.
    const TCharFormat format = runs.empty() ? Resolve(Top().Char) : runs.front().Format;
    // The number joins the first run, but not a link: there it gets a run of its own, so that it
    // does not become part of the link.
    if (!runs.empty() && runs.front().Link.empty()) {
      runs.front().Text.insert(0, text);
    } else {
      runs.push_back(TRichRun{text, format, {}});
      // Brings the run just added at the end to the front and keeps the order of the others.
      std::rotate(runs.rbegin(), runs.rbegin() + 1, runs.rend());
    }
  }

  // An empty cell also makes a paragraph, so the column numbers stay right. \par inside a cell
  // adds a paragraph to the same column; only \cell moves on to the next.
  void EndCell() {
    if (Top().Destination != TDestination::dsText) return;
    FinishCellParagraph(Top().Paragraph);
    ++FTableColumn;
  }

  void FinishCellParagraph(const TParagraphState& state) {
    // The first paragraph of a row notes where the row begins, so that CloseRow can go back over
    // its cells.
    if (!FRowOpen) FRowStart = FText.Paragraphs.size();
    FRowOpen = true;
    FinishParagraph(state, TTableCell{.Row = FTableRow, .Column = FTableColumn});
  }

  // Text after the last cell of a row makes one more cell.
  void EndRow() {
    if (Top().Destination != TDestination::dsText) return;
    if (!FParagraph.Runs.empty() || FBullet) FinishCellParagraph(Top().Paragraph);
    CloseRow();
  }

  // The row's cells learn their edges when it ends: writers may define them at either end.
  void CloseRow() {
    // Reached from \row, from paragraphs outside the table and from the end of the document;
    // without an open row there is nothing to count.
    if (!FRowOpen) return;
    for (size_t i = FRowStart; i < FText.Paragraphs.size(); ++i) {
      TTableCell& cell = FText.Paragraphs[i].Cell;
      const auto column = static_cast<size_t>(cell.Column);
      // 0 stands for a column without a given edge.
      cell.RightEdge = column < FCellEdges.size() ? FCellEdges[column] : 0;
    }
    ++FTableRow;
    FTableColumn = 0;
    FRowOpen = false;
  }

  void FinishDocument(const TGroupState& state) {
    // After a closing \par nothing is open, so the document gets no empty paragraph at its end.
    if (!FParagraph.Runs.empty() || FBullet) FinishOpenParagraph(state.Paragraph);
    CloseRow();
  }

  std::string_view FInput;
  size_t FPos = 0;
  bool FFinished = false;
  std::vector<TGroupState> FStack;
  size_t FOverflow = 0;  // groups opened beyond kMaxGroupDepth
  bool FStarred = false;
  int FSkipFallback = 0;  // characters of a \u fallback still to skip
  // 0 while no high surrogate waits for its partner.
  char32_t FHighSurrogate = 0;
  int FCodepage = 1252;
  TCodepageDecoders FDecoders;

  std::unordered_map<int, TFont> FFonts;
  // The font number whose entry is being read; charset, code page and name go to it.
  int FFontEntry = 0;
  int FDefaultFont = 0;
  std::vector<std::optional<TRichColor>> FColors;
  TRichColor FPendingColor;
  bool FPendingColorSet = false;
  std::vector<TField> FFields;
  const std::string FNoLink;
  std::string FListText;
  bool FListTextSymbol = false;
  bool FListTextSeen = false;  // the paragraph carries its own list text
  bool FBullet = false;
  TNumbering FNumbering;  // the definition being read
  // The last number given on each level; nullopt where the next item takes the start value of its
  // definition.
  std::array<std::optional<int>, kMaxListLevel + 1> FNumbers;
  std::vector<int> FCellEdges;
  int FTableRow = 0;
  int FTableColumn = 0;
  bool FRowOpen = false;  // cells of FTableRow were read
  size_t FRowStart = 0;   // its first paragraph

  TRichText FText;
  TRichParagraph FParagraph;
  bool FRunOpen = false;  // the paragraph's last run was made from FRunChar and FRunLink
  TCharState FRunChar;
  int FRunLink = -1;
};

// The document without a byte-order mark and blanks in front, when it is RTF.
std::optional<std::string_view> RtfBody(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  while (!bytes.empty() && static_cast<unsigned char>(bytes.front()) <= ' ') bytes.remove_prefix(1);
  // Only the opening brace and the word itself are tested; a version number is not looked at.
  if (!bytes.starts_with("{\\rtf")) return std::nullopt;
  return bytes;
}

// What a rich-text control shows for a file that is no RTF: its lines, UTF-8 when the
// bytes are valid UTF-8, else Windows-1252; it stops at a NUL byte.
TRichText ReadPlainText(std::string_view bytes) {
  // Without a NUL, find returns npos and substr keeps everything.
  bytes = bytes.substr(0, bytes.find('\0'));
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::string text;
  // Decided for the text as a whole: a single invalid sequence makes all of it Windows-1252.
  if (IsValidUtf8(bytes)) {
    text = bytes;
  } else {
    for (const char byte : bytes) {
      AppendUtf8(text, DecodeAnsiByte(static_cast<unsigned char>(byte)));
    }
  }
  // Works on single bytes, which leaves UTF-8 characters whole, as their further bytes are 0x80
  // and above. The cast matters where char is signed: those bytes would be negative and count as
  // control characters.
  std::erase_if(text, [](char c) {
    return static_cast<unsigned char>(c) < ' ' && c != '\t' && c != '\r' && c != '\n';
  });
  return PlainTextToRichText(text);
}

}  // namespace

bool IsRtfDocument(std::string_view bytes) { return RtfBody(bytes).has_value(); }

// Input that is not RTF is no error but plain text; a caller that must tell the two apart asks
// IsRtfDocument.
TRichText ReadRtf(std::string_view bytes) {
  const auto body = RtfBody(bytes);
  if (!body) return ReadPlainText(bytes);
  return TRtfReader(*body).Read();
}

TRichText LoadRtfFile(const std::filesystem::path& path) { return ReadRtf(ReadWholeFile(path)); }

}  // namespace pakton
