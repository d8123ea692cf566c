// paktonstub for Windows: the front of every package made for Windows recipients, the viewer
// of ".qlvp" files and the theme preview, over the same controller as the Linux stub.

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StubCommandLine.h"
#include "StubStartup.h"
#include "StubWindowRun.h"
#include "WinStubWindow.h"
#include "platform/PathText.h"

namespace pakton {
namespace {

// The arguments after the program's name, as UTF-8.
std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide && i < count; ++i) args.push_back(PathToUtf8(std::filesystem::path(wide[i])));
  ::LocalFree(wide);
  return args;
}

// The program's own file in its long form (a short "~" name would show in the title).
std::filesystem::path OwnFile() {
  std::wstring file(32768, L'\0');
  file.resize(::GetModuleFileNameW(nullptr, file.data(), static_cast<DWORD>(file.size())));
  std::wstring longName(32768, L'\0');
  const DWORD length = ::GetLongPathNameW(file.c_str(), longName.data(), static_cast<DWORD>(longName.size()));
  if (length > 0 && length < longName.size()) file = longName.substr(0, length);
  return file;
}

double ScreenDpi() {
  const HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDesignDpi;
}

int Run() {
  const std::vector<std::string> args = Arguments();
  const double dpi = ScreenDpi();
  std::error_code error;
  if (IsThemePreviewRequest(args) && std::filesystem::is_regular_file(PathFromUtf8(args[1]), error)) {
    TSDFThemeEx theme;
    theme.ReadFromFile(PathFromUtf8(args[1]));
    RunPreviewWindow<TWinStubWindow>(theme, PathFromUtf8(PathToUtf8(theme.LogoFile())), dpi);
    return 0;
  }
  const std::filesystem::path file =
      IsViewerFileArgument(args) ? std::filesystem::absolute(PathFromUtf8(args[0])) : OwnFile();
  return RunPackageWindow<TWinStubWindow>(file, args, dpi, OwnFile());
}

}  // namespace
}  // namespace pakton

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Theme coordinates are scaled by the program itself, so Windows must not scale it again.
  ::SetProcessDPIAware();
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  int code = 1;
  try {
    code = pakton::Run();
  } catch (const std::exception&) {
    // a theme or package that cannot be read ends the program without a message
  }
  ::CoUninitialize();
  return code;
}
