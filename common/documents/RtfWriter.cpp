/*
 * Turns the styled-text model into one RTF string in two passes. The first walks the runs to
 * collect fonts and colours into numbered tables; the second writes paragraphs and runs that refer
 * to those numbers, so the tables must come from the same text as the body. Text content goes
 * through one escaping routine, whether it is a run, a font name or a link address. Table cells
 * have no object of their own here: row starts and cell ends are worked out by comparing
 * neighbouring paragraphs.
 */
#include "documents/RtfWriter.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "documents/RtfReader.h"
#include "platform/Codepage.h"
#include "platform/Files.h"
#include "platform/Unicode.h"

namespace pakton {

namespace {

// Text as 7-bit RTF. Each control word ends with a space, so any text may follow it.
void AppendText(std::string& out, std::string_view utf8) {
  static const char* const kHex = "0123456789abcdef";
  size_t pos = 0;
  char32_t c;
  // Invalid UTF-8 is replaced instead of ending the loop, so the text after a bad byte still gets
  // written.
  while (NextCodePoint(utf8, pos, c, TInvalidText::itReplace)) {
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c == '\n') {
      out += "\\line ";
    } else if (c < ' ') {
      // Tab and newline were handled above, so the other control characters vanish here: "\r\n"
      // gives a single \line.
      continue;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const auto byte = EncodeCodepageChar(TCodepage::cpAnsi1252, c)) {
      // Two hex digits, high half first: U+00E9 is byte E9 in Windows-1252 and becomes \'e9.
      out += "\\'";
      out += kHex[*byte >> 4];
      out += kHex[*byte & 15];
    } else {
      // UTF-16 code units as signed 16-bit numbers, each with a one-character fallback.
      std::string single;
      AppendUtf8(single, c);
      for (const char16_t unit : Utf8ToUtf16(single)) {
        out += "\\u" + std::to_string(static_cast<int16_t>(unit)) + "?";
      }
    }
  }
}

// Font and colour tables in order of first use, numbered from 1: a run without a font
// family names no font and a run without a colour no colour, leaving both to the reader.
class TRtfTables {
public:
  explicit TRtfTables(const TRichText& text) {
    for (const TRichParagraph& paragraph : text.Paragraphs) {
      for (const TRichRun& run : paragraph.Runs) {
        if (!run.Format.FontFamily.empty()) AddFont(FontName(run.Format.FontFamily));
        if (run.Format.TextColor) AddColor(*run.Format.TextColor);
        if (run.Format.BackColor) AddColor(*run.Format.BackColor);
      }
    }
  }

  // The name is cleaned the same way as when it was added, so " Arial" and "Arial" share a number.
  // A family or colour absent from the constructor's text makes at() throw std::out_of_range.
  size_t FontIndex(const std::string& family) const { return FFontIndex.at(FontName(family)); }
  size_t ColorIndex(const TRichColor& color) const { return FColorIndex.at(ColorKey(color)); }

  void Write(std::string& out) const {
    out += "{\\fonttbl";
    for (size_t i = 0; i < FFonts.size(); ++i) {
      out += "{\\f" + std::to_string(i + 1) + "\\fnil\\fcharset0 ";
      AppendText(out, FFonts[i]);
      out += ";}";
    }
    // The lone ";" is entry 0, the reader's default colour, which is why the colours collected
    // here are numbered from 1.
    out += "}\r\n{\\colortbl ;";
    for (const TRichColor& color : FColors) {
      out += "\\red" + std::to_string(color.Red) + "\\green" + std::to_string(color.Green) +
             "\\blue" + std::to_string(color.Blue) + ";";
    }
    out += "}\r\n";
  }

private:
  // A font name ends at ";", holds no control characters and is read back trimmed.
  static std::string FontName(std::string family) {
    // Testing single bytes is enough, since the bytes of a multi-byte UTF-8 character are all 0x80
    // or above.
    std::erase_if(family, [](char c) { return c == ';' || static_cast<unsigned char>(c) < ' '; });
    const size_t first = family.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return family.substr(first, family.find_last_not_of(' ') - first + 1);
  }

  static uint32_t ColorKey(const TRichColor& color) {
    // One byte per component, so equal colours get equal keys: red 255, green 128, blue 0 gives
    // 0xFF8000.
    return static_cast<uint32_t>(color.Red) << 16 | color.Green << 8 | color.Blue;
  }

