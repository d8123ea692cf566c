#pragma once
// The wizard's signing settings as the identity its creation run signs with. Packages are
// signed in-process, so the command field carries paktonsign's identity switches
// (--cert, --key, --pkcs12, --chain, --pass-file; a value with blanks in double quotes)
// and the tool path is not needed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "signing/PackageSigner.h"

namespace pakton {

// Blank-separated words; double quotes keep blanks inside a word and are dropped.
std::vector<std::string> SplitCommandWords(std::string_view text);

// nullopt when signing is off or the command is blank. Throws ESignatureError (German, for
// the user) for an unknown switch, a switch without value or an incomplete identity.
std::optional<TSignerIdentity> SignerFromSettings(bool sign, std::string_view command);

}  // namespace pakton
