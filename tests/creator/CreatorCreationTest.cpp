// The wizard makes packages offscreen, driven through its steps as a user would: files
// dropped, a package file chosen, an output form, a password typed or a list loaded, then
// "Fertigstellen". The real stub, unzip, cabextract, the viewer and paktonsign check what
// it made; a fake xdg-email first on PATH records the mail. A failing signing program, a
// cancelled run and a lost source file end as the result page says.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QPlainTextEdit>

#include "TestCertificates.h"
#include "WizardDriver.h"
#include "TestSupport.h"
#include "StubPackageFile.h"
#include "creator/FastRichEdit.h"
#include "creator/FinishPage.h"
#include "creator/InfoTextTab.h"
#include "creator/MessagePage.h"
#include "creator/RichEditArea.h"
#include "creator/ThemePage.h"
#include "documents/RichText.h"
#include "documents/RtfReader.h"
#include "creator/UVMSelfdecryptor.h"
#include "creator/UsageLog.h"
#include "doubles/FakeProcessStarter.h"
#include "doubles/MemoryClipboard.h"
#include "doubles/RecordingFileDialogs.h"
#include "doubles/RecordingMessageBoxes.h"
#include "passwords/PasswordLists.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace pakton {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test builds its own TWizard, so no package, setting or mail passes from one test to the
// next. The first log line tells how a run ended, which is why the tests compare it before they
// look at the files, message boxes and usage log the run left.
class CreatorCreationTest : public QObject {
  Q_OBJECT

  // The package opens unattended with the password and gives back every source.
  static void ExpectOpens(const fs::path& package, const std::string& password, const fs::path& out,
                          std::vector<std::string> viewer = {}) {
    // With a viewer given, its path becomes the program and the package its first argument.
    // Without one the package itself is the program that runs.
    std::vector<std::string> args = std::move(viewer);
    args.insert(args.end(), {package.string(), "/p", password, "/t", out.string()});
    const TProcessResult run = RunProcess(args, Headless());
    // A failing QVERIFY2 returns from this helper only. The test is marked as failed, but the
    // calling slot goes on with its next line.
    QVERIFY2(run.ExitCode == 0, run.Err.c_str());
    // Only the file name of a source is used, so the files are expected directly in out, without
    // the folders they came from.
    for (const auto& [name, bytes] : kSources) {
      const fs::path extracted = out / fs::path(name).filename();
      QVERIFY2(fs::exists(extracted), extracted.c_str());
      QVERIFY2(ReadWholeFile(extracted) == bytes, extracted.c_str());
    }
  }

