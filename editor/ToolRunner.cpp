/*
 * Turns a mouse release on a mock-up element into a change of the theme document. Run asks
 * ToolAction what the current tool means for that element, then either writes colours straight
 * into the document or goes through a dialog. The dialog paths share one pattern: read the present
 * value, offer it, and write back only an accepted and valid answer, so a cancel leaves that value
 * alone. Fonts pass through a pair of converters between the theme's record and QFont.
 */
#include "editor/ToolRunner.h"

#include <QFont>
#include <QFontInfo>

#include <cmath>

#include "editor/EditorTitle.h"
#include "editor/EditorToolBar.h"
#include "editor/FontDialogs.h"
#include "editor/ThemeDocument.h"
#include "gui/InputBoxes.h"
#include "gui/MessageBoxes.h"
#include "gui/QtConvert.h"
#include "platform/Text.h"

namespace pakton {

namespace {

using enum TToolActionKind;

// The stub's rule: a font without a size has the platform's usual 8 points.
constexpr int kDefaultPoints = 8;

// An empty face is the platform's default face, shown by its real name so that the dialog
// lists its styles.
QFont ToQFont(const TSDFFont& record) {
  // A default-constructed QFont is the application's font, so QFontInfo below resolves the family
  // that is really in use when the record names none.
  QFont font;
  const std::string face = record.Name.Text();
  font.setFamily(face.empty() ? QFontInfo(font).family() : ToQString(face));
  // A size of 0 or less becomes 8 points, since QFont accepts only sizes above zero.
  font.setPointSize(record.size > 0 ? static_cast<int>(record.size) : kDefaultPoints);
  font.setBold(record.Bold != 0);
  font.setItalic(record.Italic != 0);
  font.setUnderline(record.Underline != 0);
  font.setStrikeOut(record.StrikeOut != 0);
  return font;
}

// Face, size in whole points and styles; the colour is left to the caller.
TSDFFont ToFontRecord(const QFont& font) {
  TSDFFont record;
  record.Name.SetText(ToUtf8(font.family()));
  // Qt reports -1 as the point size of a font set in pixels; such a size is converted at 96 dots
  // per inch, so 16 pixels give 12 points.
  const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
  // Halves round away from zero, so 10.5 is stored as 11. The lower bound of 1 keeps a tiny font
  // from being stored as 0, which ToQFont would read as "no size".
  record.size = std::max(1, static_cast<int>(std::lround(points)));
  record.Bold = font.bold() ? 1 : 0;
  record.Italic = font.italic() ? 1 : 0;
  record.Underline = font.underline() ? 1 : 0;
  record.StrikeOut = font.strikeOut() ? 1 : 0;
  return record;
}

QString AddressPrompt(TWindowElement element) {
  return element == TWindowElement::weCaptionBar
             ? QStringLiteral("Adresse, die ein Klick auf die Kopfzeile öffnet (http://, https:// oder mailto:):")
             : QStringLiteral("Adresse, die der Link öffnet (http://, https:// oder mailto:):");
}

}  // namespace

// Keeps references only: the document, the tool bar and the dialogs must outlive the runner.
TToolRunner::TToolRunner(TThemeDocument& document, const TEditorToolBar& tools, TMessageBoxes& boxes,
                         TInputBoxes& inputs, TFontDialogs& fonts)
    : FDocument(document), FTools(tools), FBoxes(boxes), FInputs(inputs), FFonts(fonts) {}

void TToolRunner::Run(TWindowElement element, TMouseButton button, bool ctrl) {
  const TToolAction action = ToolAction(FTools.Tool(), element, ctrl);
  switch (action.Kind) {
    case akFontDialog: ChooseFont(element); break;
    case akTextColor: FDocument.SetTextColor(element, FTools.ColorOf(button)); break;
    case akColor: FDocument.SetColor(element, FTools.ColorOf(button)); break;
    case akGradient:
      // The released button's colour goes first and the other button's second, so releasing with
      // the other button turns the gradient round.
      FDocument.SetColor(element, FTools.ColorOf(button));
      FDocument.SetSecondColor(element, FTools.OtherColor(button));
      break;
    case akAskCaption: AskCaption(element); break;
    case akMessage: FBoxes.Show(ToQString(action.Message), EditorTitle(), TBoxIcon::biInformation); break;
    // Nothing to change in the document for these. They are listed instead of using a default, so
    // that a compiler can warn about a kind added later.
    case akNone:
    case akSelect:
    case akClearSelection: break;
  }
}

void TToolRunner::ChooseFont(TWindowElement element) {
  const TSDFFont current = FDocument.Font(element);
  // Kept for the comparison after the dialog: the record's name may be empty, while this font
  // carries the resolved family.
  const QFont shown = ToQFont(current);
  const auto chosen = FFonts.ChooseFont(shown);
  if (!chosen) return;
  TSDFFont font = ToFontRecord(*chosen);
  // The default face stays the default unless another one was chosen.
  if (current.Name.IsEmpty() && chosen->family() == shown.family()) font.Name = current.Name;
  FDocument.SetFont(element, font);
}

void TToolRunner::AskCaption(TWindowElement element) {
  const auto answer =
      FInputs.InputText(QStringLiteral("Neuer Text"), QStringLiteral("Beschriftung"), ToQString(FDocument.Text(element)));
  if (!answer) return;
  const std::string text = ToUtf8(*answer);
  // Refused before anything is written, so the old caption stays.
  if (IsBlankText(text) && CaptionRequired(element)) {
    FBoxes.Show(QStringLiteral("Das Element muss eine Beschriftung haben!"), EditorTitle(), TBoxIcon::biWarning);
    return;
  }
  // A blank caption is stored empty: the stub hides the label, the mock-up shows a placeholder.
  FDocument.SetText(element, IsBlankText(text) ? std::string() : text);
  // Reached only once the caption is stored; cancelling the address question therefore keeps the
  // new caption.
  if (HasAddress(element)) AskAddress(element);
}

void TToolRunner::AskAddress(TWindowElement element) {
  const auto answer = FInputs.InputText(QStringLiteral("Internetadresse"), AddressPrompt(element),
                                        ToQString(FDocument.Address(element)));
  if (!answer) return;
  // Trimmed before the check, so the text that is checked is exactly the text that is stored.
  const std::string address(Trim(ToUtf8(*answer)));
  if (!IsAllowedAddress(address)) {
    FBoxes.Show(QStringLiteral("Die Adresse muss mit http://, https:// oder mailto: beginnen. Sie bleibt unverändert."),
                EditorTitle(), TBoxIcon::biWarning);
    return;
  }
  FDocument.SetAddress(element, address);
}

}  // namespace pakton
