/*
 * Builds a borderless, topmost window with its child controls from a look, shows it and turns user
 * input into controller calls. Messages enter through WindowProc and go to Handle, which passes
 * them to the On... methods; without a controller those fall back to closing the window or setting
 * the folder themselves. Labels, logo and speaker are no controls: Paint draws them from the
 * stored state and OnClick tests their bounds, so changing one needs an Invalidate. Run, or
 * repeated AwaitEvents, drives the message queue, and both let PreTranslate see a message first.
 * Once the window is destroyed FWindow is null and FClosed is true.
 */
#include "WinStubWindow.h"

#include <commctrl.h>
#include <commdlg.h>
#include <richedit.h>
#include <shellapi.h>
#include <shobjidl.h>
#include <uxtheme.h>
#include <mmsystem.h>

#include <algorithm>
#include <utility>

#include "documents/LinkDetection.h"
#include "look/WindowElements.h"
#include "platform/PathText.h"
#include "platform/Shell.h"

namespace pakton {

namespace {

constexpr wchar_t kWindowClass[] = L"paktonstub";
// A button's control ID is kButtonIds plus its TButtonIndex; OnCommand subtracts the base again,
// so the other IDs must stay below 110.
constexpr int kPasswordId = 100, kPathId = 101, kInfoId = 102, kProgressId = 103, kButtonIds = 110;
constexpr UINT_PTR kFadeTimer = 1, kPreviewTimer = 2, kBubbleTimer = 3;
// Posted to the window itself, so that the folder dialog opens after the focus change that asked
// for it has finished.
constexpr UINT kChooseFolderMessage = WM_APP + 1;

std::wstring Wide(const std::string& text) { return PathFromUtf8(text).wstring(); }
std::string Utf8(const std::wstring& text) { return PathToUtf8(std::filesystem::path(text)); }

// The buffer holds one character more than the text for the NUL that GetWindowTextW writes; the
// resize cuts it back to the count really copied.
std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Message boxes want Windows line ends.
std::wstring BoxText(const std::string& text) {
  std::wstring wide;
  for (const wchar_t c : Wide(text)) {
    // "a\nb" becomes "a\r\nb". The text is expected with bare "\n" ends: an "\r\n" already in it
    // would come out as "\r\r\n".
    if (c == L'\n') wide += L'\r';
    wide += c;
  }
  return wide;
}

void Show(HWND control, bool shown) { ::ShowWindow(control, shown ? SW_SHOW : SW_HIDE); }

// Called by the rich edit control until it gets no more bytes. The cookie points to a view of the
// unread rest, which shrinks with each call: 10000 bytes read through a 4096-byte buffer come as
// 4096, 4096, 1808 and then 0, which ends the stream.
DWORD CALLBACK ReadRtfChunk(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* read) {
  auto* rest = reinterpret_cast<std::string_view*>(cookie);
  const size_t n = std::min(rest->size(), static_cast<size_t>(size));
  std::copy_n(rest->data(), n, buffer);
  rest->remove_prefix(n);
  *read = static_cast<LONG>(n);
  // Zero means no error; the end of the text is told by the byte count, not by this value.
  return 0;
}

// Replaces the whole content of the box. EM_STREAMIN returns after the last callback, so the view
// may live on this stack frame. The empty selection at 0 puts the caret at the start of the text.
void LoadRtf(HWND box, const std::string& rtf) {
  std::string_view rest(rtf);
  EDITSTREAM stream{.dwCookie = reinterpret_cast<DWORD_PTR>(&rest), .dwError = 0, .pfnCallback = ReadRtfChunk};
  ::SendMessageW(box, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
  ::SendMessageW(box, EM_SETSEL, 0, 0);
}

// "Text|*.waf|All|*.*" as the file dialog wants it: NUL-separated, two NULs at the end.
std::wstring DialogFilter(const std::string& filter) {
  std::wstring wide = Wide(filter);
  // The replacement works on the string's length, so the NULs it puts in do not cut the text
  // short: "Text|*.waf" ends as "Text", NUL, "*.waf", NUL, NUL. Callers must pass on the pointer
  // while the string lives.
  std::replace(wide.begin(), wide.end(), L'|', L'\0');
  wide.append(2, L'\0');
  return wide;
}

}  // namespace

// The order matters. The window class must exist before the window, and Msftedit.dll must be
// loaded before CreateControls asks for its rich edit class. The window starts with alpha 0, so it
// stays invisible even when shown, until the fade timer raises the value.
TWinStubWindow::TWinStubWindow(const TWindowLook& look) : FLook(look) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hIcon = ::LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.lpszClassName = kWindowClass;
  ::RegisterClassExW(&windowClass);
  ::LoadLibraryW(L"Msftedit.dll");
  // An auto-reset event: the wait in AwaitEvents that sees it also clears it.
  FWake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // The last argument hands this object to WindowProc, which stores it at WM_NCCREATE and sets
  // FWindow before this call returns.
  FWindow = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, kWindowClass,
                              L"", WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, look.Width,
                              look.Height, nullptr, nullptr, instance, this);
  ::SetLayeredWindowAttributes(FWindow, 0, 0, LWA_ALPHA);
  CreateControls();
}

// The window goes first, because its controls still use the fonts and brushes deleted after it. If
// Close has already destroyed it, WM_DESTROY has set FWindow to null and that step is skipped.
TWinStubWindow::~TWinStubWindow() {
  if (FWindow) ::DestroyWindow(FWindow);
  for (const HFONT font : FFonts) ::DeleteObject(font);
  for (const HBRUSH brush : FBrushes) ::DeleteObject(brush);
  ::CloseHandle(FWake);
}

// Starts from the system's message font and overrides what the look gives, so a size of 0 or an
// empty face keeps the system's choice. The font belongs to FFonts and lives until the destructor;
// callers must not delete it.
HFONT TWinStubWindow::MakeFont(const TFontLook& look) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTW font = metrics.lfMessageFont;
  // A negative height asks for the character height without the internal leading: size 12 gives
  // -12. A positive value would mean the cell height and give smaller letters.
  if (look.Size > 0) font.lfHeight = -look.Size;
  // Copies at most LF_FACESIZE - 1 characters and a NUL, so a longer face name is cut.
  if (!look.Face.empty()) lstrcpynW(font.lfFaceName, Wide(look.Face).c_str(), LF_FACESIZE);
  font.lfWeight = look.Bold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = look.Italic;
  font.lfUnderline = look.Underline;
  font.lfStrikeOut = look.StrikeOut;
  font.lfQuality = CLEARTYPE_QUALITY;
  const HFONT handle = ::CreateFontIndirectW(&font);
  FFonts.push_back(handle);
  return handle;
}

