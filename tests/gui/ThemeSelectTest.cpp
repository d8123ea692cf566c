// The theme selection dialog, driven as a user drives it, on the offscreen platform.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "doubles/RecordingMessageBoxes.h"
#include "gui/ThemeListDelegate.h"
#include "gui/UThemeSelect.h"
#include "platform/Files.h"

namespace pakton {

namespace {

// The list as one line: "[A] *Ahorn.tsd Alpha.tsd" (* marks the current row).
QString Shown(QListWidget* list) {
  QStringList rows;
  for (int i = 0; i < list->count(); ++i) {
    const QListWidgetItem* item = list->item(i);
    const QString mark = list->currentRow() == i ? QStringLiteral("*") : QString();
    // A header is written without the mark even if it is the current row, so the missing star
    // makes the comparison fail.
    rows << (item->data(trHeader).toBool() ? QStringLiteral("[%1]").arg(item->text()) : mark + item->text());
  }
  return rows.join(QLatin1Char(' '));
}

// Allows each colour channel to be off by 3, because JPEG does not keep colours exactly. Alpha is
// not compared.
bool Near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
}

}  // namespace

// Each test writes theme files into a folder of its own, calls Open, sends mouse and key events to
// the real controls and then reads SelectedTheme, result and the list. Row numbers count headers
// too: with Alpha.tsd and Berg.tsd the rows are 0 [A], 1 Alpha.tsd, 2 [B], 3 Berg.tsd.
class ThemeSelectTest : public QObject {
  Q_OBJECT

private:
  std::unique_ptr<test::TTempDir> FFolder;
  // The dialog keeps using this object after construction, so it is declared before FDialog and
  // outlives it. Tests may queue answers once the dialog is open.
  test::TRecordingMessageBoxes FBoxes;
  std::unique_ptr<TfmThemeSelect> FDialog;

  QString Folder() const { return PathToQString(FFolder->Path()); }
  // The name is read as Latin-1, so pass plain ASCII names.
  QString PathOf(const char* name) const { return Folder() + QLatin1Char('/') + QLatin1String(name); }
  template <class T>
  T* Control(const char* name) const {
    // Finds the control by its object name, so renaming one in the dialog breaks the tests here. A
    // missing control ends the whole run through qFatal, as callers use the pointer unchecked.
    T* control = FDialog->findChild<T*>(QLatin1String(name));
    if (!control) qFatal("no control %s", name);
    return control;
  }
  QListWidget* List() const { return Control<QListWidget>("AdvSearchList1"); }
  QLineEdit* SearchBox() const { return Control<QLineEdit>("SearchBox1"); }

  // Shows the dialog on the folder and waits until its scan has filled the list.
  void Open(bool withDelete = false) {
    // Replaces any earlier dialog, so a test can call Open twice and start afresh on the same
    // folder.
    FDialog = std::make_unique<TfmThemeSelect>(FBoxes);
    FDialog->SetDirectory(Folder());
    FDialog->SetDeleteButtonVisible(withDelete);
    // The spy counts from its construction on; it must exist before show(), or a Filled sent early
    // would be missed and the wait would time out.
    QSignalSpy filled(FDialog.get(), &TfmThemeSelect::Filled);
    FDialog->show();
    QTRY_COMPARE(filled.count(), 1);
  }
  void ClickRow(int row) {
    QListWidget* list = List();
    // The viewport receives the mouse events of a list widget, and visualItemRect is given in its
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
  }
  // Clicks the delete button; when the theme goes, waits until the list is filled again.
  void DeleteSelected(bool refills) {
    // A new spy, so the fill made by Open is not counted.
    QSignalSpy filled(FDialog.get(), &TfmThemeSelect::Filled);
    Control<QToolButton>("btnDeleteTheme")->click();
    if (refills) QTRY_COMPARE(filled.count(), 1);
    else QCOMPARE(filled.count(), 0);
  }

private slots:
  // Qt Test runs init and cleanup around each data row as well, so rows share neither files nor
  // dialog.
  void init() {
    FFolder = std::make_unique<test::TTempDir>();
    // Drops recorded boxes and unused answers, which would otherwise reach the next test.
    FBoxes = {};
  }
  void cleanup() {
    // The dialog goes first, while the folder it works on still exists.
    FDialog.reset();
    FFolder.reset();
  }

