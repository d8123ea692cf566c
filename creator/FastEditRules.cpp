/*
 * Makes the editor's names and German texts and counts its text, in functions that keep no state.
 * NewDocumentName and IsQuickSaveName belong together: the prefix one writes is what the other
 * recognises, and QuickSavePath turns such a name into a file. CountText delivers the figures that
 * StatisticsText words.
 */
#include "creator/FastEditRules.h"

#include <cstdio>
#include <utility>

#include "documents/RtfWriter.h"
#include "platform/Unicode.h"

namespace pakton {

std::string NewDocumentName(const std::tm& now) {
  char stamp[64];
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 become "24" and "03".
  std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d", now.tm_year % 100, now.tm_mon + 1, now.tm_mday,
                now.tm_hour, now.tm_min);
  return std::string(kQuickSavePrefix) + "_" + stamp;
}

std::string EditorCaption(std::string_view documentName) {
  return std::string(kEditorTitle) + " - [" + std::string(documentName) + "]";
}

std::string SaveQuestion(std::string_view documentName) {
  return "Änderungen speichern  nach " + std::string(documentName) + "?";
}

bool IsQuickSaveName(std::string_view documentName) { return documentName.starts_with(kQuickSavePrefix); }

std::filesystem::path QuickSavePath(const std::filesystem::path& folder, std::string_view documentName) {
  return folder / (std::string(documentName) + ".rtf");
}

// "Ab c\n\nd" gives 5 characters, 4 of them non-blank, 3 words and 2 paragraphs.
TTextStatistics CountText(std::string_view utf8) {
  TTextStatistics result;
  bool inWord = false;
  bool lineHasText = false;
  size_t pos = 0;
  char32_t c;
  // Closes a line. For "\r\n" it runs twice, but the second run finds lineHasText cleared and
  // counts nothing.
  const auto endLine = [&] {
    if (lineHasText) ++result.Paragraphs;
    lineHasText = false;
    inWord = false;
  };
  while (NextCodePoint(utf8, pos, c, TInvalidText::itReplace)) {
    if (c == '\n' || c == '\r' || c == 0x2029) {
      endLine();
      continue;
    }
    ++result.Characters;
    // U+2028 breaks a line inside a paragraph, so it separates words like a blank and does not
    // call endLine.
    const bool blank = c == ' ' || c == '\t' || c == 0xA0 || c == 0x2028;
    if (blank) {
      inWord = false;
      continue;
    }
    ++result.NonBlank;
    lineHasText = true;
    // exchange returns the old state, so a word counts once, at its first character.
    if (!std::exchange(inWord, true)) ++result.Words;
  }
  // The last line may have no line end and would be missed otherwise.
  endLine();
  return result;
}

std::string StatisticsText(const TTextStatistics& statistics) {
  return "Zeichen: " + std::to_string(statistics.Characters) +
         "\nZeichen (ohne Leerzeichen): " + std::to_string(statistics.NonBlank) +
         "\nWörter: " + std::to_string(statistics.Words) + "\nAbsätze: " + std::to_string(statistics.Paragraphs);
}

const std::array<TNamedColor, 16> kMenuColors{{
    {"Schwarz", {0, 0, 0}},           {"Kastanie", {0x80, 0, 0}},   {"Grün", {0, 0x80, 0}},
    {"Oliv", {0x80, 0x80, 0}},        {"Marine", {0, 0, 0x80}},     {"Lila", {0x80, 0, 0x80}},
    {"Krickentengrün", {0, 0x80, 0x80}}, {"Grau", {0x80, 0x80, 0x80}}, {"Silber", {0xC0, 0xC0, 0xC0}},
    {"Rot", {0xFF, 0, 0}},            {"Limone", {0, 0xFF, 0}},     {"Gelb", {0xFF, 0xFF, 0}},
    {"Blau", {0, 0, 0xFF}},           {"Fuchsie", {0xFF, 0, 0xFF}}, {"Wasser", {0, 0xFF, 0xFF}},
    {"Weiß", {0xFF, 0xFF, 0xFF}},
}};

// Goes negative beyond kQuestionLength: 260 gives -4.
std::string QuestionCounter(int length) {
  return "Noch " + std::to_string(kQuestionLength - length) + " Zeichen verfügbar";
}

// Blank text yields no RTF at all rather than an empty document.
std::optional<std::string> MessageForPackage(const TRichText& text) {
  if (IsRichTextBlank(text)) return std::nullopt;
  return WriteRtf(text);
}

}  // namespace pakton