// Element bounds count from below the caption bar, so its height is added: Top 10 under a bar of
// 24 puts the control at y = 34. ScreenRect makes the same shift for painted elements, and the two
// must agree.
void TWinStubWindow::Place(HWND control, const TRect& rect) {
  ::MoveWindow(control, rect.Left, rect.Top + FLook.CaptionHeight, rect.Width, rect.Height, TRUE);
}

// Gives window client coordinates, not those of the screen. Right and bottom lie just outside the
// element, as RECT expects.
RECT TWinStubWindow::ScreenRect(const TRect& rect) const {
  const int top = rect.Top + FLook.CaptionHeight;
  return {rect.Left, top, rect.Left + rect.Width, top + rect.Height};
}

RECT TWinStubWindow::CaptionRect() const { return {0, 0, FLook.Width, FLook.CaptionHeight}; }

// Takes unshifted element bounds, as Place does. Nothing is erased, since WM_PAINT redraws the
// background too.
void TWinStubWindow::Invalidate(const TRect& rect) {
  const RECT area = ScreenRect(rect);
  ::InvalidateRect(FWindow, &area, FALSE);
}

// The button starts at 1 by 1 pixel and must be placed by the caller. BS_OWNERDRAW makes it ask
// this window for its painting through WM_DRAWITEM, and the subclass leads its mouse messages to
// HandleControl for the hover colour.
HWND TWinStubWindow::CreateButton(TButtonIndex index, const TButtonLook& look) {
  const HWND button = ::CreateWindowExW(0, WC_BUTTONW, Wide(look.Caption).c_str(),
                                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, 0, 1, 1, FWindow,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonIds + index)), nullptr,
                                        nullptr);
  ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(MakeFont(look.Font)), FALSE);
  ::SetWindowSubclass(button, ControlProc, 0, reinterpret_cast<DWORD_PTR>(this));
  // Overwrites the whole entry, so Hovered and IsDefault fall back to false; IsDefault has to be
  // set after this call. The stored handle is how WM_DRAWITEM and HandleControl find the button.
  FButtons[index] = {.Handle = button, .BackColor = look.BackColor, .HoverColor = look.HoverColor,
                     .ForeColor = look.Font.Color};
  return button;
}

// The style also picks the member that gets the background brush: with ES_PASSWORD it is
// FPasswordBrush, otherwise FPathBrush. So it serves for one field of each sort, which is placed
// by the caller.
HWND TWinStubWindow::CreateEdit(const TEditLook& look, DWORD style) {
  const HWND edit = ::CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | style,
                                      0, 0, 1, 1, FWindow, nullptr, nullptr, nullptr);
  ::SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(MakeFont(look.Font)), FALSE);
  ::SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(5, 5));
  ::SetWindowSubclass(edit, ControlProc, 0, reinterpret_cast<DWORD_PTR>(this));
  // Handed to the control at each WM_CTLCOLOR message, so it must outlive the field; FBrushes
  // keeps it until the destructor.
  const HBRUSH brush = ::CreateSolidBrush(look.Color);
  FBrushes.push_back(brush);
  (style & ES_PASSWORD ? FPasswordBrush : FPathBrush) = brush;
  return edit;
}

