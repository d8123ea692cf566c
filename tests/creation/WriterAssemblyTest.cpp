/*
 * Checks how AssembleWriter fills a TSelfdecryptor from either of two inputs: separate parts with
 * a theme, or a complete job. The fixture presets the writer with the values of a run; the tests
 * assemble over them and then check what was replaced, cleared or kept. The last test stands apart
 * and checks which files IsInstallerStartFile takes for programs.
 */
#include "creation/WriterAssembly.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "WorkingDir.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;

// Both modes get this same theme, so the different logo paths they end with come from the mode:
// theme mode keeps "/themes/blau-logo.bmp", job mode arrives at "/themes/Blau.bmp".
TSDFThemeEx BlueTheme() {
  TSDFThemeEx theme;
  theme.SetThemeName("Blau");
  theme.SetLogoFile("/themes/blau-logo.bmp");
  theme.SetUrl("https://example.org");
  theme.SetUrlText("Beispiel");
  theme.SetTemplate(tmplInternet);
  return theme;
}

// Properties the run sets itself must survive the assembly untouched.
void ExpectRunPropertiesKept(const TSelfdecryptor& writer) {
  EXPECT_EQ(writer.Extractor, "/stub");
  EXPECT_EQ(writer.MessageToEncrypt, "{\\rtf1 geheim}");
  EXPECT_EQ(writer.PasswordList, (std::vector<std::string>{"pw"}));
}

class WriterAssemblyTest : public ::testing::Test {
protected:
  // PHPLocation is filled so that the tests can see it being cleared; with an empty start they
  // would pass even if the assembly left it alone. The other three are the values
  // ExpectRunPropertiesKept looks for afterwards.
  WriterAssemblyTest() {
    Writer.Extractor = "/stub";
    Writer.MessageToEncrypt = TSecretString("{\\rtf1 geheim}");
    Writer.PasswordList = test::Secrets({"pw"});
    Writer.PHPLocation = "https://example.org/k.php";
  }

  TSelfdecryptor Writer;
};

TEST_F(WriterAssemblyTest, ThemeModeTakesEachPartFromItsInput) {
  TThemeModeInputs inputs;
  inputs.Theme = BlueTheme();
  inputs.Target = "/out/paket.exe";
  inputs.SourceFiles = {"/src/a.txt", "/src/b.txt"};
  inputs.RichTextFile = "/info.rtf";
  // The line break at the end, like the trailing blank in the mask list below, must reach the
  // writer unchanged.
  inputs.UserMessage = "Frage?\r\n";
  inputs.WaveFile = "/note.wav";
  inputs.StartAfterInstall = "/src/setup.sh";
  inputs.IsInstaller = true;
  inputs.SaveRelPath = true;
  inputs.FilesNotToCompress = "*.jpg ";
  inputs.UseNotToCompressList = true;
  inputs.ArchiveKind = TArchiveKind::akCab;

  // The target is returned whole and also split for the writer: "/out/paket.exe" becomes the path
  // "/out" and the file name "paket.exe".
  const TAssembledTarget target = AssembleWriter(Writer, inputs);
  EXPECT_EQ(target.Target, fs::path("/out/paket.exe"));
  EXPECT_EQ(target.ArchiveKind, TArchiveKind::akCab);
  EXPECT_EQ(Writer.TargetPath, "/out");
  EXPECT_EQ(Writer.TargetFileName, "paket.exe");
  EXPECT_EQ(Writer.SourceFiles, inputs.SourceFiles);
  EXPECT_EQ(Writer.RichTextFile, "/info.rtf");
  EXPECT_EQ(Writer.UserMessage, "Frage?\r\n");
  EXPECT_EQ(Writer.WaveFile, "/note.wav");
  EXPECT_EQ(Writer.StartAfterInstall, "/src/setup.sh");
  EXPECT_TRUE(Writer.IsInstaller);
  // This test sets only SaveRelPath and the job test only SavePathInfo. Each expects the other
  // flag to be false, so a mix-up of the two would show.
  EXPECT_FALSE(Writer.SavePathInfo);
  EXPECT_TRUE(Writer.SaveRelPath);
  EXPECT_EQ(Writer.FilesNotToCompress, "*.jpg ");
  EXPECT_TRUE(Writer.UseNotToCompressList);
  EXPECT_EQ(Writer.LogoFile, "/themes/blau-logo.bmp");
  EXPECT_EQ(Writer.URL, "https://example.org");
  EXPECT_EQ(Writer.URLText, "Beispiel");
  EXPECT_EQ(Writer.SDFLayout.Template, tmplInternet);
  // Neither creator makes web-controlled packages.
  EXPECT_EQ(Writer.PHPLocation, "");
  ExpectRunPropertiesKept(Writer);
}

