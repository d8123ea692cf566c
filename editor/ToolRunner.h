#pragma once
// Carries out what a tool of the layout page does with the element a mouse button was
// released on: the font dialog, the text colour, the element colour or the background's
// gradient from the mouse buttons' colours, and the caption and address questions.

#include "editor/EditorTools.h"

namespace pakton {

class TEditorToolBar;
class TFontDialogs;
class TInputBoxes;
class TMessageBoxes;
class TThemeDocument;

class TToolRunner {
public:
  TToolRunner(TThemeDocument& document, const TEditorToolBar& tools, TMessageBoxes& boxes, TInputBoxes& inputs,
              TFontDialogs& fonts);

  void Run(TWindowElement element, TMouseButton button, bool ctrl);

private:
  void ChooseFont(TWindowElement element);
  void AskCaption(TWindowElement element);
  void AskAddress(TWindowElement element);

  TThemeDocument& FDocument;
  const TEditorToolBar& FTools;
  TMessageBoxes& FBoxes;
  TInputBoxes& FInputs;
  TFontDialogs& FFonts;
};

}  // namespace pakton
