// paktoncmd signing every package it makes, as configured in the command file, checked by
// paktonsign against certificates the openssl command makes for the run.

#include <gtest/gtest.h>

#include "TestCertificates.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace pakton {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Each test works in its own temporary folder holding the source, the password file and a theme,
// while the certificates are shared, since making them means running openssl.
class CmdlineSigning : public ::testing::Test {
protected:
  // The helper reports a problem as text; an empty string means the certificates are ready.
  static void SetUpTestSuite() { ASSERT_EQ(test::SharedTestCertificatesFailure(), ""); }

  CmdlineSigning() {
    Dir.Write("src/a.txt", "Hallo aus dem Paket\n");
    // The line ends in CR LF, yet the package must open with plain "geheim": the line end may not
    // become part of the password.
    Dir.Write("pw.txt", "geheim\r\n");
    fs::create_directories(Dir / "common/VelmoraPakton4Themes");
    // This lies under the folder that Options passes as PAKTON_COMMON_APPDATA, so the programs can
    // work with the theme of the source tree.
    fs::copy_file(test::SourceDataDir() / "themes/Standard.tsd", Dir / "common/VelmoraPakton4Themes/Standard.tsd");
  }

  // Points the settings and data folders into the temporary folder, so a user's own configuration
  // stays out of the run, and blanks both display variables. Relative names such as src and pw.txt
  // resolve against WorkingDir.
  TProcessOptions Options() const {
    return {.Environment = {{"PAKTON_COMMON_APPDATA", (Dir / "common").string()},
                            {"PAKTON_SYSCONF_DIR", (Certs() / "sysconf").string()},
                            {"XDG_CONFIG_HOME", (Dir / "config").string()},
                            {"XDG_DATA_HOME", (Dir / "data").string()},
                            {"DISPLAY", ""},
                            {"WAYLAND_DISPLAY", ""}},
            .WorkingDir = Dir.Path(),
            .Timeout = 300s};
  }

  // A command file packing src with password and target as given, signed by the Sign lines.
  TProcessResult Paktoncmd(const std::string& password, const std::string& target, const std::string& sign) const {
    // The Sign lines come last in the file, so a caller can append a further section to them, as
    // the archive test does.
    const fs::path cof = Dir.Write("cmd.cof", "[Password]\n" + password + "\n[Target]\nName=" + target +
                                                  "\n[Source]\nType=S\nSpecific=src\n[Sign]\n" + sign);
    return RunProcess({test::ProgramPath("paktoncmd").string(), "/COF", cof.string()}, Options());
  }

  // paktonsign's exit code: 0 signed and trusted, 2 not signed, 3 invalid, 4 untrusted.
  int Verify(const fs::path& package) const {
    return RunProcess({test::ProgramPath("paktonsign").string(), "--verify", package.string()}, Options()).ExitCode;
  }

  std::string Cert(const char* name) const { return (Certs() / name).string(); }

  static const test::TTempDir& Certs() { return test::SharedTestCertificates(); }
  test::TTempDir Dir;
};

TEST_F(CmdlineSigning, EachIdentityFormSignsThePackage) {
  // The same signer in three forms: an open key, a key locked by a pass phrase, and a PKCS#12 file
  // that also needs the pass phrase.
  const std::string identities[] = {
      "Cert=" + Cert("signer.pem") + "\nKey=" + Cert("signer.key") + "\n",
      "Cert=" + Cert("signer.pem") + "\nKey=" + Cert("signer-locked.key") + "\nPassFile=" + Cert("pass.txt") + "\n",
      "PKCS12=" + Cert("signer.p12") + "\nPassFile=" + Cert("pass.txt") + "\n",
  };
  for (const std::string& identity : identities) {
    // Without this, a package left by the previous identity could satisfy the checks of this one.
    fs::remove(Dir / "p.exe");
    const TProcessResult run = Paktoncmd("Type=pls\nSpecific=pw.txt", "p.exe", identity);
    ASSERT_EQ(run.ExitCode, 0) << identity << run.Err;
    // The pass phrase is read from a file and must not show up in what the program prints.
    EXPECT_EQ(run.Out.find(test::kTestPassPhrase), std::string::npos);
    EXPECT_EQ(Verify(Dir / "p.exe"), 0) << identity;
    // The signed package still opens with its own stub.
    const fs::path out = Dir / "out";
    // Emptied for the same reason as the package: the exit code of the unpacking run is not looked
    // at, so a.txt must be proven new by its presence.
    fs::remove_all(out);
    RunProcess({(Dir / "p.exe").string(), "/p", "geheim", "/t", out.string()}, Options());
    EXPECT_EQ(ReadWholeFile(out / "a.txt"), "Hallo aus dem Paket\n") << identity;
  }
}

