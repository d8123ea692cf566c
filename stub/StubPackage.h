#pragma once
// What the stub needs from the package that follows it: the clear sections read at start-up
// and the password-protected operations run when the recipient presses OK.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "package/ReplyBuilder.h"
#include "platform/Bytes.h"
#include "platform/SecretBytes.h"
#include "signing/SignatureCheck.h"

namespace pakton {

// Everything that can be read without the password.
struct TPackageSections {
  bool IsInstaller = false;   // kind marker 929863
  bool IsPro = false;         // kind marker 176543
  bool IsPHP = false;         // web marker 564897
  int64_t EndPart = 0;        // bytes appended after the kind marker
  std::string PHPLocation;
  std::string Question;
  std::string Url;
  std::string UrlText;
  std::string InfoText;       // RTF; empty when the package has none
  TBytes Logo;                // Windows bitmap; empty when none
  TBytes Wave;                // WAVE voice note; empty when none
  bool HasEncryptedMessage = false;
  bool HasKeyTable = true;    // the key table has a TABLE element; without one nothing opens it
};

struct TStubExtractEvents {
  std::function<void(const std::string& fileName)> OnDecryptStart;
  std::function<void(const std::string& fileName)> OnInflateStart;
  std::function<void(int percent)> OnProgress;
  std::function<bool()> IsCancelled;  // read between records
};

// A file whose name the system cannot hold, written under a changed name.
struct TRenamedFile {
  std::string StoredName;
  std::string WrittenName;
};

struct TStubExtractResult {
  std::filesystem::path StartFile;  // the last record with the start flag
  int64_t ExtractedSize = 0;        // encrypted bytes of the extracted records
  bool Cancelled = false;
  std::vector<TRenamedFile> Renamed;
};

class TStubPackage {
public:
  virtual ~TStubPackage() = default;
  // The master key the password opens, or nullopt; throws when the key table is damaged.
  // between runs after each key-table entry tried; an exception from it stops the search.
  virtual std::optional<TSecretBytes> FindMasterKey(std::string_view password,
                                                    const std::function<void()>& between) = 0;
  // Throws on damaged data or a write failure; files written so far stay.
  virtual TStubExtractResult ExtractRecords(std::span<const uint8_t> masterKey,
                                        const std::filesystem::path& folder,
                                        const TStubExtractEvents& events) = 0;
  // The confidential message as RTF text; empty when the package has none.
  virtual std::string DecryptMessage(std::span<const uint8_t> masterKey) = 0;

  // The signature appended after the package, checked against the machine's trusted
  // certificates.
  virtual TSignatureCheck CheckSignature() = 0;

  // The file the package was read from.
  virtual std::filesystem::path FileName() const = 0;
  // Creates target (replacing a file of that name) with a reply package of files under
  // the package's master key. Throws when target cannot be written.
  virtual TReplyResult MakeReply(std::span<const uint8_t> masterKey, const std::vector<std::filesystem::path>& files,
                                 const std::filesystem::path& target, TReplyForm form,
                                 const TReplyEvents& events) = 0;
};

}  // namespace pakton
