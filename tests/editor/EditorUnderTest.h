/*
 * Builds a complete editor window that a test can steer and question. Constructing the object only
 * lays out the folders, so a test may still write a settings file or remove the viewer. Make then
 * creates the doubles and the window, and Start goes on to run the start-up and show it. From then
 * on a test queues answers in the doubles, acts on the window and reads back what was asked, shown
 * or started. The pointers to the doubles are null before Make.
 */
#pragma once
// The editor's window in private folders, with every dialog, sound and started program
// answered by a test double: a program folder with the shipped themes and a stand-in
// viewer, a per-user data folder and a shared themes folder.

#include <QLabel>
#include <QStatusBar>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RecordingFontDialogs.h"
#include "RecordingLogoDialogs.h"
#include "TestSupport.h"
#include "doubles/FakeProcessStarter.h"
#include "doubles/RecordingColorDialogs.h"
#include "doubles/RecordingFileDialogs.h"
#include "doubles/RecordingInputBoxes.h"
#include "doubles/RecordingMessageBoxes.h"
#include "doubles/RecordingSounds.h"
#include "editor/MockupView.h"
#include "editor/USelfdecEditor.h"
#include "gui/QtConvert.h"

namespace pakton::test {

class TEditorUnderTest {
public:
  TEditorUnderTest() {
    Folders.Program = Dir / "program";
    Folders.UserData = Dir / "user";
    Folders.Themes = Dir / "themes";
    // Writing the viewer also creates the program folder, which has to exist before the themes are
    // copied below it.
    Folders.Viewer = Dir.Write("program/Pakton_Viewer", "#!/bin/sh\n");
    std::filesystem::permissions(Folders.Viewer, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    std::filesystem::create_directories(Folders.Themes);
    // Without the recursive option the copy takes the files directly in the folder and leaves out
    // any subfolders.
    std::filesystem::copy(SourceDataDir() / "themes", Folders.Program / "Themes");
  }

  // The window, not yet started; ChooseTheme answers with ChosenTheme.
  TForm1& Make() {
    TEditorServices services;
    // Each double is handed over to the services, and with them to the window, while the plain
    // pointer stays here for the test to look through. After Form is reset, those pointers must
    // not be used until Make has set them again.
    services.Boxes.reset(Boxes = new TRecordingMessageBoxes);
    services.Inputs.reset(Inputs = new TRecordingInputBoxes);
    services.Files.reset(Files = new TRecordingFileDialogs);
    services.Colors.reset(Colors = new TRecordingColorDialogs);
    services.Fonts.reset(Fonts = new TRecordingFontDialogs);
    services.Processes.reset(Processes = new TFakeProcessStarter);
    services.Sounds.reset(Sounds = new TRecordingSounds);
    services.LogoDialogs.reset(LogoDialogs = new TRecordingLogoDialogs);
    // The functions given to the window hold on to this object, so it has to stay in place while
    // the window lives.
    services.ChooseTheme = [this](QWidget*, const QString& folder) {
      ChoiceFolder = folder;
      return ChosenTheme;
    };
    services.Help.emplace(QStringList{PathToQString(SourceDataDir().parent_path() / "docs/help")},
                          [this](const QUrl& page) { return OpenedHelp.push_back(page), true; });
    Form = std::make_unique<TForm1>(Folders, std::move(services));
    return *Form;
  }
  TForm1& Start(const QStringList& arguments = {}) {
    Make().Startup(arguments);
    Form->show();
    return *Form;
  }

  TMockupView& Mockup() const { return *Form->findChild<TMockupView*>(QStringLiteral("pnlTemplateA")); }
  QString PageCaption() const { return Form->findChild<QLabel*>(QStringLiteral("lblPageCaption"))->text(); }
  QString StatusLine() const { return Form->statusBar()->currentMessage(); }
  std::filesystem::path Theme(const std::string& name) const { return Folders.Themes / (name + ".tsd"); }

  // Declared first, so it exists before the paths built from it and is destroyed after everything
  // else here.
  TTempDir Dir;
  TEditorFolders Folders;
  TRecordingMessageBoxes* Boxes = nullptr;
  TRecordingInputBoxes* Inputs = nullptr;
  TRecordingFileDialogs* Files = nullptr;
  TRecordingColorDialogs* Colors = nullptr;
  TRecordingFontDialogs* Fonts = nullptr;
  TFakeProcessStarter* Processes = nullptr;
  TRecordingSounds* Sounds = nullptr;
  TRecordingLogoDialogs* LogoDialogs = nullptr;
  QString ChosenTheme, ChoiceFolder;
  std::vector<QUrl> OpenedHelp;
  // Declared last and therefore destroyed first: the window goes while the strings, the help list
  // and the folders it may use are still there.
  std::unique_ptr<TForm1> Form;
};

}  // namespace pakton::test
