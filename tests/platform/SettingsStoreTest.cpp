/*
 * Checks the settings store and the admin template against files in a temporary folder. The
 * fixture points XDG_CONFIG_HOME and PAKTON_SYSCONF_DIR there before a test opens any store, so
 * paths resolve to private files. The first test writes through one store object and reads through
 * newly made ones, not through the writer itself.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/SettingsStore.h"

namespace pakton {
namespace {

// Both stores in private folders: never the real /etc or ~/.config.
class SettingsStoreTest : public ::testing::Test {
protected:
  // Declared first because the initialisers below use it. Members are destroyed in reverse order,
  // so the folder outlives both variables.
  test::TTempDir Dir;
  test::TScopedEnv Config{"XDG_CONFIG_HOME", (Dir / "config").string()};
  test::TScopedEnv Machine{"PAKTON_SYSCONF_DIR", (Dir / "etc").string()};
};

TEST_F(SettingsStoreTest, ValuesLiveInTheirRootsFile) {
  TSettingsStore user(TSettingsRoot::srCurrentUser);
  EXPECT_EQ(user.File(), Dir / "config" / "Ostrel" / "VelmoraP4" / "registry.ini");
  EXPECT_FALSE(user.KeyExists("Software\\Ostrel\\VelmoraP4"));
  user.WriteString("Software\\Ostrel\\VelmoraP4\\", "Path", "/opt/pakton/bin/paktonpack");

  const TSettingsStore again(TSettingsRoot::srCurrentUser);
  // Keys match without regard to case or to a leading or trailing backslash; value names ignore
  // case too, so "path" and "PATH" both mean "Path".
  EXPECT_TRUE(again.KeyExists("\\SOFTWARE\\ostrel\\VelmoraP4"));
  EXPECT_EQ(again.ReadString("software\\Ostrel\\VelmoraP4", "path"), "/opt/pakton/bin/paktonpack");
  EXPECT_EQ(again.ReadString("Software\\Ostrel\\VelmoraP4", "Other"), std::nullopt);
  EXPECT_EQ(std::filesystem::status(user.File()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // The machine store is another file.
  const TSettingsStore machine(TSettingsRoot::srLocalMachine);
  EXPECT_EQ(machine.File(), Dir / "etc" / "registry.ini");
  EXPECT_EQ(machine.ReadString("Software\\Ostrel\\VelmoraP4", "Path"), std::nullopt);

  user.DeleteValue("Software\\Ostrel\\VelmoraP4", "PATH");
  EXPECT_EQ(TSettingsStore(TSettingsRoot::srCurrentUser).ReadString("Software\\Ostrel\\VelmoraP4", "Path"),
            std::nullopt);
}

TEST_F(SettingsStoreTest, UnwritableStoreIsAnError) {
  // A regular file in the folder's place makes the write fail even for root, whom permission bits
  // would not stop.
  WriteWholeFile(Dir / "etc", "a file where the folder should be");
  TSettingsStore machine(TSettingsRoot::srLocalMachine);
  EXPECT_THROW(machine.WriteString("SOFTWARE\\Ostrel\\VelmoraP4", "Path", "x"), ESettingsError);
  EXPECT_THROW(TAdminTemplate::Write("[General]\r\n"), ESettingsError);
}

TEST_F(SettingsStoreTest, AdminTemplateSwitchesProtectionOn) {
  EXPECT_FALSE(TAdminTemplate::ProtectionOn());
  EXPECT_EQ(TAdminTemplate::Read(), std::nullopt);
  // The UTF-8 mark and the CRLF line ends would not survive if the template were decoded or split
  // into lines on its way.
  const std::string settings = "\xEF\xBB\xBF[Admin]\r\nEnforceTheme=1\r\n";
  TAdminTemplate::Write(settings);
  EXPECT_TRUE(TAdminTemplate::ProtectionOn());
  EXPECT_EQ(TAdminTemplate::Read(), settings);  // byte for byte
  // An empty folder means protection without a template.
  std::filesystem::remove(TAdminTemplate::Folder() / "Template");
  EXPECT_TRUE(TAdminTemplate::ProtectionOn());
  EXPECT_EQ(TAdminTemplate::Read(), std::nullopt);
}

}  // namespace
}  // namespace pakton