  void listsTheNormalThemesOfTheFolder_data() {
    QTest::addColumn<QStringList>("normal");
    QTest::addColumn<QStringList>("web");
    QTest::addColumn<QString>("rows");
    QTest::newRow("A, A and B") << QStringList{"Berg.tsd", "Alpha.tsd", "Ahorn.tsd"} << QStringList{}
                                << "[A] *Ahorn.tsd Alpha.tsd [B] Berg.tsd";
    QTest::newRow("case shares a group") << QStringList{"apfel.tsd", "Anker.tsd", "Äpfel.tsd"} << QStringList{}
                                         << "[A] *Anker.tsd apfel.tsd [Ä] Äpfel.tsd";
    QTest::newRow("web themes left out") << QStringList{"Wald.tsd"} << QStringList{"Web.tsd", "Abend.tsd"}
                                         << "[W] *Wald.tsd";
    QTest::newRow("empty folder") << QStringList{} << QStringList{} << "";
  }
  void listsTheNormalThemesOfTheFolder() {
    QFETCH(QStringList, normal);
    QFETCH(QStringList, web);
    QFETCH(QString, rows);
    // Without a template argument WriteTheme writes a normal theme, the kind the dialog lists.
    for (const QString& name : normal) test::WriteTheme(FFolder->Path(), ToUtf8(name));
    for (const QString& name : web) test::WriteTheme(FFolder->Path(), ToUtf8(name), tmplInternet);
    FFolder->Write("notes.txt", "not a theme");
    FFolder->Write("sub/Tief.tsd", "");  // not recursive
    Open();
    QCOMPARE(Shown(List()), rows);
    // An empty list has no current item, so the expected path is built only when there are normal
    // themes.
    const QString first = normal.isEmpty() ? QString() : PathOf(ToUtf8(List()->currentItem()->text()).c_str());
    QCOMPARE(FDialog->SelectedTheme(), first);
    // Button and preview follow the selection: with nothing listed the button is disabled and the
    // label has no picture.
    QCOMPARE(Control<QPushButton>("btnSelect")->isEnabled(), !normal.isEmpty());
    QCOMPARE(Control<QLabel>("imgPreview")->pixmap().isNull(), normal.isEmpty());
  }

