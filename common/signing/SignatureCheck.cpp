#include "SignatureCheck.h"

#include <sys/mman.h>

#include <climits>
#include <memory>

#include "LibCrypto.h"
#include "SignatureBlock.h"
#include "platform/Folders.h"

namespace pakton {

namespace {

constexpr const char* kNoSignature = "Keine gültige Signatur gefunden";
constexpr const char* kChanged = "Die signierten Daten wurden verändert";
constexpr const char* kNoLibrary = "Signaturprüfung nicht möglich: libcrypto.so.3 fehlt";

// The signed part of the file, mapped rather than read, as packages can be large.
class TMappedPrefix {
public:
  TMappedPrefix(TFileStream& file, int64_t length) : FLength(static_cast<size_t>(length)) {
    if (length <= 0 || length > INT_MAX) throw ESignatureError("Signed part too large");
    FData = ::mmap(nullptr, FLength, PROT_READ, MAP_PRIVATE, file.Handle(), 0);
    if (FData == MAP_FAILED) throw ESignatureError("Cannot map the package");
  }
  ~TMappedPrefix() { ::munmap(FData, FLength); }
  TMappedPrefix(const TMappedPrefix&) = delete;
  TMappedPrefix& operator=(const TMappedPrefix&) = delete;
  const void* Data() const { return FData; }
  int Size() const { return static_cast<int>(FLength); }

private:
  size_t FLength;
  void* FData;
};

class TVerifier {
public:
  explicit TVerifier(const TLibCrypto& lib) : FLib(lib) {}
  ~TVerifier() {
    if (FContent) FLib.BIO_free(FContent);
    if (FCms) FLib.CMS_ContentInfo_free(FCms);
    if (FStore) FLib.X509_STORE_free(FStore);
    FLib.ERR_clear_error();
  }
  TVerifier(const TVerifier&) = delete;
  TVerifier& operator=(const TVerifier&) = delete;

  bool Load(std::span<const uint8_t> der, const TTrustSources& trust) {
    BIO* in = FLib.BIO_new_mem_buf(der.data(), static_cast<int>(der.size()));
    if (!in) return false;
    FCms = FLib.d2i_CMS_bio(in, nullptr);
    FLib.BIO_free(in);
    FStore = FLib.X509_STORE_new();
    if (!FCms || !FStore) return false;
    FLib.X509_STORE_set_purpose(FStore, X509_PURPOSE_ANY);
    for (const auto& folder : trust.HashedFolders) FLib.X509_STORE_load_path(FStore, folder.c_str());
    std::error_code error;
    if (!trust.PublisherFolder.empty())
      for (const auto& entry : std::filesystem::directory_iterator(trust.PublisherFolder, error))
        if (entry.is_regular_file(error)) FLib.X509_STORE_load_file(FStore, entry.path().c_str());
    return true;
  }

  // Verifies against content; without the chain check only the signature itself counts.
  bool Verify(const TMappedPrefix& content, bool checkChain) {
    if (FContent) FLib.BIO_free(FContent);
    FContent = FLib.BIO_new_mem_buf(content.Data(), content.Size());
    if (!FContent) return false;
    const unsigned flags = CMS_BINARY | CMS_DETACHED | (checkChain ? 0u : CMS_NO_SIGNER_CERT_VERIFY);
    return FLib.CMS_verify(FCms, nullptr, FStore, FContent, nullptr, flags) == 1;
  }

  // Common name, else organisation, else e-mail address of the first signer.
  std::string SignerName() {
    auto* signers = reinterpret_cast<OPENSSL_STACK*>(FLib.CMS_get0_signers(FCms));
    if (!signers) return {};
    std::string name;
    if (FLib.OPENSSL_sk_num(signers) > 0) {
      const auto* signer = static_cast<const X509*>(FLib.OPENSSL_sk_value(signers, 0));
      const X509_NAME* subject = FLib.X509_get_subject_name(signer);
      for (const int nid : {NID_commonName, NID_organizationName, NID_pkcs9_emailAddress}) {
        name = EntryText(subject, nid);
        if (!name.empty()) break;
      }
    }
    FLib.OPENSSL_sk_free(signers);
    return name;
  }

private:
  std::string EntryText(const X509_NAME* subject, int nid) {
    const int index = FLib.X509_NAME_get_index_by_NID(subject, nid, -1);
    if (index < 0) return {};
    unsigned char* utf8 = nullptr;
    const int length = FLib.ASN1_STRING_to_UTF8(
        &utf8, FLib.X509_NAME_ENTRY_get_data(FLib.X509_NAME_get_entry(subject, index)));
    if (length < 0 || !utf8) return {};
    std::string text(reinterpret_cast<const char*>(utf8), static_cast<size_t>(length));
    FLib.CRYPTO_free(utf8, __FILE__, __LINE__);
    return text;
  }

  const TLibCrypto& FLib;
  CMS_ContentInfo* FCms = nullptr;
  X509_STORE* FStore = nullptr;
  BIO* FContent = nullptr;
};

TSignatureCheck Invalid(const char* reason) { return {.State = TSignatureState::ssInvalid, .Reason = reason}; }

}  // namespace

TTrustSources TTrustSources::System() {
  TTrustSources trust;
  trust.PublisherFolder = MachineSettingsFolder() / "TrustedPublishers";
  return trust;
}

TSignatureCheck CheckPackageSignature(const std::filesystem::path& package, const TTrustSources& trust) {
  try {
    TFileStream file(package, TFileMode::fmOpenRead);
    const TPackageTail tail = ReadPackageTail(file);
    if (tail.Appended.empty()) return {};
    const auto der = ParseSignatureBlock(tail.Appended);
    if (!der) return Invalid(kNoSignature);
    const TLibCrypto* lib = TLibCrypto::Load(trust.Library);
    if (!lib) return {.State = TSignatureState::ssUnverifiable, .Reason = kNoLibrary};
    TVerifier verifier(*lib);
    if (!verifier.Load(*der, trust)) return Invalid(kNoSignature);
    const TMappedPrefix content(file, tail.SignedLength);
    TSignatureState state = TSignatureState::ssTrusted;
    if (!verifier.Verify(content, true)) {
      if (!verifier.Verify(content, false)) return Invalid(kChanged);
      state = TSignatureState::ssUntrusted;
    }
    return {.State = state, .Signer = verifier.SignerName()};
  } catch (const EPaktonError&) {
    return Invalid(kNoSignature);
  }
}

}  // namespace pakton
