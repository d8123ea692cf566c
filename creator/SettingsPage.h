#pragma once
// The settings page: four tabs over the settings of the wizard, shown over the wizard's
// steps until "OK".

#include "creator/CreatorServices.h"
#include "creator/CreatorSession.h"
#include "creator/PageFrame.h"

class QTabWidget;

namespace pakton {

class TAdminTab;
class TCompressionTab;
class TGeneralTab;
class TGeneratorTab;

class TSettingsPage : public TPageFrame {
  Q_OBJECT
public:
  TSettingsPage(TCreatorSession& session, TCreatorServices& services, QWidget* parent = nullptr);

  // Every tab shows the settings as they are now.
  void ShowSettings();
  int CurrentTab() const;
  void SetCurrentTab(int tab);

  TAdminTab* AdminTab() const { return FAdmin; }
  TGeneralTab* GeneralTab() const { return FGeneral; }

private:
  QTabWidget* FTabs;
  TAdminTab* FAdmin;
  TGeneralTab* FGeneral;
  TCompressionTab* FCompression;
  TGeneratorTab* FGenerator;
};

}  // namespace pakton
