#pragma once
// The tools of the layout page: "Position/Größe", "Schrift", "Elementfarbe" and
// "Beschriftung" (one of them active), "Neues Thema", and the colour group "Farben" with the
// colours of the left and the right mouse button and the button that copies the left one to
// the right, and the pipette that takes either colour from the screen; "Logo anpassen"
// fits the logo into its box.

#include <QWidget>

#include "editor/EditorTools.h"

class QButtonGroup;
class QToolButton;

namespace pakton {

class TColorDialogs;
class TColorSelector;
class TPipette;
class TPipetteButton;

class TEditorToolBar : public QWidget {
  Q_OBJECT
public:
  TEditorToolBar(TColorDialogs& colorDialogs, TPipette& pipette, QWidget* parent = nullptr);

  TEditorTool Tool() const { return FTool; }
  void SetTool(TEditorTool tool);

  // The colour of the mouse button used, and of the other one.
  TColor ColorOf(TMouseButton button) const;
  TColor OtherColor(TMouseButton button) const;
  void SetColors(TColor left, TColor right);
  void SetColor(TMouseButton button, TColor color);

signals:
  void ToolChanged(TEditorTool tool);
  void NewThemeRequested();
  void FitLogoRequested();
  // The left button's colour, which is also the logo's background colour.
  void LeftColorChanged(TColor color);

private:
  void StartPipette(TMouseButton button);
  QToolButton* AddTool(TEditorTool tool, const QString& name, const QString& text, const QString& hint);

  TPipette& FPipette;
  TEditorTool FTool = TEditorTool::etPosition;
  QButtonGroup* FTools;
  TColorSelector* selLeftColor;
  TColorSelector* selRightColor;
  TPipetteButton* btnPipette;
};

}  // namespace pakton
