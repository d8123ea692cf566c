// The window's part in replies under a private X server: what a file drop delivers, and
// key import from the real clipboard, set by xclip as another program would.

#include <gtest/gtest.h>

#include <FL/Fl.H>

#include <chrono>
#include <thread>

#include "look/LayoutLook.h"
#include "StubWindow.h"
#include "TestSupport.h"
#include "XvfbServer.h"
#include "platform/Shell.h"
#include "uSDFMain.h"

namespace pakton {
namespace {

// Nothing behind the window but what a drop and a key import ask for.
class TIdlePackage : public TStubPackage {
public:
  std::optional<TSecretBytes> FindMasterKey(std::string_view, const std::function<void()>&) override {
    return std::nullopt;
  }
  TStubExtractResult ExtractRecords(std::span<const uint8_t>, const std::filesystem::path&,
                                    const TStubExtractEvents&) override {
    return {};
  }
  std::string DecryptMessage(std::span<const uint8_t>) override { return {}; }
  TSignatureCheck CheckSignature() override { return {}; }
  std::filesystem::path FileName() const override { return "/nowhere/Paket.exe"; }
  TReplyResult MakeReply(std::span<const uint8_t>, const std::vector<std::filesystem::path>&, const std::filesystem::path&,
                         TReplyForm, const TReplyEvents&) override {
    return {};
  }
};

// Message boxes are recorded instead of waiting for a click.
class TQuietWindow : public TStubWindow {
public:
  using TStubWindow::TStubWindow;
  std::vector<std::string> Boxes;
  void ShowBox(const std::string& text, const std::string& caption, TBoxKind) override {
    // Caption and text are joined so that one comparison checks both.
    Boxes.push_back(caption + ": " + text);
  }
};

// The tests share one X server, while Dir and Package are made afresh for each test.
class StubWindowReply : public test::TXvfbSuite {
protected:
  TSDFLayoutEx Layout() const {
    TSDFLayoutEx layout{};
    SetLayoutDefaults(layout);
    return layout;
  }

  test::TTempDir Dir;
  TIdlePackage Package;
};

TEST_F(StubWindowReply, DroppedAddressesBecomeTheReplyList) {
  const TSDFLayoutEx layout = Layout();
  TQuietWindow window(ApplyLayout(layout, 96));
  const auto first = Dir.Write("Antwort 1 (ä).txt", "1");
  const auto second = Dir.Write("b.txt", "2");
  // The lambda reads layout by reference, so layout must outlive the form.
  Tfmmain form(window, Package, {.IsPro = true}, [&](int i) { return GetLang(layout, i); });
  window.SetController(form);
  form.Startup({}, "proposed");
  // FLTK offers a drop as enter, then release, then a paste event carrying the text; a result of 1
  // accepts the step.
  EXPECT_EQ(window.handle(FL_DND_ENTER), 1);
  EXPECT_EQ(window.handle(FL_DND_RELEASE), 1);

  std::string list = FileUri(first) + "\r\n# a comment\r\nfile://otherhost/etc/passwd\r\n" +
                     "file://" + second.string() + "\r\n";
  // FLTK passes pasted text in these two globals, so list has to stay alive and unchanged until
  // the handle call returns.
  Fl::e_text = list.data();
  Fl::e_length = static_cast<int>(list.size());
  EXPECT_EQ(window.handle(FL_PASTE), 1);
  // The addresses come back as plain paths, in the order of the drop.
  EXPECT_EQ(form.ResponseList(), (std::vector<std::string>{first.string(), second.string()}));
  EXPECT_TRUE(form.IsReplyMode());
  // One box names all the accepted files; there is not a box for each.
  ASSERT_EQ(window.Boxes.size(), 1u);
  EXPECT_EQ(window.Boxes[0], "Velmora Pakton: Pakton Antwort erstellen...\n" + first.string() + "\n" +
                                 second.string() + "\n");

  // The mode is fixed when the form is built, so the installer case needs a form and window of its
  // own. It refuses the drop at the first event by returning 0.
  TQuietWindow installerWindow(ApplyLayout(layout, 96));
  Tfmmain installer(installerWindow, Package, {.IsInstaller = true}, [&](int i) { return GetLang(layout, i); });
  installerWindow.SetController(installer);
  EXPECT_EQ(installerWindow.handle(FL_DND_ENTER), 0);
}

TEST_F(StubWindowReply, KeyImportTakesTheMarkedKeyFromTheClipboard) {
  if (!FindProgram("xclip")) GTEST_SKIP() << "needs xclip";
  const TSDFLayoutEx layout = Layout();
  TQuietWindow window(ApplyLayout(layout, 96));
  Tfmmain form(window, Package, {.IsPro = true}, [&](int i) { return GetLang(layout, i); });
  window.SetController(form);
  // The window is put on the X server and its pending events are handled before the clipboard is
  // used.
  window.ShowCentred();
  Fl::check();

  // xclip stays in the background as the clipboard's owner until the server ends.
  const auto text = Dir.Write("clip.txt", "Hier ist der Schlüssel: [LuK]  secret  [/lUk] - bitte löschen");
  // xclip runs on its own and takes the clipboard some time after the launch, so the loop below
  // waits up to 4 s (200 x 20 ms) for plain text to be offered.
  ASSERT_TRUE(LaunchDetached({"xclip", "-selection", "clipboard", "-i", text.string()}));
  for (int i = 0; i < 200 && !Fl::clipboard_contains(Fl::clipboard_plain_text); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

  form.ImportKey();
  // The markers match in mixed case, the sentence around them is ignored, and the two spaces on
  // either side of the key are trimmed.
  EXPECT_EQ(window.PasswordText(), "secret");
  EXPECT_TRUE(window.Boxes.empty());
}

}  // namespace
}  // namespace pakton
