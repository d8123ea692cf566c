/*
 * Holds the operations on the styled-text model: appending text to a paragraph, converting to and
 * from plain text, and testing for visible content. Append merges equal neighbours and ignores
 * empty text, so an empty line becomes a paragraph without runs.
 */
#include "documents/RichText.h"

#include <algorithm>

namespace pakton {

void TRichParagraph::Append(std::string_view text, const TCharFormat& format,
                            std::string_view link) {
  if (text.empty()) return;
  if (!Runs.empty() && Runs.back().Format == format && Runs.back().Link == link) {
    Runs.back().Text.append(text);
    return;
  }
  Runs.push_back(TRichRun{std::string(text), format, std::string(link)});
}

TRichText PlainTextToRichText(std::string_view utf8, const TCharFormat& format) {
  TRichText text;
  if (utf8.empty()) return text;
  size_t start = 0;
  while (true) {
    const size_t end = utf8.find_first_of("\r\n", start);
    TRichParagraph& paragraph = text.Paragraphs.emplace_back();
    paragraph.Append(utf8.substr(start, end - start), format);
    if (end == std::string_view::npos) break;
    start = end + (utf8.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    // A line end that closes the text opens no further paragraph: "a\n" gives one, "a\n\nb" three
    // with an empty one in the middle.
    if (start == utf8.size()) break;
  }
  return text;
}

std::string RichTextToPlainText(const TRichText& text) {
  std::string plain;
  const auto& paragraphs = text.Paragraphs;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) {
      const TTableCell& before = paragraphs[i - 1].Cell;
      const TTableCell& cell = paragraphs[i].Cell;
      // Only a change of column within the same row gives a tab; a second paragraph in the same
      // cell or a new row gives a line break.
      const bool nextCell = cell.InTable() && cell.Row == before.Row && cell.Column != before.Column;
      plain += nextCell ? '\t' : '\n';
    }
    for (const TRichRun& run : paragraphs[i].Runs) plain += run.Text;
  }
  return plain;
}

bool IsRichTextBlank(const TRichText& text) {
  for (const TRichParagraph& paragraph : text.Paragraphs) {
    for (const TRichRun& run : paragraph.Runs) {
      // Bytes from 0x80 up count as content, so a picture character alone makes the text
      // non-blank.
      const bool blank = std::all_of(run.Text.begin(), run.Text.end(), [](char c) {
        return static_cast<unsigned char>(c) <= ' ';
      });
      if (!blank) return false;
    }
  }
  return true;
}

}  // namespace pakton
