// paktonsign as a user runs it, against certificates the openssl command makes for each
// run: a throwaway CA trusted through the machine's publishers folder, and a self-signed
// signer nobody trusts.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "PackageTestSupport.h"
#include "TestCertificates.h"
#include "TestSupport.h"
#include "package/PackageReader.h"
#include "platform/Process.h"
#include "signing/SignatureBlock.h"
#include "signing/SignatureCheck.h"

namespace pakton {
namespace {

// Exit stays -1 when the shell could not be started or did not end by itself, for example through
// a signal, so it never equals an exit code the tests expect.
struct TRun {
  int Exit = -1;
  std::string Output;  // stdout and stderr
};

// The redirection is appended to the end of the text, so in "cd X && program" it covers the
// program and not the cd. The pipe is read to its end before pclose, which then waits for the
// shell and gives its status.
TRun RunShell(const std::string& command) {
  TRun run;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.Output.append(buffer, n);
  const int status = ::pclose(pipe);
  run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Single quotes keep the shell from touching blanks, "$" or backslashes. A path passed here must
// not hold a single quote itself, since that would end the quoting.
std::string Quote(const std::filesystem::path& path) {
  std::string quoted(1, '\'');
  quoted += path.string();
  quoted += '\'';
  return quoted;
}

// A file that cannot be opened gives an empty string and no error, so callers notice it through
// their comparisons.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The stream is a temporary, closed at the end of the statement, so the bytes are written out
// before another program opens the file. Existing content is replaced.
void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

constexpr const char* kPassPhrase = test::kTestPassPhrase;

// The tests share one folder with the certificates and keys, and write their packages into it too.
// A file name used again overwrites the earlier package, so each test picks its own names or
// counts on that.
class SignTool : public testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_EQ(test::SharedTestCertificatesFailure(), ""); }

  // A package of its own content, with a stub large enough for the end search.
  std::filesystem::path MakePackage(const std::string& name, uint64_t seed) {
    // The seed decides the stub's bytes: the same seed gives the same package again, another seed
    // a package to which a foreign signature cannot belong.
    test::THandMadePackage package;
    package.Stub = test::PseudoRandomBytes(150000, seed);
    const auto file = Dir() / name;
    WriteFile(file, package.Bytes());
    ::chmod(file.c_str(), 0755);
    return file;
  }

  // Changes into the certificate folder first, because the identities name their files without a
  // folder. The identity goes in unquoted so that the shell splits it into separate options; an
  // empty one adds none.
  TRun Sign(const std::filesystem::path& package, const std::string& identity) {
    return RunShell("cd " + Quote(Dir().Path()) + " && " + Quote(test::ProgramPath("paktonsign")) + " " + identity +
               " " + Quote(package));
  }
  // The exit codes the tests expect from this: 0 for a trusted signer, 2 for no signature, 3 for
  // an invalid one, 4 for an intact one whose signer is not trusted.
  TRun Verify(const std::filesystem::path& package) {
    return RunShell(Quote(test::ProgramPath("paktonsign")) + " --verify " + Quote(package));
  }

  // The same with the Windows stub in front.
  std::filesystem::path MakeWindowsPackage(const std::string& name, const std::string& stub) {
    test::THandMadePackage package;
    package.Stub = stub;
    const auto file = Dir() / name;
    WriteFile(file, package.Bytes());
    ::chmod(file.c_str(), 0755);
    return file;
  }

