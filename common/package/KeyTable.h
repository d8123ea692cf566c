#pragma once
// The key table: one entry per password, each holding the package's master key under a
// key derived from that password, serialised as the system's XML document.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "package/Compression.h"
#include "platform/Bytes.h"
#include "platform/SecretBytes.h"

namespace pakton {

// The text the writer starts every table from.
inline constexpr std::string_view kKeyTableSkeleton =
    "<?xml version='1.0' encoding='ISO-8859-1'?><Root></Root>";

// The serialised table with one entry per password, in list order; every entry gets
// fresh salts. Entries are made on all cores; progress still comes on the caller's
// thread: 0, then round(100 * k / n) before password k.
std::string BuildKeyTable(const TSecretStrings& passwords, std::span<const uint8_t> masterKey,
                          const TPercentEvent& progress = {});

// The master key from the first entry, in document order, that the typed password
// opens; none when no entry opens or the table has no TABLE element. betweenEntries
// runs on the caller's thread after each entry tried (a window can stay responsive).
std::optional<TSecretBytes> FindMasterKey(std::string_view keyTable, std::string_view typedPassword,
                                    const std::function<void()>& betweenEntries = {});

// Whether the table has a TABLE element at all (without one no password can open it).
bool HasKeyTable(std::string_view keyTable);

}  // namespace pakton
