/*
 * Holds the table behind WindowElements against the TSDFLayoutEx record and against what
 * ApplyLayout makes of it. Table entries carry pointers to members, null where an element lacks
 * the field, and flags for the fields that the look shows. The tests walk the whole table,
 * counting record bytes, writing bounds and reading them back, and changing single fields, so a
 * new entry is covered without a new test. A new record field outside the table must be added to
 * the list in the first test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "look/LayoutLook.h"
#include "look/WindowElements.h"

namespace pakton {
namespace {

using enum TWindowElement;

TSDFLayoutEx DefaultLayout() {
  TSDFLayoutEx layout{};
  SetLayoutDefaults(layout);
  return layout;
}

// Adds one for each byte that the field occupies in the record; a null member pointer counts
// nothing. The offset is the distance between two addresses in the same static object, whose
// contents are not read.
template <class T>
void CountBytes(std::vector<int>& counts, TLayoutField<T> field) {
  if (!field) return;
  static const TSDFLayoutEx layout{};
  const auto offset = static_cast<size_t>(reinterpret_cast<const uint8_t*>(&(layout.*field)) -
                                          reinterpret_cast<const uint8_t*>(&layout));
  for (size_t i = 0; i < sizeof(T); ++i) ++counts[offset + i];
}

// Every byte of the record belongs to one element's field, or to the few fields that no
// element of the window has.
TEST(WindowElements, CoverEveryFieldOfTheRecordOnce) {
  std::vector<int> counts(sizeof(TSDFLayoutEx));
  for (const TElementInfo& e : WindowElements()) {
    for (const auto bound : {e.Top, e.Left, e.Height, e.Width}) CountBytes(counts, bound);
    CountBytes(counts, e.Font);
    CountBytes(counts, e.Color);
    CountBytes(counts, e.SecondColor);
    CountBytes(counts, e.Text);
    CountBytes(counts, e.Address);
  }
  CountBytes(counts, &TSDFLayoutEx::Template);
  CountBytes(counts, &TSDFLayoutEx::lblNachricht);
  CountBytes(counts, &TSDFLayoutEx::lblInternet);
  CountBytes(counts, &TSDFLayoutEx::MessageTable);
  CountBytes(counts, &TSDFLayoutEx::lang);
  // Zero means a byte that no field accounts for, which includes padding between fields; two means
  // an overlap. An entry that names another element's field by mistake leaves that field at 2 and
  // its own at 0.
  for (size_t offset = 0; offset < counts.size(); ++offset)
    ASSERT_EQ(counts[offset], 1) << "byte " << offset;
}

TEST(WindowElements, TableIsIndexedByElementAndShowsOnlyWhatItHas) {
  for (size_t i = 0; i < kWindowElementCount; ++i) {
    const TElementInfo& e = WindowElements()[i];
    EXPECT_EQ(static_cast<size_t>(e.Element), i) << e.Name;
    EXPECT_EQ(&ElementInfo(e.Element), &e) << e.Name;
    EXPECT_EQ(e.Shown & ~e.Fields(), 0) << e.Name;
    const bool allBounds = e.Top && e.Left && e.Height && e.Width;
    EXPECT_EQ(allBounds, e.Has(efBounds)) << e.Name;
  }
  EXPECT_EQ(ElementInfo(weUserField).Shown, 0);
  EXPECT_FALSE(ElementInfo(weVoiceButton).Shows(efColor));
  EXPECT_TRUE(ElementInfo(weWebLink).Shows(efAddress));
}

// Distinct bounds written through the table come back from the look where the stub places
// the element, scaled; elements whose bounds the stub does not show are placed nowhere.
TEST(WindowElements, BoundsRoundTripThroughTheLook) {
  auto layout = DefaultLayout();
  int next = 1;
  for (const TElementInfo& e : WindowElements()) {
    // Each element gets four numbers of its own, {1, 2, 3, 4}, then {5, 6, 7, 8}, so that swapped
    // coordinates or swapped elements show.
    const TRect bounds{next, next + 1, next + 2, next + 3};
    next += 4;
    SetDesignBounds(layout, e.Element, bounds);
    EXPECT_EQ(DesignBounds(layout, e.Element), e.Has(efBounds) ? bounds : TRect{}) << e.Name;
  }
  for (const double dpi : {96.0, 144.0}) {
    const TWindowLook look = ApplyLayout(layout, dpi);
    for (const TElementInfo& e : WindowElements()) {
      const TRect design = DesignBounds(layout, e.Element);
      // Coordinates are scaled one by one with halves going to even: at 144 dpi {1, 2, 3, 4}
      // becomes {2, 3, 4, 6}.
      const TRect expected = e.Shows(efBounds)
                                 ? TRect{ScaleCoordinate(design.Left, dpi), ScaleCoordinate(design.Top, dpi),
                                         ScaleCoordinate(design.Width, dpi), ScaleCoordinate(design.Height, dpi)}
                                 : TRect{};
      EXPECT_EQ(ElementBounds(look, e.Element), expected) << e.Name << " at " << dpi;
    }
  }
}

// One change to one field of a layout.
struct TProbe {
  std::string What;
  TElementField Kind;
  std::function<void(TSDFLayoutEx&)> Change;
};

// Lists the changes to try on one element: one for each bound, colour, text or address it has, and
// three for a font. The closures capture their member pointers by value, so they stay valid after
// the return. A probe of a shown field must set a value unlike the default, or the look stays the
// same and the test fails.
std::vector<TProbe> ProbesOf(const TElementInfo& e) {
  std::vector<TProbe> probes;
  for (const auto bound : {e.Top, e.Left, e.Height, e.Width})
    if (bound) probes.push_back({"a bound", efBounds, [bound](TSDFLayoutEx& l) { l.*bound = l.*bound + 7; }});
  if (const auto font = e.Font) {
    probes.push_back({"the font size", efFont, [font](TSDFLayoutEx& l) { (l.*font).size = 19; }});
    probes.push_back({"the font face", efFont, [font](TSDFLayoutEx& l) { (l.*font).Name.SetText("Serif"); }});
    probes.push_back({"the font style", efFont, [font](TSDFLayoutEx& l) { (l.*font).Italic = 1; }});
  }
  for (const auto color : {e.Color, e.SecondColor})
    if (color) probes.push_back({"a colour", efColor, [color](TSDFLayoutEx& l) { l.*color = 0x123456; }});
  if (const auto text = e.Text)
    probes.push_back({"the text", efText, [text](TSDFLayoutEx& l) { (l.*text).SetText("Neu"); }});
  if (const auto address = e.Address)
    probes.push_back({"the address", efAddress,
                      [address](TSDFLayoutEx& l) { (l.*address).SetText("https://example.org/neu"); }});
  return probes;
}

// A field the table marks as shown changes the look; a field it marks as carried does not.
TEST(WindowElements, TheStubShowsExactlyTheFieldsApplyLayoutReads) {
  const TWindowLook original = ApplyLayout(DefaultLayout(), 96);
  for (const TElementInfo& e : WindowElements()) {
    for (const TProbe& probe : ProbesOf(e)) {
      // A fresh record for each probe keeps an earlier change from hiding or feigning the effect
      // of this one.
      auto layout = DefaultLayout();
      probe.Change(layout);
      // Probes of one kind share a flag, so the size, face and style of a font must all change the
      // look or all leave it alone.
      EXPECT_EQ(ApplyLayout(layout, 96) != original, e.Shows(probe.Kind)) << e.Name << ": " << probe.What;
    }
  }
  // MessageTable is not among these, because ApplyLayout takes the control words from it.
  const std::function<void(TSDFLayoutEx&)> unused[] = {
      [](TSDFLayoutEx& l) { l.Template = tmplInternet; },
      [](TSDFLayoutEx& l) { l.lang = lnFrench; },
      [](TSDFLayoutEx& l) { l.lblNachricht.size = 19; },
      [](TSDFLayoutEx& l) { l.lblInternet.Name.SetText("Serif"); },
  };
  for (const auto& change : unused) {
    auto layout = DefaultLayout();
    change(layout);
    EXPECT_EQ(ApplyLayout(layout, 96), original);
  }
}

}  // namespace
}  // namespace pakton
