/*
 * Saves and restores a job as a version-marked binary stream, and turns string lists into quoted
 * comma text and back. The file methods open a stream and hand it to the stream methods, which
 * pass the same stream on to the shared theme object between the job name and the target file.
 * Fields carry no tags, so reading and writing depend on one fixed order; the version mark decides
 * how wide the texts are and which fields exist.
 */
#include "documents/USDFJobEx.h"

#include <charconv>
#include <stdexcept>

#include "documents/DocumentIO.h"
#include "platform/TextFile.h"
#include "platform/Text.h"

namespace pakton {

namespace {

constexpr const char* kBadVersion = "Fehlerhafte Jobversion";
constexpr const char* kObsoleteTheme = "Thema nicht kompatibel zur neuen Version!";
constexpr const char* kDamagedJob = "Jobdatei ist beschädigt oder unvollständig!";
constexpr std::string_view kNoPassword = "NoPass";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The first version with the mail fields, the password and the last two flags.
constexpr int32_t kVersionMailFields = 259;
// The first version with wide strings.
constexpr int32_t kVersionWide = 260;

// The complete text must be a number that fits 32 bits: "3" gives 3, while "3x", an empty text and
// an overflowing number give 0.
int32_t ParseCloudUpload(const std::string& text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

const char* YesNo(bool value) { return value ? "y" : "n"; }

bool NeedsQuotes(std::string_view item) {
  if (item.empty()) return true;
  // The cast keeps UTF-8 bytes from 0x80 up out of the control range; where char is signed they
  // would be negative and compare as less than a blank.
  for (const char c : item)
    if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"') return true;
  return false;
}

// A quoted item up to its closing quote, doubled quotes made single; the rest is dropped.
std::string Unquote(std::string_view item) {
  std::string text;
  for (size_t i = 1; i < item.size(); ++i) {
    if (item[i] != '"') {
      text.push_back(item[i]);
    } else if (i + 1 < item.size() && item[i + 1] == '"') {
      text.push_back('"');
      ++i;
    } else {
      break;
    }
  }
  return text;
}

}  // namespace

TSDFJobEx::TSDFJobEx() : FTheme(std::make_shared<TSDFThemeEx>()) {}

void TSDFJobEx::SetTheme(std::shared_ptr<TSDFThemeEx> theme) {
  // ReadFromStream and WriteToStream use FTheme without testing it, so a null theme has to be
  // refused here.
  if (!theme) throw std::invalid_argument("A job needs a theme");
  FTheme = std::move(theme);
}

void TSDFJobEx::SetCompression(std::string_view value) {
  std::string lower(value);
  // Only ASCII letters are folded. "ZIP" is stored as "zip", and a value outside the three names,
  // such as "rar", becomes "none".
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  FCompression = lower == "zip" || lower == "cab" || lower == "lvp" ? lower : "none";
}

void TSDFJobEx::ReadFromFile(const std::filesystem::path& fileName) {
  TFileStream file(fileName, TFileMode::fmOpenRead);
  ReadFromStream(file);
}

void TSDFJobEx::ReadFromStream(TStream& stream) {
  TDocumentReader reader(stream);
  int32_t version = 0;
  try {
    version = reader.ReadInt32();
  } catch (const ETruncatedDocument&) {
    throw EJobExException(kDamagedJob);
  }
  if (version < kVersionOldest || version > kVersionCurrent) throw EJobExException(kBadVersion);

  const bool mailFields = version >= kVersionMailFields;
  auto text = [&] {
    return version >= kVersionWide ? reader.ReadWideString() : reader.ReadAnsiString();
  };
  // Versions before 261 carry no cloud value, so a job object that is read into again must not
  // keep its earlier one.
  FCloudUpload = 0;
  if (version == 258) {
    FPHPLocation.clear();
    FWebControlled = false;
  }
  // Old jobs carry themes that may no longer be readable; their other fields still count.
  bool themeFailed = false;
  try {
    FJobname = text();
    try {
      FTheme->ReadFromStream(stream);
    } catch (const EThemeExException&) {
      if (mailFields) throw;
      themeFailed = true;
    }
    FTargetFile = text();
    FCompression = text();
    FWerbeTextFile = text();
    FUserMessage = text();
    FFileToExecute = text();
    if (mailFields) {
      FPHPLocation = text();
      FWaveFile = text();
      FMailTo = text();
      FMailCC = text();
      FMailBCC = text();
      // The body comes before the subject here and in WriteToStream, although the class declares
      // them the other way round.
      FMailBody = text();
      FMailSubject = text();
      FPassword = text();
      if (FPassword == kNoPassword) FPassword.clear();
    }
    FMail = text() == "mail";
    FSavePathInfo = text() == "y";
    FIsInstaller = text() == "y";
    if (mailFields) {
      FSaveRelPath = text() == "y";
      FWebControlled = text() == "y";
    }
    if (version == kVersionCurrent) FCloudUpload = ParseCloudUpload(text());
    // The file list has no count or end mark: it is whatever remains in the stream, so it must
    // stay the last field.
    FFilesToProcess = SplitLines(DecodeTextFile(reader.ReadRest()));
  } catch (const ETruncatedDocument&) {
    // Running out of data after a failed theme is put down to the theme, so the error raised below
    // replaces the one for a damaged job.
    if (!themeFailed) throw EJobExException(kDamagedJob);
  }
  if (themeFailed) throw EJobExException(kObsoleteTheme);
}

void TSDFJobEx::WriteToFile(const std::filesystem::path& fileName) const {
  TFileStream file(fileName, TFileMode::fmCreate);
  WriteToStream(file);
}

void TSDFJobEx::WriteToStream(TStream& stream) const {
  // Built in memory first, so that a file receives the job in one write.
  TMemoryStream buffer;
  buffer.WriteInt32(kVersionCurrent);
  WriteWideString(buffer, FJobname);
  FTheme->WriteToStream(buffer);
  // The order must match the text() calls in ReadFromStream; a field added on one side only would
  // shift every text after it. An empty password is written as a marker word that reading turns
  // back into an empty one.
  for (const std::string_view text :
       {std::string_view(FTargetFile), std::string_view(FCompression), std::string_view(FWerbeTextFile),
        std::string_view(FUserMessage), std::string_view(FFileToExecute), std::string_view(FPHPLocation),
        std::string_view(FWaveFile), std::string_view(FMailTo), std::string_view(FMailCC),
        std::string_view(FMailBCC), std::string_view(FMailBody), std::string_view(FMailSubject),
        FPassword.empty() ? kNoPassword : std::string_view(FPassword),
        std::string_view(FMail ? "mail" : "none"), std::string_view(YesNo(FSavePathInfo)),
        std::string_view(YesNo(FIsInstaller)), std::string_view(YesNo(FSaveRelPath)),
        std::string_view(YesNo(FWebControlled))})
    WriteWideString(buffer, text);
  WriteWideString(buffer, std::to_string(FCloudUpload));
  buffer.WriteBytes(kUtf8Bom);
  for (const std::string& file : FFilesToProcess) {
    buffer.WriteBytes(file);
    buffer.WriteBytes("\r\n");
  }
  stream.WriteBytes(buffer.Data());
}

std::string ToCommaText(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& item = items[i];
    if (i > 0) text.push_back(',');
    if (!NeedsQuotes(item)) {
      text += item;
      continue;
    }
    text.push_back('"');
    for (const char c : item) {
      // An inner quote is doubled, so the item say "hi" becomes "say ""hi""".
      if (c == '"') text.push_back('"');
      text.push_back(c);
    }
    text.push_back('"');
  }
  return text;
}

std::vector<std::string> FromCommaText(std::string_view text) {
  std::vector<std::string> items;
  if (Trim(text).empty()) return items;
  size_t start = 0;
  bool quoted = false;
  // The loop runs one step past the last character, so the end of the text closes the final item
  // just as a comma does. From a,"b,c" it yields a and b,c; a trailing comma adds an empty item.
  for (size_t i = 0; i <= text.size(); ++i) {
    // A doubled quote flips the state twice and leaves it unchanged, so commas after it still
    // count as quoted.
    if (i < text.size() && text[i] == '"') quoted = !quoted;
    if (i < text.size() && (quoted || text[i] != ',')) continue;
    const std::string_view item = Trim(text.substr(start, i - start));
    items.push_back(item.starts_with('"') ? Unquote(item) : std::string(item));
    start = i + 1;
  }
  return items;
}

}  // namespace pakton
