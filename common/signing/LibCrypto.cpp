/*
 * Fills a table of libcrypto function pointers from a library named at run time. Load looks the
 * name up in a process-wide cache under a mutex and calls Open the first time; Open uses Bind for
 * each function and gives back a full table or nothing, so callers need to test only the returned
 * pointer.
 */
#include "LibCrypto.h"

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace pakton {

namespace {

template <class TFunction>
bool Bind(void* handle, const char* name, TFunction& function) {
  function = reinterpret_cast<TFunction>(::dlsym(handle, name));
  return function != nullptr;
}

std::unique_ptr<TLibCrypto> Open(const char* library) {
  // RTLD_NOW reports unresolved references here, not at a first call; RTLD_LOCAL keeps the symbols
  // out of later libraries' lookups.
  void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  auto lib = std::make_unique<TLibCrypto>();
#define PAKTON_BIND(name) Bind(handle, #name, lib->name)
  const bool complete =
      PAKTON_BIND(BIO_new_mem_buf) && PAKTON_BIND(BIO_free) && PAKTON_BIND(BIO_new) &&
      PAKTON_BIND(BIO_f_buffer) && PAKTON_BIND(BIO_push) && PAKTON_BIND(BIO_free_all) && PAKTON_BIND(d2i_CMS_bio) &&
      PAKTON_BIND(CMS_verify) && PAKTON_BIND(CMS_get0_signers) && PAKTON_BIND(CMS_ContentInfo_free) &&
      PAKTON_BIND(OPENSSL_sk_num) && PAKTON_BIND(OPENSSL_sk_value) && PAKTON_BIND(OPENSSL_sk_free) &&
      PAKTON_BIND(X509_STORE_new) && PAKTON_BIND(X509_STORE_free) && PAKTON_BIND(X509_STORE_load_path) &&
      PAKTON_BIND(X509_STORE_load_file) && PAKTON_BIND(X509_STORE_set_purpose) &&
      PAKTON_BIND(X509_get_subject_name) && PAKTON_BIND(X509_NAME_get_index_by_NID) &&
      PAKTON_BIND(X509_NAME_get_entry) && PAKTON_BIND(X509_NAME_ENTRY_get_data) &&
      PAKTON_BIND(ASN1_STRING_to_UTF8) && PAKTON_BIND(CRYPTO_free) && PAKTON_BIND(ERR_clear_error) &&
      PAKTON_BIND(CMS_get1_certs) && PAKTON_BIND(X509_free) &&
      PAKTON_BIND(X509_STORE_CTX_new) && PAKTON_BIND(X509_STORE_CTX_init) && PAKTON_BIND(X509_STORE_CTX_free) &&
      PAKTON_BIND(X509_STORE_CTX_get_error) && PAKTON_BIND(X509_verify_cert);
#undef PAKTON_BIND
  if (!complete) {
    ::dlclose(handle);
    return nullptr;
  }
  // The handle is not stored, so a complete library stays loaded and its pointers stay valid.
  return lib;
}

}  // namespace

const TLibCrypto* TLibCrypto::Load(const char* library) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<TLibCrypto>> loaded;
  const std::scoped_lock guard(lock);
  auto [entry, added] = loaded.try_emplace(library);
  // A failed load stays in the map as nullptr, so the same name is not tried again.
  if (added) entry->second = Open(library);
  return entry->second.get();
}

}  // namespace pakton
