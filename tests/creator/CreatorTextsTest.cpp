// The theme page and the wizard's texts offscreen: the theme editor and the viewer's preview
// running beside the wizard, the question's limit, the info text edited in the modal
// editor, the confidential message, the editor's save questions, and the voice note
// recorded from a microphone double that delivers a synthetic tone.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>

#include "CreatorSandbox.h"
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "creator/FastRichEdit.h"
#include "creator/InfoTextTab.h"
#include "creator/MessagePage.h"
#include "creator/QuestionTab.h"
#include "creator/RichEditArea.h"
#include "creator/ThemePage.h"
#include "creator/UVMSelfdecryptor.h"
#include "creator/VoiceNoteTab.h"
#include "documents/RichText.h"
#include "documents/RtfReader.h"
#include "doubles/FakeProcessStarter.h"
#include "doubles/MemoryClipboard.h"
#include "doubles/RecordingColorDialogs.h"
#include "doubles/RecordingFileDialogs.h"
#include "doubles/RecordingMessageBoxes.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace pakton {

namespace fs = std::filesystem;

namespace {

// A microphone that records what the test hands it.
class TToneRecorder final : public TAudioRecorder {
public:
  // A refusal returns before Format and Running are touched, so the recorder still looks stopped
  // and the caller gets the reason through error. A successful start stores the format, which
  // Deliver needs to compute its samples.
  bool Start(const TWaveFormat& format, QString& error) override {
    if (Refuse) {
      error = QStringLiteral("Kein Aufnahmegerät");
      return false;
    }
    Format = format;
    Running = true;
    return true;
  }
  void Stop() override { Running = false; }
  void SetPaused(bool paused) override { FPaused = paused; }
  bool Paused() const override { return FPaused; }

  // seconds of a 440 Hz sine in the format recording started with, in blocks of 0.1 s.
  void Deliver(double seconds) {
    // At 22050 Hz, 2.0 seconds give 44100 frames and 0.5 seconds give 11025; a fraction of a frame
    // is dropped.
    const int frames = static_cast<int>(Format.SampleRate * seconds);
    QByteArray block;
    for (int frame = 0; frame < frames; ++frame) {
      // Written carries the phase over from earlier calls, so two deliveries in a row join into
      // one unbroken sine. The peak of 12000 stays well inside the 16-bit range, so the cast below
      // cannot overflow.
      const double value = std::sin(2 * M_PI * 440 * (Written + frame) / Format.SampleRate);
      const auto sample = static_cast<int16_t>(value * 12000);
      for (int channel = 0; channel < Format.Channels; ++channel) {
        // Samples go out as 16-bit values with the low byte first, the order PCM wave data uses.
        // The same sample is repeated for each channel, which interleaves the channels frame by
        // frame.
        block.append(static_cast<char>(sample & 0xFF));
        block.append(static_cast<char>(sample >> 8 & 0xFF));
      }
      // At 22050 Hz a block holds 2205 frames, so two seconds arrive in 20 calls. The second
      // condition sends the rest when the length is no multiple of a tenth. The rate must be at
      // least 10, or the division by ten yields zero and the remainder is undefined.
      if ((frame + 1) % (Format.SampleRate / 10) == 0 || frame + 1 == frames) {
        // OnData may be unset, as it is once ~TTexts has cleared it; the block is then dropped,
        // while the frames still count in Written.
        if (OnData) OnData(block);
        block.clear();
      }
    }
    // Advanced after the loop because the loop adds its own frame index to Written; counting
    // inside it would advance the phase twice.
    Written += frames;
  }

  TWaveFormat Format;
  bool Running = false;
  bool Refuse = false;
  int Written = 0;

private:
  bool FPaused = false;
};

// Accepts each request without making a sound and reports that nothing is playing, so the voice
// note tests need no audio output.
class TSilentPlayer final : public TAudioPlayer {
public:
  void Play(const QString&) override {}
  void Stop() override {}
  void SetPaused(bool) override {}
  bool Paused() const override { return false; }
  bool Active() const override { return false; }
};

}  // namespace

