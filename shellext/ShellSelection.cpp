/*
 * Sorts what a file manager hands over into absolute local paths and items that cannot be used.
 * ReadShellSelection takes absolute paths as they are, sends addresses through LocalPathOfUri and
 * joins other names to the working folder. Whatever yields no path, or one with a line break, goes
 * to Skipped in its original spelling, ready to be shown to the user.
 */
#include "ShellSelection.h"

#include "platform/Text.h"

namespace pakton {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// "scheme:" as addresses begin; a path never does (paths from a file manager are absolute).
bool HasScheme(std::string_view item) {
  if (item.empty() || !IsAsciiLetter(item.front())) return false;
  for (size_t i = 1; i < item.size(); ++i) {
    const char c = item[i];
    if (c == ':') return true;
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

int HexValue(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  c = AsciiLower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    // Two digits must follow: "%4" at the end of the text makes the whole address invalid.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // "%C3" gives 12 * 16 + 3 = 195, a single byte; a UTF-8 letter is put together from several
    // such rounds.
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

bool HasLineBreak(std::string_view path) { return path.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

std::optional<std::string> LocalPathOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file:";
  if (!StartsWithAscii(uri, kScheme)) return std::nullopt;
  std::string_view rest = uri.substr(kScheme.size());
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !SameTextAscii(host, "localhost")) return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (!rest.starts_with('/')) return std::nullopt;
  auto path = PercentDecoded(rest);
  // A decoded "%00" would cut the path short in system calls, which would then reach a different
  // file.
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  return path;
}

TShellSelection ReadShellSelection(const std::vector<std::string>& items,
                                   const std::filesystem::path& workingFolder) {
  TShellSelection selection;
  for (const std::string& item : items) {
    if (item.empty()) continue;
    std::optional<std::string> path;
    if (item.starts_with('/')) path = item;
    else if (HasScheme(item)) path = LocalPathOfUri(item);
    else path = (workingFolder / item).lexically_normal().string();
    if (path && !HasLineBreak(*path)) selection.Paths.push_back(std::move(*path));
    else selection.Skipped.push_back(item);
  }
  return selection;
}

}  // namespace pakton
