/*
 * Answers the signature check on Windows by asking WinVerifyTrust about the whole file and
 * translating its result code. CheckPackageSignature calls VerifyFile first; for a trusted or
 * merely untrusted chain it then opens the file again through SignerName, because the verdict does
 * not carry the name. Any other code becomes ssInvalid with the text from ErrorText, so ssNone and
 * ssUnverifiable do not occur here.
 */
#include "SignatureCheck.h"

#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/PathText.h"

// On Windows the package carries an Authenticode signature, checked by the system's trust
// verification against the machine's certificate stores.

namespace pakton {

namespace {

// Goes through a path only to reuse its conversion from wide text to UTF-8.
std::string Utf8(const std::wstring& text) { return PathToUtf8(std::filesystem::path(text)); }

// The system's text for an error code, without the closing line break.
std::string ErrorText(LONG code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
  // pointer, so LocalFree must release it. IGNORE_INSERTS leaves placeholders such as %1 alone, as
  // no arguments are passed.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer ? buffer : L"", length);
  ::LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  if (!text.empty()) return Utf8(text);
  // Trust codes are HRESULTs, known by their hexadecimal form.
  char number[16];
  // The code 0x800B0100 gives "0x800B0100": ten characters and the terminator, which fit into the
  // 16.
  std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(code));
  return std::string("Error ") + number;
}

LONG VerifyFile(const std::filesystem::path& file) {
  WINTRUST_FILE_INFO fileInfo{};
  fileInfo.cbStruct = sizeof fileInfo;
  fileInfo.pcwszFilePath = file.c_str();
  WINTRUST_DATA data{};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &fileInfo;
  // VERIFY leaves state data behind a handle in data, so the second call has to pass the same
  // structure with CLOSE to release it. The verdict is kept from the first call.
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  // INVALID_HANDLE_VALUE as the window tells the system that no user is there to answer.
  const LONG result = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return result;
}

// The simple display name of the certificate that signed the file; empty when none is found.
std::string SignerName(const std::filesystem::path& file) {
  HCERTSTORE store = nullptr;
  HCRYPTMSG message = nullptr;
  if (!::CryptQueryObject(CERT_QUERY_OBJECT_FILE, file.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                          CERT_QUERY_FORMAT_FLAG_BINARY, 0, nullptr, nullptr, nullptr, &store, &message, nullptr))
    return {};
  std::string name;
  DWORD size = 0;
  // The first call only asks for the size, the second fills the buffer. The signer structure then
  // points into that buffer, which must outlive the certificate search.
  if (::CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size) && size > 0) {
    std::vector<BYTE> buffer(size);
    if (::CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, 0, buffer.data(), &size)) {
      const auto* signer = reinterpret_cast<const CMSG_SIGNER_INFO*>(buffer.data());
      CERT_INFO wanted{};
      wanted.Issuer = signer->Issuer;
      wanted.SerialNumber = signer->SerialNumber;
      // CERT_FIND_SUBJECT_CERT compares issuer and serial number only, so the other fields of
      // wanted can stay zero.
      if (PCCERT_CONTEXT certificate = ::CertFindCertificateInStore(
              store, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, CERT_FIND_SUBJECT_CERT, &wanted, nullptr)) {
        wchar_t text[512];
        // The returned length counts the terminating null, so 1 means an empty name.
        if (::CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, text, 512) > 1)
          name = Utf8(text);
        ::CertFreeCertificateContext(certificate);
      }
    }
  }
  ::CryptMsgClose(message);
  ::CertCloseStore(store, 0);
  return name;
}

}  // namespace

TTrustSources TTrustSources::System() { return {}; }

// The trust sources have no effect here, as the machine's certificate stores decide.
TSignatureCheck CheckPackageSignature(const std::filesystem::path& package, const TTrustSources&) {
  const LONG result = VerifyFile(package);
  if (result == ERROR_SUCCESS) return {.State = TSignatureState::ssTrusted, .Signer = SignerName(package)};
  if (result == CERT_E_UNTRUSTEDROOT || result == CERT_E_CHAINING || result == CERT_E_UNTRUSTEDTESTROOT)
    return {.State = TSignatureState::ssUntrusted, .Signer = SignerName(package)};
  return {.State = TSignatureState::ssInvalid, .Reason = ErrorText(result)};
}

}  // namespace pakton
