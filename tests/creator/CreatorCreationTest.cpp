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

#include "CreatorSandbox.h"
#include "GuiTestSupport.h"
#include "TestCertificates.h"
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

namespace {

constexpr int kRunPatience = 300000;  // milliseconds a run may take on a busy machine
constexpr const char* kPassword = "Sommer-Regen-2718";

const std::pair<const char*, std::string> kSources[] = {
    {"quelle/brief.txt", "Sehr geehrte Damen und Herren,\nanbei die Unterlagen.\n"},
    {"quelle/daten.bin", test::PseudoRandomBytes(300000, 11)},
    {"quelle/Übersicht.csv", "a;b;c\n1;2;3\n"},
};

TProcessOptions Headless() {
  return {.Environment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, .Timeout = 300s};
}

}  // namespace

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

class CreatorCreationTest : public QObject {
  Q_OBJECT

  // The package opens unattended with the password and gives back every source.
  static void ExpectOpens(const fs::path& package, const std::string& password, const fs::path& out,
                          std::vector<std::string> viewer = {}) {
    std::vector<std::string> args = std::move(viewer);
    args.insert(args.end(), {package.string(), "/p", password, "/t", out.string()});
    const TProcessResult run = RunProcess(args, Headless());
    QVERIFY2(run.ExitCode == 0, run.Err.c_str());
    for (const auto& [name, bytes] : kSources) {
      const fs::path extracted = out / fs::path(name).filename();
      QVERIFY2(fs::exists(extracted), extracted.c_str());
      QVERIFY2(ReadWholeFile(extracted) == bytes, extracted.c_str());
    }
  }

  static fs::path Unpacked(const fs::path& folder) { return folder / "paket.exe"; }

private slots:
  void outputForms_data() {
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
    const fs::path output = fs::path(target).replace_extension(extension.toStdString());
    QCOMPARE(wizard.LogLines().front(), QStringLiteral("Paketerstellung beendet"));
    QVERIFY(wizard.LogLines().contains(QStringLiteral("Bearbeite: Übersicht.csv")));
    QCOMPARE(wizard.LocalFile(), PathToQString(output));
    QVERIFY(fs::exists(output));
    QCOMPARE(fs::exists(target), extension == ".exe");
    QVERIFY(wizard.Boxes.Shown.empty());
    const fs::path out = wizard.Sandbox.Root / "entpackt", unpacked = wizard.Sandbox.Root / "archiv";
    if (extension == ".exe") {
      ExpectOpens(output, kPassword, out);
    } else if (extension == ".zip") {
      QCOMPARE(RunProcess({"unzip", "-t", output.string()}).ExitCode, 0);
      QCOMPARE(RunProcess({"unzip", "-o", "-d", unpacked.string(), output.string()}).ExitCode, 0);
      ExpectOpens(Unpacked(unpacked), kPassword, out);
    } else if (extension == ".cab") {
      QCOMPARE(RunProcess({"cabextract", "-t", output.string()}).ExitCode, 0);
      QCOMPARE(RunProcess({"cabextract", "-q", "-d", unpacked.string(), output.string()}).ExitCode, 0);
      fs::permissions(Unpacked(unpacked), fs::perms(0755));
      ExpectOpens(Unpacked(unpacked), kPassword, out);
    } else {
      QCOMPARE(ReadWholeFile(output).substr(0, 100), std::string(100, '|'));
      QCOMPARE(fs::status(output).permissions() & fs::perms::all, fs::perms(0644));
      ExpectOpens(output, kPassword, out, {test::ProgramPath("Pakton_Viewer").string()});
    }
    // The usage log names the package, never its password.
    const std::string log = wizard.UsageLog();
    QVERIFY(log.find("Paketname=paket.exe") != std::string::npos);
    QVERIFY(log.find(extension == ".exe" ? "Kompression=Nein" : "Kompression=paket" + extension.toStdString()) !=
            std::string::npos);
    QVERIFY(log.find(kPassword) == std::string::npos);
  }

