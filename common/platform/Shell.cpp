/*
 * Starts programs that outlive the caller and hands files and folders to the desktop. Both
 * launchers fork twice: the parent waits only for the middle process, and the program itself
 * passes to init. A close-on-exec pipe carries the outcome back to the parent. The open and show
 * functions try the more specific way first and end in ShellOpen, which goes through
 * LaunchDetached.
 */
#include "platform/Shell.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "platform/ChildProcess.h"
#include "platform/Process.h"

namespace pakton {

namespace {

// Detached programs get a session of their own and /dev/null for input and output.
[[noreturn]] void ExecDetached(const TExecArgs& args, const std::filesystem::path& workingDir, int reportFd) {
  const int devNull = ::open("/dev/null", O_RDWR);
  ExecInChild(args, {.StdIn = devNull, .StdOut = devNull, .NewSession = true, .WorkingDir = workingDir,
                     .ReportFd = reportFd});
}

// Judges by the first bytes, not by name or mode. A file that cannot be opened or read leaves got
// below 2 and so is no program.
bool IsProgramFile(const std::filesystem::path& file) {
  char head[4] = {};
  ssize_t got = 0;
  if (const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    got = ::read(fd, head, sizeof head);
    ::close(fd);
  }
  // The length tests keep a short file from matching on bytes that were never read: two are enough
  // for a script, ELF needs all four.
  return (got >= 2 && head[0] == '#' && head[1] == '!') ||
         (got == 4 && head[0] == '\x7f' && head[1] == 'E' && head[2] == 'L' && head[3] == 'F');
}

// Returns true only when the file manager answered the call. With --print-reply dbus-send waits
// for the answer, so its exit code also tells of a missing service. Every failure gives false,
// which lets the callers fall back on xdg-open.
bool CallFileManager(const char* method, const std::filesystem::path& path) {
  if (!FindProgram("dbus-send")) return false;
  try {
    const auto result = RunProcess(
        {"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
         "/org/freedesktop/FileManager1", std::string("org.freedesktop.FileManager1.") + method,
         "array:string:" + FileUri(path), "string:"},
        {.Timeout = std::chrono::seconds(10)});
    return result.ExitCode == 0;
  } catch (const EProcessError&) {
    return false;
  }
}

}  // namespace

bool LaunchDetached(const std::vector<std::string>& argv, const std::filesystem::path& workingDir) {
  if (argv.empty()) return false;
  const TExecArgs args(argv);
  int report[2];
  // Close-on-exec is what signals success: a successful exec closes the program's copy of the
  // write end, and the read below then meets the end of the pipe.
  if (::pipe2(report, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return false;
  }
  if (child == 0) {
    // The grandchild is adopted by init, so nobody has to wait for it.
    ::close(report[0]);
    if (::fork() == 0) ExecDetached(args, workingDir, report[1]);
    ::_exit(0);
  }
  ::close(report[1]);
  int status = 0;
  // Reaps the middle process, which exits right after its own fork, so this wait is short. It is
  // repeated when a signal interrupts it.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int error = 0;
  ssize_t got;
  // Blocks until the program has been started or has reported an error. Our own write end must be
  // closed by now, or the end of the pipe would never come.
  while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  return got == 0;  // the pipe closed on a successful exec
}

bool LaunchAndWatch(const std::vector<std::string>& argv, std::chrono::milliseconds patience) {
  if (argv.empty()) return false;
  const TExecArgs args(argv);
  int outcome[2];
  if (::pipe2(outcome, O_CLOEXEC) != 0) return false;
  const pid_t watcher = ::fork();
  if (watcher == 0) {
    // The watcher waits for the program a while and reports; a program still running
    // afterwards is adopted by init, so nobody has to wait for it.
    ::close(outcome[0]);
    const pid_t program = ::fork();
    if (program == 0) ExecDetached(args, {}, -1);  // a failed start exits with 127
    // The one byte sent back: 'o' for ended with exit code 0, 'r' for still running, 'f' for the
    // rest, including a fork that failed.
    char result = 'f';
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (program > 0) {
      int status = 0;
      // WNOHANG returns 0 while the program runs, so the loop looks every 10 ms. The check comes
      // before the deadline test, so even a patience of 0 looks once.
      const pid_t ended = ::waitpid(program, &status, WNOHANG);
      if (ended == program) {
        result = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 'o' : 'f';
        break;
      }
      if (ended < 0 && errno != EINTR) break;
      if (std::chrono::steady_clock::now() >= deadline) {
        result = 'r';
        break;
      }
      ::usleep(10000);
    }
    (void)!::write(outcome[1], &result, 1);
    ::_exit(0);
  }
  ::close(outcome[1]);
  // Stays 'f' when the fork failed or the watcher died without writing its byte.
  char result = 'f';
  if (watcher > 0) {
    // Holds the caller until the watcher reports, which takes about as long as patience at most.
    while (::read(outcome[0], &result, 1) < 0 && errno == EINTR) {
    }
    while (::waitpid(watcher, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(outcome[0]);
  return result == 'o' || result == 'r';
}

bool ShellOpen(const std::string& target) {
  if (target.empty()) return false;
  return LaunchDetached({"xdg-open", target});
}

bool ShowFolder(const std::filesystem::path& folder) {
  return CallFileManager("ShowFolders", folder) || ShellOpen(folder.string());
}

bool ShowItem(const std::filesystem::path& file) {
  // The fallback can only open the folder around the file, without selecting it.
  return CallFileManager("ShowItems", file) || ShellOpen(file.parent_path().string());
}

bool StartFile(const std::filesystem::path& file) {
  if (!IsProgramFile(file)) return ShellOpen(file.string());
  std::error_code error;
  // Adds the owner's execute bit and leaves the other permissions as they are.
  std::filesystem::permissions(file, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add, error);
  // The path is made absolute because the program runs in another folder, where a relative one
  // would not lead to it.
  return !error && LaunchDetached({std::filesystem::absolute(file).string()}, file.parent_path());
}

std::string FileUri(const std::filesystem::path& path) {
  static const char* const hex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const unsigned char c : std::filesystem::absolute(path).string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

}  // namespace pakton
