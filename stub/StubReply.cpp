/*
 * Text helpers for building and mailing a reply: they read dropped file lists, clean mail settings
 * and recipients, form the subject and translate file dialog filters. Each public function works
 * on its arguments alone, and three of them cut their text with Split.
 */
#include "StubReply.h"

#include <algorithm>

#include "platform/PathText.h"
#include "platform/Text.h"

namespace pakton {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must be present: "%20" becomes a space, while "%4" at the end or "%zz" stays as
    // written.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
      if (high >= 0 && low >= 0) {
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    decoded += text[i];
  }
  return decoded;
}

// Gives at least one piece, even for empty text, which FileChooserFilter relies on when it takes
// the first pattern. Neighbouring separators give empty pieces: "a;;b" becomes "a", "" and "b".
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string_view::npos; start = end + 1)
    pieces.emplace_back(text.substr(start, end - start));
  pieces.emplace_back(text.substr(start));
  return pieces;
}

}  // namespace

std::vector<std::string> DroppedFilePaths(std::string_view text) {
  constexpr std::string_view kScheme = "file://";
  std::vector<std::string> paths;
  for (std::string line : Split(text, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A plain path is taken literally; only file URLs are percent-decoded.
    if (line.starts_with('/')) {
      paths.push_back(line);
      continue;
    }
    if (AsciiLower(line.substr(0, kScheme.size())) != kScheme) continue;
    std::string_view rest = std::string_view(line).substr(kScheme.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) continue;
    const std::string host = AsciiLower(std::string(rest.substr(0, slash)));
    if (!host.empty() && host != "localhost") continue;
    const std::string path = PercentDecoded(rest.substr(slash));
    // A decoded "%00" would cut the path short wherever it is passed on as a C string.
    if (path.find('\0') == std::string::npos) paths.push_back(path);
  }
  return paths;
}

std::string MailSettingOrEmpty(const std::string& text) {
  const std::string_view trimmed = Trim(text);
  // ASCII letters are the bytes with two cases.
  const auto wordEnd = std::find_if(trimmed.begin(), trimmed.end(),
                                    [](char c) { return AsciiLower(c) == AsciiUpper(c); });
  const std::string_view firstWord(trimmed.begin(), wordEnd);
  return SameTextAscii(firstWord, "no") || SameTextAscii(firstWord, "none") ? std::string() : text;
}

std::vector<std::string> SplitRecipients(const std::string& text) {
  std::vector<std::string> recipients;
  for (const auto& piece : Split(text, ';'))
    if (const std::string_view recipient = Trim(piece); !recipient.empty()) recipients.emplace_back(recipient);
  return recipients;
}

std::string ReplySubject(const std::string& subject, const std::filesystem::path& reply) {
  std::string name = PathToUtf8(reply.filename());
  // The search ignores case and removes the six characters of the first match: with no subject,
  // "Reply_Offer.zip" gives "Antwort auf [Offer.zip]".
  if (const size_t prefix = AsciiLower(name).find("reply_"); prefix != std::string::npos) name.erase(prefix, 6);
  return (subject.empty() ? std::string("Antwort auf ") : subject) + "[" + name + "]";
}

std::string FileChooserFilter(const std::string& filter) {
  const std::vector<std::string> parts = Split(filter, '|');
  std::string result;
  // Parts come in pairs of description and patterns; a last description without patterns is left
  // out.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::vector<std::string> patterns = Split(parts[i + 1], ';');
    for (auto& pattern : patterns) {
      pattern = Trim(pattern);
      if (pattern == "*.*") pattern = "*";
    }
    std::string pattern = patterns.front();
    // Braces can join only plain extensions: "Pictures|*.jpg;*.png" becomes "Pictures", a tab and
    // "*.{jpg,png}". If one pattern has another form, such as "*", the first pattern stands alone.
    const bool allExtensions = patterns.size() > 1 && std::all_of(patterns.begin(), patterns.end(), [](const auto& p) {
                                 return p.starts_with("*.") && p.size() > 2;
                               });
    if (allExtensions) {
      pattern = "*.{";
      for (size_t k = 0; k < patterns.size(); ++k) {
        if (k > 0) pattern += ',';
        // Appends from the third character on, leaving out the "*." already written before the
        // brace.
        pattern.append(patterns[k], 2);
      }
      pattern += "}";
    }
    if (!result.empty()) result += '\n';
    result += parts[i] + '\t' + pattern;
  }
  return result;
}

}  // namespace pakton
