/*
 * Checks how a recipient system is read from its name and which template file below the program
 * folder each system gets.
 */
#include "creation/StubTemplates.h"

#include <gtest/gtest.h>

namespace pakton {
namespace {

TEST(StubTemplatesTest, TheRecipientsSystemNamesItsTemplate) {
  struct Case {
    const char* Name;
    std::optional<TRecipientSystem> System;
  };
  // Letter case is ignored but the whole name must match: "WINDOWS" is accepted, while "win" and
  // "windows " with its trailing blank give nullopt.
  const Case cases[] = {{"linux", TRecipientSystem::rsLinux},   {"Linux", TRecipientSystem::rsLinux},
                        {"WINDOWS", TRecipientSystem::rsWindows}, {"windows", TRecipientSystem::rsWindows},
                        {"win", std::nullopt},                    {"", std::nullopt},
                        {"windows ", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(RecipientSystemNamed(c.Name), c.System) << c.Name;
  EXPECT_EQ(StubTemplate("/opt/p", TRecipientSystem::rsLinux), std::filesystem::path("/opt/p/SDF.dll"));
  EXPECT_EQ(StubTemplate("/opt/p", TRecipientSystem::rsWindows), std::filesystem::path("/opt/p/SDFWin.dll"));
}

}  // namespace
}  // namespace pakton