  // The archive must hold the package under its .exe name at the top level, so this fits only
  // targets called paket.exe.
  static fs::path Unpacked(const fs::path& folder) { return folder / "paket.exe"; }

private slots:
  void outputForms_data() {
    // The column names must match those in QFETCH below. "form" is the object name of a radio
    // button, "extension" the ending the finished file gets; outputForms runs once for each row.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("extension");
    QTest::newRow("keine") << "rbBelassen" << ".exe";
    QTest::newRow("ZIP") << "rbZIP" << ".zip";
    QTest::newRow("CAB") << "rbcab" << ".cab";
    QTest::newRow("QLVP") << "rbUnusableExe" << ".qlvp";
  }
  void outputForms() {
    QFETCH(QString, form);
    QFETCH(QString, extension);
    TWizard wizard;
    QVERIFY(wizard.Find<QRadioButton>("rbUnusableExe")->isChecked());  // the form a new wizard offers
    const fs::path target = wizard.Sandbox.Root / "ausgabe/paket.exe";
    wizard.Make(target, form.toLatin1().constData());
    // The target is entered as .exe in every row and the form replaces the ending: with "rbZIP",
    // paket.exe becomes paket.zip.
    const fs::path output = fs::path(target).replace_extension(extension.toStdString());
    QCOMPARE(wizard.LogLines().front(), QStringLiteral("Paketerstellung beendet"));
    QVERIFY(wizard.LogLines().contains(QStringLiteral("Bearbeite: Übersicht.csv")));
    QCOMPARE(wizard.LocalFile(), PathToQString(output));
    QVERIFY(fs::exists(output));
    // Only the plain form leaves paket.exe behind; with the others it must be gone once the run
    // has ended.
    QCOMPARE(fs::exists(target), extension == ".exe");
    QVERIFY(wizard.Boxes.Shown.empty());
    const fs::path out = wizard.Sandbox.Root / "entpackt", unpacked = wizard.Sandbox.Root / "archiv";
    if (extension == ".exe") {
      ExpectOpens(output, kPassword, out);
    } else if (extension == ".zip") {
      QCOMPARE(RunProcess({"unzip", "-t", output.string()}).ExitCode, 0);
      // The -o lets unzip overwrite without asking, so it cannot stop to wait for an answer.
      QCOMPARE(RunProcess({"unzip", "-o", "-d", unpacked.string(), output.string()}).ExitCode, 0);
      ExpectOpens(Unpacked(unpacked), kPassword, out);
    } else if (extension == ".cab") {
      QCOMPARE(RunProcess({"cabextract", "-t", output.string()}).ExitCode, 0);
      QCOMPARE(RunProcess({"cabextract", "-q", "-d", unpacked.string(), output.string()}).ExitCode, 0);
      // ExpectOpens starts the unpacked file directly, which needs the execute bit, so it is set
      // here. The zip branch has no such step, so there the bit has to come out of the archive.
      fs::permissions(Unpacked(unpacked), fs::perms(0755));
      ExpectOpens(Unpacked(unpacked), kPassword, out);
    } else {
      // The viewer form has its first 100 bytes overwritten with "|" and carries no execute bit,
      // so it cannot be started as a program and goes through the viewer below.
      QCOMPARE(ReadWholeFile(output).substr(0, 100), std::string(100, '|'));
      QCOMPARE(fs::status(output).permissions() & fs::perms::all, fs::perms(0644));
      ExpectOpens(output, kPassword, out, {test::ProgramPath("Pakton_Viewer").string()});
    }
    // The usage log names the package, never its password.
    const std::string log = wizard.UsageLog();
    QVERIFY(log.find("Paketname=paket.exe") != std::string::npos);
    // The entry names the finished file, for instance "Kompression=paket.qlvp", or says "Nein"
    // when the package was left as it is.
    QVERIFY(log.find(extension == ".exe" ? "Kompression=Nein" : "Kompression=paket" + extension.toStdString()) !=
            std::string::npos);
    QVERIFY(log.find(kPassword) == std::string::npos);
  }

  // For Windows recipients the package carries the Windows stub; its viewer form opens in
  // the viewer here as any other. The next start offers the same system again.
  void aPackageForWindowsRecipientsCarriesTheWindowsStub() {
    TWizard wizard;
    // Linux is the starting choice, so the click below really changes something and the check in
    // the second window means more than a default.
    QVERIFY(wizard.Find<QRadioButton>("rbEmpfaengerLinux")->isChecked());
    wizard.Mail = [&] {
      // The click is aimed at (5, 5) because it would otherwise go to the widget's centre, which
      // on a wide button can lie outside the mark and its label and then changes nothing.
      QTest::mouseClick(wizard.Find<QRadioButton>("rbEmpfaengerWindows"), Qt::LeftButton, {}, QPoint(5, 5));
    };
    const fs::path target = wizard.Sandbox.Root / "ausgabe/paket.exe";
    wizard.Make(target, "rbUnusableExe");
    const fs::path output = fs::path(target).replace_extension(".qlvp");
    QCOMPARE(wizard.LogLines().front(), QStringLiteral("Paketerstellung beendet"));
    // The search below starts at offset 100, past the overwritten bytes, and passes the length 4
    // so that the two zero bytes belong to the pattern. A miss returns npos, which is far above
    // 512 and fails the check.
    const std::string bytes = ReadWholeFile(output);
    // The Windows program's header lies right behind the overwritten start.
    QVERIFY(bytes.find(std::string("PE\0\0", 4), 100) < 512);
    ExpectOpens(output, kPassword, wizard.Sandbox.Root / "entpackt", {test::ProgramPath("Pakton_Viewer").string()});

    // The first window has to close before the second one starts, since the second can only offer
    // a choice that has been saved. Both work with the same services and the same sandbox home.
    QVERIFY(wizard.Window->close());
    TfmMain again(wizard.Services, wizard.Sandbox.Environment(false));
    again.Start({}, PathToQString(wizard.Sandbox.Home));
    QVERIFY(again.findChild<QRadioButton*>("rbEmpfaengerWindows")->isChecked());
  }

