#include "look/LayoutLook.h"

#include <cmath>

namespace pakton {

namespace {

class TScaler {
public:
  explicit TScaler(double dpi) : FDpi(dpi) {}
  int operator()(int value) const { return ScaleCoordinate(value, FDpi); }
  TRect Rect(int left, int top, int width, int height) const {
    return {(*this)(left), (*this)(top), (*this)(width), (*this)(height)};
  }
  // Font sizes are points; 0 keeps the platform's usual 8 points.
  int FontPixels(int points) const {
    return static_cast<int>(std::nearbyint((points > 0 ? points : 8) * FDpi / 72.0));
  }

private:
  double FDpi;
};

TFontLook FontFromRecord(const TSDFFont& font, const TScaler& scale) {
  return {.Color = ResolveColor(font.Color),
          .Face = font.Name.Text(),
          .Size = scale.FontPixels(font.size),
          .Bold = font.Bold != 0,
          .Italic = font.Italic != 0,
          .Underline = font.Underline != 0,
          .StrikeOut = font.StrikeOut != 0};
}

TLabelLook Label(const TTextInfo& text, const TSDFFont& font, int left, int top, int width,
                 int height, const TScaler& scale) {
  TLabelLook label{.Caption = text.Text(), .Font = FontFromRecord(font, scale),
                   .Bounds = scale.Rect(left, top, width, height)};
  label.Visible = !IsBlankText(label.Caption);
  return label;
}

TButtonLook Button(const TTextInfo& text, TColor color, const TSDFFont& font, int top, int left,
                   int width, int height, const TScaler& scale) {
  return {.Caption = text.Text(),
          .BackColor = ResolveColor(color),
          .HoverColor = DarkenColor(color, 10),
          .Font = FontFromRecord(font, scale),
          .Bounds = scale.Rect(left, top, width, height)};
}

}  // namespace

TWindowTexts ApplyMessageTable(const TSDFLayoutEx& layout) {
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

std::string GetLang(const TSDFLayoutEx& layout, int index) {
  try {
    return GetLang(layout.MessageTable, index);
  } catch (...) {
    return {};
  }
}

TWindowLook ApplyLayout(const TSDFLayoutEx& l, double dpi) {
  const TScaler scale(dpi);
  TWindowLook look;
  look.Width = scale(662);
  look.Height = scale(423);
  look.CaptionHeight = scale(22);
  look.GradientStart = ResolveColor(l.GradientPanelStart);
  look.GradientEnd = ResolveColor(l.GradientPanelEnde);
  look.CaptionBack = ResolveColor(l.lblCaptionBack);
  look.CaptionFont = FontFromRecord(l.lblCaptionText, scale);
  look.CaptionFont.Color = ResolveColor(l.lblCaptionBackText);
  look.Help = {.Caption = "?", .BackColor = look.CaptionBack,
               .HoverColor = DarkenColor(l.lblCaptionBack, 10), .Font = look.CaptionFont};

  look.PasswordLabel = Label(l.lblLabelPasswortText, l.lblLabelPasswortTextColor,
                             l.lblLabelPasswortLeft, l.lblLabelPasswortTop,
                             l.lblLabelPasswortWidth, l.lblLabelPasswortHeight, scale);
  look.Password = {.Color = ResolveColor(l.editPasswortColor),
                   .Font = FontFromRecord(l.editPasswortFontColor, scale),
                   .Bounds = scale.Rect(l.editPasswortLeft, l.editPasswortTop,
                                        l.editPasswortWidth, l.editPasswortHeight)};
  look.PathLabel = Label(l.lblLabelPathText, l.lblLabelPathTextColor, l.lblLabelPathLeft,
                         l.lblLabelPathTop, l.lblLabelPathWidth, l.lblLabelPathHeight, scale);
  look.Path = {.Color = ResolveColor(l.editPathColor),
               .Font = FontFromRecord(l.editPathFontColor, scale),
               .Bounds = scale.Rect(l.editPathLeft, l.editPathTop, l.editPathWidth, l.editPathHeight)};
  look.StatusLine = Label(l.lblHintText, l.lblHintColor, l.lblHintLeft, l.lblHintTop,
                          l.lblHintWidth, l.lblHintHeight, scale);
  look.HelpLink = Label(l.lblHelpLinkText, l.lblHelpLinkTextColor, l.lblHelpLinkLeft,
                        l.lblHelpLinkTop, l.lblHelpLinkWidth, l.lblHelpLinkHeight, scale);
  look.HelpLinkAddress = l.lblHelpLinkLink.Text();

  look.Words = TControlWords::Parse(GetLang(l, miControlWords));
  look.ProgressColor = ResolveColor(l.ProgressColor);
  look.Progress = scale.Rect(l.ProgressLeft, l.ProgressTop, l.ProgressWidth, l.ProgressHeight);
  look.MarqueeMode = UsesMarquee(look.Words, l.ProgressWidth, l.ProgressHeight);
  look.VerticalProgress = l.ProgressHeight > l.ProgressWidth;

  look.InfoBack = ResolveColor(l.RicheditBack);
  look.Info = scale.Rect(l.RicheditLeft, l.RicheditTop, l.RicheditWidth, l.RicheditHeight);
  look.Logo = scale.Rect(l.imgLeft, l.imgTop, l.imgWidth, l.imgHeight);

  look.PathButton = Button(l.btnPathText, l.btnPathColor, l.btnPathTextColor, l.btnPathTop,
                           l.btnPathLeft, l.btnPathWidth, l.btnPathHeight, scale);
  look.PasswordButton = Button(l.btnPwdText, l.btnPwdColor, l.btnPwdTextColor, l.btnPwdTop,
                               l.btnPwdLeft, l.btnPwdWidth, l.btnPwdHeight, scale);
  look.OK = Button(l.btnOKText, l.btnOKColor, l.btnOKTextColor, l.btnOKTop, l.btnOKLeft,
                   l.btnOKWidth, l.btnOKHeight, scale);
  look.Import = Button(l.btnImportText, l.btnImportColor, l.btnImportTextColor, l.btnImportTop,
                       l.btnImportLeft, l.btnImportWidth, l.btnImportHeight, scale);
  look.Cancel = Button(l.btnAbbruchText, l.btnAbbruchColor, l.btnAbbruchTextColor,
                       l.btnAbbruchTop, l.btnAbbruchLeft, l.btnAbbruchWidth, l.btnAbbruchHeight,
                       scale);
  look.Wave = scale.Rect(l.btnWaveLeft, l.btnWaveTop, l.btnWaveWidth, l.btnWaveHeight);
  return look;
}

}  // namespace pakton