// Tab moves through the fields and buttons in the order in which they are created here, so moving
// a creation call changes the keyboard order too.
void TWinStubWindow::CreateControls() {
  using enum TWindowElement;
  FCaptionFont = MakeFont(FLook.CaptionFont);
  // Copies the look into the label, because caption and visibility change at run time while FLook
  // keeps the theme's values.
  const auto label = [this](TLabel& target, const TLabelLook& look) {
    target.Look = look;
    target.Font = MakeFont(look.Font);
    target.Shown = look.Visible;
  };
  label(FPasswordLabel, FLook.PasswordLabel);
  label(FPathLabel, FLook.PathLabel);
  label(FStatusLine, FLook.StatusLine);
  label(FHelpLink, FLook.HelpLink);
  // A bold twin of the path label's font, made ahead for SetInstallerMode.
  TFontLook bold = FLook.PathLabel.Font;
  bold.Bold = true;
  FBoldPathFont = MakeFont(bold);

  FPassword = CreateEdit(FLook.Password, ES_PASSWORD);
  ::SendMessageW(FPassword, EM_SETPASSWORDCHAR, L'*', 0);
  // Read-only: the user changes the folder through the dialog, and HandleControl sends the focus
  // on to the folder button.
  FPath = CreateEdit(FLook.Path, ES_READONLY);
  Place(FPassword, ElementBounds(FLook, wePasswordField));
  Place(FPath, ElementBounds(FLook, wePathField));

  const std::pair<TButtonIndex, const TButtonLook*> buttons[] = {
      {biPath, &FLook.PathButton}, {biPassword, &FLook.PasswordButton}, {biOK, &FLook.OK},
      {biImport, &FLook.Import},   {biCancel, &FLook.Cancel}};
  for (const auto& [index, look] : buttons) CreateButton(index, *look);
  Place(FButtons[biPath].Handle, ElementBounds(FLook, wePathButton));
  Place(FButtons[biPassword].Handle, ElementBounds(FLook, wePasswordButton));
  Place(FButtons[biOK].Handle, ElementBounds(FLook, weOKButton));
  Place(FButtons[biImport].Handle, ElementBounds(FLook, weImportButton));
  Place(FButtons[biCancel].Handle, ElementBounds(FLook, weCancelButton));
  // Must follow CreateButton, which resets the flag. It makes the button draw its dark frame even
  // without the focus.
  FButtons[biOK].IsDefault = true;
  // The help button is a square at the right end of the caption bar, as wide as the bar is high,
  // with the bar's own font. It stays hidden until SetHelpAddress gets an address.
  TButtonLook help = FLook.Help;
  help.Caption.assign(1, '?');  // a literal here trips a false -Wrestrict in GCC 12
  help.Font = FLook.CaptionFont;
  CreateButton(biHelp, help);
  ::MoveWindow(FButtons[biHelp].Handle, FLook.Width - FLook.CaptionHeight, 0, FLook.CaptionHeight,
               FLook.CaptionHeight, FALSE);
  Show(FButtons[biHelp].Handle, false);

  // Finding links takes two settings: EM_AUTOURLDETECT marks the addresses and ENM_LINK makes the
  // control report the mouse over them. Without the second no EN_LINK would reach OnLink.
  FInfo = ::CreateWindowExW(0, MSFTEDIT_CLASS, L"",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0, 0, 1,
                            1, FWindow, reinterpret_cast<HMENU>(kInfoId), nullptr, nullptr);
  ::SendMessageW(FInfo, EM_SETBKGNDCOLOR, 0, FLook.InfoBack);
  ::SendMessageW(FInfo, EM_AUTOURLDETECT, TRUE, 0);
  ::SendMessageW(FInfo, EM_SETEVENTMASK, 0, ENM_LINK);
  ::SetWindowTheme(FInfo, L"", L"");
  Place(FInfo, ElementBounds(FLook, weInfoBox));

  // Leaves out WS_VISIBLE, so the bar stays hidden until ShowProgress.
  DWORD progressStyle = WS_CHILD | PBS_SMOOTH;
  if (FLook.VerticalProgress) progressStyle |= PBS_VERTICAL;
  if (FLook.MarqueeMode) progressStyle |= PBS_MARQUEE;
  FProgress = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", progressStyle, 0, 0, 1, 1, FWindow,
                                reinterpret_cast<HMENU>(kProgressId), nullptr, nullptr);
  // Without the visual style the theme's colours show.
  ::SetWindowTheme(FProgress, L"", L"");
  ::SendMessageW(FProgress, PBM_SETBARCOLOR, 0, FLook.ProgressColor);
  ::SendMessageW(FProgress, PBM_SETBKCOLOR, 0, FLook.GradientStart);
  Place(FProgress, ElementBounds(FLook, weProgress));

  // Hints: balloons unless the theme asks for the ordinary tooltips.
  const DWORD tipStyle = WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP | (FLook.Words.NoAutoHelp ? 0 : TTS_BALLOON);
  // Two tooltip windows share the work: this one shows the hints under the mouse and holds their
  // texts, while FBubble is opened and closed by the program.
  FTooltip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, tipStyle, 0, 0, 0, 0, FWindow, nullptr,
                               nullptr, nullptr);
  ::SendMessageW(FTooltip, TTM_SETMAXTIPWIDTH, 0, 400);
  FBubble = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_BALLOON, 0, 0,
                              0, 0, FWindow, nullptr, nullptr, nullptr);
  // The bubble has a single tool, known by FWindow and an ID of 0. Later messages to FBubble must
  // carry the same pair, which is why they zero the structure and set just hwnd.
  TOOLINFOW bubble{};
  bubble.cbSize = sizeof bubble;
  // TTF_TRACK leaves showing and moving to the program, TTF_ABSOLUTE puts the bubble exactly at
  // the given position, and TTF_CENTERTIP centres it below that point.
  bubble.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_CENTERTIP;
  bubble.hwnd = FWindow;
  bubble.lpszText = const_cast<wchar_t*>(L"");
  ::SendMessageW(FBubble, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&bubble));
  ::SendMessageW(FBubble, TTM_SETMAXTIPWIDTH, 0, 400);
  ::SendMessageW(FBubble, TTM_SETTIPBKCOLOR, FLook.CaptionBack, 0);
  ::SendMessageW(FBubble, TTM_SETTIPTEXTCOLOR, FLook.CaptionFont.Color, 0);
  ::SetWindowTheme(FBubble, L"", L"");
  ::SendMessageW(FPassword, EM_LIMITTEXT, 0, 0);
}