  // Question, info text and confidential message as typed on their pages are what the
  // package carries and shows.
  void theTextsOfThePagesReachThePackage() {
    TWizard wizard;
    const QString question = QStringLiteral("Sind Sie Anna Müller?");
    const QString message = QStringLiteral("Der Schlüssel liegt unter der Matte.");
    // The texts are entered while the wizard stands on the page concerned, so they take the same
    // path as typed ones. A failing QVERIFY in here leaves only the lambda.
    wizard.OnPage = [&](int page) {
      if (page == wsTheme) {
        test::TypeText(wizard.Find<QPlainTextEdit>("memAbfrage"), question);
        wizard.Window->ThemePage()->InfoText()->SetInfoText(
            ReadRtf("{\\rtf1\\ansi{\\b Hinweis:} Preis 20 \\u8364? \\u937?\\u956?\\u941?\\u947?\\u945?\\par}"));
      } else if (page == wsEncryptedMessage) {
        auto* editor = wizard.Window->MessagePage()->findChild<TfastRichEdit*>();
        QVERIFY(editor);
        test::TypeText(editor->Editor(), message);
      }
    };
    const fs::path target = wizard.Sandbox.Root / "ausgabe/paket.exe";
    wizard.Make(target);
    QCOMPARE(wizard.LogLines().front(), QStringLiteral("Paketerstellung beendet"));
    TPackageFile package(target);
    const TPackageSections sections = package.Sections();
    QCOMPARE(QString::fromStdString(sections.Question), question);
    QCOMPARE(QString::fromStdString(RichTextToPlainText(ReadRtf(sections.InfoText))).trimmed(),
             QStringLiteral("Hinweis: Preis 20 € Ωμέγα"));
    QVERIFY(sections.HasEncryptedMessage);
    // Question and info text were read without a password. The message needs the master key, which
    // the password has to yield first.
    const auto key = package.FindMasterKey(kPassword, {});
    QVERIFY(key);
    QCOMPARE(QString::fromStdString(RichTextToPlainText(ReadRtf(package.DecryptMessage(*key)))).trimmed(), message);
    // Kept in the build folder for a person to open in the stub's window.
    const fs::path kept = test::ProgramDir().parent_path() / "screens/texte-paket.exe";
    fs::create_directories(kept.parent_path());
    // Without overwrite_existing the copy would throw as soon as a file from an earlier run lies
    // there.
    fs::copy_file(target, kept, fs::copy_options::overwrite_existing);
  }

