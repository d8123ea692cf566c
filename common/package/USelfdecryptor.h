#pragma once
// TSelfdecryptor: makes one package from its properties in one forward pass: the stub,
// the file records, the clear sections, the layout block and the two markers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "passwords/SUPasswords.h"
#include "documents/UlayoutEx.h"
#include "package/BufferedStreams.h"
#include "platform/Bytes.h"
#include "platform/Errors.h"
#include "platform/SecretBytes.h"
#include "platform/Stream.h"
#include "platform/TempFiles.h"

namespace pakton {

// Failed validation; the message joins every failed test with CR LF.
class ESelfdecryptorError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

// The run was cancelled; nothing was written in the target's place.
class EPackageCancelled : public EPaktonError {
public:
  EPackageCancelled() : EPaktonError("Abgebrochen") {}
};

// The maker's address, which both creators replace before writing.
inline constexpr const char* kMakerURL = "https://www.velmora.example/pakton";

class TSelfdecryptor {
public:
  using TFileCompressProgress = std::function<void(TSelfdecryptor& Sender, int PercentDone)>;
  using TFileEncryptProgress = std::function<void(TSelfdecryptor& Sender, int PercentDone)>;
  using TCalculatePasswordTable = std::function<void(TSelfdecryptor& Sender, int PercentDone)>;
  using TCurrentAction =
      std::function<void(TSelfdecryptor& Sender, const std::string& CurrentAction, bool& cancel)>;
  using TNewFileEvent = std::function<void(TSelfdecryptor& Sender, int FilesToProcess, int FilesProcessed,
                                           const std::string& FileName, bool& cancel)>;
  using TError = std::function<void(TSelfdecryptor& Sender, const std::string& error)>;
  using TNotifyEvent = std::function<void(TSelfdecryptor& Sender)>;

  TSelfdecryptor();
  ~TSelfdecryptor();
  TSelfdecryptor(const TSelfdecryptor&) = delete;
  TSelfdecryptor& operator=(const TSelfdecryptor&) = delete;

  // Validates and writes one package under a temporary name in the target folder and renames
  // it into place when complete. Returns only then; throws ESelfdecryptorError when validation
  // fails, EPackageCancelled on cancel and any other failure as it comes; on every failure the
  // temporary file is gone and a file already of the target's name is untouched.
  void ProcessFiles();

  std::string Extractor;  // the stub program copied to the front
  std::string TargetPath;  // folder of the package; created if missing
  std::string TargetFileName;
  std::vector<std::string> SourceFiles;  // full paths, in package order
  std::string RichTextFile;  // info text (RTF); must exist
  std::string LogoFile;  // Windows bitmap; may be missing
  std::string WaveFile;  // voice note; may be missing
  std::string UserMessage;  // question the recipient must accept
  std::string URL = kMakerURL;
  std::string URLText = std::string(">>> ") + kMakerURL + " <<<";
  bool SavePathInfo = false;
  bool SaveRelPath = false;
  TSecretString Password;  // no effect: the key table is made from PasswordList
  std::string FilesNotToCompress;  // masks separated by blanks
  bool UseNotToCompressList = false;
  std::string StartAfterInstall;
  bool IsInstaller = false;
  TSecretString MessageToEncrypt;  // RTF text
  TSecretStrings PasswordList;
  std::string PHPLocation;
  TSDFLayoutEx SDFLayout{};
  TFileCompressProgress OnFileCompress;
  TFileEncryptProgress OnFileEncrypt;
  TCurrentAction OnCurrentAction;
  TNewFileEvent OnNewFile;
  TError OnError;
  TNotifyEvent OnFileDone;
  TNotifyEvent OnStartProcessing;
  TCalculatePasswordTable OnCalculatePasswordTable;
  // Takes every write of the package before its buffer when set; tests put a failing stream here.
  std::function<std::unique_ptr<TStream>(TStream& output)> OutputFilter;

  bool IsWebControlled = false;  // web marker 564897; requires PHPLocation

private:
  std::string ValidationMessages();
  void OpenOutput();
  void WritePackage();
  void CommitOutput();
  void EndRun();
  TStream& Out() { return FFiltered ? *FFiltered : *FOutput; }
  bool Announce(const std::string& action);
  void WriteExtractor();
  bool WriteFileRecords();
  void WriteAttachment(const std::string& fileName);
  void WriteEncryptedMessage();
  void FireError(const std::string& error);

  bool FbCancel = false;
  std::unique_ptr<TTempFile> FTemporary;  // the package until it is complete
  std::unique_ptr<TFileStream> FStrmOutFile;
  std::unique_ptr<TBufferedWriter> FOutput;  // buffers the writes to FStrmOutFile
  std::unique_ptr<TStream> FFiltered;  // from OutputFilter, in front of FOutput
  std::string FOutputFileName;
  int64_t FExtractorSize = 0;
  TSecretBytes FMasterPassword;
  std::vector<std::string> FStripedSourceFiles;
  std::string FPasswordTable;
  TSUPasswordGenerator FGenerator;
};

}  // namespace pakton
