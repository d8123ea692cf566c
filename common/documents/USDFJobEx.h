#pragma once
// A job: everything needed to make a package again without asking (files, theme, output,
// texts, mail settings and, when the user wants it, the password). Job files (".jsd") start
// with an Int32 version mark; version 261 is written, 257 to 261 are read.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "documents/USDFThemeEx.h"
#include "platform/Errors.h"
#include "platform/Stream.h"

namespace pakton {

class EJobExException : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

class TSDFJobEx {
public:
  static constexpr int32_t kVersionCurrent = 261;
  static constexpr int32_t kVersionOldest = 257;

  // "unbenannt", compression "none", an empty file list and a new theme.
  TSDFJobEx();

  // Reads a job, replacing the fields that the file's version carries; fields are stored as
  // they are read. Raises EJobExException for an unknown version ("Fehlerhafte Jobversion"),
  // a damaged or truncated file, and, after reading everything else, for a bad theme inside
  // a version 257 or 258 job; from version 259 on a bad theme raises its EThemeExException
  // at once. File errors propagate as EStreamError.
  void ReadFromFile(const std::filesystem::path& fileName);
  void ReadFromStream(TStream& stream);
  void WriteToFile(const std::filesystem::path& fileName) const;
  void WriteToStream(TStream& stream) const;

  const std::string& Jobname() const { return FJobname; }
  void SetJobname(std::string value) { FJobname = std::move(value); }

  // Shared with the caller: reading a job fills this very object and writing takes it.
  const std::shared_ptr<TSDFThemeEx>& Theme() const { return FTheme; }
  void SetTheme(std::shared_ptr<TSDFThemeEx> theme);

  const std::string& TargetFile() const { return FTargetFile; }
  void SetTargetFile(std::string value) { FTargetFile = std::move(value); }
  // "zip", "cab", "lvp" or "none"; setting it normalises the value (reading does not).
  const std::string& Compression() const { return FCompression; }
  void SetCompression(std::string_view value);
  const std::string& WerbeTextFile() const { return FWerbeTextFile; }
  void SetWerbeTextFile(std::string value) { FWerbeTextFile = std::move(value); }
  const std::string& UserMessage() const { return FUserMessage; }
  void SetUserMessage(std::string value) { FUserMessage = std::move(value); }
  const std::string& FileToExecute() const { return FFileToExecute; }
  void SetFileToExecute(std::string value) { FFileToExecute = std::move(value); }
  const std::string& PHPLocation() const { return FPHPLocation; }
  void SetPHPLocation(std::string value) { FPHPLocation = std::move(value); }
  const std::string& WaveFile() const { return FWaveFile; }
  void SetWaveFile(std::string value) { FWaveFile = std::move(value); }
  const std::string& MailTo() const { return FMailTo; }
  void SetMailTo(std::string value) { FMailTo = std::move(value); }
  const std::string& MailCC() const { return FMailCC; }
  void SetMailCC(std::string value) { FMailCC = std::move(value); }
  const std::string& MailBCC() const { return FMailBCC; }
  void SetMailBCC(std::string value) { FMailBCC = std::move(value); }
  const std::string& MailSubject() const { return FMailSubject; }
  void SetMailSubject(std::string value) { FMailSubject = std::move(value); }
  const std::string& MailBody() const { return FMailBody; }
  void SetMailBody(std::string value) { FMailBody = std::move(value); }
  // Empty when the job carries no password.
  const std::string& Password() const { return FPassword; }
  void SetPassword(std::string value) { FPassword = std::move(value); }

  bool Mail() const { return FMail; }
  void SetMail(bool value) { FMail = value; }
  bool SavePathInfo() const { return FSavePathInfo; }
  void SetSavePathInfo(bool value) { FSavePathInfo = value; }
  bool SaveRelPath() const { return FSaveRelPath; }
  void SetSaveRelPath(bool value) { FSaveRelPath = value; }
  bool IsInstaller() const { return FIsInstaller; }
  void SetIsInstaller(bool value) { FIsInstaller = value; }
  bool WebControlled() const { return FWebControlled; }
  void SetWebControlled(bool value) { FWebControlled = value; }
  // 0 none, 1 Dropbox, 2 Google Drive, 3 OneDrive, 4 HiDrive.
  int32_t CloudUpload() const { return FCloudUpload; }
  void SetCloudUpload(int32_t value) { FCloudUpload = value; }

  const std::vector<std::string>& FilesToProcess() const { return FFilesToProcess; }
  void SetFilesToProcess(std::vector<std::string> files) { FFilesToProcess = std::move(files); }

private:
  std::string FJobname = "unbenannt";
  std::shared_ptr<TSDFThemeEx> FTheme;
  std::string FTargetFile;
  std::string FCompression = "none";
  std::string FWerbeTextFile;
  std::string FUserMessage;
  std::string FFileToExecute;
  std::string FPHPLocation;
  std::string FWaveFile;
  std::string FMailTo;
  std::string FMailCC;
  std::string FMailBCC;
  std::string FMailSubject;
  std::string FMailBody;
  std::string FPassword;
  bool FMail = false;
  bool FSavePathInfo = false;
  bool FSaveRelPath = false;
  bool FIsInstaller = false;
  bool FWebControlled = false;
  int32_t FCloudUpload = 0;
  std::vector<std::string> FFilesToProcess;
};

// A password list as one comma-separated text: items that contain a blank, a control
// character, a comma or a double quote (and empty items) are enclosed in double quotes,
// inner double quotes doubled.
std::string ToCommaText(const std::vector<std::string>& items);
// The reverse: items separated by commas outside quotes, blanks around them dropped, quoted
// items unquoted. An empty text is an empty list.
std::vector<std::string> FromCommaText(std::string_view text);

}  // namespace pakton
