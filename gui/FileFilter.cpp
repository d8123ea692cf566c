/*
 * Rewrites a piped filter for Qt: the text is split at the pipes, and the parts are taken in pairs
 * of description and patterns.
 */
#include "gui/FileFilter.h"

#include <vector>

#include "platform/Text.h"

namespace pakton {

namespace {

// Empty text gives one empty part, never an empty list. The parts are views, so the text must
// outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Blank entries are dropped: "*.bmp; *.*;" becomes "*.bmp *".
std::string Patterns(std::string_view patterns) {
  std::string joined;
  for (std::string_view pattern : Split(patterns, ';')) {
    pattern = Trim(pattern);
    if (pattern.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += pattern == "*.*" ? "*" : pattern;
  }
  return joined;
}

// The description without a trailing "(patterns)" that only repeats the patterns.
std::string_view Description(std::string_view description, std::string_view patterns) {
  // "Bitmaps (*.bmp)" with the patterns "*.bmp" becomes "Bitmaps"; otherwise the patterns would
  // appear twice.
  description = Trim(description);
  const size_t open = description.rfind('(');
  if (open != std::string_view::npos && description.back() == ')' &&
      description.substr(open + 1, description.size() - open - 2) == patterns)
    return Trim(description.substr(0, open));
  return description;
}

}  // namespace

std::string ToNameFilters(std::string_view pipeFilter) {
  const std::vector<std::string_view> parts = Split(pipeFilter, '|');
  std::string filters;
  // A last description without patterns has no partner and is left out.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (!filters.empty()) filters += ";;";
    filters += Description(parts[i], parts[i + 1]);
    filters += " (" + Patterns(parts[i + 1]) + ")";
  }
  return filters;
}

}  // namespace pakton
