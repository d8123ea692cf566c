#include "StubWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <utility>

#include "StubBitmap.h"
#include "StubBubble.h"
#include "platform/Shell.h"
#include "u_class_colorbutton.h"
#include "uSDFMain.h"

namespace pakton {

namespace {

void StyleLabel(Fl_Widget* widget, const TFontLook& font) {
  widget->labelfont(FontOf(font));
  if (font.Size > 0) widget->labelsize(font.Size);
  widget->labelcolor(ToFlColor(font.Color));
}

void Place(Fl_Widget* widget, const TRect& rect, int top) {
  widget->resize(rect.Left, rect.Top + top, rect.Width, rect.Height);
}

}  // namespace

// Vertical gradient from the start colour at the top to the end colour at the bottom.
class TGradientBox : public Fl_Box {
public:
  using Fl_Box::Fl_Box;
  uint32_t Start = 0, End = 0;

protected:
  void draw() override {
    const int steps = std::max(1, h() - 1);
    for (int row = 0; row < h(); ++row) {
      const auto mix = [&](int shift) {
        const int a = static_cast<int>((Start >> shift) & 0xFF), b = static_cast<int>((End >> shift) & 0xFF);
        return static_cast<uchar>(a + (b - a) * row / steps);
      };
      fl_color(fl_rgb_color(mix(0), mix(8), mix(16)));
      fl_xyline(x(), y() + row, x() + w() - 1);
    }
  }
};

// The theme's caption bar: dragging moves the window, a click opens the address.
class TCaptionBar : public Fl_Box {
public:
  using Fl_Box::Fl_Box;
  std::string Url;

  int handle(int event) override {
    switch (event) {
      case FL_PUSH:
        FStartX = Fl::event_x_root() - window()->x();
        FStartY = Fl::event_y_root() - window()->y();
        FMoved = false;
        return 1;
      case FL_DRAG:
        FMoved = true;
        window()->position(Fl::event_x_root() - FStartX, Fl::event_y_root() - FStartY);
        return 1;
      case FL_RELEASE:
        if (!FMoved && !Url.empty()) ShellOpen(Url);
        return 1;
      default:
        return Fl_Box::handle(event);
    }
  }

private:
  int FStartX = 0, FStartY = 0;
  bool FMoved = false;
};

// Progress as a bar (horizontal or vertical) or, without a known end, as moving bullets.
class TProgressView : public Fl_Widget {
public:
  TProgressView(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  ~TProgressView() override { Fl::remove_timeout(Tick, this); }
  uint32_t Color = 0, Back = 0xFFFFFF;
  bool Vertical = false;
  bool Marquee = false;

  void SetValue(int percent) {
    FValue = std::clamp(percent, 0, 100);
    redraw();
  }
  void Animate(bool on) {
    Fl::remove_timeout(Tick, this);
    if (on && Marquee) Fl::add_timeout(0.05, Tick, this);
  }

protected:
  void draw() override {
    fl_rectf(x(), y(), w(), h(), ToFlColor(Back));
    fl_color(ToFlColor(Color));
    if (Marquee) {
      const int size = std::max(2, h() - 4);
      for (int i = 0; i < 5; ++i) {
        const int cx = x() + (FPhase + i * (size + 4)) % std::max(1, w());
        fl_pie(cx, y() + (h() - size) / 2, size, size, 0, 360);
      }
      return;
    }
    if (Vertical) {
      const int filled = h() * FValue / 100;
      fl_rectf(x(), y() + h() - filled, w(), filled);
    } else {
      fl_rectf(x(), y(), w() * FValue / 100, h());
    }
  }

private:
  static void Tick(void* self) {
    auto* view = static_cast<TProgressView*>(self);
    view->FPhase = (view->FPhase + 3) % std::max(1, view->w());
    view->redraw();
    Fl::repeat_timeout(0.05, Tick, self);
  }
  int FValue = 0;
  int FPhase = 0;
};

// A box that reacts to a click: the logo, the web link and the voice button.
class TClickBox : public Fl_Box {
public:
  using Fl_Box::Fl_Box;
  std::function<void()> OnClick;

