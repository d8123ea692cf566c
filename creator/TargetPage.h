#pragma once
// The name step, as far as the page rules need it: the package file with its dialog and
// generated names, the storage place that blinks red while no file is named, and whether
// path information is stored.

#include <QWidget>

#include "creator/CreatorServices.h"
#include "creator/CreatorSession.h"
#include "creator/PackageCreation.h"
#include "creator/PackageName.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace pakton {

class TClickableLabel;
class TCloudChoice;
class TMailPanel;

class TTargetPage : public QWidget {
  Q_OBJECT
public:
  TTargetPage(const TCreatorSession& session, TCreatorServices& services, QWidget* parent = nullptr);

  QString Target() const { return FTarget; }
  void SetTarget(const QString& path);
  // A generated name in the central folder that no file has yet.
  void GenerateTarget();
  void ChooseTarget();
  // While no file is named and the page is shown, the storage place blinks.
  void ShowTargetState(bool blinking);

  bool SavePathInfo() const;
  bool RelativePaths() const;

  // "Empfänger öffnen das Paket unter": the stub written in front of the package.
  TRecipientSystem RecipientSystem() const;
  void SetRecipientSystem(TRecipientSystem system);

  // "Kompression / Sonderformat".
  TOutputForm OutputForm() const;
  // "Cloud Upload".
  TCloudChoice* Cloud() const { return FCloud; }
  // The mail's fields when the package is to be sent by mail.
  std::optional<TMailFields> Mail() const;
  // The fields whether or not the package is sent.
  TMailFields MailFields() const;

  // A loaded job's target, path information, output form and mail.
  void ApplyJob(const QString& target, bool savePathInfo, bool relative, TOutputForm output, bool mail,
                const TMailFields& fields);

signals:
  void TargetChanged();
  void RecipientSystemChanged(pakton::TRecipientSystem system);

private:
  QWidget* BuildRecipientSystems();
  QWidget* BuildOutputForms();
  QWidget* BuildMail();
  void PathInfoToggled(bool on);
  void UpdateMailInfo();

  const TCreatorSession& FSession;
  TCreatorServices& FServices;
  TNameDraw FDraw = RandomNameDraw();
  QString FTarget;
  QTimer* FBlink;
  bool FBlinkOn = false;

  TClickableLabel* lblTargetPath;  // "Speicherort"
  TClickableLabel* lblTargetName;
  QPushButton* btnSelectButtonName;
  QPushButton* btnGenerateNewName;
  QCheckBox* cbSavePathInfo;
  QRadioButton* rbRelativ;
  QRadioButton* rbAbsolut;
  QRadioButton* rbEmpfaengerLinux;
  QRadioButton* rbEmpfaengerWindows;
  QRadioButton* rbBelassen;
  QRadioButton* rbZIP;
  QRadioButton* rbcab;
  QRadioButton* rbUnusableExe;
  TCloudChoice* FCloud;
  QCheckBox* cbSendMail;
  QPushButton* btnMailBearbeiten;
  QGroupBox* gbMailInfo;
  QLabel* lblEmpfaenger;
  QLabel* lblBetreff;
  QLabel* lblText;
  TMailPanel* FMailPanel;
};

}  // namespace pakton
