#pragma once
// The wizard driven offscreen as a user drives it: files dropped, the steps walked with a
// package file, an output form and a password, then "Fertigstellen"; the result page read
// back. Its own machine around it, a usage log switched on, and whatever settings the test
// writes first.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "CreatorSandbox.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "creator/FinishPage.h"
#include "creator/UVMSelfdecryptor.h"
#include "creator/UsageLog.h"
#include "doubles/FakeProcessStarter.h"
#include "doubles/MemoryClipboard.h"
#include "doubles/RecordingFileDialogs.h"
#include "doubles/RecordingMessageBoxes.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace pakton {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kRunPatience = 300000;  // milliseconds a run may take on a busy machine
constexpr const char* kPassword = "Sommer-Regen-2718";

const std::pair<const char*, std::string> kSources[] = {
    {"quelle/brief.txt", "Sehr geehrte Damen und Herren,\nanbei die Unterlagen.\n"},
    {"quelle/daten.bin", test::PseudoRandomBytes(300000, 11)},
    {"quelle/Übersicht.csv", "a;b;c\n1;2;3\n"},
};

inline TProcessOptions Headless() {
  return {.Environment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, .Timeout = 300s};
}

// The wizard with the stub template and themes of the build, its own machine around it,
// a usage log switched on and whatever settings the test writes first.
struct TWizard {
  explicit TWizard(const std::string& settings = {}) {
    const fs::path data = Sandbox.Home / ".config/VelmoraPakton4";
    Sandbox.Root.Write(data / "Log.ini", "[Settings]\nLogFilePath=" + LogFolder().string() + "\nMaxEntries=20\n");
    if (!settings.empty()) Sandbox.Root.Write(data / "paktonpack.ini", settings);
    for (const auto& [name, bytes] : kSources) Sources << PathToQString(Sandbox.Root.Write(name, bytes));
    Window = std::make_unique<TfmMain>(Services, Sandbox.Environment(false));
    Window->UseProcessStarter(Starter);
    Window->Start({}, PathToQString(Sandbox.Home));
    Window->show();
    Window->findChild<TFinishPage*>()->OnShowItem = [this](const fs::path& file) {
      Shown.push_back(file);
      return true;
    };
  }

  template <class T>
  T* Find(const char* name) const {
    T* found = Window->findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no control %s", name);
    return found;
  }
  QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }
  fs::path LogFolder() const { return Sandbox.Root / "protokoll"; }

  void Drop(const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QWidget* target = Find<QListWidget>("lvFiles")->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
  }
  void Next() const { QTest::mouseClick(Button("btnWeiter"), Qt::LeftButton); }
  void TypePassword(const QString& password) const {
    QTest::keyClicks(Find<QLineEdit>("edtpwd"), password);
    QTest::keyClicks(Find<QLineEdit>("edtpwdverify"), password);
  }

  // Files, theme, target with its output form, message, password: up to "Fertigstellen".
  // The page's own settings first, then "Weiter".
  void Leave() const {
    if (OnPage) OnPage(Window->CurrentPage());
    Next();
  }
  void WalkTo(const fs::path& target, const char* outputForm, const std::function<void()>& password) {
    Drop(Sources);
    QTRY_COMPARE(Find<QListWidget>("lvFiles")->count(), Sources.size());
    Next();
    QCOMPARE(Window->CurrentPage(), int(wsTheme));
    Leave();
    QCOMPARE(Window->CurrentPage(), int(wsTarget));
    Dialogs.Answers.push_back(PathToQString(target));
    QTest::mouseClick(Button("btnSelectButtonName"), Qt::LeftButton);
    QTest::mouseClick(Find<QRadioButton>(outputForm), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(Find<QRadioButton>(outputForm)->isChecked());
    if (Mail) Mail();
    Leave();
    Leave();
    QCOMPARE(Window->CurrentPage(), int(wsPasswort));
    password();
    Next();
    QCOMPARE(Window->CurrentPage(), int(wsFinish));
    QCOMPARE(Button("btnWeiter")->text(), QStringLiteral("Fertigstellen"));
  }
  void Finish() const {
    Next();
    QTRY_COMPARE_WITH_TIMEOUT(Button("btnWeiter")->text(), QStringLiteral("Neu Starten"), kRunPatience);
  }
  void Make(const fs::path& target, const char* outputForm = "rbBelassen") {
    WalkTo(target, outputForm, [this] { TypePassword(QString::fromLatin1(kPassword)); });
    Finish();
  }

  QStringList LogLines() const {
    QStringList lines;
    auto* log = Find<QListWidget>("lbAktionen");
    for (int row = 0; row < log->count(); ++row) lines << log->item(row)->text();
    return lines;
  }
  QString LocalFile() const {
    auto* field = Find<QLineEdit>("edtLocalFile");
    return field->isVisible() ? field->text() : QString();
  }
  std::string UsageLog() const {
    std::error_code error;
    return fs::exists(LogFolder() / kUsageLogFile, error) ? ReadWholeFile(LogFolder() / kUsageLogFile) : "";
  }
  // A fake xdg-email in bin/ that records its arguments, one per line, in the file returned;
  // the test puts bin/ first on PATH.
  fs::path RecordMail() {
    const fs::path recorded = Sandbox.Root / "mail.txt";
    const fs::path program = Sandbox.Root.Write("bin/xdg-email", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" +
                                                                     recorded.string() + "\"\n");
    fs::permissions(program, fs::perms(0755));
    return recorded;
  }
  // The result page as a picture in the build folder, for a person to look at.
  void Picture(const char* name) const {
    const fs::path folder = test::ProgramDir().parent_path() / "screens";
    fs::create_directories(folder);
    QVERIFY(Window->grab().save(PathToQString(folder / name)));
  }

  test::TCreatorSandbox Sandbox{test::ProgramDir()};
  test::TRecordingMessageBoxes Boxes;
  test::TRecordingFileDialogs Dialogs;
  test::TMemoryClipboard Clipboard;
  test::TFakeProcessStarter Starter;
  TCreatorServices Services{Boxes, Dialogs, Clipboard, THelpOpener({}, [](const QUrl&) { return true; }),
                            [](QWidget*, const QString&) { return QString(); }};
  std::function<void()> Mail;
  std::function<void(int page)> OnPage;
  std::unique_ptr<TfmMain> Window;
  QStringList Sources;
  std::vector<fs::path> Shown;
};

}  // namespace pakton
