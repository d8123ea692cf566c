/*
 * Translates a job's stored values into a TAppliedJob and picks the wizard page to open
 * afterwards. PlanJob lets the helpers settle theme and files, then copies or checks the remaining
 * fields; a value that fails its check falls back to an empty or default one instead of raising an
 * error. Files are looked up through the context's FileExists, which is called without a test and
 * so must be set. FastJumpPage works on page indexes alone and does not need the plan.
 */
#include "creator/JobApply.h"

#include <algorithm>

#include "creator/WizardPages.h"
#include "platform/Text.h"

namespace pakton {

namespace {

constexpr int kCloudChoices = 5;  // none, Dropbox, Google Drive, OneDrive, HiDrive

bool IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::ranges::none_of(name, [](char c) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
    // pass for a control character.
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < ' ';
  });
}

void PlanFiles(const TSDFJobEx& job, const TJobApplyContext& context, TAppliedJob& plan) {
  for (const std::string& file : job.FilesToProcess()) {
    // Only files that exist are checked for repeats, by exact text, and keep their first place: a,
    // b, a with b gone gives Files a and Missing b.
    if (!context.FileExists(file)) plan.Missing.push_back(file);
    else if (std::ranges::find(plan.Files, file) == plan.Files.end()) plan.Files.push_back(file);
  }
  // A marked file belongs to the job's files; an installer needs a marked file.
  const auto& files = job.FilesToProcess();
  if (std::ranges::find(files, job.FileToExecute()) != files.end()) {
    plan.FileToExecute = job.FileToExecute();
    plan.IsInstaller = job.IsInstaller();
  }
}

// An existing imposed theme wins even over a damaged job; if its file is gone, the job's own theme
// applies. With neither, the source stays jtNone. Theme() is dereferenced only for a job that is
// not invalid, so such a job must have one.
void PlanTheme(const TSDFJobEx& job, bool invalid, const TJobApplyContext& context, TAppliedJob& plan) {
  if (context.ImposedTheme && context.FileExists(context.ImposedTheme->string())) {
    plan.ThemeSource = TJobThemeSource::jtImposed;
    plan.ThemeFile = context.ImposedTheme->string();
  } else if (!invalid) {
    plan.ThemeSource = TJobThemeSource::jtJob;
    plan.ThemeFile = JobThemeFile(context.ThemesFolder, job.Theme()->ThemeName());
  }
}

}  // namespace

std::string JobThemeFile(const std::filesystem::path& themesFolder, const std::string& themeName) {
  if (!IsPlainName(themeName)) return {};
  return (themesFolder / (themeName + ".tsd")).string();
}

// Letter case is ignored, and any other text, the empty one included, means ofExe. So the "none"
// from CompressionOf comes back as ofExe.
TOutputForm OutputFormOf(const std::string& compression) {
  const std::string kind = AsciiLower(compression);
  if (kind == "zip") return TOutputForm::ofZip;
  if (kind == "cab") return TOutputForm::ofCab;
  if (kind == "lvp") return TOutputForm::ofViewer;
  return TOutputForm::ofExe;
}

std::string CompressionOf(TOutputForm form) {
  switch (form) {
    case TOutputForm::ofZip: return "zip";
    case TOutputForm::ofCab: return "cab";
    case TOutputForm::ofViewer: return "lvp";
    case TOutputForm::ofExe: break;
  }
  return "none";
}

TAppliedJob PlanJob(const TSDFJobEx& job, bool invalid, const TJobApplyContext& context) {
  TAppliedJob plan;
  PlanTheme(job, invalid, context, plan);
  plan.Target = job.TargetFile();
  PlanFiles(job, context, plan);
  plan.Output = OutputFormOf(job.Compression());
  plan.Mail = job.Mail();
  plan.SavePathInfo = job.SavePathInfo();
  plan.RelativePaths = job.SaveRelPath();
  plan.Passwords = SplitJobPassword(job.Password());
  if (!job.WerbeTextFile().empty() && context.FileExists(job.WerbeTextFile())) plan.InfoTextFile = job.WerbeTextFile();
  plan.Question = job.UserMessage();
  // Five choices leave 0 to 4 as valid; -1 or 5 becomes 0.
  plan.CloudUpload = job.CloudUpload() >= 0 && job.CloudUpload() < kCloudChoices ? job.CloudUpload() : 0;
  plan.WaveFile = job.WaveFile();
  plan.WaveExists = !plan.WaveFile.empty() && context.FileExists(plan.WaveFile);
  plan.Caption = "Velmora Pakton " + context.ProgramVersion + " -->>Job: " + job.Jobname();
  return plan;
}

std::string MissingFilesText(const std::vector<std::string>& missing) {
  std::string text;
  for (const std::string& file : missing) text += (text.empty() ? "" : ", ") + file;
  return text;
}

// With furthest below 1 the start is page 0 whatever the setting, even for setting 0. For settings
// from 2 up the start is at most furthest - 1, so the extra step never passes furthest: setting 3
// with furthest 2 starts at min(3, 1) = 1 and leads to 2 if page 1 is complete. From wsFinish on,
// complete is not asked and no step is added.
int FastJumpPage(int setting, int furthest, int current, const std::function<bool(int page)>& complete) {
  int start = 0;
  if (furthest >= 1) {
    switch (setting) {
      case 0: return current;
      case 1: start = wsFileSelect; break;
      case 2: start = std::min(2, furthest - 1); break;
      case 3: start = std::min(3, furthest - 1); break;
      default: start = furthest - 1; break;
    }
  }
  return start < wsFinish && complete(start) ? start + 1 : start;
}

}  // namespace pakton
