/*
 * Keeps hash descriptors in slots indexed by algorithm number, finds them by name and runs them
 * over a buffer. The free functions share one registry, set up with the SHA-512 descriptor on
 * first use.
 */
#include "crypto/Hash.h"

#include <string>

#include "crypto/SHA512.h"

namespace pakton {
namespace {

// Only a..z fold; other letters and characters must match exactly.
std::string FoldName(std::string_view name) {
  std::string folded(name == "RMD160" ? std::string_view("RIPEMD160") : name);
  for (char& c : folded)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return folded;
}

// Tested when adding and again when finding, so a descriptor that no longer fits its slot is
// passed over.
bool IsSound(const THashDesc* desc, int number) {
  return desc && desc->HSig == kHashSig && desc->HAlgNum == number;
}

}  // namespace

// An unfit descriptor is ignored without notice, and a later one replaces the earlier in its slot.
// Only the pointer is kept, so the descriptor must stay alive.
void THashRegistry::Add(int number, const THashDesc* desc) {
  if (number < 0 || number > kHashMaxAlgNum || !IsSound(desc, number)) return;
  if (desc->HDVersion != kHashDescVersion || desc->HDSize != kHashDescSize) return;
  FSlots[number] = desc;
}

const THashDesc* THashRegistry::Find(std::string_view name) const {
  const std::string wanted = FoldName(name);
  for (int number = 0; number <= kHashMaxAlgNum; ++number) {
    const THashDesc* desc = FSlots[number];
    if (IsSound(desc, number) && FoldName(desc->HName) == wanted) return desc;
  }
  return nullptr;
}

THashRegistry& HashRegistry() {
  static THashRegistry registry = [] {
    THashRegistry initial;
    initial.Add(kSha512AlgNum, &Sha512Descriptor());
    return initial;
  }();
  return registry;
}

void HashRegistryAdd(int number, const THashDesc* desc) { HashRegistry().Add(number, desc); }

const THashDesc* HashRegistryFind(std::string_view name) { return HashRegistry().Find(name); }

// Works on an unregistered descriptor too. When the result is false, the digest is left untouched.
bool HashDigestOf(const THashDesc* desc, const void* data, size_t length, THashDigest& digest) {
  if (!desc || desc->HSig != kHashSig) return false;
  THashContext ctx;
  desc->HInit(ctx);
  desc->HUpdateXL(ctx, data, length);
  desc->HFinal(ctx, digest);
  return true;
}

}  // namespace pakton
