#pragma once
// The password step: one password typed twice, or a list of up to 100 passwords of which
// each opens the package. Rates what is typed or chosen, generates passwords and lists.

#include <QWidget>

#include <memory>

#include "creator/CreatorServices.h"
#include "creator/CreatorSession.h"
#include "creator/PasswordRating.h"
#include "gui/InputBoxes.h"
#include "gui/Sounds.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace pakton {

class TPasswordRatingView;

class TPasswordPage : public QWidget {
  Q_OBJECT
public:
  TPasswordPage(TCreatorSession& session, TCreatorServices& services, QWidget* parent = nullptr);
  ~TPasswordPage() override;

  // The count question and the signal sounds; the page asks and plays through Qt otherwise.
  void UseTools(TInputBoxes& inputs, TSounds& sounds);

  bool IsPasswordValid(int minLength) const;
  // Entering the page: an empty page gets a generated password when the generator is on.
  void EnterPage();
  QStringList Passwords() const;
  // The password of the first field, as typed.
  QString Password() const;
  // A loaded job: a list fills the password list, otherwise its password (or nothing) both fields.
  void ApplyJobPasswords(const QString& password, const std::vector<std::string>& list);
  bool ListModified() const { return FListModified; }
  // The list's save dialog; true when the list was written.
  bool SavePasswordList();
  bool SaveKeyFile();
  // Leaving with unsaved list changes: true once they are saved or dropped, false to stay.
  bool DecideListChanges();

protected:
  void showEvent(QShowEvent* event) override;

signals:
  void Changed();
  // Enter in the repetition field.
  void ConfirmRequested();
  // The generator's settings tab.
  void GeneratorSettingsRequested();

private:
  QWidget* BuildFields();
  QWidget* BuildList();
  TInputBoxes& Inputs();
  TSounds& Sounds();
  const TGeneratorSettings& Generator() const;
  // Empty with the reason shown when the generator cannot make one.
  std::optional<QString> Propose();

  void FieldEdited(QLineEdit* field);
  TPasswordFieldRating ShowRating(QLineEdit* field);
  void ShowValidity();
  void SetMasked(bool masked);
  void GenerateIntoFields();
  void AddFromField();
  void GenerateList();
  void AddGenerated();
  void ReplaceSelected();
  void DeleteSelected();
  void ClearList();
  void AppendAndSelect(const QString& password);
  void ReplaceList(const std::vector<std::string>& entries);
  void LoadPasswordList();
  void CopyList();
  void PasteList();
  void SetFields(const QString& password);
  void LoadKeyFile();
  void ShowFileError(const char* what, const QString& file, const std::exception& error);
  void CopyKey();
  void PasteKey();
  std::vector<std::string> ListEntries() const;
  void EntryChosen();
  void ShowCounters();
  void ShowListUse();
  void Search(const QString& text);
  void SetSearchBorder(const QString& colour);
  bool Ask(const char* question);
  int Entries() const;

  TCreatorSession& FSession;
  TCreatorServices& FServices;
  TInputBoxes* FInputs = nullptr;
  TSounds* FSounds = nullptr;
  std::unique_ptr<TInputBoxes> FOwnInputs;
  std::unique_ptr<TSounds> FOwnSounds;
  bool FMasked = false;
  bool FValid = false;
  bool FListModified = false;
  QString FLastPasswordListFile;
  int FShownMinLength = 0;
  QLineEdit* edtpwd;
  QLineEdit* edtpwdverify;
  QPushButton* btnMissing;
  QPushButton* btnMask;
  QLabel* lblMindestLaenge;
  QLabel* lblListeAktiv;
  TPasswordRatingView* FRating;
  QListWidget* lbPasswords;
  QLineEdit* edtSuche;
  QLabel* lblPasswordListInfo;
  QLabel* lblKeys;
  QAction* miAdd;
  QAction* miReplace;
  QAction* miRemove;
};

}  // namespace pakton