// Removes the old tool before adding the new one, so repeated calls leave one hint per control,
// and an empty hint just takes it away. ShowHintBubble later reads the text back by the same
// window and control handles.
void TWinStubWindow::SetHint(HWND control, const std::string& hint) {
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = FWindow;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  ::SendMessageW(FTooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  if (hint.empty()) return;
  std::wstring text = Wide(hint);
  tool.lpszText = text.data();
  ::SendMessageW(FTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TWinStubWindow::SetCaptionBar(const std::string& text, const std::string& url) {
  // The space keeps the text off the window's left edge.
  FCaption = L" " + Wide(text);
  FUrl = url;
  const RECT caption = CaptionRect();
  ::InvalidateRect(FWindow, &caption, FALSE);
}

// An empty text hides the box and leaves its old content in place; the next text replaces it.
void TWinStubWindow::SetInfoText(const std::string& rtf) {
  Show(FInfo, !rtf.empty());
  if (!rtf.empty()) LoadRtf(FInfo, rtf);
}

void TWinStubWindow::SetHelpAddress(const std::string& address) {
  FHelpAddress = address;
  Show(FButtons[biHelp].Handle, !address.empty());
}

// Replaces the hints of the fields and buttons named here. Call it before SetOKButton or
// SetCancelButton if their hints are to last.
void TWinStubWindow::SetTexts(const TWindowTexts& texts) {
  SetTitle(texts.Title);
  SetHint(FPassword, texts.PasswordHint);
  SetHint(FButtons[biPassword].Handle, texts.ShowPasswordHint);
  SetHint(FButtons[biPath].Handle, texts.FolderButtonHint);
  SetHint(FPath, texts.TargetFolderHint);
  SetHint(FButtons[biOK].Handle, texts.OKHint);
  SetHint(FButtons[biCancel].Handle, texts.CancelHint);
  SetHint(FButtons[biImport].Handle, texts.ImportHint);
  FFolderDialogTitle = texts.FolderDialogTitle;
}

// Accepts data of more than 14 + 40 = 54 bytes, the two headers, that begins with "BM"; the size
// is tested first, so the two letters are read just when they exist. Other data leaves the earlier
// logo in place, while the address is replaced either way.
void TWinStubWindow::SetLogo(const TBytes& bitmap, const std::string& address) {
  // A Windows bitmap file: its header, then the DIB the painter draws.
  if (bitmap.size() > sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) && bitmap[0] == 'B' && bitmap[1] == 'M')
    FLogo = bitmap;
  FLogoAddress = address;
  Invalidate(ElementBounds(FLook, TWindowElement::weLogo));
}

// The sound is kept in the member because OnClick plays it asynchronously from that memory, after
// PlaySoundW has returned. Empty data also hides the speaker.
void TWinStubWindow::SetVoiceNote(const TBytes& wave) {
  FWave = wave;
  FShowWave = !wave.empty();
  Invalidate(ElementBounds(FLook, TWindowElement::weVoiceButton));
}

// The timer fires about every 300 ms, and OnTimer then moves the bar and picks one of these texts.
// With an empty list the ticks do nothing.
void TWinStubWindow::StartPreview(std::vector<std::string> statusTexts) {
  FPreviewTexts = std::move(statusTexts);
  ShowProgress(true);
  if (FLook.MarqueeMode) ::SendMessageW(FProgress, PBM_SETMARQUEE, TRUE, 30);
  ::SetTimer(FWindow, kPreviewTimer, 300, nullptr);
}

// Centres in the work area, which leaves out the taskbar: a window of 600 by 400 in an area of
// 1920 by 1040 from (0, 0) lands at (660, 320). The window is shown while still transparent, and
// the timer then fades it in.
void TWinStubWindow::ShowCentred() {
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  ::SetWindowPos(FWindow, HWND_TOPMOST, work.left + (work.right - work.left - FLook.Width) / 2,
                 work.top + (work.bottom - work.top - FLook.Height) / 2, 0, 0, SWP_NOSIZE);
  ::ShowWindow(FWindow, SW_SHOW);
  ::SetForegroundWindow(FWindow);
  ::SetFocus(FPassword);
  ::SetTimer(FWindow, kFadeTimer, 50, nullptr);
}

// Returns true when the message is used up; the caller must then neither translate nor dispatch
// it. Escape cancels whichever control has the focus, so it is tested before the dialog handling.
bool TWinStubWindow::PreTranslate(MSG& message) {
  if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) {
    OnCancel();
    return true;
  }
  // Both the key press and the character made from it are swallowed here.
  if (message.hwnd == FPassword && message.wParam == VK_RETURN &&
      (message.message == WM_KEYDOWN || message.message == WM_CHAR))
    return true;  // no beep; the release below clicks OK
  if (message.hwnd == FPassword && message.message == WM_KEYUP && message.wParam == VK_RETURN) {
    OnOK();
    return true;
  }
  // IsDialogMessageW supplies Tab and the other dialog keys, and dispatches the messages it
  // handles itself. After the window is gone FWindow is null and messages take the plain path.
  return FWindow && ::IsDialogMessageW(FWindow, &message);
}

// Empties the queue without waiting for more.
void TWinStubWindow::Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // PeekMessageW has taken WM_QUIT out of the queue. Posting it again lets an outer loop such as
    // Run see it and end as well.
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (PreTranslate(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

void TWinStubWindow::Run() {
  MSG message;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error, so the test is for more than 0. FClosed
  // ends the loop when a handler has closed the window in between.
  while (!FClosed && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (PreTranslate(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// Waits for WakeUp or for input, but 100 ms at most, so a caller's loop comes round even when
// nothing happens. MWMO_INPUTAVAILABLE also ends the wait for input that is already queued, which
// would otherwise lie there until the time is up.
void TWinStubWindow::AwaitEvents() {
  ::MsgWaitForMultipleObjectsEx(1, &FWake, 100, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  Pump();
}

// May be called from another thread. The event stays set until a wait takes it, so a call made
// before AwaitEvents starts waiting is not lost.
void TWinStubWindow::WakeUp() { ::SetEvent(FWake); }

// DestroyWindow sends WM_DESTROY before it returns, and that handler clears FWindow, so a second
// call destroys nothing. Must run on the thread that created the window.
void TWinStubWindow::Close() {
  FClosed = true;
  if (FWindow) ::DestroyWindow(FWindow);
}

// --- TStubView --------------------------------------------------------------------------

void TWinStubWindow::ShowBox(const std::string& text, const std::string& caption, TBoxKind kind) {
  // Kinds other than error and warning get the information icon. An empty caption falls back to
  // the application's title.
  const UINT icon = kind == TBoxKind::bkError     ? MB_ICONERROR
                    : kind == TBoxKind::bkWarning ? MB_ICONWARNING
                                                  : MB_ICONINFORMATION;
  ::MessageBoxW(FWindow, BoxText(text).c_str(), Wide(caption.empty() ? FApplicationTitle : caption).c_str(),
                MB_OK | icon | MB_TOPMOST | MB_SETFOREGROUND);
}

// True just for Yes; a box that could not be shown counts as No.
bool TWinStubWindow::AskYesNo(const std::string& text, const std::string& caption) {
  return ::MessageBoxW(FWindow, BoxText(text).c_str(), Wide(caption.empty() ? FApplicationTitle : caption).c_str(),
                       MB_YESNO | MB_ICONQUESTION | MB_TOPMOST | MB_SETFOREGROUND) == IDYES;
}

void TWinStubWindow::Beep(bool warning) { ::MessageBeep(warning ? MB_ICONWARNING : MB_OK); }

void TWinStubWindow::SetTitle(const std::string& title) { ::SetWindowTextW(FWindow, Wide(title).c_str()); }

// The label is not a control, so the text is stored and its area marked for Paint.
void TWinStubWindow::SetLabelText(TLabel& label, const std::string& text) {
  label.Look.Caption = text;
  Invalidate(label.Look.Bounds);
}

void TWinStubWindow::SetStatus(const std::string& text) { SetLabelText(FStatusLine, text); }

// In marquee mode the animation starts and stops together with the visibility.
void TWinStubWindow::ShowProgress(bool visible) {
  Show(FProgress, visible);
  if (FLook.MarqueeMode) ::SendMessageW(FProgress, PBM_SETMARQUEE, visible, 30);
}

// The bar keeps its default range of 0 to 100, so percent goes in unscaled.
void TWinStubWindow::SetProgress(int percent) { ::SendMessageW(FProgress, PBM_SETPOS, percent, 0); }

// The cursor set here would last until the next mouse move; WM_SETCURSOR reads FBusy to keep the
// wait cursor.
void TWinStubWindow::SetBusy(bool busy) {
  FBusy = busy;
  ::SetCursor(::LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

void TWinStubWindow::SetTargetFolder(const std::string& folder) {
  ::SetWindowTextW(FPath, Wide(folder).c_str());
}

// The path label takes over the line of the hidden field and button. It is switched on even if the
// theme hides it, and the font is changed before SetLabelText asks for the repaint.
void TWinStubWindow::SetInstallerMode(const std::string& caption) {
  Show(FPath, false);
  Show(FButtons[biPath].Handle, false);
  FPathLabel.Font = FBoldPathFont;
  FPathLabel.Shown = true;
  SetLabelText(FPathLabel, caption);
}

// An empty caption keeps the present one, but the hint is replaced in any case, so an empty hint
// removes it.
void TWinStubWindow::SetOKButton(const std::string& caption, const std::string& hint) {
  if (!caption.empty()) ::SetWindowTextW(FButtons[biOK].Handle, Wide(caption).c_str());
  SetHint(FButtons[biOK].Handle, hint);
  ::InvalidateRect(FButtons[biOK].Handle, nullptr, FALSE);
}

// Unlike with the OK button, an empty hint keeps the one already there.
void TWinStubWindow::SetCancelButton(const std::string& caption, const std::string& hint) {
  if (!caption.empty()) ::SetWindowTextW(FButtons[biCancel].Handle, Wide(caption).c_str());
  if (!hint.empty()) SetHint(FButtons[biCancel].Handle, hint);
  ::InvalidateRect(FButtons[biCancel].Handle, nullptr, FALSE);
}

// Turns the window into a reader: the package fields, labels, logo and speaker go, and the info
// box and the two remaining buttons move to their places from MessageViewLook. The painted parts
// leave traces all over the window, so it is invalidated as a whole at the end.
void TWinStubWindow::ShowMessageView(const std::string& rtf, const std::string& heading) {
  FMessageView = true;
  for (const HWND control : {FPassword, FPath, FProgress, FButtons[biPath].Handle, FButtons[biPassword].Handle,
                             FButtons[biImport].Handle})
    Show(control, false);
  for (TLabel* label : {&FPasswordLabel, &FPathLabel, &FStatusLine, &FHelpLink}) label->Shown = false;
  FShowWave = false;
  FShowLogo = false;
  const TMessageViewLook view = MessageViewLook(FLook);
  Place(FInfo, view.Info);
  Place(FButtons[biCancel].Handle, view.Cancel);
  Place(FButtons[biOK].Handle, view.OK);
  SetInfoText(rtf);
  SetCaptionBar(heading, FUrl);
  ::InvalidateRect(FWindow, nullptr, FALSE);
}

void TWinStubWindow::FocusPassword() { ::SetFocus(FPassword); }

// Drops the folder line, both its controls and its painted label, and passes FUrl back in so that
// the caption's link survives the new text.
void TWinStubWindow::ShowReplyMode(const std::string& caption, const std::string& passwordHint) {
  Show(FPath, false);
  Show(FButtons[biPath].Handle, false);
  FPathLabel.Shown = false;
  Invalidate(FPathLabel.Look.Bounds);
  SetCaptionBar(caption, FUrl);
  SetHint(FPassword, passwordHint);
}

// Shows the control's own hint as a balloon without the mouse. It fetches the text that SetHint
// stored in FTooltip, so a control without a hint gets no bubble.
void TWinStubWindow::ShowHintBubble(THintAnchor anchor) {
  const HWND control = anchor == THintAnchor::haPassword ? FPassword : FButtons[biOK].Handle;
  TOOLINFOW query{};
  query.cbSize = sizeof query;
  query.hwnd = FWindow;
  query.uId = reinterpret_cast<UINT_PTR>(control);
  wchar_t text[1024] = L"";
  query.lpszText = text;
  ::SendMessageW(FTooltip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&query));
  if (text[0] == L'\0') return;
  // Kept in a member, so the text lives on after this call.
  FBubbleText = text;
  TOOLINFOW bubble{};
  bubble.cbSize = sizeof bubble;
  bubble.hwnd = FWindow;
  bubble.lpszText = FBubbleText.data();
  ::SendMessageW(FBubble, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&bubble));
  // The bubble points at the middle of the control's lower edge, in screen coordinates: with left
  // 100 and right 300 that is x = 200. The position is sent before the bubble is activated so it
  // opens there. A new call within the five seconds restarts the timer.
  RECT rect{};
  ::GetWindowRect(control, &rect);
  ::SendMessageW(FBubble, TTM_TRACKPOSITION, 0, MAKELPARAM((rect.left + rect.right) / 2, rect.bottom));
  ::SendMessageW(FBubble, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&bubble));
  ::SetTimer(FWindow, kBubbleTimer, 5000, nullptr);
}

std::string TWinStubWindow::PasswordText() const { return Utf8(WindowText(FPassword)); }

void TWinStubWindow::SetPassword(const std::string& password) {
  ::SetWindowTextW(FPassword, Wide(password).c_str());
}

void TWinStubWindow::FocusOK() { ::SetFocus(FButtons[biOK].Handle); }

// Gives an empty string when the clipboard cannot be opened or holds no text. The data handle
// stays the clipboard's property, so the text is copied while it is locked and the handle is not
// freed.
std::string TWinStubWindow::ClipboardText() {
  std::string text;
  if (!::OpenClipboard(FWindow)) return text;
  if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = Utf8(chars);
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

// Gives no value when the user cancels and also when the dialog fails, for instance because the
// path is too long for the buffer.
std::optional<std::filesystem::path> TWinStubWindow::ChooseKeyFile(const std::string& title,
                                                                    const std::string& filter) {
  // The dialog structure holds bare pointers to these two strings, so they need names that last
  // through the call.
  const std::wstring filters = DialogFilter(filter);
  const std::wstring caption = Wide(title);
  // Starts with a NUL, so the dialog opens with no file name filled in; the buffer takes 260 * 4 =
  // 1040 characters.
  wchar_t file[MAX_PATH * 4] = L"";
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = FWindow;
  dialog.lpstrFilter = filter.empty() ? nullptr : filters.c_str();
  dialog.lpstrFile = file;
  dialog.nMaxFile = static_cast<DWORD>(std::size(file));
  dialog.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
  if (!::GetOpenFileNameW(&dialog)) return std::nullopt;
  return std::filesystem::path(file);
}

// --- Window messages ------------------------------------------------------------------

LRESULT CALLBACK TWinStubWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The creation parameter is the object itself. It is stored here, early in CreateWindowExW, so
  // the messages that follow already reach Handle; those that come before it find no object and
  // get the default treatment.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TWinStubWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->FWindow = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TWinStubWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  return self ? self->Handle(message, wParam, lParam) : ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK TWinStubWindow::ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                             DWORD_PTR self) {
  return reinterpret_cast<TWinStubWindow*>(self)->HandleControl(control, message, wParam, lParam);
}

// Sees the messages of the buttons and the two edit fields before the controls do. What it does
// not end with a return goes on to DefSubclassProc.
LRESULT TWinStubWindow::HandleControl(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto button = std::find_if(FButtons.begin(), FButtons.end(),
                                   [control](const TWinColorButton& each) { return each.Handle == control; });
  if (button != FButtons.end() && (message == WM_MOUSEMOVE || message == WM_MOUSELEAVE)) {
    const bool hovered = message == WM_MOUSEMOVE;
    // A request for WM_MOUSELEAVE is good for one message, so it is made anew when the mouse
    // enters, not at each move. Without it the hover colour would stay on. Entering also moves the
    // focus, except to the help and cancel buttons.
    if (hovered && !button->Hovered) {
      TRACKMOUSEEVENT track{.cbSize = sizeof(TRACKMOUSEEVENT), .dwFlags = TME_LEAVE, .hwndTrack = control,
                            .dwHoverTime = 0};
      ::TrackMouseEvent(&track);
      // The mouse takes the focus along, except to the caption bar's help button.
      if (button - FButtons.begin() != biHelp && button - FButtons.begin() != biCancel) ::SetFocus(control);
    }
    // Repaints on a change alone, or each mouse move over the button would draw it again.
    if (button->Hovered != hovered) {
      button->Hovered = hovered;
      ::InvalidateRect(control, nullptr, FALSE);
    }
  }
  // Returns without DefSubclassProc, so the field does not act on the focus it is losing again.
  // The dialog is asked for by a posted message because opening it here would run it in the middle
  // of the focus change.
  if (control == FPath && message == WM_SETFOCUS) {
    // The field is only shown: choosing goes through the dialog.
    ::SetFocus(FButtons[biPath].Handle);
    ::PostMessageW(FWindow, kChooseFolderMessage, 0, 0);
    return 0;
  }
  if (control == FPassword && message == WM_MOUSEMOVE && ::GetFocus() != FPassword) ::SetFocus(FPassword);
  return ::DefSubclassProc(control, message, wParam, lParam);
}

LRESULT TWinStubWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = ::BeginPaint(FWindow, &paint);
      // Drawn off screen first, so the gradient never flickers under the labels.
      const HDC memory = ::CreateCompatibleDC(dc);
      const HBITMAP bitmap = ::CreateCompatibleBitmap(dc, FLook.Width, FLook.Height);
      // The bitmap must be taken out of the memory DC before it can be deleted, hence the old one
      // is remembered.
      const HGDIOBJ old = ::SelectObject(memory, bitmap);
      Paint(memory);
      ::BitBlt(dc, 0, 0, FLook.Width, FLook.Height, memory, 0, 0, SRCCOPY);
      ::SelectObject(memory, old);
      ::DeleteObject(bitmap);
      ::DeleteDC(memory);
      ::EndPaint(FWindow, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims that the background is erased; the finished picture from WM_PAINT covers it anyway,
      // and erasing first would flicker.
      return 1;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      for (const TWinColorButton& button : FButtons)
        if (button.Handle == item.hwndItem) button.Paint(item);
      return TRUE;
    }
    // An edit field that is read-only, like FPath, asks for its colours with the STATIC message
    // and the password field with the EDIT one, so both lead here. Other controls take the default
    // colours.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      const HWND control = reinterpret_cast<HWND>(lParam);
      const HDC dc = reinterpret_cast<HDC>(wParam);
      const bool password = control == FPassword;
      if (!password && control != FPath) break;
      const TEditLook& look = password ? FLook.Password : FLook.Path;
      ::SetTextColor(dc, look.Font.Color);
      ::SetBkColor(dc, look.Color);
      return reinterpret_cast<LRESULT>(password ? FPasswordBrush : FPathBrush);
    }
    // The notification code sits in the high word and the control ID in the low word.
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED) OnCommand(LOWORD(wParam));
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == FInfo && header->code == EN_LINK) OnLink(*reinterpret_cast<const ENLINK*>(lParam));
      return 0;
    }
    case WM_LBUTTONDOWN: {
      // The casts through short keep the sign of the coordinates. Points above CaptionHeight
      // belong to the bar, the rest to the painted elements.
      const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (point.y < FLook.CaptionHeight) OnCaptionPressed();
      else OnClick(point);
      return 0;
    }
    case WM_SETCURSOR:
      if (FBusy) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        // TRUE stops the default handling, which would put the class's arrow back.
        return TRUE;
      }
      break;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_DROPFILES: {
      const auto drop = reinterpret_cast<HDROP>(wParam);
      std::vector<std::string> files;
      // The index 0xFFFFFFFF asks for the number of files instead of a name.
      const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        // The length comes without the closing NUL, so one character is added for it; the second
        // call returns the count copied and cuts it off again.
        std::wstring name(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(::DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
        files.push_back(Utf8(name));
      }
      ::DragFinish(drop);
      // The names were copied before DragFinish freed the drop data. Without a controller, or when
      // it takes no files now, the drop is ignored.
      if (FController && FController->AcceptsDroppedFiles()) FController->CollectReplyFiles(files);
      return 0;
    }
    case kChooseFolderMessage:
      OnChooseFolder();
      return 0;
    // Handled like the cancel button, so the controller decides whether the window closes; the
    // default handling would destroy it at once.
    case WM_CLOSE:
      OnCancel();
      return 0;
    // Runs for any way the window ends. Clearing FWindow keeps Close and the destructor from
    // destroying it twice, and the quit message ends the loop in Run.
    case WM_DESTROY:
      FWindow = nullptr;
      FClosed = true;
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(FWindow, message, wParam, lParam);
}

void TWinStubWindow::OnTimer(UINT_PTR timer) {
  if (timer == kFadeTimer) {
    // From 0 it takes 255 / 15 = 17 steps at 50 ms, about 0.85 seconds, to become opaque.
    FAlpha = std::min(255, FAlpha + 15);
    ::SetLayeredWindowAttributes(FWindow, 0, static_cast<BYTE>(FAlpha), LWA_ALPHA);
    // The timer stops and the first bubble opens just when the window is fully visible.
    if (FAlpha < 255) return;
    ::KillTimer(FWindow, kFadeTimer);
    if (!FLook.Words.NoAutoHelp) ShowHintBubble(THintAnchor::haPassword);
  } else if (timer == kBubbleTimer) {
    ::KillTimer(FWindow, kBubbleTimer);
    TOOLINFOW bubble{};
    bubble.cbSize = sizeof bubble;
    bubble.hwnd = FWindow;
    ::SendMessageW(FBubble, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&bubble));
  } else if (timer == kPreviewTimer && !FPreviewTexts.empty()) {
    // The bar itself holds the preview's state. From 0 it takes 20 ticks of 5 to reach 100; the
    // next one finds more than 99, empties the bar and the status line and hides the speaker.
    const int position = static_cast<int>(::SendMessageW(FProgress, PBM_GETPOS, 0, 0));
    if (position > 99) {
      SetProgress(0);
      SetStatus({});
      FShowWave = false;
      Invalidate(ElementBounds(FLook, TWindowElement::weVoiceButton));
      return;
    }
    SetProgress(position + 5);
    // A linear congruential generator, whose unsigned arithmetic wraps by design. Its low bits
    // repeat after short cycles, so the choice is made from the bits above 16.
    FPreviewSeed = FPreviewSeed * 1103515245u + 12345u;
    SetStatus(FPreviewTexts[(FPreviewSeed >> 16) % FPreviewTexts.size()]);
  }
}

// Takes the button's index back out of the ID. IDs below kButtonIds give a negative number and
// fall to the default.
void TWinStubWindow::OnCommand(int id) {
  switch (id - kButtonIds) {
    case biOK:
      OnOK();
      break;
    case biCancel:
      OnCancel();
      break;
    case biPath:
      OnChooseFolder();
      break;
    case biPassword:
      OnTogglePassword();
      break;
    case biImport:
      if (FController) FController->ImportKey();
      break;
    case biHelp:
      if (!FHelpAddress.empty()) ShellOpen(FHelpAddress);
      break;
    default:
      break;
  }
}

// Reads the password at the moment of the click. Without a controller there is nothing to unpack,
// so the window just closes; OnCancel does the same.
void TWinStubWindow::OnOK() {
  if (FController) FController->OKClick(PasswordText());
  else Close();
}

void TWinStubWindow::OnCancel() {
  if (FController) FController->CancelClick();
  else Close();
}

void TWinStubWindow::OnTogglePassword() {
  // As the mask character, 0 shows the text as typed and '*' hides it again.
  FPasswordHidden = !FPasswordHidden;
  ::SendMessageW(FPassword, EM_SETPASSWORDCHAR, FPasswordHidden ? L'*' : 0, 0);
  ::InvalidateRect(FPassword, nullptr, TRUE);
}

// Needs COM to be initialised on this thread. Each of the dialog, the current folder and the
// chosen item is released separately, on the path where it was obtained.
void TWinStubWindow::OnChooseFolder() {
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) return;
  DWORD options = 0;
  dialog->GetOptions(&options);
  // Adds to the dialog's own defaults: pick folders instead of files, and just those with a file
  // system path, which the display name below relies on.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
  if (!FFolderDialogTitle.empty()) dialog->SetTitle(Wide(FFolderDialogTitle).c_str());
  IShellItem* current = nullptr;
  const std::wstring folder = WindowText(FPath);
  // If the field holds no folder that the shell can resolve, the dialog opens at its own starting
  // place.
  if (SUCCEEDED(::SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_PPV_ARGS(&current)))) {
    dialog->SetFolder(current);
    current->Release();
  }
  IShellItem* chosen = nullptr;
  // Show also reports a failure when the user cancels, so the old folder then stays.
  if (SUCCEEDED(dialog->Show(FWindow)) && SUCCEEDED(dialog->GetResult(&chosen))) {
    PWSTR path = nullptr;
    if (SUCCEEDED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      // With a controller the choice goes to it and not straight into the field.
      if (FController) FController->SetTargetFolder(Utf8(path));
      else SetTargetFolder(Utf8(path));
      ::CoTaskMemFree(path);
    }
    chosen->Release();
  }
  dialog->Release();
}

