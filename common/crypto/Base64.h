#pragma once
// Base64 (RFC 4648, standard alphabet, "=" padding, one line): the text form of key-table values.

#include <span>
#include <string>
#include <string_view>

#include "platform/Bytes.h"

namespace pakton {

std::string Base64EncodeBytes(std::span<const uint8_t> bytes);
// Blanks and line breaks are skipped. Text that is not Base64 gives an empty result, which
// no key-table check accepts.
TBytes Base64DecodeToBytes(std::string_view text);

}  // namespace pakton
