#pragma once
// The stub's window on Windows: borderless with the theme's caption bar, every control placed
// and styled from a TWindowLook, the info text in a RichEdit control. It shows what the
// controller asks and hands the clicks back to it through TStubController.

#include <windows.h>
#include <richedit.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "StubController.h"
#include "StubView.h"
#include "WinColorButton.h"
#include "look/LayoutLook.h"
#include "look/WindowLook.h"
#include "platform/Bytes.h"

namespace pakton {

class TWinStubWindow final : public TStubView {
public:
  explicit TWinStubWindow(const TWindowLook& look);
  ~TWinStubWindow() override;
  TWinStubWindow(const TWinStubWindow&) = delete;
  TWinStubWindow& operator=(const TWinStubWindow&) = delete;

  // Without one (theme preview) OK and cancel close the window.
  void SetController(TStubController& controller) { FController = &controller; }
  void SetCaptionBar(const std::string& text, const std::string& url);
  void SetInfoText(const std::string& rtf);  // empty hides the box
  void SetHelpAddress(const std::string& address);
  void SetTexts(const TWindowTexts& texts);
  // The caption of message boxes that name none.
  void SetApplicationTitle(const std::string& title) { FApplicationTitle = title; }
  // A Windows bitmap; a click opens address unless it is empty.
  void SetLogo(const TBytes& bitmap, const std::string& address);
  // Shows the voice button, which plays the WAVE note.
  void SetVoiceNote(const TBytes& wave);
  // Theme preview: the status line cycles through these texts with a running progress.
  void StartPreview(std::vector<std::string> statusTexts);
  // Centred on the screen, above other windows, fading in.
  void ShowCentred();
  // Handles the window's messages until it is closed.
  void Run();
  HWND Handle() const { return FWindow; }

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
  std::string PasswordText() const override;
  void SetPassword(const std::string& password) override;
  void FocusOK() override;
  std::string ClipboardText() override;
  std::optional<std::filesystem::path> ChooseKeyFile(const std::string& title, const std::string& filter) override;
  bool RunsWorkAside() const override { return true; }
  void AwaitEvents() override;
  void WakeUp() override;
  void Close() override;

private:
  enum TButtonIndex { biOK, biCancel, biPath, biPassword, biImport, biHelp, biCount };
  struct TLabel {
    TLabelLook Look;
    HFONT Font = nullptr;
    bool Shown = true;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleControl(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
  // Keys the window takes before the focused control: Enter in the password field, Escape.
  bool PreTranslate(MSG& message);
  void Pump();

  void CreateControls();
  HWND CreateButton(TButtonIndex index, const TButtonLook& look);
  HWND CreateEdit(const TEditLook& look, DWORD style);
  HFONT MakeFont(const TFontLook& look);
  void Place(HWND control, const TRect& rect);
  void Paint(HDC dc);
  void PaintLabel(HDC dc, const TLabel& label);
  void PaintLogo(HDC dc);
  void PaintSpeaker(HDC dc);
  RECT ScreenRect(const TRect& rect) const;
  RECT CaptionRect() const;
  void Invalidate(const TRect& rect);
  void SetHint(HWND control, const std::string& hint);
  void SetLabelText(TLabel& label, const std::string& text);

  void OnCommand(int id);
  void OnOK();
  void OnCancel();
  void OnChooseFolder();
  void OnTogglePassword();
  void OnCaptionPressed();
  void OnClick(POINT point);
  void OnLink(const ENLINK& link);
  void OnTimer(UINT_PTR timer);

  TWindowLook FLook;
  TStubController* FController = nullptr;
  HWND FWindow = nullptr;
  HANDLE FWake = nullptr;
  HWND FPassword = nullptr;
  HWND FPath = nullptr;
  HWND FInfo = nullptr;
  HWND FProgress = nullptr;
  HWND FTooltip = nullptr;
  HWND FBubble = nullptr;
  std::array<TWinColorButton, biCount> FButtons{};
  std::vector<HFONT> FFonts;
  HFONT FCaptionFont = nullptr;
  HFONT FBoldPathFont = nullptr;
  std::vector<HBRUSH> FBrushes;
  HBRUSH FPasswordBrush = nullptr;
  HBRUSH FPathBrush = nullptr;

  TLabel FPasswordLabel, FPathLabel, FStatusLine, FHelpLink;
  std::wstring FCaption;
  std::string FUrl, FHelpAddress, FApplicationTitle, FFolderDialogTitle, FLogoAddress;
  std::wstring FBubbleText;
  TBytes FLogo;
  TBytes FWave;
  bool FShowWave = false;
  bool FShowLogo = true;
  bool FMessageView = false;
  bool FBusy = false;
  bool FPasswordHidden = true;
  bool FClosed = false;
  int FAlpha = 0;
  std::vector<std::string> FPreviewTexts;
  int FPreviewPosition = 0;
  unsigned FPreviewSeed = 1;
};

}  // namespace pakton
