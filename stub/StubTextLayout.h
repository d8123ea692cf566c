#pragma once
// The styled-text model laid out into line boxes for a view of a given width: words wrapped
// to the width, each line as high as the largest text on it, indents, paragraph spacing,
// list markers, tables as rows of cells, super- and subscripts, and a fallback face for
// characters a font lacks. Measuring is left to an interface that the toolkit implements,
// so the layout runs without a display. Coordinates are pixels from the document's top left.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "documents/RichText.h"

namespace pakton {

struct TFontSpec {
  std::string Family;  // empty: the view's default face
  int Size = 16;       // pixels
  bool Bold = false;
  bool Italic = false;
  bool operator==(const TFontSpec&) const = default;
};

struct TFontMetrics {
  int Ascent = 0;
  int Descent = 0;
};

class TTextMeasurer {
public:
  virtual ~TTextMeasurer() = default;
  virtual int Width(const TFontSpec& font, std::string_view utf8) = 0;
  virtual TFontMetrics Metrics(const TFontSpec& font) = 0;
  // The face that draws c: font.Family when it has the glyph (or when no face has it),
  // else one that has it.
  virtual std::string FamilyFor(const TFontSpec& font, char32_t c) = 0;
};

// Said where a picture of the document is left out.
inline constexpr std::string_view kPictureNote = "Bild ausgelassen";

struct TLayoutOptions {
  int Width = 0;  // pixels for the text
  double PixelsPerPoint = 96.0 / 72;
  std::string PictureNote = std::string(kPictureNote);
};

struct TPieceStyle {
  std::optional<TRichColor> Color;  // none: the view's text colour
  std::optional<TRichColor> Back;
  bool Underline = false;
  bool StrikeOut = false;
  bool Picture = false;  // the note about a left-out picture, drawn framed
  bool operator==(const TPieceStyle&) const = default;
};

// Text in one face and style, drawn with its baseline Baseline pixels below its line's top.
struct TTextPiece {
  int X = 0;
  int Width = 0;
  int Baseline = 0;
  int Ascent = 0;
  int Descent = 0;
  std::string Text;
  TFontSpec Font;
  TPieceStyle Style;
  int Link = -1;  // index into TTextLayout::Links
};

// A table cell's border, relative to its row's line box.
struct TCellFrame {
  int X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const TCellFrame&) const = default;
};

// One line of text, or one table row with the lines of all its cells.
struct TLineBox {
  int Top = 0;
  int Height = 0;
  std::vector<TTextPiece> Pieces;
  std::vector<TCellFrame> Frames;
};

class TTextLayout {
public:
  TTextLayout() = default;
  TTextLayout(const TRichText& text, const TLayoutOptions& options, TTextMeasurer& measurer);

  const std::vector<TLineBox>& Lines() const { return FLines; }
  const std::vector<std::string>& Links() const { return FLinks; }
  int Height() const { return FHeight; }
  // The lines that meet the band from top, height pixels high, in order.
  std::span<const TLineBox> LinesIn(int top, int height) const;
  // The link under a point; none when there is no link there.
  std::optional<std::string> LinkAt(int x, int y) const;

private:
  std::vector<TLineBox> FLines;
  std::vector<std::string> FLinks;
  int FHeight = 0;
};

}  // namespace pakton
