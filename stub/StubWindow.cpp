/*
 * Builds the stub's borderless FLTK window from a look and turns its input into calls on the
 * controller. The constructor creates the widgets at a dummy size, then ApplyLook gives them
 * colours, fonts and captions, and PlaceElements their bounds; the setters that follow fill in
 * texts, logo and voice note. OK and cancel go to FController when there is one and otherwise hide
 * the window, which is how a theme preview runs. Fade-in and preview are driven by timeouts that
 * carry the window's raw pointer, so the destructor has to remove them.
 */
#include "StubWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_ask.H>

#include <algorithm>
#include <random>
#include <utility>

#include "StubBitmap.h"
#include "StubBubble.h"
#include "StubCaptionBar.h"
#include "StubClickBox.h"
#include "StubFlLook.h"
#include "StubFolderField.h"
#include "StubGradientBox.h"
#include "StubPasswordInput.h"
#include "StubProgressView.h"
#include "StubRichTextView.h"
#include "StubSpeakerBox.h"
#include "StubX11.h"
#include "documents/LinkDetection.h"
#include "documents/RtfReader.h"
#include "look/WindowElements.h"
#include "platform/Shell.h"
#include "u_class_colorbutton.h"

namespace pakton {

namespace {

// Rectangles of the look are below the caption bar, which is top high.
void Place(Fl_Widget* widget, const TRect& rect, int top) {
  // Only the vertical position shifts: with a caption bar 30 high, a rectangle at Top 20 lands at
  // y 50.
  widget->resize(rect.Left, rect.Top + top, rect.Width, rect.Height);
}

}  // namespace

// The order of creation matters: FLTK draws children in the order they were added, so the gradient
// lies under everything and the help button on top of the caption bar. The 1 by 1 sizes are
// placeholders until ApplyLook runs at the end.
TStubWindow::TStubWindow(const TWindowLook& look)
    : Fl_Double_Window(look.Width, look.Height), FLook(look) {
  // Long work runs on a thread of its own and wakes this one up (Fl::awake), which needs
  // the toolkit's lock set up once; this thread holds it except while it waits for events.
  Fl::lock();
  border(0);
  begin();
  FGradient = new TGradientBox(0, 0, 1, 1);
  FCaptionBar = new TCaptionBar(0, 0, 1, 1);
  FHelpButton = new TColorButton(0, 0, 1, 1, "?");
  FLogo = new TClickBox(0, 0, 1, 1);
  FPasswordLabel = new Fl_Box(0, 0, 1, 1);
  FPathLabelBox = new Fl_Box(0, 0, 1, 1);
  FStatusBox = new Fl_Box(0, 0, 1, 1);
  FHelpLink = new TClickBox(0, 0, 1, 1);
  auto* password = new TPasswordInput(0, 0, 1, 1);
  FPassword = password;
  auto* path = new TFolderField(0, 0, 1, 1);
  FPath = path;
  FPathButton = new TColorButton(0, 0, 1, 1);
  FPasswordButton = new TColorButton(0, 0, 1, 1);
  FOK = new TColorButton(0, 0, 1, 1);
  FImport = new TColorButton(0, 0, 1, 1);
  FCancel = new TColorButton(0, 0, 1, 1);
  FInfo = new TRichTextView(0, 0, 1, 1);
  FProgress = new TProgressView(0, 0, 1, 1);
  auto* speaker = new TSpeakerBox(0, 0, 1, 1);
  speaker->Tint = look.CaptionBack;
  FWaveButton = speaker;
  end();
  // Created after end(), so this window does not adopt it as a child; the destructor deletes it.
  FBubble = new THintBubble(look.CaptionBack, look.CaptionFont);

  FPassword->type(FL_SECRET_INPUT);
  // No callback while typing: the password is read from the field when OK is pressed, and Enter
  // arrives through OnEnter.
  FPassword->when(FL_WHEN_NEVER);
  password->OnEnter = [this] { OnOK(); };
  // The path can't be typed. A click opens the folder dialog, and SetTargetFolder fills the field.
  FPath->readonly(1);
  path->OnClick = [this] { OnPathFocused(); };
  FHelpLink->OnClick = [this] {
    if (!FLook.HelpLinkAddress.empty()) ShellOpen(FLook.HelpLinkAddress);
  };
  FLogo->OnClick = [this] {
    if (!FLogoAddress.empty()) ShellOpen(FLogoAddress);
  };
  FWaveButton->OnClick = [this] {
    if (!FVoice.Play(FWave)) Beep(true);
  };
  // Stays hidden until SetVoiceNote brings a note that isn't empty.
  FWaveButton->hide();
  // FLTK callbacks are plain function pointers, so these lambdas capture nothing and get the
  // window back through the user-data argument.
  FOK->callback([](Fl_Widget*, void* self) { static_cast<TStubWindow*>(self)->OnOK(); }, this);
  FCancel->callback([](Fl_Widget*, void* self) { static_cast<TStubWindow*>(self)->OnCancel(); }, this);
  FPathButton->callback(
      [](Fl_Widget*, void* self) { static_cast<TStubWindow*>(self)->OnChooseFolder(); }, this);
  FPasswordButton->callback(
      [](Fl_Widget*, void* self) { static_cast<TStubWindow*>(self)->OnTogglePassword(); }, this);
  FHelpButton->callback(
      [](Fl_Widget*, void* self) {
        auto* window = static_cast<TStubWindow*>(self);
        if (!window->FHelpAddress.empty()) ShellOpen(window->FHelpAddress);
      },
      this);
  // The window's close request and Escape both mean cancel.
  callback([](Fl_Widget*, void* self) { static_cast<TStubWindow*>(self)->OnCancel(); }, this);
  // The address as the document gives it, if it is one that may be opened.
  FInfo->OnLink = [](const std::string& link) {
    // A link that NormalizeLink rejects opens nothing.
    if (const auto target = NormalizeLink(link)) ShellOpen(*target);
  };
  FImport->callback([](Fl_Widget*, void* self) { static_cast<TStubWindow*>(self)->OnImport(); }, this);
  FHelpButton->hide();
  ApplyLook();
}

TStubWindow::~TStubWindow() {
  // A tick that fired after destruction would use a dead window. PreviewTick rearms itself each
  // time, so it is still pending here once a preview has started; removing a timeout that isn't
  // pending does nothing.
  for (Fl_Timeout_Handler tick : {FadeTick, HintTick, PreviewTick}) Fl::remove_timeout(tick, this);
  delete FBubble;
}

// Copies FLook into the widgets. The gradient, caption bar and help button get their bounds here,
// since PlaceElements doesn't cover them.
void TStubWindow::ApplyLook() {
  const TWindowLook& look = FLook;
  const int top = look.CaptionHeight;
  color(ToFlColor(look.GradientStart));
  FGradient->Start = look.GradientStart;
  FGradient->End = look.GradientEnd;
  FGradient->resize(0, top, look.Width, look.Height - top);

  FCaptionBar->resize(0, 0, look.Width, top);
  FCaptionBar->box(FL_FLAT_BOX);
  FCaptionBar->color(ToFlColor(look.CaptionBack));
  FCaptionBar->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  StyleLabel(FCaptionBar, look.CaptionFont);
  // A square at the right end of the caption bar: for a window 500 wide and a bar 30 high it is 30
  // by 30 at x 470.
  FHelpButton->resize(look.Width - top, 0, top, top);
  FHelpButton->SetBackColor(look.CaptionBack);
  FHelpButton->SetHoverColor(look.Help.HoverColor);
  FHelpButton->SetForeColor(look.CaptionFont.Color);
  StyleLabel(FHelpButton, look.CaptionFont);

  const auto label = [](Fl_Box* box, const TLabelLook& part) {
    box->copy_label(part.Caption.c_str());
    box->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    StyleLabel(box, part.Font);
    part.Visible ? box->show() : box->hide();
  };
  label(FPasswordLabel, look.PasswordLabel);
  label(FPathLabelBox, look.PathLabel);
  label(FStatusBox, look.StatusLine);
  label(FHelpLink, look.HelpLink);

  const auto edit = [](Fl_Input* input, const TEditLook& part) {
    input->box(FL_FLAT_BOX);
    input->color(ToFlColor(part.Color));
    input->textfont(FontOf(part.Font));
    // A size of 0 or less means the look sets none, and the toolkit's own text size stays.
    if (part.Font.Size > 0) input->textsize(part.Font.Size);
    input->textcolor(ToFlColor(part.Font.Color));
  };
  edit(FPassword, look.Password);
  edit(FPath, look.Path);

  FProgress->Color = look.ProgressColor;
  FProgress->Back = look.GradientStart;
  FProgress->Vertical = look.VerticalProgress;
  FProgress->Marquee = look.MarqueeMode;
  // The look only styles the bar; ShowProgress decides when it is seen.
  FProgress->hide();

  FInfo->color(ToFlColor(look.InfoBack));
  // The info text's sizes follow the screen's resolution like everything else.
  FInfo->PixelsPerPoint = kDesignDpi / 72.0 * look.Width / kDesignWindow.Width;
  // Without automatic hints the platform's tooltips show them; otherwise the bubble does.
  look.Words.NoAutoHelp ? Fl_Tooltip::enable() : Fl_Tooltip::disable();

  const auto button = [](TColorButton* target, const TButtonLook& part) {
    target->copy_label(part.Caption.c_str());
    target->SetBackColor(part.BackColor);
    target->SetHoverColor(part.HoverColor);
    target->SetForeColor(part.Font.Color);
    StyleLabel(target, part.Font);
  };
  button(FPathButton, look.PathButton);
  button(FPasswordButton, look.PasswordButton);
  button(FOK, look.OK);
  button(FImport, look.Import);
  button(FCancel, look.Cancel);
  FOK->SetIsDefault(true);
  FOKCaption = look.OK.Caption;
  FCancelCaption = look.Cancel.Caption;
  PlaceElements();
}

void TStubWindow::PlaceElements() {
  using enum TWindowElement;
  // Pairs each element of the look with the widget that shows it. A new element needs an entry
  // here, or its widget keeps its 1 by 1 placeholder size.
  const std::pair<TWindowElement, Fl_Widget*> placed[] = {
      {weLogo, FLogo},
      {wePasswordLabel, FPasswordLabel},
      {wePasswordField, FPassword},
      {wePathLabel, FPathLabelBox},
      {wePathField, FPath},
      {weStatusLine, FStatusBox},
      {weInfoBox, FInfo},
      {weProgress, FProgress},
      {wePathButton, FPathButton},
      {weWebLink, FHelpLink},
      {weOKButton, FOK},
      {weCancelButton, FCancel},
      {wePasswordButton, FPasswordButton},
      {weImportButton, FImport},
      {weVoiceButton, FWaveButton}};
  for (const auto& [element, widget] : placed)
    Place(widget, ElementBounds(FLook, element), FLook.CaptionHeight);
}

// label() keeps the pointer it is given, so the text has to live in FCaption; the tooltip is
// copied and needs no member. The leading space sets the text off from the bar's left edge.
void TStubWindow::SetCaptionBar(const std::string& text, const std::string& url) {
  FCaption = " " + text;
  FUrl = url;
  FCaptionBar->label(FCaption.c_str());
  FCaptionBar->Url = url;
  FCaptionBar->copy_tooltip(url.c_str());
  FCaptionBar->redraw();
}

// Empty RTF hides the box and leaves its former text in place. Links are detected before the text
// is moved into the view, as it can't be used here afterwards.
void TStubWindow::SetInfoText(const std::string& rtf) {
  if (rtf.empty()) {
    FInfo->hide();
    return;
  }
  TRichText text = ReadRtf(rtf);
  DetectLinks(text);
  FInfo->SetText(std::move(text));
  FInfo->show();
}

// The button's callback reads FHelpAddress at the click, so a later address takes effect without
// setting the callback again.
void TStubWindow::SetHelpAddress(const std::string& address) {
  FHelpAddress = address;
  address.empty() ? FHelpButton->hide() : FHelpButton->show();
}

void TStubWindow::SetTexts(const TWindowTexts& texts) {
  SetTitle(texts.Title);
  // The pointers refer into texts and are used only during this call; copy_tooltip makes the
  // widgets independent of it.
  const std::pair<Fl_Widget*, const std::string*> hints[] = {
      {FPassword, &texts.PasswordHint},    {FPasswordButton, &texts.ShowPasswordHint},
      {FPathButton, &texts.FolderButtonHint}, {FPath, &texts.TargetFolderHint},
      {FWaveButton, &texts.VoiceNoteHint}, {FOK, &texts.OKHint},
      {FCancel, &texts.CancelHint},        {FHelpLink, &texts.WebLinkHint},
      {FImport, &texts.ImportHint}};
  for (const auto& [widget, hint] : hints) widget->copy_tooltip(hint->c_str());
  FFolderDialogTitle = texts.FolderDialogTitle;
}

// iconlabel() keeps the pointer, so the title must stay in the member as long as the window uses
// it.
void TStubWindow::SetApplicationTitle(const std::string& title) {
  FApplicationTitle = title;
  iconlabel(FApplicationTitle.c_str());
  fl_message_title_default(FApplicationTitle.c_str());
}

// Needs the bounds from PlaceElements to scale to. The address is stored first, so a click on the
// logo works even when the bitmap can't be decoded.
void TStubWindow::SetLogo(const TBytes& bitmap, const std::string& address) {
  FLogoAddress = address;
  const auto image = DecodeBitmap(bitmap);
  if (!image || FLogo->w() <= 0 || FLogo->h() <= 0) return;
  // Stretched to the logo's bounds, keeping the picture's proportions.
  const double scale = std::min(static_cast<double>(FLogo->w()) / image->Width,
                                static_cast<double>(FLogo->h()) / image->Height);
  // This image only refers to the decoded pixels, which go at the end of the call; the scaled copy
  // owns its data and is held by FLogoImage, as the widget keeps just a pointer. A 200 by 100
  // picture in a 100 by 80 area gets scale min(0.5, 0.8) = 0.5 and becomes 100 by 50. The lower
  // bound of 1 keeps a very flat picture from rounding to no height.
  Fl_RGB_Image original(image->Pixels.data(), image->Width, image->Height, 3);
  FLogoImage.reset(original.copy(std::max(1, static_cast<int>(image->Width * scale + 0.5)),
                                 std::max(1, static_cast<int>(image->Height * scale + 0.5))));
  FLogo->image(FLogoImage.get());
  FLogo->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  FLogo->redraw();
}

void TStubWindow::SetVoiceNote(const TBytes& wave) {
  FWave = wave;
  wave.empty() ? FWaveButton->hide() : FWaveButton->show();
}

std::string TStubWindow::PasswordText() const { return FPassword->value(); }

// Returns once no window is shown any more, which is why Close only needs to hide this one.
void TStubWindow::Run() { Fl::run(); }

// show() comes before the opacity and stacking calls because it creates the native window they act
// on.
void TStubWindow::ShowCentred() {
  position((Fl::w() - w()) / 2, (Fl::h() - h()) / 2);
  show();
  // Fades in from fully transparent where a compositor honours the window's opacity.
  FAlpha = 0;
  SetWindowOpacity(*this, FAlpha);
  // FadeTick adds 15 of 255 every 0.05 seconds, so the fade takes 17 ticks, about 0.85 seconds.
  Fl::add_timeout(0.05, FadeTick, this);
  // Stay above other windows, as a dialog that asks for a password should.
  KeepAboveOthers(*this);
  FPassword->take_focus();
}

// The title set here holds for the next dialog only. The text goes through "%s" so that a percent
// sign in it isn't read as a format. Warnings and errors share the alert box.
void TStubWindow::ShowBox(const std::string& text, const std::string& caption, TBoxKind kind) {
  fl_message_title(caption.c_str());
  fl_close = "OK";  // FLTK's own caption is English "Close"
  if (kind == TBoxKind::bkInformation) fl_message("%s", text.c_str());
  else fl_alert("%s", text.c_str());
}

bool TStubWindow::AskYesNo(const std::string& text, const std::string& caption) {
  fl_message_title(caption.c_str());
  // fl_choice returns the index of the button: 0 is no, 1 is yes. Escape gives 0 as well, so
  // dismissing the question counts as no.
  return fl_choice("%s", kNoCaption, kYesCaption, nullptr, text.c_str()) == 1;
}

void TStubWindow::Beep(bool warning) { fl_beep(warning ? FL_BEEP_ERROR : FL_BEEP_DEFAULT); }

// label() keeps the pointer, hence the copy in FTitle.
void TStubWindow::SetTitle(const std::string& title) {
  FTitle = title;
  label(FTitle.c_str());
}

// Shows the line even if the look had hidden it. The whole window is redrawn because the box has
// no background of its own; the gradient beneath must be painted again to wipe the old text.
void TStubWindow::SetStatus(const std::string& text) {
  FStatusBox->copy_label(text.c_str());
  FStatusBox->show();
  redraw();
}

// Each showing starts from 0, and the animation runs only while the bar is visible.
void TStubWindow::ShowProgress(bool visible) {
  if (visible) {
    FProgress->SetValue(0);
    FProgress->show();
  } else {
    FProgress->hide();
  }
  FProgress->Animate(visible);
  redraw();
}

void TStubWindow::SetProgress(int percent) { FProgress->SetValue(percent); }

void TStubWindow::SetBusy(bool busy) { cursor(busy ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT); }

void TStubWindow::SetTargetFolder(const std::string& folder) { FPath->value(folder.c_str()); }

// FInstaller also takes the folder field and its button out of the Tab order in MoveFocus. The
// label's text lives in FPathLabel because label() doesn't copy it.
void TStubWindow::SetInstallerMode(const std::string& caption) {
  FInstaller = true;
  FPath->hide();
  FPathButton->hide();
  FPathLabel = caption;
  FPathLabelBox->label(FPathLabel.c_str());
  FPathLabelBox->labelfont(FPathLabelBox->labelfont() | FL_BOLD);
  FPathLabelBox->show();
}

// An empty caption keeps the current one, but the hint is replaced in any case, even by an empty
// one.
void TStubWindow::SetButtonCaption(TColorButton* button, const std::string& caption,
                                   const std::string& hint) {
  if (!caption.empty()) button->copy_label(caption.c_str());
  button->copy_tooltip(hint.c_str());
  button->redraw();
}

void TStubWindow::SetOKButton(const std::string& caption, const std::string& hint) {
  SetButtonCaption(FOK, caption, hint);
}

void TStubWindow::SetCancelButton(const std::string& caption, const std::string& hint) {
  SetButtonCaption(FCancel, caption, hint);
}

void TStubWindow::ShowMessageView(const std::string& rtf, const std::string& heading) {
  // The focus leaves the controls before they hide; the toolkit would pass it on to the
  // next one, the folder field.
  FOK->take_focus();
  // Hiding is enough to take these out of the Tab order too, as MoveFocus skips invisible widgets.
  // OK and cancel stay and move to their places in the message view.
  for (Fl_Widget* widget : {static_cast<Fl_Widget*>(FPasswordLabel), static_cast<Fl_Widget*>(FPassword),
                            static_cast<Fl_Widget*>(FPasswordButton), static_cast<Fl_Widget*>(FPathLabelBox),
                            static_cast<Fl_Widget*>(FPath), static_cast<Fl_Widget*>(FPathButton),
                            static_cast<Fl_Widget*>(FStatusBox), static_cast<Fl_Widget*>(FProgress),
                            static_cast<Fl_Widget*>(FHelpLink), static_cast<Fl_Widget*>(FLogo),
                            static_cast<Fl_Widget*>(FImport)})
    widget->hide();
  const TMessageViewLook view = MessageViewLook(FLook);
  Place(FInfo, view.Info, FLook.CaptionHeight);
  Place(FCancel, view.Cancel, FLook.CaptionHeight);
  Place(FOK, view.OK, FLook.CaptionHeight);
  // Only the text changes; the bar keeps the address it already had.
  SetCaptionBar(heading, FCaptionBar->Url);
  SetInfoText(rtf);
  redraw();
}

void TStubWindow::FocusPassword() { FPassword->take_focus(); }

// A short bound, so the work's end is seen even should a wake-up get lost.
void TStubWindow::AwaitEvents() { Fl::wait(0.25); }

void TStubWindow::WakeUp() { Fl::awake(); }

void TStubWindow::Close() { hide(); }

// Reply events get the first chance; a negative result means they left the event alone. Escape and
// Tab are caught before the base class, which would otherwise apply its own closing and focus
// navigation.
int TStubWindow::handle(int event) {
  if (const int handled = HandleReplyEvent(event); handled >= 0) return handled;
  if (event == FL_SHORTCUT && Fl::event_key() == FL_Escape) {
    OnCancel();
    return 1;
  }
  if (event == FL_KEYBOARD && Fl::event_key() == FL_Tab) {
    MoveFocus(Fl::event_state(FL_SHIFT) != 0);
    return 1;
  }
  const int handled = Fl_Double_Window::handle(event);
  if (event == FL_ENTER || event == FL_MOVE) OnHover(HintControlAt(Fl::event_x(), Fl::event_y()));
  if (event == FL_LEAVE) OnHover(nullptr);
  if (Fl::focus() != FHighlighted) redraw();  // the focus frame moves
  // Enter and move are reported as handled even if no child wanted them, since FLTK sends further
  // mouse moves and the leave event only to a widget that accepted the enter.
  return handled | (event == FL_ENTER || event == FL_MOVE);
}

// Password first; then the folder field and its button unless installing; OK; cancel.
void TStubWindow::MoveFocus(bool backwards) {
  std::vector<Fl_Widget*> order{FPassword};
  if (!FInstaller) order.insert(order.end(), {FPath, FPathButton});
  order.insert(order.end(), {FOK, FCancel, FPasswordButton, FImport});
  // Hidden or inactive widgets can't take the focus, so Tab would get stuck on them.
  std::erase_if(order, [](Fl_Widget* widget) { return !widget->visible() || !widget->active(); });
  if (order.empty()) return;
  const auto current = std::find(order.begin(), order.end(), Fl::focus());
  // When the focus is on none of these, the last index is assumed, so that Tab goes to the first
  // one.
  const size_t at = current == order.end() ? order.size() - 1 : static_cast<size_t>(current - order.begin());
  // Going back adds size - 1 instead of subtracting 1, because the index is unsigned. With 7
  // widgets, back from 0 gives (0 + 6) % 7 = 6, the last, and forward from 6 gives 7 % 7 = 0.
  const size_t next = (at + (backwards ? order.size() - 1 : 1)) % order.size();
  // Reaching the folder field opens the folder dialog, just as a click on it does.
  if (order[next] == FPath) OnPathFocused();
  else order[next]->take_focus();
}

void TStubWindow::FadeTick(void* self) {
  auto* window = static_cast<TStubWindow*>(self);
  window->FAlpha = std::min(255, window->FAlpha + 15);
  SetWindowOpacity(*window, window->FAlpha);
  if (window->FAlpha < 255) {
    Fl::repeat_timeout(0.05, FadeTick, self);
    return;
  }
  // Fully shown: the password field's hint greets the recipient.
  const char* hint = window->FPassword->tooltip();
  // Without a tooltip text there is nothing to put into the bubble.
  if (window->AutoHints() && hint && *hint && window->FPassword->visible())
    window->ShowHintBelow(window->FPassword, hint);
}

// The first tick comes after 0.3 seconds; until then the bar stands at 0.
void TStubWindow::StartPreview(std::vector<std::string> statusTexts) {
  FPreviewTexts = std::move(statusTexts);
  FPreviewPosition = 0;
  ShowProgress(true);
  Fl::add_timeout(0.3, PreviewTick, this);
}

// Each tick the bar grows by 5 with a random progress message, and starts again when full.
void TStubWindow::PreviewTick(void* self) {
  auto* window = static_cast<TStubWindow*>(self);
  // The position climbs from 0 to 100 in 20 ticks; 100 is shown for one tick, and the next one
  // clears the status, hides the voice button and starts over. With no texts the position stays at
  // 0.
  if (window->FPreviewPosition > 99) {
    window->FPreviewPosition = 0;
    window->SetStatus("");
    window->FWaveButton->hide();
  } else if (!window->FPreviewTexts.empty()) {
    window->FPreviewPosition += 5;
    static std::mt19937 random{std::random_device{}()};
    // The upper bound is inclusive, hence size - 1; the check for an empty list above keeps that
    // from wrapping round.
    std::uniform_int_distribution<size_t> pick(0, window->FPreviewTexts.size() - 1);
    window->SetStatus(window->FPreviewTexts[pick(random)]);
  }
  window->SetProgress(window->FPreviewPosition);
  Fl::repeat_timeout(0.3, PreviewTick, self);
}

// The focus moves to the button before the dialog opens, so the read-only field doesn't hold it
// afterwards.
void TStubWindow::OnPathFocused() {
  FPathButton->take_focus();
  OnChooseFolder();
}

void TStubWindow::OnOK() {
  // Without a package (theme preview) OK just closes.
  if (FController) FController->OKClick(FPassword->value());
  else hide();
}

void TStubWindow::OnCancel() {
  if (FController) FController->CancelClick();
  else hide();
}

// The field isn't written here: the choice goes to the controller, and without one it is dropped.
// show() returns 0 only when a folder was picked, not on cancel or an error.
void TStubWindow::OnChooseFolder() {
  Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_DIRECTORY);
  // Until SetTexts supplies a title, the caption of the folder label serves as one.
  chooser.title(FFolderDialogTitle.empty() ? FLook.PathLabel.Caption.c_str()
                                           : FFolderDialogTitle.c_str());
  chooser.directory(FPath->value());
  if (chooser.show() == 0 && chooser.filename() && FController)
    FController->SetTargetFolder(chooser.filename());
}

// Only the way the field is drawn changes; the text typed so far stays.
void TStubWindow::OnTogglePassword() {
  FPassword->type(FPassword->type() == FL_SECRET_INPUT ? FL_NORMAL_INPUT : FL_SECRET_INPUT);
  FPassword->redraw();
}

}  // namespace pakton
