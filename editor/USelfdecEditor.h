#pragma once
// TForm1: the theme editor's main window. It owns the pages (layout with the tool bar, the
// mock-up and the theme bar; logo; messages), switches between them, and carries out the
// theme bar, the start-up and the end. Dialogs, started programs and sounds come through
// the services, so a test can answer them.

#include <QMainWindow>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "editor/FontDialogs.h"
#include "editor/Handles.h"
#include "editor/LogoDialogs.h"
#include "editor/ThemeDocument.h"
#include "gui/ColorDialogs.h"
#include "gui/FileDialogs.h"
#include "gui/HelpOpener.h"
#include "gui/InputBoxes.h"
#include "gui/MessageBoxes.h"
#include "gui/Processes.h"
#include "gui/Sounds.h"

class QLabel;
class QTabWidget;

namespace pakton {

class TEditorSettings;
class TEditorToolBar;
class TLogoPage;
class TMessagesPage;
class TMockupView;
class TPipette;
class TThemeBar;
class TToolRunner;
class TViewerPreview;

struct TEditorFolders {
  std::filesystem::path Program;   // the shipped themes ("Themes") and "standardlogo.png"
  std::filesystem::path UserData;  // the settings file
  std::filesystem::path Themes;    // the shared themes folder
  std::filesystem::path Viewer;    // the viewer program

  // The folders of the running program.
  static TEditorFolders Locate();
};

// Any service left empty is the real one, shown above the window.
struct TEditorServices {
  std::unique_ptr<TMessageBoxes> Boxes;
  std::unique_ptr<TInputBoxes> Inputs;
  std::unique_ptr<TFileDialogs> Files;
  std::unique_ptr<TColorDialogs> Colors;
  std::unique_ptr<TFontDialogs> Fonts;
  std::unique_ptr<TProcessStarter> Processes;
  std::unique_ptr<TSounds> Sounds;
  std::unique_ptr<TLogoDialogs> LogoDialogs;
  // The theme selection with its delete button: the chosen theme file, empty when cancelled.
  std::function<QString(QWidget* parent, const QString& folder)> ChooseTheme;
  std::optional<THelpOpener> Help;
};

// The exit code that tells the program which started the editor with a theme file that the
// theme was saved.
inline constexpr int kThemeSavedExitCode = 5;

class TForm1 : public QMainWindow {
  Q_OBJECT
public:
  enum TContext { ctxLogo, ctxLayout, ctxMessages, ctxGeneral };

  TForm1(TEditorFolders folders, TEditorServices services = {}, QWidget* parent = nullptr);
  ~TForm1() override;

  // Settings, the first start's copy of the shipped themes, the colours, the last theme (or
  // the standard theme), then a theme file given as the first argument. A failure beeps
  // and leaves the window as far as it got.
  void Startup(const QStringList& arguments);
  // A later start's arguments: a theme file among them is loaded as if chosen.
  void OpenHandedOver(const QStringList& arguments, const QString& workingFolder);
  int ExitCode() const;

  // The theme bar and "Neues Thema". SaveTheme and SaveStandard are true when written.
  void LoadTheme();
  bool SaveTheme();
  bool SaveStandard();
  void NewTheme();
  void Preview();

  const TThemeDocument& Document() const { return FDocument; }
  TContext Context() const;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void BuildPages();
  QWidget* BuildLayoutPage();
  void ApplyServices(TEditorServices services);
  void LoadStartTheme(const TEditorSettings& settings);
  bool TryLoad(const std::filesystem::path& file);
  // Loads file and shows it; an error is shown in a box, false then.
  bool LoadShowingErrors(const std::filesystem::path& file);
  void ShowTheme(const QImage& logo);
  void ShowThemeName();
  // Asks whether the changes are to be saved: true to go on (saved or not wanted), false
  // when the user cancelled or the save did not happen.
  bool OfferToSave(const QString& question);
  bool WriteTheme(const std::filesystem::path& file, const std::string& name);
  bool CheckFolders();
  void SaveSettings();
  void OnPageChanged(int page);
  void OnSelectionChanged(const TRect& first);
  void OnEdited();
  QString HelpContext() const;

  TEditorFolders FFolders;
  TEditorServices FServices;
  TThemeDocument FDocument;
  TStretchHandle FHandle;
  bool FbExitWithExitcode = false;  // started with a theme file
  bool FbSpecialExitCode = false;   // and a theme was saved since

  QTabWidget* tabPages = nullptr;
  TEditorToolBar* FToolBar = nullptr;
  QLabel* lblPageCaption = nullptr;
  TMockupView* pnlTemplateA = nullptr;
  TThemeBar* FThemeBar = nullptr;
  TPipette* FPipette = nullptr;
  TLogoPage* FLogoPage = nullptr;
  TMessagesPage* FMessagesPage = nullptr;
  std::unique_ptr<TToolRunner> FTools;
  TViewerPreview* FPreview = nullptr;
};

}  // namespace pakton