  int handle(int event) override {
    if (event == FL_PUSH && OnClick) return 1;
    if (event == FL_RELEASE && OnClick && Fl::event_inside(this)) {
      OnClick();
      return 1;
    }
    return Fl_Box::handle(event);
  }
};

// The voice button's speaker, tinted with the caption colour at 100 of 255.
class TSpeakerBox : public TClickBox {
public:
  using TClickBox::TClickBox;
  uint32_t Tint = 0xFFFFFF;

protected:
  void draw() override {
    const auto tinted = [this](Fl_Color base) {
      return fl_color_average(ToFlColor(Tint), base, 100.0f / 255.0f);
    };
    fl_rectf(x(), y(), w(), h(), tinted(FL_WHITE));
    fl_color(tinted(FL_DARK3));
    const int u = std::max(1, std::min(w(), h()) / 8);
    const int cx = x() + w() / 2, cy = y() + h() / 2;
    fl_rectf(cx - 3 * u, cy - u, 2 * u, 2 * u);
    fl_polygon(cx - u, cy - u, cx + u, cy - 3 * u, cx + u, cy + 3 * u, cx - u, cy + u);
    fl_arc(cx, cy - 2 * u, 2 * u, 4 * u, -60, 60);
    fl_arc(cx, cy - 3 * u, 3 * u, 6 * u, -60, 60);
  }
};

// Enter released in the password field means OK; the key-down that preceded it must have
// come to this field too, so that Enter closing a message box does not click OK again.
class TPasswordInput : public Fl_Input {
public:
  using Fl_Input::Fl_Input;
  std::function<void()> OnEnter;

  int handle(int event) override {
    const bool enter = Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter;
    if (event == FL_KEYBOARD && enter) {
      FEnterDown = true;
      return 1;
    }
    if (event == FL_KEYUP && enter && std::exchange(FEnterDown, false)) {
      if (OnEnter) OnEnter();
      return 1;
    }
    if (event == FL_UNFOCUS) FEnterDown = false;
    return Fl_Input::handle(event);
  }

private:
  bool FEnterDown = false;
};

// The target folder is chosen with the folder dialog: focus here passes on to it.
class TFolderField : public Fl_Input {
public:
  using Fl_Input::Fl_Input;
  std::function<void()> OnFocus;

  int handle(int event) override {
    const int handled = Fl_Input::handle(event);
    if (event == FL_FOCUS && OnFocus) Fl::add_timeout(0, Deferred, this);
    return handled;
  }
  ~TFolderField() override { Fl::remove_timeout(Deferred, this); }

private:
  // After the focus change has finished.
  static void Deferred(void* self) { static_cast<TFolderField*>(self)->OnFocus(); }
};

bool CanOpenDisplay() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return false;
  Display* probe = XOpenDisplay(nullptr);
  if (!probe) return false;
  XCloseDisplay(probe);
  return true;
}

double ScreenDpi() {
  fl_open_display();
  float h = 96, v = 96;
  Fl::screen_dpi(h, v);
  return h > 0 ? h : 96;
}

TStubWindow::TStubWindow(const TWindowLook& look, TRtfToHtml rtfToHtml)
    : Fl_Double_Window(look.Width, look.Height), FLook(look), FRtfToHtml(std::move(rtfToHtml)) {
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
  FInfo = new Fl_Help_View(0, 0, 1, 1);
  FProgress = new TProgressView(0, 0, 1, 1);
  auto* speaker = new TSpeakerBox(0, 0, 1, 1);
  speaker->Tint = look.CaptionBack;
  FWaveButton = speaker;
  end();
  FBubble = new THintBubble(look.CaptionBack, look.CaptionFont);

  FPassword->type(FL_SECRET_INPUT);
  FPassword->when(FL_WHEN_NEVER);
  password->OnEnter = [this] { OnOK(); };
  FPath->readonly(1);
  path->OnFocus = [this] { OnPathFocused(); };
  FHelpLink->OnClick = [this] {
    if (!FLook.HelpLinkAddress.empty()) ShellOpen(FLook.HelpLinkAddress);
  };
  FLogo->OnClick = [this] {
    if (!FLogoAddress.empty()) ShellOpen(FLogoAddress);
  };
  FWaveButton->OnClick = [this] {
    if (!FVoice.Play(FWave)) Beep(true);
  };
  FWaveButton->hide();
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
  FInfo->link([](Fl_Widget*, const char* uri) -> const char* {
    if (uri) ShellOpen(uri);
    return nullptr;
  });
  FImport->callback([](Fl_Widget*, void* self) { static_cast<TStubWindow*>(self)->OnImport(); }, this);
  FHelpButton->hide();
  ApplyLook();
}

TStubWindow::~TStubWindow() {
  for (Fl_Timeout_Handler tick : {FadeTick, HintTick, PreviewTick}) Fl::remove_timeout(tick, this);
  delete FBubble;
}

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
  FHelpButton->resize(look.Width - top, 0, top, top);
  FHelpButton->SetBackColor(look.CaptionBack);
  FHelpButton->SetHoverColor(look.Help.HoverColor);
  FHelpButton->SetForeColor(look.CaptionFont.Color);
  StyleLabel(FHelpButton, look.CaptionFont);

