/*
 * Turns the text of the command field into a signing identity. The text is split into words, each
 * switch is looked up in a table, and the word after it is stored in the field the table names.
 * Completeness is checked only at the end, so the order of the switches does not matter.
 */
#include "creation/SignerSettings.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/Text.h"

namespace pakton {

namespace {

// Pairs each switch with the path field it fills, so the parser needs no branch per switch.
constexpr std::pair<std::string_view, std::filesystem::path TSignerIdentity::*> kSwitches[] = {
    {"--cert", &TSignerIdentity::Cert},     {"--key", &TSignerIdentity::Key},
    {"--pkcs12", &TSignerIdentity::Pkcs12}, {"--chain", &TSignerIdentity::Chain},
    {"--pass-file", &TSignerIdentity::PassFile}};

}  // namespace

std::vector<std::string> SplitCommandWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, inWord = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      // A quote alone begins a word, so "" yields an empty word instead of vanishing.
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(std::exchange(word, {}));
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  // The last word has no blank behind it to end it; an unclosed quote runs to the end of the text.
  if (inWord) words.push_back(word);
  return words;
}

std::optional<TSignerIdentity> SignerFromSettings(bool sign, std::string_view command) {
  if (!sign || Trim(command).empty()) return std::nullopt;
  const std::vector<std::string> words = SplitCommandWords(command);
  TSignerIdentity identity;
  for (size_t i = 0; i < words.size(); ++i) {
    const auto match = [&](const auto& entry) { return entry.first == words[i]; };
    const auto* entry = std::find_if(std::begin(kSwitches), std::end(kSwitches), match);
    if (entry == std::end(kSwitches))
      throw ESignatureError("Unbekannte Angabe in der Signatur-Kommandozeile: " + words[i]);
    // Steps on to the value, which is taken as it stands even if it looks like a switch. A
    // repeated switch overwrites the earlier value.
    if (++i == words.size()) throw ESignatureError("In der Signatur-Kommandozeile fehlt der Wert zu " + words[i - 1]);
    identity.*(entry->second) = words[i];
  }
  if (!identity.Complete())
    throw ESignatureError(
        "Zum Signieren Zertifikat und Schlüssel (--cert, --key) oder eine PKCS#12-Datei (--pkcs12) angeben!");
  return identity;
}

}  // namespace pakton
