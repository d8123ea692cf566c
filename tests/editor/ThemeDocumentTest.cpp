// The theme being edited: each edit of an element changes its own fields and nothing else
// of the record, through saving and loading; the rules a save applies; the modified flag.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "editor/EditorDefaults.h"
#include "editor/ThemeDocument.h"

namespace pakton {
namespace {

using enum TWindowElement;

// A half-open range of bytes in the layout record: Offset counts from the record's start, and byte
// i belongs to the range when Offset <= i < Offset + Size.
struct TRange {
  size_t Offset, Size;
};

// Finds the bytes a field takes by measuring how far the member lies from the start of a layout
// object. The field comes in as a pointer to member chosen at run time from the element table,
// which offsetof cannot take.
template <class T>
TRange RangeOf(TLayoutField<T> field) {
  // Only the addresses inside this object matter, never its contents, so one static instance
  // serves the calls for a field type.
  static const TSDFLayoutEx layout{};
  const auto* base = reinterpret_cast<const char*>(&layout);
  return {static_cast<size_t>(reinterpret_cast<const char*>(&(layout.*field)) - base), sizeof(T)};
}

// The record as raw bytes, so that two layouts can be compared without naming their fields. The
// length is passed along because the record holds zero bytes, which would end a plain C string
// early.
std::string Bytes(const TSDFLayoutEx& layout) { return {reinterpret_cast<const char*>(&layout), sizeof layout}; }

// An edit of the document, the fields it may change, and what the reloaded theme shows.
struct TEdit {
  // Shown by SCOPED_TRACE, so a failure in the long loop says which element and which kind of edit
  // it belongs to.
  std::string Name;
  std::function<void(TThemeDocument&)> Apply;
  // The bytes of the record the edit may touch. An empty list means that the record has to come
  // back byte for byte the same.
  std::vector<TRange> Fields;
  // Runs on the document reloaded from the file, not on the edited one, so a value that is set but
  // not saved fails here.
  std::function<void(const TThemeDocument&)> Check;
};

// The font the edits set. Underline and StrikeOut are left as a new TSDFFont has them; the check
// in Edits expects the four style flags to add up to 2, which are the Bold and Italic set here.
TSDFFont ChosenFont() {
  TSDFFont font;
  font.Color = 0xABCDEF;  // not taken: the colour stays the element's
  font.Name.SetText("DejaVu Sans");
  font.size = 14;
  font.Bold = 1;
  font.Italic = 1;
  return font;
}

// Every kind of edit on every element the stub shows it for.
std::vector<TEdit> Edits() {
  // Builds the list from the element table, so an element added there gets its edits without a
  // change here. The lambdas copy what they capture, since they run long after the loop variables
  // are gone.
  std::vector<TEdit> edits;
  for (const TElementInfo& info : WindowElements()) {
    const TWindowElement e = info.Element;
    const std::string name(info.Name);
    if (info.Shows(efBounds)) {
      // Four different numbers, so that two sides mixed up on the way to the file and back are
      // noticed by the comparison.
      const TRect bounds{11, 22, 33, 44};
      edits.push_back({name + " bounds", [=](TThemeDocument& d) { d.SetBounds(e, bounds); },
                       {RangeOf(info.Top), RangeOf(info.Left), RangeOf(info.Height), RangeOf(info.Width)},
                       [=](const TThemeDocument& d) { EXPECT_EQ(d.Bounds(e), bounds); }});
    }
    if (info.Shows(efFont)) {
      // The whole font field may change, its colour included. That the colour did not follow the
      // chosen font is therefore left to the check, not to the byte comparison.
      edits.push_back({name + " font", [=](TThemeDocument& d) { d.SetFont(e, ChosenFont()); }, {RangeOf(info.Font)},
                       [=](const TThemeDocument& d) {
                         const TSDFFont font = d.Font(e);
                         EXPECT_EQ(font.Name.Text(), "DejaVu Sans");
                         EXPECT_EQ(font.size, 14);
                         EXPECT_EQ(font.Bold + font.Italic + font.Underline + font.StrikeOut, 2);
                         // This is the colour ChosenFont carries; finding it here would mean that
                         // SetFont had overwritten the element's own colour.
                         EXPECT_NE(TColor{font.Color}, 0xABCDEFu);
                       }});
      // The caption bar's text is drawn in its own field's colour.
      const TRange textColor = e == weCaptionBar ? RangeOf(&TSDFLayoutEx::lblCaptionBackText)
                                                 : TRange{RangeOf(info.Font).Offset, sizeof(TPackedColor)};
      // Apart from the caption bar, the allowed range is just the first sizeof(TPackedColor) bytes
      // of the font field. This relies on the colour being the first member of the font record; a
      // name or size changed by SetTextColor would lie outside the range and fail the test.
      edits.push_back({name + " text colour", [=](TThemeDocument& d) { d.SetTextColor(e, 0x123456); }, {textColor},
                       [=](const TThemeDocument& d) { EXPECT_EQ(d.TextColor(e), 0x123456u); }});
    }
    if (info.Shows(efColor)) {
      edits.push_back({name + " colour", [=](TThemeDocument& d) { d.SetColor(e, 0x654321); }, {RangeOf(info.Color)},
                       [=](const TThemeDocument& d) { EXPECT_EQ(d.Color(e), 0x654321u); }});
    }
    if (info.Shows(efText)) {
      // The text mixes letters that take two and three bytes in UTF-8, so a conversion that only
      // copes with ASCII would not bring it back unchanged.
      edits.push_back({name + " text", [=](TThemeDocument& d) { d.SetText(e, "Grüße, 世界"); }, {RangeOf(info.Text)},
                       [=](const TThemeDocument& d) { EXPECT_EQ(d.Text(e), "Grüße, 世界"); }});
    }
    if (info.Shows(efAddress)) {
      edits.push_back({name + " address", [=](TThemeDocument& d) { d.SetAddress(e, "https://example.org/x"); },
                       {RangeOf(info.Address)},
                       [=](const TThemeDocument& d) { EXPECT_EQ(d.Address(e), "https://example.org/x"); }});
    }
  }
  // The background is the element with a second colour here, so this edit is added by hand instead
  // of through the element table.
  edits.push_back({"gradient end", [](TThemeDocument& d) { d.SetSecondColor(weBackground, 0x010203); },
                   {RangeOf(&TSDFLayoutEx::GradientPanelEnde)},
                   [](const TThemeDocument& d) { EXPECT_EQ(d.SecondColor(weBackground), 0x010203u); }});
  // The caption bar's text and address are the theme's, not the record's.
  edits.push_back({"caption bar text", [](TThemeDocument& d) { d.SetText(weCaptionBar, "Kopf"); }, {},
                   [](const TThemeDocument& d) { EXPECT_EQ(d.Theme().UrlText(), "Kopf"); }});
  edits.push_back({"caption bar address", [](TThemeDocument& d) { d.SetAddress(weCaptionBar, "mailto:a@b.c"); }, {},
                   [](const TThemeDocument& d) { EXPECT_EQ(d.Theme().Url(), "mailto:a@b.c"); }});
  // A message takes 200 bytes of the table, so entry 7 covers bytes 1400 to 1599 counted from the
  // table's start. A neighbouring message that changes along with it is reported as a stray byte.
  edits.push_back({"message 7", [](TThemeDocument& d) { d.SetMessage(7, "Schluss"); },
                   {{RangeOf(&TSDFLayoutEx::MessageTable).Offset + 7 * 200, 200}},
                   [](const TThemeDocument& d) { EXPECT_EQ(d.Message(7), "Schluss"); }});
  return edits;
}

class ThemeDocumentTest : public ::testing::Test {
protected:
  // A shipped theme with a filled message table, as the editor saves them.
  void SetUp() override {
    // Also called by hand in the loop over the edits, so it has to bring Document back to the same
    // state however often it runs.
    Document.Load(test::SourceDataDir() / "themes" / "Ozean.tsd");
    TTextMessageTable table;
    // No entry may stay empty: ThemeForSave replaces an empty message with its default, and the
    // byte comparison would then see changes in the table that no edit made.
    for (int i = 0; i < kMessageCount; ++i) table.Entries[i].SetText("Text " + std::to_string(i));
    Document.SetMessages(table);
    // Hands the document its own theme and file as the saved ones, so that a set modified flag in
    // the test comes from the edit and not from filling the table above.
    Document.Saved(Document.Theme(), Document.ThemeFile());
  }