// Dragging moves the window; a press that moved nothing is a click on the address.
void TWinStubWindow::OnCaptionPressed() {
  // The message makes Windows run its own move loop and returns when the button is released, so
  // the two rectangles tell a drag from a click. ReleaseCapture comes first to leave the mouse
  // free for that loop.
  RECT before{}, after{};
  ::GetWindowRect(FWindow, &before);
  ::ReleaseCapture();
  ::SendMessageW(FWindow, WM_NCLBUTTONDOWN, HTCAPTION, 0);
  ::GetWindowRect(FWindow, &after);
  if (::EqualRect(&before, &after) && !FUrl.empty()) ShellOpen(FUrl);
}

void TWinStubWindow::OnClick(POINT point) {
  using enum TWindowElement;
  // Uses the same bounds as the painting, so a click hits what is seen.
  const auto inside = [&](TWindowElement element) {
    const RECT rect = ScreenRect(ElementBounds(FLook, element));
    return ::PtInRect(&rect, point) != FALSE;
  };
  // One press triggers at most one of these. The last condition starts the sound itself, and the
  // warning beep follows if it cannot be played.
  if (FHelpLink.Shown && inside(weWebLink) && !FLook.HelpLinkAddress.empty()) ShellOpen(FLook.HelpLinkAddress);
  else if (FShowLogo && inside(weLogo) && !FLogoAddress.empty()) ShellOpen(FLogoAddress);
  else if (FShowWave && inside(weVoiceButton) &&
           !::PlaySoundW(reinterpret_cast<LPCWSTR>(FWave.data()), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT))
    Beep(true);
}

