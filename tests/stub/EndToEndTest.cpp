/*
 * Builds real packages with the writer, starts them as child processes and judges them by exit
 * code, output and the files left on disk. One fixture runs them without a display, feeding
 * answers through standard input. The fixture derived from it starts them under a private X
 * server, presses keys and clicks through xdotool, and reads titles, window counts and pixels
 * back. Both keep sources, packages and extraction folders in one temporary folder that also
 * serves the program as HOME. Signing tests first create certificates there. Since the program
 * runs in another process, the window tests poll for each state before they send the next input.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "FileCallFaults.h"
#include "Screenshot.h"
#include "XWindowCapture.h"
#include "StubPackageFile.h"
#include "TestSupport.h"
#include "XvfbServer.h"
#include "documents/USDFThemeEx.h"
#include "documents/UlayoutEx.h"
#include "look/LayoutLook.h"
#include "package/USelfdecryptor.h"
#include "platform/Files.h"

namespace pakton {
namespace {

using TArgs = std::vector<std::string>;

// Tests name only the fields they change, through designated initializers. These must follow the
// declaration order, so moving a field can stop existing calls from compiling.
struct TPackageOptions {
  bool Installer = false;
  bool WithStartScript = false;
  std::string Message;
  // In RTF \'e4 is the ANSI byte for ä and the braces make one word bold, so the plain text that
  // tests look for is "Hallo Empfänger".
  std::string InfoText = "{\\rtf1\\ansi Hallo {\\b Empf\\'e4nger}\\par}";
  std::string Question;
  std::string PasswordHint;  // message 1
  std::string ControlWords;  // message 50
  std::vector<std::string> Passwords = {"Geheim-123"};
  uint64_t ZerosSize = 0;  // a third file of this many zero bytes (sparse, so quickly made)
  std::map<int, std::string> Messages;  // message-table entries set in the layout
};

// Makes real packages with the writer from the built stub template and runs them.
class StubEndToEnd : public ::testing::Test {
protected:
  // googletest constructs a new fixture object for each test, so names such as "pkg" can be used
  // again without meeting files of another test.
  test::TTempDir Dir;

  // Two files, one in a subfolder; the script (when asked) writes its folder to a marker.
  std::filesystem::path MakePackage(const std::string& name, const TPackageOptions& options = {}) {
    // The "src-" prefix matters beyond this method: the signature tests look for a stray a.txt as
    // proof of extraction and leave out paths with this prefix.
    const auto sources = Dir / ("src-" + name);
    Dir.Write("src-" + name + "/a.txt", "Inhalt A\n");
    // Length and seed must match ExpectExtracted, which makes the same 70000 bytes again instead
    // of reading the source file.
    Dir.Write("src-" + name + "/sub/b.bin", test::PseudoRandomBytes(70000, 3));
    const auto info = Dir.Write("info.rtf", options.InfoText);
    TSelfdecryptor writer;
    // Defaults go in before the single entries, so that the texts set below are the last word. The
    // hint and the control words are set even when their options are empty.
    SetLayoutDefaults(writer.SDFLayout);
    writer.SDFLayout.MessageTable.Entries[miHintPassword].SetText(options.PasswordHint);
    writer.SDFLayout.MessageTable.Entries[miControlWords].SetText(options.ControlWords);
    writer.Extractor = test::ProgramPath("SDF.dll").string();
    writer.TargetPath = Dir.Path().string();
    writer.TargetFileName = name;
    writer.SourceFiles = {(sources / "a.txt").string(), (sources / "sub/b.bin").string()};
    writer.SavePathInfo = true;
    writer.SaveRelPath = true;
    if (options.ZerosSize > 0) {
      const auto zeros = Dir.Write("src-" + name + "/zeros.bin", "");
      std::filesystem::resize_file(zeros, options.ZerosSize);
      writer.SourceFiles.push_back(zeros.string());
    }
    // The script is packed as an ordinary source file and also named as the start file. It stores
    // its working directory under an absolute path, so the marker lands in the same place wherever
    // the package was extracted.
    if (options.WithStartScript) {
      const auto script = Dir.Write("src-" + name + "/setup.sh",
                                    "#!/bin/sh\npwd > \"" + (Dir / "started.txt").string() + "\"\n");
      writer.SourceFiles.push_back(script.string());
      writer.StartAfterInstall = script.string();
    }
    writer.RichTextFile = info.string();
    writer.PasswordList.assign(options.Passwords.begin(), options.Passwords.end());
    // Applied after the two named entries above, so a text given here for the same index replaces
    // theirs.
    for (const auto& [index, text] : options.Messages)
      writer.SDFLayout.MessageTable.Entries[static_cast<size_t>(index)].SetText(text);
    writer.IsInstaller = options.Installer;
    // The decltype converts the UTF-8 std::string to whatever type the member has, without naming
    // that type here.
    writer.MessageToEncrypt = decltype(writer.MessageToEncrypt)(options.Message);
    writer.UserMessage = options.Question;
    // All settings have to be in place by now; the package appears under TargetPath and
    // TargetFileName, which is the path returned.
    writer.ProcessFiles();
    return Dir / name;
  }

  // Runs without a display, so the terminal path is taken.
  TProcessResult Run(const std::filesystem::path& program, const TArgs& args,
                     const std::string& input = {}, const std::string& path = std::getenv("PATH")) {
    TArgs argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // TMPDIR and HOME point into the test's folder, so what the program creates in either can be
    // found and counted there. The path parameter lets a test hide or replace helper programs such
    // as the mail composer.
    return RunProcess(argv, {.Input = input,
                             .Environment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""},
                                             {"TMPDIR", Dir.Path().string()},
                                             {"HOME", Dir.Path().string()}, {"PATH", path}},
                             .Timeout = std::chrono::seconds(120)});
  }

  // The package with its key table text changed and everything else as it was.
  std::filesystem::path WithKeyTable(const std::filesystem::path& package, const std::string& name,
                                     const std::function<std::string(std::string)>& change) {
    // The key table is XML text followed by four bytes with its length. The search runs from the
    // back to get the last XML header in the file. The 7 added to the end is the length of
    // "</Root>", so start to end covers the whole table including its closing tag.
    const std::string bytes = ReadWholeFile(package);
    const size_t start = bytes.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    const size_t end = bytes.find("</Root>", start) + 7;
    // Confirms the layout that the edit below relies on: if the length did not follow the table,
    // skipping four bytes would cut into other data.
    EXPECT_EQ(bytes.substr(end, 4), Int32Bytes(end - start));  // its length follows it
    const std::string table = change(bytes.substr(start, end - start));
    // The new table gets a new length, and end + 4 skips the old one. When change returns an empty
    // string, what remains is a length of zero directly after the preceding data.
    const auto changed = Dir.Write(name, bytes.substr(0, start) + table + Int32Bytes(table.size()) +
                                             bytes.substr(end + 4));
    // The changed package is a newly written file, so it needs execute permission before Run or
    // Start can launch it.
    std::filesystem::permissions(changed, std::filesystem::perms::owner_all);
    return changed;
  }
  // Low byte first: 300 is 0x012C and gives 2C 01 00 00. The braces build the string from four
  // characters, so zero bytes are kept; bits above the 32nd are dropped.
  static std::string Int32Bytes(size_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
  }

  // The expected contents are those MakePackage writes; change both places together.
  void ExpectExtracted(const std::filesystem::path& target) {
    EXPECT_EQ(ReadWholeFile(target / "a.txt"), "Inhalt A\n");
    EXPECT_EQ(ReadWholeFile(target / "sub/b.bin"), test::PseudoRandomBytes(70000, 3));
  }

  // Polls up to 500 times with 10 ms between, about five seconds plus reading time. Comparing the
  // whole content makes a half-written file count as not ready yet.
  bool AwaitContent(const std::filesystem::path& path, const std::string& expected) {
    for (int i = 0; i < 500; ++i) {
      if (std::filesystem::exists(path) && ReadWholeFile(path) == expected) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Waits about three seconds for the file to appear. On a timeout it returns "<missing>", so a
  // comparison with the expected text fails and shows the reason.
  std::string AwaitFile(const std::filesystem::path& path) {
    for (int i = 0; i < 300 && !std::filesystem::exists(path); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A shell creates the target of ">" before the command writes to it, so the file can exist
    // while still empty; the pause gives the writer time to finish.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return std::filesystem::exists(path) ? ReadWholeFile(path) : "<missing>";
  }
};

TEST_F(StubEndToEnd, UnattendedOpening) {
  const auto package = MakePackage("pkg");
  // The password is given without its hyphen and must still open a package made with "Geheim-123".
  // The switches come in both cases, and the target is a nested folder that does not exist yet.
  auto result = Run(package, {"/p", "Geheim123", "/T", (Dir / "out/new").string()});
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  ExpectExtracted(Dir / "out/new");

  // The same switches with a dash instead of a slash. A wrong password on the command line must
  // end the run with code 1 and leave no file behind.
  result = Run(package, {"-p", "falsch", "-t", (Dir / "wrong").string()});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_NE(result.Out.find("Das eingegebene Passwort ist falsch"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Dir / "wrong/a.txt"));

  // "/th" with a missing theme opens the package itself.
  result = Run(package, {"/th", (Dir / "missing.tsd").string(), "/p", "Geheim-123", "/t",
                         (Dir / "th").string()});
  EXPECT_EQ(result.ExitCode, 0) << result.Out;
  ExpectExtracted(Dir / "th");
}

TEST_F(StubEndToEnd, StartFileAndParameterFile) {
  const auto package = MakePackage("pkg", {.WithStartScript = true});
  auto result = Run(package, {"/p", "Geheim-123", "/t", (Dir / "e").string(), "/e"});
  EXPECT_EQ(result.ExitCode, 0) << result.Out;
  // The marker holds the output of pwd, so it proves both that the script ran and that it ran in
  // the extraction folder.
  EXPECT_EQ(AwaitFile(Dir / "started.txt"), (Dir / "e").string() + "\n");

  // The old marker has to go first, or the check that nothing was started would find the one from
  // the run above.
  std::filesystem::remove(Dir / "started.txt");
  const auto off = Dir.Write("off.ini", "[Params]\nPassword=Geheim-123\nTarget=" +
                                            (Dir / "f0").string() + "\nExecute=0\n");
  // The command line asks for the start file with /e while the parameter file says Execute=0; the
  // file's value is expected to win.
  result = Run(package, {"/f", off.string(), "/e"});
  EXPECT_EQ(result.ExitCode, 0) << result.Out;
  ExpectExtracted(Dir / "f0");
  // That a script did not run can only be shown by waiting: it could still be starting after the
  // package itself has ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(std::filesystem::exists(Dir / "started.txt"));

  const auto on = Dir.Write("on.ini", "[Params]\nPassword=Geheim-123\nTarget=" +
                                          (Dir / "f1").string() + "\nExecute=1\n");
  result = Run(package, {"/f", on.string()});
  EXPECT_EQ(result.ExitCode, 0) << result.Out;
  EXPECT_EQ(AwaitFile(Dir / "started.txt"), (Dir / "f1").string() + "\n");
}

TEST_F(StubEndToEnd, InstallerExtractsIntoAPrivateTemporaryFolderAndRuns) {
  const auto package = MakePackage("pkg", {.Installer = true, .WithStartScript = true});
  const auto result = Run(package, {"/p", "Geheim-123"});
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  std::string marker = AwaitFile(Dir / "started.txt");
  // Stops the test on an empty marker, because pop_back below, which removes the newline of pwd,
  // needs at least one character.
  ASSERT_FALSE(marker.empty());
  marker.pop_back();
  const std::filesystem::path started = marker;
  // Run sets TMPDIR to the test's folder, so the installer's own folder must lie directly in it,
  // with a name beginning with "SDF".
  EXPECT_EQ(started.parent_path(), Dir.Path());
  EXPECT_EQ(started.filename().string().substr(0, 3), "SDF");
  ExpectExtracted(started);
}

TEST_F(StubEndToEnd, ViewerFileIsReadInsteadOfTheProgram) {
  const auto package = MakePackage("pkg");
  std::string bytes = ReadWholeFile(package);
  // Overwrites the start of the executable, so the file can no longer be run as a program and the
  // viewer has to find the package data without that header.
  std::fill_n(bytes.begin(), 100, '|');
  const auto viewerFile = Dir.Write("Paket.QLVP", bytes);
  const auto result = Run(test::ProgramPath("Pakton_Viewer"),
                          {viewerFile.string(), "/p", "Geheim-123", "/t", (Dir / "v").string()});
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  ExpectExtracted(Dir / "v");
}

TEST_F(StubEndToEnd, DamagedPackagesEndWithOneLine) {
  const auto package = MakePackage("pkg");
  const std::string bytes = ReadWholeFile(package);
  // The template's size serves as the offset at which the package's own data begins; the cuts
  // below and the flipped bytes in the signature tests are counted from it.
  const size_t stub = std::filesystem::file_size(test::ProgramPath("SDF.dll"));
  // The cuts go from one missing byte at the end down to a file that has only two bytes after the
  // stub, so different parts of the package end up incomplete.
  for (const size_t cut : {bytes.size() - 1, bytes.size() - 8, bytes.size() - 18334,
                           bytes.size() - 18400, stub + 40, stub + 2}) {
    const auto damaged = Dir.Write("damaged", bytes.substr(0, cut));
    std::filesystem::permissions(damaged, std::filesystem::perms::owner_all);
    const auto result = Run(damaged, {"/p", "Geheim-123", "/t", (Dir / "d").string()});
    // A signal would mean the program crashed; a damaged package has to be noticed and ended by
    // the program itself. Other nonzero codes are accepted, but code 2 must come with exactly one
    // line on the error output.
    EXPECT_EQ(result.Signal, 0) << cut;
    EXPECT_NE(result.ExitCode, 0) << cut;
    if (result.ExitCode == 2) {
      EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
    }
  }
}

// Signers made by the openssl command: a CA trusted through the machine's publishers folder
// (PAKTON_SYSCONF_DIR points into the test's folder), a signer under it, and a self-signed
// signer nobody trusts.
class TSigners {
public:
  explicit TSigners(const std::filesystem::path& dir)
      : FDir(dir), FSysconf("PAKTON_SYSCONF_DIR", (dir / "sysconf").string()) {
    // The folder must exist before the last step below copies the CA certificate into it.
    std::filesystem::create_directories(dir / "sysconf/TrustedPublishers");
    // Extensions for the signer's certificate. openssl x509 reads them from this file through
    // -extfile in the third step, which limits the key to digital signatures and code signing.
    WriteWholeFile(dir / "signer.ext", "keyUsage=digitalSignature\nextendedKeyUsage=codeSigning\n");
    // The part shared by the certificate requests: a new P-256 key, with -nodes leaving it
    // unencrypted so that no step stops to ask for a passphrase.
    const auto req = [](const TArgs& args) {
      TArgs argv{"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"};
      argv.insert(argv.end(), args.begin(), args.end());
      return argv;
    };
    // The order counts: the CA certificate and the signer's request must exist before the x509
    // step joins them. With -x509 a req call writes a self-signed certificate at once, without it
    // a request to be signed.
    for (const TArgs& step : {
             req({"-x509", "-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Pakton Test Root",
                  "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"}),
             req({"-keyout", "signer.key", "-out", "signer.csr", "-subj", "/O=Velmora Test/CN=Anna Beispiel"}),
             TArgs{"openssl", "x509", "-req", "-in", "signer.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                   "-CAcreateserial", "-days", "2", "-extfile", "signer.ext", "-out", "signer.pem"},
             req({"-x509", "-keyout", "self.key", "-out", "self.pem", "-days", "2", "-subj", "/CN=Selbst Signiert"}),
             TArgs{"cp", "ca.pem", "sysconf/TrustedPublishers/"}}) {
      // The steps use bare file names, which resolve in the signers' folder through WorkingDir.
      // Each step has at least two arguments, so step[1] can label a failure.
      const auto result = RunProcess(step, {.WorkingDir = dir, .Timeout = std::chrono::seconds(60)});
      EXPECT_EQ(result.ExitCode, 0) << step[1] << result.Err;
    }
  }
  // Signs with "signer" (under the trusted CA) or "self".
  void Sign(const std::filesystem::path& package, const std::string& who) const {
    // Changes the package in place and adds the signature behind the existing bytes. Tests that
    // need the unsigned bytes or size therefore read them before calling this.
    const auto result =
        RunProcess({test::ProgramPath("paktonsign").string(), "--cert", (FDir / (who + ".pem")).string(), "--key",
                    (FDir / (who + ".key")).string(), package.string()},
                   {.Timeout = std::chrono::seconds(60)});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
  }

private:
  std::filesystem::path FDir;
  // Started packages get this variable by inheritance, as Run and Start do not set it themselves.
  // The signers object therefore has to exist before a package is started and stay until it has
  // ended.
  test::TScopedEnv FSysconf;
};

// XOR with 0x20 flips one bit, so the byte is sure to differ and the length stays the same: 0x41
// becomes 0x61. The position must lie inside the string.
std::string Flipped(std::string bytes, size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
  return bytes;
}

constexpr const char* kSignatureWarning = "WARNUNG! Digitale Signatur ist ungültig";
// The signer's name follows directly after this text, so tests append the name they expect.
constexpr const char* kTrustQuestion = "Pakton Datenpaket ist digital signiert!\n\n";

// A signed installer names its signer and asks first: "n" ends it with nothing extracted,
// also for a signer nobody vouches for. A changed package or a foreign signature warns,
// then opens as always; an ordinary signed package with a full command line just opens.
TEST_F(StubEndToEnd, SignedPackagesAskOrWarn) {
  const TSigners signers(Dir.Path());
  const auto package = MakePackage("signed", {.Installer = true});
  // Read before Sign changes the file. These bytes are used again below, signed by another signer
  // and joined with another package's signature.
  const std::string unsignedBytes = ReadWholeFile(package);
  signers.Sign(package, "signer");
  const std::string signedBytes = ReadWholeFile(package);
  const auto other = MakePackage("other", {.Installer = true});
  // The size before signing marks where the signature will begin, so the substr below yields just
  // the added block.
  const size_t otherUnsigned = std::filesystem::file_size(other);
  signers.Sign(other, "signer");
  const std::string foreignBlock = ReadWholeFile(other).substr(otherUnsigned);
  const size_t stub = std::filesystem::file_size(test::ProgramPath("SDF.dll"));
  auto variant = [&](const std::string& name, const std::string& bytes) {
    const auto file = Dir.Write(name, bytes);
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    return file;
  };

  // The question is answered through standard input. Refusal must give a nonzero code, and for a
  // valid signature the warning must not appear beside the question.
  auto result = Run(package, {"/p", "Geheim-123"}, "n\n");
  EXPECT_NE(result.Out.find(std::string(kTrustQuestion) + "Anna Beispiel\n\nMöchten Sie dem Besitzer"),
            std::string::npos) << result.Out;
  EXPECT_EQ(result.Out.find(kSignatureWarning), std::string::npos);
  EXPECT_NE(result.ExitCode, 0);
  EXPECT_FALSE(std::filesystem::exists(Dir / "started.txt"));
  // Counts entries directly in the test's folder that contain an a.txt. Installers extract into a
  // new folder there because of TMPDIR; the source folders have an a.txt too and are skipped by
  // their prefix.
  const auto extractedFolders = [&] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
      count += !entry.path().filename().string().starts_with("src-") && std::filesystem::exists(entry.path() / "a.txt");
    return count;
  };
  EXPECT_EQ(extractedFolders(), 0);

  // The same package signed by a self-signed certificate that is not in the trusted folder: the
  // signature holds, so the question comes, but with a note that the publisher is not confirmed.
  const auto self = variant("self", unsignedBytes);
  signers.Sign(self, "self");
  result = Run(self, {"/p", "Geheim-123"}, "n\n");
  EXPECT_NE(result.Out.find(std::string(kTrustQuestion) + "Selbst Signiert\n(Herausgeber nicht bestätigt)"),
            std::string::npos) << result.Out;
  EXPECT_EQ(extractedFolders(), 0);

  // Yes: the installer goes on unattended.
  result = Run(package, {"/p", "Geheim-123"}, "j\n");
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  // The first run that was allowed to extract, so exactly one folder has appeared since the
  // refusals above.
  EXPECT_EQ(extractedFolders(), 1);

  // The three ways a signature can fail to fit: the signed data changed, the signature block
  // itself changed, or an intact block that belongs to other data. The byte 30 places from the end
  // lies in the block, since signing adds it at the end.
  const struct {
    const char* Name;
    std::string Bytes;
  } changed[] = {
      {"payload byte flipped", Flipped(signedBytes, stub + 5000)},
      {"block byte flipped", Flipped(signedBytes, signedBytes.size() - 30)},
      {"block of another package", unsignedBytes + foreignBlock},
  };
  for (const auto& item : changed) {
    result = Run(variant("changed", item.Bytes), {"/p", "Geheim-123"}, "n\n");
    EXPECT_NE(result.Out.find(kSignatureWarning), std::string::npos) << item.Name << result.Out;
    // A package with a signature that does not fit must not name a signer, so the question may not
    // appear next to the warning.
    EXPECT_EQ(result.Out.find(kTrustQuestion), std::string::npos) << item.Name;
  }

  // Not an installer, and password and target are both given, so the run has nothing to ask and
  // must go through without input.
  const auto ordinary = MakePackage("ordinary");
  signers.Sign(ordinary, "signer");
  result = Run(ordinary, {"/p", "Geheim-123", "/t", (Dir / "out").string()});
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  EXPECT_EQ(result.Out.find(kTrustQuestion), std::string::npos);
  ExpectExtracted(Dir / "out");
}

// A lone "--help" or "--version" answers and ends; with more arguments the start is as always.
TEST_F(StubEndToEnd, HelpAndVersion) {
  const auto package = MakePackage("Paket.exe");
  for (const std::string ask : {"--help", "-h"}) {
    const auto result = Run(package, {ask});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    // The usage line names the program by its file name, which is why this package is called
    // Paket.exe.
    EXPECT_TRUE(result.Out.starts_with("Aufruf: Paket.exe ")) << result.Out;
    // Each switch is searched with a line break and two spaces before it and a space after it, so
    // "/t" is not satisfied by the line for "/th".
    for (const std::string name : {"/p", "/t", "/f", "/e", "/o", "/u", "/th"})
      EXPECT_NE(result.Out.find("\n  " + name + " "), std::string::npos) << name << result.Out;
  }
  auto result = Run(package, {"--version"});
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(result.Out, "Velmora Pakton " PAKTON_VERSION "\n");

  // "--help" is no longer alone here, so the other arguments must be used: the wrong password is
  // reported and no usage text printed.
  result = Run(package, {"--help", "/p", "falsch", "/t", (Dir / "h").string()});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_EQ(result.Out.find("Aufruf"), std::string::npos);
  EXPECT_NE(result.Out.find("Das eingegebene Passwort ist falsch"), std::string::npos) << result.Out;
}

// An empty key table is no package; one without a TABLE element opens with no password, and
// saying so is no wrong guess: the dialogue does not end after the third.
TEST_F(StubEndToEnd, KeyTableWithNothingToTry) {
  const auto package = MakePackage("pkg");
  // Returning an empty string removes the whole table and leaves a length of zero in its place.
  const auto empty = WithKeyTable(package, "empty", [](const std::string&) { return std::string(); });
  auto result = Run(empty, {"/p", "Geheim-123", "/t", (Dir / "e").string()});
  EXPECT_EQ(result.ExitCode, 2) << result.Out;
  EXPECT_EQ(std::count(result.Err.begin(), result.Err.end(), '\n'), 1) << result.Err;
  EXPECT_FALSE(std::filesystem::exists(Dir / "e/a.txt"));

  // Opening and closing tags both end in "TABLE>", so one search renames both. The replacement has
  // the same six characters and does not contain the search text, so the loop moves on and ends.
  const auto noTable = WithKeyTable(package, "notable", [](std::string table) {
    for (size_t at = table.find("TABLE>"); at != std::string::npos; at = table.find("TABLE>", at))
      table.replace(at, 6, "TAFEL>");
    return table;
  });
  result = Run(noTable, {"/p", "Geheim-123", "/t", (Dir / "n").string()});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_NE(result.Out.find("Das eingegebene Passwort ist falsch"), std::string::npos) << result.Out;
  EXPECT_FALSE(std::filesystem::exists(Dir / "n/a.txt"));

  // With the normal package the third wrong password ends the dialogue, giving three prompts.
  // Without a table the four passwords use four prompts and the fifth meets the end of input.
  const struct {
    std::filesystem::path Package;
    long Prompts;  // four passwords typed, then the end of input
  } cases[] = {{package, 3}, {noTable, 5}};
  for (const auto& c : cases) {
    // Each password is followed by an empty line that is not another attempt. If it were, the
    // package without a table would show nine prompts instead of five.
    result = Run(c.Package, {}, "falsch\n\nx\n\ny\n\nz\n\n");
    const auto count = [&](const std::string& text) {
      long found = 0;
      for (size_t at = result.Out.find(text); at != std::string::npos; at = result.Out.find(text, at + 1)) ++found;
      return found;
    };
    EXPECT_EQ(count("Passwort: "), c.Prompts) << c.Package << result.Out;
    EXPECT_EQ(result.ExitCode, 1);
  }
}

// A package must start on a bare desktop: no C++ runtime, zlib or Qt may be needed.
TEST_F(StubEndToEnd, TemplateNeedsOnlyTheCLibraryAndX11) {
  // readelf -d prints the dynamic section, where each library the loader must find stands on a
  // line with "Shared library: [libc.so.6]".
  const auto result = RunProcess({"readelf", "-d", test::ProgramPath("SDF.dll").string()});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  std::istringstream lines(result.Out);
  int needed = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t open = line.find("Shared library: [");
    // The search text is 17 characters long, so the name starts at open + 17 and runs to the
    // closing bracket, as in "libc.so.6". Other lines of the section are skipped.
    if (open == std::string::npos) continue;
    const std::string library = line.substr(open + 17, line.find(']') - open - 17);
    ++needed;
    // The dot in "libc." and "libm." keeps longer names out: "libc++.so.1" does not begin with
    // "libc." and would fail here.
    EXPECT_TRUE(library.starts_with("libc.") || library.starts_with("libm.") ||
                library.starts_with("ld-linux") || library.starts_with("libX") ||
                library.starts_with("libfontconfig."))
        << library;
  }
  // Without this the test would pass when no line matched at all, for instance because readelf
  // printed its text in another language.
  EXPECT_GT(needed, 0);
}

// Every package carries the stub: it stays under 2 MB in an optimised build.
TEST_F(StubEndToEnd, TemplateStaysUnderTwoMegabytes) {
#ifndef NDEBUG
  GTEST_SKIP() << "sizes count in optimised builds only";
#endif
  EXPECT_LT(std::filesystem::file_size(test::ProgramPath("SDF.dll")), 2'000'000u);
}

TEST_F(StubEndToEnd, TerminalDialogueOnAPseudoTerminal) {
  const auto package = MakePackage("pkg", {.Message = "{\\rtf1 Streng vertraulich}"});
  int master = -1;
  // The child gets the pseudo-terminal as its standard input, output and error, so the program
  // sees a real terminal. The parent reads the screen and types through master.
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::unsetenv("DISPLAY");
    ::setenv("HOME", Dir.Path().c_str(), 1);
    ::execl(package.c_str(), package.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string screen;
  // Searches all output collected so far, so text that has already arrived matches at once. With a
  // silent child it gives up after 600 waits of 100 ms, about a minute.
  const auto readUntil = [&](const std::string& text) {
    char buffer[512];
    for (int i = 0; i < 600 && screen.find(text) == std::string::npos; ++i) {
      pollfd ready{master, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      // Once the child has closed its side, reading the master fails on Linux, so this also ends
      // the wait when the program exits early.
      if (n <= 0) break;
      screen.append(buffer, static_cast<size_t>(n));
    }
    return screen.find(text) != std::string::npos;
  };
  // The exclamation mark uses the result of write; with GCC a cast to void alone does not silence
  // the warning about an ignored result.
  const auto type = [&](const std::string& text) {
    (void)!::write(master, text.data(), text.size());
  };
  // Waiting for the prompt before typing matters for the echo check at the end: a password typed
  // ahead could be echoed by the terminal itself.
  ASSERT_TRUE(readUntil("Passwort: ")) << screen;
  EXPECT_NE(screen.find("Hallo Empfänger"), std::string::npos) << screen;
  type("Geheim-123\n");
  // The folder prompt is recognised by its ending "]: "; the answer replaces the proposed folder.
  ASSERT_TRUE(readUntil("]: ")) << screen;
  type((Dir / "term").string() + "\n");
  EXPECT_TRUE(readUntil("Streng vertraulich")) << screen;
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
  EXPECT_EQ(screen.find("Geheim-123"), std::string::npos);  // never echoed
  ExpectExtracted(Dir / "term");
}

// Off a terminal: a plain-text message keeps every character, a link's address follows its
// text, progress is whole lines and the file name stands apart from the message before it.
TEST_F(StubEndToEnd, TerminalShowsMessageLinksAndProgressLines) {
  const auto package = MakePackage(
      "pkg", {.Message = "Preis: 20 € – 中文\nZweite Zeile",
              .InfoText = R"({\rtf1 Mehr unter {\field{\*\fldinst HYPERLINK "https://example.org/?a=1&b=2"})"
                          R"({\fldrslt Beispiel}}.\par})"});
  // With no arguments the run takes its answers line by line from standard input: first the
  // password, then the target folder.
  const auto result = Run(package, {}, "Geheim-123\n" + (Dir / "out").string() + "\n");
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  ExpectExtracted(Dir / "out");
  EXPECT_NE(result.Out.find("Mehr unter Beispiel <https://example.org/?a=1&b=2>."), std::string::npos)
      << result.Out;
  EXPECT_NE(result.Out.find("Preis: 20 € – 中文\nZweite Zeile"), std::string::npos) << result.Out;
  EXPECT_NE(result.Out.find("Entpacke Daten \\a.txt\n"), std::string::npos) << result.Out;
  // A carriage return would mean that a progress line is redrawn in place, which makes no sense in
  // a file or pipe. The loop below checks that each percentage found ends its line.
  EXPECT_EQ(result.Out.find('\r'), std::string::npos) << result.Out;
  for (size_t at = result.Out.find(" %"); at != std::string::npos; at = result.Out.find(" %", at + 1))
    EXPECT_EQ(result.Out.substr(at, 3), " %\n") << result.Out;
}

// Replies made by the real stub from its own file, on the terminal: files as arguments,
// the password typed, the reply handed to a fake mail composer.
TEST_F(StubEndToEnd, ReplyOpensWithEveryPasswordAndRepeatsTheTexts) {
  // Message 44 lists the mail recipients. The middle entry begins with a dash and must be left
  // out, because the composer could take it for an option; the logged arguments further down show
  // just the two addresses.
  const auto package = MakePackage("Paket.exe", {.Message = "{\\rtf1 Streng vertraulich}",
                                                 .Passwords = {"Geheim-123", "Zweit-456"},
                                                 .Messages = {{44, "anna@example.org; -x; bob@example.org"}}});
  const auto brief = Dir.Write("antwort/brief.txt", "Danke!\n");
  const auto data = Dir.Write("antwort/sub/daten.bin", test::PseudoRandomBytes(200000, 8));
  const auto composer = Dir.Write("bin/xdg-email", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" +
                                                       (Dir / "mail.log").string() + "\"\n");
  std::filesystem::permissions(composer, std::filesystem::perms::owner_all);
  // The folder goes to the front of PATH, so this xdg-email is found before an installed one.
  const std::string withComposer = (Dir / "bin").string() + ":" + std::getenv("PATH");

  // A link in the reply's place is replaced, never written through.
  const auto victim = Dir.Write("victim.txt", "keep");
  // The link sits at the name the reply program will first be written to. Following it would
  // overwrite victim.txt, whose content is checked after the run.
  std::filesystem::create_symlink(victim, Dir / "Reply_Paket(1).exe");

  // Files as arguments switch the package to making a reply, so only a password is asked for. The
  // second one is typed, to show later that the first opens the reply too.
  auto result = Run(package, {brief.string(), data.string()}, "Zweit-456\n", withComposer);
  ASSERT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  const auto zip = Dir / "Reply_Paket(1).zip";
  ASSERT_TRUE(std::filesystem::exists(zip)) << result.Out;
  // symlink_status looks at the entry itself. A plain exists would follow a link and report a
  // dangling one as absent. The program file must be gone because it now lives inside the zip.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(Dir / "Reply_Paket(1).exe")));
  EXPECT_EQ(ReadWholeFile(victim), "keep");
  EXPECT_EQ(RunProcess({"unzip", "-tq", zip.string()}).ExitCode, 0);
  // The option -Z1 lists bare names, one per line, so this proves that the archive holds the reply
  // program and nothing else.
  EXPECT_EQ(RunProcess({"unzip", "-Z1", zip.string()}).Out, "Reply_Paket(1).exe\n");
  // The composer can still be writing when the package has ended, hence the wait for its log.
  EXPECT_EQ(AwaitFile(Dir / "mail.log"), "--utf8|--subject|Antwort auf [Paket(1).zip]|--attach|" + zip.string() +
                                             "|anna@example.org|bob@example.org|");

  // Every password of the received package opens the reply, which shows its texts.
  ASSERT_EQ(RunProcess({"unzip", "-q", zip.string(), "-d", (Dir / "unzipped").string()}).ExitCode, 0);
  const auto reply = Dir / "unzipped/Reply_Paket(1).exe";
  std::filesystem::permissions(reply, std::filesystem::perms::owner_all);
  for (const std::string password : {"Geheim-123", "Zweit-456"}) {
    // A folder per password, so the second round cannot pass on files left by the first.
    const auto target = Dir / ("opened-" + password);
    result = Run(reply, {}, password + "\n" + target.string() + "\n");
    EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
    EXPECT_NE(result.Out.find("Hallo Empfänger"), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find("Streng vertraulich"), std::string::npos) << result.Out;
    // Both files come out directly in the target folder; the "sub" folder that daten.bin was given
    // from is not repeated in the reply.
    EXPECT_EQ(ReadWholeFile(target / "brief.txt"), "Danke!\n");
    EXPECT_EQ(ReadWholeFile(target / "daten.bin"), test::PseudoRandomBytes(200000, 8));
  }

  // Without a mail composer the recipient is told to attach the reply by hand.
  result = Run(package, {brief.string()}, "Geheim-123\n", (Dir / "nobin").string());
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  EXPECT_TRUE(std::filesystem::exists(Dir / "Reply_Paket(2).zip"));
  EXPECT_NE(result.Out.find("Hängen Sie die Antwortdatei manuell an eine E-Mail an"), std::string::npos)
      << result.Out;
}

// A reply whose mode or end could not be written is a failure, not a reply that cannot
// start or lost its last bytes.
TEST_F(StubEndToEnd, ReplyWriteFailuresReachTheCaller) {
  const auto brief = Dir.Write("antwort/brief.txt", "Danke!\n");
  // Uses the package class inside the test process instead of starting the stub, because the
  // failing file calls are set up in this process.
  TPackageFile package(MakePackage("Paket.exe"));
  const auto key = package.FindMasterKey("Geheim-123", [] {});
  ASSERT_TRUE(key);
  // A failing fchmod would leave a reply that cannot be started, and a failing close can mean that
  // the last bytes were not stored. Either has to surface as an exception.
  for (const test::TFileCall call : {test::TFileCall::fcFchmod, test::TFileCall::fcClose}) {
    test::TFileCallFault fault(call, "Reply_Fehler", EIO);
    EXPECT_THROW(package.MakeReply(*key, {brief}, Dir / "Reply_Fehler.exe", TReplyForm::rfProgram, {}),
                 EStreamError);
    // Confirms that the injected failure was really hit; otherwise the exception could have
    // another cause and the test would prove nothing.
    EXPECT_GE(fault.Failed(), 1);
  }
  package.MakeReply(*key, {brief}, Dir / "Reply_Gut.exe", TReplyForm::rfProgram, {});
  // Counterpart without a fault: the finished reply must carry the owner's execute permission.
  EXPECT_EQ(std::filesystem::status(Dir / "Reply_Gut.exe").permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::owner_exec);
}

TEST_F(StubEndToEnd, ViewerRequiredReplyOpensInTheViewer) {
  // Message 46 set to "QLVP" makes the reply a viewer file, so the result is a .qlvp file instead
  // of a zipped program.
  const auto package = MakePackage("Paket.exe", {.Messages = {{46, "QLVP"}, {44, "no"}}});
  const auto brief = Dir.Write("antwort/brief.txt", "Danke!\n");
  // The first line is a wrong password: one bad guess is reported and the dialogue goes on to the
  // next line.
  auto result = Run(package, {brief.string()}, "wrong\nGeheim-123\n");
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  EXPECT_NE(result.Out.find("Das eingegebene Passwort ist falsch"), std::string::npos);
  const auto reply = Dir / "Reply_Paket(1).qlvp";
  ASSERT_TRUE(std::filesystem::exists(reply)) << result.Out;
  // Low byte first, 03 09 00 00 is 3 + 9 * 256 = 2307. The explicit length 4 is needed because the
  // literal contains zero bytes, at which a plain C string would end.
  EXPECT_EQ(ReadWholeFile(reply).substr(0, 4), std::string("\x03\x09\0\0", 4));  // 2307
  result = Run(test::ProgramPath("Pakton_Viewer"),
               {reply.string(), "/p", "Geheim-123", "/t", (Dir / "v").string()});
  EXPECT_EQ(result.ExitCode, 0) << result.Out << result.Err;
  EXPECT_EQ(ReadWholeFile(Dir / "v/brief.txt"), "Danke!\n");
}

// The window under a private X server, driven by xdotool as a person would.
class StubWindowEndToEnd : public StubEndToEnd {
protected:
  // A skip here leaves out the test body but still runs TearDown, which then finds no child. The
  // server has to be up before a stub or xdotool starts, as neither is told a display and both
  // take it from the environment.
  void SetUp() override {
    if (!FindProgram("xdotool") || !FindProgram("Xvfb")) GTEST_SKIP() << "needs Xvfb and xdotool";
    Server = std::make_unique<test::TXvfbServer>();
  }
  void TearDown() override {
    // Ends a stub that a failed assertion left running. The check is essential: kill with -1, the
    // value for no child, would send SIGKILL to every process the user may signal.
    if (Child > 0) {
      ::kill(Child, SIGKILL);
      ::waitpid(Child, nullptr, 0);
    }
  }

  // Overwrites Child, so an earlier stub must have been collected through Exited first. Its HOME
  // is the test's folder, which is why the proposed target appears as Documents there.
  void Start(const std::filesystem::path& package, const TArgs& args = {}) {
    std::vector<std::string> argv{package.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // The pointers refer into the strings of argv, which must stay unchanged until execv, and the
    // list must end with a null pointer.
    std::vector<char*> pointers;
    for (auto& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    Child = ::fork();
    if (Child == 0) {
      ::setenv("HOME", Dir.Path().c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
      ::execv(package.c_str(), pointers.data());
      ::_exit(127);
    }
  }
  // Returns the output only. A search that finds nothing gives an empty string, which the callers
  // read as no window.
  std::string Xdotool(const TArgs& args) const {
    TArgs argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, {.Timeout = std::chrono::seconds(30)}).Out;
  }
  // xdotool prints one window id per line, so counting line breaks counts the windows, boxes and
  // bubbles of the stub included.
  int VisibleWindows() {
    const std::string out = Xdotool({"search", "--onlyvisible", "--class", "paktonstub"});
    return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
  }
  // Waits for exactly this count for at least ten seconds. Tests use it both ways: up to 2 when a
  // box or bubble opens, back to 1 when it closes.
  bool AwaitWindows(int count) {
    for (int i = 0; i < 200; ++i) {
      if (VisibleWindows() == count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The title of the stub's window, once it is text.
  bool AwaitTitle(const std::string& title) const {
    for (int i = 0; i < 200; ++i) {
      // In a chained xdotool command "%1" stands for the first window the search found. The line
      // break is added because the output ends with one.
      if (Xdotool({"search", "--onlyvisible", "--class", "paktonstub", "getwindowname", "%1"}) == title + "\n")
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Typed keys go to the window that has the focus, so tests call this before the first key;
  // --sync waits until the focus has changed.
  void Focus() {
    Xdotool({"search", "--onlyvisible", "--class", "paktonstub", "windowfocus", "--sync"});
  }
  void Type(const std::string& text) { Xdotool({"type", "--delay", "20", text}); }
  void Key(const std::string& key) { Xdotool({"key", key}); }
  bool Exited(int& code) {
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      // WNOHANG makes waitpid return 0 while the stub still runs. Collecting it resets Child, so
      // TearDown does not signal a process id that may by then belong to another program. An end
      // by signal is reported as -1.
      if (::waitpid(Child, &status, WNOHANG) == Child) {
        Child = -1;
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Threads of the running stub: one while it waits for the recipient.
  int Threads() const {
    // Linux lists one folder per thread under /proc. When the process is gone the error code is
    // set and the count is 0, which matches neither idle (1) nor searching (more than 1).
    std::error_code error;
    const std::filesystem::directory_iterator tasks("/proc/" + std::to_string(Child) + "/task", error);
    return error ? 0 : static_cast<int>(std::distance(tasks, std::filesystem::directory_iterator()));
  }
  bool AwaitThreads(const std::function<bool(int)>& wanted) const {
    for (int i = 0; i < 1200; ++i) {
      if (wanted(Threads())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }
  // A click in the middle of a control of the default layout.
  void Click(const TRect& bounds, int captionHeight) {
    // Control bounds are counted from below the caption, so its height is added. With a caption of
    // 30, Top 200 and Height 24 the click lands at y = 30 + 200 + 12 = 242.
    Xdotool({"search", "--onlyvisible", "--class", "paktonstub", "mousemove", "--window", "%1",
             std::to_string(bounds.Left + bounds.Width / 2),
             std::to_string(captionHeight + bounds.Top + bounds.Height / 2), "click", "1"});
  }
  std::string Title() const {
    const std::string title = Xdotool({"search", "--onlyvisible", "--class", "paktonstub", "getwindowname", "%1"});
    // Drops the line break xdotool adds; an empty result means that no window is visible.
    return title.empty() ? title : title.substr(0, title.size() - 1);
  }
  std::string Property(const std::string& name) const {
    // More than one window may match; the id up to the first line break is used.
    const std::string window = Xdotool({"search", "--onlyvisible", "--class", "paktonstub"});
    return RunProcess({"xprop", "-id", window.substr(0, window.find('\n')), name}).Out;
  }
  // The window's pixels as the X server holds them, read as any other program could.
  test::TScreenshot Capture() const {
    const std::string id = Xdotool({"search", "--onlyvisible", "--class", "paktonstub"});
    return test::CaptureXWindow(id.substr(0, id.find('\n')));
  }

  std::unique_ptr<test::TXvfbServer> Server;
  // Holds -1 while no stub is running; Exited sets it back.
  pid_t Child = -1;
};

// Computes the look the stub should show, from the same defaults as MakePackage and at 96 dpi, so
// tests know where to click and which colours to expect. The control words must be those given to
// the package.
TWindowLook DefaultLook(const std::string& controlWords = {}) {
  TSDFLayoutEx layout{};
  SetLayoutDefaults(layout);
  layout.MessageTable.Entries[miControlWords].SetText(controlWords);
  return ApplyLayout(layout, 96);
}

// Cancel while a thousand-entry key table is searched for its last password: the window
// takes the click during the search, the search stops (its threads end), nothing opens and
// nothing counts as a wrong password; a second cancel closes the window.
TEST_F(StubWindowEndToEnd, CancelStopsTheKeySearch) {
  std::vector<std::string> passwords;
  // The last of the thousand entries is typed, so the search has to pass all the others and lasts
  // long enough to be cancelled.
  for (int i = 1; i <= 1000; ++i) passwords.push_back("Pass-" + std::to_string(i));
  const auto package = MakePackage("pkg", {.Passwords = passwords});
  const TWindowLook look = DefaultLook();
  Start(package);
  ASSERT_TRUE(AwaitWindows(1));
  // One thread means that the window is up and waiting; without this the wait for more than one
  // below could be met by threads from the start.
  ASSERT_TRUE(AwaitThreads([](int n) { return n == 1; }));
  Focus();
  Type(passwords.back());
  Key("Return");
  ASSERT_TRUE(AwaitThreads([](int n) { return n > 1; }));  // searching
  Click(look.Cancel.Bounds, look.CaptionHeight);
  ASSERT_TRUE(AwaitThreads([](int n) { return n == 1; }));  // stopped
  EXPECT_EQ(VisibleWindows(), 1);                            // no wrong-password box
  EXPECT_FALSE(std::filesystem::exists(Dir / "Documents/pkg"));
  Click(look.Cancel.Bounds, look.CaptionHeight);
  int code = -1;
  ASSERT_TRUE(Exited(code));
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(std::filesystem::exists(Dir / "Documents/pkg"));
}

// While one large record is written the bar moves and the title counts: a picture of the
// window halfway shows the bar partly filled.
TEST_F(StubWindowEndToEnd, ProgressBarMovesWithinALargeRecord) {
  const uint64_t size = 800'000'000;
  const auto package = MakePackage("pkg", {.ControlWords = "NODOT", .ZerosSize = size});
  const TWindowLook look = DefaultLook("NODOT");
  // The test needs a bar that fills from left to right; in marquee mode its pixels would say
  // nothing about progress.
  ASSERT_FALSE(look.MarqueeMode);
  Start(package);
  ASSERT_TRUE(AwaitWindows(1));
  Focus();
  Type("Geheim-123");
  Key("Return");
  const TRect& bar = look.Progress;
  // A pixel row through the middle of the bar, in window coordinates, hence with the caption
  // height added.
  const int row = look.CaptionHeight + bar.Top + bar.Height / 2;
  bool halfway = false;
  for (int i = 0; i < 2000 && !halfway; ++i) {
    const std::string title = Title();
    // The ending is checked first because stoi throws on a title without a leading number. Between
    // 10 and 80 percent the left end must already be filled and the right end not yet.
    if (!title.ends_with(" %") || std::stoi(title) < 10 || std::stoi(title) > 80) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    const test::TScreenshot shot = Capture();
    // Two samples near the ends decide: on a bar 200 pixels wide these are pixels 2 and 197. The
    // first must show the progress colour, the second still the background.
    halfway = shot.At(bar.Left + 2, row) == look.ProgressColor &&
              shot.At(bar.Left + bar.Width - 3, row) == look.GradientStart;
    if (halfway) shot.SavePng(test::ProgramDir().parent_path() / "stub-progress-halfway.png");
  }
  EXPECT_TRUE(halfway);
  // With an error code file_size returns the largest possible value for a missing file instead of
  // throwing, so the loop below keeps waiting until the file is there and complete, for about two
  // minutes at most.
  const auto written = [&] {
    std::error_code missing;
    return std::filesystem::file_size(Dir / "Documents/pkg/zeros.bin", missing);
  };
  for (int i = 0; i < 2400 && written() != size; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(AwaitTitle(DefaultMessageText(miWindowTitle).data()));
  EXPECT_EQ(written(), size);
  Key("Escape");
  int code = -1;
  EXPECT_TRUE(Exited(code));
  EXPECT_EQ(code, 0);
}

// The desktop knows the program by its name; a preview window by the theme's name.
TEST_F(StubWindowEndToEnd, ApplicationAndPreviewTitles) {
  const auto package = MakePackage("Paket.exe");
  Start(package);
  ASSERT_TRUE(AwaitWindows(1));
  // The title uses the package's name without its .exe ending.
  EXPECT_NE(Property("WM_ICON_NAME").find("\"Velmora Pakton Paket\""), std::string::npos)
      << Property("WM_ICON_NAME");
  Key("Escape");
  int code = -1;
  ASSERT_TRUE(Exited(code));

  TSDFThemeEx theme;
  const auto themeFile = test::SourceDataDir() / "themes/Ozean.tsd";
  theme.ReadFromFile(themeFile);
  // With an empty name the search further down would be for two quotes and prove little.
  ASSERT_FALSE(theme.ThemeName().empty());
  Start(test::ProgramPath("Pakton_Viewer"), {"/th", themeFile.string()});
  ASSERT_TRUE(AwaitTitle(theme.ThemeName()));
  EXPECT_NE(Property("WM_ICON_NAME").find("\"" + theme.ThemeName() + "\""), std::string::npos);
  Focus();
  Key("Escape");
  ASSERT_TRUE(Exited(code));
  EXPECT_EQ(code, 0);
}

// The trust question and the warning as windows; No to the question ends the program before
// anything is extracted, and after the warning the package opens as always.
TEST_F(StubWindowEndToEnd, SignatureQuestionAndWarning) {
  const TSigners signers(Dir.Path());
  const auto package = MakePackage("signed", {.Installer = true});
  signers.Sign(package, "self");
  Start(package);
  ASSERT_TRUE(AwaitWindows(1));
  EXPECT_TRUE(AwaitTitle(DefaultMessageText(miQuestionTitle).data()));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // drawn
  Capture().SavePng(test::ProgramDir().parent_path() / "stub-signature-question.png");
  Focus();
  Key("Escape");  // Nein
  int code = -1;
  ASSERT_TRUE(Exited(code));
  EXPECT_NE(code, 0);
  // Searches the whole tree, as it does not presume where an installer would extract to.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Dir.Path()))
    EXPECT_FALSE(entry.path().filename() == "a.txt" && entry.path().string().find("/src-") == std::string::npos) << entry.path();

  const std::string bytes = ReadWholeFile(package);
  const size_t stub = std::filesystem::file_size(test::ProgramPath("SDF.dll"));
  const auto changed = Dir.Write("changed", Flipped(bytes, stub + 5000));
  std::filesystem::permissions(changed, std::filesystem::perms::owner_all);
  Start(changed);
  ASSERT_TRUE(AwaitWindows(1));
  EXPECT_TRUE(AwaitTitle(DefaultMessageText(miWarningTitle).data()));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Capture().SavePng(test::ProgramDir().parent_path() / "stub-signature-warning.png");
  Focus();
  Key("Return");
  // The box gives way to the package's own window.
  bool opened = false;
  for (int i = 0; i < 200 && !opened; ++i) {
    // The warning and the package's own window are each a single window, so the count alone cannot
    // tell them apart; the title has to change as well.
    opened = VisibleWindows() == 1 && Title() != DefaultMessageText(miWarningTitle);
    if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(opened);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Capture().SavePng(test::ProgramDir().parent_path() / "stub-after-signature-warning.png");
  Focus();
  Key("Escape");
  ASSERT_TRUE(Exited(code));
  EXPECT_EQ(code, 0);
}

TEST_F(StubWindowEndToEnd, EmptyKeyTableShowsNoWindow) {
  const auto empty = WithKeyTable(MakePackage("pkg"), "empty", [](const std::string&) { return std::string(); });
  Start(empty);
  int code = -1;
  ASSERT_TRUE(Exited(code));
  // In a window the code is 1, while the same package on a terminal ends with 2.
  EXPECT_EQ(code, 1);
}

TEST_F(StubWindowEndToEnd, PasswordAndEnterExtractIntoTheProposedFolder) {
  const auto package = MakePackage("pkg");
  Start(package);
  ASSERT_TRUE(AwaitWindows(1));
  Focus();
  Key("Return");  // empty password: message 20 in a box
  ASSERT_TRUE(AwaitWindows(2));
  Key("Return");
  ASSERT_TRUE(AwaitWindows(1));
  Type("Geheim-123");
  Key("Return");
  // The proposed folder: documents + the package's name.
  const auto target = Dir / "Documents/pkg";
  EXPECT_EQ(AwaitFile(target / "a.txt"), "Inhalt A\n");
  // The first file is out, but the one in the subfolder may still be on its way.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ExpectExtracted(target);
  EXPECT_TRUE(AwaitTitle(DefaultMessageText(miWindowTitle).data()));  // no longer "100 %"
  Key("Escape");
  int code = -1;
  EXPECT_TRUE(Exited(code));
  EXPECT_EQ(code, 0);
}

// After the files are out the message takes the window; no folder dialog opens over it,
// whether OK was pressed with Enter or clicked, and the title is the window's again.
TEST_F(StubWindowEndToEnd, MessageViewOpensNoFolderDialog) {
  // The same defaults the package is built with, so the centre computed from look hits the real OK
  // button.
  TSDFLayoutEx layout{};
  SetLayoutDefaults(layout);
  const TWindowLook look = ApplyLayout(layout, 96);
  const TRect& ok = look.OK.Bounds;
  const auto package = MakePackage("pkg", {.Message = "{\\rtf1 Streng vertraulich}"});
  for (const bool click : {false, true}) {
    SCOPED_TRACE(click ? "click" : "Enter");
    // Each round must extract anew; files left by the Enter round would satisfy the checks of the
    // click round.
    std::filesystem::remove_all(Dir / "Documents");
    Start(package);
    ASSERT_TRUE(AwaitWindows(1));
    Focus();
    Type("Geheim-123");
    if (click) {
      Xdotool({"search", "--onlyvisible", "--class", "paktonstub", "mousemove", "--window", "%1",
               std::to_string(ok.Left + ok.Width / 2),
               std::to_string(look.CaptionHeight + ok.Top + ok.Height / 2), "click", "1"});
    } else {
      Key("Return");
    }
    // The last file complete, the title changes back only when the extraction has ended.
    EXPECT_TRUE(AwaitContent(Dir / "Documents/pkg/sub/b.bin", test::PseudoRandomBytes(70000, 3)));
    ASSERT_TRUE(AwaitTitle(DefaultMessageText(miWindowTitle).data()));
    // The message has to appear in the existing window, so a second one would be the folder dialog
    // or another box.
    EXPECT_EQ(VisibleWindows(), 1);
    // A folder dialog would take this key and keep the program running.
    Key("Escape");
    int code = -1;
    ASSERT_TRUE(Exited(code));
    EXPECT_EQ(code, 0);
  }
}

TEST_F(StubWindowEndToEnd, ThirdWrongPasswordClosesTheWindow) {
  const auto package = MakePackage("pkg");
  Start(package);
  ASSERT_TRUE(AwaitWindows(1));
  Focus();
  for (int attempt = 1; attempt <= 3; ++attempt) {
    // Selects the text of the previous attempt, so typing replaces it instead of adding to it.
    Key("ctrl+a");
    Type("falsch");
    Key("Return");
    ASSERT_TRUE(AwaitWindows(2)) << attempt;  // message 9
    Key("Return");
    // After the third attempt the main window closes too, so the count does not return to one; the
    // exit below is checked instead.
    if (attempt < 3) {
      ASSERT_TRUE(AwaitWindows(1)) << attempt;
    }
  }
  int code = -1;
  EXPECT_TRUE(Exited(code));
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(std::filesystem::exists(Dir / "Documents/pkg/a.txt"));
}

// Once faded in, the window greets with the password field's hint in the bubble, which
// closes by itself after five seconds.
TEST_F(StubWindowEndToEnd, PasswordHintBubbleAfterFadeIn) {
  // Automatic hints need control words without "NOAUTOHELP" (an empty entry means it).
  const auto package = MakePackage(
      "pkg", {.PasswordHint = "Bitte das Passwort eingeben", .ControlWords = "NODOT"});
  Start(package);
  ASSERT_TRUE(AwaitWindows(1));
  ASSERT_TRUE(AwaitWindows(2));  // the bubble
  // Taken when polling first notices the bubble, which is somewhat after it opened, so the
  // measured time can fall short of five seconds. The limit of four allows for that.
  const auto shown = std::chrono::steady_clock::now();
  ASSERT_TRUE(AwaitWindows(1));
  EXPECT_GE(std::chrono::steady_clock::now() - shown, std::chrono::seconds(4));
}

TEST_F(StubWindowEndToEnd, FilesGivenAsArgumentsMakeAReplyInTheWindow) {
  const auto package = MakePackage("Paket.exe");
  const auto brief = Dir.Write("antwort/brief.txt", "Danke!\n");
  // The file argument makes Enter produce a reply instead of extracting; that no a.txt appears is
  // checked below.
  Start(package, {brief.string()});
  ASSERT_TRUE(AwaitWindows(1));
  Focus();
  Type("Geheim-123");
  Key("Return");
  ASSERT_TRUE(AwaitWindows(2));  // the reply is made; show it in the file manager?
  EXPECT_TRUE(std::filesystem::exists(Dir / "Reply_Paket(1).zip"));
  Key("Escape");                 // no
  ASSERT_TRUE(AwaitWindows(1));
  EXPECT_FALSE(std::filesystem::exists(Dir / "Documents/Paket/a.txt"));  // nothing extracted
  Focus();
  Key("Escape");
  int code = -1;
  EXPECT_TRUE(Exited(code));
  EXPECT_EQ(code, 0);
  // Tests the archive's checksums once the program has ended, when nothing can still be writing to
  // it.
  EXPECT_EQ(RunProcess({"unzip", "-tq", (Dir / "Reply_Paket(1).zip").string()}).ExitCode, 0);
}

}  // namespace
}  // namespace pakton