// A wizard in its own sandbox with doubles for its services. The member order matters: members are
// initialised from top to bottom, so Services can take the doubles above it and Window, which
// needs Services and Sandbox, comes last. Destruction runs the other way, so the window goes while
// the doubles still exist.
struct TTexts {
  TTexts() : Window(Services, Sandbox.Environment(false)) {
    Window.Start({}, PathToQString(Sandbox.Home));
    Window.show();
  }
  // The body of a destructor runs before the members are destroyed, so the recorder can no longer
  // call back while the window is being torn down.
  ~TTexts() {
    Services.Recorder->OnData = nullptr;
    Services.Recorder->OnError = nullptr;
  }

  template <class T>
  T* Find(const char* name) const {
    // The search covers nested children. qFatal aborts the test program at a wrong name, so
    // callers use the pointer without checking it.
    T* found = Window.findChild<T*>(QString::fromLatin1(name));
    if (!found) qFatal("no control %s", name);
    return found;
  }
  TVoiceNoteTab* Voice() const { return Window.ThemePage()->VoiceNote(); }
  // QPushButton::click() does nothing on a disabled button, so a control that is wrongly disabled
  // shows up in the checks that follow the click.
  void Click(const char* button) const { Find<QPushButton>(button)->click(); }
  // The editor the page opened as a dialog, once it shows.
  static TfastRichEdit* OpenEditor() {
    // The editor inside the message page is a child widget and not a window of its own, so it does
    // not turn up in this list; the dialog does.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* editor = qobject_cast<TfastRichEdit*>(widget); editor && editor->isVisible()) return editor;
    return nullptr;
  }

  test::TCreatorSandbox Sandbox{test::ProgramDir()};
  test::TRecordingMessageBoxes Boxes;
  test::TRecordingFileDialogs Dialogs;
  test::TMemoryClipboard Clipboard;
  std::shared_ptr<TToneRecorder> Recorder = std::make_shared<TToneRecorder>();
  std::shared_ptr<test::TFakeProcessStarter> Starter = std::make_shared<test::TFakeProcessStarter>();
  QString ChosenTheme;  // what the theme selection answers
  // The lambda runs at once, during member initialisation. ChooseTheme keeps this and reads
  // ChosenTheme when it is called, so a test can set the answer after the window has started.
  TCreatorServices Services = [this] {
    TCreatorServices services{Boxes, Dialogs, Clipboard, THelpOpener({}, [](const QUrl&) { return true; }),
                              [](QWidget*, const QString&) { return QString(); }};
    services.Recorder = Recorder;
    services.Player = std::make_shared<TSilentPlayer>();
    services.Colors = std::make_shared<test::TRecordingColorDialogs>();
    services.Processes = Starter;
    services.ChooseTheme = [this](QWidget*, const QString&) { return ChosenTheme; };
    return services;
  }();
  TfmMain Window;
};

