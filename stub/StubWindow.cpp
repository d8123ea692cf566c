#include "StubWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Help_View.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdlib>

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
  FLogo = new Fl_Box(0, 0, 1, 1);
  FPasswordLabel = new Fl_Box(0, 0, 1, 1);
  FPathLabelBox = new Fl_Box(0, 0, 1, 1);
  FStatusBox = new Fl_Box(0, 0, 1, 1);
  FHelpLink = new Fl_Box(0, 0, 1, 1);
  FPassword = new Fl_Input(0, 0, 1, 1);
  FPath = new Fl_Input(0, 0, 1, 1);
  FPathButton = new TColorButton(0, 0, 1, 1);
  FPasswordButton = new TColorButton(0, 0, 1, 1);
  FOK = new TColorButton(0, 0, 1, 1);
  FImport = new TColorButton(0, 0, 1, 1);
  FCancel = new TColorButton(0, 0, 1, 1);
  FInfo = new Fl_Help_View(0, 0, 1, 1);
  FProgress = new TProgressView(0, 0, 1, 1);
  end();

  FPassword->type(FL_SECRET_INPUT);
  FPassword->when(FL_WHEN_ENTER_KEY_ALWAYS);
  FPassword->callback([](Fl_Widget*, void* self) { static_cast<TStubWindow*>(self)->OnOK(); }, this);
  FPath->readonly(1);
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
  FImport->hide();  // key import belongs to replies
  FHelpButton->hide();
  ApplyLook();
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

  const auto label = [top](Fl_Box* box, const TLabelLook& spec) {
    box->copy_label(spec.Caption.c_str());
    box->align(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    StyleLabel(box, spec.Font);
    Place(box, spec.Bounds, top);
    spec.Visible ? box->show() : box->hide();
  };
  label(FPasswordLabel, look.PasswordLabel);
  label(FPathLabelBox, look.PathLabel);
  label(FStatusBox, look.StatusLine);
  label(FHelpLink, look.HelpLink);

  const auto edit = [top](Fl_Input* input, const TEditLook& spec) {
    input->box(FL_FLAT_BOX);
    input->color(ToFlColor(spec.Color));
    input->textfont(FontOf(spec.Font));
    if (spec.Font.Size > 0) input->textsize(spec.Font.Size);
    input->textcolor(ToFlColor(spec.Font.Color));
    Place(input, spec.Bounds, top);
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
  FInfo->box(FL_FLAT_BOX);
  Place(FInfo, look.Info, top);
  Place(FLogo, look.Logo, top);

  const auto button = [top](TColorButton* target, const TButtonLook& spec) {
    target->copy_label(spec.Caption.c_str());
    target->SetBackColor(spec.BackColor);
    target->SetHoverColor(spec.HoverColor);
    target->SetForeColor(spec.Font.Color);
    StyleLabel(target, spec.Font);
    Place(target, spec.Bounds, top);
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

std::string TStubWindow::PasswordText() const { return FPassword->value(); }

void TStubWindow::ShowCentred() {
  position((Fl::w() - w()) / 2, (Fl::h() - h()) / 2);
  show();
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
  if (event == FL_SHORTCUT && Fl::event_key() == FL_Escape) {
    OnCancel();
    return 1;
  }
  return Fl_Double_Window::handle(event);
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
  chooser.title(FLook.PathLabel.Caption.c_str());
  chooser.directory(FPath->value());
  if (chooser.show() == 0 && chooser.filename() && FController)
    FController->SetTargetFolder(chooser.filename());
}

void TStubWindow::OnTogglePassword() {
  FPassword->type(FPassword->type() == FL_SECRET_INPUT ? FL_NORMAL_INPUT : FL_SECRET_INPUT);
  FPassword->redraw();
}

}  // namespace pakton
