/*
 * Builds the four settings tabs over one shared session and one set of services, and passes
 * ShowSettings on to each of them. The page keeps no settings of its own.
 */
#include "creator/SettingsPage.h"

#include <QFrame>
#include <QTabWidget>
#include <QVBoxLayout>

#include "creator/AdminTab.h"
#include "creator/CompressionTab.h"
#include "creator/GeneralTab.h"
#include "creator/GeneratorTab.h"

namespace pakton {

TSettingsPage::TSettingsPage(TCreatorSession& session, TCreatorServices& services, QWidget* parent)
    : TPageFrame(kPages[kSettingsPage], parent) {
  auto* layout = new QVBoxLayout(Panel());
  FTabs = new QTabWidget(Panel());
  FTabs->setObjectName(QStringLiteral("pcEinstellungen"));
  layout->addWidget(FTabs);
  // In the order of the help contexts 400, 410, 420, 430.
  FAdmin = new TAdminTab(session, services, FTabs);
  FGeneral = new TGeneralTab(session, services, FTabs);
  FCompression = new TCompressionTab(session, services, FTabs);
  FGenerator = new TGeneratorTab(session, services, FTabs);
  // The order of these calls fixes the numbers used by CurrentTab and SetCurrentTab: 0 is
  // "Administrator", 3 the password generator.
  FTabs->addTab(FAdmin, QStringLiteral("Administrator"));
  FTabs->addTab(FGeneral, QStringLiteral("Allgemeines"));
  FTabs->addTab(FCompression, QStringLiteral("Kompression, Signatur, Cloud"));
  FTabs->addTab(FGenerator, QStringLiteral("Passworteigenschaften/-generator"));
}

void TSettingsPage::ShowSettings() {
  FAdmin->ShowSettings();
  FGeneral->ShowSettings();
  FCompression->ShowSettings();
  FGenerator->ShowSettings();
}

int TSettingsPage::CurrentTab() const { return FTabs->currentIndex(); }

void TSettingsPage::SetCurrentTab(int tab) { FTabs->setCurrentIndex(tab); }

}  // namespace pakton
