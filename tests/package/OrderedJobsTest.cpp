#include "platform/OrderedJobs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "HangGuard.h"
#include "platform/FileDescriptor.h"

namespace pakton {
namespace {

// A job stuck in a system call that never returns (a read from a hung network mount) must not
// hold up the end of the jobs; it is left behind with what it owns, and finishes when it can.
// The results before it still come, however many the caller would rather take at once.
TEST(OrderedJobsTest, EndLeavesAJobStuckInASystemCallBehind) {
  for (const size_t lookAhead : {size_t{0}, size_t{18}}) {
    SCOPED_TRACE("look-ahead " + std::to_string(lookAhead));
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const TFileDescriptor readEnd(ends[0]), writeEnd(ends[1]);
    struct TProbe {
      std::promise<void> Stuck, Finished;
      int Fd = -1;
    };
    const auto probe = std::make_shared<TProbe>();
    probe->Fd = readEnd.Get();
    std::future<void> stuck = probe->Stuck.get_future(), finished = probe->Finished.get_future();

    test::AbortOnHang("the end of jobs while one is stuck", [&] {
      TOrderedJobs<int> jobs(
          4,
          [probe](size_t index, const std::atomic<bool>&) {
            if (index == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));  // asked for first
            if (index == 1) {
              probe->Stuck.set_value();
              char byte;
              EXPECT_EQ(::read(probe->Fd, &byte, 1), 1);
              probe->Finished.set_value();
            }
            return static_cast<int>(index);
          },
          lookAhead);
      EXPECT_EQ(jobs.Wait(0), 0);
      stuck.wait();
    });
    // Let the job left behind go, so that it ends before the pipe closes.
    ASSERT_EQ(::write(writeEnd.Get(), "x", 1), 1);
    test::AbortOnHang("the job left behind", [&] { finished.wait(); });
  }
}

// Workers held back by the look-ahead are woken only now and then; every result must still
// arrive, in order, with no job started further ahead than allowed and the caller never left
// waiting. Jobs of mixed lengths and a caller that is sometimes slower than the jobs, sometimes
// faster, put the wake-ups on both sides to work.
TEST(OrderedJobsTest, ResultsArriveInOrderWithinTheLookAhead) {
  constexpr size_t kCount = 400;
  for (const size_t lookAhead : {size_t{0}, size_t{1}, size_t{2}, size_t{5}, size_t{18}}) {
    SCOPED_TRACE("look-ahead " + std::to_string(lookAhead));
    struct TProbe {
      std::atomic<size_t> Taken{0};
      std::atomic<size_t> FurthestAhead{0};
    };
    const auto probe = std::make_shared<TProbe>();
    test::AbortOnHang("ordered jobs", [&] {
      TOrderedJobs<size_t> jobs(
          kCount,
          [probe](size_t index, const std::atomic<bool>&) {
            const size_t ahead = index - std::min(index, probe->Taken.load());
            size_t furthest = probe->FurthestAhead.load();
            while (ahead > furthest && !probe->FurthestAhead.compare_exchange_weak(furthest, ahead)) {
            }
            if (index % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
            return index * 3;
          },
          lookAhead);
      for (size_t i = 0; i < kCount; ++i) {
        probe->Taken = i;
        EXPECT_EQ(jobs.Wait(i), i * 3);
        if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    if (lookAhead != 0) {
      EXPECT_LT(probe->FurthestAhead.load(), lookAhead);
    }
  }
}

}  // namespace
}  // namespace pakton
