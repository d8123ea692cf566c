/*
 * Turns the scanned theme files into the rows to show and keeps one of them selected. SetThemes
 * filters and sorts the names, SetFilter rebuilds the rows from that sorted list, and Select and
 * Step move the selection. The selection is an index into the rows, so it holds only until the
 * next rebuild.
 */
#include "gui/ThemeList.h"

#include <algorithm>
#include <cstdint>

namespace pakton {

int ThemeIconOf(std::string_view name) {
  // FNV-1a: fixed by its definition, unlike std::hash.
  uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return static_cast<int>(hash % kThemeIconCount);
}

void TThemeList::SetThemes(const std::vector<TThemeFile>& files) {
  FFound.clear();
  for (const TThemeFile& file : files)
    if (file.Template == tmplNormal) FFound.push_back(file.Name);
  FSorted = FFound;
  // Groups stay together even where an accented first letter sorts among plain ones.
  std::stable_sort(FSorted.begin(), FSorted.end(), [](const std::string& a, const std::string& b) {
    const int group = CompareNames(UpperFirstCharacter(a), UpperFirstCharacter(b));
    return group != 0 ? group < 0 : CompareNames(a, b) < 0;
  });
  SetFilter("");
}

void TThemeList::SetFilter(std::string_view text) {
  FFilter = text;
  Rebuild();
  // The old index may now point at another row or past the end. With no selection, Step starts at
  // row 0, passes the header there and selects row 1.
  FSelected.reset();
  Step(1);
}

void TThemeList::Rebuild() {
  FRows.clear();
  FMatchCount = 0;
  std::string group;
  for (const std::string& name : FSorted) {
    std::vector<TTextRange> matches = FindIgnoringCase(name, FFilter);
    if (!FFilter.empty() && matches.empty()) continue;
    // Headers are made only for names that pass the filter, so a group without matches shows none.
    // This relies on FSorted keeping groups together.
    if (const std::string first = UpperFirstCharacter(name); FRows.empty() || first != group) {
      group = first;
      FRows.push_back({.Header = true, .Text = first});
    }
    FRows.push_back({.Text = name, .Icon = ThemeIconOf(name), .Banded = FMatchCount % 2 == 1,
                     .Matches = std::move(matches)});
    ++FMatchCount;
  }
}

bool TThemeList::Select(size_t row) {
  if (row >= FRows.size() || FRows[row].Header) return false;
  FSelected = row;
  return true;
}

void TThemeList::Step(int delta) {
  if (delta > 0) {
    for (size_t row = FSelected ? *FSelected + 1 : 0; row < FRows.size(); ++row)
      if (Select(row)) return;
  } else if (delta < 0) {
    // With row 3 selected this tries 2, 1, 0; if only headers remain, the selection stays.
    for (size_t row = FSelected ? *FSelected : FRows.size(); row-- > 0;)
      if (Select(row)) return;
  }
}

std::string TThemeList::SelectedName() const { return FSelected ? FRows[*FSelected].Text : std::string(); }

}  // namespace pakton
