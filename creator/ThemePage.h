#pragma once
// The theme step: the active theme with its picture, the theme selection, the theme editor
// and the viewer's preview, and below them the info text, the voice note and the question.
// Other programs run beside the wizard; their end arrives as a callback.

#include <QWidget>

#include <memory>

#include "creator/CreatorServices.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace pakton {

class TClickableLabel;
class TCreatorSession;
class TInfoTextTab;
class TQuestionTab;
class TStartedProcess;
class TViewerPreview;
class TVoiceNoteTab;

class TThemePage : public QWidget {
  Q_OBJECT
public:
  TThemePage(TCreatorSession& session, TCreatorServices& services, QWidget* parent = nullptr);
  ~TThemePage() override;

  // "Thema laden": the selection dialog over the shared themes folder, unless a theme is
  // imposed on a user who is no administrator.
  void SelectTheme();
  // The session's theme on the page.
  void ShowThemeInfo();
  // "Themen-Editor starten": the wizard waits, disabled, until the editor ends.
  void StartThemeEditor();
  // "Themen-Vorschau": the viewer on the theme until it ends or the user clicks the wizard.
  void PreviewTheme();
  bool EditorRunning() const;
  bool PreviewRunning() const;

  TInfoTextTab* InfoText() const { return FInfoText; }
  TQuestionTab* Question() const { return FQuestion; }
  TVoiceNoteTab* VoiceNote() const { return FVoiceNote; }

signals:
  // A theme was loaded or read again.
  void ThemeChanged();

private:
  QWidget* BuildThemeBox();
  QString ProgramFile(const char* name) const;
  bool ThemeImposed() const;

  TCreatorSession& FSession;
  TCreatorServices& FServices;
  QLabel* lblThemeName;
  TClickableLabel* imgPreview;
  QPushButton* btnThemaLaden;
  QPushButton* btnThemenEditor;
  QPushButton* btnThemenVorschau;
  QCheckBox* cbWebControl;
  QTabWidget* pcTools;
  TInfoTextTab* FInfoText;
  TVoiceNoteTab* FVoiceNote;
  TQuestionTab* FQuestion;
  std::unique_ptr<TStartedProcess> FEditor;
  TViewerPreview* FPreview = nullptr;
};

}  // namespace pakton
