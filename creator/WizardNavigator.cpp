/*
 * Moves through the six wizard pages according to Facts and decides what the toolbar offers. Next
 * and FastJump change FState and return an action for the caller to carry out; CreationStarted,
 * CreationEnded and TestDone report back and set the button's next role. FRestart makes the last
 * page's button begin again instead of creating another package. The page arithmetic relies on the
 * order of TWizardState.
 */
#include "creator/WizardNavigator.h"

#include <algorithm>

namespace pakton {

namespace {

// Indexed by TWizardState, so the order must match the enum.
constexpr const char* kFastJumpNames[] = {"Dateien", "Thema", "Paketname/E-Mail", "Verschlüsselter Text",
                                          "Passwort", "Erstellen"};

}  // namespace

bool TWizardNavigator::RuleHolds(TWizardState page) const {
  switch (page) {
    case wsFileSelect: return Facts.FilesComplete;
    case wsTheme: return Facts.ThemeLoaded;
    case wsTarget: return Facts.HasTarget || Facts.GenerateName;
    case wsEncryptedMessage: return true;
    case wsPasswort: return Facts.PasswordValid && !Facts.PasswordListChanged;
    case wsFinish: return true;
  }
  return false;
}

bool TWizardNavigator::CanLeavePage(bool silent) {
  if (silent) return RuleHolds(FState);
  // The callback's answer alone decides here; the rule is not checked again.
  if (FState == wsTarget && !Facts.HasTarget) return Facts.GenerateName && OnGenerateTarget && OnGenerateTarget();
  // The callback must also have cleared Facts.PasswordListChanged by the time it returns, because
  // RuleHolds reads it again.
  if (FState == wsPasswort && Facts.PasswordListChanged)
    return OnDecideListChanges && OnDecideListChanges() && RuleHolds(FState);
  return RuleHolds(FState);
}

// A name still to be generated does not count as a target here, so the jump stops at the name
// page, where Next can have it generated.
TWizardState TWizardNavigator::FurthestPage(std::string& name) const {
  TWizardState page = wsFileSelect;
  if (!Facts.FilesComplete) page = wsFileSelect;
  else if (!Facts.ThemeLoaded) page = wsTheme;
  else if (!Facts.HasTarget) page = wsTarget;
  else if (!Facts.PasswordValid) page = wsPasswort;
  else page = wsFinish;
  name = kFastJumpNames[page];
  return page;
}

void TWizardNavigator::GoToNextPage() {
  // The last page wraps to the first, which is how a new start gets back to the beginning.
  FState = FState == wsFinish ? wsFileSelect : static_cast<TWizardState>(FState + 1);
  if (FState == wsPasswort) FFastJumpShown = false;
  if (FState == wsFinish) ResetFastJump();
}

void TWizardNavigator::GoToPreviousPage() {
  if (Facts.DropBusy || Facts.CreationBusy || FState == wsFileSelect) return;
  FState = static_cast<TWizardState>(FState - 1);
  // Coming back to the last page then offers creation again, not a restart.
  FRestart = false;
}

void TWizardNavigator::ResetFastJump() {
  FFastJumpRole = TFastJumpRole::fjMessage;
  FFastJumpShown = false;
}

TWizardAction TWizardNavigator::Next() {
  if (Facts.DropBusy || Facts.CreationBusy) return TWizardAction::waNone;
  if (FState == wsFinish && !FRestart) return TWizardAction::waStartCreation;
  if (FState == wsFinish) {
    FRestart = false;
    ResetFastJump();
  }
  if (CanLeavePage(false)) GoToNextPage();
  return TWizardAction::waNone;
}

TWizardAction TWizardNavigator::FastJump() {
  if (Facts.DropBusy || Facts.CreationBusy) return TWizardAction::waNone;
  if (FFastJumpRole == TFastJumpRole::fjTest) return TWizardAction::waTest;
  std::string name;
  TWizardState furthest = FurthestPage(name);
  // "Nachricht" leads to the message at most and never makes a package on its own.
  if (FFastJumpRole == TFastJumpRole::fjMessage) furthest = std::min(furthest, wsEncryptedMessage);
  // Steps to the page before the goal and leaves it by its rule. With the goal wsPasswort (4) it
  // lands on 3 and moves on to 4; if the rule fails, it stays on the earlier page.
  FState = static_cast<TWizardState>(std::max(0, furthest - 1));
  if (CanLeavePage(true)) GoToNextPage();
  FFastJumpShown = false;
  // Arriving on the last page passes on to Next, so one press can start the creation.
  return FState == wsFinish ? Next() : TWizardAction::waNone;
}

void TWizardNavigator::JobLoaded() {
  FFastJumpRole = TFastJumpRole::fjFurthest;
  FFastJumpShown = true;
}

void TWizardNavigator::JumpTo(TWizardState page) {
  std::string name;
  FState = std::min(page, FurthestPage(name));
}

void TWizardNavigator::CreationStarted() { FFastJumpShown = false; }

void TWizardNavigator::CreationEnded(bool success) {
  // Set after a failure too; going back a page clears it.
  FRestart = true;
  if (success && !Facts.Mailing) {
    FFastJumpRole = TFastJumpRole::fjTest;
    FFastJumpShown = true;
  }
}

void TWizardNavigator::TestDone() { ResetFastJump(); }

TToolbarState TWizardNavigator::Toolbar(bool settingsOpen, bool settingsButtonsShown) const {
  TToolbarState state = StartToolbar(settingsOpen, settingsButtonsShown);
  state.BackEnabled = FState != wsFileSelect;
  state.NextEnabled = RuleHolds(FState);
  if (FState == wsFinish) state.NextCaption = FRestart ? "Neu Starten" : "Fertigstellen";
  state.FastJumpShown = FFastJumpShown;
  switch (FFastJumpRole) {
    case TFastJumpRole::fjMessage:
      state.FastJumpCaption = "Nachricht";
      state.FastJumpHint = "Direkt zur Nachrichteneingabe";
      break;
    case TFastJumpRole::fjFurthest: {
      std::string name;
      // Called for the name only, so the caption follows Facts each time the toolbar is built.
      FurthestPage(name);
      state.FastJumpCaption = name;
      state.FastJumpHint = "Direktsprung";
      break;
    }
    case TFastJumpRole::fjTest:
      state.FastJumpCaption = "Testen";
      state.FastJumpHint = "Paket testen";
      break;
  }
  state.FastJumpEnabled = FFastJumpRole == TFastJumpRole::fjTest || Facts.FilesComplete;
  if (Facts.DropBusy || Facts.CreationBusy) state.QuitCaption = "Abbruch";
  return state;
}

}  // namespace pakton
