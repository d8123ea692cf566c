/*
 * Takes the wizard's state into a job and writes that job to disk. JobSaveInputsOf gathers the
 * values of the pages, FillJob copies them into the job and WriteJobFile stores the result.
 * JobSaveInputsOf leaves WerbeTextFile empty, so a caller with an info text has to set it before
 * FillJob, which otherwise clears the job's entry.
 */
#include "creator/JobSave.h"

#include <sys/stat.h>

#include <ctime>

#include "creator/JobApply.h"
#include "creator/JobPasswords.h"
#include "platform/Files.h"
#include "platform/Stream.h"
#include "platform/Text.h"

namespace pakton {

TJobSaveInputs JobSaveInputsOf(const TPackageCreationInputs& pages, bool includePassword) {
  TJobSaveInputs inputs;
  inputs.Theme = std::make_shared<TSDFThemeEx>(pages.Theme);
  inputs.Files = pages.SourceFiles;
  inputs.Target = pages.Target.string();
  inputs.Output = pages.Output;
  inputs.Mail = pages.Mail.has_value();
  if (pages.Mail) inputs.MailFields = *pages.Mail;
  inputs.Question = pages.Question;
  // Without a marked file Execute stays unset, which FillJob takes as a sign to leave the job's
  // marking alone.
  if (!pages.StartAfterInstall.empty()) inputs.Execute = TJobExecuteMark{pages.StartAfterInstall, pages.IsInstaller};
  inputs.SavePathInfo = pages.SavePathInfo;
  inputs.RelativePaths = pages.RelativePaths;
  inputs.IncludePassword = includePassword;
  // Just one of the two is filled, as JobPasswordText prefers a non-empty list to the single
  // password. No passwords leave both empty.
  if (pages.Passwords.size() == 1) inputs.Password = std::string(pages.Passwords.front().View());
  else
    for (const TSecretString& password : pages.Passwords) inputs.PasswordList.emplace_back(password.View());
  inputs.WaveFile = pages.WaveFile;
  inputs.CloudUpload = static_cast<int>(pages.Cloud);
  return inputs;
}

std::string JobNameOf(const std::string& answer) { return answer.empty() ? kUnnamedJob : answer; }

void FillJob(TSDFJobEx& job, const std::string& name, const TJobSaveInputs& inputs) {
  job.SetJobname(JobNameOf(name));
  job.SetSavePathInfo(inputs.SavePathInfo);
  job.SetSaveRelPath(inputs.RelativePaths);
  // Set even when no password is included: the text is then empty and clears one the job held
  // before.
  job.SetPassword(JobPasswordText(inputs.IncludePassword, inputs.Password, inputs.PasswordList));
  // A null theme leaves the job's present one in place.
  if (inputs.Theme) job.SetTheme(inputs.Theme);
  job.SetFilesToProcess(inputs.Files);
  job.SetTargetFile(inputs.Target);
  job.SetCompression(CompressionOf(inputs.Output));
  job.SetMail(inputs.Mail);
  job.SetMailTo(inputs.MailFields.To);
  job.SetMailCC(inputs.MailFields.Cc);
  job.SetMailBCC(inputs.MailFields.Bcc);
  job.SetMailSubject(inputs.MailFields.Subject);
  job.SetMailBody(inputs.MailFields.Body);
  job.SetUserMessage(inputs.Question);
  job.SetWaveFile(inputs.WaveFile);
  // Reset on each save, whatever the job held before.
  job.SetWebControlled(false);
  job.SetPHPLocation({});
  job.SetCloudUpload(inputs.CloudUpload);
  job.SetWerbeTextFile(inputs.WerbeTextFile);
  if (inputs.Execute) {
    job.SetFileToExecute(inputs.Execute->File);
    job.SetIsInstaller(inputs.Execute->IsInstaller);
  }
}

std::filesystem::path JobInfoTextFile(const std::filesystem::path& userDataFolder,
                                      const std::filesystem::path& jobFile,
                                      std::chrono::system_clock::time_point now) {
  const std::time_t time = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  ::localtime_r(&time, &local);
  // Twelve digits and the terminator need 13 bytes. A job "Angebot.x" saved at 14:07:09 local time
  // gets a name that starts with "Angebot" and ends in "140709.rtf"; a second save within the same
  // second gets the same name.
  char stamp[16];
  std::strftime(stamp, sizeof stamp, "%y%m%d%H%M%S", &local);
  return userDataFolder / (jobFile.stem().string() + stamp + ".rtf");
}

void WriteJobFile(const TSDFJobEx& job, const std::filesystem::path& file) {
  // The job is serialized in memory first, so a failure there leaves the file on disk untouched.
  TMemoryStream buffer;
  job.WriteToStream(buffer);
  const bool secret = !job.Password().empty();
  // The replacement keeps an existing file's mode, so a password makes the old file private first.
  if (secret) ::chmod(file.c_str(), 0600);
  // The mode given here counts for a new file, for which the chmod above fails unnoticed. Without
  // a password an existing file keeps its mode, so one that was 0600 stays private.
  ReplaceWholeFile(file, buffer.Data(), secret ? 0600 : 0644);
}

}  // namespace pakton
