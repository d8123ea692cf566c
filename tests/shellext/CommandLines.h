#pragma once
// How each file manager turns its menu entry into a command line, reduced to what the tests
// need: desktop-entry Exec lines (Dolphin), Nemo's and Thunar's command strings, which GLib
// splits like a POSIX shell without expansions.

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace pakton::test {

using TArgs = std::vector<std::string>;

// A key file's string value: "\\", "\s", "\n", "\t", "\r" escapes.
inline std::string KeyFileUnescaped(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char c = value[++i];
    out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
  }
  return out;
}

// A desktop entry's Exec line: words split at blanks, double-quoted words with four
// escapes; the word "%F" or "%U" becomes the items, "%%" a percent sign.
inline TArgs ExpandDesktopExec(std::string_view exec, const TArgs& items) {
  TArgs args;
  std::string word;
  bool inWord = false, quoted = false;
  auto finish = [&] {
    if (!inWord) return;
    if (word == "%F" || word == "%U") args.insert(args.end(), items.begin(), items.end());
    else args.push_back(word);
    word.clear();
    inWord = false;
  };
  for (size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '"') quoted = false;
      else if (c == '\\' && i + 1 < exec.size()) word += exec[++i];
      else word += c;
    } else if (c == ' ') {
      finish();
    } else if (c == '"') {
      quoted = inWord = true;
    } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
      word += '%';
      ++i;
      inWord = true;
    } else {
      word += c;
      inWord = true;
    }
  }
  finish();
  return args;
}

// GLib's command-line splitting: single quotes literal, double quotes with backslash before
// $ ` " \ and newline, a bare backslash quoting the next character.
inline TArgs SplitCommandLine(std::string_view line) {
  TArgs args;
  std::string word;
  bool inWord = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) args.push_back(word);
      word.clear();
      inWord = false;
    } else if (c == '\'') {
      inWord = true;
      while (++i < line.size() && line[i] != '\'') word += line[i];
    } else if (c == '"') {
      inWord = true;
      while (++i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size() && std::string_view("$`\"\\\n").find(line[i + 1]) != std::string_view::npos)
          ++i;
        word += line[i];
      }
    } else if (c == '\\' && i + 1 < line.size()) {
      inWord = true;
      word += line[++i];
    } else {
      inWord = true;
      word += c;
    }
  }
  if (inWord) args.push_back(word);
  return args;
}

// GLib's quoting of one word, as Thunar quotes each selected path.
inline std::string GShellQuote(std::string_view word) {
  std::string out = "'";
  for (const char c : word) {
    if (c == '\'') out.append("'\\''");
    else out += c;
  }
  out += '\'';
  return out;
}

// Text of an XML element: the five predefined entities.
inline std::string XmlUnescaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    bool replaced = false;
    for (const auto& [entity, character] : {std::pair{std::string_view("&lt;"), '<'}, {"&gt;", '>'},
                                            {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}}) {
      if (text.substr(i).starts_with(entity)) {
        out += character;
        i += entity.size() - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i];
  }
  return out;
}

inline std::string Replaced(std::string text, std::string_view code, std::string_view by) {
  const size_t at = text.find(code);
  if (at != std::string::npos) text.replace(at, code.size(), by);
  return text;
}

// "file://" address as GIO makes it: bytes outside its allowed set percent-encoded, so
// quotes, "$" and "'" stay as they are.
inline std::string GioUri(std::string_view path) {
  constexpr std::string_view kAllowed = "!$&'()*+,;=:@/-._~";
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  for (const unsigned char c : path) {
    if (std::isalnum(c) && c < 0x80) out += static_cast<char>(c);
    else if (kAllowed.find(static_cast<char>(c)) != std::string_view::npos) out += static_cast<char>(c);
    else out.append({'%', hex[c >> 4], hex[c & 15]});
  }
  return out;
}

}  // namespace pakton::test