  void AddFont(const std::string& name) {
    // emplace leaves an existing name alone, and the list grows only when the map did. Entry i of
    // the list therefore keeps number i + 1, which Write relies on.
    if (FFontIndex.emplace(name, FFonts.size() + 1).second) FFonts.push_back(name);
  }

  void AddColor(const TRichColor& color) {
    if (FColorIndex.emplace(ColorKey(color), FColors.size() + 1).second) FColors.push_back(color);
  }

  std::vector<std::string> FFonts;
  std::vector<TRichColor> FColors;
  std::map<std::string, size_t> FFontIndex;
  std::map<uint32_t, size_t> FColorIndex;
};

// Adds no delimiter: the caller must follow with a backslash, brace, blank or line break, or a
// digit in the text would join the number.
void AppendWord(std::string& out, const char* word, long long value) {
  out += word;
  out += std::to_string(value);
}

// The braces confine the formatting to this run, so nothing has to be switched off afterwards and
// each run states its format in full.
void WriteRun(std::string& out, const TRichRun& run, const TRtfTables& tables) {
  const TCharFormat& format = run.Format;
  out += '{';
  if (!format.FontFamily.empty()) AppendWord(out, "\\f", tables.FontIndex(format.FontFamily));
  // \fs counts half-points, so a FontSize of 24 shows as 12 point.
  AppendWord(out, "\\fs", format.FontSize);
  if (format.Bold) out += "\\b";
  if (format.Italic) out += "\\i";
  if (format.Underline) out += "\\ul";
  if (format.StrikeOut) out += "\\strike";
  if (format.Position == TVerticalPosition::vpSubscript) out += "\\sub";
  if (format.Position == TVerticalPosition::vpSuperscript) out += "\\super";
  if (format.TextColor) AppendWord(out, "\\cf", tables.ColorIndex(*format.TextColor));
  if (format.BackColor) AppendWord(out, "\\highlight", tables.ColorIndex(*format.BackColor));
  // This blank ends the last control word and is swallowed by the reader; blanks at the start of
  // the run's text survive.
  out += ' ';
  AppendText(out, run.Text);
  out += '}';
}

// The field instruction quotes the address; inside the quotes a backslash escapes.
void WriteLinkedRuns(std::string& out, const std::vector<TRichRun>& runs, size_t first,
                     size_t last, const TRtfTables& tables) {
  // Escaping happens twice, for the field and then for RTF: one backslash in the address is two in
  // the instruction and four in the output. The runs from first up to, not including, last must
  // share the link, since only the first one's is read.
  std::string quoted;
  for (const char c : runs[first].Link) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  out += "{\\field{\\*\\fldinst{HYPERLINK \"";
  AppendText(out, quoted);
  out += "\"}}{\\fldrslt{";
  for (size_t i = first; i < last; ++i) WriteRun(out, runs[i], tables);
  out += "}}}";
}

// How a paragraph ends: inside a cell, at the end of a cell, at the end of a row, or on its own.
const char* ParagraphEnd(const TRichParagraph& paragraph, const TRichParagraph* next) {
  const TTableCell& cell = paragraph.Cell;
  if (!cell.InTable()) return "\\par\r\n";
  // Only Row is compared, so a paragraph outside the table must not carry the row number of the
  // one before it. With no next paragraph the row is closed here.
  const bool sameRow = next != nullptr && next->Cell.Row == cell.Row;
  if (sameRow && next->Cell.Column == cell.Column) return "\\par\r\n";
  return sameRow ? "\\cell\r\n" : "\\cell\\row\r\n";
}

// The row definition in front of a row's first paragraph: one right edge per column.
void WriteRowDefinition(std::string& out, const std::vector<TRichParagraph>& paragraphs, size_t first) {
  const int row = paragraphs[first].Cell.Row;
  std::vector<int> edges;
  // A row's paragraphs must be adjacent, as the scan stops at the first other row. Paragraphs in
  // columns 0, 0 and 1 with edges 2000, 2000 and 5000 give \cellx2000\cellx5000; for a cell with
  // several paragraphs the last edge counts.
  for (size_t i = first; i < paragraphs.size() && paragraphs[i].Cell.Row == row; ++i) {
    // A negative column would become a huge index after the cast, so it is raised to 0.
    const auto column = static_cast<size_t>(std::max(paragraphs[i].Cell.Column, 0));
    if (column >= edges.size()) edges.resize(column + 1, 0);
    edges[column] = paragraphs[i].Cell.RightEdge;
  }
  out += "\\trowd";
  for (const int edge : edges) AppendWord(out, "\\cellx", edge);
  out += "\r\n";
}

void WriteTabStops(std::string& out, const std::vector<TTabStop>& stops) {
  for (const TTabStop& stop : stops) {
    // The kind must precede its \tx, because it applies to the next tab position; a left tab is
    // the default and needs no word.
    switch (stop.Kind) {
      case TTabKind::tkLeft: break;
      case TTabKind::tkCenter: out += "\\tqc"; break;
      case TTabKind::tkRight: out += "\\tqr"; break;
      case TTabKind::tkDecimal: out += "\\tqdec"; break;
    }
    AppendWord(out, "\\tx", stop.Position);
  }
}

void WriteParagraph(std::string& out, const TRichParagraph& paragraph, const TRtfTables& tables) {
  const TParagraphFormat& format = paragraph.Format;
  // \pard resets the paragraph properties, which lets zero values and left alignment be left out
  // below. It also clears \intbl, so that has to follow it.
  out += "\\pard";
  if (paragraph.Cell.InTable()) out += "\\intbl";
  switch (format.Alignment) {
    case TAlignment::taLeft: break;
    case TAlignment::taCenter: out += "\\qc"; break;
    case TAlignment::taRight: out += "\\qr"; break;
    case TAlignment::taJustify: out += "\\qj"; break;
  }
  if (format.LeftIndent != 0) AppendWord(out, "\\li", format.LeftIndent);
  if (format.RightIndent != 0) AppendWord(out, "\\ri", format.RightIndent);
  if (format.FirstLineIndent != 0) AppendWord(out, "\\fi", format.FirstLineIndent);
  if (format.SpaceBefore != 0) AppendWord(out, "\\sb", format.SpaceBefore);
  if (format.SpaceAfter != 0) AppendWord(out, "\\sa", format.SpaceAfter);
  if (format.ListLevel != 0) AppendWord(out, "\\ilvl", format.ListLevel);
  WriteTabStops(out, format.TabStops);
  // The bullet as list text, which every reader shows, with or without list support.
  if (format.Bullet) out += "{\\pntext \\'95\\tab }";
  const std::vector<TRichRun>& runs = paragraph.Runs;
  // Neighbouring runs with the same link become one field: links "", "u", "u", "v" give a plain
  // run, a field of two runs and a field of one.
  for (size_t i = 0; i < runs.size();) {
    size_t next = i + 1;
    if (runs[i].Link.empty()) {
      WriteRun(out, runs[i], tables);
    } else {
      while (next < runs.size() && runs[next].Link == runs[i].Link) ++next;
      WriteLinkedRuns(out, runs, i, next, tables);
    }
    i = next;
  }
}

}  // namespace

