#pragma once
// Containers for secrets (keys, passwords, decrypted plain text): their memory is wiped
// whenever it goes back to the heap, also when the container grows and moves its contents
// to a larger block, so no copy of a secret stays behind in freed memory.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Bytes.h"

namespace pakton {

// Wipes every block before handing it back to TBase. TBase is std::allocator in the
// program; tests put a recording allocator there to see what a block held when freed.
template <class T, class TBase = std::allocator<T>>
class TWipingAllocator : private TBase {
public:
  using value_type = T;
  using propagate_on_container_move_assignment = std::true_type;
  using is_always_equal = std::true_type;
  template <class U>
  struct rebind {
    using other = TWipingAllocator<U, typename std::allocator_traits<TBase>::template rebind_alloc<U>>;
  };

  TWipingAllocator() noexcept = default;
  template <class U, class UBase>
  TWipingAllocator(const TWipingAllocator<U, UBase>&) noexcept {}

  T* allocate(size_t count) { return std::allocator_traits<TBase>::allocate(Base(), count); }
  void deallocate(T* block, size_t count) noexcept {
    SecureWipe(block, count * sizeof(T));
    std::allocator_traits<TBase>::deallocate(Base(), block, count);
  }

  template <class U, class UBase>
  bool operator==(const TWipingAllocator<U, UBase>&) const noexcept {
    return true;
  }

private:
  TBase& Base() noexcept { return *this; }
};

using TSecretBytes = std::vector<uint8_t, TWipingAllocator<uint8_t>>;

// Secret text such as a password. Not a std::string: a short std::string keeps its
// characters inside the object itself, where no allocator ever sees (or wipes) them.
// Here every character lives in allocator memory.
class TSecretString {
public:
  TSecretString() = default;
  // From any text: the secret gets its own wiped copy; wiping the source is the caller's matter.
  template <class TText>
    requires std::convertible_to<const TText&, std::string_view>
  TSecretString(const TText& text) : FChars(Begin(text), End(text)) {}

  std::string_view View() const noexcept { return {FChars.data(), FChars.size()}; }
  operator std::string_view() const noexcept { return View(); }
  std::span<const uint8_t> Bytes() const noexcept {
    return {reinterpret_cast<const uint8_t*>(FChars.data()), FChars.size()};
  }
  size_t size() const noexcept { return FChars.size(); }
  bool empty() const noexcept { return FChars.empty(); }

  TSecretString& operator+=(std::string_view text) {
    FChars.insert(FChars.end(), text.begin(), text.end());
    return *this;
  }
  TSecretString& operator+=(char c) {
    FChars.push_back(c);
    return *this;
  }
  // Overwrites the characters now; the block itself is wiped again when it is freed.
  void clear() noexcept {
    SecureWipe(FChars);
    FChars.clear();
  }

  friend bool operator==(const TSecretString& a, const TSecretString& b) noexcept { return a.View() == b.View(); }
  template <class TText>
    requires(std::convertible_to<const TText&, std::string_view> && !std::same_as<TText, TSecretString>)
  friend bool operator==(const TSecretString& a, const TText& b) noexcept {
    return a.View() == std::string_view(b);
  }

private:
  static const char* Begin(std::string_view text) noexcept { return text.data(); }
  static const char* End(std::string_view text) noexcept { return text.data() + text.size(); }

  std::vector<char, TWipingAllocator<char>> FChars;
};

using TSecretStrings = std::vector<TSecretString>;

}  // namespace pakton
