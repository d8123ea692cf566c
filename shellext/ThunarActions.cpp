#include "ThunarActions.h"

namespace pakton {

namespace {

constexpr std::string_view kActionOpen = "<action>";
constexpr std::string_view kActionClose = "</action>";
constexpr std::string_view kActionsClose = "</actions>";

// Position just past the line break after pos, or pos when none follows at once.
size_t PastLineBreak(std::string_view text, size_t pos) {
  if (pos < text.size() && text[pos] == '\r') ++pos;
  if (pos < text.size() && text[pos] == '\n') ++pos;
  return pos;
}

// Start of the line holding pos, when only blanks stand before pos on it; otherwise pos.
size_t LineStart(std::string_view text, size_t pos) {
  size_t start = pos;
  while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t')) --start;
  return start == 0 || text[start - 1] == '\n' ? start : pos;
}

bool BeginsLine(std::string_view text, size_t pos) {
  const size_t start = LineStart(text, pos);
  return start != pos || pos == 0 || text[pos - 1] == '\n';
}

}  // namespace

std::string EmptyThunarActions() { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n"; }

std::string WithoutThunarAction(std::string_view file, std::string_view id) {
  const std::string marker = "<unique-id>" + std::string(id) + "</unique-id>";
  std::string out;
  size_t from = 0;
  while (true) {
    const size_t open = file.find(kActionOpen, from);
    const size_t close = open == std::string_view::npos ? open : file.find(kActionClose, open);
    if (close == std::string_view::npos) break;
    const size_t end = close + kActionClose.size();
    if (file.substr(open, end - open).find(marker) == std::string_view::npos) {
      out.append(file.substr(from, end - from));
      from = end;
    } else if (BeginsLine(file, open)) {
      // An action on lines of its own goes with its indentation and line break.
      out.append(file.substr(from, LineStart(file, open) - from));
      from = PastLineBreak(file, end);
    } else {
      out.append(file.substr(from, open - from));
      from = end;
    }
  }
  out.append(file.substr(from));
  return out;
}

std::string WithThunarAction(std::string_view file, std::string_view action, std::string_view id) {
  const std::string kept = WithoutThunarAction(file, id);
  const size_t close = kept.rfind(kActionsClose);
  if (close == std::string::npos) throw EThunarActionsError("Thunar's action file has no </actions>");
  const size_t at = LineStart(kept, close);
  return kept.substr(0, at) + std::string(action) + kept.substr(at);
}

}  // namespace pakton