  void eachPasswordOfAListOpensThePackage() {
    TWizard wizard;
    const std::vector<std::string> passwords{"Erstes-Kennwort-1", "Zweites-Kennwort-2", "Drittes-Kennwort-3"};
    const fs::path list = wizard.Sandbox.Root / "liste.pwl";
    SavePasswordList(list, passwords, false);
    const fs::path target = wizard.Sandbox.Root / "ausgabe/liste.exe";
    // The password step loads a list here instead of typing. The dialog's answer is queued before
    // the click, because the click asks for it straight away.
    wizard.WalkTo(target, "rbBelassen", [&] {
      wizard.Dialogs.Answers.push_back(PathToQString(list));
      QTest::mouseClick(wizard.Button("btnListLoad"), Qt::LeftButton);
      QCOMPARE(wizard.Find<QListWidget>("lbPasswords")->count(), 3);
    });
    wizard.Finish();
    QCOMPARE(wizard.LogLines().front(), QStringLiteral("Paketerstellung beendet"));
    // Every password unpacks into a folder of its own (aus0, aus1, aus2), so files from one round
    // cannot make the next one pass.
    for (size_t k = 0; k < passwords.size(); ++k)
      ExpectOpens(target, passwords[k], wizard.Sandbox.Root / ("aus" + std::to_string(k)));
    const std::string log = wizard.UsageLog();
    // An empty log would pass the search for passwords below without proving anything.
    QVERIFY(!log.empty());
    for (const std::string& password : passwords) QVERIFY(log.find(password) == std::string::npos);

    // "Testen" runs the package and waits for it; "Anzeige im Dateimanager" shows it.
    QPushButton* test = wizard.Button("btnFastJump");
    QVERIFY(test->isVisible());
    QCOMPARE(test->text(), QStringLiteral("Testen"));
    QTest::mouseClick(test, Qt::LeftButton);
    QCOMPARE(wizard.Starter.Started.size(), size_t(1));
    // The starter is a double that records the program and does not run it. It is reached through
    // a weak reference, so lock() gives null if the wizard no longer holds the process.
    auto started = wizard.Starter.Started.front().lock();
    QVERIFY(started);
    QCOMPARE(started->Program, PathToQString(target));
    QVERIFY(test->isVisible());
    // This plays the end of the tested package. The button has to stay until then and disappear
    // afterwards.
    started->End(0);
    QVERIFY(!test->isVisible());
    QTest::mouseClick(wizard.Button("btnAnzeigeExplorer"), Qt::LeftButton);
    QCOMPARE(wizard.Shown, std::vector<fs::path>{target});
    wizard.Picture("creator-result-success.png");

    // "Neu Starten" leads back to the files with everything kept.
    wizard.Next();
    QCOMPARE(wizard.Window->CurrentPage(), int(wsFileSelect));
    QCOMPARE(wizard.Find<QListWidget>("lvFiles")->count(), wizard.Sources.size());
  }

  void signedByPaktonsign() {
    test::TTempDir certs;
    QCOMPARE(test::MakeTestCertificates(certs), std::string());
    // Both paths stand in quotes inside SignCommand, so a blank in the temporary folder's path
    // does not split them into several arguments.
    TWizard wizard("[Settings]\nSign=1\nSignTool=\nSignCommand=--cert \"" + (certs / "signer.pem").string() +
                   "\" --key \"" + (certs / "signer.key").string() + "\"\n");
    const fs::path target = wizard.Sandbox.Root / "ausgabe/signiert.exe";
    wizard.Make(target);
    QVERIFY(wizard.LogLines().contains(QStringLiteral("Signiere Pakton Paket")));
    TProcessOptions verify = Headless();
    // This points the check at the sysconf folder made with the test certificates, so the result
    // does not depend on what the machine has configured.
    verify.Environment.push_back({"PAKTON_SYSCONF_DIR", (certs / "sysconf").string()});
    QCOMPARE(RunProcess({test::ProgramPath("paktonsign").string(), "--verify", target.string()}, verify).ExitCode, 0);
    // Signing changes the finished file, so it must still open and give back its sources.
    ExpectOpens(target, kPassword, wizard.Sandbox.Root / "entpackt");
  }

