/*
 * Turns a stored layout into the values a window is drawn with: pixel bounds and font sizes,
 * resolved colours and texts. ApplyLayout puts one TElementReader over the layout and the screen's
 * DPI and fills the look from it element by element; a few later values are built from ones set
 * earlier, so the order of those steps matters. ApplyMessageTable delivers the window's title,
 * hints and dialog texts separately and needs no DPI.
 */
#include "look/LayoutLook.h"

#include <cmath>

#include "look/WindowElements.h"

namespace pakton {

namespace {

using enum TWindowElement;

// Reads an element's fields through the element table, scaled to the screen.
class TElementReader {
public:
  TElementReader(const TSDFLayoutEx& layout, double dpi) : FLayout(layout), FDpi(dpi) {}

  int Scale(int value) const { return ScaleCoordinate(value, FDpi); }
  TRect Bounds(TWindowElement element) const {
    // Width and height are scaled on their own, not worked out from scaled right and bottom edges.
    const TRect design = DesignBounds(FLayout, element);
    return {Scale(design.Left), Scale(design.Top), Scale(design.Width), Scale(design.Height)};
  }
  TFontLook Font(TWindowElement element) const {
    // The table entry holds a pointer to a member, which is applied to this layout. Ask only for a
    // field the element has: reading through a null member pointer is undefined.
    const TSDFFont& font = FLayout.*ElementInfo(element).Font;
    return {.Color = ResolveColor(font.Color),
            .Face = font.Name.Text(),
            .Size = FontPixels(font.size),
            .Bold = font.Bold != 0,
            .Italic = font.Italic != 0,
            .Underline = font.Underline != 0,
            .StrikeOut = font.StrikeOut != 0};
  }
  // The colour before ResolveColor; DarkenColor is given this form for the hover colours.
  TColor StoredColor(TWindowElement element) const { return FLayout.*ElementInfo(element).Color; }
  TColor Color(TWindowElement element) const { return ResolveColor(StoredColor(element)); }
  TColor SecondColor(TWindowElement element) const {
    return ResolveColor(FLayout.*ElementInfo(element).SecondColor);
  }
  std::string Text(TWindowElement element) const { return (FLayout.*ElementInfo(element).Text).Text(); }
  std::string Address(TWindowElement element) const {
    return (FLayout.*ElementInfo(element).Address).Text();
  }

  TLabelLook Label(TWindowElement element) const {
    TLabelLook label{.Caption = Text(element), .Font = Font(element), .Bounds = Bounds(element)};
    // A blank caption hides the label, yet its font and bounds are still filled in.
    label.Visible = !IsBlankText(label.Caption);
    return label;
  }
  TEditLook Edit(TWindowElement element) const {
    return {.Color = Color(element), .Font = Font(element), .Bounds = Bounds(element)};
  }
  TButtonLook Button(TWindowElement element) const {
    return {.Caption = Text(element),
            .BackColor = Color(element),
            .HoverColor = DarkenColor(StoredColor(element), 10),
            .Font = Font(element),
            .Bounds = Bounds(element)};
  }

private:
  // Font sizes are points; 0 keeps the platform's usual 8 points.
  int FontPixels(int points) const {
    // At 96 DPI, 9 points give 12 pixels, and 0 or a negative size gives 8 * 96 / 72 = 10.67,
    // rounded to 11.
    return static_cast<int>(std::nearbyint((points > 0 ? points : 8) * FDpi / 72.0));
  }

  // Held by reference, so the layout must outlive the reader.
  const TSDFLayoutEx& FLayout;
  double FDpi;
};

}  // namespace

TWindowTexts ApplyMessageTable(const TSDFLayoutEx& layout) {
  // Takes the entry as it is stored, without going through GetLang. The index is used unchecked
  // and must lie within Entries.
  const auto stored = [&layout](int index) {
    return layout.MessageTable.Entries[static_cast<size_t>(index)].Text();
  };
  return {.Title = stored(miWindowTitle),
          .PasswordHint = stored(miHintPassword),
          .ShowPasswordHint = stored(miHintShowPassword),
          .FolderButtonHint = stored(miHintFolderButton),
          .TargetFolderHint = stored(miHintTargetFolder),
          .VoiceNoteHint = stored(miHintVoiceNote),
          .OKHint = stored(miHintOK),
          .CancelHint = stored(miHintCancel),
          .WebLinkHint = stored(miHintWebLink),
          .ImportHint = stored(miHintImport),
          .FolderDialogTitle = stored(miFolderDialogTitle),
          .KeyFileDialogTitle = stored(miKeyFileDialogTitle),
          .KeyFileDialogFilter = stored(miKeyFileDialogFilter)};
}

// Whatever the table lookup throws ends here as an empty string, so a failed lookup does not stop
// ApplyLayout.
std::string GetLang(const TSDFLayoutEx& layout, int index) {
  try {
    return GetLang(layout.MessageTable, index);
  } catch (...) {
    return {};
  }
}

TWindowLook ApplyLayout(const TSDFLayoutEx& l, double dpi) {
  const TElementReader read(l, dpi);
  TWindowLook look;
  // The window's size comes from the fixed design, not from the layout, so at a given DPI it is
  // the same for every layout.
  look.Width = read.Scale(kDesignWindow.Width);
  look.Height = read.Scale(kDesignWindow.Height);
  look.CaptionHeight = read.Scale(kDesignWindow.CaptionHeight);
  look.GradientStart = read.Color(weBackground);
  look.GradientEnd = read.SecondColor(weBackground);
  look.CaptionBack = read.Color(weCaptionBar);
  look.CaptionFont = read.Font(weCaptionBar);
  // Must follow the line above, which sets the whole font including its colour: the caption bar's
  // first colour is its background, the second its text.
  look.CaptionFont.Color = read.SecondColor(weCaptionBar);
  // Copies the finished caption colours and font, so it has to come after them. Bounds are not set
  // here.
  look.Help = {.Caption = "?", .BackColor = look.CaptionBack,
               .HoverColor = DarkenColor(read.StoredColor(weCaptionBar), 10), .Font = look.CaptionFont};

  look.PasswordLabel = read.Label(wePasswordLabel);
  look.Password = read.Edit(wePasswordField);
  look.PathLabel = read.Label(wePathLabel);
  look.Path = read.Edit(wePathField);
  look.StatusLine = read.Label(weStatusLine);
  look.HelpLink = read.Label(weWebLink);
  // Filled in even when a blank caption hides the link.
  look.HelpLinkAddress = read.Address(weWebLink);

  // Parsed before the progress fields because UsesMarquee needs the words.
  look.Words = TControlWords::Parse(GetLang(l, miControlWords));
  look.ProgressColor = read.Color(weProgress);
  look.Progress = read.Bounds(weProgress);
  // This and the next line use the layout's unscaled sizes, so neither result changes with the
  // DPI. A bar as tall as it is wide counts as horizontal.
  look.MarqueeMode = UsesMarquee(look.Words, l.ProgressWidth, l.ProgressHeight);
  look.VerticalProgress = l.ProgressHeight > l.ProgressWidth;

  look.InfoBack = read.Color(weInfoBox);
  look.Info = read.Bounds(weInfoBox);
  look.Logo = read.Bounds(weLogo);

  look.PathButton = read.Button(wePathButton);
  look.PasswordButton = read.Button(wePasswordButton);
  look.OK = read.Button(weOKButton);
  look.Import = read.Button(weImportButton);
  look.Cancel = read.Button(weCancelButton);
  look.Wave = read.Bounds(weVoiceButton);
  return look;
}

}  // namespace pakton