// The control reports several mouse messages over a link; acting on the release alone opens it
// once per click.
void TWinStubWindow::OnLink(const ENLINK& link) {
  if (link.msg != WM_LBUTTONUP) return;
  // A link at positions 10 to 35 has 25 characters, so the buffer gets 26 with the NUL.
  std::wstring text(static_cast<size_t>(link.chrg.cpMax - link.chrg.cpMin) + 1, L'\0');
  TEXTRANGEW range{.chrg = link.chrg, .lpstrText = text.data()};
  text.resize(static_cast<size_t>(::SendMessageW(FInfo, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range))));
  // Text for which NormalizeLink gives no target opens nothing.
  if (const auto target = NormalizeLink(Utf8(text))) ShellOpen(*target);
}

// --- Painting --------------------------------------------------------------------------

void TWinStubWindow::Paint(HDC dc) {
  // Draws from back to front: gradient, caption bar, labels, logo, speaker. The whole window is
  // drawn each time, since the off-screen bitmap starts out without content.
  const int top = FLook.CaptionHeight;
  // The two opposite corners of the area below the caption bar. Colour channels have 16 bits here,
  // so a value of 0x80 is shifted to 0x8000.
  TRIVERTEX corners[2] = {
      {0, top, static_cast<COLOR16>(GetRValue(FLook.GradientStart) << 8),
       static_cast<COLOR16>(GetGValue(FLook.GradientStart) << 8),
       static_cast<COLOR16>(GetBValue(FLook.GradientStart) << 8), 0},
      {FLook.Width, FLook.Height, static_cast<COLOR16>(GetRValue(FLook.GradientEnd) << 8),
       static_cast<COLOR16>(GetGValue(FLook.GradientEnd) << 8), static_cast<COLOR16>(GetBValue(FLook.GradientEnd) << 8),
       0}};
  // Names the two corners by their index in the array.
  GRADIENT_RECT span{0, 1};
  ::GradientFill(dc, corners, 2, &span, 1, GRADIENT_FILL_RECT_V);

  const RECT caption = CaptionRect();
  const HBRUSH back = ::CreateSolidBrush(FLook.CaptionBack);
  ::FillRect(dc, &caption, back);
  ::DeleteObject(back);
  ::SetBkMode(dc, TRANSPARENT);
  ::SelectObject(dc, FCaptionFont);
  ::SetTextColor(dc, FLook.CaptionFont.Color);
  RECT text = caption;
  // Leaves the square at the right end free for the help button; a longer caption ends in an
  // ellipsis before it.
  text.right -= top;
  ::DrawTextW(dc, FCaption.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);

  for (const TLabel* label : {&FPasswordLabel, &FPathLabel, &FStatusLine, &FHelpLink}) PaintLabel(dc, *label);
  if (FShowLogo) PaintLogo(dc);
  if (FShowWave) PaintSpeaker(dc);
}

