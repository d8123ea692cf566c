#pragma once
// The theme selection list without widgets: the theme files a scan found go in, the rows the
// list shows come out (a header before each group of names with the same upper-cased first
// character, then the names), filtered by a text, with one selected name.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/UlayoutEx.h"
#include "gui/NameCollation.h"

namespace pakton {

// A theme file found by the scan: its name without folder, and its window kind.
struct TThemeFile {
  std::string Name;
  TTemplate Template = tmplNormal;
};

inline constexpr int kThemeIconCount = 5;

// The icon of a name, one of kThemeIconCount, the same for the same name on every run.
int ThemeIconOf(std::string_view name);

struct TThemeRow {
  bool Header = false;
  std::string Text;  // a header's character, or the theme file's name
  int Icon = 0;      // items only
  bool Banded = false;  // every second item of the shown list
  std::vector<TTextRange> Matches;  // where the filter text occurs in an item's text

  bool operator==(const TThemeRow&) const = default;
};

class TThemeList {
public:
  // Replaces the list. Only normal-template themes are offered; the list is sorted by
  // CompareNames within groups ordered by their character. The filter is cleared and the
  // first item selected.
  void SetThemes(const std::vector<TThemeFile>& files);
  void Clear() { SetThemes({}); }

  // The offered names in the order the scan found them.
  const std::vector<std::string>& FoundNames() const { return FFound; }

  // Shows the items containing text (letter case ignored) with their headers and selects
  // the first of them; with no match nothing stays selected.
  void SetFilter(std::string_view text);
  const std::string& Filter() const { return FFilter; }

  const std::vector<TThemeRow>& Rows() const { return FRows; }
  size_t MatchCount() const { return FMatchCount; }

  // The selected row; never a header.
  std::optional<size_t> Selected() const { return FSelected; }
  // Selects an item row; a header or a row outside the list changes nothing (false).
  bool Select(size_t row);
  // Selects the next (delta > 0) or previous (delta < 0) item, staying at the ends.
  void Step(int delta);
  // The selected theme's file name; empty when nothing is selected.
  std::string SelectedName() const;

private:
  void Rebuild();

  std::vector<std::string> FFound;
  std::vector<std::string> FSorted;
  std::string FFilter;
  std::vector<TThemeRow> FRows;
  size_t FMatchCount = 0;
  std::optional<size_t> FSelected;
};

}  // namespace pakton
