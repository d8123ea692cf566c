/*
 * Checks TThemeList by itself, with no widget: a test hands scan results to SetThemes, may then
 * call SetFilter, Select or Step, and reads the outcome from Rows, Selected and MatchCount. Shown
 * turns rows, headers and selection into one string, so a single comparison covers order, grouping
 * and mark. ThemeIconOf is also called directly, to check its range.
 */
#include <gtest/gtest.h>

#include <set>

#include "gui/ThemeList.h"

namespace pakton {
namespace {

// The rows as one line: "[A] Ahorn.tsd *Alpha.tsd" (* marks the selected row).
std::string Shown(const TThemeList& list) {
  std::string text;
  for (size_t i = 0; i < list.Rows().size(); ++i) {
    const TThemeRow& row = list.Rows()[i];
    if (!text.empty()) text += ' ';
    // The mark goes in before the header is looked at, so a selected header would read *[A] and
    // fail the comparison. Without a selection no star appears.
    if (list.Selected() == i) text += '*';
    text += row.Header ? "[" + row.Text + "]" : row.Text;
  }
  return text;
}

std::vector<TThemeFile> Normal(std::initializer_list<const char*> names) {
  std::vector<TThemeFile> files;
  for (const char* name : names) files.push_back({name, tmplNormal});
  return files;
}

struct TListCase {
  const char* What;
  std::vector<TThemeFile> Found;  // in scan order
  const char* Rows;
};

TEST(ThemeList, GroupsSortedNamesUnderTheirFirstCharacter) {
  // Headers are upper case even over äbc.tsd, so case folding reaches beyond ASCII. The two Ozean
  // names are found small letter first but listed capital first: scan order does not settle the
  // tie.
  const TListCase cases[] = {
      {"three themes, two groups", Normal({"Berg.tsd", "Alpha.tsd", "Ahorn.tsd"}),
       "[A] *Ahorn.tsd Alpha.tsd [B] Berg.tsd"},
      {"case does not split a group", Normal({"apfel.tsd", "Berg.tsd", "Anker.tsd"}),
       "[A] *Anker.tsd apfel.tsd [B] Berg.tsd"},
      {"an accented letter has its own group", Normal({"Äpfel.tsd", "Zebra.tsd", "Axt.tsd", "äbc.tsd", "Apfel.tsd"}),
       "[A] *Apfel.tsd Axt.tsd [Ä] äbc.tsd Äpfel.tsd [Z] Zebra.tsd"},
      {"names that differ only in case", Normal({"ozean.tsd", "Ozean.tsd"}), "[O] *Ozean.tsd ozean.tsd"},
      {"digits before letters", Normal({"alpha.tsd", "2023.tsd"}), "[2] *2023.tsd [A] alpha.tsd"},
      {"web themes are not offered", {{"Web.tsd", tmplInternet}, {"Wald.tsd", tmplNormal}}, "[W] *Wald.tsd"},
      {"only web themes", {{"Web.tsd", tmplInternet}}, ""},
      {"an empty folder", {}, ""},
  };
  for (const auto& c : cases) {
    TThemeList list;
    list.SetThemes(c.Found);
    EXPECT_EQ(Shown(list), c.Rows) << c.What;
    // Headers do not count as matches: the first case gives five rows, two of them headers, so
    // three matches.
    EXPECT_EQ(list.MatchCount(), list.Rows().size() - static_cast<size_t>(std::count_if(
        list.Rows().begin(), list.Rows().end(), [](const TThemeRow& row) { return row.Header; })));
  }
}

TEST(ThemeList, KeepsTheScanOrderOfTheOfferedNames) {
  TThemeList list;
  // Rows would put A.tsd first; FoundNames keeps b.tsd in front and just drops the web theme.
  list.SetThemes({{"b.tsd", tmplNormal}, {"web.tsd", tmplInternet}, {"A.tsd", tmplNormal}});
  EXPECT_EQ(list.FoundNames(), (std::vector<std::string>{"b.tsd", "A.tsd"}));
}

struct TFilterCase {
  const char* Filter;
  const char* Rows;
  size_t Matches;
};

TEST(ThemeList, FilterShowsMatchesWithTheirHeadersAndSelectsTheFirst) {
  const TFilterCase cases[] = {
      {"", "[A] *Abendrot.tsd Ahorn.tsd [B] Berg.tsd Bernstein.tsd [O] Ozean.tsd", 5},
      {"be", "[A] *Abendrot.tsd [B] Berg.tsd Bernstein.tsd", 3},  // anywhere in the name
      {"BER", "[B] *Berg.tsd Bernstein.tsd", 2},
      {"stein", "[B] *Bernstein.tsd", 1},
      {".TSD", "[A] *Abendrot.tsd Ahorn.tsd [B] Berg.tsd Bernstein.tsd [O] Ozean.tsd", 5},
      {"xyz", "", 0},
  };
  TThemeList list;
  list.SetThemes(Normal({"Ozean.tsd", "Berg.tsd", "Bernstein.tsd", "Ahorn.tsd", "Abendrot.tsd"}));
  for (const auto& c : cases) {
    // Row 2 refers to the rows of the previous case: Ahorn.tsd before "be", the B header before
    // "BER". Select may therefore refuse, and its result is ignored; SetFilter must select the
    // first match either way.
    list.Select(2);  // whatever was selected before
    list.SetFilter(c.Filter);
    EXPECT_EQ(Shown(list), c.Rows) << c.Filter;
    EXPECT_EQ(list.MatchCount(), c.Matches) << c.Filter;
    EXPECT_EQ(list.SelectedName().empty(), c.Matches == 0) << c.Filter;
  }
}

TEST(ThemeList, MarksMatchesAndBandsEverySecondItem) {
  TThemeList list;
  list.SetThemes(Normal({"Bernstein.tsd", "Berg.tsd", "Ahorn.tsd"}));
  list.SetFilter("N");
  ASSERT_EQ(Shown(list), "[A] *Ahorn.tsd [B] Bernstein.tsd");
  const auto& rows = list.Rows();
  // A range is a start counted from zero and a length: Ahorn.tsd has its n at 4, Bernstein.tsd at
  // 3 and 8.
  EXPECT_EQ(rows[1].Matches, (std::vector<TTextRange>{{4, 1}}));
  EXPECT_EQ(rows[3].Matches, (std::vector<TTextRange>{{3, 1}, {8, 1}}));
  EXPECT_FALSE(rows[1].Banded);
  EXPECT_TRUE(rows[3].Banded);  // the second item, though a header lies between
  EXPECT_TRUE(rows[0].Matches.empty() && rows[2].Matches.empty());

  list.SetFilter("");
  std::vector<bool> banded;
  for (const TThemeRow& row : list.Rows())
    if (!row.Header) banded.push_back(row.Banded);
  EXPECT_EQ(banded, (std::vector<bool>{false, true, false}));
}

TEST(ThemeList, SelectionMovesOverHeadersAndStopsAtTheEnds) {
  TThemeList list;
  list.SetThemes(Normal({"Ahorn.tsd", "Berg.tsd", "Buche.tsd"}));
  ASSERT_EQ(Shown(list), "[A] *Ahorn.tsd [B] Berg.tsd Buche.tsd");
  list.Step(-1);
  EXPECT_EQ(list.SelectedName(), "Ahorn.tsd");
  // From row 1 to row 3, since row 2 is the B header.
  list.Step(1);
  EXPECT_EQ(list.SelectedName(), "Berg.tsd");
  list.Step(1);
  list.Step(1);
  EXPECT_EQ(list.SelectedName(), "Buche.tsd");
  list.Step(-1);
  list.Step(-1);
  EXPECT_EQ(list.SelectedName(), "Ahorn.tsd");

  EXPECT_FALSE(list.Select(2));  // the B header
  // The list has rows 0 to 4. A refused Select leaves the selection where it was.
  EXPECT_FALSE(list.Select(9));
  EXPECT_EQ(list.SelectedName(), "Ahorn.tsd");
  EXPECT_TRUE(list.Select(4));
  EXPECT_EQ(list.SelectedName(), "Buche.tsd");

  list.SetFilter("zz");
  // With no rows left, stepping in either direction must not produce a selection.
  list.Step(1);
  list.Step(-1);
  EXPECT_FALSE(list.Selected());
}

// The icon belongs to the name: the same wherever and whenever the name is listed.
TEST(ThemeList, IconsFollowTheName) {
  // Ozean.tsd is row 1 in the first list and row 3 in the second, with other neighbours, so an
  // icon taken from the position would not do.
  TThemeList first, second;
  first.SetThemes(Normal({"Ozean.tsd", "Wald.tsd"}));
  second.SetThemes(Normal({"Abendrot.tsd", "Wald.tsd", "Zebra.tsd", "Ozean.tsd"}));
  const auto iconOf = [](const TThemeList& list, const std::string& name) {
    for (const TThemeRow& row : list.Rows())
      if (row.Text == name) return row.Icon;
    return -1;
  };
  EXPECT_EQ(iconOf(first, "Ozean.tsd"), iconOf(second, "Ozean.tsd"));
  EXPECT_EQ(iconOf(first, "Wald.tsd"), iconOf(second, "Wald.tsd"));

  std::set<int> used;
  for (int i = 0; i < 60; ++i) {
    // Sixty names must hit each icon at least once, which needs kThemeIconCount to stay well below
    // 60; with more icons the loop needs more names.
    const int icon = ThemeIconOf("Thema " + std::to_string(i));
    ASSERT_GE(icon, 0);
    ASSERT_LT(icon, kThemeIconCount);
    used.insert(icon);
  }
  EXPECT_EQ(used.size(), static_cast<size_t>(kThemeIconCount));
}

}  // namespace
}  // namespace pakton