  const auto label = [top](Fl_Box* box, const TLabelLook& part) {
    box->copy_label(part.Caption.c_str());
    box->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    StyleLabel(box, part.Font);
    Place(box, part.Bounds, top);
    part.Visible ? box->show() : box->hide();
  };
  label(FPasswordLabel, look.PasswordLabel);
  label(FPathLabelBox, look.PathLabel);
  label(FStatusBox, look.StatusLine);
  label(FHelpLink, look.HelpLink);

  const auto edit = [top](Fl_Input* input, const TEditLook& part) {
    input->box(FL_FLAT_BOX);
    input->color(ToFlColor(part.Color));
    input->textfont(FontOf(part.Font));
    if (part.Font.Size > 0) input->textsize(part.Font.Size);
    input->textcolor(ToFlColor(part.Font.Color));
    Place(input, part.Bounds, top);
  };
  edit(FPassword, look.Password);
  edit(FPath, look.Path);

  FProgress->Color = look.ProgressColor;
  FProgress->Back = look.GradientStart;
  FProgress->Vertical = look.VerticalProgress;
  FProgress->Marquee = look.MarqueeMode;
  Place(FProgress, look.Progress, top);
  FProgress->hide();

  FInfo->color(ToFlColor(look.InfoBack));
  // The info text's base size follows the screen's resolution like everything else.
  FInfo->textsize(static_cast<Fl_Fontsize>(FL_NORMAL_SIZE * look.Width / 662.0 + 0.5));
  FInfo->box(FL_FLAT_BOX);
  Place(FInfo, look.Info, top);
  Place(FLogo, look.Logo, top);
  Place(FWaveButton, look.Wave, top);
  // Without automatic hints the platform's tooltips show them; otherwise the bubble does.
  look.Words.NoAutoHelp ? Fl_Tooltip::enable() : Fl_Tooltip::disable();

  const auto button = [top](TColorButton* target, const TButtonLook& part) {
    target->copy_label(part.Caption.c_str());
    target->SetBackColor(part.BackColor);
    target->SetHoverColor(part.HoverColor);
    target->SetForeColor(part.Font.Color);
    StyleLabel(target, part.Font);
    Place(target, part.Bounds, top);
  };
  button(FPathButton, look.PathButton);
  button(FPasswordButton, look.PasswordButton);
  button(FOK, look.OK);
  button(FImport, look.Import);
  button(FCancel, look.Cancel);
  FOK->SetIsDefault(true);
  FOKCaption = look.OK.Caption;
  FCancelCaption = look.Cancel.Caption;
}

void TStubWindow::SetCaptionBar(const std::string& text, const std::string& url) {
  FCaption = " " + text;
  FUrl = url;
  FCaptionBar->label(FCaption.c_str());
  FCaptionBar->Url = url;
  FCaptionBar->copy_tooltip(url.c_str());
  FCaptionBar->redraw();
}

