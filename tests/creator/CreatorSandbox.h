#pragma once
// A machine of its own for the wizard's tests: home, configuration, data, runtime and
// temporary folders, the common data folder and the machine settings folder, all in one
// temporary folder and set in the environment while the sandbox lives. Nothing reaches the
// real /etc, /var/lib or home folder.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "creator/CreatorSession.h"
#include "documents/USDFThemeEx.h"

namespace pakton::test {

class TCreatorSandbox {
public:
  // programFolder: where the shipped themes are; empty for a program folder in the sandbox.
  explicit TCreatorSandbox(std::filesystem::path programFolder = {})
      : Program(programFolder.empty() ? Root / "programm" : std::move(programFolder)) {
    std::filesystem::create_directories(Program);
    for (const auto& [name, folder] :
         {std::pair{"HOME", Home}, {"XDG_CONFIG_HOME", Home / ".config"}, {"XDG_DATA_HOME", Home / ".local/share"},
          {"XDG_CACHE_HOME", Home / ".cache"}, {"XDG_RUNTIME_DIR", Runtime}, {"TMPDIR", Temp},
          {"PAKTON_COMMON_APPDATA", Common}, {"PAKTON_SYSCONF_DIR", SysConf}}) {
      std::filesystem::create_directories(folder);
      FEnvironment.push_back(std::make_unique<TScopedEnv>(name, folder.string()));
    }
    std::filesystem::permissions(Runtime, std::filesystem::perms::owner_all);
  }

  TCreatorEnvironment Environment(bool isAdmin) const { return {Program / "paktonpack", Program, isAdmin}; }

  std::filesystem::path SharedThemes() const { return Common / "VelmoraPakton4Themes"; }
  std::filesystem::path SettingsFile() const { return Home / ".config/VelmoraPakton4/paktonpack.ini"; }
  std::filesystem::path TemplateFile() const { return SysConf / "Admin/Template"; }

  // A theme of that name in the folder (a new layout with the name set).
  static std::filesystem::path WriteTheme(const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::create_directories(folder);
    TSDFThemeEx theme;
    theme.SetThemeName(name);
    theme.WriteToFile(folder / (name + ".tsd"));
    return folder / (name + ".tsd");
  }

  TTempDir Root;
  const std::filesystem::path Home = Root / "home/ann";
  const std::filesystem::path Runtime = Root / "run";
  const std::filesystem::path Temp = Root / "tmp";
  const std::filesystem::path Common = Root / "var/lib";
  const std::filesystem::path SysConf = Root / "etc/Ostrel/VelmoraP4";
  const std::filesystem::path Program;

private:
  std::vector<std::unique_ptr<TScopedEnv>> FEnvironment;
};

}  // namespace pakton::test
