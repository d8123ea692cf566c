// The wizard's window offscreen, on a sandboxed machine with the build's shipped themes:
// the start-up, the restart command, a second start, the settings tabs and their rules,
// help, and the restart with administrator rights through a fake pkexec.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>

#include <memory>

#include "CreatorSandbox.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "creator/UVMSelfdecryptor.h"
#include "doubles/MemoryClipboard.h"
#include "doubles/RecordingFileDialogs.h"
#include "doubles/RecordingMessageBoxes.h"
#include "gui/SingleInstance.h"
#include "platform/Files.h"

namespace pakton {

namespace fs = std::filesystem;

// A wizard with recording services on its own machine.
struct TWizard {
  // Starts the wizard without showing it. Tests that depend on visibility call show() themselves,
  // and the restart command waits for exactly that moment.
  explicit TWizard(bool isAdmin, const QStringList& arguments = {})
      : Window(Services, Sandbox.Environment(isAdmin)) {
    Window.Start(arguments, PathToQString(Sandbox.Home));
  }

  template <class T>
  T* Find(const char* name) const {
    // A missing control ends the test program here, so some tests call Find for nothing but the
    // proof that a name exists.
    T* found = Window.findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no control %s", name);
    return found;
  }

  // Declaration order is construction order: Services is built from the doubles above it, and
  // Window needs both Services and Sandbox. Keep Window last, so that it is also destroyed first.
  test::TCreatorSandbox Sandbox{test::ProgramDir()};
  test::TRecordingMessageBoxes Boxes;
  test::TRecordingFileDialogs Dialogs;
  test::TMemoryClipboard Clipboard;
  QList<QUrl> HelpOpened;
  // The selection takes the first entry with takeFirst(), which needs a list that is not empty. A
  // test must queue one path for each selection it opens.
  QStringList ThemeChoices;  // answers of the theme selection, in order
  // The lambdas hold this and look at the lists when called. The comma expression in the help
  // opener stores the address and then returns true, so the call counts as a success and no
  // browser starts.
  TCreatorServices Services{Boxes, Dialogs, Clipboard,
                            THelpOpener({QStringLiteral(PAKTON_HELP_DIR)},
                                        [this](const QUrl& url) { return HelpOpened << url, true; }),
                            [this](QWidget*, const QString&) { return ThemeChoices.takeFirst(); }};
  TfmMain Window;
};

// Qt Test calls the private slots one by one, and each test builds its own TWizard, so settings
// saved by one cannot reach another.
class CreatorWindowTest : public QObject {
  Q_OBJECT

private slots:
  // Qt Test calls init() before each test function and again for each data row. The window title
  // and the About text are compared against this version.
  void init() { QCoreApplication::setApplicationVersion(QStringLiteral("4.0.0")); }

  void aFreshStartReachesTheFirstPageWithTheShippedStandardTheme() {
    TWizard wizard(false);
    wizard.Window.show();
    QCOMPARE(wizard.Window.windowTitle(), QStringLiteral("Velmora Pakton > 4.0.0"));
    QCOMPARE(wizard.Window.CurrentPage(), 0);
    QVERIFY(wizard.Boxes.Shown.empty());
    const TCreatorSession& session = wizard.Window.Session();
    QVERIFY(session.ThemeLoaded());
    // With no saved settings the theme comes from the sandbox's shared folder; the next check
    // compares it byte for byte with the build's own file.
    QCOMPARE(session.ThemeFile(), (wizard.Sandbox.SharedThemes() / "Standard.tsd").string());
    QCOMPARE(ReadWholeFile(session.ThemeFile()), ReadWholeFile(test::ProgramDir() / "Themes/Standard.tsd"));

    auto* pages = wizard.Find<QStackedWidget>("aopMain");
    QCOMPARE(pages->count(), 7);
    // The stack must hold the pages in the order of kPages, because page numbers such as those
    // from CurrentPage() are used as positions. Find aborts if the page's panel is missing.
    int index = 0;
    for (const TPageInfo& page : kPages) {
      QCOMPARE(pages->widget(index++)->objectName(), QString::fromLatin1(page.PageName));
      wizard.Find<QWidget>(page.PanelName);
    }
    QVERIFY(!wizard.Find<QPushButton>("btnZurueck")->isEnabled());
    QVERIFY(!wizard.Find<QPushButton>("btnWeiter")->isEnabled());
    // isVisible() is false for any child of a window that is not shown, so the checks for visible
    // buttons below rely on the show() above.
    QVERIFY(!wizard.Find<QPushButton>("btnFastJump")->isVisible());
    QVERIFY(wizard.Find<QPushButton>("btnSettings")->isVisible());
    QVERIFY(wizard.Find<QPushButton>("btnhelp")->isVisible());
    QCOMPARE(wizard.Find<QPushButton>("btnBeenden")->text(), QStringLiteral("Beenden"));
    QVERIFY(!wizard.Find<QWidget>("pnlSettingsOverlay")->isVisible());
    QCOMPARE(wizard.Find<QTabWidget>("pcEinstellungen")->currentIndex(), int(stGeneral));

    // Closing the window writes the settings, so the file is read after close().
    wizard.Window.close();
    QVERIFY(!TIniFile::Load(wizard.Sandbox.SettingsFile()).ReadString("Access", "LastCheck").empty());
  }

