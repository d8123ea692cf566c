/*
 * Tests private temporary files and the lookup of user, shared and program folders. The folder
 * tests redirect environment variables into a temporary directory, so the results depend on what
 * the test sets up there and the fallbacks can be forced one at a time. Blocks limit the lifetime
 * of overrides and temporary files where a later step needs them gone.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "TestSupport.h"
#include "platform/Folders.h"
#include "platform/TempFiles.h"

namespace pakton {
namespace {

// Keeps only the permission bits, dropping the file type and the set-id and sticky bits. stat
// follows links, so a link would report its target's mode.
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat info{};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

TEST(TempFiles, PrivateUniqueAndRemoved) {
  test::TTempDir dir;
  std::filesystem::path first, second;
  {
    TTempFile a("comp", dir.Path());
    TTempFile b("comp", dir.Path());
    first = a.Path();
    second = b.Path();
    EXPECT_NE(first, second);
    EXPECT_EQ(first.filename().string().rfind("comp", 0), 0u);
    EXPECT_EQ(ModeOf(first), 0600u);
    // Moving hands over the duty to remove the file. It must still exist while the new owner lives
    // and be gone after the block, even though the moved-from object is destroyed there too.
    TTempFile moved(std::move(b));
    EXPECT_TRUE(std::filesystem::exists(second));
  }
  EXPECT_FALSE(std::filesystem::exists(first));
  EXPECT_FALSE(std::filesystem::exists(second));

  const auto folder = MakePrivateFolder("SDF", dir.Path());
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_THROW(TTempFile("x", dir / "missing"), EPaktonError);
}

TEST(Folders, XdgVariablesAndFallbacks) {
  test::TTempDir dir;
  test::TScopedEnv home("HOME", dir.Path().string());
  {
    test::TScopedEnv config("XDG_CONFIG_HOME", "/somewhere/config");
    // A relative path in an XDG variable counts as unset, so the data folder falls back to
    // .local/share below HOME.
    test::TScopedEnv data("XDG_DATA_HOME", "relative/is/ignored");
    EXPECT_EQ(UserConfigFolder(), "/somewhere/config");
    EXPECT_EQ(UserDataFolder(), dir.Path() / ".local/share");
  }
  // Points the system-wide configuration search at an empty folder, so the machine's own settings
  // found there cannot change the two expected paths.
  test::TScopedEnv noUserDirs("XDG_CONFIG_DIRS", dir.Path().string());
  EXPECT_EQ(DesktopFolder(), dir.Path() / "Desktop");
  EXPECT_EQ(DocumentsFolder(), dir.Path() / "Documents");
}

TEST(Folders, SharedDataFallsBackToUserData) {
  test::TTempDir dir;
  test::TScopedEnv data("XDG_DATA_HOME", (dir / "user").string());
  {
    test::TScopedEnv common("PAKTON_COMMON_APPDATA", (dir / "common").string());
    EXPECT_EQ(SharedDataFolder("Pakton4Themes"), dir / "common/Pakton4Themes");
    // The common folder did not exist before, so the lookup itself must create it together with
    // the subfolder.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "common/Pakton4Themes"));
  }
  // A plain file where the common folder should be: it can neither exist nor be created.
  dir.Write("blocked", "");
  test::TScopedEnv common("PAKTON_COMMON_APPDATA", (dir / "blocked").string());
  EXPECT_EQ(SharedDataFolder("Pakton4Themes"), dir / "user/Pakton4Themes");
}

TEST(Folders, ProgramFolderBesideOrBelowTheProgram) {
  test::TTempDir dir;
  // Build tree: no installed program folder, so the program's own folder.
  EXPECT_EQ(ProgramFolderOf(dir / "build/bin/paktoncmd"), dir / "build/bin");
  // Installed under any prefix: the program folder relative to the program's folder.
  std::filesystem::create_directories(dir / "opt/lib/velmora-pakton");
  // From opt/bin the path goes one level up and into lib, so any prefix works. The folder has to
  // exist, otherwise the program's own folder is returned as in the build tree above.
  EXPECT_EQ(ProgramFolderOf(dir / "opt/bin/paktoncmd"), dir / "opt/lib/velmora-pakton");
  // A file of that name is no program folder.
  dir.Write("file/lib/velmora-pakton", "");
  EXPECT_EQ(ProgramFolderOf(dir / "file/bin/paktoncmd"), dir / "file/bin");
}

}  // namespace
}  // namespace pakton
