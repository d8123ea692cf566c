/*
 * The wizard's password page: two fields for one password beside a list of passwords, each with
 * loading, saving, clipboard and generating. An edited field goes through FieldEdited and
 * ShowRating, which refresh the rating, the validity colour and the hint and emit Changed. A
 * chosen list entry goes through EntryChosen instead. If the list has entries, they make the page
 * valid without the fields. FListModified records unsaved list changes and is set by the
 * operations themselves, not by the list widget's signals. Generator settings are read from the
 * session each time they are needed.
 */
#include "creator/PasswordPage.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "creator/NamedControls.h"
#include "creator/PasswordEntry.h"
#include "creator/PasswordListInput.h"
#include "creator/PasswordProposal.h"
#include "creator/PasswordRating.h"
#include "creator/PasswordRatingView.h"
#include "gui/QtConvert.h"
#include "passwords/PasswordLists.h"

namespace pakton {

namespace {

constexpr int kMaxPasswords = static_cast<int>(kPasswordListLimit);
const QString kListFilter = QStringLiteral("Passwortliste(*.pwl)|*.pwl|Alle Dateien (*.*)|*.*");
const QString kKeyFilter = QStringLiteral("Schlüsseldatei(*.waf)|*.waf|Alle Dateien (*.*)|*.*");

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text = {}) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QAction* NewAction(QWidget* parent, const char* name, const char* caption) {
  auto* action = new QAction(QString::fromUtf8(caption), parent);
  action->setObjectName(QString::fromLatin1(name));
  // Adding the action to its parent is what puts it into the list's context menu, because
  // BuildList selects Qt::ActionsContextMenu.
  parent->addAction(action);
  return action;
}

void SetLineColour(QLabel* label, bool good) {
  label->setStyleSheet(QStringLiteral("color: %1;").arg(good ? QStringLiteral("#1a8a1a") : QStringLiteral("#d01010")));
}

}  // namespace

TPasswordPage::TPasswordPage(TCreatorSession& session, TCreatorServices& services, QWidget* parent)
    : QWidget(parent), FSession(session), FServices(services) {
  setObjectName(QStringLiteral("pnlPasswort"));
  auto* layout = new QHBoxLayout(this);
  // Both builders must run before the rest of the constructor, which fills labels, button and list
  // that they create.
  layout->addWidget(BuildFields(), 3);
  layout->addWidget(BuildList(), 2);
  FShownMinLength = Generator().PwdMinLength();
  lblMindestLaenge->setText(QStringLiteral("Mindestlänge %1 Zeichen").arg(FShownMinLength));
  TPasswordFieldRating empty = RatePasswordField({}, Generator());
  // An untouched page gets its own wording in place of the text that the rating gives for an empty
  // field.
  empty.RatingText = "Sie haben kein Passwort angegeben!";
  FRating->Show(empty);
  btnMissing->setText(QString::number(Generator().PwdMinLength()));
  ShowCounters();
  ShowListUse();
}

TPasswordPage::~TPasswordPage() = default;

// The minimum may have changed on the settings tab while the page was away.
void TPasswordPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Without a change nothing is rated again, so merely showing the page neither beeps nor emits
  // Changed.
  if (Generator().PwdMinLength() == FShownMinLength) return;
  FShownMinLength = Generator().PwdMinLength();
  FieldEdited(edtpwd);
}