// Qt Test runs the private slots as test cases. Each one builds its own TTexts, so no window,
// sandbox or recorded call carries over to the next.
class CreatorTextsTest : public QObject {
  Q_OBJECT

private slots:
  void theThemeEditorRunsBesideTheWizardAndASavedThemeIsReadAgain() {
    TTexts texts;
    const fs::path theme = test::TCreatorSandbox::WriteTheme(texts.Sandbox.Root / "eigene", "Hausfarben");
    texts.ChosenTheme = PathToQString(theme);
    texts.Click("btnThemaLaden");
    auto* name = texts.Window.ThemePage()->findChild<QLabel*>(QStringLiteral("lblThemeName"));
    QVERIFY(name);
    QCOMPARE(name->text(), QStringLiteral("Hausfarben"));
    // The order counts: the round with code 0 expects the old name although the file already says
    // "Verworfen". After the round with code 5 the label would show the new name, and that
    // expectation would fail.
    for (const int exitCode : {0, 5}) {
      texts.Window.ThemePage()->StartThemeEditor();
      // lock() takes shared hold of the process started last, so it stays valid here even if the
      // wizard lets go of it when it ends.
      const auto editor = texts.Starter->Started.back().lock();
      QVERIFY(editor);
      QVERIFY(editor->Program.endsWith(QStringLiteral("/VMPEditor")));
      QCOMPARE(editor->Arguments, QStringList{PathToQString(theme)});
      QVERIFY(!texts.Window.isEnabled());  // waiting, but painting: no nested loop runs here
      // The test plays the editor's part: it reads the theme, changes the name and writes it back
      // to the same path before the process ends.
      TSDFThemeEx changed;
      changed.ReadFromFile(theme);
      changed.SetThemeName(exitCode == 5 ? "Neue Hausfarben" : "Verworfen");
      changed.WriteToFile(theme);
      editor->End(exitCode);
      QVERIFY(texts.Window.isEnabled());
      // Only exit code 5 says the theme was saved.
      QCOMPARE(name->text(), exitCode == 5 ? QStringLiteral("Neue Hausfarben") : QStringLiteral("Hausfarben"));
    }
  }

  void theViewerPreviewEndsWhenTheUserClicksIntoTheWizard() {
    TTexts texts;
    const fs::path theme = test::TCreatorSandbox::WriteTheme(texts.Sandbox.Root / "eigene", "Vorschau");
    texts.ChosenTheme = PathToQString(theme);
    texts.Click("btnThemaLaden");
    texts.Click("btnThemenVorschau");
    // The handle is taken before the click, so Terminated can still be read after the wizard has
    // ended the preview.
    const auto viewer = texts.Starter->Started.back().lock();
    QVERIFY(viewer);
    QVERIFY(viewer->Program.endsWith(QStringLiteral("/Pakton_Viewer")));
    QCOMPARE(viewer->Arguments, (QStringList{QStringLiteral("/th"), PathToQString(theme)}));
    QVERIFY(!viewer->Terminated);
    QTest::mouseClick(texts.Find<QPlainTextEdit>("memAbfrage"), Qt::LeftButton);
    QVERIFY(viewer->Terminated);
  }

  void theQuestionKeepsItsFirst256Characters() {
    TTexts texts;
    auto* field = texts.Find<QPlainTextEdit>("memAbfrage");
    QTest::keyClicks(field, QString(300, QLatin1Char('x')));
    QCOMPARE(field->toPlainText().size(), 256);
    QCOMPARE(texts.Window.ThemePage()->Question()->Counter()->text(),
             QStringLiteral("Noch 0 Zeichen verfügbar"));
    // Pasted text beyond the limit is cut where it went in; the start stays.
    field->clear();
    // "Anfang " and 300 letters make 307 characters; 51 are cut, which leaves the 7 leading
    // characters and 249 times "y".
    field->insertPlainText(QStringLiteral("Anfang ") + QString(300, QLatin1Char('y')));
    QCOMPARE(field->toPlainText().size(), 256);
    QVERIFY(field->toPlainText().startsWith(QStringLiteral("Anfang ")));
    QCOMPARE(texts.Window.CreationInputs().Question.size(), 256u);
  }

