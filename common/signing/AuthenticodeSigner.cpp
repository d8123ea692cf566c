/*
 * Signs a Windows package by running osslsigncode on a cleaned copy and renaming the result over
 * the package. WriteUnsigned makes that copy, SignArguments builds the command line and Reason
 * picks the error text. Both working files are TSideFile objects beside the package, which puts
 * them in its directory for the rename and deletes them when an exception leaves
 * SignWindowsPackage. The package itself is touched only by the last rename, after the exit code
 * and the end marker have been checked.
 */
#include "signing/AuthenticodeSigner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "package/WindowsImage.h"
#include "platform/Process.h"
#include "signing/PackageSigner.h"

namespace pakton {

namespace {

// A file beside the package that is removed again unless kept.
class TSideFile {
public:
  TSideFile(const std::filesystem::path& package, const char* suffix) : FPath(package.string() + suffix + ".XXXXXX") {
    // mkstemp rewrites the X's in this buffer, so FPath takes its final name from it afterwards.
    std::string name = FPath.string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) throw ESignatureError("Cannot create a file beside " + package.string());
    ::close(fd);
    FPath = name;
  }
  ~TSideFile() {
    std::error_code ignored;
    if (!FKept) std::filesystem::remove(FPath, ignored);
  }
  TSideFile(const TSideFile&) = delete;
  TSideFile& operator=(const TSideFile&) = delete;
  const std::filesystem::path& Path() const { return FPath; }
  void Keep() { FKept = true; }

private:
  std::filesystem::path FPath;
  bool FKept = false;
};

// The package up to its kind marker, with no certificate table named in its header.
void WriteUnsigned(const std::filesystem::path& package, const std::filesystem::path& copy) {
  TFileStream source(package, TFileMode::fmOpenRegular);
  const TPackageTail tail = ReadPackageTail(source);
  const int64_t entry = CertificateEntryOffset(source);
  if (entry == 0) throw ESignatureError("Not a Windows package: " + package.string());
  TFileStream target(copy, TFileMode::fmCreatePrivate);
  source.SetPosition(0);
  // Stopping at the marker leaves off an earlier signature.
  target.CopyFrom(source, tail.SignedLength);
  target.SetPosition(entry);
  // Zeroes the entry's two 32-bit fields, offset and size, which would otherwise still name the
  // table just cut off.
  const std::array<uint8_t, 8> none{};
  target.WriteBuffer(none.data(), none.size());
  target.Close();
}

std::vector<std::string> SignArguments(const TSignerIdentity& identity, const std::filesystem::path& in,
                                       const std::filesystem::path& out) {
  std::vector<std::string> argv{"osslsigncode", "sign", "-h", "sha256"};
  if (identity.Pkcs12.empty()) argv.insert(argv.end(), {"-certs", identity.Cert.string(), "-key", identity.Key.string()});
  else argv.insert(argv.end(), {"-pkcs12", identity.Pkcs12.string()});
  // Only the path goes on the command line, not the pass phrase.
  if (!identity.PassFile.empty()) argv.insert(argv.end(), {"-readpass", identity.PassFile.string()});
  if (!identity.Chain.empty()) argv.insert(argv.end(), {"-ac", identity.Chain.string()});
  argv.insert(argv.end(), {"-in", in.string(), "-out", out.string()});
  return argv;
}

// osslsigncode's last line that says what went wrong.
std::string Reason(const TProcessResult& result) {
  std::string text = result.Err.empty() ? result.Out : result.Err;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // "a\nb\n" gives "b"; text of a single line is returned whole.
  const size_t line = text.rfind('\n');
  return line == std::string::npos ? text : text.substr(line + 1);
}

}  // namespace

void SignWindowsPackage(const std::filesystem::path& package, const TSignerIdentity& identity) {
  struct stat info {};
  if (::stat(package.c_str(), &info) != 0) throw ESignatureError("Cannot read " + package.string());
  const TSideFile unsigned_(package, ".unsigned");
  WriteUnsigned(package, unsigned_.Path());
  TSideFile signed_(package, ".signed");
  std::filesystem::remove(signed_.Path());  // osslsigncode makes its output itself
  TProcessResult result;
  try {
    result = RunProcess(SignArguments(identity, unsigned_.Path(), signed_.Path()), {.Timeout = std::chrono::minutes(5)});
  } catch (const EPaktonError& error) {
    throw ESignatureError(std::string("osslsigncode cannot be started: ") + error.what());
  }
  if (result.ExitCode != 0) throw ESignatureError("osslsigncode failed: " + Reason(result));
  // The reader finds the package from the end: the certificate table must not hide the marker.
  TFileStream before(unsigned_.Path(), TFileMode::fmOpenRegular), after(signed_.Path(), TFileMode::fmOpenRegular);
  // SignedLength counts up to and including the marker; a different length means the search from
  // the end stopped elsewhere.
  if (ReadPackageTail(after).SignedLength != ReadPackageTail(before).SignedLength)
    throw ESignatureError("The signature hides the package's end marker");
  // The new file gets the old package's mode bits before the rename, so it does not appear under
  // the package's name with other permissions.
  std::filesystem::permissions(signed_.Path(), static_cast<std::filesystem::perms>(info.st_mode & 07777));
  std::filesystem::rename(signed_.Path(), package);
  // After the rename the temporary name is gone, so the destructor has nothing to remove.
  signed_.Keep();
}

}  // namespace pakton
