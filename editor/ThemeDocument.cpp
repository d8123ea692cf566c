/*
 * Holds one theme and routes edits through the element table, whose member pointers name the
 * layout field an element has, if it has one. The caption bar is handled apart, since its text,
 * address and text colour are kept elsewhere. Setters compare before they write, so setting an
 * equal value does not mark the document as modified. For a save, ThemeForSave builds a finished
 * copy without touching the document, and Saved takes that copy over once it is written.
 */
#include "editor/ThemeDocument.h"

#include <cstring>

#include "platform/Text.h"

namespace pakton {

namespace {

using enum TWindowElement;

const TElementInfo& Info(TWindowElement element) { return ElementInfo(element); }

// The default as an entry stores it: empty when it does not fit, so the stub shows all of it.
std::string StoredDefault(int index) {
  // The round trip through a fixed field of 100 UTF-16 units shows whether the text survives
  // storage; any difference makes the result empty.
  const std::string_view text = DefaultMessageText(index);
  TFixedText<100, char16_t> entry;
  entry.SetText(text);
  return entry.Text() == text ? std::string(text) : std::string();
}

}  // namespace

// NewTheme reads FDefaultLayout, so it runs in the body, after that member is set.
TThemeDocument::TThemeDocument(const TSDFLayoutEx& defaultLayout) : FDefaultLayout(defaultLayout) { NewTheme(); }

template <class T>
void TThemeDocument::Change(T& field, const T& value) {
  // Compares raw bytes, so T must be plain data, and a difference in any byte counts as a change.
  if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
  field = value;
  Changed();
}

void TThemeDocument::Load(const std::filesystem::path& file) {
  // Reading into a local keeps the members untouched if the file's error is thrown here.
  TSDFThemeEx theme;
  theme.ReadFromFile(file);
  theme.SetTemplate(tmplNormal);
  FTheme = theme;
  FThemeFile = file;
  FModified = false;
}

void TThemeDocument::NewTheme() {
  FTheme.Reset();
  TSDFLayoutEx layout = FDefaultLayout;
  // Messages in the default layout are dropped, so a new theme starts with empty entries that
  // stand for the defaults.
  layout.MessageTable = {};
  FTheme.SetLayout(layout);
  FThemeFile.clear();
  FModified = false;
}

void TThemeDocument::SetBounds(TWindowElement element, const TRect& bounds) {
  if (Bounds(element) == bounds || !Info(element).Has(efBounds)) return;
  SetDesignBounds(FTheme.Layout(), element, bounds);
  Changed();
}

TSDFFont TThemeDocument::Font(TWindowElement element) const {
  TSDFFont font = Layout().*Info(element).Font;
  // For the caption bar this is lblCaptionBackText, not the colour stored in its font.
  font.Color = TextColor(element);
  return font;
}

void TThemeDocument::SetFont(TWindowElement element, const TSDFFont& font) {
  if (!Info(element).Font) return;
  TSDFFont& field = FTheme.Layout().*Info(element).Font;
  TSDFFont changed = font;
  // Keeps the stored colour, because a font obtained from Font carries TextColor's value. Written
  // back as it is, it would put the caption bar's text colour into the font's field.
  changed.Color = field.Color;
  Change(field, changed);
}

TColor TThemeDocument::TextColor(TWindowElement element) const {
  // The stub draws the caption text in the caption bar's own text colour, not its font's.
  if (element == weCaptionBar) return Layout().lblCaptionBackText;
  return Info(element).Font ? TColor{(Layout().*Info(element).Font).Color} : TColor{0};
}

void TThemeDocument::SetTextColor(TWindowElement element, TColor color) {
  // Change deduces a single T from both arguments, so the colour is packed to the field's type
  // first.
  if (element == weCaptionBar) return Change(FTheme.Layout().lblCaptionBackText, TPackedColor(color));
  if (Info(element).Font) Change((FTheme.Layout().*Info(element).Font).Color, TPackedColor(color));
}

TColor TThemeDocument::Color(TWindowElement element) const {
  return Info(element).Color ? TColor{Layout().*Info(element).Color} : TColor{0};
}

void TThemeDocument::SetColor(TWindowElement element, TColor color) {
  if (Info(element).Color) Change(FTheme.Layout().*Info(element).Color, TPackedColor(color));
}

TColor TThemeDocument::SecondColor(TWindowElement element) const {
  return element == weBackground ? TColor{Layout().GradientPanelEnde} : TColor{0};
}

void TThemeDocument::SetSecondColor(TWindowElement element, TColor color) {
  if (element == weBackground) Change(FTheme.Layout().GradientPanelEnde, TPackedColor(color));
}

std::string TThemeDocument::Text(TWindowElement element) const {
  if (element == weCaptionBar) return FTheme.UrlText();
  return Info(element).Text ? (Layout().*Info(element).Text).Text() : std::string();
}

void TThemeDocument::SetText(TWindowElement element, const std::string& text) {
  // An element without a text reads as empty, so an empty text ends here and any other at the
  // return below; neither marks the document as modified.
  if (Text(element) == text) return;
  if (element == weCaptionBar) {
    FTheme.SetUrlText(text);
  } else if (Info(element).Text) {
    (FTheme.Layout().*Info(element).Text).SetText(text);
  } else {
    return;
  }
  Changed();
}

std::string TThemeDocument::Address(TWindowElement element) const {
  if (element == weCaptionBar) return FTheme.Url();
  return Info(element).Address ? (Layout().*Info(element).Address).Text() : std::string();
}

void TThemeDocument::SetAddress(TWindowElement element, const std::string& address) {
  if (Address(element) == address) return;
  if (element == weCaptionBar) {
    FTheme.SetUrl(address);
  } else if (Info(element).Address) {
    (FTheme.Layout().*Info(element).Address).SetText(address);
  } else {
    return;
  }
  Changed();
}

std::string TThemeDocument::Message(int index) const {
  // The checked access throws std::out_of_range for an index outside the table.
  return Layout().MessageTable.Entries.at(static_cast<size_t>(index)).Text();
}

void TThemeDocument::SetMessage(int index, const std::string& text) {
  if (Message(index) == text) return;
  FTheme.Layout().MessageTable.Entries.at(static_cast<size_t>(index)).SetText(text);
  Changed();
}

void TThemeDocument::SetMessages(const TTextMessageTable& table) { Change(FTheme.Layout().MessageTable, table); }

// Going through SetMessage leaves the modified flag alone when the entry already holds its stored
// default.
void TThemeDocument::ResetMessage(int index) { SetMessage(index, StoredDefault(index)); }

void TThemeDocument::ResetMessages() {
  for (int i = 0; i < kMessageCount; ++i) ResetMessage(i);
}

TTextMessageTable TThemeDocument::MessagesForSave() const {
  // A copy, so blank entries are filled for the file while the document keeps them blank until
  // Saved.
  TTextMessageTable table = Layout().MessageTable;
  for (int i = 0; i < kMessageCount; ++i) {
    auto& entry = table.Entries[static_cast<size_t>(i)];
    if (Trim(entry.Text()).empty()) entry.SetText(StoredDefault(i));
  }
  return table;
}

TSDFThemeEx TThemeDocument::ThemeForSave(const std::string& name, const std::filesystem::path& logoFile) const {
  TSDFThemeEx theme = FTheme;
  theme.Layout().MessageTable = MessagesForSave();
  theme.SetTemplate(tmplNormal);
  theme.SetLanguage(lnGerman);
  theme.SetLogoFile(logoFile.string());
  theme.SetThemeName(name);
  return theme;
}

void TThemeDocument::Saved(const TSDFThemeEx& theme, const std::filesystem::path& file) {
  // Takes the theme as written, so the name, the logo path and the filled-in messages now show in
  // the document too.
  FTheme = theme;
  FThemeFile = file;
  FModified = false;
}

}  // namespace pakton
