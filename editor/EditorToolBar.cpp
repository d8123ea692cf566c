/*
 * Builds the layout page's row of tools and colours and holds the current choice of both. A click
 * or SetTool checks a button of the exclusive group FTools, whose toggled signal updates FTool and
 * emits ToolChanged. The two mouse button colours live in the colour selectors themselves, and
 * ColorOf, OtherColor and SetColor read and write them there. A pipette press ends in SetColor
 * too, through the callback given to FPipette.
 */
#include "editor/EditorToolBar.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>

#include "editor/ColorSelector.h"
#include "editor/Pipette.h"

namespace pakton {

TEditorToolBar::TEditorToolBar(TColorDialogs& colorDialogs, TPipette& pipette, QWidget* parent)
    : QWidget(parent), FPipette(pipette), FTools(new QButtonGroup(this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto* tools = new QGroupBox(QStringLiteral("Werkzeuge"), this);
  auto* toolRow = new QHBoxLayout(tools);
  // A braced list is evaluated from left to right, so the buttons are created and shown in this
  // order. Adding them to toolRow moves them from the tool bar into the group box.
  for (QToolButton* button :
       {AddTool(TEditorTool::etPosition, "btnPosition", "Position/Größe",
                "Elemente auswählen (Strg fügt hinzu), verschieben und in der Größe ändern"),
        AddTool(TEditorTool::etFont, "btnSchrift", "Schrift",
                "Schrift eines Elements wählen; mit Strg: Textfarbe der benutzten Maustaste"),
        AddTool(TEditorTool::etColor, "btnElementfarbe", "Elementfarbe",
                "Farbe eines Elements aus der Farbe der benutzten Maustaste"),
        AddTool(TEditorTool::etCaption, "btnBeschriftung", "Beschriftung", "Text eines Elements ändern")})
    toolRow->addWidget(button);
  // This button and the logo button stay out of FTools and are not checkable: a click emits a
  // signal and leaves the active tool as it is.
  auto* newTheme = new QToolButton(tools);
  newTheme->setObjectName(QStringLiteral("btnNeuesThema"));
  newTheme->setText(QStringLiteral("Neues Thema"));
  newTheme->setToolTip(QStringLiteral("Das Thema auf die Vorgaben zurücksetzen"));
  connect(newTheme, &QToolButton::clicked, this, &TEditorToolBar::NewThemeRequested);
  toolRow->addWidget(newTheme);
  auto* fitLogo = new QToolButton(tools);
  fitLogo->setObjectName(QStringLiteral("btnLogoAnpassen"));
  fitLogo->setText(QStringLiteral("Logo anpassen"));
  fitLogo->setToolTip(QStringLiteral("Das Logo in die Größe seines Felds bringen"));
  connect(fitLogo, &QToolButton::clicked, this, &TEditorToolBar::FitLogoRequested);
  toolRow->addWidget(fitLogo);
  row->addWidget(tools);

  auto* colors = new QGroupBox(QStringLiteral("Farben"), this);
  auto* colorRow = new QHBoxLayout(colors);
  selLeftColor = new TColorSelector(colorDialogs, QStringLiteral("Farbe für linke Maustaste"), colors);
  selLeftColor->setObjectName(QStringLiteral("selLinkeFarbe"));
  connect(selLeftColor, &TColorSelector::ColorChanged, this, &TEditorToolBar::LeftColorChanged);
  auto* copy = new QToolButton(colors);
  copy->setObjectName(QStringLiteral("btnFarbeKopieren"));
  copy->setText(QStringLiteral("→"));
  copy->setToolTip(QStringLiteral("Die Farbe der linken Maustaste für die rechte übernehmen"));
  // selRightColor is created on the next line; the lambda reads the member at the click, when it
  // is set.
  connect(copy, &QToolButton::clicked, this, [this] { selRightColor->SetColor(selLeftColor->Color()); });
  selRightColor = new TColorSelector(colorDialogs, QStringLiteral("Farbe für rechte Maustaste"), colors);
  selRightColor->setObjectName(QStringLiteral("selRechteFarbe"));
  colorRow->addWidget(selLeftColor);
  colorRow->addWidget(copy);
  colorRow->addWidget(selRightColor);
  btnPipette = new TPipetteButton(colors);
  btnPipette->setObjectName(QStringLiteral("btnPipette"));
  if (btnPipette->isEnabled())
    btnPipette->setToolTip(QStringLiteral("Pipette: linke Maustaste füllt die linke Farbe, rechte schaltet sie ein "
                                          "und aus und füllt die rechte; Klick oder Esc beendet"));
  connect(btnPipette, &TPipetteButton::Pressed, this, &TEditorToolBar::StartPipette);
  colorRow->addWidget(btnPipette);
  row->addWidget(colors);
  row->addStretch();
  // etPosition is FTool's initial value, so this checks the button without emitting ToolChanged.
  SetTool(TEditorTool::etPosition);
}

// The enum value becomes the button's id in FTools, which SetTool uses to find it again.
QToolButton* TEditorToolBar::AddTool(TEditorTool tool, const QString& name, const QString& text, const QString& hint) {
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setText(text);
  button->setToolTip(hint);
  button->setCheckable(true);
  FTools->addButton(button, static_cast<int>(tool));
  connect(button, &QToolButton::toggled, this, [this, tool](bool on) {
    // Changing from Schrift to Elementfarbe toggles two buttons; the one switched off is ignored
    // here, so ToolChanged is emitted once, and with FTool already set.
    if (!on || tool == FTool) return;
    FTool = tool;
    emit ToolChanged(tool);
  });
  return button;
}

// button() returns null for an unknown id, so a new TEditorTool value needs its AddTool call in
// the constructor first.
void TEditorToolBar::SetTool(TEditorTool tool) { FTools->button(static_cast<int>(tool))->setChecked(true); }

TColor TEditorToolBar::ColorOf(TMouseButton button) const {
  return button == TMouseButton::mbLeft ? selLeftColor->Color() : selRightColor->Color();
}

TColor TEditorToolBar::OtherColor(TMouseButton button) const {
  return ColorOf(button == TMouseButton::mbLeft ? TMouseButton::mbRight : TMouseButton::mbLeft);
}

// The right button switches the pipette off again when it runs; a press while it runs never
// gets here, as the running pipette holds the mouse.
void TEditorToolBar::StartPipette(TMouseButton button) {
  // The captured button picks the target: a press with the right one fills the right selector.
  FPipette.Start(btnPipette, [this, button](TColor color) { SetColor(button, color); });
}

void TEditorToolBar::SetColor(TMouseButton button, TColor color) {
  (button == TMouseButton::mbLeft ? selLeftColor : selRightColor)->SetColor(color);
}

void TEditorToolBar::SetColors(TColor left, TColor right) {
  selLeftColor->SetColor(left);
  selRightColor->SetColor(right);
}

}  // namespace pakton