std::string WriteRtf(const TRichText& text) {
  const TRtfTables tables(text);
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\uc1";
  tables.Write(out);
  out += "{\\*\\generator Velmora Pakton;}\r\n";
  const auto& paragraphs = text.Paragraphs;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    const TRichParagraph* previous = i > 0 ? &paragraphs[i - 1] : nullptr;
    const TRichParagraph* next = i + 1 < paragraphs.size() ? &paragraphs[i + 1] : nullptr;
    const int row = paragraphs[i].Cell.Row;
    // A row starts where the row number changes, and its definition must come before the cells'
    // content.
    if (paragraphs[i].Cell.InTable() && (previous == nullptr || previous->Cell.Row != row))
      WriteRowDefinition(out, paragraphs, i);
    WriteParagraph(out, paragraphs[i], tables);
    out += ParagraphEnd(paragraphs[i], next);
  }
  out += "}\r\n";
  return out;
}

std::string ToMessageRtf(std::string_view text) {
  // Existing RTF is returned byte for byte, without being parsed or normalised.
  return IsRtfDocument(text) ? std::string(text) : WriteRtf(ReadRtf(text));
}

void SaveRtfFile(const std::filesystem::path& path, const TRichText& text) {
  // The whole document is built in memory before the file is touched.
  WriteWholeFile(path, WriteRtf(text));
}

}  // namespace pakton
