#pragma once
// Byte arrays and the wiping of secrets.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pakton {

using TBytes = std::vector<uint8_t>;

// Overwrites memory with zeros in a way the compiler cannot drop.
void SecureWipe(void* data, size_t size);

template <class TContainer>
void SecureWipe(TContainer& container) {
  if (!container.empty()) SecureWipe(container.data(), container.size() * sizeof(container[0]));
}

// Wipes the watched buffer when the scope ends, also on an exception.
template <class TContainer>
class TWipeOnExit {
public:
  explicit TWipeOnExit(TContainer& container) : FContainer(container) {}
  ~TWipeOnExit() { SecureWipe(FContainer); }
  TWipeOnExit(const TWipeOnExit&) = delete;
  TWipeOnExit& operator=(const TWipeOnExit&) = delete;

private:
  TContainer& FContainer;
};

inline TBytes ToBytes(std::string_view text) { return TBytes(text.begin(), text.end()); }
inline std::string ToString(const TBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace pakton
