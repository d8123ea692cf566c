#pragma once
// A set of the members of a small enumeration, written as {tsA, tsB} where a set is taken.

#include <cstdint>
#include <initializer_list>

namespace pakton {

template <class TEnum>
class TEnumSet {
public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<TEnum> members) {
    for (const TEnum member : members) Include(member);
  }

  constexpr bool Contains(TEnum member) const { return (FBits & Bit(member)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TEnumSet& Include(TEnum member) {
    FBits |= Bit(member);
    return *this;
  }
  constexpr TEnumSet& Exclude(TEnum member) {
    FBits &= ~Bit(member);
    return *this;
  }
  friend constexpr bool operator==(TEnumSet, TEnumSet) = default;

private:
  static constexpr uint64_t Bit(TEnum member) {
    return uint64_t{1} << static_cast<unsigned>(member);
  }

  uint64_t FBits = 0;
};

}  // namespace pakton
