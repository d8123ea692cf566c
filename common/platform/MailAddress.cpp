#include "platform/Mail.h"

#include <algorithm>
#include <string_view>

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

}  // namespace pakton