  void aBlankMessageStaysOutOfThePackage() {
    TTexts texts;
    auto* editor = texts.Window.MessagePage()->findChild<TfastRichEdit*>();
    QVERIFY(editor);
    // Spaces, a tab and a line break put characters into the document but no visible text, so the
    // message must still count as absent.
    QTest::keyClicks(editor->Editor(), QStringLiteral("   "));
    QTest::keyClick(editor->Editor(), Qt::Key_Tab);
    QTest::keyClick(editor->Editor(), Qt::Key_Return);
    QVERIFY(!texts.Window.MessagePage()->MessageRtf());
    QVERIFY(texts.Window.CreationInputs().MessageRtf.empty());
    // QTest::keyClicks passes Latin-1 characters, which include neither the euro sign nor Greek
    // letters, hence the helper. The check reads the RTF back, so both must survive writing and
    // parsing; trimmed() removes the blanks typed before.
    test::TypeText(editor->Editor(), QStringLiteral("Geheim: 20 € für Ωμέγα"));
    const auto message = texts.Window.MessagePage()->MessageRtf();
    QVERIFY(message);
    QCOMPARE(QString::fromStdString(RichTextToPlainText(ReadRtf(*message))).trimmed(),
             QStringLiteral("Geheim: 20 € für Ωμέγα"));
    QVERIFY(texts.Dialogs.Calls.empty());  // nothing written to disk on the way
  }

  void theInfoTextIsTakenFromTheModalEditorOnApply() {
    TTexts texts;
    bool typed = false;
    // The click below does not return until the modal editor closes, so the script is queued first
    // and runs in the dialog's own event loop.
    QTimer::singleShot(0, [&] {
      TfastRichEdit* editor = TTexts::OpenEditor();
      QVERIFY(editor);
      QTest::keyClicks(editor->Editor(), QStringLiteral("Bitte lesen: www.example.org"));
      // A failed QVERIFY in the lambda leaves just the lambda. The flag proves to the test itself
      // that the editor was found and typed into.
      typed = true;
      editor->Apply();  // "Übernehmen" takes the text without asking to save it
    });
    texts.Click("btnTextBearbeiten");
    QVERIFY(typed);
    QVERIFY(texts.Boxes.Shown.empty());
    QVERIFY(texts.Dialogs.Calls.empty());
    const TRichText info = ReadRtf(texts.Window.CreationInputs().InfoTextRtf);
    QCOMPARE(QString::fromStdString(RichTextToPlainText(info)).trimmed(), QStringLiteral("Bitte lesen: www.example.org"));
    QCOMPARE(texts.Find<TRichEditArea>("redtInfo")->toPlainText(), QStringLiteral("Bitte lesen: www.example.org"));
  }

  void cancellingChangedTextAsksSaveDiscardOrStay() {
    TTexts texts;
    bool asked = false;
    QTimer::singleShot(0, [&] {
      TfastRichEdit* editor = TTexts::OpenEditor();
      QVERIFY(editor);
      QTest::keyClicks(editor->Editor(), QStringLiteral("Entwurf"));
      // The answers are used in order: the first Cancel() gets anCancel, the second anNo, which
      // makes the two boxes counted below.
      texts.Boxes.Answers = {TAnswer::anCancel, TAnswer::anNo};
      editor->Cancel();
      QVERIFY(editor->isVisible());  // "Abbrechen": the editor stays with its text
      editor->Cancel();              // "Nein": the text is dropped
      asked = true;
    });
    texts.Click("btnTextBearbeiten");
    QVERIFY(asked);
    QCOMPARE(texts.Boxes.Shown.size(), 2u);
    QVERIFY(texts.Window.CreationInputs().InfoTextRtf.empty());
  }

  void savingTheConfidentialMessageWarnsFirst() {
    TTexts texts;
    auto* editor = texts.Window.MessagePage()->findChild<TfastRichEdit*>();
    QTest::keyClicks(editor->Editor(), QStringLiteral("Geheim"));
    texts.Boxes.Answers = {TAnswer::anNo};
    QVERIFY(!editor->Save());
    QVERIFY(texts.Dialogs.Calls.empty());  // refused at the warning: no file dialog at all
    const fs::path clear = texts.Sandbox.Root / "klartext.rtf";
    texts.Boxes.Answers = {TAnswer::anYes};
    texts.Dialogs.Answers = {PathToQString(clear)};
    QVERIFY(editor->Save());
    QCOMPARE(texts.Dialogs.Calls.back().Title, QStringLiteral("Unverschlüsselt speichern unter..."));
    // RTF keeps plain ASCII letters as they are, so finding the word in the raw bytes shows that
    // the file is readable without decryption.
    QVERIFY(ReadWholeFile(clear).find("Geheim") != std::string::npos);
  }

