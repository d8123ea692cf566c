/*
 * Checks which wizard program the context menu picks and what it reports when nothing can be
 * started. The fixture sends the temporary folder and both settings stores to private places and
 * records the notices. Each menu test prepares a program or none, invokes the command, then
 * compares the result with the notices and, in most cases, with the files left in the temporary
 * folder.
 */
#include "ContextM.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/SettingsStore.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;
using test::TScopedEnv;
using test::TTempDir;

// Keeps the notices for the tests to count and compare. Skipped gets one list for each call, not
// one entry for each item.
class TRecordedNotices final : public TShellNotices {
public:
  void StartFailed(const std::string& reason) override { Failures.push_back(reason); }
  void ItemsSkipped(const std::vector<std::string>& items) override { Skipped.push_back(items); }
  std::vector<std::string> Failures;
  std::vector<std::vector<std::string>> Skipped;
};

class ContextMTest : public ::testing::Test {
protected:
  // The execute bit matters: FindWizard passes over a file without it.
  fs::path Program(const fs::path& name, const std::string& text = "#!/bin/sh\nexit 0\n") const {
    const fs::path file = Dir.Write(name, text);
    fs::permissions(file, fs::perms(0755));
    return file;
  }
  static void Store(TSettingsRoot root, const fs::path& wizard) {
    TSettingsStore(root).WriteString("Software\\Ostrel\\VelmoraP4\\", "Path", wizard.string());
  }
  // Selection files left in the temporary folder.
  std::vector<fs::path> LeftFiles() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(Dir / "tmp")) files.push_back(entry.path());
    return files;
  }

  // Declared before the variables because their initialisers use it, and destroyed after them.
  TTempDir Dir;
  TScopedEnv Tmp{"TMPDIR", (Dir / "tmp").string()};
  TScopedEnv Machine{"PAKTON_SYSCONF_DIR", (Dir / "etc").string()};
  TScopedEnv Config{"XDG_CONFIG_HOME", (Dir / "config").string()};
  TRecordedNotices Notices;
  // A member initialiser, so the folder exists before a test body runs; directory_iterator in
  // LeftFiles throws if it is missing.
  const bool Made = fs::create_directories(Dir / "tmp");
};

// The machine's path first, then the user's, then the wizard beside us; a path that names
// no program is passed over.
TEST_F(ContextMTest, WizardFoundInOrder) {
  const fs::path beside = Program("bin/paktonpack");
  const fs::path user = Program("user/paktonpack");
  const fs::path machine = Program("machine/paktonpack");
  EXPECT_EQ(FindWizard(Dir / "nowhere"), std::nullopt);
  EXPECT_EQ(FindWizard(Dir / "bin"), beside);
  Store(TSettingsRoot::srCurrentUser, user);
  EXPECT_EQ(FindWizard(Dir / "bin"), user);
  Store(TSettingsRoot::srLocalMachine, machine);
  EXPECT_EQ(FindWizard(Dir / "bin"), machine);
  // Without an execute bit the machine's entry no longer names a program, so the search goes on to
  // the user's entry instead of failing.
  fs::permissions(machine, fs::perms(0644));
  EXPECT_EQ(FindWizard(Dir / "bin"), user);
  Store(TSettingsRoot::srCurrentUser, "relative/paktonpack");
  EXPECT_EQ(FindWizard(Dir / "bin"), beside);
  // Folders usually carry execute bits too, so that bit alone does not make a path a program.
  Store(TSettingsRoot::srCurrentUser, Dir / "bin");  // a folder
  EXPECT_EQ(FindWizard(Dir / "bin"), beside);
}

TEST_F(ContextMTest, NoWizardIsAFailureAndLeavesNoFile) {
  // No store holds a path and bin was never created, so the search finds nothing at all.
  TContextMenu menu(Notices, Dir / "bin");
  EXPECT_EQ(menu.InvokeCommand({"/tmp/a"}, "/"), TInvokeResult::irFailed);
  EXPECT_EQ(Notices.Failures.size(), 1u);
  EXPECT_TRUE(LeftFiles().empty());
}

// The program exists but cannot be run: its selection file is removed again.
TEST_F(ContextMTest, AFailedStartRemovesItsFile) {
  // The execute bit gets the script past FindWizard; the start itself then fails because its
  // interpreter does not exist.
  Program("bin/paktonpack", "#!/nonexistent/interpreter\n");
  TContextMenu menu(Notices, Dir / "bin");
  EXPECT_EQ(menu.InvokeCommand({"/tmp/a", "/tmp/b"}, "/"), TInvokeResult::irFailed);
  EXPECT_EQ(Notices.Failures.size(), 1u);
  EXPECT_TRUE(LeftFiles().empty());
}

TEST_F(ContextMTest, AnUnwritableTemporaryFolderIsAFailure) {
  Program("bin/paktonpack");
  // Overrides the fixture's TMPDIR for this test only. The wizard is found, so the failure comes
  // from the selection file, which has no folder to go into.
  TScopedEnv missing("TMPDIR", (Dir / "missing").string());
  TContextMenu menu(Notices, Dir / "bin");
  EXPECT_EQ(menu.InvokeCommand({"/tmp/a"}, "/"), TInvokeResult::irFailed);
  EXPECT_EQ(Notices.Failures.size(), 1u);
}

// Nothing to hand over starts nothing; what was left out is named even so.
TEST_F(ContextMTest, NothingLocalStartsNothing) {
  // The program would create this file if it ran, so its absence at the end shows that neither
  // call started it.
  const fs::path marker = Dir / "started";
  Program("bin/paktonpack", "#!/bin/sh\ntouch '" + marker.string() + "'\n");
  TContextMenu menu(Notices, Dir / "bin");
  EXPECT_EQ(menu.InvokeCommand({}, "/"), TInvokeResult::irNothingToStart);
  EXPECT_EQ(menu.InvokeCommand({"sftp://host/a", "trash:///b"}, "/"), TInvokeResult::irNothingToStart);
  EXPECT_TRUE(Notices.Failures.empty());
  // Two calls but one notice: the empty selection left nothing out, while the second call names
  // both of its remote items in a single list.
  ASSERT_EQ(Notices.Skipped.size(), 1u);
  EXPECT_EQ(Notices.Skipped[0], (std::vector<std::string>{"sftp://host/a", "trash:///b"}));
  EXPECT_TRUE(LeftFiles().empty());
  EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
}  // namespace pakton