TEST_F(CmdlineSigning, ASeriesSignsEveryPackage) {
  // With n=3 the target serie/paket.exe becomes paket1.exe to paket3.exe, while the list keeps the
  // unnumbered stem.
  const TProcessResult run = Paktoncmd("Type=gen\nSpecific=n=3,c=10,P=b", "serie/paket.exe",
                                       "Cert=" + Cert("self.pem") + "\nKey=" + Cert("self.key") + "\n");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  for (const char* name : {"paket1.exe", "paket2.exe", "paket3.exe"})
    EXPECT_EQ(Verify(Dir / "serie" / name), 4) << name;  // intact, but nobody trusts a self-signed signer
  EXPECT_TRUE(fs::exists(Dir / "serie/paket.pll"));
}

TEST_F(CmdlineSigning, TheArchiveHoldsTheSignedPackage) {
  const std::string sign = "Cert=" + Cert("signer.pem") + "\nKey=" + Cert("signer.key") + "\n";
  const TProcessResult run = Paktoncmd("Type=pls\nSpecific=pw.txt", "z/paket.exe", sign + "[C]\nType=zip\n");
  ASSERT_EQ(run.ExitCode, 0) << run.Err;
  // The package exists inside the archive alone, so a good signature on the unpacked copy shows
  // that signing came before archiving.
  EXPECT_FALSE(fs::exists(Dir / "z/paket.exe"));
  // Unpacked by a tool that did not make the archive.
  const TProcessResult unzip =
      RunProcess({"unzip", "-o", "-d", (Dir / "unzipped").string(), (Dir / "z/paket.zip").string()});
  ASSERT_EQ(unzip.ExitCode, 0) << unzip.Err;
  EXPECT_EQ(Verify(Dir / "unzipped/paket.exe"), 0);
}

// What names the case in failure messages; ErrorText is a part of the expected error output, not
// the whole of it.
struct TBadIdentity {
  const char* What;
  std::string Sign;
  const char* ErrorText;
};

TEST_F(CmdlineSigning, AnUnusableIdentityMakesNoPackage) {
  // The wrong pass phrase is had by naming signer.ext, another file of the certificate folder, as
  // the pass file. The last two cases fail because exactly one form of identity has to be given,
  // and given completely.
  const TBadIdentity cases[] = {
      {"missing key file", "Cert=" + Cert("signer.pem") + "\nKey=" + Cert("nirgends.key") + "\n",
       "Schlüsseldatei existiert nicht!"},
      {"key of another certificate", "Cert=" + Cert("signer.pem") + "\nKey=" + Cert("self.key") + "\n",
       "Fehler beim Signieren: The key does not belong to the certificate"},
      {"wrong pass phrase", "PKCS12=" + Cert("signer.p12") + "\nPassFile=" + Cert("signer.ext") + "\n",
       "Fehler beim Signieren: Cannot open"},
      {"certificate without key", "Cert=" + Cert("signer.pem") + "\n",
       "Zum Signieren Zertifikat und Schlüssel oder eine PKCS#12-Datei angeben!"},
      {"both forms", "Cert=" + Cert("signer.pem") + "\nKey=" + Cert("signer.key") + "\nPKCS12=" +
                         Cert("signer.p12") + "\n",
       "Zum Signieren Zertifikat und Schlüssel oder eine PKCS#12-Datei angeben!"},
  };
  for (const TBadIdentity& c : cases) {
    // Every identity is tried with a single package and with a series of two, because they write
    // different names: paket.exe for the first, paket1.exe for the start of the second. Both names
    // are checked in either case.
    for (const char* password : {"Type=pls\nSpecific=pw.txt", "Type=gen\nSpecific=n=2,c=10,P=b"}) {
      const TProcessResult run = Paktoncmd(password, "bad/paket.exe", c.Sign);
      EXPECT_NE(run.ExitCode, 0) << c.What;
      EXPECT_NE(run.Err.find(c.ErrorText), std::string::npos) << c.What << "\n" << run.Err;
      EXPECT_EQ(run.Err.find(test::kTestPassPhrase), std::string::npos) << c.What;
      EXPECT_FALSE(fs::exists(Dir / "bad/paket.exe")) << c.What;
      EXPECT_FALSE(fs::exists(Dir / "bad/paket1.exe")) << c.What;
    }
  }
}

}  // namespace
}  // namespace pakton
