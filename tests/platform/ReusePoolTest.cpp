#include "platform/ReusePool.h"

#include <gtest/gtest.h>

#include <thread>

namespace pakton {
namespace {

struct TBuffer {
  int Uses = 0;
};

// What one user gives back the next one gets, from any thread; users at the same time get
// objects of their own, and all of them are kept.
TEST(ReusePoolTest, LendsWhatWasGivenBackAndKeepsAsManyAsWereOut) {
  TReusePool<TBuffer> pool;
  const TBuffer* first = nullptr;
  {
    const auto lease = pool.Take();
    first = &*lease;
    ++lease->Uses;
  }
  std::thread([&] {
    const auto lease = pool.Take();
    EXPECT_EQ(&*lease, first);
    EXPECT_EQ(lease->Uses, 1);
  }).join();

  const TBuffer* second = nullptr;
  {
    const auto a = pool.Take();
    const auto b = pool.Take();
    EXPECT_EQ(&*a, first);
    EXPECT_NE(&*b, first);
    second = &*b;
  }
  const auto a = pool.Take();
  const auto b = pool.Take();
  EXPECT_TRUE((&*a == first && &*b == second) || (&*a == second && &*b == first));
}

}  // namespace
}  // namespace pakton