  // Question, info text and confidential message as typed on their pages are what the
  // package carries and shows.
  void theTextsOfThePagesReachThePackage() {
    TWizard wizard;
    const QString question = QStringLiteral("Sind Sie Anna Müller?");
    const QString message = QStringLiteral("Der Schlüssel liegt unter der Matte.");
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
    const auto key = package.FindMasterKey(kPassword, {});
    QVERIFY(key);
    QCOMPARE(QString::fromStdString(RichTextToPlainText(ReadRtf(package.DecryptMessage(*key)))).trimmed(), message);
    // Kept in the build folder for a person to open in the stub's window.
    const fs::path kept = test::ProgramDir().parent_path() / "screens/texte-paket.exe";
    fs::create_directories(kept.parent_path());
    fs::copy_file(target, kept, fs::copy_options::overwrite_existing);
  }

  void eachPasswordOfAListOpensThePackage() {
    TWizard wizard;
    const std::vector<std::string> passwords{"Erstes-Kennwort-1", "Zweites-Kennwort-2", "Drittes-Kennwort-3"};
    const fs::path list = wizard.Sandbox.Root / "liste.pwl";
    SavePasswordList(list, passwords, false);
    const fs::path target = wizard.Sandbox.Root / "ausgabe/liste.exe";
    wizard.WalkTo(target, "rbBelassen", [&] {
      wizard.Dialogs.Answers.push_back(PathToQString(list));
      QTest::mouseClick(wizard.Button("btnListLoad"), Qt::LeftButton);
      QCOMPARE(wizard.Find<QListWidget>("lbPasswords")->count(), 3);
    });
    wizard.Finish();
    QCOMPARE(wizard.LogLines().front(), QStringLiteral("Paketerstellung beendet"));
    for (size_t k = 0; k < passwords.size(); ++k)
      ExpectOpens(target, passwords[k], wizard.Sandbox.Root / ("aus" + std::to_string(k)));
    const std::string log = wizard.UsageLog();
    QVERIFY(!log.empty());
    for (const std::string& password : passwords) QVERIFY(log.find(password) == std::string::npos);

    // "Testen" runs the package and waits for it; "Anzeige im Dateimanager" shows it.
    QPushButton* test = wizard.Button("btnFastJump");
    QVERIFY(test->isVisible());
    QCOMPARE(test->text(), QStringLiteral("Testen"));
    QTest::mouseClick(test, Qt::LeftButton);
    QCOMPARE(wizard.Starter.Started.size(), size_t(1));
    auto started = wizard.Starter.Started.front().lock();
    QVERIFY(started);
    QCOMPARE(started->Program, PathToQString(target));
    QVERIFY(test->isVisible());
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
    TWizard wizard("[Settings]\nSign=1\nSignTool=\nSignCommand=--cert \"" + (certs / "signer.pem").string() +
                   "\" --key \"" + (certs / "signer.key").string() + "\"\n");
    const fs::path target = wizard.Sandbox.Root / "ausgabe/signiert.exe";
    wizard.Make(target);
    QVERIFY(wizard.LogLines().contains(QStringLiteral("Signiere Pakton Paket")));
    TProcessOptions verify = Headless();
    verify.Environment.push_back({"PAKTON_SYSCONF_DIR", (certs / "sysconf").string()});
    QCOMPARE(RunProcess({test::ProgramPath("paktonsign").string(), "--verify", target.string()}, verify).ExitCode, 0);
    ExpectOpens(target, kPassword, wizard.Sandbox.Root / "entpackt");
  }

  void aFailingSigningProgramFailsTheRun() {
    test::TTempDir tools;
    const fs::path tool = tools.Write("signer", "#!/bin/sh\necho kaputt >&2\nexit 2\n");
    fs::permissions(tool, fs::perms(0755));
    TWizard wizard("[Settings]\nSign=1\nSignTool=" + tool.string() + "\nSignCommand=sign /p Passwort99\n");
    const fs::path target = wizard.Sandbox.Root / "ausgabe/paket.exe";
    wizard.Make(target, "rbZIP");
    const QStringList lines = wizard.LogLines();
    QCOMPARE(lines.front(), QStringLiteral("Paketerstellung fehlerhaft"));
    QVERIFY(lines.contains(QStringLiteral("Fehler: Das Signierprogramm ist mit Fehler 2 beendet worden")));
    QVERIFY(!lines.join('\n').contains(QStringLiteral("Passwort99")));
    QVERIFY(!lines.contains(QStringLiteral("Komprimiere Pakton Paket")));
    QCOMPARE(wizard.Boxes.Shown.size(), size_t(1));
    QCOMPARE(wizard.Boxes.Shown.front().Text, QStringLiteral("Fehler beim Erstellen des Pakets!"));
    QVERIFY(!fs::exists(target));
    QVERIFY(!fs::exists(fs::path(target).replace_extension(".zip")));
    QVERIFY(wizard.LocalFile().isEmpty());
    QVERIFY(!wizard.Button("btnFastJump")->isVisible());
    QVERIFY(wizard.UsageLog().empty());
    wizard.Picture("creator-result-failure.png");
  }

