/*
 * Starts programs through CreateProcessW and opens files, addresses and folders through the
 * Windows shell. The two launchers share Start, which joins the arguments into one quoted command
 * line and returns a process handle they must close. The other functions go through ShellVerb, and
 * ShowItem falls back on ShowFolder when the file cannot be selected.
 */
#include "platform/Shell.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cctype>

#include "platform/PathText.h"

namespace pakton {

namespace {

std::wstring Wide(const std::string& text) { return PathFromUtf8(text).wstring(); }

// One argument as the C runtime splits a command line again: quotes around blanks, and
// backslashes doubled only in front of a quote.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  // An empty argument needs its quotes too, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are held back until the next character shows what they mean. Before a quote, n
    // of them become 2n+1, the last one escaping the quote: a\"b is written as a\\\"b. Before
    // anything else they stay as they were.
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

HANDLE Start(const std::vector<std::string>& argv, const std::filesystem::path& workingDir) {
  if (argv.empty()) return nullptr;
  std::wstring line;
  for (const auto& arg : argv) {
    if (!line.empty()) line += L' ';
    AppendQuoted(line, Wide(arg));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The line is passed as a writable buffer because CreateProcessW may change it. With no
  // application name given, the first argument names the program and is searched for.
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP, nullptr,
                        workingDir.empty() ? nullptr : workingDir.c_str(), &startup, &process))
    return nullptr;
  ::CloseHandle(process.hThread);
  return process.hProcess;
}

bool ShellVerb(const std::wstring& file, const std::wstring& parameters, const std::filesystem::path& folder) {
  const auto result = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", file.c_str(), parameters.empty() ? nullptr : parameters.c_str(),
                      folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL));
  // ShellExecuteW reports success as a value above 32; smaller ones are error codes.
  return result > 32;
}

}  // namespace

bool LaunchDetached(const std::vector<std::string>& argv, const std::filesystem::path& workingDir) {
  const HANDLE process = Start(argv, workingDir);
  if (!process) return false;
  ::CloseHandle(process);
  return true;
}

bool LaunchAndWatch(const std::vector<std::string>& argv, std::chrono::milliseconds patience) {
  const HANDLE process = Start(argv, {});
  if (!process) return false;
  DWORD code = 0;
  const bool ended = ::WaitForSingleObject(process, static_cast<DWORD>(patience.count())) == WAIT_OBJECT_0;
  // A program still running when patience is over counts as success; one that ended must have exit
  // code 0.
  const bool ok = !ended || (::GetExitCodeProcess(process, &code) && code == 0);
  ::CloseHandle(process);
  return ok;
}

bool ShellOpen(const std::string& target) { return ShellVerb(Wide(target), {}, {}); }

// Explorer in its own window with the folder tree, as "/n,/e," asks.
bool ShowFolder(const std::filesystem::path& folder) {
  return ShellVerb(L"explorer.exe", L"/n,/e," + folder.wstring(), {});
}

bool ShowItem(const std::filesystem::path& file) {
  // Selecting an item needs COM on this thread. A successful call is paired with CoUninitialize
  // below; if the thread already uses another threading model this fails, and just the folder is
  // shown.
  if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    return ShowFolder(file.parent_path());
  // The shell needs a full path here, and gives no item for a path it cannot find.
  PIDLIST_ABSOLUTE item = ::ILCreateFromPathW(std::filesystem::absolute(file).c_str());
  const bool shown = item && SUCCEEDED(::SHOpenFolderAndSelectItems(item, 0, nullptr, 0));
  ::ILFree(item);
  ::CoUninitialize();
  return shown || ShowFolder(file.parent_path());
}

// Programs, documents and links alike: the shell knows what opens them.
bool StartFile(const std::filesystem::path& file) {
  return ShellVerb(file.wstring(), {}, file.parent_path());
}

std::string FileUri(const std::filesystem::path& path) {
  static const char* const hex = "0123456789ABCDEF";
  std::string uri = "file:///";
  for (const unsigned char c : PathToUtf8(std::filesystem::absolute(path))) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == ':') {
      uri += static_cast<char>(c);
    } else if (c == '\\' || c == '/') {
      uri += '/';
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

}  // namespace pakton