TEST_F(WriterAssemblyTest, JobModeTakesEverythingFromTheJob) {
  test::TWorkingDir work;
  TJobModeInputs inputs;
  *inputs.Job.Theme() = BlueTheme();
  inputs.Job.SetTargetFile("job/paket.exe");  // relative: taken from the working folder
  inputs.Job.SetFilesToProcess({"/src/a.txt"});
  inputs.Job.SetWerbeTextFile("/job.rtf");
  inputs.Job.SetUserMessage("Job-Frage");
  inputs.Job.SetWaveFile("/job.wav");
  inputs.Job.SetFileToExecute("/src/a.txt");
  inputs.Job.SetSavePathInfo(true);
  inputs.Job.SetCompression("zip");
  inputs.ThemeFolder = "/themes";

  const TAssembledTarget target = AssembleWriter(Writer, inputs);
  EXPECT_EQ(target.Target, work / "job/paket.exe");
  // The job holds its compression as text; "zip" has to come out as the enum value.
  EXPECT_EQ(target.ArchiveKind, TArchiveKind::akZip);
  EXPECT_EQ(Writer.TargetPath, (work / "job").string());
  EXPECT_EQ(Writer.TargetFileName, "paket.exe");
  EXPECT_EQ(Writer.SourceFiles, (std::vector<std::string>{"/src/a.txt"}));
  EXPECT_EQ(Writer.RichTextFile, "/job.rtf");
  EXPECT_EQ(Writer.UserMessage, "Job-Frage");
  EXPECT_EQ(Writer.WaveFile, "/job.wav");
  EXPECT_EQ(Writer.StartAfterInstall, "/src/a.txt");
  // A file to execute does not by itself make the package an installer.
  EXPECT_FALSE(Writer.IsInstaller);
  EXPECT_TRUE(Writer.SavePathInfo);
  EXPECT_FALSE(Writer.SaveRelPath);
  // The job's theme is found by name in the theme folder, not by its own logo path.
  EXPECT_EQ(Writer.LogoFile, "/themes/Blau.bmp");
  EXPECT_EQ(Writer.URL, "https://example.org");
  EXPECT_EQ(Writer.SDFLayout.Template, tmplInternet);
  EXPECT_EQ(Writer.PHPLocation, "");
  ExpectRunPropertiesKept(Writer);
}

TEST_F(WriterAssemblyTest, JobModeUsesTheMaskListOnlyWhenItHoldsMasks) {
  TJobModeInputs inputs;
  inputs.Job.SetTargetFile("/out/p.exe");
  // Job mode is given no switch of its own, so the flag follows from the text: "" gives false,
  // "*.jpg *.zip " gives true. Both rounds use the same Writer, so the flag must be set anew each
  // time.
  for (const auto& [masks, used] : {std::pair{"", false}, std::pair{"*.jpg *.zip ", true}}) {
    inputs.FilesNotToCompress = masks;
    AssembleWriter(Writer, inputs);
    EXPECT_EQ(Writer.FilesNotToCompress, masks);
    EXPECT_EQ(Writer.UseNotToCompressList, used) << masks;
  }
}

TEST(InstallerStartFileTest, ProgramsByNameInAnyCaseOrByTheirFirstBytes) {
  test::TTempDir dir;
  // The literal is split after \x7F because a hex escape takes every hex digit that follows, and
  // the E of "ELF" is one. The length 6 covers the escape byte, the three letters and the two
  // bytes after them.
  const std::string elf = dir.Write("tool", std::string("\x7F" "ELF\x02\x01", 6)).string();
  const std::string script = dir.Write("setup", "#!/bin/sh\necho\n").string();
  // It starts with "#" but not with "#!", so it must not pass for a script.
  const std::string text = dir.Write("notes", "#not a script").string();
  // A file shorter than the ELF mark, which must be refused although its one byte matches.
  const std::string shortFile = dir.Write("tiny", "\x7F").string();
  // The test creates no files below /x, so there the name alone decides. Only the last ending
  // counts, which rules out "setup.exe.txt", and a name that is nothing but an ending, such as
  // ".bat", has none. A folder and an empty path are refused as well.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/x/setup.exe", true},  {"/x/SETUP.BAT", true},      {"/x/run.Com", true},
      {"/x/setup.sh", true},   {"/x/Install.RUN", true},   {"/x/Tool.AppImage", true},
      {elf, true},             {script, true},             {text, false},
      {shortFile, false},      {"/x/a.txt", false},        {"/x/setup.exe.txt", false},
      {"/x/exe", false},       {"/x/.bat", false},         {"/x/setup.shx", false},
      {dir.Path().string(), false}, {"", false}};
  for (const auto& [file, startable] : cases)
    EXPECT_EQ(IsInstallerStartFile(file), startable) << file;
}

}  // namespace
}  // namespace pakton
