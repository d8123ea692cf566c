#pragma once
// libcrypto's functions that the signature check needs, loaded at run time, so that a
// program checking signatures neither links libcrypto nor needs it for unsigned packages.

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace pakton {

struct TLibCrypto {
  decltype(&::BIO_new_mem_buf) BIO_new_mem_buf;
  decltype(&::BIO_free) BIO_free;
  decltype(&::BIO_new) BIO_new;
  decltype(&::BIO_f_buffer) BIO_f_buffer;
  decltype(&::BIO_push) BIO_push;
  decltype(&::BIO_free_all) BIO_free_all;
  decltype(&::d2i_CMS_bio) d2i_CMS_bio;
  decltype(&::CMS_verify) CMS_verify;
  decltype(&::CMS_get0_signers) CMS_get0_signers;
  decltype(&::CMS_ContentInfo_free) CMS_ContentInfo_free;
  decltype(&::OPENSSL_sk_num) OPENSSL_sk_num;
  decltype(&::OPENSSL_sk_value) OPENSSL_sk_value;
  decltype(&::OPENSSL_sk_free) OPENSSL_sk_free;
  decltype(&::X509_STORE_new) X509_STORE_new;
  decltype(&::X509_STORE_free) X509_STORE_free;
  decltype(&::X509_STORE_load_path) X509_STORE_load_path;
  decltype(&::X509_STORE_load_file) X509_STORE_load_file;
  decltype(&::X509_STORE_set_purpose) X509_STORE_set_purpose;
  decltype(&::X509_get_subject_name) X509_get_subject_name;
  decltype(&::X509_NAME_get_index_by_NID) X509_NAME_get_index_by_NID;
  decltype(&::X509_NAME_get_entry) X509_NAME_get_entry;
  decltype(&::X509_NAME_ENTRY_get_data) X509_NAME_ENTRY_get_data;
  decltype(&::ASN1_STRING_to_UTF8) ASN1_STRING_to_UTF8;
  decltype(&::CRYPTO_free) CRYPTO_free;
  decltype(&::ERR_clear_error) ERR_clear_error;
  decltype(&::CMS_get1_certs) CMS_get1_certs;
  decltype(&::X509_free) X509_free;
  decltype(&::X509_STORE_CTX_new) X509_STORE_CTX_new;
  decltype(&::X509_STORE_CTX_init) X509_STORE_CTX_init;
  decltype(&::X509_STORE_CTX_free) X509_STORE_CTX_free;
  decltype(&::X509_STORE_CTX_get_error) X509_STORE_CTX_get_error;
  decltype(&::X509_verify_cert) X509_verify_cert;

  // The library of that name with every function found, or nullptr; loaded once per name
  // and kept for the program's life.
  static const TLibCrypto* Load(const char* library);
};

}  // namespace pakton