// Hidden labels and those with blank text draw nothing; the gradient shows in their place.
void TWinStubWindow::PaintLabel(HDC dc, const TLabel& label) {
  if (!label.Shown || IsBlankText(label.Look.Caption)) return;
  RECT rect = ScreenRect(label.Look.Bounds);
  ::SelectObject(dc, label.Font);
  ::SetTextColor(dc, label.Look.Font.Color);
  const std::wstring text = Wide(label.Look.Caption);
  ::DrawTextW(dc, text.c_str(), -1, &rect, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
}

// Stretched to the logo's box with its proportions kept, centred in it.
void TWinStubWindow::PaintLogo(HDC dc) {
  if (FLogo.empty()) return;
  // The bitmap's description follows the file header directly. SetLogo has made sure that both
  // headers are there.
  const auto* info = reinterpret_cast<const BITMAPINFO*>(FLogo.data() + sizeof(BITMAPFILEHEADER));
  const auto* file = reinterpret_cast<const BITMAPFILEHEADER*>(FLogo.data());
  // bfOffBits tells where the pixels start; an offset at or past the end of the data means there
  // is nothing to draw.
  if (file->bfOffBits >= FLogo.size()) return;
  // A negative height marks a bitmap stored from the top row down, so its size is the absolute
  // value.
  const int width = info->bmiHeader.biWidth, height = std::abs(info->bmiHeader.biHeight);
  if (width <= 0 || height <= 0) return;
  const RECT box = ScreenRect(ElementBounds(FLook, TWindowElement::weLogo));
  // The smaller ratio lets both sides fit. A logo of 400 by 100 in a box of 200 by 100 has the
  // ratios 0.5 and 1, so it becomes 200 by 50 and sits 25 below the box's top.
  const double scale = std::min(static_cast<double>(box.right - box.left) / width,
                                static_cast<double>(box.bottom - box.top) / height);
  const int w = static_cast<int>(width * scale + 0.5), h = static_cast<int>(height * scale + 0.5);
  ::SetStretchBltMode(dc, HALFTONE);
  ::StretchDIBits(dc, box.left + (box.right - box.left - w) / 2, box.top + (box.bottom - box.top - h) / 2, w, h, 0, 0,
                  width, height, FLogo.data() + file->bfOffBits, info, DIB_RGB_COLORS, SRCCOPY);
}

// A loudspeaker in the caption bar's colour.
void TWinStubWindow::PaintSpeaker(HDC dc) {
  // The shape is given in fractions of the box, so it grows with the theme's scale.
  const RECT box = ScreenRect(ElementBounds(FLook, TWindowElement::weVoiceButton));
  const int w = box.right - box.left, h = box.bottom - box.top;
  const HBRUSH brush = ::CreateSolidBrush(FLook.CaptionBack);
  // The division gives 0 for a box narrower than 16, so the width is held at 1 or more.
  const HPEN pen = ::CreatePen(PS_SOLID, std::max(1, w / 16), FLook.CaptionBack);
  const HGDIOBJ oldBrush = ::SelectObject(dc, brush);
  const HGDIOBJ oldPen = ::SelectObject(dc, pen);
  // In a box of 32 by 32 the back part runs from x = 4 to 12 between y = 12 and 20, and the cone
  // widens to y = 4 and 28 at x = 20. The arc is then drawn counter-clockwise from lower right to
  // upper right, which leaves the right-hand curve as the sound wave.
  const POINT body[] = {{box.left + w / 8, box.top + h * 3 / 8},     {box.left + w * 3 / 8, box.top + h * 3 / 8},
                        {box.left + w * 5 / 8, box.top + h / 8},     {box.left + w * 5 / 8, box.top + h * 7 / 8},
                        {box.left + w * 3 / 8, box.top + h * 5 / 8}, {box.left + w / 8, box.top + h * 5 / 8}};
  ::Polygon(dc, body, 6);
  ::Arc(dc, box.left + w / 2, box.top + h / 4, box.right - w / 16, box.bottom - h / 4, box.right, box.bottom - h / 4,
        box.right, box.top + h / 4);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(brush);
  ::DeleteObject(pen);
}

}  // namespace pakton
