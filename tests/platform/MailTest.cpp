/*
 * Tests how a mail draft is handed to xdg-email: which addresses are accepted, how the argument
 * list is built, and when the call counts as successful. Addresses come first because the argument
 * list ends with them, and one that looks like an option or a mailto link could attach files. The
 * last part runs a fake program from a temporary folder and reads back the arguments it received.
 */
#include "platform/Mail.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TestSupport.h"
#include "platform/Files.h"

namespace pakton {
namespace {

using namespace std::chrono_literals;

// The check is deliberately narrow: a leading hyphen would be taken for an option, and a question
// mark can add fields to a mailto link. It therefore also refuses some valid addresses, such as
// one with an apostrophe.
TEST(MailAddress, OnlyPlainAddressesPass) {
  const std::pair<const char*, bool> cases[] = {
      {"anna@example.org", true},
      {"a.b+c_d-e@mail.example.de", true},
      {"jürgen@müller.de", true},
      {"", false},
      {"anna", false},
      {"@example.org", false},
      {"anna@", false},
      {"a@b@c", false},
      {"--attach", false},
      {"-anna@example.org", false},
      {"mailto:anna@example.org?attach=/etc/passwd", false},
      {"anna@example.org?subject=x", false},
      {"anna @example.org", false},
      {"Anna <anna@example.org>", false},
      {"o'neil@example.org", false},
      {"a,b@example.org", false},
  };
  for (const auto& [address, plain] : cases) EXPECT_EQ(IsPlainMailAddress(address), plain) << address;
}

TEST(MailArguments, OptionsFirstThenTheAddresses) {
  // The recipients contain an option and a file path. Neither is a plain address, so both are
  // dropped and the two real recipients keep their order.
  const TMailDraft draft{.To = {"anna@example.org", "--attach", "/home/anna/.ssh/id_rsa", "bob@example.org"},
                         .Subject = "-Betreff mit Strich",
                         .Body = "Hallo",
                         .Attachments = {"/tmp/Reply_Paket(1).zip"}};
  // The subject may start with a hyphen because it directly follows --subject and is read as its
  // value.
  EXPECT_EQ(MailArguments(draft),
            (std::vector<std::string>{"xdg-email", "--utf8", "--subject", "-Betreff mit Strich", "--body", "Hallo",
                                      "--attach", "/tmp/Reply_Paket(1).zip", "anna@example.org",
                                      "bob@example.org"}));
  // Empty fields add no option at all, not an option with an empty value.
  EXPECT_EQ(MailArguments({}), (std::vector<std::string>{"xdg-email", "--utf8"}));
}

// A fake xdg-email first on PATH that logs its arguments and ends as told.
class ComposeMailTest : public ::testing::Test {
protected:
  // Must be declared before Path, which takes its value from this folder.
  test::TTempDir Dir;
  test::TScopedEnv Path{"PATH", Dir.Path().string()};

  // Writes a script that logs each argument followed by a bar, then runs the given ending. PATH
  // holds only the temporary folder, so a program named in the ending needs its full path.
  void FakeComposer(const std::string& ending) {
    const auto path = Dir.Write("xdg-email", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + (Dir / "log").string() +
                                                 "\"\n" + ending + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  }
};

TEST_F(ComposeMailTest, ReachedUnlessMissingOrFailing) {
  const TMailDraft draft{.To = {"anna@example.org"}, .Subject = "Betreff"};
  EXPECT_FALSE(ComposeMail(draft, 100ms));  // nothing on PATH

  struct Case {
    const char* Ending;
    bool Reached;
  };
  // The third case outlasts the 300 ms wait. A program still running by then counts as reached;
  // only a missing one or a nonzero exit within the wait does not.
  for (const Case& c : {Case{"exit 0", true}, Case{"exit 3", false}, Case{"exec /bin/sleep 2", true}}) {
    // Removes the previous log, so each case is checked against arguments written in its own run.
    std::filesystem::remove(Dir / "log");
    FakeComposer(c.Ending);
    EXPECT_EQ(ComposeMail(draft, 300ms), c.Reached) << c.Ending;
    EXPECT_EQ(ReadWholeFile(Dir / "log"), "--utf8|--subject|Betreff|anna@example.org|") << c.Ending;
  }
}

}  // namespace
}  // namespace pakton
