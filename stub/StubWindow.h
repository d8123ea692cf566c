#pragma once
// The stub's window: FLTK, borderless with the theme's caption bar, every control placed and
// styled from a TWindowLook. It shows what the controller asks and hands the clicks back to it
// through TStubController.

#include <FL/Fl_Double_Window.H>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StubController.h"
#include "StubView.h"
#include "StubVoice.h"
#include "look/LayoutLook.h"
#include "look/WindowLook.h"
#include "platform/Bytes.h"

class Fl_Box;
class Fl_Image;
class Fl_Input;

namespace pakton {

class TColorButton;
class TCaptionBar;
class TGradientBox;
class TProgressView;
class THintBubble;
class TClickBox;
class TRichTextView;

class TStubWindow : public Fl_Double_Window, public TStubView {
public:
  explicit TStubWindow(const TWindowLook& look);
  ~TStubWindow() override;

  // Without one (theme preview) OK and cancel close the window.
  void SetController(TStubController& controller) { FController = &controller; }
  void SetCaptionBar(const std::string& text, const std::string& url);
  void SetInfoText(const std::string& rtf);  // empty hides the box
  // The info box, which also shows the confidential message.
  TRichTextView& InfoBox() { return *FInfo; }
  void SetHelpAddress(const std::string& address);
  // Hints of the controls, the window title and the dialog titles.
  void SetTexts(const TWindowTexts& texts);
  // The program's name towards the desktop (what a task bar shows for the minimised
  // window) and the caption of message boxes that name none.
  void SetApplicationTitle(const std::string& title);
  // A Windows bitmap; a click opens address unless it is empty.
  void SetLogo(const TBytes& bitmap, const std::string& address);
  // Shows the voice button, which plays the WAVE note.
  void SetVoiceNote(const TBytes& wave);
  // Theme preview: the status line cycles through these texts with a running progress.
  void StartPreview(std::vector<std::string> statusTexts);
  std::string PasswordText() const override;
  // Centred on the screen, above other windows.
  void ShowCentred();
  // Until the last window of the program closes.
  void Run();

  // TStubView
  void ShowBox(const std::string& text, const std::string& caption, TBoxKind kind) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void Beep(bool warning) override;
  void SetTitle(const std::string& title) override;
  void SetStatus(const std::string& text) override;
  void ShowProgress(bool visible) override;
  void SetProgress(int percent) override;
  void SetBusy(bool busy) override;
  void SetTargetFolder(const std::string& folder) override;
  void SetInstallerMode(const std::string& caption) override;
  void SetOKButton(const std::string& caption, const std::string& hint) override;
  void SetCancelButton(const std::string& caption, const std::string& hint) override;
  void ShowMessageView(const std::string& rtf, const std::string& heading) override;
  void FocusPassword() override;
  void ShowReplyMode(const std::string& caption, const std::string& passwordHint) override;
  void ShowHintBubble(THintAnchor anchor) override;
  void SetPassword(const std::string& password) override;
  void FocusOK() override;
  std::string ClipboardText() override;
  std::optional<std::filesystem::path> ChooseKeyFile(const std::string& title, const std::string& filter) override;
  bool RunsWorkAside() const override { return true; }
  void AwaitEvents() override;
  void WakeUp() override;
  void Close() override;

  int handle(int event) override;

protected:
  void draw() override;

private:
  void ApplyLook();
  void PlaceElements();
  void OnOK();
  void OnCancel();
  void OnChooseFolder();
  void OnTogglePassword();
  void SetButtonCaption(TColorButton* button, const std::string& caption, const std::string& hint);
  void OnPathFocused();
  void MoveFocus(bool backwards);
  static void FadeTick(void* self);
  static void PreviewTick(void* self);

  // Hints: the bubble at a control, and the mouse taking the focus along.
  void OnHover(Fl_Widget* widget);
  std::vector<Fl_Widget*> HintControls() const;
  Fl_Widget* HintControlAt(int x, int y) const;
  void ShowHint(Fl_Widget* widget);
  void ShowHintBelow(Fl_Widget* anchor, const std::string& text);
  bool AutoHints() const { return !FLook.Words.NoAutoHelp; }
  static void HintTick(void* self);

  // Replies and key import. Drops of files (ordinary packages only) and pasted clipboard
  // text; -1 for other events.
  int HandleReplyEvent(int event);
  void OnImport();

  TWindowLook FLook;
  TStubController* FController = nullptr;
  std::string FTitle, FApplicationTitle, FCaption, FUrl, FHelpAddress, FStatus;
  std::string FOKCaption, FCancelCaption, FPathLabel, FFolderDialogTitle;
  bool FInstaller = false;
  int FAlpha = 0;
  Fl_Widget* FHovered = nullptr;
  Fl_Widget* FHighlighted = nullptr;  // the focused control that carries a hint
  std::unique_ptr<Fl_Image> FLogoImage;
  std::string FLogoAddress;
  TBytes FWave;
  TVoicePlayer FVoice;
  std::vector<std::string> FPreviewTexts;
  int FPreviewPosition = 0;

  TGradientBox* FGradient;
  TCaptionBar* FCaptionBar;
  TColorButton* FHelpButton;
  TClickBox* FLogo;
  TClickBox* FWaveButton;
  THintBubble* FBubble;
  Fl_Box* FPasswordLabel;
  Fl_Box* FPathLabelBox;
  Fl_Box* FStatusBox;
  TClickBox* FHelpLink;
  Fl_Input* FPassword;
  Fl_Input* FPath;
  TColorButton* FPathButton;
  TColorButton* FPasswordButton;
  TColorButton* FOK;
  TColorButton* FImport;
  TColorButton* FCancel;
  TRichTextView* FInfo;
  TProgressView* FProgress;

  bool FAwaitingPaste = false;  // ClipboardText waits for the clipboard's answer
  std::string FPastedText;
};

}  // namespace pakton
