/*
 * Turns a password into key bytes and uses them to wrap a master key and to get it back. Creating
 * and opening an entry take the same path: normalise the password, derive a key from it and SALT,
 * then build the tag in CHECK from that key and a second salt. Opening compares the tags before it
 * decrypts EM, so a mismatch yields no value instead of a wrong key. Sizes, iteration counts and
 * salt use belong to the stored format: a change to them makes existing entries unreadable.
 */
#include "crypto/KeyDerivation.h"

#include <algorithm>

#include "crypto/AESCBC.h"
#include "platform/Endian.h"
#include "crypto/Hash.h"
#include "crypto/SHA512.h"
#include "crypto/SUHMAC.h"
#include "crypto/Salt.h"

namespace pakton {
namespace {

constexpr size_t kMaxSecretSize = 65535;
constexpr size_t kUsedSaltSize = 8;
constexpr size_t kDerivedKeySize = 100;
constexpr size_t kTagSize = 16;

// Second salt followed by its tag: the plain text of CHECK.
TSecretBytes CheckPlain(std::span<const uint8_t> key, std::span<const uint8_t> salt2) {
  // The tag depends on both the password key and the second salt, so the opener can rebuild it
  // only after decrypting that salt from CHECK.
  const TSecretBytes k2 = DeriveKeySHA512(key, salt2, kDerivedKeySize, kKeyTableCheckIterations);
  const TSecretBytes tag = MaskSHA512(k2, kTagSize);
  TSecretBytes plain(salt2.begin(), salt2.end());
  plain.insert(plain.end(), tag.begin(), tag.end());
  return plain;
}

}  // namespace

TSecretBytes NormalizePassword(std::string_view text, TPasswordSide side) {
  if (side == TPasswordSide::psStub) {
    // Bytes up to 0x20 never occur inside a multi-byte UTF-8 sequence, so trimming bytes is safe.
    const auto isBlank = [](char c) { return static_cast<uint8_t>(c) <= 0x20; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  }
  TSecretBytes bytes;
  bytes.reserve(text.size());
  // Dashes go wherever they stand, so "AB-CD" and "ABCD" give the same key. The trim has already
  // run, so a blank behind an outer dash stays: "- ab" becomes " ab".
  for (char c : text)
    if (c != '-') bytes.push_back(static_cast<uint8_t>(c));
  return bytes;
}

TSecretBytes DeriveKeySHA512(std::span<const uint8_t> secret, std::span<const uint8_t> salt,
                             size_t outLen, uint32_t iterations) {
  if (secret.size() > kMaxSecretSize) throw EKeyDerivationError("Secret too long");
  if (salt.size() < kUsedSaltSize) throw EKeyDerivationError("Salt too short");
  const THashDesc* sha512 = HashRegistryFind("SHA512");
  if (!sha512) throw EKeyDerivationError("SHA512 not registered");

  TSecretBytes input(secret.begin(), secret.end());
  input.insert(input.end(), salt.begin(), salt.begin() + kUsedSaltSize);
  THashDigest d;
  HashDigestOf(sha512, input.data(), input.size(), d);
  // The digest above counts as the first iteration, so 50000 leaves 49999 here; 0 and 1 both mean
  // that single hash.
  Sha512Iterate(d, iterations > 1 ? iterations - 1 : 0);

  // Every 64-byte piece of the output is a copy of the same digest.
  TSecretBytes out(outLen);
  // For 100 bytes this copies 64 and then the first 36 again.
  for (size_t offset = 0; offset < outLen; offset += d.size())
    std::copy_n(d.begin(), std::min(d.size(), outLen - offset), out.begin() + offset);
  SecureWipe(d);
  return out;
}

TSecretBytes MaskSHA512(std::span<const uint8_t> seed, size_t outLen) {
  TSecretBytes out;
  out.reserve(outLen + kSha512DigestSize);
  uint8_t counter[4];
  for (uint32_t i = 0; out.size() < outLen; ++i) {
    THashContext ctx;
    Sha512Init(ctx);
    Sha512Update(ctx, seed.data(), seed.size());
    endian::StoreBE32(counter, i);
    Sha512Update(ctx, counter, sizeof counter);
    THashDigest piece = Sha512Final(ctx);
    out.insert(out.end(), piece.begin(), piece.end());
    SecureWipe(piece);
  }
  // Whole 64-byte pieces were appended, so a 16-byte tag leaves 48 surplus bytes; they are wiped
  // before the resize puts them out of reach.
  SecureWipe(out.data() + outLen, out.size() - outLen);
  out.resize(outLen);
  return out;
}

TKeyTableEntry MakeKeyTableEntry(std::string_view password, std::span<const uint8_t> masterKey) {
  const TSecretBytes p = NormalizePassword(password, TPasswordSide::psCreator);
  TKeyTableEntry entry;
  entry.SALT = NewSalt(kKeyTableSaltSize);
  TBytes salt2 = NewSalt(kKeyTableSaltSize);
  TWipeOnExit wipeSalt2(salt2);
  const TSecretBytes k = DeriveKeySHA512(p, entry.SALT, kDerivedKeySize, kKeyTableIterations);
  const TSecretBytes check = CheckPlain(k, salt2);
  entry.CHECK = EncryptBytesCBC(check, k);
  entry.EM = EncryptBytesCBC(masterKey, k);
  return entry;
}

std::optional<TSecretBytes> OpenKeyTableEntry(std::string_view typed, const TKeyTableEntry& entry) {
  const TSecretBytes p = NormalizePassword(typed, TPasswordSide::psStub);
  // No password the creator accepts, and no salt it writes, looks like this.
  if (p.size() > kMaxSecretSize || entry.SALT.size() < kUsedSaltSize) return std::nullopt;
  const TSecretBytes k = DeriveKeySHA512(p, entry.SALT, kDerivedKeySize, kKeyTableIterations);
  const TSecretBytes stored = DecryptBytesCBC(entry.CHECK, k);
  // Also guards the fixed offsets below, which need 20 salt bytes followed by 16 tag bytes.
  if (stored.size() < kKeyTableSaltSize + kTagSize) return std::nullopt;
  const std::span<const uint8_t> salt2(stored.data(), kKeyTableSaltSize);
  const TSecretBytes expected = CheckPlain(k, salt2);
  if (!ConstantTimeEquals(std::span(expected).subspan(kKeyTableSaltSize, kTagSize),
                          std::span(stored).subspan(kKeyTableSaltSize, kTagSize)))
    return std::nullopt;
  return DecryptBytesCBC(entry.EM, k);
}

}  // namespace pakton
