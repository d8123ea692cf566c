#pragma once
// The rules of the wizard's rich-text editor and of the texts around it, free of Qt: the
// document's name and caption, the save question, the text statistics, the colour menu,
// the question's counter and what of the confidential message reaches the package.

#include <array>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "documents/RichText.h"

namespace pakton {

inline constexpr std::string_view kEditorTitle = "Velmora Pakton - Editor";
inline constexpr std::string_view kQuickSavePrefix = "Pakton_Text";

// "Pakton_Text_" and the time as "yymmddhhnn".
std::string NewDocumentName(const std::tm& now);
// "Velmora Pakton - Editor - [name]".
std::string EditorCaption(std::string_view documentName);
// The question when modified text is closed.
std::string SaveQuestion(std::string_view documentName);
// A document that still has its made-up name is saved in the storage folder under it.
bool IsQuickSaveName(std::string_view documentName);
std::filesystem::path QuickSavePath(const std::filesystem::path& folder, std::string_view documentName);

struct TTextStatistics {
  int Characters = 0;     // without line ends
  int NonBlank = 0;       // without blanks, tabs and line ends
  int Words = 0;
  int Paragraphs = 0;     // lines that hold something
  bool operator==(const TTextStatistics&) const = default;
};
TTextStatistics CountText(std::string_view utf8);
std::string StatisticsText(const TTextStatistics& statistics);

struct TNamedColor {
  const char* Name;
  TRichColor Color;
};
// The colour menu's sixteen colours, in its order.
extern const std::array<TNamedColor, 16> kMenuColors;

// The question the package asks before its password.
inline constexpr int kQuestionLength = 256;
std::string QuestionCounter(int length);

// The confidential message as the writer takes it, or nothing when it is blank.
std::optional<std::string> MessageForPackage(const TRichText& text);

}  // namespace pakton
