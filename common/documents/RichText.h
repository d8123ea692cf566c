#pragma once
// The styled-text model behind info texts and confidential messages: what the RTF reader
// produces, what the writers and the viewers consume. Plain data, no toolkit types.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pakton {

struct TRichColor {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  bool operator==(const TRichColor&) const = default;
};

enum class TVerticalPosition { vpNormal, vpSubscript, vpSuperscript };
enum class TAlignment { taLeft, taCenter, taRight, taJustify };

inline constexpr int kDefaultFontSize = 24;  // half-points, as RTF counts them: 12 pt

// Stands in the text for a picture the document carried (the object replacement character).
inline constexpr char32_t kPictureChar = 0xFFFC;
inline constexpr std::string_view kPictureText = "\xEF\xBF\xBC";

struct TCharFormat {
  std::string FontFamily;  // empty: the viewer's default font
  int FontSize = kDefaultFontSize;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  TVerticalPosition Position = TVerticalPosition::vpNormal;
  std::optional<TRichColor> TextColor;  // none: the viewer's text colour
  std::optional<TRichColor> BackColor;  // none: no highlight
  bool operator==(const TCharFormat&) const = default;
};

// UTF-8 text in one format; '\t' is a tab and '\n' a line break inside the paragraph.
struct TRichRun {
  std::string Text;
  TCharFormat Format;
  std::string Link;  // target address; empty when the run is no link
  bool operator==(const TRichRun&) const = default;
};

enum class TTabKind { tkLeft, tkCenter, tkRight, tkDecimal };

// A tab stop, its position in twips from the left margin.
struct TTabStop {
  int Position = 0;
  TTabKind Kind = TTabKind::tkLeft;
  bool operator==(const TTabStop&) const = default;
};

// Indents and spacing in twips (1/1440 inch), as RTF counts them.
struct TParagraphFormat {
  TAlignment Alignment = TAlignment::taLeft;
  int LeftIndent = 0;
  int RightIndent = 0;
  int FirstLineIndent = 0;
  int SpaceBefore = 0;
  int SpaceAfter = 0;
  bool Bullet = false;
  int ListLevel = 0;  // nesting of a list paragraph, 0 outermost
  std::vector<TTabStop> TabStops;  // ascending positions; none: the default stops
  bool operator==(const TParagraphFormat&) const = default;
};

// Where a paragraph sits in a table. Rows are counted through the document; a cell may
// hold several paragraphs.
struct TTableCell {
  int Row = -1;  // -1: not in a table
  int Column = 0;
  int RightEdge = 0;  // twips from the left margin; 0: unknown
  bool InTable() const { return Row >= 0; }
  bool operator==(const TTableCell&) const = default;
};

struct TRichParagraph {
  TParagraphFormat Format;
  TTableCell Cell;
  std::vector<TRichRun> Runs;
  bool operator==(const TRichParagraph&) const = default;

  // Appends text, extending the last run when format and link match.
  void Append(std::string_view text, const TCharFormat& format, std::string_view link = {});
};

struct TRichText {
  std::vector<TRichParagraph> Paragraphs;
  bool operator==(const TRichText&) const = default;
};

// One paragraph per line; "\r\n", "\r" and "\n" all end a line.
TRichText PlainTextToRichText(std::string_view utf8, const TCharFormat& format = {});

// Paragraphs joined by "\n", the cells of a table row by "\t"; tabs and line breaks as
// they stand.
std::string RichTextToPlainText(const TRichText& text);

// True when the text holds nothing but blanks and control characters.
bool IsRichTextBlank(const TRichText& text);

}  // namespace pakton
