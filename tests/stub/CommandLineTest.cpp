/*
 * Checks how the stub reads its arguments: switches, a parameter file that takes their place, the
 * target folder, and the special requests for a theme preview, a viewer file, help or the version.
 * Parse yields a plain struct whose fields the tests compare. EnsureTargetFolder can clear the
 * target again, so the tests ask IsComplete after it.
 */
#include <gtest/gtest.h>

#include "StubCommandLine.h"
#include "TestSupport.h"

namespace pakton {
namespace {

using TArgs = std::vector<std::string>;

TEST(StubCommandLine, SwitchesInAnyCaseAndForm) {
  // In the last case "/p" takes "/t" as the password, and "/t" is then read once more as a switch
  // that takes "dir". "/u" leaves all four fields as they are.
  struct TCase {
    TArgs Args;
    std::string Password, Target;
    bool Execute, Open;
  } cases[] = {
      {{"/p", "geheim", "/t", "/out"}, "geheim", "/out", false, false},
      {{"-P", "geheim", "/T", "/out", "-E", "/O"}, "geheim", "/out", true, true},
      {{"/p", "a", "/p", "b"}, "b", "", false, false},  // a later switch wins
      {{"/p"}, "", "", false, false},                    // a value needs an argument
      {{"/u", "/e"}, "", "", true, false},
      {{"/pp", "x", "p", "y"}, "", "", false, false},     // not switches
      {{"/p", "/t", "dir"}, "/t", "dir", false, false},   // values are examined too
  };
  for (const auto& c : cases) {
    const auto line = TStubCommandLine::Parse(c.Args);
    EXPECT_EQ(line.DirectPassword, c.Password) << c.Args[0];
    EXPECT_EQ(line.DirectTargetDir, c.Target) << c.Args[0];
    EXPECT_EQ(line.DoExecute, c.Execute) << c.Args[0];
    EXPECT_EQ(line.DoOpen, c.Open) << c.Args[0];
  }
}

TEST(StubCommandLine, ParameterFileReplacesTheOtherSwitches) {
  test::TTempDir dir;
  // Section and key names count in any case, and blanks around "=" are dropped while the one
  // inside the value stays. Both line endings are used, CRLF here and LF below.
  const auto on = dir.Write("on.ini", "[params]\r\npassword = aus Datei\r\nTarget=/dest\r\n"
                                      "Execute=1\r\nOpen=1\r\n");
  const auto off = dir.Write("off.ini", "[Params]\nPassword=x\nExecute=0\nOpen=yes\n");

  auto line = TStubCommandLine::Parse({"/p", "cmd", "/t", "/cmd", "/f", on.string()});
  EXPECT_TRUE(line.UsesParameterFile);
  EXPECT_EQ(line.DirectPassword, "aus Datei");
  EXPECT_EQ(line.DirectTargetDir, "/dest");
  EXPECT_TRUE(line.DoExecute);
  EXPECT_TRUE(line.DoOpen);

  // Switches on either side of "-F" are dropped: the file names no target, so the target stays
  // empty although "/t" follows.
  line = TStubCommandLine::Parse({"/e", "/o", "-F", off.string(), "/t", "/cmd"});
  EXPECT_EQ(line.DirectPassword, "x");
  EXPECT_EQ(line.DirectTargetDir, "");
  EXPECT_FALSE(line.DoExecute);  // Execute=0 wins over "/e"
  EXPECT_FALSE(line.DoOpen);     // only "1" is on

  // A file that cannot be read still takes the place of the switches, so the password given before
  // it is lost.
  line = TStubCommandLine::Parse({"/p", "x", "/f", (dir / "missing.ini").string()});
  EXPECT_EQ(line.DirectPassword, "");
}

TEST(StubCommandLine, TargetFolderIsCreatedOrDropped) {
  test::TTempDir dir;
  TStubCommandLine line{.DirectPassword = "pw", .DirectTargetDir = (dir / "a/b/c").string()};
  line.EnsureTargetFolder();
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
  EXPECT_TRUE(line.IsComplete(false));

  // A regular file stands where a parent folder is needed, so the target cannot be created. It is
  // cleared, which makes the command line incomplete.
  dir.Write("file", "x");
  line.DirectTargetDir = (dir / "file/sub").string();
  line.EnsureTargetFolder();
  EXPECT_EQ(line.DirectTargetDir, "");
  EXPECT_FALSE(line.IsComplete(false));
  EXPECT_TRUE(line.IsComplete(true));  // installers need only the password
  line.DirectPassword.clear();
  EXPECT_FALSE(line.IsComplete(true));
}

TEST(StubCommandLine, PreviewAndViewerArguments) {
  // The preview switch has to come first and needs at least one argument after it.
  EXPECT_TRUE(IsThemePreviewRequest({"/th", "x.tsd"}));
  EXPECT_TRUE(IsThemePreviewRequest({"-TH", "x.tsd", "more"}));
  EXPECT_FALSE(IsThemePreviewRequest({"/th"}));
  EXPECT_FALSE(IsThemePreviewRequest({"/p", "/th", "x.tsd"}));
  EXPECT_TRUE(IsViewerFileArgument({"/home/a/Paket.QLVP"}));
  EXPECT_FALSE(IsViewerFileArgument({"/home/a/Paket.exe"}));
  EXPECT_FALSE(IsViewerFileArgument({}));
}

// Only a lone "--help", "-h" or "--version" asks; anything else is for the package.
TEST(StubCommandLine, HelpAndVersionOnlyAlone) {
  // Unlike the package's switches these words are matched by exact case, so "-H" and "--Version"
  // ask for nothing.
  const std::pair<TArgs, TInfoRequest> cases[] = {
      {{"--help"}, TInfoRequest::irHelp},
      {{"-h"}, TInfoRequest::irHelp},
      {{"--version"}, TInfoRequest::irVersion},
      {{}, TInfoRequest::irNone},
      {{"--help", "/p"}, TInfoRequest::irNone},
      {{"/p", "--help"}, TInfoRequest::irNone},
      {{"-H"}, TInfoRequest::irNone},
      {{"/h"}, TInfoRequest::irNone},
      {{"--Version"}, TInfoRequest::irNone},
  };
  for (const auto& [args, request] : cases)
    EXPECT_EQ(InfoRequestOf(args), request) << (args.empty() ? "" : args[0]);
}

TEST(StubCommandLine, UsageNamesEverySwitchOnALineOfItsOwn) {
  const std::string usage = StubUsage("Paket.exe");
  EXPECT_TRUE(usage.starts_with("Aufruf: Paket.exe ")) << usage;
  EXPECT_TRUE(usage.ends_with("\n"));
  // The line break and two blanks tie the name to the start of a line, and the blank after it
  // keeps "/t" from being found in "/th".
  for (const std::string name : {"/p ", "/t ", "/f ", "/e ", "/o ", "/u ", "/th "})
    EXPECT_NE(usage.find("\n  " + name), std::string::npos) << name;
}

}  // namespace
}  // namespace pakton