  void aFailingSigningProgramFailsTheRun() {
    test::TTempDir tools;
    // The script fails with exit code 2, the number the log line below has to repeat. It is
    // started as a program, hence the 0755.
    const fs::path tool = tools.Write("signer", "#!/bin/sh\necho kaputt >&2\nexit 2\n");
    fs::permissions(tool, fs::perms(0755));
    TWizard wizard("[Settings]\nSign=1\nSignTool=" + tool.string() + "\nSignCommand=sign /p Passwort99\n");
    const fs::path target = wizard.Sandbox.Root / "ausgabe/paket.exe";
    // A zip is asked for so that a step after signing exists: neither its log line nor its file
    // may appear once signing has failed.
    wizard.Make(target, "rbZIP");
    const QStringList lines = wizard.LogLines();
    QCOMPARE(lines.front(), QStringLiteral("Paketerstellung fehlerhaft"));
    QVERIFY(lines.contains(QStringLiteral("Fehler: Das Signierprogramm ist mit Fehler 2 beendet worden")));
    // The signing command carries a password, and an error report must not spell it out.
    QVERIFY(!lines.join('\n').contains(QStringLiteral("Passwort99")));
    QVERIFY(!lines.contains(QStringLiteral("Komprimiere Pakton Paket")));
    QCOMPARE(wizard.Boxes.Shown.size(), size_t(1));
    QCOMPARE(wizard.Boxes.Shown.front().Text, QStringLiteral("Fehler beim Erstellen des Pakets!"));
    QVERIFY(!fs::exists(target));
    QVERIFY(!fs::exists(fs::path(target).replace_extension(".zip")));
    QVERIFY(wizard.LocalFile().isEmpty());
    QVERIFY(!wizard.Button("btnFastJump")->isVisible());
    // A run that fails leaves no entry in the usage log; the cancelled run further down is held to
    // the same rule.
    QVERIFY(wizard.UsageLog().empty());
    wizard.Picture("creator-result-failure.png");
  }

  void aCancelledRunEndsWithoutAPackage() {
    TWizard wizard;
    const fs::path target = wizard.Sandbox.Root / "ausgabe/paket.exe";
    wizard.WalkTo(target, "rbZIP", [&] { wizard.TypePassword(QString::fromLatin1(kPassword)); });
    // This starts the run. The test does not wait before it presses "Abbruch", so the button must
    // have changed its text by the time Next returns.
    wizard.Next();
    QPushButton* quit = wizard.Button("btnBeenden");
    QCOMPARE(quit->text(), QStringLiteral("Abbruch"));
    QTest::mouseClick(quit, Qt::LeftButton);
    // The click only asks the run to stop. The files may be checked only after the button shows
    // that it has ended, or they could still be in the making.
    QTRY_COMPARE_WITH_TIMEOUT(wizard.Button("btnWeiter")->text(), QStringLiteral("Neu Starten"), kRunPatience);
    QCOMPARE(wizard.LogLines().front(), QStringLiteral("Paketerstellung abgebrochen"));
    QCOMPARE(quit->text(), QStringLiteral("Beenden"));
    QVERIFY(wizard.Window->isVisible());  // "Abbruch" stopped the run, not the program
    QVERIFY(!fs::exists(target));
    QVERIFY(!fs::exists(fs::path(target).replace_extension(".zip")));
    QVERIFY(wizard.LocalFile().isEmpty());
    QVERIFY(wizard.UsageLog().empty());
  }