void TStubWindow::SetInfoText(const std::string& rtf) {
  if (rtf.empty()) {
    FInfo->hide();
    return;
  }
  FInfoHtml = FRtfToHtml ? FRtfToHtml(rtf) : rtf;
  FInfo->value(FInfoHtml.c_str());
  FInfo->topline(0);
  FInfo->show();
}

void TStubWindow::SetHelpAddress(const std::string& address) {
  FHelpAddress = address;
  address.empty() ? FHelpButton->hide() : FHelpButton->show();
}

void TStubWindow::SetTexts(const TWindowTexts& texts) {
  SetTitle(texts.Title);
  const std::pair<Fl_Widget*, const std::string*> hints[] = {
      {FPassword, &texts.PasswordHint},    {FPasswordButton, &texts.ShowPasswordHint},
      {FPathButton, &texts.FolderButtonHint}, {FPath, &texts.TargetFolderHint},
      {FWaveButton, &texts.VoiceNoteHint}, {FOK, &texts.OKHint},
      {FCancel, &texts.CancelHint},        {FHelpLink, &texts.WebLinkHint},
      {FImport, &texts.ImportHint}};
  for (const auto& [widget, hint] : hints) widget->copy_tooltip(hint->c_str());
  FFolderDialogTitle = texts.FolderDialogTitle;
}

