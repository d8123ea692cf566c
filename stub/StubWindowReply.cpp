// The stub window's part in replies and key import: file drops, reply mode, the clipboard
// and the key-file dialog.

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Native_File_Chooser.H>

#include <chrono>

#include "StubReply.h"
#include "StubWindow.h"
#include "u_class_colorbutton.h"

namespace pakton {

namespace {

// How long the clipboard's owner may take to answer.
constexpr auto kPastePatience = std::chrono::seconds(2);

}  // namespace

// Returns 1 for an event taken, 0 for a drop refused, and -1 to leave the event to the caller.
// FLTK delivers both an accepted drop and requested clipboard text as FL_PASTE, so FAwaitingPaste
// has to tell them apart.
int TStubWindow::HandleReplyEvent(int event) {
  switch (event) {
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_RELEASE:
      // Taking the drop here keeps the file list out of the text fields.
      return FController && FController->AcceptsDroppedFiles() ? 1 : 0;
    case FL_DND_LEAVE:
      return 1;
    case FL_PASTE: {
      const std::string text(Fl::event_text() ? Fl::event_text() : "",
                             static_cast<size_t>(std::max(0, Fl::event_length())));
      if (FAwaitingPaste) {
        FPastedText = text;
        FAwaitingPaste = false;
      } else if (FController) {
        FController->CollectReplyFiles(DroppedFilePaths(text));
      }
      return 1;
    }
    default:
      return -1;
  }
}

void TStubWindow::ShowReplyMode(const std::string& caption, const std::string& passwordHint) {
  FPath->hide();
  FPathButton->hide();
  FPathLabelBox->hide();
  SetCaptionBar(caption, FUrl);
  // copy_tooltip makes FLTK keep its own copy; tooltip() would store only the pointer, which need
  // not outlive this call.
  FPassword->copy_tooltip(passwordHint.c_str());
  redraw();
}

void TStubWindow::SetPassword(const std::string& password) { FPassword->value(password.c_str()); }

void TStubWindow::FocusOK() { FOK->take_focus(); }

std::string TStubWindow::ClipboardText() {
  if (!Fl::clipboard_contains(Fl::clipboard_plain_text)) return {};
  FPastedText.clear();
  // Set before the request, because FLTK can deliver FL_PASTE from inside Fl::paste when this
  // program owns the clipboard itself. Otherwise the answer comes through HandleReplyEvent while
  // the loop below runs events, for two seconds at the longest.
  FAwaitingPaste = true;
  Fl::paste(*this, 1, Fl::clipboard_plain_text);
  const auto deadline = std::chrono::steady_clock::now() + kPastePatience;
  while (FAwaitingPaste && std::chrono::steady_clock::now() < deadline) Fl::wait(0.05);
  // After a timeout the flag is still set; FPastedText is then empty, and so is the result.
  FAwaitingPaste = false;
  return FPastedText;
}

std::optional<std::filesystem::path> TStubWindow::ChooseKeyFile(const std::string& title,
                                                                const std::string& filter) {
  Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_FILE);
  chooser.title(title.c_str());
  const std::string patterns = FileChooserFilter(filter);
  chooser.filter(patterns.c_str());
  // show() gives 0 for a choice, 1 for cancel and -1 for an error; the last two both end as no
  // file.
  if (chooser.show() != 0 || !chooser.filename() || !*chooser.filename()) return std::nullopt;
  return std::filesystem::path(chooser.filename());
}

void TStubWindow::OnImport() {
  if (FController) FController->ImportKey();
}

}  // namespace pakton