  void twoSecondsOfAToneBecomeAWaveFileOfThatLength() {
    TTexts texts;
    const fs::path note = texts.Sandbox.Root / "notiz.wav";
    texts.Voice()->SetVoiceFile(PathToQString(note));
    QCOMPARE(texts.Find<QComboBox>("cbWaveFormat")->currentText(), QStringLiteral("22.050 kHz; 16 Bit; Mono"));
    texts.Click("btnRecord");
    QVERIFY(texts.Recorder->Running);
    texts.Recorder->Deliver(2.0);
    QCOMPARE(texts.Voice()->findChild<QLabel*>(QStringLiteral("lblPosition"))->text(), QStringLiteral("2.00"));
    texts.Click("btnStop");
    QVERIFY(!texts.Recorder->Running);
    // A 44-byte header plus 2 seconds of 22050 frames at 2 bytes each: 88244 bytes.
    QCOMPARE(fs::file_size(note), 44u + 2 * 22050 * 2);
    // Read back by a reader that did not write it.
    const TProcessResult read = RunProcess(
        {"python3", "-c",
         "import sys, wave\nw = wave.open(sys.argv[1])\n"
         "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())",
         note.string()});
    QVERIFY2(read.ExitCode == 0, read.Err.c_str());
    QCOMPARE(QString::fromStdString(read.Out).trimmed(), QStringLiteral("1 2 22050 44100"));
    QCOMPARE(texts.Window.CreationInputs().WaveFile, note.string());
  }

  void aFailingMicrophoneLeavesTheEarlierNote() {
    TTexts texts;
    const fs::path note = texts.Sandbox.Root / "notiz.wav";
    // The content is no wave data, just a marker that lets the later comparisons notice a single
    // changed byte.
    WriteWholeFile(note, "frühere Aufnahme");
    texts.Voice()->SetVoiceFile(PathToQString(note));
    texts.Boxes.Answers = {TAnswer::anNo};  // not overwritten: nothing starts
    texts.Click("btnRecord");
    QVERIFY(!texts.Recorder->Running);
    texts.Boxes.Answers = {TAnswer::anYes};
    texts.Click("btnRecord");
    texts.Recorder->Deliver(0.5);
    // The device fails after half a second has been delivered, so the recording is under way when
    // the error arrives.
    texts.Recorder->OnError(QStringLiteral("Gerät entfernt"));
    QCOMPARE(ReadWholeFile(note), std::string("frühere Aufnahme"));
    QCOMPARE(texts.Boxes.Shown.back().Icon, TBoxIcon::biWarning);
    // The note lies directly in the sandbox root, so a flat listing is enough to find a leftover
    // hidden file whose name begins with that of the note.
    for (const auto& entry : fs::directory_iterator(texts.Sandbox.Root.Path()))
      QVERIFY2(!entry.path().filename().string().starts_with(".notiz.wav"), entry.path().c_str());
    // A device that cannot record says so and points at the microphone.
    texts.Recorder->Refuse = true;
    // The earlier note still exists, so the question about overwriting needs its answer again
    // before the device gets the chance to refuse.
    texts.Boxes.Answers = {TAnswer::anYes};
    texts.Click("btnRecord");
    QVERIFY(texts.Boxes.Shown.back().Text.contains(QStringLiteral("Mikrofon")));
    QCOMPARE(ReadWholeFile(note), std::string("frühere Aufnahme"));
  }
};

}  // namespace pakton

PAKTON_QTEST_MAIN(pakton::CreatorTextsTest)
#include "CreatorTextsTest.moc"
