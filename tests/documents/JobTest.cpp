/*
 * Checks how jobs are written to and read from their binary form: a version number, the job name,
 * the embedded theme, a run of text fields and last the list of files. Small helpers pass bytes
 * through a memory stream, so tests can compare or alter the raw form. Version 261 is written by
 * the job itself, while 257 to 260 are put together by hand, since they differ in text encoding
 * and in the fields they carry. Broken input is checked both for the error and for what the job
 * holds afterwards.
 */
#include <gtest/gtest.h>

#include "FormatBytes.h"
#include "TestSupport.h"
#include "documents/USDFJobEx.h"

namespace pakton {
namespace {

using test::Int32LE;
using test::Narrow;
using test::Wide;

std::string ThemeBytes(const TSDFThemeEx& theme) {
  TMemoryStream stream;
  theme.WriteToStream(stream);
  return stream.Data();
}

std::string Written(const TSDFJobEx& job) {
  TMemoryStream stream;
  job.WriteToStream(stream);
  return stream.Data();
}

TSDFJobEx Read(const std::string& bytes) {
  TSDFJobEx job;
  TMemoryStream stream(bytes);
  job.ReadFromStream(stream);
  return job;
}

// Returns the message of an expected error, or "no error" when reading succeeds; an exception of
// another type passes through and fails the test. The job comes by reference so that the caller
// can check what was read before the throw.
template <class TError>
std::string ErrorOf(TSDFJobEx& job, const std::string& bytes) {
  TMemoryStream stream(bytes);
  try {
    job.ReadFromStream(stream);
  } catch (const TError& e) {
    return e.what();
  }
  return "no error";
}

TEST(Job, NewJobWritesItsDefaultFieldsInOrder) {
  const TSDFJobEx job;
  const std::string bytes = Written(job);
  std::string expected = Int32LE(261) + Wide("unbenannt") + ThemeBytes(TSDFThemeEx());
  // Unset values are written as words: an empty password as "NoPass", no mail as "none", a false
  // flag as "n". The file list has no count; it begins with the UTF-8 mark and, being empty here,
  // ends there.
  for (const char* field : {"", "none", "", "", "", "", "", "", "", "", "", "", "NoPass", "none", "n", "n", "n", "n",
                            "0"})
    expected += Wide(field);
  EXPECT_EQ(bytes, expected + "\xEF\xBB\xBF");

  const TSDFJobEx back = Read(bytes);
  EXPECT_EQ(back.Jobname(), "unbenannt");
  EXPECT_EQ(back.Compression(), "none");
  EXPECT_EQ(back.Password(), "");
  EXPECT_FALSE(back.Mail());
  EXPECT_EQ(back.CloudUpload(), 0);
  EXPECT_TRUE(back.FilesToProcess().empty());
  EXPECT_EQ(Written(back), bytes);
}

// The values differ from a new job's, so a field lost on the way shows up. Non-ASCII letters, a
// line break, quotes and a comma test that text passes through unchanged.
TSDFJobEx FullJob() {
  TSDFJobEx job;
  job.SetJobname("Verträge 2017");
  job.Theme()->SetThemeName("Wald");
  job.Theme()->Layout().btnOKTop = 77;
  job.SetTargetFile("/home/ann/Paket.exe");
  job.SetCompression("cab");
  job.SetWerbeTextFile("/home/ann/.config/info.rtf");
  job.SetUserMessage("Bitte bestätigen");
  job.SetFileToExecute("setup.sh");
  job.SetPHPLocation("https://example.org/c.php");
  job.SetWaveFile("/tmp/gruß.wav");
  job.SetMailTo("a@example.org");
  job.SetMailCC("b@example.org");
  job.SetMailBCC("c@example.org");
  job.SetMailSubject("Betreff");
  job.SetMailBody("Zeile 1\r\nZeile 2");
  job.SetPassword("geheim,\"zwei\"");
  job.SetMail(true);
  job.SetSavePathInfo(true);
  job.SetSaveRelPath(true);
  job.SetIsInstaller(true);
  job.SetWebControlled(true);
  job.SetCloudUpload(3);
  job.SetFilesToProcess({"/home/ann/Übersicht.pdf", "/home/ann/日本語.txt", "/home/ann/a b"});
  return job;
}

TEST(Job, EveryFieldSurvivesWriteAndReadThroughAFile) {
  test::TTempDir dir;
  const TSDFJobEx job = FullJob();
  job.WriteToFile(dir / "a.jsd");
  TSDFJobEx back;
  back.ReadFromFile(dir / "a.jsd");
  EXPECT_EQ(back.Jobname(), job.Jobname());
  EXPECT_EQ(back.Theme()->ThemeName(), "Wald");
  EXPECT_EQ(static_cast<int32_t>(back.Theme()->Layout().btnOKTop), 77);
  EXPECT_EQ(back.TargetFile(), job.TargetFile());
  EXPECT_EQ(back.Compression(), "cab");
  EXPECT_EQ(back.WerbeTextFile(), job.WerbeTextFile());
  EXPECT_EQ(back.UserMessage(), job.UserMessage());
  EXPECT_EQ(back.FileToExecute(), job.FileToExecute());
  EXPECT_EQ(back.PHPLocation(), job.PHPLocation());
  EXPECT_EQ(back.WaveFile(), job.WaveFile());
  EXPECT_EQ(back.MailTo(), job.MailTo());
  EXPECT_EQ(back.MailCC(), job.MailCC());
  EXPECT_EQ(back.MailBCC(), job.MailBCC());
  EXPECT_EQ(back.MailSubject(), job.MailSubject());
  EXPECT_EQ(back.MailBody(), job.MailBody());
  EXPECT_EQ(back.Password(), job.Password());
  EXPECT_TRUE(back.Mail() && back.SavePathInfo() && back.SaveRelPath() && back.IsInstaller() && back.WebControlled());
  EXPECT_EQ(back.CloudUpload(), 3);
  EXPECT_EQ(back.FilesToProcess(), job.FilesToProcess());
  // The byte comparison also covers the theme fields that aren't checked one by one above.
  EXPECT_EQ(Written(back), Written(job));

  EXPECT_THROW(back.ReadFromFile(dir / "fehlt.jsd"), EStreamError);
}

TEST(Job, PasswordNoPassMeansNone) {
  TSDFJobEx job;
  // "NoPass" is the stored mark for an empty password, so it can't serve as a real one.
  job.SetPassword("NoPass");
  EXPECT_EQ(Read(Written(job)).Password(), "");
}

TEST(Job, CompressionIsNormalisedWhenSetButReadAsStored) {
  TSDFJobEx job;
  for (const auto& [given, stored] : {std::pair{"ZIP", "zip"}, std::pair{"Cab", "cab"}, std::pair{"lvp", "lvp"},
                                      std::pair{"rar", "none"}, std::pair{"", "none"}, std::pair{"zip ", "none"}}) {
    job.SetCompression(given);
    EXPECT_EQ(job.Compression(), stored) << given;
  }
  std::string bytes = Written(TSDFJobEx());
  // The empty target field in front picks out the compression field; the mail field's "none"
  // follows "NoPass" instead.
  const std::string none = Wide("") + Wide("none");
  bytes.replace(bytes.find(none), none.size(), Wide("") + Wide("RAR"));
  EXPECT_EQ(Read(bytes).Compression(), "RAR");
}

TEST(Job, CloudUploadThatIsNoNumberReadsAsZero) {
  for (const auto& [text, value] : {std::pair{"4", 4}, std::pair{"abc", 0}, std::pair{"", 0}, std::pair{"2x", 0},
                                    std::pair{"99999999999", 0}}) {
    std::string bytes = Written(TSDFJobEx());
    // With an empty file list the number is the last field before the mark, so both can be
    // replaced from the end. "2x" counts as no number at all, and 99999999999 is too large for 32
    // bits.
    const std::string zero = Wide("0") + "\xEF\xBB\xBF";
    bytes.replace(bytes.size() - zero.size(), zero.size(), Wide(text) + "\xEF\xBB\xBF");
    EXPECT_EQ(Read(bytes).CloudUpload(), value) << text;
  }
}

TEST(Job, ReadingFillsTheThemeSharedWithTheCaller) {
  auto shared = std::make_shared<TSDFThemeEx>();
  TSDFJobEx job;
  job.SetTheme(shared);
  // Reading fills the theme object the job already holds instead of creating another, so the
  // caller's pointer sees the new name, and later changes through it reach the written job.
  TMemoryStream stream(Written(FullJob()));
  job.ReadFromStream(stream);
  EXPECT_EQ(shared->ThemeName(), "Wald");
  shared->SetThemeName("Geändert");
  EXPECT_EQ(Read(Written(job)).Theme()->ThemeName(), "Geändert");
  EXPECT_THROW(job.SetTheme(nullptr), std::invalid_argument);
}

// The fields of versions 259 and 260 after the theme, in file order.
std::string Fields259(std::string (*text)(std::string_view)) {
  std::string bytes;
  // The body text comes before the subject here. The caller passes the encoder, since version 260
  // stores wide fields and 259 8-bit ones.
  for (const char* field : {"/out/p.exe", "zip", "info.rtf", "Frage?", "run.sh", "https://example.org/s.php",
                            "note.wav", "to@example.org", "cc@example.org", "bcc@example.org", "Text",
                            "Betreff", "pw", "mail", "y", "n", "y", "y"})
    bytes += text(field);
  return bytes;
}

// A list without a mark is read as 8-bit ANSI text, where FC is ü and DF is ß. CR LF, CR and LF
// each end an entry, and the final line break adds no empty one. The literal is split after \xDF
// because the "e" would count as a further hex digit. The cloud value 2 set beforehand must turn
// to 0.
TEST(Job, Version260ReadsWideFieldsAndAnAnsiFileList) {
  TSDFJobEx job;
  job.SetCloudUpload(2);
  TMemoryStream stream(Int32LE(260) + Wide("Alt") + ThemeBytes(TSDFThemeEx()) +
                       Fields259([](std::string_view s) { return Wide(s); }) +
                       "C:\\Gr\xFC\xDF" "e.txt\r\nzwei.txt\rdrei.txt\nvier.txt\r\n");
  job.ReadFromStream(stream);
  EXPECT_EQ(job.Jobname(), "Alt");
  EXPECT_EQ(job.CloudUpload(), 0);
  EXPECT_EQ(job.PHPLocation(), "https://example.org/s.php");
  EXPECT_EQ(job.MailSubject(), "Betreff");
  EXPECT_EQ(job.MailBody(), "Text");
  EXPECT_EQ(job.Password(), "pw");
  EXPECT_TRUE(job.Mail());
  EXPECT_TRUE(job.SavePathInfo());
  EXPECT_FALSE(job.IsInstaller());
  EXPECT_TRUE(job.SaveRelPath());
  EXPECT_TRUE(job.WebControlled());
  EXPECT_EQ(job.FilesToProcess(),
            (std::vector<std::string>{"C:\\Grüße.txt", "zwei.txt", "drei.txt", "vier.txt"}));
}

// The mark FF FE announces UTF-16 little-endian for the list, although the fields are 8-bit. The
// length 10 is given because the zero bytes would otherwise end the string.
TEST(Job, Version259ReadsAnsiFieldsAndAUtf16FileList) {
  const TSDFJobEx job = Read(Int32LE(259) + Narrow("M\xFCller") + ThemeBytes(TSDFThemeEx()) +
                             Fields259([](std::string_view s) { return Narrow(s); }) +
                             std::string("\xFF\xFE" "a\0\xE4\0\r\0\n\0", 10));
  EXPECT_EQ(job.Jobname(), "Müller");
  EXPECT_EQ(job.WaveFile(), "note.wav");
  EXPECT_EQ(job.FilesToProcess(), std::vector<std::string>{"aä"});
}

std::string OldFields() {
  std::string bytes;
  for (const char* field : {"/out/p.exe", "ZIP", "info.rtf", "Frage?", "run.sh", "mail", "y", "y"})
    bytes += Narrow(field);
  return bytes + "eins\r\nzwei";
}

TEST(Job, Versions257And258KeepOrClearTheFieldsTheyLack) {
  for (const int32_t version : {257, 258}) {
    // Starting from a full job shows which absent fields are kept and which are cleared. Version
    // 257 keeps the PHP location and the web flag, 258 clears both; the cloud value is cleared and
    // the password kept in either.
    TSDFJobEx job = FullJob();
    TMemoryStream stream(Int32LE(version) + Narrow("Alt") + ThemeBytes(TSDFThemeEx()) + OldFields());
    job.ReadFromStream(stream);
    EXPECT_EQ(job.Compression(), "ZIP");
    EXPECT_TRUE(job.IsInstaller());
    EXPECT_EQ(job.FilesToProcess(), (std::vector<std::string>{"eins", "zwei"}));
    EXPECT_EQ(job.CloudUpload(), 0);
    EXPECT_EQ(job.MailTo(), "a@example.org") << "not carried, kept";
    EXPECT_EQ(job.Password(), FullJob().Password());
    EXPECT_EQ(job.PHPLocation(), version == 258 ? "" : FullJob().PHPLocation());
    EXPECT_EQ(job.WebControlled(), version == 257);
  }
}

TEST(Job, BadThemeOfAnOldJobIsReportedAfterTheOtherFields) {
  TSDFJobEx job;
  // Only the obsolete theme's mark is consumed; the job's fields follow it.
  EXPECT_EQ(ErrorOf<EJobExException>(job, Int32LE(258) + Narrow("Alt") + Int32LE(257) + OldFields()),
            "Thema nicht kompatibel zur neuen Version!");
  // Version 258 reads on past the bad theme and throws at the end, so these fields are already in
  // the job.
  EXPECT_EQ(job.Jobname(), "Alt");
  EXPECT_EQ(job.TargetFile(), "/out/p.exe");
  EXPECT_EQ(job.FilesToProcess(), (std::vector<std::string>{"eins", "zwei"}));

  // From version 259 on the theme's own error comes at once.
  TSDFJobEx newer;
  EXPECT_EQ(ErrorOf<EThemeExException>(newer, Int32LE(261) + Wide("Neu") + Int32LE(1) + Wide("/x")),
            "Thema hat falsches Format!");
  EXPECT_EQ(newer.TargetFile(), "");
}

TEST(Job, UnknownVersionsAreRefusedAndChangeNothing) {
  // 256 and 262 are the nearest values outside the known range 257 to 261. The version must be
  // checked before anything is assigned, or the job would be left half changed.
  for (const int32_t version : {262, 256, 0, -1}) {
    TSDFJobEx job = FullJob();
    EXPECT_EQ(ErrorOf<EJobExException>(job, Written(FullJob()).replace(0, 4, Int32LE(version))),
              "Fehlerhafte Jobversion");
    EXPECT_EQ(Written(job), Written(FullJob()));
  }
}

TEST(Job, TruncatedJobsAreErrorsAtEveryLength) {
  const std::string whole = Written(FullJob());
  // Cuts are tried only up to the mark, because the list after it has no count and a shorter one
  // still reads as a list.
  const size_t listStart = whole.find("\xEF\xBB\xBF");
  for (size_t length = 0; length < listStart; ++length) {
    TSDFJobEx job;
    TMemoryStream stream(whole.substr(0, length));
    EXPECT_THROW(job.ReadFromStream(stream), EPaktonError) << length;
  }
  TSDFJobEx job;
  EXPECT_EQ(ErrorOf<EJobExException>(job, whole.substr(0, 2)), "Jobdatei ist beschädigt oder unvollständig!");
}

TEST(CommaText, QuotesWhatNeedsQuotingAndReadsItBack) {
  struct TCase {
    std::vector<std::string> Items;
    std::string Text;
  };
  // Blanks, commas, quotes, tabs and empty items call for quoting, and an inner quote is doubled.
  // A single empty item becomes two quotes so that it differs from the empty list.
  for (const TCase& c : {TCase{{}, ""}, TCase{{"eins"}, "eins"}, TCase{{"a", "b", "c"}, "a,b,c"},
                         TCase{{"mit Blank", "x,y", "sag \"hi\"", "tab\t", ""},
                               "\"mit Blank\",\"x,y\",\"sag \"\"hi\"\"\",\"tab\t\",\"\""},
                         TCase{{""}, "\"\""}, TCase{{"Grüße", "ü"}, "Grüße,ü"}}) {
    EXPECT_EQ(ToCommaText(c.Items), c.Text);
    EXPECT_EQ(FromCommaText(c.Text), c.Items) << c.Text;
  }
  // Reading is more lenient: blanks around items are skipped, a trailing comma adds an empty item
  // and an unclosed quote runs to the end of the text.
  EXPECT_EQ(FromCommaText(" a , b ,c"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(FromCommaText("a,"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(FromCommaText("\"offen"), std::vector<std::string>{"offen"});
  EXPECT_EQ(FromCommaText("  "), std::vector<std::string>{});
}

}  // namespace
}  // namespace pakton