  void aCancelledRunEndsWithoutAPackage() {
    TWizard wizard;
    const fs::path target = wizard.Sandbox.Root / "ausgabe/paket.exe";
    wizard.WalkTo(target, "rbZIP", [&] { wizard.TypePassword(QString::fromLatin1(kPassword)); });
    wizard.Next();
    QPushButton* quit = wizard.Button("btnBeenden");
    QCOMPARE(quit->text(), QStringLiteral("Abbruch"));
    QTest::mouseClick(quit, Qt::LeftButton);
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
    const fs::path fakeBin = wizard.Sandbox.Root / "bin", recorded = wizard.Sandbox.Root / "mail.txt";
    wizard.Sandbox.Root.Write("bin/xdg-email", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + recorded.string() + "\"\n");
    fs::permissions(fakeBin / "xdg-email", fs::perms(0755));
    test::TScopedEnv path("PATH", fakeBin.string() + ":" + std::getenv("PATH"));
    wizard.Mail = [&] {
      QTest::mouseClick(wizard.Find<QCheckBox>("cbSendMail"), Qt::LeftButton, {}, QPoint(5, 5));
      QTest::mouseClick(wizard.Button("btnMailBearbeiten"), Qt::LeftButton);
      QTest::keyClicks(wizard.Find<QLineEdit>("edtAn"), QStringLiteral("anna@example.org; bob@example.org"));
      QTest::keyClicks(wizard.Find<QLineEdit>("edtCC"), QStringLiteral("carl@example.org"));
      QTest::keyClicks(wizard.Find<QLineEdit>("edtBCC"), QStringLiteral("dora@example.org"));
      test::TypeText(wizard.Find<QLineEdit>("edtBetreff"), QStringLiteral("Ihr Paket für März"));
      test::TypeText(wizard.Find<QPlainTextEdit>("memMailText"), QStringLiteral("Öffnen mit dem Viewer:"));
      QTest::mouseClick(wizard.Button("btnPlatzhalterLvp"), Qt::LeftButton);
      QTest::mouseClick(wizard.Button("btnMailOK"), Qt::LeftButton);
      QCOMPARE(wizard.Find<QLabel>("lblEmpfaenger")->text(), QStringLiteral("JA"));
    };
    const fs::path target = wizard.Sandbox.Root / "ausgabe/paket.exe";
    wizard.WalkTo(target, "rbUnusableExe", [&] { wizard.TypePassword(QString::fromLatin1(kPassword)); });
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
    QTRY_VERIFY(fs::exists(recorded));
    QTRY_VERIFY(ReadWholeFile(recorded).find("anna@example.org") != std::string::npos);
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
    test::TScopedEnv path("PATH", (wizard.Sandbox.Root / "leer").string());
    wizard.Mail = [&] { QTest::mouseClick(wizard.Find<QCheckBox>("cbSendMail"), Qt::LeftButton, {}, QPoint(5, 5)); };
    wizard.Make(wizard.Sandbox.Root / "ausgabe/paket.exe");
    QCOMPARE(wizard.LogLines().front(), QStringLiteral("Paketerstellung beendet"));
    QCOMPARE(wizard.Boxes.Shown.size(), size_t(1));
    QVERIFY(wizard.Boxes.Shown.front().Text.startsWith(QStringLiteral("Es wurde kein mapifähiger E-Mail Client gefunden!")));
  }
};

}  // namespace pakton

PAKTON_QTEST_MAIN(pakton::CreatorCreationTest)
#include "CreatorCreationTest.moc"
