/*
 * Works out the signature state of a package with libcrypto. CheckPackageSignature splits the file
 * at its kind marker, takes the DER from the appended bytes and lets a TVerifier compare it with
 * the mapped signed part. The verifier keeps the CMS structure and the certificate store between
 * calls, so the order is fixed: Load fills both, Verify needs them, and JudgeSigner and SignerName
 * need the signer certificates that Verify has matched. A failed step ends the check at once with
 * its state and reason.
 */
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
  // The upper bound exists because BIO_new_mem_buf takes its length as an int: 2147483647 bytes
  // pass, one more throws. Zero is refused too, since mmap cannot map an empty range.
  TMappedPrefix(TFileStream& file, int64_t length) : FLength(static_cast<size_t>(length)) {
    if (length <= 0 || length > INT_MAX) throw ESignatureError("Signed part too large");
    FData = ::mmap(nullptr, FLength, PROT_READ, MAP_PRIVATE, file.Handle(), 0);
    // Throwing from the constructor means the destructor does not run, so munmap never receives
    // MAP_FAILED.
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

// Owns the CMS structure and the store but only borrows the library, which must outlive it.
// Copying is deleted because two copies would free the same handles.
class TVerifier {
public:
  explicit TVerifier(const TLibCrypto& lib) : FLib(lib) {}
  // Either handle can still be null when Load stopped early. Clearing the error queue keeps
  // failures met here out of later libcrypto calls on this thread.
  ~TVerifier() {
    if (FCms) FLib.CMS_ContentInfo_free(FCms);
    if (FStore) FLib.X509_STORE_free(FStore);
    FLib.ERR_clear_error();
  }
  TVerifier(const TVerifier&) = delete;
  TVerifier& operator=(const TVerifier&) = delete;

  // False means unusable DER or no store. Certificates that cannot be loaded do not count as a
  // failure; they are missing from the store, so their signers come out as untrusted.
  bool Load(std::span<const uint8_t> der, const TTrustSources& trust) {
    BIO* in = FLib.BIO_new_mem_buf(der.data(), static_cast<int>(der.size()));
    if (!in) return false;
    FCms = FLib.d2i_CMS_bio(in, nullptr);
    // The parsed structure keeps its own data, so the BIO can go at once, even when parsing gave
    // null.
    FLib.BIO_free(in);
    FStore = FLib.X509_STORE_new();
    if (!FCms || !FStore) return false;
    // Keeps a chain from being rejected for the usage its certificates declare.
    FLib.X509_STORE_set_purpose(FStore, X509_PURPOSE_ANY);
    for (const auto& folder : trust.HashedFolders) FLib.X509_STORE_load_path(FStore, folder.c_str());
    std::error_code error;
    // With the error_code overload a folder that does not exist gives an empty range instead of an
    // exception.
    if (!trust.PublisherFolder.empty())
      for (const auto& entry : std::filesystem::directory_iterator(trust.PublisherFolder, error))
        if (entry.is_regular_file(error)) FLib.X509_STORE_load_file(FStore, entry.path().c_str());
    return true;
  }

  // The signature over content, without judging the signer's certificate.
  bool Verify(const TMappedPrefix& content) {
    // Behind a buffer, because libcrypto 3.0 loses its own copy of a bare memory BIO when
    // a damaged signature makes it give up early.
    BIO* memory = FLib.BIO_new_mem_buf(content.Data(), content.Size());
    BIO* buffer = FLib.BIO_new(FLib.BIO_f_buffer());
    if (!memory || !buffer) {
      // Until BIO_push joins them, each BIO has to be freed by itself; afterwards BIO_free_all on
      // the chain releases both.
      if (memory) FLib.BIO_free(memory);
      if (buffer) FLib.BIO_free(buffer);
      return false;
    }
    BIO* chain = FLib.BIO_push(buffer, memory);
    // CMS_BINARY hashes the bytes without translating line endings, and CMS_DETACHED takes the
    // content from the chain. The last flag leaves the certificate to JudgeSigner, which can tell
    // untrusted from invalid.
    const unsigned flags = CMS_BINARY | CMS_DETACHED | CMS_NO_SIGNER_CERT_VERIFY;
    const bool verified = FLib.CMS_verify(FCms, nullptr, FStore, chain, nullptr, flags) == 1;
    FLib.BIO_free_all(chain);
    return verified;
  }

  // After Verify: the signer's chain against the trusted certificates. A chain that merely
  // ends in no trusted certificate is untrusted; a broken one (a changed certificate, an
  // expired one) makes the whole signature invalid.
  TSignatureState JudgeSigner() {
    // get0 lends the certificates, so only the stack is freed below; get1 adds a reference to each
    // one, so they are released singly before their stack.
    auto* signers = reinterpret_cast<OPENSSL_STACK*>(FLib.CMS_get0_signers(FCms));
    auto* certs = reinterpret_cast<OPENSSL_STACK*>(FLib.CMS_get1_certs(FCms));
    X509_STORE_CTX* context = FLib.X509_STORE_CTX_new();
    TSignatureState state = TSignatureState::ssInvalid;
    if (signers && context && FLib.OPENSSL_sk_num(signers) > 0 &&
        FLib.X509_STORE_CTX_init(context, FStore, static_cast<X509*>(FLib.OPENSSL_sk_value(signers, 0)),
                                 reinterpret_cast<STACK_OF(X509)*>(certs)) == 1) {
      if (FLib.X509_verify_cert(context) == 1) {
        state = TSignatureState::ssTrusted;
      } else {
        // These codes mean that no trusted issuer was reached. A self-signed signer certificate
        // absent from the store ends here as ssUntrusted, while an expired one reports another
        // code and stays ssInvalid.
        switch (FLib.X509_STORE_CTX_get_error(context)) {
          case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
          case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
          case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
          case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
          case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
            state = TSignatureState::ssUntrusted;
            break;
          default:
            break;
        }
      }
    }
    // The context refers to certs, so it goes first.
    if (context) FLib.X509_STORE_CTX_free(context);
    if (certs) {
      for (int i = 0; i < FLib.OPENSSL_sk_num(certs); ++i) FLib.X509_free(static_cast<X509*>(FLib.OPENSSL_sk_value(certs, i)));
      FLib.OPENSSL_sk_free(certs);
    }
    if (signers) FLib.OPENSSL_sk_free(signers);
    return state;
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
    // Starting at -1 searches from the first entry, so with several entries of one kind the first
    // is used.
    const int index = FLib.X509_NAME_get_index_by_NID(subject, nid, -1);
    if (index < 0) return {};
    unsigned char* utf8 = nullptr;
    const int length = FLib.ASN1_STRING_to_UTF8(
        &utf8, FLib.X509_NAME_ENTRY_get_data(FLib.X509_NAME_get_entry(subject, index)));
    if (length < 0 || !utf8) return {};
    std::string text(reinterpret_cast<const char*>(utf8), static_cast<size_t>(length));
    // The text was allocated by libcrypto and must go back through its allocator. OPENSSL_free is
    // a macro around this call, hence the file and line arguments.
    FLib.CRYPTO_free(utf8, __FILE__, __LINE__);
    return text;
  }

  const TLibCrypto& FLib;
  CMS_ContentInfo* FCms = nullptr;
  X509_STORE* FStore = nullptr;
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
    // A default result already has the state ssNone.
    if (tail.Appended.empty()) return {};
    // The span points into tail.Appended, so tail has to stay alive until Load has parsed it.
    const auto der = ParseSignatureBlock(tail.Appended);
    if (!der) return Invalid(kNoSignature);
    const TLibCrypto* lib = TLibCrypto::Load(trust.Library);
    if (!lib) return {.State = TSignatureState::ssUnverifiable, .Reason = kNoLibrary};
    TVerifier verifier(*lib);
    if (!verifier.Load(*der, trust)) return Invalid(kNoSignature);
    const TMappedPrefix content(file, tail.SignedLength);
    if (!verifier.Verify(content)) return Invalid(kChanged);
    const TSignatureState state = verifier.JudgeSigner();
    if (state == TSignatureState::ssInvalid) return Invalid(kChanged);
    return {.State = state, .Signer = verifier.SignerName()};
  } catch (const EPaktonError&) {
    // Reached, for example, when the file has no kind marker or TMappedPrefix refuses the signed
    // part, as both throw ESignatureError.
    return Invalid(kNoSignature);
  }
}

}  // namespace pakton
