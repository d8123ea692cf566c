#pragma once
// The tools of the layout page: "Position/Größe", "Schrift", "Elementfarbe" and
// "Beschriftung" (one of them active), "Neues Thema", and the colour group "Farben" with the
// colours of the left and the right mouse button and the button that copies the left one to
// the right.

#include <QWidget>

#include "editor/EditorTools.h"

class QButtonGroup;
class QToolButton;

namespace pakton {

class TColorDialogs;
class TColorSelector;

class TEditorToolBar : public QWidget {
  Q_OBJECT
public:
  TEditorToolBar(TColorDialogs& colorDialogs, QWidget* parent = nullptr);

  TEditorTool Tool() const { return FTool; }
  void SetTool(TEditorTool tool);

  // The colour of the mouse button used, and of the other one.
  TColor ColorOf(TMouseButton button) const;
  TColor OtherColor(TMouseButton button) const;
  void SetColors(TColor left, TColor right);

signals:
  void ToolChanged(TEditorTool tool);
  void NewThemeRequested();
  // The left button's colour, which is also the logo's background colour.
  void LeftColorChanged(TColor color);

private:
  QToolButton* AddTool(TEditorTool tool, const QString& name, const QString& text, const QString& hint);

  TEditorTool FTool = TEditorTool::etPosition;
  QButtonGroup* FTools;
  TColorSelector* selLeftColor;
  TColorSelector* selRightColor;
};

}  // namespace pakton
