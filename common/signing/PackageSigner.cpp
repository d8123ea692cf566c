/*
 * Loads a signing identity once and writes signed packages with it. The constructor runs
 * LoadSigner, which gathers certificate, key and chain into TKeys. Sign then takes one of two
 * paths: a Windows image goes to SignWindowsPackage with the stored file paths, and other packages
 * are mapped, signed by DetachedSignature over the bytes up to the kind marker, and rewritten by
 * ReplaceFile with the block from BuildSignatureBlock. OpenSSL objects are held in owning
 * pointers, so an exception frees them.
 */
#include "signing/PackageSigner.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#include <climits>
#include <fstream>
#include <memory>

#include "platform/SecretBytes.h"
#include "signing/AuthenticodeSigner.h"

namespace pakton {

namespace {

template <class T, void (*Free)(T*)>
struct TDeleter {
  void operator()(T* p) const { Free(p); }
};
using TCert = std::unique_ptr<X509, TDeleter<X509, X509_free>>;
using TKey = std::unique_ptr<EVP_PKEY, TDeleter<EVP_PKEY, EVP_PKEY_free>>;
using TCms = std::unique_ptr<CMS_ContentInfo, TDeleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
// BIO_free returns int, while TDeleter takes a function returning void.
void FreeBio(BIO* bio) { BIO_free(bio); }
using TBio = std::unique_ptr<BIO, TDeleter<BIO, FreeBio>>;
void FreeCerts(STACK_OF(X509) * certs) { sk_X509_pop_free(certs, X509_free); }
using TCerts = std::unique_ptr<STACK_OF(X509), TDeleter<STACK_OF(X509), FreeCerts>>;

// Adds OpenSSL's earliest queued error and clears the rest, so that a later failure does not
// report a stale one.
[[noreturn]] void Fail(const std::string& what) {
  char reason[256] = "";
  ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
  ERR_clear_error();
  throw ESignatureError(what + (reason[0] ? std::string(": ") + reason : std::string()));
}

TBio OpenFile(const std::filesystem::path& file) {
  TBio bio(BIO_new_file(file.c_str(), "rb"));
  if (!bio) Fail("Cannot read " + file.string());
  return bio;
}

// NUL-terminated for OpenSSL, wiped when freed.
using TPassPhrase = std::vector<char, TWipingAllocator<char>>;

// The first line of the pass file, without its line end.
TPassPhrase ReadPassPhrase(const std::filesystem::path& file) {
  TPassPhrase phrase;
  if (!file.empty()) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ESignatureError("Cannot read the pass file " + file.string());
    // "abc\r\nrest" gives "abc" plus the NUL; with no pass file the phrase is the NUL alone.
    for (char c; in.get(c) && c != '\n';) phrase.push_back(c);
    if (!phrase.empty() && phrase.back() == '\r') phrase.pop_back();
  }
  phrase.push_back('\0');
  return phrase;
}

}  // namespace

// Chain starts as an empty stack, so AddChain can push at once and CMS_sign gets one either way.
struct TPackageSigner::TKeys {
  TSignerIdentity Identity;  // osslsigncode reads the files again for Windows packages
  TCert Cert;
  TKey Key;
  TCerts Chain{sk_X509_new_null()};
};

namespace {

using TSigner = TPackageSigner::TKeys;

// A result of -1 makes OpenSSL give up decrypting; it is called only for a key that needs a pass
// phrase.
int NoPassPhrase(char*, int, int, void*) { return -1; }

// The stack takes ownership of each certificate pushed. Certificates already taken from a PKCS #12
// file stay ahead of the ones added.
void AddChain(TSigner& signer, const std::filesystem::path& file) {
  TBio bio = OpenFile(file);
  while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) sk_X509_push(signer.Chain.get(), cert);
  ERR_clear_error();  // the end of the file
  if (sk_X509_num(signer.Chain.get()) == 0) throw ESignatureError("No certificate in " + file.string());
}

TSigner LoadSigner(const TSignerIdentity& identity) {
  TPassPhrase phrase = ReadPassPhrase(identity.PassFile);
  TSigner signer;
  signer.Identity = identity;
  if (!identity.Pkcs12.empty()) {
    TBio bio = OpenFile(identity.Pkcs12);
    std::unique_ptr<PKCS12, TDeleter<PKCS12, PKCS12_free>> p12(d2i_PKCS12_bio(bio.get(), nullptr));
    if (!p12) Fail("Not a PKCS #12 file: " + identity.Pkcs12.string());
    X509* cert = nullptr;
    EVP_PKEY* key = nullptr;
    STACK_OF(X509)* extra = nullptr;
    if (!PKCS12_parse(p12.get(), phrase.data(), &key, &cert, &extra)) Fail("Cannot open " + identity.Pkcs12.string());
    signer.Cert.reset(cert);
    signer.Key.reset(key);
    // extra stays null when the file holds no further certificates; the empty stack then remains.
    if (extra) signer.Chain.reset(extra);
  } else {
    TBio certBio = OpenFile(identity.Cert);
    signer.Cert.reset(PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr));
    if (!signer.Cert) Fail("No certificate in " + identity.Cert.string());
    TBio keyBio = OpenFile(identity.Key);
    // Without a pass file an encrypted key fails instead of OpenSSL asking on the terminal,
    // which would hold a silent run forever.
    signer.Key.reset(identity.PassFile.empty()
                         ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, NoPassPhrase, nullptr)
                         : PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, phrase.data()));
    if (!signer.Key) Fail("Cannot read the private key " + identity.Key.string());
  }
  // PKCS12_parse can succeed on a file with no key or no certificate.
  if (!signer.Cert || !signer.Key) throw ESignatureError("Certificate or key missing");
  if (X509_check_private_key(signer.Cert.get(), signer.Key.get()) != 1) Fail("The key does not belong to the certificate");
  if (!identity.Chain.empty()) AddChain(signer, identity.Chain);
  return signer;
}

