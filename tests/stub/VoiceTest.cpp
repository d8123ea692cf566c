/*
 * Tests the voice player with shell scripts posing as sound programs. TPathOverride narrows PATH
 * to a test folder and must exist before Play is called. The scripts leave files behind, and Await
 * polls for them because a player may still be running when Play returns.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "StubVoice.h"
#include "TestSupport.h"
#include "platform/Files.h"

namespace pakton {
namespace {

// Replaces PATH for one test; the fake players are the only programs found.
class TPathOverride {
public:
  explicit TPathOverride(const std::string& path) : FOld(std::getenv("PATH")) {
    ::setenv("PATH", path.c_str(), 1);
  }
  ~TPathOverride() { ::setenv("PATH", FOld.c_str(), 1); }

private:
  std::string FOld;
};

std::string Await(const std::filesystem::path& file) {
  // Waits at most about 5 s (500 x 10 ms) for the file to appear.
  for (int i = 0; i < 500 && !std::filesystem::exists(file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The file exists before its content is complete, so the writer gets another 50 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return std::filesystem::exists(file) ? ReadWholeFile(file) : "<none>";
}

// The first installed player gets the note's bytes in a file it can read.
TEST(StubVoice, FirstInstalledPlayerGetsTheNote) {
  test::TTempDir dir;
  // cp needs its full path, since PATH will hold just the fake bin folder.
  const std::string script = "#!/bin/sh\n/bin/cp \"$1\" \"" + (dir / "heard").string() +
                             "\"\necho \"$0\" > \"" + (dir / "who").string() + "\"\n";
  for (const char* name : {"paplay", "aplay"}) {
    ::chmod(dir.Write(std::string("bin/") + name, script).c_str(), 0755);
  }
  TPathOverride path((dir / "bin").string());
  // Without a length the string would end at its first zero byte.
  const TBytes wave = ToBytes(std::string("RIFF\x24\0\0\0WAVEfmt fake note", 23));
  TVoicePlayer player;
  ASSERT_TRUE(player.Play(wave));
  EXPECT_EQ(Await(dir / "heard"), ToString(wave));
  EXPECT_NE(Await(dir / "who").find("paplay"), std::string::npos);
}

TEST(StubVoice, NoPlayerMeansNoSound) {
  test::TTempDir dir;
  TPathOverride path(dir.Path().string());
  TVoicePlayer player;
  EXPECT_FALSE(player.Play(ToBytes("RIFF")));
}

}  // namespace
}  // namespace pakton
