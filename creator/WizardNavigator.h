#pragma once
// The wizard's page rules: when a page may be left, the furthest page a fast jump reaches,
// the steps forwards and back, and what the toolbar shows (the captions of "Weiter" and of
// the fast-jump button, enabled buttons). The window keeps Facts current and shows
// Toolbar(); nothing here knows a widget.

#include <functional>
#include <string>

#include "creator/WizardPages.h"

namespace pakton {

// What the page rules read.
struct TWizardFacts {
  bool FilesComplete = false;        // files listed, total below the limit
  bool ThemeLoaded = false;
  bool HasTarget = false;            // a package file is named
  bool GenerateName = false;         // "Automatisch generieren"
  bool PasswordValid = false;
  bool PasswordListChanged = false;  // the password list has unsaved changes
  bool DropBusy = false;             // a drop is being resolved
  bool CreationBusy = false;         // a package is being made
  bool Mailing = false;              // the package is sent by mail after making it
};

// The fast-jump button's roles.
enum class TFastJumpRole { fjMessage, fjFurthest, fjTest };

// What a press of "Weiter" or the fast jump asks the window to do besides showing the page.
enum class TWizardAction { waNone, waStartCreation, waTest };

class TWizardNavigator {
public:
  TWizardFacts Facts;
  // Leaving the name page without a target: names one (the window generates it) and
  // returns whether it did.
  std::function<bool()> OnGenerateTarget;
  // Leaving the password page with unsaved list changes: true when the user has decided
  // (saved or dropped them), false to stay.
  std::function<bool()> OnDecideListChanges;

  TWizardState State() const { return FState; }
  // The rule of the current page; silent never asks and never changes anything.
  bool CanLeavePage(bool silent);
  // The first page whose rule fails, or the last page, with its fast-jump name.
  TWizardState FurthestPage(std::string& name) const;

  void GoToNextPage();
  void GoToPreviousPage();

  // "Weiter": the next page, or on the last page the creation or a new start.
  TWizardAction Next();
  // The fast-jump button in its current role.
  TWizardAction FastJump();
  // A job was loaded: the fast jump offers the furthest page.
  void JobLoaded();
  // After a job: straight to a page the rules allow (never beyond the furthest).
  void JumpTo(TWizardState page);
  void CreationStarted();
  void CreationEnded(bool success);
  void TestDone();

  TFastJumpRole FastJumpRole() const { return FFastJumpRole; }
  // The storage place is marked red and blinks while no target is named.
  bool TargetMissing() const { return !Facts.HasTarget; }
  TToolbarState Toolbar(bool settingsOpen, bool settingsButtonsShown) const;

private:
  bool RuleHolds(TWizardState page) const;
  void ResetFastJump();

  TWizardState FState = wsFileSelect;
  bool FRestart = false;  // "Neu Starten" after a run
  TFastJumpRole FFastJumpRole = TFastJumpRole::fjMessage;
  bool FFastJumpShown = false;
};

}  // namespace pakton