QWidget* TPasswordPage::BuildFields() {
  auto* box = new QWidget(this);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* fields = new QGridLayout;
  edtpwd = NewLineEdit(box, "edtpwd");
  edtpwd->setToolTip(QStringLiteral("Eingabefeld für das Passwort (Mindestlänge gem. Einstellungen)"));
  edtpwd->setPlaceholderText(QStringLiteral("Verbleibende Anzahl Zeichen"));
  edtpwdverify = NewLineEdit(box, "edtpwdverify");
  edtpwdverify->setToolTip(QStringLiteral("Um Tippfehler zu vermeiden, Passwort erneut eingeben"));
  edtpwdverify->setPlaceholderText(QStringLiteral("< Auf Übereinstimmung achten"));
  btnMissing = NewButton(box, "btnMissing", "");
  btnMissing->setToolTip(
      QStringLiteral("Falls Anforderung erfüllt, wird das Passwort in die Passwortliste eingefügt."));
  // Fixed at the width of four digits, so the fields do not shift while the number on the button
  // changes.
  btnMissing->setFixedWidth(btnMissing->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
  for (QLineEdit* field : {edtpwd, edtpwdverify}) {
    field->setMaxLength(kPasswordFieldLength);
    // The handler gets the field that changed, because ShowRating treats the password field
    // differently from its repetition. It also runs when code sets a new text.
    connect(field, &QLineEdit::textChanged, this, [this, field] { FieldEdited(field); });
  }
  fields->addWidget(new QLabel(QStringLiteral("Passwort:"), box), 0, 0);
  fields->addWidget(edtpwd, 0, 1);
  fields->addWidget(btnMissing, 0, 2);
  fields->addWidget(new QLabel(QStringLiteral("(Wiederholung)"), box), 1, 0);
  fields->addWidget(edtpwdverify, 1, 1);
  layout->addLayout(fields);
  // Return leads from the password to its repetition and from there to ConfirmRequested.
  connect(edtpwd, &QLineEdit::returnPressed, edtpwdverify, qOverload<>(&QWidget::setFocus));
  connect(edtpwdverify, &QLineEdit::returnPressed, this, &TPasswordPage::ConfirmRequested);
  connect(btnMissing, &QPushButton::clicked, this, &TPasswordPage::AddFromField);

  auto* buttons = new QHBoxLayout;
  QPushButton* generate = NewButton(box, "btnGeneratePassword", "Generieren");
  btnMask = NewButton(box, "btnMask", "Maskieren");
  connect(generate, &QPushButton::clicked, this, &TPasswordPage::GenerateIntoFields);
  connect(btnMask, &QPushButton::clicked, this, [this] { SetMasked(!FMasked); });
  QPushButton* settings = NewButton(box, "btnGeneratorSettings", "Passworteigenschaften/-generator");
  connect(settings, &QPushButton::clicked, this, &TPasswordPage::GeneratorSettingsRequested);
  buttons->addWidget(generate);
  buttons->addWidget(btnMask);
  buttons->addStretch(1);
  buttons->addWidget(settings);
  layout->addLayout(buttons);
  auto* keyButtons = new QHBoxLayout;
  QPushButton* load = NewButton(box, "btnKeyLoad", "Laden");
  QPushButton* save = NewButton(box, "btnKeySave", "Speichern");
  QPushButton* paste = NewButton(box, "btnKeyFromClipboard", "Von Zwischenablage");
  QPushButton* copy = NewButton(box, "btnKeyToClipboard", "Nach Zwischenablage");
  connect(load, &QPushButton::clicked, this, &TPasswordPage::LoadKeyFile);
  connect(save, &QPushButton::clicked, this, &TPasswordPage::SaveKeyFile);
  connect(paste, &QPushButton::clicked, this, &TPasswordPage::PasteKey);
  connect(copy, &QPushButton::clicked, this, &TPasswordPage::CopyKey);
  for (QPushButton* button : {load, save, paste, copy}) keyButtons->addWidget(button);
  keyButtons->addStretch(1);
  layout->addLayout(keyButtons);

  lblMindestLaenge = NewLabel(box, "lblMindestLaenge");
  layout->addWidget(lblMindestLaenge);
  lblListeAktiv = NewLabel(box, "lblListeAktiv",
                           QStringLiteral("Die Passwortliste wird verwendet, nicht das eingegebene Passwort."));
  lblListeAktiv->setWordWrap(true);
  layout->addWidget(lblListeAktiv);
  FRating = new TPasswordRatingView(box);
  layout->addWidget(FRating, 1);
  return box;
}

QWidget* TPasswordPage::BuildList() {
  auto* box = new QGroupBox(QStringLiteral("Passwortliste"), this);
  box->setObjectName(QStringLiteral("gbPasswortliste"));
  auto* layout = new QVBoxLayout(box);
  lbPasswords = new QListWidget(box);
  lbPasswords->setObjectName(QStringLiteral("lbPasswords"));
  lbPasswords->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lbPasswords->setContextMenuPolicy(Qt::ActionsContextMenu);
  miRemove = NewAction(lbPasswords, "miPasswoerterEntfernen", "Passwörter entfernen...");
  miReplace = NewAction(lbPasswords, "miPasswoerterErsetzen", "Passwörter ersetzen...");
  auto* separator = new QAction(lbPasswords);
  separator->setSeparator(true);
  lbPasswords->addAction(separator);
  miAdd = NewAction(lbPasswords, "miPasswortHinzufuegen", "Passwort hinzufügen ...");
  connect(miRemove, &QAction::triggered, this, &TPasswordPage::DeleteSelected);
  connect(miReplace, &QAction::triggered, this, &TPasswordPage::ReplaceSelected);
  connect(miAdd, &QAction::triggered, this, &TPasswordPage::AddGenerated);
  // A changed selection updates rating and counters. A changed current row, connected below, needs
  // the counters only.
  connect(lbPasswords, &QListWidget::itemSelectionChanged, this, &TPasswordPage::EntryChosen);
  connect(lbPasswords, &QListWidget::currentRowChanged, this, &TPasswordPage::ShowCounters);
  layout->addWidget(lbPasswords, 1);
  edtSuche = NewLineEdit(box, "edtSuche");
  edtSuche->setPlaceholderText(QStringLiteral("Suchen nach ..."));
  edtSuche->setToolTip(QStringLiteral("Treffer wird in Liste gewählt"));
  // textEdited reports typing only, unlike textChanged, so a text set by code would not start a
  // search.
  connect(edtSuche, &QLineEdit::textEdited, this, &TPasswordPage::Search);
  // The hit colour lasts only while the user is searching; leaving the field or pressing Return
  // makes the border grey again.
  connect(edtSuche, &QLineEdit::editingFinished, this, [this] { SetSearchBorder(QStringLiteral("#a0a0a0")); });
  layout->addWidget(edtSuche);

  lblPasswordListInfo = NewLabel(box, "lblPasswordListInfo");
  lblKeys = NewLabel(box, "lblKeys");
  auto* counters = new QHBoxLayout;
  counters->addWidget(lblPasswordListInfo, 1);
  counters->addWidget(lblKeys);
  layout->addLayout(counters);

  auto* buttons = new QGridLayout;
  QPushButton* load = NewButton(box, "btnListLoad", "Laden");
  QPushButton* save = NewButton(box, "btnListSave", "Speichern");
  QPushButton* generate = NewButton(box, "btnGenerateList", "Generieren");
  QPushButton* copy = NewButton(box, "btnListToClipboard", "Nach Zwischenablage");
  QPushButton* paste = NewButton(box, "btnListFromClipboard", "Von Zwischenablage");
  QPushButton* clear = NewButton(box, "btnClearList", "Liste löschen");
  QPushButton* remove = NewButton(box, "btnDeleteSelection", "Auswahl löschen");
  connect(load, &QPushButton::clicked, this, &TPasswordPage::LoadPasswordList);
  connect(save, &QPushButton::clicked, this, &TPasswordPage::SavePasswordList);
  connect(generate, &QPushButton::clicked, this, &TPasswordPage::GenerateList);
  connect(copy, &QPushButton::clicked, this, &TPasswordPage::CopyList);
  connect(paste, &QPushButton::clicked, this, &TPasswordPage::PasteList);
  connect(clear, &QPushButton::clicked, this, &TPasswordPage::ClearList);
  connect(remove, &QPushButton::clicked, this, &TPasswordPage::DeleteSelected);
  buttons->addWidget(load, 0, 0);
  buttons->addWidget(save, 0, 1);
  buttons->addWidget(generate, 1, 0);
  buttons->addWidget(copy, 1, 1);
  buttons->addWidget(paste, 2, 0);
  buttons->addWidget(clear, 2, 1);
  buttons->addWidget(remove, 3, 1);
  layout->addLayout(buttons);
  return box;
}

// Only the addresses are kept, so both objects must live as long as the page uses them. Without
// this call, Inputs and Sounds make their own on first use.
void TPasswordPage::UseTools(TInputBoxes& inputs, TSounds& sounds) {
  FInputs = &inputs;
  FSounds = &sounds;
}

TInputBoxes& TPasswordPage::Inputs() {
  // Created on first use and kept in FOwnInputs, while FInputs points to whichever object is in
  // force.
  if (!FInputs) {
    FOwnInputs = std::make_unique<TQtInputBoxes>(this);
    FInputs = FOwnInputs.get();
  }
  return *FInputs;
}

TSounds& TPasswordPage::Sounds() {
  if (!FSounds) {
    FOwnSounds = std::make_unique<TQtSounds>();
    FSounds = FOwnSounds.get();
  }
  return *FSounds;
}

const TGeneratorSettings& TPasswordPage::Generator() const { return FSession.Settings().Generator; }

int TPasswordPage::Entries() const { return lbPasswords->count(); }

bool TPasswordPage::IsPasswordValid(int minLength) const {
  // The qualified name is needed, because the member function of the same name hides the free one.
  return pakton::IsPasswordValid(ToUtf8(edtpwd->text()), ToUtf8(edtpwdverify->text()),
                                 static_cast<size_t>(Entries()), minLength);
}

void TPasswordPage::EnterPage() {
  const bool empty = edtpwd->text().isEmpty() && edtpwdverify->text().isEmpty() && Entries() == 0;
  // A password is proposed only on a wholly empty page with Status set, so coming back to the page
  // does not overwrite anything entered earlier.
  const bool generate = empty && Generator().Status;
  if (generate) GenerateIntoFields();
  // After a generated password the save dialog has had its turn instead.
  if (!generate || !Generator().EnforceSaveAs) edtpwd->setFocus();
}

// The list's entries in row order. A password that stands only in the field is not among them;
// Password returns that one.
QStringList TPasswordPage::Passwords() const {
  QStringList passwords;
  for (int row = 0; row < Entries(); ++row) passwords << lbPasswords->item(row)->text();
  return passwords;
}

QString TPasswordPage::Password() const { return edtpwd->text(); }

// Shows the reason itself when no password can be proposed, so callers just stop on an empty
// optional.
std::optional<QString> TPasswordPage::Propose() {
  const TPasswordProposal proposal = ProposePassword(Generator());
  if (!proposal.Message.empty()) {
    FServices.Boxes.Show(ToQString(proposal.Message), kBoxCaption, TBoxIcon::biWarning);
    return std::nullopt;
  }
  return ToQString(proposal.Password);
}

// The rating follows the field being edited; only the password field's button counts.
void TPasswordPage::FieldEdited(QLineEdit* field) {
  const TGeneratorSettings& generator = Generator();
  // Beeps when the rated length equals the minimum: with a minimum of 8 at the eighth character,
  // not at the ninth. Minlen switches this on.
  if (ShowRating(field).Length == generator.PwdMinLength() && generator.Minlen) Sounds().Beep();
}

TPasswordFieldRating TPasswordPage::ShowRating(QLineEdit* field) {
  const TPasswordFieldRating rating = RatePasswordField(ToUtf8(field->text()), Generator());
  // Typing in the repetition leaves the number on the button alone. AddFromField later reads it,
  // so it has to describe the password field.
  if (field == edtpwd) btnMissing->setText(QString::number(rating.Missing));
  lblMindestLaenge->setText(ToQString(rating.MinimumText));
  FRating->Show(rating);
  ShowValidity();
  ShowListUse();
  emit Changed();
  return rating;
}

void TPasswordPage::ShowValidity() {
  const bool valid = IsPasswordValid(Generator().PwdMinLength());
  SetLineColour(lblMindestLaenge, valid);
  // Once when the page becomes valid, not at every key while it stays so.
  if (valid && !FValid && Generator().Equals) Sounds().Beep();
  FValid = valid;
}

void TPasswordPage::SetMasked(bool masked) {
  FMasked = masked;
  for (QLineEdit* field : {edtpwd, edtpwdverify}) field->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
  // The button names what the next click does, not the present state.
  btnMask->setText(masked ? QStringLiteral("Anzeigen") : QStringLiteral("Maskieren"));
}

void TPasswordPage::GenerateIntoFields() {
  const std::optional<QString> password = Propose();
  // Without a proposal both fields keep their text.
  if (!password) return;
  edtpwd->setText(*password);
  edtpwdverify->setText(*password);
  // Setting the repetition last has rated that field, so the rating is brought back to the
  // password field. This also rates a text equal to the old one, for which Qt sends no
  // textChanged.
  FieldEdited(edtpwd);
  // The user has not typed this password and must be able to read it.
  if (FMasked) SetMasked(false);
  if (Generator().EnforceSaveAs) SaveKeyFile();
}

void TPasswordPage::AddFromField() {
  // The caption serves as state: ShowRating writes the number of missing characters there, and "0"
  // means that the field is long enough. The repetition is not compared here.
  if (btnMissing->text() != QStringLiteral("0")) {
    FServices.Boxes.Show(QStringLiteral("Passwortlänge entspricht nicht den Anforderungen"), kBoxCaption,
                         TBoxIcon::biError);
    return;
  }
  if (Entries() >= kMaxPasswords) {
    FServices.Boxes.Show(QStringLiteral("Maximale Anzahl an Listeneinträgen erreicht"), kBoxCaption,
                         TBoxIcon::biError);
    return;
  }
  // An entry already in the list is silently not added again. Case counts, so "abc" and "ABC" can
  // stand side by side.
  if (!lbPasswords->findItems(edtpwd->text(), Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) return;
  AppendAndSelect(edtpwd->text());
  FListModified = true;
}

void TPasswordPage::GenerateList() {
  const std::optional<QString> answer = Inputs().InputText(
      QStringLiteral("Anzahl Schlüssel"), QStringLiteral("Anzahl <= %1").arg(kMaxPasswords), QStringLiteral("10"));
  // A dismissed question counts as 0, like an answer that is not a number, and leaves the old list
  // in place.
  const int count = answer ? PasswordCountFromText(ToUtf8(*answer)) : 0;
  if (count <= 0) return;
  // A trial proposal whose password is thrown away. It must come before the list is cleared, so
  // that unusable settings do not cost the user the old entries.
  if (!Propose()) return;  // the reason is shown once, not per entry
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The new entries replace the old ones, so the count needs no check against what the list
  // already holds.
  lbPasswords->clear();
  for (int entry = 0; entry < count; ++entry) lbPasswords->addItem(ToQString(ProposePassword(Generator()).Password));
  QApplication::restoreOverrideCursor();
  lbPasswords->setCurrentRow(0);
  FListModified = true;  // until it is saved
  ShowCounters();
  ShowListUse();
  emit Changed();
  // Comes last, so the list is complete and marked as changed when the save dialog opens. If the
  // user cancels it, the mark stays.
  if (Generator().EnforceSaveAs) SavePasswordList();
}

void TPasswordPage::AddGenerated() {
  // No message is needed here, as ShowCounters disables the menu item when the list is full.
  if (Entries() >= kMaxPasswords) return;
  const std::optional<QString> password = Propose();
  if (!password) return;
  AppendAndSelect(*password);
  FListModified = true;
}

void TPasswordPage::ReplaceSelected() {
  const QList<QListWidgetItem*> selected = lbPasswords->selectedItems();
  if (selected.isEmpty() || !Ask("Sind Sie sicher, dass Sie ausgewählten Passwörter ersetzten möchten?")) return;
  for (QListWidgetItem* item : selected) {
    const std::optional<QString> password = Propose();
    if (!password) return;
    item->setText(*password);
  }
  FListModified = true;
  // Changing an item's text does not change the selection, so no signal updates the rating; it is
  // done by hand.
  EntryChosen();
}

void TPasswordPage::DeleteSelected() {
  const QList<QListWidgetItem*> selected = lbPasswords->selectedItems();
  if (selected.isEmpty() || !Ask("Sind Sie sicher, dass Sie ausgewählten Passwörter löschen möchten?")) return;
  // Deleting a QListWidgetItem also takes it out of its list, so no separate removal is needed.
  qDeleteAll(selected);
  // An emptied list has nothing left to save and therefore does not count as changed.
  FListModified = Entries() > 0;
  // With no entry left, the rating goes back to the password field.
  if (Entries() == 0) FieldEdited(edtpwd);
  ShowCounters();
  ShowListUse();
  emit Changed();
}

void TPasswordPage::ClearList() {
  if (!Ask("Sind Sie sicher, dass Sie die Passwortliste löschen möchten?")) return;
  lbPasswords->clear();
  FListModified = false;
  // This also updates the hint and emits Changed, through ShowRating, so only the counters remain
  // to be done.
  FieldEdited(edtpwd);
  ShowCounters();
}

bool TPasswordPage::Ask(const char* question) {
  return FServices.Boxes.AskYesNo(QString::fromUtf8(question), kBoxCaption, TBoxIcon::biQuestion);
}

// Checks neither the limit nor duplicates and does not mark the list as changed; the callers do
// what they need of that.
void TPasswordPage::AppendAndSelect(const QString& password) {
  lbPasswords->addItem(password);
  // Drops the earlier selection, so that the new entry is not added to a group on which a later
  // delete or replace would act.
  lbPasswords->clearSelection();
  lbPasswords->setCurrentRow(Entries() - 1);
  ShowListUse();
  emit Changed();
}

std::vector<std::string> TPasswordPage::ListEntries() const {
  std::vector<std::string> entries;
  for (const QString& entry : Passwords()) entries.push_back(ToUtf8(entry));
  return entries;
}

// Leaves FListModified to its callers, because it depends on the source: loading a file and
// applying a job clear it, pasting sets it.
void TPasswordPage::ReplaceList(const std::vector<std::string>& entries) {
  lbPasswords->clear();
  for (const std::string& entry : entries) lbPasswords->addItem(ToQString(entry));
  lbPasswords->setCurrentRow(0);
  // An empty result leaves no entry to rate, so the password field is rated instead.
  if (Entries() == 0) FieldEdited(edtpwd);
  ShowCounters();
  ShowListUse();
  emit Changed();
}

void TPasswordPage::LoadPasswordList() {
  const std::optional<QString> file = FServices.Dialogs.OpenFile(
      QStringLiteral("Passwortliste einlesen"), PathToQString(FSession.Folders().PersonalFolder), kListFilter);
  if (!file || file->isEmpty()) return;
  try {
    // The file is read in full before ReplaceList clears anything, so an exception while reading
    // cannot leave a half-filled list.
    ReplaceList(PasswordListFromFile(ToPath(*file)));
  } catch (const std::exception& error) {
    ShowFileError("Die Datei konnte nicht gelesen werden:", *file, error);
    return;  // the list stays as it was
  }
  FListModified = false;
}

// True only when a file has been written. An empty list, a cancelled dialog and a failed write all
// give false, which DecideListChanges passes on.
bool TPasswordPage::SavePasswordList() {
  if (Entries() == 0) return false;
  // The first dialog starts with "Unbenannt.pwl" in the personal folder, later ones with the file
  // saved last.
  const QString start = FLastPasswordListFile.isEmpty()
                            ? PathToQString(FSession.Folders().PersonalFolder / "Unbenannt.pwl")
                            : FLastPasswordListFile;
  const std::optional<QString> file =
      FServices.Dialogs.SaveFile(QStringLiteral("Passwortliste speichern"), start, kListFilter, QStringLiteral("pwl"));
  if (!file || file->isEmpty()) return false;
  try {
    pakton::SavePasswordList(ToPath(*file), ListEntries(), FSession.Beauty());
  } catch (const std::exception& error) {
    ShowFileError("Die Datei konnte nicht gespeichert werden:", *file, error);
    return false;  // the list stays marked changed
  }
  FLastPasswordListFile = *file;
  FListModified = false;
  return true;
}

// True means that the caller may go on. After "yes" this depends on the saving, so a cancelled
// save dialog holds the caller back just as "cancel" does.
bool TPasswordPage::DecideListChanges() {
  const TAnswer answer = FServices.Boxes.AskYesNoCancel(
      QStringLiteral("Sie haben Änderungen an der Passwortliste vorgenommen!\r\n\r\n"
                     "Möchten Sie die Änderungen jetzt speichern?"),
      kBoxCaption, TBoxIcon::biWarning);
  if (answer == TAnswer::anCancel) return false;
  if (answer == TAnswer::anYes) return SavePasswordList();
  // The entries stay in the list; only the mark goes, so the same changes are not asked about
  // twice.
  FListModified = false;
  return true;
}

void TPasswordPage::CopyList() {
  if (Entries() == 0) return;
  // A copy on the clipboard does not count as saved, so FListModified is left as it is.
  FServices.Clipboard.SetText(ToQString(FormatPasswordList(ListEntries(), FSession.Beauty())));
  FServices.Boxes.Show(QStringLiteral("Schlüssel-Liste in die Zwischenablage eingefügt!"), kBoxCaption,
                       TBoxIcon::biInformation);
}

void TPasswordPage::PasteList() {
  ReplaceList(PasswordListFromText(ToUtf8(FServices.Clipboard.Text())));
  FListModified = true;
}

void TPasswordPage::ApplyJobPasswords(const QString& password, const std::vector<std::string>& list) {
  // A list in the job takes precedence: the single password is then ignored and the fields keep
  // their text.
  if (!list.empty()) {
    ReplaceList(list);
    FListModified = false;
    return;
  }
  edtpwd->setText(password.left(kPasswordFieldLength));
  edtpwdverify->setText(password.left(kPasswordFieldLength));
  // The repetition was set last, so the password field is rated once more to make the display
  // refer to it.
  ShowRating(edtpwd);
}

void TPasswordPage::SetFields(const QString& password) {
  // Text without a key, from a file or the clipboard, must not wipe out what the fields hold.
  if (password.isEmpty()) return;
  // Cut to the length that the fields accept. Both get the same text, so a loaded or pasted key
  // does not have to be repeated by hand.
  edtpwd->setText(password.left(kPasswordFieldLength));
  edtpwdverify->setText(password.left(kPasswordFieldLength));
}

bool TPasswordPage::SaveKeyFile() {
  if (edtpwd->text().isEmpty()) return false;
  const std::optional<QString> file = FServices.Dialogs.SaveFile(
      QStringLiteral("Passwort speichern"), PathToQString(FSession.Folders().PersonalFolder / "Unbenannt.waf"),
      kKeyFilter, QStringLiteral("waf"));
  if (!file || file->isEmpty()) return false;
  try {
    // Only the password field is written. It need not match its repetition or reach the minimum
    // length.
    pakton::SaveKeyFile(ToPath(*file), ToUtf8(edtpwd->text()));
  } catch (const std::exception& error) {
    ShowFileError("Die Datei konnte nicht gespeichert werden:", *file, error);
    return false;
  }
  return true;
}

void TPasswordPage::LoadKeyFile() {
  const std::optional<QString> file = FServices.Dialogs.OpenFile(
      QStringLiteral("Passwort einlesen"), PathToQString(FSession.Folders().PersonalFolder), kKeyFilter);
  if (!file || file->isEmpty()) return;
  try {
    SetFields(ToQString(pakton::LoadKeyFile(ToPath(*file))));
  } catch (const std::exception& error) {
    ShowFileError("Die Datei konnte nicht gelesen werden:", *file, error);
  }
}

void TPasswordPage::ShowFileError(const char* what, const QString& file, const std::exception& error) {
  FServices.Boxes.Show(QString::fromUtf8(what) + QStringLiteral("\n") + file + QStringLiteral("\n\n") +
                           QString::fromUtf8(error.what()),
                       kBoxCaption, TBoxIcon::biError);
}

void TPasswordPage::CopyKey() {
  // The key is copied in marked form; PasteKey takes it out of the clipboard text again through
  // KeyFromText.
  FServices.Clipboard.SetText(ToQString(MarkKey(ToUtf8(edtpwd->text()))));
  FServices.Boxes.Show(QStringLiteral("Schlüssel in die Zwischenablage eingefügt!"), kBoxCaption,
                       TBoxIcon::biInformation);
}

void TPasswordPage::PasteKey() { SetFields(ToQString(KeyFromText(ToUtf8(FServices.Clipboard.Text())))); }

// A chosen entry is rated like a typed password, the gauge always light green.
void TPasswordPage::EntryChosen() {
  ShowCounters();
  QListWidgetItem* current = lbPasswords->currentItem();
  // The current item can be unselected, for example after a search without hits. The rating then
  // stays as it was.
  if (!current || !current->isSelected()) return;
  FRating->Show(RateListEntry(ToUtf8(current->text()), Generator()));
  emit Changed();
}

void TPasswordPage::ShowCounters() {
  // Rows count from 0 and "no current row" is -1, so an empty list shows "0 von 0 - Auswahl: 0".
  lblPasswordListInfo->setText(QStringLiteral("%1 von %2 - Auswahl: %3")
                                   .arg(lbPasswords->currentRow() + 1)
                                   .arg(Entries())
                                   .arg(lbPasswords->selectedItems().size()));
  lblKeys->setText(QStringLiteral("Keys: %1").arg(Entries()));
  // The menu follows the same figures: adding stops at the limit, replacing and removing need a
  // selection. This has to be called after each change of the list that sends no signal.
  miAdd->setEnabled(Entries() < kMaxPasswords);
  miReplace->setEnabled(!lbPasswords->selectedItems().isEmpty());
  miRemove->setEnabled(!lbPasswords->selectedItems().isEmpty());
}

// Every entry holding the text is selected, the last of them becomes the current one.
void TPasswordPage::Search(const QString& text) {
  if (text.isEmpty()) {
    SetSearchBorder(QStringLiteral("#a0a0a0"));
    return;
  }
  // Each setSelected below would otherwise call EntryChosen and rate entries in the middle of the
  // search. The one call at the end makes up for the blocked signals.
  const QSignalBlocker blocker(lbPasswords);
  QListWidgetItem* last = nullptr;
  for (int row = 0; row < Entries(); ++row) {
    QListWidgetItem* item = lbPasswords->item(row);
    const bool hit = item->text().contains(text, Qt::CaseInsensitive);
    // Rows without a hit are deselected, so the selection shows exactly the hits for the present
    // text. "AB" also finds "xaby", as case is ignored.
    item->setSelected(hit);
    if (hit) last = item;
  }
  // NoUpdate moves only the current row. The default would reduce the selection to this one item
  // and lose the other hits.
  if (last) lbPasswords->setCurrentItem(last, QItemSelectionModel::NoUpdate);
  SetSearchBorder(last ? QStringLiteral("#1a8a1a") : QStringLiteral("#d01010"));
  EntryChosen();
}

void TPasswordPage::SetSearchBorder(const QString& colour) {
  edtSuche->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; }").arg(colour));
}

// A list with entries opens the package; a password typed beside it would be ignored.
void TPasswordPage::ShowListUse() { lblListeAktiv->setVisible(Entries() > 0 && !edtpwd->text().isEmpty()); }

}  // namespace pakton
