#include "platform/OrderedJobs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <memory>

#include "HangGuard.h"
#include "platform/FileDescriptor.h"

namespace pakton {
namespace {

// A job stuck in a system call that never returns (a read from a hung network mount) must not
// hold up the end of the jobs; it is left behind with what it owns, and finishes when it can.
TEST(OrderedJobsTest, EndLeavesAJobStuckInASystemCallBehind) {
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
    TOrderedJobs<int> jobs(2, [probe](size_t index, const std::atomic<bool>&) {
      if (index == 1) {
        probe->Stuck.set_value();
        char byte;
        EXPECT_EQ(::read(probe->Fd, &byte, 1), 1);
        probe->Finished.set_value();
      }
      return static_cast<int>(index);
    });
    EXPECT_EQ(jobs.Wait(0), 0);
    stuck.wait();
  });
  // Let the job left behind go, so that it ends before the pipe closes.
  ASSERT_EQ(::write(writeEnd.Get(), "x", 1), 1);
  test::AbortOnHang("the job left behind", [&] { finished.wait(); });
}

}  // namespace
}  // namespace pakton
