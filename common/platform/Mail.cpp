#include "platform/Mail.h"

#include <algorithm>
#include <string_view>

#include "platform/Process.h"
#include "platform/Shell.h"

namespace pakton {

namespace {

// Characters of an address part besides letters and digits; bytes of UTF-8 sequences
// are allowed for international addresses. Rarer address characters are refused: the
// composers are started through shell scripts that quote and decode in their own ways.
bool IsAddressChar(unsigned char c, std::string_view extra) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80 ||
         extra.find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsAddressPart(std::string_view part, std::string_view extra) {
  return !part.empty() && part.front() != '-' && part.front() != '.' &&
         std::all_of(part.begin(), part.end(), [extra](char c) { return IsAddressChar(static_cast<unsigned char>(c), extra); });
}

}  // namespace

bool IsPlainMailAddress(const std::string& address) {
  const size_t at = address.find('@');
  if (at == std::string::npos || address.find('@', at + 1) != std::string::npos) return false;
  const std::string_view text(address);
  return IsAddressPart(text.substr(0, at), "._+-") && IsAddressPart(text.substr(at + 1), ".-");
}

std::vector<std::string> MailArguments(const TMailDraft& draft) {
  std::vector<std::string> args{"xdg-email", "--utf8"};
  if (!draft.Subject.empty()) args.insert(args.end(), {"--subject", draft.Subject});
  if (!draft.Body.empty()) args.insert(args.end(), {"--body", draft.Body});
  for (const auto& file : draft.Attachments)
    args.insert(args.end(), {"--attach", std::filesystem::absolute(file).string()});
  for (const auto& to : draft.To)
    if (IsPlainMailAddress(to)) args.push_back(to);
  return args;
}

bool ComposeMail(const TMailDraft& draft, std::chrono::milliseconds patience) {
  return FindProgram("xdg-email") && LaunchAndWatch(MailArguments(draft), patience);
}

}  // namespace pakton
