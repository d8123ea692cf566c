// paktonstub: the front of every package, the viewer of ".qlvp" files and the theme preview.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "StubCommandLine.h"
#include "look/LayoutLook.h"
#include "StubPackageFile.h"
#include "StubStartup.h"
#include "StubTerminal.h"
#include "documents/LinkDetection.h"
#include "documents/RichText.h"
#include "documents/RtfReader.h"
#include "package/USelfdecryptor.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "uSDFMain.h"

#ifdef PAKTON_STUB_WINDOW
#include <FL/Fl.H>

#include "StubWindow.h"
#include "StubWindowRun.h"
#include "StubX11.h"
#endif

namespace pakton {
namespace {

// The path of the running executable, which carries its own package. A failed read gives an empty
// path, on which main ends with 1.
std::filesystem::path OwnFile() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error);
}

// "--help" and "--version" alone; true when one was answered.
bool AnswerInfoRequest(const std::vector<std::string>& args, const char* program) {
  switch (InfoRequestOf(args)) {
    case TInfoRequest::irHelp:
      std::fputs(StubUsage(std::filesystem::path(program ? program : "paktonstub").filename().string()).c_str(),
                 stdout);
      return true;
    case TInfoRequest::irVersion:
      std::fputs("Velmora Pakton " PAKTON_VERSION "\n", stdout);
      return true;
    case TInfoRequest::irNone:
      break;
  }
  return false;
}

// Addresses typed as plain text become links, as in the window.
std::string RtfToTerminalText(const std::string& rtf) {
  // Text that cannot be read as RTF becomes empty, so a damaged info text or message does not end
  // the dialogue.
  try {
    TRichText text = ReadRtf(rtf);
    DetectLinks(text);
    return TerminalText(text);
  } catch (const std::exception&) {
    return {};
  }
}

// The dialogue on a text terminal, for machines without a display.
int RunTerminal(const std::filesystem::path& file, const std::vector<std::string>& args) {
  TPackageSections sections;
  const auto package = OpenPackageFile(file, sections);
  if (!package) {
    // The precision bounds the print by the text's size, so the text needs no terminating zero.
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(DefaultMessageText(miWrongFormat).size()),
                 DefaultMessageText(miWrongFormat).data(), file.c_str());
    // 2 stands for a file without a package; a failed startup or a password not accepted gives 1.
    return 2;
  }
  const TSDFLayoutEx& layout = package->Layout();
  const auto getLang = [&layout](int index) { return GetLang(layout, index); };
  const auto words = TControlWords::Parse(getLang(miControlWords));

  TStubTerminal terminal(STDIN_FILENO, STDOUT_FILENO, RtfToTerminalText);
  Tfmmain form(terminal, *package, sections, getLang);
  form.SetShowExplorer(words.Explore);
  // Startup takes the arguments and the proposed target first; only then can RunUnattended tell
  // whether the dialogue is needed at all.
  if (!form.Startup(args, ProposedTarget(words, file).string())) return 1;
  if (form.RunUnattended()) return form.ExitCode();
  TTerminalTexts texts{.PasswordLabel = layout.lblLabelPasswortText.Text(),
                       .TargetLabel = layout.lblLabelPathText.Text(),
                       .InfoText = RtfToTerminalText(InfoTextOf(sections))};
  // A layout may leave its labels blank, but the terminal's prompts need a word.
  if (IsBlankText(texts.PasswordLabel)) texts.PasswordLabel = "Passwort";
  if (IsBlankText(texts.TargetLabel)) texts.TargetLabel = "Ziel";
  terminal.Run(form, texts, sections.IsInstaller);
  // Leaving the dialogue without an accepted password counts as failure, whatever code the form
  // holds.
  return form.PasswordAccepted() ? form.ExitCode() : 1;
}

#ifdef PAKTON_STUB_WINDOW
int RunWindow(const std::filesystem::path& file, const std::vector<std::string>& args) {
  // One class for every window of the stub, so the desktop (and a test) can tell them.
  Fl_Window::default_xclass("paktonstub");
  // Opens the display, so the window class is set before it and the look can be scaled before any
  // window exists.
  const double dpi = ScreenDpi();
  // A preview needs an existing theme file; if it is missing, the call goes on as for a package,
  // with the same arguments.
  if (IsThemePreviewRequest(args) && std::filesystem::is_regular_file(args[1])) {
    TSDFThemeEx theme;
    theme.ReadFromFile(args[1]);
    RunPreviewWindow<TStubWindow>(theme, theme.LogoFile(), dpi);
    return 0;
  }
  return RunPackageWindow<TStubWindow>(file, args, dpi, OwnFile());
}
#endif

}  // namespace
}  // namespace pakton

int main(int argc, char** argv) {
  // With argc 3 this takes the two arguments after the program's name; with argc 0 the min keeps
  // the range empty instead of starting past its end.
  const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
  if (pakton::AnswerInfoRequest(args, argc > 0 ? argv[0] : nullptr)) return 0;
  // A viewer call opens the package named by the first argument; otherwise the package is the
  // program's own file. args is passed on whole in both cases.
  const std::filesystem::path file = pakton::IsViewerFileArgument(args)
                                         ? std::filesystem::absolute(args[0])
                                         : pakton::OwnFile();
  if (file.empty()) return 1;
#ifdef PAKTON_STUB_WINDOW
  // Decided at run time, so one program with window support still falls back to the terminal where
  // no display answers.
  if (pakton::CanOpenDisplay()) return pakton::RunWindow(file, args);
#endif
  return pakton::RunTerminal(file, args);
}
