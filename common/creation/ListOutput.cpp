/*
 * Converts password lists between text and items and writes the list files. Passwords stay in
 * secret string types or are covered by wipe guards where plain strings are unavoidable. Writing
 * tries the ANSI code page first, and only when a line does not fit is the whole file rebuilt as
 * UTF-8.
 */
#include "creation/ListOutput.h"

#include "passwords/PasswordLists.h"
#include "platform/Codepage.h"
#include "platform/Files.h"
#include "platform/Stream.h"

namespace pakton {

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\r\n");
  return text;
}

TSecretString JoinLines(const TSecretStrings& lines) {
  TSecretString text;
  for (const TSecretString& line : lines) (text += line) += "\r\n";
  return text;
}

// Two commas in a row, or a comma as the very last character, give an empty item: a,,b yields
// three items and "a," two. Within quotes a doubled quote stands for one, so "b ""c""" becomes b
// "c". An unclosed quote runs to the end of the text.
TSecretStrings SplitJobPasswords(std::string_view text) {
  TSecretStrings items;
  size_t pos = 0;
  const auto skipBlanks = [&] {
    while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= ' ') ++pos;
  };
  skipBlanks();
  while (pos < text.size()) {
    TSecretString item;
    if (text[pos] == '"') {
      for (++pos; pos < text.size(); ++pos) {
        if (text[pos] != '"') {
          item += text[pos];
        } else if (pos + 1 < text.size() && text[pos + 1] == '"') {
          item += '"';
          ++pos;
        } else {
          ++pos;
          break;
        }
      }
    } else {
      while (pos < text.size() && text[pos] != ',' && static_cast<unsigned char>(text[pos]) > ' ')
        item += text[pos++];
    }
    items.push_back(std::move(item));
    skipBlanks();
    if (pos < text.size() && text[pos] == ',') {
      ++pos;
      if (pos == text.size()) items.emplace_back();
      skipBlanks();
    }
  }
  return items;
}

bool WriteListLines(const std::filesystem::path& file, const TSecretStrings& lines, bool append) {
  const TListFileMode mode = append ? TListFileMode::lfAppend : TListFileMode::lfReplace;
  try {
    AppendPasswordLines(file, lines, mode);
    return true;
  } catch (const ECodepageError&) {
  }
  // The lines written before are passwords as well.
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  TSecretString text(kBom);
  std::error_code error;
  if (append && std::filesystem::exists(file, error)) {
    std::string old = ReadWholeFile(file);
    const TWipeOnExit wipeOld(old);
    // A file already turned into UTF-8 by an earlier call keeps its text and mark; converting it
    // again would garble it.
    if (old.starts_with(kBom)) {
      text = TSecretString(old);
    } else {
      std::string converted = AnsiToUtf8(old);
      const TWipeOnExit wipeConverted(converted);
      text += converted;
    }
    // An old last line without a line end would otherwise merge with the first new password; a
    // text holding just the mark needs none.
    if (!text.View().ends_with('\n') && text.size() > kBom.size()) text += "\r\n";
  }
  text += JoinLines(lines);
  TFileStream out(file, TFileMode::fmCreatePrivate);
  out.WriteBytes(text);
  out.Close();
  return false;
}

}  // namespace pakton