  // Saves as name, reloads into a new document.
  TThemeDocument SaveAndReload(const std::string& name) {
    // The same name is used for each edit, so the file is written over from one case to the next.
    // The logo is just named in the theme; no picture is written here.
    const auto file = Dir / (name + ".tsd");
    Document.ThemeForSave(name, Dir / (name + ".bmp")).WriteToFile(file);
    // Starts from the editor's defaults instead of a copy of Document, so whatever the checks find
    // must have come through the file.
    TThemeDocument reloaded(EditorDefaultLayout());
    reloaded.Load(file);
    return reloaded;
  }

  test::TTempDir Dir;
  TThemeDocument Document{EditorDefaultLayout()};
};

TEST_F(ThemeDocumentTest, AnEditChangesOnlyItsFieldsThroughSaveAndLoad) {
  // One test runs all the edits, with the trace telling them apart. The expectations do not stop
  // the loop, so one faulty edit does not hide the others.
  for (const TEdit& edit : Edits()) {
    SCOPED_TRACE(edit.Name);
    // Every edit starts again from the unedited theme. Otherwise the flag would still be set from
    // the edit before, and the check on Modified below would prove nothing.
    SetUp();
    // Taken before the edit and compared with the reloaded record, so side effects of the setter
    // and losses in saving or loading both show up as changed bytes.
    const std::string before = Bytes(Document.Layout());
    edit.Apply(Document);
    EXPECT_TRUE(Document.Modified());
    const TThemeDocument reloaded = SaveAndReload("Rundreise");
    edit.Check(reloaded);
    const std::string after = Bytes(reloaded.Layout());
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
      bool inField = false;
      for (const TRange& field : edit.Fields) inField = inField || (i >= field.Offset && i < field.Offset + field.Size);
      if (inField) {
        // Counted, not required of each byte: a new value may share bytes with the old one, as
        // when a short text leaves the end of its field alone.
        changed += before[i] != after[i];
      } else if (before[i] != after[i]) {
        ADD_FAILURE() << "byte " << i << " changed";
        // One stray byte is enough to report; going on could print a failure for every byte of a
        // record that has shifted. The count of changed bytes may be incomplete after this.
        break;
      }
    }
    // An edit with fields must have changed at least one byte in them, or it did nothing. For an
    // edit without fields the count stays 0 anyway, and the search for stray bytes above is what
    // tests it.
    EXPECT_EQ(changed > 0, !edit.Fields.empty());
  }
}

TEST_F(ThemeDocumentTest, SettingTheCurrentValueIsNoChange) {
  // A document of its own, straight from the file: the fixture's one has already had its message
  // table replaced.
  TThemeDocument fresh(EditorDefaultLayout());
  fresh.Load(test::SourceDataDir() / "themes" / "Wald.tsd");
  for (const TElementInfo& info : WindowElements()) {
    const TWindowElement e = info.Element;
    // The setters are called for every element without asking Shows, so getters and setters must
    // also cope with an element that lacks the field, and must still not report a change.
    fresh.SetBounds(e, fresh.Bounds(e));
    fresh.SetFont(e, fresh.Font(e));
    fresh.SetTextColor(e, fresh.TextColor(e));
    fresh.SetColor(e, fresh.Color(e));
    fresh.SetText(e, fresh.Text(e));
    fresh.SetAddress(e, fresh.Address(e));
  }
  fresh.SetMessage(3, fresh.Message(3));
  EXPECT_FALSE(fresh.Modified());
}

// What a save makes of the theme besides the edits.
struct TSaveRule {
  const char* Name;
  // What the user does between loading the theme and saving it; empty when the rule concerns the
  // loaded theme alone.
  std::function<void(TThemeDocument&)> Before;
  // Receives the theme ThemeForSave returns, without a file in between.
  std::function<void(const TSDFThemeEx&)> Saved;
};

class SaveRules : public ::testing::TestWithParam<TSaveRule> {};

TEST_P(SaveRules, AreApplied) {
  // Each rule loads the theme afresh, so no rule sees the edits of another.
  TThemeDocument document(EditorDefaultLayout());
  document.Load(test::SourceDataDir() / "themes" / "Abendrot.tsd");
  GetParam().Before(document);
  GetParam().Saved(document.ThemeForSave("Blue Dream", "/themes/Blue Dream.bmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SaveRules,
    ::testing::Values(
        TSaveRule{"an empty message is saved as its default", [](TThemeDocument&) {},
                  [](const TSDFThemeEx& saved) {
                    // No edit comes before this, so the shipped theme itself must have these
                    // entries empty, or already at their defaults.
                    EXPECT_EQ(saved.Layout().MessageTable.Entries[0].Text(), "Velmora Pakton");
                    EXPECT_EQ(saved.Layout().MessageTable.Entries[50].Text(), "NODOT#NOAUTOHELP");
                    // Read through GetLang instead of from the entry, because this default is too
                    // long for an entry. The entry stays empty and GetLang gives the full text for
                    // it.
                    EXPECT_EQ(GetLang(saved.Layout().MessageTable, miNoMailClient), DefaultMessageText(miNoMailClient));
                  }},
        TSaveRule{"a blank message too", [](TThemeDocument& d) { d.SetMessage(9, "  \t "); },
                  [](const TSDFThemeEx& saved) {
                    // Spaces and tabs alone count as empty. The next rule shows the limit of this:
                    // \" Falsch! \" keeps its outer blanks, so blanks are looked at but not
                    // trimmed.
                    EXPECT_EQ(saved.Layout().MessageTable.Entries[9].Text(), "Das eingegebene Passwort ist falsch");
                  }},
        TSaveRule{"a written message is kept as written", [](TThemeDocument& d) { d.SetMessage(9, " Falsch! "); },
                  [](const TSDFThemeEx& saved) { EXPECT_EQ(saved.Layout().MessageTable.Entries[9].Text(), " Falsch! "); }},
        TSaveRule{"a message holds 99 characters",
                  [](TThemeDocument& d) { d.SetMessage(1, std::string(150, 'x')); },
                  [](const TSDFThemeEx& saved) { EXPECT_EQ(saved.Layout().MessageTable.Entries[1].Text(), std::string(99, 'x')); }},
        TSaveRule{"an empty label stays empty", [](TThemeDocument& d) { d.SetText(wePathLabel, ""); },
                  [](const TSDFThemeEx& saved) { EXPECT_TRUE(saved.Layout().lblLabelPathText.IsEmpty()); }},
        TSaveRule{"a caption holds 199 characters",
                  [](TThemeDocument& d) { d.SetText(weOKButton, std::string(300, 'y')); },
                  [](const TSDFThemeEx& saved) { EXPECT_EQ(saved.Layout().btnOKText.Text(), std::string(199, 'y')); }},
        TSaveRule{"name, logo, caption bar text and address",
                  [](TThemeDocument& d) {
                    d.SetText(weCaptionBar, "Kopfzeile neu");
                    d.SetAddress(weCaptionBar, "https://example.org");
                  },
                  [](const TSDFThemeEx& saved) {
                    // Name and logo are the two arguments of ThemeForSave, while the caption bar's
                    // text and address come from the edits above.
                    EXPECT_EQ(saved.ThemeName(), "Blue Dream");
                    EXPECT_EQ(saved.LogoFile(), "/themes/Blue Dream.bmp");
                    EXPECT_EQ(saved.UrlText(), "Kopfzeile neu");
                    EXPECT_EQ(saved.Url(), "https://example.org");
                  }}),
    [](const auto& rule) {
      // GoogleTest takes only letters, digits and underscores in a test name, so \"a blank message
      // too\" becomes \"a_blank_message_too\". Two rules must not end up with the same name after
      // this.
      std::string name = rule.param.Name;
      // The cast is needed because isalnum is undefined for a negative char.
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(ThemeDocument, AThemeForWebPackagesIsLoadedAsAnOrdinaryOne) {
  test::TTempDir dir;
  TSDFThemeEx web;
  // Both settings differ from what the document is expected to give back below, so the test shows
  // them being replaced and not merely left alone.
  web.SetTemplate(tmplInternet);
  web.SetLanguage(lnEnglish);
  web.WriteToFile(dir / "web.tsd");
  TThemeDocument document(EditorDefaultLayout());
  document.Load(dir / "web.tsd");
  EXPECT_EQ(document.Theme().Template(), tmplNormal);
  EXPECT_EQ(document.ThemeFile(), dir / "web.tsd");
  // Turning the theme into an ordinary one while loading does not count as an edit of the user.
  EXPECT_FALSE(document.Modified());
  // The English set above is gone as well: a saved theme says German whatever the loaded file
  // said.
  EXPECT_EQ(document.ThemeForSave("x", "x.bmp").Language(), lnGerman);
}

TEST(ThemeDocument, AFileThatCannotBeReadLeavesTheDocumentAsItWas) {
  test::TTempDir dir;
  // The length is given because the text contains zero bytes; without it the string would end
  // after the first two.
  const auto damaged = dir.Write("kaputt.tsd", std::string("\x01\x01\0\0", 4));
  TThemeDocument document(EditorDefaultLayout());
  // Gives the document something to lose: a colour and a set flag, both of which must survive the
  // failed loads.
  document.SetColor(weOKButton, 0x112233);
  // Two ways to fail: a file that exists but holds no valid theme, and then one that is not there
  // at all.
  EXPECT_THROW(document.Load(damaged), EThemeExException);
  EXPECT_THROW(document.Load(dir / "fehlt.tsd"), EPaktonError);
  EXPECT_EQ(document.Color(weOKButton), 0x112233u);
  EXPECT_TRUE(document.Modified());
  // Neither of the two paths may be taken over, or a later save could go to a file that was never
  // loaded.
  EXPECT_TRUE(document.ThemeFile().empty());
}

TEST(ThemeDocument, ANewThemeHasTheEditorsDefaultsAndNoFile) {
  test::TTempDir dir;
  TThemeDocument document(EditorDefaultLayout());
  document.Load(test::SourceDataDir() / "themes" / "Wald.tsd");
  // With a loaded file and an edited message, NewTheme has a path, a flag and a text to drop.
  document.SetMessage(4, "x");
  document.NewTheme();
  TSDFLayoutEx expected = EditorDefaultLayout();
  // A new theme starts with all messages empty, whatever table the defaults carry; the defaults
  // come in when it is saved.
  expected.MessageTable = {};
  EXPECT_EQ(Bytes(document.Layout()), Bytes(expected));
  EXPECT_TRUE(document.ThemeFile().empty());
  EXPECT_FALSE(document.Modified());
  EXPECT_EQ(document.Theme().UrlText(), "Kopfzeile");
  EXPECT_EQ(document.Theme().ThemeName(), "Neu");
}

// A default longer than an entry holds is left to the empty entry, which stands for all of
// it, instead of being cut.
TEST(ThemeDocument, OriginalRefillsEveryMessageWithItsDefault) {
  TThemeDocument document(EditorDefaultLayout());
  // One message whose default fits into its entry and one whose default does not, so that both
  // ways of resetting start from a changed text.
  document.SetMessage(12, "anders");
  document.SetMessage(miNoMailClient, "anders");
  document.ResetMessages();
  for (int i = 0; i < kMessageCount; ++i) {
    if (i == miNoMailClient) continue;
    EXPECT_EQ(document.Message(i), DefaultMessageText(i)) << i;
  }
  // Secures what the case rests on. An assertion and not an expectation, since with a default that
  // fits the lines below would test the wrong thing.
  ASSERT_GT(DefaultMessageText(miNoMailClient).size(), 100u);
  EXPECT_EQ(document.Message(miNoMailClient), "");
  const TTextMessageTable saved = document.MessagesForSave();
  // The empty entry is still empty in the table to be saved, and reading it through GetLang gives
  // the uncut default.
  EXPECT_EQ(GetLang(saved, miNoMailClient), DefaultMessageText(miNoMailClient));
}

}  // namespace
}  // namespace pakton
