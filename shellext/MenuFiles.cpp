#include "MenuFiles.h"

namespace pakton {

namespace {

// Desktop entries quote an argument in double quotes when it holds a reserved character,
// escape four characters inside, and double every "%" that is no field code.
std::string DesktopExecWord(std::string_view word) {
  constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  std::string out;
  const bool quote = word.find_first_of(kReserved) != std::string_view::npos;
  if (quote) out += '"';
  for (const char c : word) {
    if (c == '%') out += '%';
    else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
    out += c;
  }
  if (quote) out += '"';
  return out;
}

// A string value of a key file: backslashes and line breaks escaped.
std::string KeyFileValue(std::string_view value) {
  std::string out;
  for (const char c : value) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string XmlText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

}  // namespace

std::string ShellQuoted(std::string_view word) {
  std::string out = "'";
  for (const char c : word) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

std::string DolphinServiceMenu(const std::filesystem::path& program) {
  // Only for local items: Dolphin would otherwise hand over temporary copies of remote
  // files and remove them when this program ends, long before the wizard reads them. Kept
  // out of the applications folder, the entry is never anybody's default.
  const std::string exec = KeyFileValue(DesktopExecWord(program.string())) + " -- %U";
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Velmora Pakton\n"
         "Comment=" + std::string(kMenuEntryHint) + "\n"
         "Icon=" + std::string(kMenuEntryIcon) + "\n"
         "Exec=" + exec + "\n"
         "NoDisplay=true\n"
         "MimeType=application/octet-stream;inode/directory;\n"
         "X-KDE-Protocols=file;\n"
         "Actions=VelmoraPakton;\n"
         "\n"
         "[Desktop Action VelmoraPakton]\n"
         "Name=" + std::string(kMenuEntryName) + "\n"
         "Icon=" + std::string(kMenuEntryIcon) + "\n"
         "Exec=" + exec + "\n";
}

std::string NautilusScript(const std::filesystem::path& program) {
  // Nautilus hands over the addresses one a line; without them (an older Nautilus) the
  // arguments are the names in the current folder.
  return "#!/bin/sh\n"
         "# " + std::string(kMenuEntryHint) + "\n"
         "if [ -n \"$NAUTILUS_SCRIPT_SELECTED_URIS\" ]; then\n"
         "  IFS='\n"
         "'\n"
         "  set -f\n"
         "  exec " + ShellQuoted(program.string()) + " -- $NAUTILUS_SCRIPT_SELECTED_URIS\n"
         "fi\n"
         "exec " + ShellQuoted(program.string()) + " -- \"$@\"\n";
}

std::string NemoAction(const std::filesystem::path& program) {
  // Addresses in double quotes: blanks, quotes, backslashes and "`" come percent-encoded,
  // so Nemo's command line takes each one whole; bare paths it would split or unquote.
  return "[Nemo Action]\n"
         "Name=" + std::string(kMenuEntryName) + "\n"
         "Comment=" + std::string(kMenuEntryHint) + "\n"
         "Icon-Name=" + std::string(kMenuEntryIcon) + "\n"
         "Exec=" + KeyFileValue(ShellQuoted(program.string())) + " -- %U\n"
         "Quote=double\n"
         "Selection=notnone\n"
         "Extensions=any;\n";
}

std::string ThunarAction(const std::filesystem::path& program) {
  return "<action>\n"
         "\t<icon>" + std::string(kMenuEntryIcon) + "</icon>\n"
         "\t<name>" + XmlText(kMenuEntryName) + "</name>\n"
         "\t<submenu></submenu>\n"
         "\t<unique-id>" + std::string(kThunarActionId) + "</unique-id>\n"
         "\t<command>" + XmlText(ShellQuoted(program.string())) + " -- %F</command>\n"
         "\t<description>" + XmlText(kMenuEntryHint) + "</description>\n"
         "\t<range>*</range>\n"
         "\t<patterns>*</patterns>\n"
         "\t<directories/>\n"
         "\t<audio-files/>\n"
         "\t<image-files/>\n"
         "\t<other-files/>\n"
         "\t<text-files/>\n"
         "\t<video-files/>\n"
         "</action>\n";
}

}  // namespace pakton
