#include "platform/SecretBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace pakton {
namespace {

// What each block held at the moment it went back to the heap; the block is still ours
// while the recording allocator looks at it.
std::vector<std::string>& FreedBlocks() {
  static std::vector<std::string> blocks;
  return blocks;
}

template <class T>
struct TRecordingAllocator {
  using value_type = T;
  TRecordingAllocator() = default;
  template <class U>
  TRecordingAllocator(const TRecordingAllocator<U>&) {}
  T* allocate(size_t count) { return std::allocator<T>().allocate(count); }
  void deallocate(T* block, size_t count) {
    FreedBlocks().emplace_back(reinterpret_cast<const char*>(block), count * sizeof(T));
    std::allocator<T>().deallocate(block, count);
  }
  template <class U>
  bool operator==(const TRecordingAllocator<U>&) const {
    return true;
  }
};

using TWipedBytes = std::vector<uint8_t, TWipingAllocator<uint8_t, TRecordingAllocator<uint8_t>>>;
using TPlainBytes = std::vector<uint8_t, TRecordingAllocator<uint8_t>>;

const std::string kSecret = "Geheim-Schluessel-0123456789";

bool HoldsSecretPart(const std::string& block) { return block.find("Geheim") != std::string::npos; }
bool AllZero(const std::string& block) {
  return std::all_of(block.begin(), block.end(), [](char c) { return c == 0; });
}

// Fills a vector with the secret, lets it grow past its first block and frees it.
template <class TVector>
std::vector<std::string> BlocksFreedByGrowthAndFree() {
  FreedBlocks().clear();
  {
    TVector bytes(kSecret.begin(), kSecret.end());
    bytes.shrink_to_fit();
    bytes.push_back('!');  // no room left: moves to a larger block
    EXPECT_EQ(FreedBlocks().size(), 1u) << "growth frees the first block";
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kSecret + "!") << "the contents moved along";
  }
  return FreedBlocks();
}

TEST(SecretBytes, BlocksAreWipedWhenTheyGrowAndWhenTheyAreFreed) {
  const std::vector<std::string> wiped = BlocksFreedByGrowthAndFree<TWipedBytes>();
  ASSERT_EQ(wiped.size(), 2u);
  EXPECT_EQ(wiped[0].size(), kSecret.size());
  for (const std::string& block : wiped) EXPECT_TRUE(AllZero(block));

  // The same steps without the wiping leave the secret in both freed blocks, so the check
  // above would see a missing wipe.
  const std::vector<std::string> plain = BlocksFreedByGrowthAndFree<TPlainBytes>();
  ASSERT_EQ(plain.size(), 2u);
  for (const std::string& block : plain) EXPECT_TRUE(HoldsSecretPart(block));
}

TEST(SecretBytes, CopiesAndMovesLeaveNoUnwipedBlock) {
  FreedBlocks().clear();
  {
    TWipedBytes original(kSecret.begin(), kSecret.end());
    TWipedBytes copy = original;
    const TWipedBytes moved = std::move(original);  // takes the block over
    copy.assign(4 * kSecret.size(), 'x');           // replaces a block that holds the secret
  }
  ASSERT_EQ(FreedBlocks().size(), 3u);
  for (const std::string& block : FreedBlocks()) EXPECT_TRUE(AllZero(block));
}

TEST(SecretString, ShortTextLivesInAllocatorMemory) {
  // A short std::string would keep these characters inside the object, out of reach of
  // any allocator; a secret string never does.
  for (const std::string_view text : {"", "p", "kurz", "ein ganz langes Passwort mit Leerzeichen"}) {
    TSecretString secret(text);
    EXPECT_EQ(secret, text);
    EXPECT_EQ(secret.size(), text.size());
    secret += '!';
    secret += "-x";
    const auto* object = reinterpret_cast<const char*>(&secret);
    const char* chars = secret.View().data();
    EXPECT_TRUE(chars < object || chars >= object + sizeof secret) << text;
    EXPECT_EQ(secret.View(), std::string(text) + "!-x");
  }
}

TEST(SecretString, ComparesByTextAndClears) {
  TSecretString secret("geheim");
  const TSecretString same("geheim");
  EXPECT_EQ(secret, same);
  EXPECT_FALSE(secret == TSecretString("Geheim"));
  EXPECT_EQ(std::string(secret.Bytes().begin(), secret.Bytes().end()), "geheim");
  secret.clear();
  EXPECT_TRUE(secret.empty());
  EXPECT_EQ(secret, "");
}

}  // namespace
}  // namespace pakton