  void aLostSourceMakesAPackageWithErrorsAndTheMailGoesOut() {
    TWizard wizard;
    const fs::path recorded = wizard.RecordMail();
    // The sandbox's bin folder goes in front, so its xdg-email is found first, while the old PATH
    // behind it keeps the other programs within reach.
    test::TScopedEnv path("PATH", (wizard.Sandbox.Root / "bin").string() + ":" + std::getenv("PATH"));
    wizard.Mail = [&] {
      QTest::mouseClick(wizard.Find<QCheckBox>("cbSendMail"), Qt::LeftButton, {}, QPoint(5, 5));
      QTest::mouseClick(wizard.Button("btnMailBearbeiten"), Qt::LeftButton);
      // The semicolon separates two recipients, which must arrive as two arguments of the mail
      // program.
      QTest::keyClicks(wizard.Find<QLineEdit>("edtAn"), QStringLiteral("anna@example.org; bob@example.org"));
      QTest::keyClicks(wizard.Find<QLineEdit>("edtCC"), QStringLiteral("carl@example.org"));
      QTest::keyClicks(wizard.Find<QLineEdit>("edtBCC"), QStringLiteral("dora@example.org"));
      test::TypeText(wizard.Find<QLineEdit>("edtBetreff"), QStringLiteral("Ihr Paket für März"));
      test::TypeText(wizard.Find<QPlainTextEdit>("memMailText"), QStringLiteral("Öffnen mit dem Viewer:"));
      // This puts in the placeholder for the viewer, which the finished mail replaces with the two
      // download addresses seen in the expected text.
      QTest::mouseClick(wizard.Button("btnPlatzhalterLvp"), Qt::LeftButton);
      QTest::mouseClick(wizard.Button("btnMailOK"), Qt::LeftButton);
      QCOMPARE(wizard.Find<QLabel>("lblEmpfaenger")->text(), QStringLiteral("JA"));
    };
    const fs::path target = wizard.Sandbox.Root / "ausgabe/paket.exe";
    wizard.WalkTo(target, "rbUnusableExe", [&] { wizard.TypePassword(QString::fromLatin1(kPassword)); });
    // The file goes missing after the wizard has taken it into its list and before the run reads
    // it. The package is still made, but its log must name the file.
    fs::remove(ToPath(wizard.Sources[1]));
    wizard.Finish();
    const QStringList lines = wizard.LogLines();
    QCOMPARE(lines.front(), QStringLiteral("Paketerstellung mit Fehlern beendet"));
    QVERIFY(lines.join('\n').contains(QStringLiteral("daten.bin")));
    const fs::path output = wizard.Sandbox.Root / "ausgabe/paket.qlvp";
    QCOMPARE(wizard.LocalFile(), PathToQString(output));
    // A package announced by mail offers no test.
    QVERIFY(!wizard.Button("btnFastJump")->isVisible());
    QVERIFY(wizard.Boxes.Shown.empty());
    // The mail program writes its record in its own time, and the file may exist before it is
    // filled, so the test first waits for the file and then for an address near its end.
    QTRY_VERIFY(fs::exists(recorded));
    QTRY_VERIFY(ReadWholeFile(recorded).find("anna@example.org") != std::string::npos);
    // The record holds one argument per line, the options first and the recipients last. The body
    // contains a line break of its own and therefore takes two lines, and the attachment is the
    // .qlvp file, not the .exe entered as target.
    const std::string expected =
        "--utf8\n--subject\nIhr Paket für März\n--body\nÖffnen mit dem Viewer: Windows: "
        "https://www.velmora.example/pakton/viewer/windows\nMAC OS X: https://www.velmora.example/pakton/viewer/macos "
        "\n--cc\ncarl@example.org\n--bcc\ndora@example.org\n--attach\n" +
        output.string() + "\nanna@example.org\nbob@example.org\n";
    QCOMPARE(ReadWholeFile(recorded), expected);
    QVERIFY(wizard.UsageLog().find(kPassword) == std::string::npos);
  }

  void withoutAMailProgramTheUserIsTold() {
    TWizard wizard;
    // PATH is reduced to one folder into which the test puts nothing, so no xdg-email can be
    // found, not even one installed on the machine.
    test::TScopedEnv path("PATH", (wizard.Sandbox.Root / "leer").string());
    wizard.Mail = [&] { QTest::mouseClick(wizard.Find<QCheckBox>("cbSendMail"), Qt::LeftButton, {}, QPoint(5, 5)); };
    wizard.Make(wizard.Sandbox.Root / "ausgabe/paket.exe");
    // A missing mail program does not spoil the run: the package counts as finished and the user
    // learns of the mail in a message box.
    QCOMPARE(wizard.LogLines().front(), QStringLiteral("Paketerstellung beendet"));
    QCOMPARE(wizard.Boxes.Shown.size(), size_t(1));
    QVERIFY(wizard.Boxes.Shown.front().Text.startsWith(QStringLiteral("Es wurde kein mapifähiger E-Mail Client gefunden!")));
  }
};

}  // namespace pakton

// The class with Q_OBJECT stands in a .cpp file, so the generated .moc has to be included here,
// after its definition, or the program would not link.
PAKTON_QTEST_MAIN(pakton::CreatorCreationTest)
#include "CreatorCreationTest.moc"