  static const test::TTempDir& Dir() { return test::SharedTestCertificates(); }
  // Programs started by RunShell inherit this variable, so paktonsign and the checks made inside
  // the test process work with the same settings folder.
  test::TScopedEnv FSysconf{"PAKTON_SYSCONF_DIR", (Dir() / "sysconf").string()};
};

// File names are relative to the certificate folder, see Sign. The Windows test also takes the
// first entry by its index.
const std::string kIdentities[] = {
    "--cert signer.pem --key signer.key",
    "--cert signer.pem --key signer-locked.key --pass-file pass.txt",
    "--pkcs12 signer.p12 --pass-file pass.txt",
    "--cert signer.pem --key signer.key --chain ca.pem",
};

TEST_F(SignTool, EachIdentityFormSignsAndTheSignerVerifies) {
  // Each round writes p.exe anew from the same seed, so no signature of the round before is left
  // on it.
  for (const auto& identity : kIdentities) {
    const auto package = MakePackage("p.exe", 1);
    const std::string unsigned_ = ReadFile(package);
    const TRun signing = Sign(package, identity);
    ASSERT_EQ(signing.Exit, 0) << identity << "\n" << signing.Output;
    EXPECT_EQ(signing.Output.find(kPassPhrase), std::string::npos);

    const std::string signed_ = ReadFile(package);
    // Signing may only append here: the old bytes must be an unchanged prefix of the new file.
    EXPECT_EQ(signed_.substr(0, unsigned_.size()), unsigned_) << identity;
    struct stat info {};
    ::stat(package.c_str(), &info);
    // The mask drops the file type bits and leaves the permissions. A package has to stay
    // executable after signing.
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    const TRun check = Verify(package);
    EXPECT_EQ(check.Exit, 0) << identity << "\n" << check.Output;
    EXPECT_NE(check.Output.find("signed by Anna Beispiel\nchain: trusted"), std::string::npos) << check.Output;
  }
}

TEST_F(SignTool, ChangedOrForeignSignaturesAreInvalid) {
  const auto original = MakePackage("original.exe", 2);
  const auto other = MakePackage("other.exe", 3);
  ASSERT_EQ(Sign(original, "--cert signer.pem --key signer.key").Exit, 0);
  ASSERT_EQ(Sign(other, "--cert signer.pem --key signer.key").Exit, 0);
  const std::string signedBytes = ReadFile(original);
  TMemoryStream stream(signedBytes);
  // Appended is what follows the package's own end, here the signature block. Its size, cut off
  // the end of the file, gives back the unsigned bytes.
  const size_t block = ReadPackageTail(stream).Appended.size();
  const std::string unsignedBytes = signedBytes.substr(0, signedBytes.size() - block);
  const std::string otherBytes = ReadFile(other);
  TMemoryStream otherStream(otherBytes);
  const size_t otherBlock = ReadPackageTail(otherStream).Appended.size();

  // Takes the bytes by value, so signedBytes stays intact for the next case. XOR with 1 turns
  // exactly one bit, so the byte is sure to differ.
  auto flipped = [](std::string bytes, size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
  };
  struct TCase {
    const char* Name;
    std::string Bytes;
  };
  // Offset 75000 is the middle of the 150000 byte stub. Counted from the end of the file, block /
  // 2 lands in the middle of the block and the next row 20 bytes before its trailer. The block of
  // the other package is undamaged in itself and fails only because it was made over different
  // content.
  const TCase cases[] = {
      {"payload byte flipped", flipped(signedBytes, 75000)},
      {"certificate byte flipped", flipped(signedBytes, signedBytes.size() - block / 2)},
      {"signature value byte flipped", flipped(signedBytes, signedBytes.size() - kSignatureTrailerSize - 20)},
      {"block of another package", unsignedBytes + otherBytes.substr(otherBytes.size() - otherBlock)},
      {"300 bytes that are no signature", unsignedBytes + std::string(300, 'x')},
  };
  for (const auto& item : cases) {
    const auto file = Dir() / "tampered.exe";
    WriteFile(file, item.Bytes);
    const TRun check = Verify(file);
    EXPECT_EQ(check.Exit, 3) << item.Name << "\n" << check.Output;
    TTrustSources trust = TTrustSources::System();
    // The library call must give the same verdict as the command, so both ways of checking are
    // held together.
    EXPECT_EQ(CheckPackageSignature(file, trust).State, TSignatureState::ssInvalid) << item.Name;
  }
  // A package that was never signed is told apart from one with a bad signature: 2, not 3.
  EXPECT_EQ(Verify(MakePackage("plain.exe", 4)).Exit, 2);
}

TEST_F(SignTool, SelfSignedSignerIsIntactButNotTrusted) {
  const auto package = MakePackage("self.exe", 5);
  ASSERT_EQ(Sign(package, "--cert self.pem --key self.key").Exit, 0);
  const TRun check = Verify(package);
  EXPECT_EQ(check.Exit, 4) << check.Output;
  EXPECT_NE(check.Output.find("signed by Selbst Signiert\nchain: not trusted"), std::string::npos) << check.Output;
}

TEST_F(SignTool, SigningAgainReplacesTheBlock) {
  const auto package = MakePackage("twice.exe", 6);
  // Taken before the first signing, as the length that both signings have to leave covered.
  const auto unsignedSize = std::filesystem::file_size(package);
  ASSERT_EQ(Sign(package, "--cert signer.pem --key signer.key").Exit, 0);
  ASSERT_EQ(Sign(package, "--cert self.pem --key self.key").Exit, 0);

  const std::string bytes = ReadFile(package);
  TMemoryStream stream(bytes);
  const TPackageTail tail = ReadPackageTail(stream);
  // Had the second signing been stacked on the first block, the signed length would include that
  // block and exceed the unsigned size.
  EXPECT_EQ(tail.SignedLength, static_cast<int64_t>(unsignedSize));
  EXPECT_TRUE(ParseSignatureBlock(tail.Appended));
  TPackageReader reader(stream);
  // The package reader, too, has to find the package's end in front of the block.
  EXPECT_EQ(reader.PackageEnd(), static_cast<int64_t>(unsignedSize));
  EXPECT_NE(Verify(package).Output.find("Selbst Signiert"), std::string::npos);
}

TEST_F(SignTool, FailuresLeaveThePackageAlone) {
  const auto package = MakePackage("kept.exe", 7);
  const std::string before = ReadFile(package);
  WriteFile(Dir() / "wrong.txt", "falsch\n");
  // In order: a wrong pass phrase for the key, a locked key without any, a wrong one for the
  // PKCS#12 file, a key that belongs to another certificate, a certificate without a key, signing
  // and verifying at once, and an unknown option.
  const struct {
    const char* Identity;
    int Exit;
  } cases[] = {
      {"--cert signer.pem --key signer-locked.key --pass-file wrong.txt", 1},
      {"--cert signer.pem --key signer-locked.key", 1},
      {"--pkcs12 signer.p12 --pass-file wrong.txt", 1},
      {"--cert signer.pem --key self.key", 1},
      {"--cert signer.pem", 1},
      {"--cert signer.pem --key signer.key --verify", 1},
      {"--bogus", 1},
  };
  for (const auto& item : cases) {
    const TRun run = Sign(package, item.Identity);
    EXPECT_EQ(run.Exit, item.Exit) << item.Identity << "\n" << run.Output;
    // The pass phrase that was tried must not show up in the error text either.
    EXPECT_EQ(run.Output.find("falsch"), std::string::npos);
  }
  EXPECT_EQ(ReadFile(package), before);
  // Counts names that begin with kept.exe. The package itself is the 1; a temporary file left
  // beside it under a longer name would make it 2.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Dir().Path()))
    files += entry.path().filename().string().starts_with("kept.exe");
  EXPECT_EQ(files, 1u);
  EXPECT_EQ(Sign(package, "").Exit, 1);
  const TRun help = RunShell(Quote(test::ProgramPath("paktonsign")) + " --help");
  EXPECT_EQ(help.Exit, 0);
  EXPECT_NE(help.Output.find("--verify PACKAGE"), std::string::npos);
}

TEST_F(SignTool, WithoutLibcryptoASignatureCannotBeChecked) {
  const auto package = MakePackage("nolib.exe", 8);
  ASSERT_EQ(Sign(package, "--cert signer.pem --key signer.key").Exit, 0);
  TTrustSources trust = TTrustSources::System();
  // A library name that cannot be loaded. The outcome must be "unverifiable" and not "invalid",
  // because a missing library says nothing about the package.
  trust.Library = "libcrypto-not-installed.so.3";
  EXPECT_EQ(CheckPackageSignature(package, trust).State, TSignatureState::ssUnverifiable);
  // Same package and same trust sources with just the library name changed, which shows that the
  // first verdict came from the library alone.
  trust.Library = "libcrypto.so.3";
  const TSignatureCheck check = CheckPackageSignature(package, trust);
  EXPECT_EQ(check.State, TSignatureState::ssTrusted);
  EXPECT_EQ(check.Signer, "Anna Beispiel");
}

// Windows packages get Authenticode, checked here by osslsigncode against the test CA: every
// identity form signs, the package data is covered, and signing again leaves one signature.
TEST_F(SignTool, WindowsPackagesGetAuthenticodeOverTheirData) {
  const auto stubFile = test::ProgramPath("SDFWin.dll");
  if (!std::filesystem::exists(stubFile) || !FindProgram("osslsigncode"))
    GTEST_SKIP() << "needs the Windows stub and osslsigncode";
  const std::string stub = ReadFile(stubFile);
  const auto osslVerify = [](const std::filesystem::path& package) {
    return RunShell("osslsigncode verify -CAfile " + Quote(Dir() / "ca.pem") + " -in " + Quote(package));
  };
  for (const auto& identity : kIdentities) {
    const auto package = MakeWindowsPackage("w.exe", stub);
    const std::string unsigned_ = ReadFile(package);
    const TRun signing = Sign(package, identity);
    ASSERT_EQ(signing.Exit, 0) << identity << "\n" << signing.Output;
    EXPECT_EQ(signing.Output.find(kPassPhrase), std::string::npos);
    const std::string signed_ = ReadFile(package);
    // Only the header's checksum and certificate entry change; the package data stays in front.
    EXPECT_EQ(signed_.substr(stub.size(), unsigned_.size() - stub.size()), unsigned_.substr(stub.size()))
        << identity;
    struct stat info {};
    ::stat(package.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    const TRun checked = osslVerify(package);
    EXPECT_EQ(checked.Exit, 0) << identity << "\n" << checked.Output;
    // The package still reads: its end marker is found behind the certificate table.
    EXPECT_TRUE(IsPackageFile(package)) << identity;
    // paktonsign asks osslsigncode too, whose bundle does not know the test CA.
    const TRun verdict = Verify(package);
    EXPECT_EQ(verdict.Exit, 4) << verdict.Output;
    EXPECT_NE(verdict.Output.find("signed by Anna Beispiel (Authenticode)\nchain: not trusted"), std::string::npos)
        << verdict.Output;
  }

  const auto package = Dir() / "w.exe";
  // w.exe is still the package of the last round, signed with the last identity. Index stub.size()
  // + 10 is the eleventh byte behind the stub, so the change hits package data and not the Windows
  // program.
  std::string changed = ReadFile(package);
  changed[stub.size() + 10] = static_cast<char>(changed[stub.size() + 10] ^ 0x5a);
  WriteFile(Dir() / "changed.exe", changed);
  EXPECT_NE(osslVerify(Dir() / "changed.exe").Exit, 0) << "a changed payload byte";
  EXPECT_EQ(Verify(Dir() / "changed.exe").Exit, 3);
  EXPECT_EQ(Verify(MakeWindowsPackage("plain.exe", stub)).Exit, 2);

  // The package already carries a signature, so this is the second signing; the count of 1 below
  // shows that the old one was replaced.
  ASSERT_EQ(Sign(package, kIdentities[0]).Exit, 0);
  const TRun again = osslVerify(package);
  EXPECT_EQ(again.Exit, 0) << again.Output;
  EXPECT_NE(again.Output.find("Number of verified signatures: 1"), std::string::npos) << again.Output;
}

}  // namespace
}  // namespace pakton