TBytes DetachedSignature(const TSigner& signer, const void* data, int size) {
  TBio content(BIO_new_mem_buf(data, size));
  const unsigned flags = CMS_BINARY | CMS_DETACHED | CMS_PARTIAL;
  // No signer is named here, so CMS_PARTIAL leaves the structure open for CMS_add1_signer, which
  // fixes SHA-256 as the digest; CMS_final then hashes the content and signs. CMS_BINARY keeps
  // line ends as they are and CMS_DETACHED leaves the content out.
  TCms cms(CMS_sign(nullptr, nullptr, signer.Chain.get(), nullptr, flags));
  if (!content || !cms) Fail("Cannot sign");
  if (!CMS_add1_signer(cms.get(), signer.Cert.get(), signer.Key.get(), EVP_sha256(), flags)) Fail("Cannot sign");
  if (!CMS_final(cms.get(), content.get(), nullptr, flags)) Fail("Cannot sign");
  // A null output only measures; the second call writes and moves its pointer to the end, so it
  // gets a copy of der.data().
  const int length = i2d_CMS_ContentInfo(cms.get(), nullptr);
  if (length <= 0) Fail("Cannot encode the signature");
  TBytes der(static_cast<size_t>(length));
  unsigned char* out = der.data();
  i2d_CMS_ContentInfo(cms.get(), &out);
  return der;
}

class TFd {
public:
  explicit TFd(int fd) : FFd(fd) {}
  ~TFd() {
    if (FFd >= 0) ::close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }

private:
  int FFd;
};

void WriteAll(int fd, const uint8_t* data, size_t size) {
  // write may take only part of the data, so the rest is offered again; 0 counts as failure, as
  // retrying could loop forever.
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written <= 0) throw ESignatureError("Cannot write the signed package");
    data += written;
    size -= static_cast<size_t>(written);
  }
}

// Writes prefix + block to a file beside package and renames it over the package.
void ReplaceFile(const std::filesystem::path& package, const uint8_t* prefix, size_t prefixSize,
                 const TBytes& block, mode_t mode) {
  std::string temp = package.string() + ".XXXXXX";
  TFd out(::mkstemp(temp.data()));
  if (out.Get() < 0) throw ESignatureError("Cannot create a file beside " + package.string());
  try {
    WriteAll(out.Get(), prefix, prefixSize);
    WriteAll(out.Get(), block.data(), block.size());
    // mkstemp creates the file with mode 0600, so the package's own mode is set here; fsync puts
    // the data on disk before the rename gives it the package's name.
    if (::fchmod(out.Get(), mode) != 0 || ::fsync(out.Get()) != 0) throw ESignatureError("Cannot write the signed package");
    std::filesystem::rename(temp, package);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw;
  }
}

}  // namespace

TPackageSigner::TPackageSigner(const TSignerIdentity& identity)
    : FKeys(std::make_unique<TKeys>(LoadSigner(identity))) {}

// Defined here, where TKeys is complete, as unique_ptr needs for its deletion.
TPackageSigner::~TPackageSigner() = default;

void SignPackage(const std::filesystem::path& package, const TSignerIdentity& identity) {
  TPackageSigner(identity).Sign(package);
}

void TPackageSigner::Sign(const std::filesystem::path& package) const {
  const TSigner& signer = *FKeys;
  TFileStream file(package, TFileMode::fmOpenRead);
  if (IsWindowsImage(file)) {
    file.Close();
    SignWindowsPackage(package, signer.Identity);
    return;
  }
  const TPackageTail tail = ReadPackageTail(file);
  // The signed length is passed on as an int to BIO_new_mem_buf.
  if (tail.SignedLength > INT_MAX) throw ESignatureError("Package too large to sign");
  struct stat info {};
  if (::fstat(file.Handle(), &info) != 0) throw ESignatureError("Cannot read " + package.string());
  const auto size = static_cast<size_t>(tail.SignedLength);
  // The mapping refers to the old file's data, so it stays readable after the rename has replaced
  // the name; it must last until ReplaceFile has written the prefix from it.
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.Handle(), 0);
  if (mapped == MAP_FAILED) throw ESignatureError("Cannot read " + package.string());
  try {
    const TBytes der = DetachedSignature(signer, mapped, static_cast<int>(size));
    ReplaceFile(package, static_cast<const uint8_t*>(mapped), size, BuildSignatureBlock(der, tail.KindMarker),
                info.st_mode & 07777);
  } catch (...) {
    ::munmap(mapped, size);
    throw;
  }
  ::munmap(mapped, size);
}

}  // namespace pakton
