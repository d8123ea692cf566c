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
#include "platform/Stream.h"

namespace pakton {

// Failed validation; the message joins every failed test with CR LF.
class ESelfdecryptorError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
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

  // Validates and writes one package. Returns normally on success and on cancel (the
  // output is then deleted); throws ESelfdecryptorError when validation fails; any other
  // failure propagates and leaves the partly written output on disk.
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
  std::string Password;  // no effect: the key table is made from PasswordList
  std::string FilesNotToCompress;  // masks separated by blanks
  bool UseNotToCompressList = false;
  std::string StartAfterInstall;
  bool IsInstaller = false;
  std::string MessageToEncrypt;  // RTF text
  std::vector<std::string> PasswordList;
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

  bool IsWebControlled = false;  // web marker 564897; requires PHPLocation

private:
  std::string ValidationMessages();
  void WritePackage();
  void EndRun();
  bool Announce(const std::string& action);
  void WriteExtractor();
  bool WriteFileRecords();
  void WriteAttachment(const std::string& fileName);
  void WriteEncryptedMessage();
  void FireError(const std::string& error);

  bool FbCancel = false;
  std::unique_ptr<TFileStream> FStrmOutFile;
  std::unique_ptr<TBufferedWriter> FOutput;  // buffers the writes to FStrmOutFile
  std::string FOutputFileName;
  int64_t FExtractorSize = 0;
  TBytes FMasterPassword;
  std::vector<std::string> FStripedSourceFiles;
  std::string FPasswordTable;
  TSUPasswordGenerator FGenerator;
};

}  // namespace pakton