void TStubWindow::SetLogo(const TBytes& bitmap, const std::string& address) {
  FLogoAddress = address;
  const auto image = DecodeBitmap(bitmap);
  if (!image || FLogo->w() <= 0 || FLogo->h() <= 0) return;
  // Stretched to the logo's bounds, keeping the picture's proportions.
  const double scale = std::min(static_cast<double>(FLogo->w()) / image->Width,
                                static_cast<double>(FLogo->h()) / image->Height);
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

void TStubWindow::ShowCentred() {
  position((Fl::w() - w()) / 2, (Fl::h() - h()) / 2);
  show();
  // Fades in from fully transparent where a compositor honours the window's opacity.
  FAlpha = 0;
  SetOpacity(FAlpha);
  Fl::add_timeout(0.05, FadeTick, this);
  // Stay above other windows, as a dialog that asks for a password should.
  Display* display = fl_display;
  const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
  const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = fl_xid(this);
  event.xclient.message_type = state;
  event.xclient.format = 32;
  event.xclient.data.l[0] = 1;  // add
  event.xclient.data.l[1] = static_cast<long>(above);
  XSendEvent(display, RootWindow(display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  FPassword->take_focus();
}

void TStubWindow::ShowBox(const std::string& text, const std::string& caption, TBoxKind kind) {
  fl_message_title(caption.c_str());
  if (kind == TBoxKind::bkInformation) fl_message("%s", text.c_str());
  else fl_alert("%s", text.c_str());
}

bool TStubWindow::AskYesNo(const std::string& text, const std::string& caption) {
  fl_message_title(caption.c_str());
  return fl_choice("%s", "Nein", "Ja", nullptr, text.c_str()) == 1;
}

void TStubWindow::Beep(bool warning) { fl_beep(warning ? FL_BEEP_ERROR : FL_BEEP_DEFAULT); }

void TStubWindow::SetTitle(const std::string& title) {
  FTitle = title;
  label(FTitle.c_str());
}

void TStubWindow::SetStatus(const std::string& text) {
  FStatusBox->copy_label(text.c_str());
  FStatusBox->show();
  redraw();
}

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

void TStubWindow::SetInstallerMode(const std::string& caption) {
  FInstaller = true;
  FPath->hide();
  FPathButton->hide();
  FPathLabel = caption;
  FPathLabelBox->label(FPathLabel.c_str());
  FPathLabelBox->labelfont(FPathLabelBox->labelfont() | FL_BOLD);
  FPathLabelBox->show();
}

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
  for (Fl_Widget* widget : {static_cast<Fl_Widget*>(FPasswordLabel), static_cast<Fl_Widget*>(FPassword),
                            static_cast<Fl_Widget*>(FPasswordButton), static_cast<Fl_Widget*>(FPathLabelBox),
                            static_cast<Fl_Widget*>(FPath), static_cast<Fl_Widget*>(FPathButton),
                            static_cast<Fl_Widget*>(FStatusBox), static_cast<Fl_Widget*>(FProgress),
                            static_cast<Fl_Widget*>(FHelpLink), static_cast<Fl_Widget*>(FLogo),
                            static_cast<Fl_Widget*>(FImport)})
    widget->hide();
  const double scale = static_cast<double>(FLook.Width) / 662.0;
  const auto scaled = [scale](int value) { return static_cast<int>(value * scale + 0.5); };
  const int top = FLook.CaptionHeight;
  FInfo->resize(scaled(16), top + scaled(8), scaled(633), scaled(321));
  FCancel->resize(scaled(16), top + scaled(336), scaled(305), scaled(49));
  FOK->resize(scaled(344), top + scaled(336), scaled(305), scaled(49));
  SetCaptionBar(heading, FCaptionBar->Url);
  SetInfoText(rtf);
  redraw();
}

void TStubWindow::FocusPassword() { FPassword->take_focus(); }

void TStubWindow::ProcessMessages() { Fl::check(); }

void TStubWindow::Close() { hide(); }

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
  return handled | (event == FL_ENTER || event == FL_MOVE);
}

// The focused control among those with hints gets a frame in 0x8080FF at opacity 230.
void TStubWindow::draw() {
  Fl_Double_Window::draw();
  FHighlighted = nullptr;
  for (Fl_Widget* widget : HintControls()) {
    if (widget != Fl::focus() || !widget->visible()) continue;
    FHighlighted = widget;
    fl_color(fl_color_average(fl_rgb_color(0xFF, 0x80, 0x80), widget->color(), 230.0f / 255.0f));
    fl_rect(widget->x() - 2, widget->y() - 2, widget->w() + 4, widget->h() + 4);
    fl_rect(widget->x() - 1, widget->y() - 1, widget->w() + 2, widget->h() + 2);
  }
}

// Password first; then the folder field and its button unless installing; OK; cancel.
void TStubWindow::MoveFocus(bool backwards) {
  std::vector<Fl_Widget*> order{FPassword};
  if (!FInstaller) order.insert(order.end(), {FPath, FPathButton});
  order.insert(order.end(), {FOK, FCancel, FPasswordButton, FImport});
  std::erase_if(order, [](Fl_Widget* widget) { return !widget->visible() || !widget->active(); });
  if (order.empty()) return;
  const auto current = std::find(order.begin(), order.end(), Fl::focus());
  const size_t at = current == order.end() ? order.size() - 1 : static_cast<size_t>(current - order.begin());
  const size_t next = (at + (backwards ? order.size() - 1 : 1)) % order.size();
  order[next]->take_focus();
}

// The controls that carry hints.
std::vector<Fl_Widget*> TStubWindow::HintControls() const {
  return {FWaveButton, FHelpLink, FImport, FOK, FPathButton, FPasswordButton, FPassword, FPath, FCancel};
}

// A control with a hint under the mouse, or the caption bar, whose leaving closes the bubble.
Fl_Widget* TStubWindow::HintControlAt(int x, int y) const {
  std::vector<Fl_Widget*> candidates = HintControls();
  candidates.push_back(FCaptionBar);
  for (Fl_Widget* widget : candidates) {
    if (widget->visible() && x >= widget->x() && x < widget->x() + widget->w() &&
        y >= widget->y() && y < widget->y() + widget->h())
      return widget;
  }
  return nullptr;
}

void TStubWindow::OnHover(Fl_Widget* widget) {
  if (widget == FHovered) return;
  if (FHovered) FBubble->Close();
  FHovered = widget;
  Fl::remove_timeout(HintTick, this);
  if (!widget) return;
  if (widget == FPath) {
    FPathButton->take_focus();
    ShowHint(widget);
    return;
  }
  if (widget == FImport || widget == FOK || widget == FPathButton || widget == FPasswordButton ||
      widget == FPassword)
    widget->take_focus();
  if (widget == FWaveButton) {
    ShowHint(widget);
    return;
  }
  // The others show their hint when the mouse rests, as the platform's hints do.
  Fl::add_timeout(Fl_Tooltip::delay() > 0 ? Fl_Tooltip::delay() : 0.5, HintTick, this);
}

void TStubWindow::HintTick(void* self) {
  auto* window = static_cast<TStubWindow*>(self);
  if (window->FHovered) window->ShowHint(window->FHovered);
}

void TStubWindow::ShowHint(Fl_Widget* widget) {
  const std::string hint = widget->tooltip() ? widget->tooltip() : "";
  if (!AutoHints() || hint.empty()) return;
  if (widget == FPath) {
    ShowHintBelow(widget, hint + "\n" + FPath->value());
  } else if (widget == FWaveButton) {
    // Centred over the button, the arrow pointing down at it.
    int bw, bh;
    FBubble->Measure(hint, bw, bh);
    FBubble->ShowAt(hint, x() + widget->x() - (bw + widget->w()) / 2,
                    y() + widget->y() - (bh + widget->h()) / 2);
  } else {
    ShowHintBelow(widget, hint);
  }
}

void TStubWindow::ShowHintBelow(Fl_Widget* anchor, const std::string& text) {
  FBubble->ShowBelow(text, x() + anchor->x() + anchor->w() / 2, y() + anchor->y() + anchor->h());
}

// _NET_WM_WINDOW_OPACITY: 0 is transparent, 0xFFFFFFFF opaque; without it the window is opaque.
void TStubWindow::SetOpacity(int alpha) {
  if (!shown()) return;
  const Atom opacity = XInternAtom(fl_display, "_NET_WM_WINDOW_OPACITY", False);
  if (alpha >= 255) {
    XDeleteProperty(fl_display, fl_xid(this), opacity);
    return;
  }
  const unsigned long value = static_cast<unsigned long>(alpha) * 0xFFFFFFFFul / 255;
  XChangeProperty(fl_display, fl_xid(this), opacity, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
}

void TStubWindow::FadeTick(void* self) {
  auto* window = static_cast<TStubWindow*>(self);
  window->FAlpha = std::min(255, window->FAlpha + 15);
  window->SetOpacity(window->FAlpha);
  if (window->FAlpha < 255) {
    Fl::repeat_timeout(0.05, FadeTick, self);
    return;
  }
  // Fully shown: the password field's hint greets the recipient.
  const char* hint = window->FPassword->tooltip();
  if (window->AutoHints() && hint && *hint && window->FPassword->visible())
    window->ShowHintBelow(window->FPassword, hint);
}

void TStubWindow::StartPreview(std::vector<std::string> statusTexts) {
  FPreviewTexts = std::move(statusTexts);
  FPreviewPosition = 0;
  ShowProgress(true);
  Fl::add_timeout(0.3, PreviewTick, this);
}

// Each tick the bar grows by 5 with a random progress message, and starts again when full.
void TStubWindow::PreviewTick(void* self) {
  auto* window = static_cast<TStubWindow*>(self);
  if (window->FPreviewPosition > 99) {
    window->FPreviewPosition = 0;
    window->SetStatus("");
    window->FWaveButton->hide();
  } else if (!window->FPreviewTexts.empty()) {
    window->FPreviewPosition += 5;
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, window->FPreviewTexts.size() - 1);
    window->SetStatus(window->FPreviewTexts[pick(random)]);
  }
  window->SetProgress(window->FPreviewPosition);
  Fl::repeat_timeout(0.3, PreviewTick, self);
}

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

void TStubWindow::OnChooseFolder() {
  Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_DIRECTORY);
  chooser.title(FFolderDialogTitle.empty() ? FLook.PathLabel.Caption.c_str()
                                           : FFolderDialogTitle.c_str());
  chooser.directory(FPath->value());
  if (chooser.show() == 0 && chooser.filename() && FController)
    FController->SetTargetFolder(chooser.filename());
}

void TStubWindow::OnTogglePassword() {
  FPassword->type(FPassword->type() == FL_SECRET_INPUT ? FL_NORMAL_INPUT : FL_SECRET_INPUT);
  FPassword->redraw();
}

}  // namespace pakton