  void theRestartCommandOpensTheSettingsPageOnceShownAndIgnoresFiles() {
    // The list mixes the restart command with an existing file; the session must end up without
    // files, since the command takes precedence.
    TWizard wizard(true, {QStringLiteral("/ELEV=adm"), QStringLiteral("/etc/hostname")});
    // The spy is attached before show() and wait() counts signals that arrive while it waits, so
    // the command has to run from the event loop and not inside show().
    QSignalSpy done(&wizard.Window, &TfmMain::ElevationCommandDone);
    QCOMPARE(wizard.Window.CurrentPage(), 0);
    wizard.Window.show();
    QVERIFY(done.wait());
    QCOMPARE(wizard.Window.CurrentPage(), kSettingsPage);
    QCOMPARE(wizard.Find<QTabWidget>("pcEinstellungen")->currentIndex(), int(stAdministrator));
    QVERIFY(wizard.Find<QWidget>("pnlSettingsOverlay")->isVisible());
    QVERIFY(wizard.Window.Session().Files().empty());
    QTest::mouseClick(wizard.Find<QPushButton>("btnOK"), Qt::LeftButton);
    QCOMPARE(wizard.Window.CurrentPage(), 0);
  }

  void aSecondStartHandsItsArgumentsToTheFirst() {
    TWizard wizard(false);
    // Both processes must use the same instance name to find each other. The test takes the first
    // role itself, and the check below fails if another instance already holds the name.
    TSingleInstance instance(QStringLiteral("VMPPAK4"));
    QCOMPARE(instance.Start({}), TInstanceRole::irFirst);
    connect(&instance, &TSingleInstance::ArgumentsReceived, &wizard.Window, &TfmMain::TakeArguments);
    wizard.Sandbox.Root.Write("work/neu.txt", "n");
    QProcess second;
    // The second process gets a bare file name, while the first must receive the full path. Its
    // working directory differs from the test's, so the name has to be resolved before or with the
    // hand-over.
    second.setWorkingDirectory(PathToQString(wizard.Sandbox.Root / "work"));
    second.start(PathToQString(test::ProgramPath("paktonpack")), {QStringLiteral("neu.txt")});
    QVERIFY(second.waitForStarted());
    // The macro keeps the event loop turning while it polls, which the first instance needs to
    // receive the arguments. A plain blocking wait would stop it from answering.
    QTRY_COMPARE_WITH_TIMEOUT(wizard.Window.Session().Files(),
                              std::vector<std::string>{(wizard.Sandbox.Root / "work/neu.txt").string()}, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
  }

  void theGeneralAndCompressionTabsFollowTheirRules() {
    TWizard wizard(false);
    wizard.Window.show();
    QTest::mouseClick(wizard.Find<QPushButton>("btnSettings"), Qt::LeftButton);
    QCOMPARE(wizard.Window.CurrentPage(), kSettingsPage);
    QVERIFY(!wizard.Find<QPushButton>("btnSettings")->isVisible());

    auto* lastTheme = wizard.Find<QCheckBox>("cbLastTheme");
    auto* lastJob = wizard.Find<QCheckBox>("cbLastJob");
    QVERIFY(lastTheme->isChecked());
    // The two boxes exclude each other: ticking one clears the other, and the test goes both ways.
    lastJob->click();
    QVERIFY(lastJob->isChecked() && !lastTheme->isChecked());
    lastTheme->click();
    QVERIFY(lastTheme->isChecked() && !lastJob->isChecked());

    // The delay is entered in seconds and Qt wants milliseconds, so 8 becomes 8000; the value
    // applies at once, without OK.
    wizard.Find<QSpinBox>("seHideDelay")->setValue(8);
    QCOMPARE(wizard.Find<QLineEdit>("edtNamePattern")->toolTipDuration(), 8000);

    const fs::path central = wizard.Sandbox.Root / "Ablage";
    fs::create_directories(central);
    auto* centralPath = wizard.Find<QLineEdit>("edtCentralPath");
    // The path is typed one letter short, so the folder does not exist and the tooltip says so.
    // The final "e" completes it, which clears the warning and hands the folder to the session
    // while still typing.
    QTest::keyClicks(centralPath, PathToQString(central.parent_path() / "Ablag"));
    QVERIFY(centralPath->toolTip().contains(QStringLiteral("gibt es nicht")));
    QTest::keyClicks(centralPath, QStringLiteral("e"));
    QCOMPARE(wizard.Window.Session().Folders().PersonalFolder, central);
    QVERIFY(!centralPath->toolTip().contains(QStringLiteral("gibt es nicht")));
    // An empty optional stands for a cancelled dialog, which must leave the folder as it was.
    wizard.Dialogs.Answers.push_back(std::nullopt);
    QTest::mouseClick(wizard.Find<QPushButton>("btnCentralPath"), Qt::LeftButton);
    QCOMPARE(wizard.Window.Session().Folders().PersonalFolder, central);  // cancelled

    wizard.Find<QComboBox>("cbFastjump")->setCurrentIndex(4);
    QTest::mouseClick(wizard.Find<QPushButton>("btnAbout"), Qt::LeftButton);
    QCOMPARE(wizard.Boxes.Shown.back().Text,
             QStringLiteral("Velmora Pakton\nSelbstentschlüsselnde Dateien / Nachrichten\nVersion 4.0.0"));

    auto* compress = wizard.Find<QCheckBox>("cbKompressionsStatus");
    QVERIFY(!wizard.Find<QLineEdit>("edtKompression")->isEnabled());
    compress->click();
    QVERIFY(wizard.Find<QLineEdit>("edtKompression")->isEnabled());
    QVERIFY(!wizard.Find<QLineEdit>("edtSignCommand")->isEnabled());
    wizard.Find<QCheckBox>("cbSign")->click();
    QVERIFY(wizard.Find<QLineEdit>("edtSignCommand")->isEnabled());
    // The blanks at both ends are deliberate: the saved command is expected without them.
    QTest::keyClicks(wizard.Find<QLineEdit>("edtSignCommand"), QStringLiteral(" sign --pass-file k "));

    QTest::mouseClick(wizard.Find<QPushButton>("btnOK"), Qt::LeftButton);
    QCOMPARE(wizard.Window.CurrentPage(), 0);
    wizard.Window.close();
    const TIniFile saved = TIniFile::Load(wizard.Sandbox.SettingsFile());
    QCOMPARE(saved.ReadInteger("Settings", "HideDelay", 0), 8);
    QCOMPARE(saved.ReadString("Central", "Path"), central.string());
    QCOMPARE(saved.ReadInteger("Jobs", "Fastjump", 0), 4);
    QCOMPARE(saved.ReadBool("Settings", "KompressionsStatus", false), true);
    QCOMPARE(saved.ReadString("Settings", "SignCommand"), std::string("sign --pass-file k"));
  }

  void theGeneratorTabKeepsItsRules() {
    TWizard wizard(false);
    wizard.Window.show();
    wizard.Window.ShowSettings(stGenerator);
    auto* minimum = wizard.Find<QSpinBox>("sePwdMinLength");
    auto* length = wizard.Find<QSpinBox>("sePwdLength");
    auto* spacing = wizard.Find<QSpinBox>("seSeperatorLength");
    // Raising the minimum to 20 pulls the length up with it, and the spacing may reach at most the
    // length less one, here 19.
    minimum->setValue(20);
    QCOMPARE(length->value(), 20);
    QCOMPARE(length->minimum(), 20);
    QCOMPARE(spacing->maximum(), 19);
    // The minimum goes down first, because a spin box does not accept a value below its own
    // minimum. Length 6 allows a spacing up to 5 and length 5 up to 4, so 4 stands; length 3
    // allows 2, and the spacing is pulled down.
    minimum->setValue(5);
    length->setValue(6);
    QCOMPARE(spacing->value(), 4);
    length->setValue(5);
    QCOMPARE(spacing->value(), 4);  // still below the length
    minimum->setValue(3);
    length->setValue(3);
    QCOMPARE(spacing->value(), 2);

    // cbBig is cleared last, when it is the one class left, so its box must stay ticked.
    for (const char* box : {"cbSmall", "cbNumber", "cbBig"}) wizard.Find<QCheckBox>(box)->setChecked(false);
    QVERIFY2(wizard.Find<QCheckBox>("cbBig")->isChecked(), "one class stays");
    QTest::mouseClick(wizard.Find<QPushButton>("btnSuggestChars"), Qt::LeftButton);
    QCOMPARE(wizard.Find<QLineEdit>("edtPersonal")->text(), QStringLiteral("0123456789QAYWSXEDCRFVTGBZHNMKUP"));
    // With characters of the user's own in the field, the class boxes no longer apply and are
    // disabled.
    QVERIFY(!wizard.Find<QCheckBox>("cbBig")->isEnabled());

    QTest::mouseClick(wizard.Find<QPushButton>("btnTestPassword"), Qt::LeftButton);
    const QString password = wizard.Clipboard.Content;
    // Three characters with a spacing of 2 give two characters, a hyphen and one more: four in
    // all, with the hyphen at index 2.
    QCOMPARE(password.size(), 3 + 1);
    QCOMPARE(password[2], QLatin1Char('-'));
    const QString characters = QString(password).remove(QLatin1Char('-'));
    for (QChar c : characters) QVERIFY(QStringLiteral("0123456789QAYWSXEDCRFVTGBZHNMKUP").contains(c));
    QCOMPARE(wizard.Boxes.Shown.back().Text, password);
  }

  void anOrdinaryUserMayNotTouchTheProtection() {
    TWizard wizard(false);
    wizard.Window.ShowSettings(stAdministrator);
    for (const char* control : {"btnAdminAktivieren", "btnAdminDeaktivieren", "btnAdminThema"})
      QVERIFY(!wizard.Find<QPushButton>(control)->isEnabled());
    QVERIFY(!wizard.Find<QCheckBox>("cbEnforceTheme")->isEnabled());
    // The window is not shown in this test, so isVisible() would be false for both labels.
    // isVisibleTo() asks whether they would appear once it is.
    QVERIFY(wizard.Find<QLabel>("lblAdminNeustart")->isVisibleTo(&wizard.Window));
    QVERIFY(!wizard.Find<QLabel>("lblAdminWarnung")->isVisibleTo(&wizard.Window));
  }

  void anAdministratorImposesATheme() {
    TWizard wizard(true);
    wizard.Window.ShowSettings(stAdministrator);
    QVERIFY(!wizard.Find<QLabel>("lblAdminNeustart")->isVisibleTo(&wizard.Window));
    const QString ozean = PathToQString(wizard.Sandbox.SharedThemes() / "Ozean.tsd");
    wizard.ThemeChoices << ozean;
    QTest::mouseClick(wizard.Find<QPushButton>("btnAdminThema"), Qt::LeftButton);
    QCOMPARE(wizard.Find<QLabel>("lblAdminThema")->text(), QStringLiteral("Ozean"));
    wizard.Find<QCheckBox>("cbEnforceTheme")->click();
    QTest::mouseClick(wizard.Find<QPushButton>("btnAdminAktivieren"), Qt::LeftButton);
    QVERIFY(wizard.Window.Session().IsProtected());
    QVERIFY(wizard.Find<QLabel>("lblAdminWarnung")->isVisibleTo(&wizard.Window));
    QVERIFY(wizard.Find<QPushButton>("btnAdminDeaktivieren")->isEnabled());
    QVERIFY(!wizard.Find<QPushButton>("btnAdminAktivieren")->isEnabled());
    QCOMPARE(TIniFile::Load(wizard.Sandbox.TemplateFile()).ReadString("Themes", "LastTheme"), ToUtf8(ozean));

    // Another user of this machine: no settings button, and the page cannot be opened.
    TWizard user(false);
    fs::create_directories(user.Sandbox.SysConf);
    fs::copy(wizard.Sandbox.SysConf / "Admin", user.Sandbox.SysConf / "Admin");
    TfmMain restarted(user.Services, user.Sandbox.Environment(false));
    restarted.Start({}, PathToQString(user.Sandbox.Home));
    restarted.show();
    QVERIFY(!restarted.findChild<QPushButton*>(QStringLiteral("btnSettings"))->isVisible());
    restarted.ShowSettings(stGeneral);
    QCOMPARE(restarted.CurrentPage(), 0);
    // The path leads into the first wizard's sandbox, which is why that wizard stays alive to the
    // end of the test.
    QCOMPARE(restarted.Session().ThemeFile(), ToUtf8(ozean));  // the imposed theme
  }

  void helpOpensThePageOfThePageOrTabShown() {
    TWizard wizard(false);
    wizard.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard.Window));
    QTest::mouseClick(wizard.Find<QPushButton>("btnhelp"), Qt::LeftButton);
    wizard.Window.ShowSettings(stCompression);
    QTest::mouseClick(wizard.Find<QPushButton>("btnhelp"), Qt::LeftButton);
    // Qt shortcuts react in the active window, so the test waits for activation before it sends
    // F1.
    wizard.Window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&wizard.Window));
    for (int tab : {stAdministrator, stGeneral, stGenerator}) {
      wizard.Find<QTabWidget>("pcEinstellungen")->setCurrentIndex(tab);
      QTest::keyClick(wizard.Find<QWidget>("pcEinstellungen"), Qt::Key_F1);
    }
    QStringList pages;
    for (const QUrl& url : wizard.HelpOpened) pages << QFileInfo(url.toLocalFile()).fileName();
    // The steps' own pages come with the steps; until then the index stands in.
    const QString first = QFileInfo::exists(QStringLiteral(PAKTON_HELP_DIR "/100.html")) ? "100.html" : "index.html";
    // The order follows the calls: the first page by button, the compression tab by button, then
    // administrator, general and generator by F1.
    QCOMPARE(pages, (QStringList{first, "420.html", "400.html", "410.html", "430.html"}));
  }

  // pkexec is replaced by a script that records its arguments and answers as told.
  void theRestartWithAdministratorRights_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("message");
    // The script stays alive for a second after its output, so the wizard has to close on the
    // start itself and not on an early failure. No message is expected, hence the empty text.
    QTest::newRow("started") << "echo started; sleep 1" << true << QString();
    // pkexec exits with 126 when the user dismisses the authentication dialog, which gets a
    // message different from other failures.
    QTest::newRow("dialog dismissed") << "exit 126" << false << "abgelehnt oder abgebrochen";
    QTest::newRow("not started") << "exit 1" << false << "fehlgeschlagen";
    // An empty answer means no script is written.
    QTest::newRow("no pkexec") << QString() << false << "pkexec nicht installiert";
  }
  void theRestartWithAdministratorRights() {
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    QFETCH(QString, message);
    TWizard wizard(false);
    const fs::path bin = wizard.Sandbox.Root / "bin";
    fs::create_directories(bin);
    if (!answer.isEmpty()) {
      const fs::path fake = bin / "pkexec";
      // The shell's printf repeats its format for each argument, so the file gets one argument per
      // line and a space inside a path stays recognisable.
      WriteWholeFile(fake, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (wizard.Sandbox.Root / "pkexec.args").string() +
                               "\"\n" + ToUtf8(answer) + "\n");
      fs::permissions(fake, fs::perms::owner_all);
    }
    // The sandbox folder comes first, so the script is found before an installed pkexec; the
    // system folders follow because it calls sleep. Without a script they are left out, or a real
    // pkexec could be found.
    test::TScopedEnv path("PATH", bin.string() + (answer.isEmpty() ? "" : ":/usr/bin:/bin"));
    wizard.Window.show();
    wizard.Window.ShowSettings(stAdministrator);
    // A change made just before the restart; the last check expects it in the settings file in all
    // four rows, including those where the restart fails.
    wizard.Find<QCheckBox>("cbGridLines")->setChecked(true);
    // The link's signal is emitted directly, which avoids having to hit the link inside the label
    // with the mouse.
    emit wizard.Find<QLabel>("lblAdminNeustart")->linkActivated(QStringLiteral("adm"));
    if (closes) {
      QTRY_VERIFY_WITH_TIMEOUT(!wizard.Window.isVisible(), 30000);
      QVERIFY(wizard.Boxes.Shown.empty());
    } else {
      QTRY_VERIFY_WITH_TIMEOUT(!wizard.Boxes.Shown.empty(), 30000);
      QVERIFY(wizard.Boxes.Shown.back().Text.contains(message));
      QVERIFY(wizard.Window.isVisible());
    }
    // The recorded arguments are the program's full path in the sandbox and the command, each
    // ended by a line break from printf. Without a script there is no file to compare.
    if (!answer.isEmpty())
      QCOMPARE(ReadWholeFile(wizard.Sandbox.Root / "pkexec.args"),
               (wizard.Sandbox.Program / "paktonpack").string() + "\n-elev=adm\n");
    QVERIFY2(TIniFile::Load(wizard.Sandbox.SettingsFile()).ReadBool("Settings", "GridLines", false),
             "saved before the restart");
  }
};

}  // namespace pakton

// The test class carries Q_OBJECT in a source file, so the .moc include has to follow its
// declaration here.
PAKTON_QTEST_MAIN(pakton::CreatorWindowTest)
#include "CreatorWindowTest.moc"