  void filterFollowsTheTypedText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("selected");
    QTest::newRow("two letters of the B theme") << "BE" << "[B] *Berg.tsd" << "1 Treffer" << "Berg.tsd";
    QTest::newRow("letter case ignored") << "be" << "[B] *Berg.tsd" << "1 Treffer" << "Berg.tsd";
    QTest::newRow("anywhere in the name") << "or" << "[A] *Ahorn.tsd" << "1 Treffer" << "Ahorn.tsd";
    // Ahorn.tsd and Alpha.tsd both contain an h and share header A. Alpha.tsd was selected before
    // and still matches, yet the selection moves to the first match.
    QTest::newRow("several groups") << "h" << "[A] *Ahorn.tsd Alpha.tsd" << "2 Treffer" << "Ahorn.tsd";
    QTest::newRow("nothing matches") << "zz" << "" << "0 Treffer" << "";
  }
  void filterFollowsTheTypedText() {
    QFETCH(QString, typed);
    QFETCH(QString, rows);
    QFETCH(QString, count);
    QFETCH(QString, selected);
    for (const char* name : {"Alpha.tsd", "Ahorn.tsd", "Berg.tsd"}) test::WriteTheme(FFolder->Path(), name);
    Open();
    ClickRow(2);  // Alpha, which most filters hide
    // Keys arrive one at a time, so the list is filtered for "B" first and then for "BE".
    QTest::keyClicks(SearchBox(), typed);
    QCOMPARE(Shown(List()), rows);
    QCOMPARE(Control<QLabel>("lblMatches")->text(), count);
    QCOMPARE(FDialog->SelectedTheme(), selected.isEmpty() ? QString() : PathOf(ToUtf8(selected).c_str()));
    QCOMPARE(Control<QPushButton>("btnSelect")->isEnabled(), !selected.isEmpty());

    // Enter takes the selection, or does nothing without one.
    QTest::keyClick(SearchBox(), Qt::Key_Return);
    QCOMPARE(FDialog->isVisible(), selected.isEmpty());
    // Rejected is also the result of a dialog that has not been closed, so the visibility check
    // above is what shows that Enter did nothing.
    QCOMPARE(FDialog->result(), selected.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted));
  }

  void arrowKeysInTheSearchBoxMoveOverHeaders() {
    for (const char* name : {"Alpha.tsd", "Ahorn.tsd", "Berg.tsd", "Buche.tsd"}) test::WriteTheme(FFolder->Path(), name);
    Open();
    // Starts on Ahorn.tsd in row 1: the first key goes to row 2, the second passes the B header in
    // row 3 and lands on row 4.
    QTest::keyClick(SearchBox(), Qt::Key_Down);
    QTest::keyClick(SearchBox(), Qt::Key_Down);
    QCOMPARE(Shown(List()), "[A] Ahorn.tsd Alpha.tsd [B] *Berg.tsd Buche.tsd");
    QTest::keyClick(SearchBox(), Qt::Key_Down);
    QTest::keyClick(SearchBox(), Qt::Key_Down);  // stays on the last
    QCOMPARE(FDialog->SelectedTheme(), PathOf("Buche.tsd"));
    // From row 5 to 4, then over the header to 2.
    QTest::keyClick(SearchBox(), Qt::Key_Up);
    QTest::keyClick(SearchBox(), Qt::Key_Up);
    QCOMPARE(Shown(List()), "[A] Ahorn.tsd *Alpha.tsd [B] Berg.tsd Buche.tsd");
    QTest::keyClick(List(), Qt::Key_Down);  // the list itself moves the same way
    QCOMPARE(FDialog->SelectedTheme(), PathOf("Berg.tsd"));
    // Key_Enter is the keypad key; the filter test covers Key_Return.
    QTest::keyClick(SearchBox(), Qt::Key_Enter);
    QCOMPARE(FDialog->result(), int(QDialog::Accepted));
    QCOMPARE(FDialog->SelectedTheme(), PathOf("Berg.tsd"));
  }

  void clicksSelectAndCloseWithTheTheme() {
    for (const char* name : {"Alpha.tsd", "Berg.tsd"}) test::WriteTheme(FFolder->Path(), name);
    Open();
    ClickRow(0);  // a header: nothing changes
    QCOMPARE(FDialog->SelectedTheme(), PathOf("Alpha.tsd"));
    ClickRow(3);
    QCOMPARE(FDialog->SelectedTheme(), PathOf("Berg.tsd"));
    QListWidget* list = List();
    // Moves the selection back from Berg.tsd, so the double click has to return the theme under
    // the mouse.
    ClickRow(1);  // a double click begins with a click
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    QCOMPARE(FDialog->result(), int(QDialog::Accepted));
    QCOMPARE(FDialog->SelectedTheme(), PathOf("Alpha.tsd"));

    // The double click closed the first dialog; the button is tried on a new one.
    Open();
    ClickRow(3);
    Control<QPushButton>("btnSelect")->click();
    QCOMPARE(FDialog->result(), int(QDialog::Accepted));
    QCOMPARE(FDialog->SelectedTheme(), PathOf("Berg.tsd"));
  }

  void escapeAfterClicksReturnsEmpty_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape") << true;
    QTest::newRow("Abbruch") << false;
  }
  void escapeAfterClicksReturnsEmpty() {
    QFETCH(bool, escape);
    for (const char* name : {"Alpha.tsd", "Berg.tsd"}) test::WriteTheme(FFolder->Path(), name);
    Open();
    ClickRow(3);
    ClickRow(1);
    QTest::keyClicks(SearchBox(), "al");
    // Makes sure there is a selection to discard; otherwise the empty result at the end would
    // prove nothing.
    QVERIFY(!FDialog->SelectedTheme().isEmpty());
    // Escape is sent to the list, not to the dialog: it has to travel up to the parent to close
    // the window.
    if (escape) QTest::keyClick(List(), Qt::Key_Escape);
    else Control<QPushButton>("btnCancel")->click();
    QVERIFY(!FDialog->isVisible());
    QCOMPARE(FDialog->result(), int(QDialog::Rejected));
    QCOMPARE(FDialog->SelectedTheme(), QString());
  }

  void deleteAsksAndRemovesTheThemeAlsoReadOnly() {
    for (const char* name : {"Alpha.tsd", "Berg.tsd"}) test::WriteTheme(FFolder->Path(), name);
    // Pictures belong to a theme by base name. Both must go with it, the one with the upper-case
    // extension too.
    test::WritePicture(FFolder->Path() / "Berg.JPG", Qt::red);
    test::WritePicture(FFolder->Path() / "Berg.bmp", Qt::blue);
    ::chmod((FFolder->Path() / "Berg.tsd").c_str(), 0444);
    Open(true);
    ClickRow(3);
    // Exactly one answer: a second question would throw from the recording boxes.
    FBoxes.Answers = {TAnswer::anYes};
    DeleteSelected(true);
    // Just the question; a read-only file raises neither a second question nor an error box. On
    // POSIX, removing a file depends on the rights of its folder, not on its own mode.
    QCOMPARE(FBoxes.Shown.size(), size_t{1});
    QCOMPARE(FBoxes.Shown[0].Text, QStringLiteral("Sind Sie sicher, dass Sie das ausgewähte Thema löschen möchten?"));
    QCOMPARE(FBoxes.Shown[0].Caption, QStringLiteral("Velmora Pakton"));
    QCOMPARE(FBoxes.Shown[0].Icon, TBoxIcon::biWarning);
    for (const char* gone : {"Berg.tsd", "Berg.JPG", "Berg.bmp"}) QVERIFY(!QFileInfo::exists(PathOf(gone)));
    // Header B disappears with its last theme, and the selection falls to the first one left.
    QCOMPARE(Shown(List()), "[A] *Alpha.tsd");
    QCOMPARE(FDialog->SelectedTheme(), PathOf("Alpha.tsd"));

    // The last theme: nothing is left to return.
    FBoxes.Answers = {TAnswer::anYes};
    DeleteSelected(true);
    QCOMPARE(Shown(List()), "");
    QCOMPARE(FDialog->SelectedTheme(), QString());
    QVERIFY(!Control<QToolButton>("btnDeleteTheme")->isEnabled());
  }

  void deleteThatIsRefusedOrFailsKeepsTheList_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("answered no") << false;
    QTest::newRow("removal fails") << true;
  }
  void deleteThatIsRefusedOrFailsKeepsTheList() {
    QFETCH(bool, confirm);
    for (const char* name : {"Alpha.tsd", "Berg.tsd"}) test::WriteTheme(FFolder->Path(), name);
    Open(true);
    // Reports a failure without touching the file, so the outcome does not depend on the rights of
    // the user running the tests.
    FDialog->SetFileRemover([](const std::filesystem::path&) { return std::make_error_code(std::errc::permission_denied); });
    ClickRow(3);
    FBoxes.Answers = {confirm ? TAnswer::anYes : TAnswer::anNo};
    DeleteSelected(false);
    // A refusal leaves the question alone on record; a confirmed removal that fails adds the error
    // box naming the file.
    QCOMPARE(FBoxes.Shown.size(), confirm ? size_t{2} : size_t{1});
    if (confirm) {
      QCOMPARE(FBoxes.Shown[1].Icon, TBoxIcon::biError);
      QVERIFY(FBoxes.Shown[1].Text.contains(PathOf("Berg.tsd")));
    }
    QVERIFY(QFileInfo::exists(PathOf("Berg.tsd")));
    // The selection stays on Berg.tsd; a refill would have shown up in DeleteSelected.
    QCOMPARE(Shown(List()), "[A] Alpha.tsd [B] *Berg.tsd");
    QCOMPARE(FDialog->SelectedTheme(), PathOf("Berg.tsd"));
  }

  // Damaged, empty and undatable theme files are left out; every other theme is listed.
  void themesThatCannotBeReadAreLeftOut() {
    for (const char* name : {"Alpha.tsd", "Mitte.tsd", "Zebra.tsd", "Alt.tsd"}) test::WriteTheme(FFolder->Path(), name);
    FFolder->Write("Kaputt.tsd", "no theme at all");
    FFolder->Write("Leer.tsd", "");
    const timespec before1980[2] = {{315'000'000, 0}, {315'000'000, 0}};  // December 1979
    // The two times are last access and last modification. Alt.tsd is otherwise a well-formed
    // theme, so its date alone keeps it out of the list.
    QCOMPARE(::utimensat(AT_FDCWD, (FFolder->Path() / "Alt.tsd").c_str(), before1980, 0), 0);
    Open();
    QCOMPARE(Shown(List()), "[A] *Alpha.tsd [M] Mitte.tsd [Z] Zebra.tsd");
  }

  // A theme's own picture, found whatever the case of its extension; without one, the
  // window drawn from the theme, never the picture of the theme selected before.
  void previewShowsThePictureOrTheDrawnWindow() {
    test::WriteTheme(FFolder->Path(), "Alpha.tsd");
    test::WritePicture(FFolder->Path() / "Alpha.JPG", QColor(0xFF, 0x00, 0x00));
    const auto berg = test::WriteTheme(FFolder->Path(), "Berg.tsd");
    // Berg.tsd gets no picture but a caption colour of its own, written back to the same file, so
    // the drawn window can be told from the red picture of Alpha.tsd.
    TSDFThemeEx theme;
    theme.ReadFromFile(berg);
    theme.Layout().lblCaptionBack = RGBColor(0x12, 0x34, 0x56);
    theme.SetUrlText("");
    theme.WriteToFile(berg);
    Open();
    // Fetches the label's picture anew on each call, since a click replaces it.
    const auto preview = [this] { return Control<QLabel>("imgPreview")->pixmap().toImage(); };
    QCOMPARE(preview().size(), QSize(300, 160));
    QVERIFY(Near(preview().pixelColor(150, 80), QColor(0xFF, 0x00, 0x00)));  // after JPEG
    ClickRow(3);
    QCOMPARE(preview().size(), QSize(300, 160));
    // Compared exactly, as the drawn window does not pass through JPEG. A leftover Alpha.JPG would
    // be red here.
    QCOMPARE(preview().pixelColor(150, 3), QColor(0x12, 0x34, 0x56));  // the drawn caption bar
  }
};

}  // namespace pakton

// The class has Q_OBJECT in a .cpp file, so its moc file must be included below, after the
// complete class.
PAKTON_QTEST_MAIN(pakton::ThemeSelectTest)
#include "ThemeSelectTest.moc"
