#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "documents/WorkSharer.h"

namespace pakton {
namespace {

// Many jobs in a row, small and large: a helper that joins a job late, or runs into the
// next one, shows as an item called twice or never.
TEST(WorkSharer, EveryItemOfEveryJobRunsOnce) {
  TWorkSharer sharer;
  for (size_t count : {0, 1, 15, 16, 17, 100, 1000, 3, 64, 257}) {
    for (int repeat = 0; repeat < 50; ++repeat) {
      std::vector<std::atomic<int>> calls(count);
      sharer.ForEach(count, [&](size_t i) { calls[i].fetch_add(1, std::memory_order_relaxed); });
      for (size_t i = 0; i < count; ++i) ASSERT_EQ(calls[i].load(), 1) << count << " " << i;
    }
  }
}

TEST(WorkSharer, HelperStartsWithTheGivenSetUpAndSharesLargeJobs) {
  std::atomic<std::thread::id> helper{};
  {
    TWorkSharer sharer([&] { helper = std::this_thread::get_id(); });
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: no helper";
    std::atomic<bool> sharedOnce{false};
    for (int attempt = 0; attempt < 200 && !sharedOnce; ++attempt) {
      sharer.ForEach(4096, [&](size_t) {
        if (helper.load() == std::this_thread::get_id()) sharedOnce = true;
        std::this_thread::yield();
      });
    }
    EXPECT_TRUE(sharedOnce);
  }
  EXPECT_NE(helper.load(), std::this_thread::get_id());
}

}  // namespace
}  // namespace pakton
