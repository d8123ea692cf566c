/*
 * Runs the real writer, TSelfdecryptor, and checks what it leaves on disk and which events it
 * raises on the way. The fixture prepares a writer with a small stub, an info text and one
 * password; a test adds sources and options, calls ProcessFiles and then either extracts the
 * package through the reader or inspects its bytes. One Writer serves several runs in many tests,
 * so handlers and options stay set until a test changes them. Further tests break a run by short
 * writes, throwing handlers, cancels, unreadable sources and a thread limit, and check that the
 * output folder holds either the complete package or what was there before.
 */
#include "package/USelfdecryptor.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <thread>

#include "HangGuard.h"
#include "PackageTestSupport.h"
#include "TestSupport.h"
#include "ThreadStartLimit.h"
#include "crypto/AESCBC.h"
#include "package/FileRecords.h"
#include "package/KeyTable.h"
#include "package/PackageReader.h"
#include "platform/FileDescriptor.h"
#include "platform/Files.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;
using test::Le32;
using test::Le32At;

// Common ground for the writer tests. Sources go below \"src\" and the package into \"out\", which
// the writer has to create itself; keeping them apart lets a test compare the whole content of
// \"out\".
class SelfdecryptorTest : public ::testing::Test {
protected:
  void SetUp() override {
    // 12 bytes long, so with this stub the file count stands at offset 12 of the package.
    Writer.Extractor = Dir.Write("stub.bin", "STUB-PROGRAM").string();
    Writer.RichTextFile = Dir.Write("info.rtf", "{\\rtf1 Info}").string();
    Writer.TargetPath = (Dir / "out").string();
    Writer.TargetFileName = "paket.exe";
    Writer.PasswordList = {"Passwort-1"};
  }

  std::string Source(const std::string& name, const std::string& bytes) {
    return Dir.Write(fs::path("src") / name, bytes).string();
  }
  fs::path PackagePath() const { return Dir / "out" / "paket.exe"; }
  std::string PackageBytes() const { return ReadWholeFile(PackagePath()); }

  // Opens a package as the stub does and extracts it into target.
  static TExtractResult Extract(const fs::path& file, const std::string& password, const fs::path& target) {
    TFileStream stream(file, TFileMode::fmOpenRead);
    TPackageReader reader(stream);
    const auto key = FindMasterKey(reader.KeyTable(), password);
    // Same type as for a damaged package, so a test can expect either with EXPECT_THROW.
    if (!key) throw EPackageError("wrong password");
    return ExtractRecords(reader, *key, target);
  }

  // Every file below folder by its relative path.
  static std::map<std::string, std::string> Tree(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadWholeFile(entry.path());
    return files;
  }

  // Lists the record headers without decrypting anything. A record is its header, the name's
  // length, the name and the encrypted data, so the walk needs the sizes of one header to find the
  // next.
  static std::vector<TRecordHeader> Headers(const std::string& package) {
    TMemoryStream stream(package);
    TPackageReader reader(stream);
    // The files section begins with the file count, directly behind the stub.
    stream.SetPosition(reader.StubLength());
    const int32_t count = stream.ReadInt32();
    std::vector<TRecordHeader> headers;
    for (int32_t i = 0; i < count; ++i) {
      headers.push_back(ReadRecordHeader(stream));
      const int32_t nameLength = stream.ReadInt32();
      // Skips the name and the data. The encrypted size is the one that counts here, since it
      // includes the padding; the stored size would end short of the next header.
      stream.Seek(nameLength + headers.back().EncryptedSize, TSeekOrigin::soCurrent);
    }
    return headers;
  }

  test::TTempDir Dir;
  TSelfdecryptor Writer;
};

TEST_F(SelfdecryptorTest, FilesOfEverySizeAndKindComeBack) {
  // The sizes 0, 1, 15, 16 and 17 lie around the 16-byte cipher block. The map also sorts the
  // names, and the sources are added in that order, so headers and entries can be walked side by
  // side later on.
  const std::map<std::string, std::string> files = {
      {"empty.txt", ""},
      {"one.txt", "1"},
      {"fifteen.txt", std::string(15, 'f')},
      {"sixteen.txt", std::string(16, 's')},
      {"seventeen.txt", std::string(17, 'z')},
      {"photo.jpg", "0123456789abcdef"},  // matches the mask: stored unchanged
      {"PHOTO.JPG", std::string(16, 'P')},  // exact case: compressed
      {"noise.bin", test::PseudoRandomBytes(300000, 5)},
      {"text.txt", std::string(500000, 'a') + test::PseudoRandomBytes(1000, 6)},
      {"Grüße €uro.txt", "Umlaute"},
  };
  for (const auto& [name, bytes] : files) Writer.SourceFiles.push_back(Source(name, bytes));
  Writer.UseNotToCompressList = true;
  // The two spaces leave an empty entry between the masks. It must not match: otherwise PHOTO.JPG
  // would be stored as its plain 16 bytes and fail below.
  Writer.FilesNotToCompress = "*.zip  *.jpg";
  Writer.ProcessFiles();

  const TExtractResult result = Extract(PackagePath(), "Passwort-1", Dir / "target");
  EXPECT_EQ(Tree(Dir / "target"), files);
  EXPECT_EQ(result.Files.size(), files.size());

  const auto headers = Headers(PackageBytes());
  ASSERT_EQ(headers.size(), files.size());
  size_t i = 0;
  for (const auto& [name, bytes] : files) {
    const TRecordHeader& header = headers[i++];
    const auto size = static_cast<int32_t>(bytes.size());
    EXPECT_EQ(header.UncompressedSize, size) << name;
    // Rounded up to full blocks, with no extra block when the size already fits: 0 stays 0, 16
    // stays 16 and 17 becomes 32.
    EXPECT_EQ(header.EncryptedSize, (header.StoredSize + 15) / 16 * 16) << name;
    if (name == "photo.jpg") {
      EXPECT_EQ(header.StoredSize, 16);
    }
    if (name == "PHOTO.JPG") {
      EXPECT_NE(header.StoredSize, 16);
    }
    if (size == 0) {
      EXPECT_EQ(header.EncryptedSize, 0);
    }
  }
}

TEST_F(SelfdecryptorTest, ThreeNameFormsExtractAsStored) {
  Writer.SourceFiles = {Source("alpha/a.txt", "A"), Source("beta/b.txt", "B")};
  // Drops the leading slash: stored names are relative, so a full path extracts below the target
  // folder and not over the source.
  const fs::path full = fs::path(Writer.SourceFiles[0]).relative_path();
  struct Case {
    bool SavePathInfo, SaveRelPath;
    std::vector<std::string> Expected;
  };
  // Without path information only the file name is stored. With it the whole path is kept, or,
  // with SaveRelPath, just the part below the folder both sources share, here \"src\".
  const Case cases[] = {
      {false, false, {"a.txt", "b.txt"}},
      {true, false, {(full.parent_path().parent_path() / "alpha" / "a.txt").string(),
                     (full.parent_path().parent_path() / "beta" / "b.txt").string()}},
      {true, true, {"alpha/a.txt", "beta/b.txt"}},
  };
  int run = 0;
  for (const auto& c : cases) {
    Writer.SavePathInfo = c.SavePathInfo;
    Writer.SaveRelPath = c.SaveRelPath;
    Writer.ProcessFiles();
    // A new target for each run, since files from an earlier name form would add to the tree and
    // break the count of 2.
    const fs::path target = Dir / ("target" + std::to_string(run++));
    Extract(PackagePath(), "Passwort-1", target);
    const auto tree = Tree(target);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree.begin()->first, c.Expected[0]);
    EXPECT_EQ(std::next(tree.begin())->first, c.Expected[1]);
  }
}

TEST_F(SelfdecryptorTest, EveryPasswordOfTheListOpensThePackage) {
  Writer.SourceFiles = {Source("a.txt", "inhalt")};
  // The repeated password stays in the list on purpose: it must neither fail nor be dropped from
  // the progress.
  Writer.PasswordList = {"erstes", "zweites", "erstes"};
  std::vector<int> progress;
  Writer.OnCalculatePasswordTable = [&](TSelfdecryptor&, int percent) { progress.push_back(percent); };
  Writer.ProcessFiles();
  // One report at the start and one after each of the three entries, rounded to the nearest
  // percent: 1/3 gives 33 and 2/3 gives 67.
  EXPECT_EQ(progress, (std::vector<int>{0, 33, 67, 100}));
  for (const std::string password : {"erstes", "zweites"}) {
    const fs::path target = Dir / password;
    Extract(PackagePath(), password, target);
    EXPECT_EQ(ReadWholeFile(target / "a.txt"), "inhalt");
  }
  EXPECT_THROW(Extract(PackagePath(), "drittes", Dir / "none"), EPackageError);
}

TEST_F(SelfdecryptorTest, ValidationListsEveryFailureInOrder) {
  // A writer with nothing set but the web control, so that every required setting is missing at
  // once. The fixture's own Writer already has most of them.
  TSelfdecryptor writer;
  writer.IsWebControlled = true;
  int done = 0;
  writer.OnFileDone = [&](TSelfdecryptor&) { ++done; };
  try {
    writer.ProcessFiles();
    FAIL() << "no validation error";
  } catch (const ESelfdecryptorError& error) {
    EXPECT_STREQ(error.what(),
                 "Keine Quelldateien angegeben\r\nKeine Informationstextdatei angegeben\r\n"
                 "Keine Passwort angegeben\r\nKeinen Zielpfad angegeben\r\n"
                 "Keinen Namen für die Zieldatei angegeben\r\nKeine Internet-Kontrolldatei angegeben");
  }
  // The done event is raised for a refused run as well, exactly once, so a caller can rely on it
  // to end its display.
  EXPECT_EQ(done, 1);

  Writer.SourceFiles = {Source("a.txt", "a")};
  // Puts the target below a regular file. Creating that folder fails for any user, root included,
  // which a test based on permissions could not promise.
  Writer.TargetPath = (fs::path(Writer.RichTextFile) / "below-a-file").string();
  EXPECT_THROW(
      {
        try {
          Writer.ProcessFiles();
        } catch (const ESelfdecryptorError& error) {
          EXPECT_STREQ(error.what(), "Kann Zielpfad nicht erstellen");
          // The inner handler checks the text and the rethrow lets EXPECT_THROW see the type.
          // Without the rethrow the test would fail for lack of an exception.
          throw;
        }
      },
      ESelfdecryptorError);
}

TEST_F(SelfdecryptorTest, AnnouncesTheStepsInOrder) {
  Writer.SourceFiles = {Source("a.txt", "abc"), Source("b.jpg", "jpg"), Source("empty", "")};
  Writer.UseNotToCompressList = true;
  Writer.FilesNotToCompress = "*.jpg";
  std::vector<std::string> actions;
  Writer.OnCurrentAction = [&](TSelfdecryptor&, const std::string& action, bool&) { actions.push_back(action); };
  std::vector<std::string> newFiles;
  Writer.OnNewFile = [&](TSelfdecryptor&, int toProcess, int processed, const std::string& name, bool&) {
    newFiles.push_back(std::to_string(processed) + "/" + std::to_string(toProcess) + " " +
                       fs::path(name).filename().string());
  };
  std::vector<std::string> order;
  Writer.OnStartProcessing = [&](TSelfdecryptor&) { order.push_back("start"); };
  Writer.OnFileDone = [&](TSelfdecryptor&) { order.push_back("done"); };
  Writer.ProcessFiles();
  // The empty file appears in none of these steps, though it is reported as a new file below. The
  // sections for message, image and voice note are announced although nothing is set for them.
  EXPECT_EQ(actions, (std::vector<std::string>{
                         "Erzeuge Schlüsseltabelle", "Schreibe Extraktor", "Schreibe Dateien", "Kompression: a.txt",
                         "Verschlüsselung: a.txt", "Keine Kompression: b.jpg", "Verschlüsselung: b.jpg",
                         "Schreibe Schlüsseltabelle", "Schreibe Abfrage", "Schreibe URL", "Schreibe Info-Text",
                         "Schreibe verschlüsselte Nachricht", "Schreibe Bilddaten", "Schreibe Sprachnotiz",
                         "Schreibe Layoutinformationen"}));
  EXPECT_EQ(newFiles, (std::vector<std::string>{"1/3 a.txt", "2/3 b.jpg", "3/3 empty"}));
  EXPECT_EQ(order, (std::vector<std::string>{"start", "done"}));
}

// Passes writes on until limit bytes have gone through, then refuses the rest as a full disk
// would; seeks and sizes go through unchanged.
class TFailingStream : public TStream {
public:
  TFailingStream(TStream& inner, int64_t limit) : FInner(inner), FLeft(limit) {}
  size_t Read(void* buffer, size_t count) override { return FInner.Read(buffer, count); }
  size_t Write(const void* buffer, size_t count) override {
    // Lets through what is left of the limit and reports the short count instead of throwing. With
    // a limit of 10, a first write of 8 passes whole, a second of 8 passes 2, and later ones
    // return 0.
    const size_t n = static_cast<size_t>(std::min<int64_t>(FLeft, static_cast<int64_t>(count)));
    FLeft -= static_cast<int64_t>(n);
    return FInner.Write(buffer, n);
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return FInner.Seek(offset, origin); }
  int64_t Size() override { return FInner.Size(); }
  void SetSize(int64_t size) override { FInner.SetSize(size); }
  // The limit is not stored, so the caller has to pass the same value as to the constructor.
  int64_t Written(int64_t limit) const { return limit - FLeft; }

private:
  TStream& FInner;
  int64_t FLeft;
};

// Adds a logo, a voice note and a message to the basic setup, so that the optional sections have
// real content to fail on. Steps first records where each step starts; RunWithFault then repeats
// the run with one fault at a chosen step.
class SelfdecryptorFailureTest : public SelfdecryptorTest {
protected:
  enum class TFault { fWriteFails, fHandlerThrows, fCancel };
  struct TStep {
    std::string Action;
    int64_t BytesBefore;  // written when the step was announced
  };

  void SetUp() override {
    SelfdecryptorTest::SetUp();
    Writer.SourceFiles = {Source("a.txt", std::string(5000, 'a')), Source("b.bin", test::PseudoRandomBytes(3000, 9))};
    Writer.LogoFile = Dir.Write("logo.bmp", "BM-LOGO").string();
    Writer.WaveFile = Dir.Write("note.wav", "RIFF-WAVE").string();
    Writer.MessageToEncrypt = "{\\rtf1 geheim}";
  }

  // Every announced step with the bytes written before it, from one run that does not fail.
  std::vector<TStep> Steps(int64_t& total) {
    constexpr int64_t kUnlimited = int64_t{1} << 40;
    // Points into the stream that the writer owns, so it is valid only while ProcessFiles runs.
    // The writer must apply the filter before it announces its first action, since the handler
    // below already reads the count then.
    TFailingStream* counter = nullptr;
    Writer.OutputFilter = [&](TStream& output) {
      auto stream = std::make_unique<TFailingStream>(output, kUnlimited);
      counter = stream.get();
      return stream;
    };
    std::vector<TStep> steps;
    Writer.OnCurrentAction = [&](TSelfdecryptor&, const std::string& action, bool&) {
      steps.push_back({action, counter->Written(kUnlimited)});
    };
    Writer.ProcessFiles();
    total = static_cast<int64_t>(fs::file_size(PackagePath()));
    // Both handlers refer to local variables of this function and must be gone before it returns.
    Writer.OutputFilter = {};
    Writer.OnCurrentAction = {};
    return steps;
  }

  // Runs with one fault and checks that only the earlier package is left in the folder.
  void RunWithFault(TFault fault, const std::string& step, int64_t limit, const std::string& label) {
    // Puts an earlier package in place. A failed run must leave exactly these bytes.
    Dir.Write("out/paket.exe", "OLD PACKAGE");
    // The handlers set here refer to this call's parameters and locals and stay installed when it
    // returns. The next call replaces them; anyone running the writer directly afterwards has to
    // clear them first.
    Writer.OutputFilter = [&](TStream& output) {
      return std::make_unique<TFailingStream>(output, fault == TFault::fWriteFails ? limit : int64_t{1} << 40);
    };
    Writer.OnCurrentAction = [&](TSelfdecryptor&, const std::string& action, bool& cancel) {
      // A write fault needs nothing from this handler: it comes from the stream's limit alone.
      if (action != step) return;
      if (fault == TFault::fHandlerThrows) throw std::runtime_error("handler failed");
      if (fault == TFault::fCancel) cancel = true;
    };
    int done = 0;
    Writer.OnFileDone = [&](TSelfdecryptor&) { ++done; };
    switch (fault) {
      // Each fault must come out as its own type: the short write as a stream error, the handler's
      // exception unchanged, the cancel as EPackageCancelled.
      case TFault::fWriteFails: EXPECT_THROW(Writer.ProcessFiles(), EStreamError) << label; break;
      case TFault::fHandlerThrows: EXPECT_THROW(Writer.ProcessFiles(), std::runtime_error) << label; break;
      case TFault::fCancel: EXPECT_THROW(Writer.ProcessFiles(), EPackageCancelled) << label; break;
    }
    EXPECT_EQ(done, 1) << label;
    // Compares the whole folder, so a temporary file left behind fails the test just as a changed
    // package does.
    EXPECT_EQ(Tree(Dir / "out"), (std::map<std::string, std::string>{{"paket.exe", "OLD PACKAGE"}})) << label;
  }
};

TEST_F(SelfdecryptorFailureTest, AFaultAtAnyStepLeavesTheEarlierPackageAndNoTemporaryFile) {
  int64_t total = 0;
  const std::vector<TStep> steps = Steps(total);
  ASSERT_EQ(steps.size(), 15u);
  for (const TStep& step : steps) {
    // The limit is the number of bytes written before the step, so the first byte written after
    // its announcement is the one refused.
    RunWithFault(TFault::fWriteFails, step.Action, step.BytesBefore, "write fails at " + step.Action);
    RunWithFault(TFault::fHandlerThrows, step.Action, 0, "handler throws at " + step.Action);
    RunWithFault(TFault::fCancel, step.Action, 0, "cancel at " + step.Action);
  }
  // The empty step matches no action. With one byte less than the finished size, the failure comes
  // when the package is nearly complete, where an unchecked last write would go unnoticed.
  RunWithFault(TFault::fWriteFails, "", total - 1, "the last byte fails");
  // Nothing of the failures stays behind: the next run replaces the package whole.
  Writer.OutputFilter = {};
  Writer.OnCurrentAction = {};
  Writer.OnFileDone = {};  // it counted into a variable of the fault runs, gone by now
  Writer.ProcessFiles();
  EXPECT_EQ(Extract(PackagePath(), "Passwort-1", Dir / "target").Files.size(), 2u);
  // The finished package is a program, so its owner must be allowed to run it.
  EXPECT_EQ(fs::status(PackagePath()).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
}

TEST_F(SelfdecryptorTest, CancelAtANewFileLeavesNoFileAndTheNextRunWrites) {
  Writer.SourceFiles = {Source("a.txt", std::string(1000, 'a'))};
  Writer.OnNewFile = [](TSelfdecryptor&, int, int, const std::string&, bool& cancel) { cancel = true; };
  EXPECT_THROW(Writer.ProcessFiles(), EPackageCancelled);
  // The folder has been created by then, but it must hold neither a package nor a temporary file.
  EXPECT_TRUE(fs::is_empty(Dir / "out"));
  // The flag is cleared: the next run writes the package.
  Writer.OnNewFile = {};
  Writer.ProcessFiles();
  EXPECT_TRUE(fs::exists(PackagePath()));
}

TEST_F(SelfdecryptorTest, ClearSectionsFollowTheLayoutByteForByte) {
  Writer.SourceFiles = {Source("a.txt", "abc")};
  Writer.UserMessage = "Stimmen Sie zu?";
  Writer.URL = "https://example.org/x";
  Writer.URLText = "Beispiel";
  Writer.LogoFile = Dir.Write("logo.bmp", "BM" + std::string(3000, 'L')).string();
  Writer.WaveFile = (Dir / "missing.wav").string();
  Writer.MessageToEncrypt = "{\\rtf1 Geheim}";
  // Fills the layout with 0, 1, 2 and so on, starting again at 0 after 255, so that a shifted or
  // swapped byte shows up in the comparison.
  for (size_t i = 0; i < sizeof Writer.SDFLayout; ++i) reinterpret_cast<uint8_t*>(&Writer.SDFLayout)[i] = uint8_t(i);
  Writer.ProcessFiles();
  const std::string bytes = PackageBytes();

  TMemoryStream stream(bytes);
  TPackageReader reader(stream);
  // Rebuilds the same package by hand and compares it whole. The files section, key table and
  // encrypted message are taken from the written package; the other sections come from the test's
  // own inputs. What is checked is therefore their order, counts and trailers.
  test::THandMadePackage made;
  made.Stub = "STUB-PROGRAM";
  const auto filesEnd = static_cast<size_t>(reader.StubLength() + reader.FilesSectionLength());
  // Cut without F, which Bytes adds again from the section's size.
  made.FilesSection = bytes.substr(made.Stub.size(), filesEnd - made.Stub.size());
  made.KeyTable = reader.KeyTable();
  made.UserMessage = Writer.UserMessage;
  made.URLText = Writer.URLText;
  made.URL = Writer.URL;
  made.RichText.Plain = "{\\rtf1 Info}";
  made.EncryptedMessage = ToString(reader.EncryptedMessage());
  made.Logo.Plain = "BM" + std::string(3000, 'L');
  made.Layout.assign(reinterpret_cast<const char*>(&Writer.SDFLayout), sizeof Writer.SDFLayout);
  EXPECT_EQ(bytes, made.Bytes());
  EXPECT_EQ(Le32At(bytes, made.Stub.size()), 1);  // the file count

  const auto key = FindMasterKey(reader.KeyTable(), "Passwort-1");
  ASSERT_TRUE(key);
  EXPECT_EQ(DecryptBytesCBC(reader.EncryptedMessage(), *key), ToBytes(Writer.MessageToEncrypt));
}

TEST_F(SelfdecryptorTest, AbsentPartsAndMarkers) {
  Writer.SourceFiles = {Source("a.txt", "abc")};
  Writer.RichTextFile = Dir.Write("empty.rtf", "").string();
  Writer.ProcessFiles();
  std::string bytes = PackageBytes();
  const size_t end = bytes.size();
  EXPECT_EQ(Le32At(bytes, end - 4), 176543);
  EXPECT_EQ(Le32At(bytes, end - 8), 564157);
  // Start of the layout block, found from the end: 8 bytes of markers and 18,326 of layout. The
  // positions below step further back from here, section by section.
  const size_t php = end - 8 - 18326;
  EXPECT_EQ(bytes.substr(php - 8, 8), "none" + Le32(4));
  EXPECT_EQ(bytes.substr(php - 8 - 32, 32), std::string(32, '\0'));  // voice note and image
  EXPECT_EQ(bytes.substr(php - 8 - 32 - 5, 5), std::string(1, '\0') + Le32(1));  // no message
  // An empty info text is still a zlib stream: 8 bytes that inflate to nothing.
  const size_t info = php - 8 - 32 - 5 - 16;
  EXPECT_EQ(Le32At(bytes, info), 8);
  EXPECT_EQ(Le32At(bytes, info + 4), 0);
  EXPECT_EQ(Le32At(bytes, info + 8), 8);
  EXPECT_EQ(Le32At(bytes, info + 12), 0);

  Writer.IsInstaller = true;
  Writer.IsWebControlled = true;
  Writer.PHPLocation = "x";
  Writer.ProcessFiles();
  bytes = PackageBytes();
  EXPECT_EQ(Le32At(bytes, bytes.size() - 4), 929863);
  EXPECT_EQ(Le32At(bytes, bytes.size() - 8), 564897);
  // The location is now one character and its count, 5 bytes, where \"none\" and its count took 8.
  EXPECT_EQ(bytes.substr(bytes.size() - 8 - 18326 - 5, 5), "x" + Le32(1));
  struct stat status {};
  ASSERT_EQ(::stat(PackagePath().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0755u);
}

TEST_F(SelfdecryptorTest, SignedViewerFormAndStubFreePackagesStillRead) {
  // Large enough to push the package over 102,400 bytes, since the end is searched for only from
  // that size on.
  Writer.Extractor = Dir.Write("big-stub.bin", test::PseudoRandomBytes(120000, 11)).string();
  Writer.SourceFiles = {Source("a.txt", "Inhalt")};
  Writer.ProcessFiles();
  const std::string bytes = PackageBytes();

  const auto extracts = [&](const std::string& variant) {
    const fs::path file = Dir.Write("variant.exe", variant);
    const fs::path target = Dir / "variant";
    // Without this, an a.txt from an earlier variant could make a failed extraction look right.
    fs::remove_all(target);
    Extract(file, "Passwort-1", target);
    return ReadWholeFile(target / "a.txt") == "Inhalt";
  };
  EXPECT_TRUE(extracts(bytes + test::PseudoRandomBytes(5000, 12)));
  // The appended bytes are more than the search window holds, so the package end can't be found.
  EXPECT_THROW(extracts(bytes + std::string(200000, '\x01')), EPackageError);
  // Overwrites only the start of the stub. The package must still open, as its sections are
  // located from the end.
  EXPECT_TRUE(extracts(std::string(100, '|') + bytes.substr(100)));

  Writer.Extractor = Dir.Write("empty-stub.bin", "").string();
  Writer.ProcessFiles();
  const std::string stubFree = PackageBytes();
  EXPECT_EQ(Le32At(stubFree, 0), 1);  // the file count opens the file
  EXPECT_TRUE(extracts(stubFree));
}

TEST_F(SelfdecryptorTest, UnreadableSourceIsReportedAndLeftOut) {
  // A folder opens but cannot be read, even by root.
  const std::string locked = (Dir / "locked.txt").string();
  fs::create_directory(locked);
  // The two unreadable sources stand between readable ones, so the test also shows that the run
  // goes on after an error and keeps the order.
  Writer.SourceFiles = {Source("a.txt", "A"), locked, (Dir / "gone.txt").string(), Source("b.txt", "B")};
  std::vector<std::string> errors;
  Writer.OnError = [&](TSelfdecryptor&, const std::string& error) { errors.push_back(error); };
  Writer.ProcessFiles();
  EXPECT_EQ(errors, (std::vector<std::string>{"Fehler bei locked.txt", "Fehler bei gone.txt"}));
  const std::string bytes = PackageBytes();
  EXPECT_EQ(Le32At(bytes, 12), 2);  // the count matches the records written
  Extract(PackagePath(), "Passwort-1", Dir / "target");
  EXPECT_EQ(Tree(Dir / "target"), (std::map<std::string, std::string>{{"a.txt", "A"}, {"b.txt", "B"}}));
}

TEST_F(SelfdecryptorTest, LinkSourceIsPackedAsTheFileItNamesUnderItsOwnName) {
  const std::string real = Source("real.txt", "REAL");
  // One link leads to a real file and the other to nothing. The first must be stored with the
  // target's content under the link's name, the second reported like a missing file.
  fs::create_symlink(real, Dir / "src" / "alias.txt");
  fs::create_symlink(Dir / "src" / "nowhere.txt", Dir / "src" / "dangling.txt");
  Writer.SourceFiles = {(Dir / "src" / "alias.txt").string(), (Dir / "src" / "dangling.txt").string()};
  std::vector<std::string> errors;
  Writer.OnError = [&](TSelfdecryptor&, const std::string& error) { errors.push_back(error); };
  Writer.ProcessFiles();
  EXPECT_EQ(errors, (std::vector<std::string>{"Fehler bei dangling.txt"}));
  Extract(PackagePath(), "Passwort-1", Dir / "target");
  EXPECT_EQ(Tree(Dir / "target"), (std::map<std::string, std::string>{{"alias.txt", "REAL"}}));
}

TEST_F(SelfdecryptorTest, StartFileIsMarkedWithoutRegardToCase) {
  Writer.SourceFiles = {Source("Setup.sh", "#!/bin/sh"), Source("readme.txt", "r")};
  Writer.StartAfterInstall = Writer.SourceFiles[0];
  // Upper-cases the whole path, folders included. The cast to unsigned char is needed because
  // toupper is undefined for negative values.
  for (char& c : Writer.StartAfterInstall) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Writer.IsInstaller = true;
  Writer.ProcessFiles();
  const auto result = Extract(PackagePath(), "Passwort-1", Dir / "target");
  // The returned path has the name as stored, not the upper-case spelling given as the start file.
  EXPECT_EQ(result.StartFile, Dir / "target" / "Setup.sh");
  const auto headers = Headers(PackageBytes());
  EXPECT_TRUE(headers[0].StartFlag);
  EXPECT_FALSE(headers[1].StartFlag);
}

TEST_F(SelfdecryptorTest, ProgressEventsRunFromZero) {
  // Half of it compresses well and half hardly at all, so enough data is left after compression
  // for many encryption reports.
  Writer.SourceFiles = {Source("big.txt", std::string(2000000, 'x') + test::PseudoRandomBytes(2000000, 3))};
  std::vector<int> compress, encrypt;
  const auto caller = std::this_thread::get_id();
  bool otherThread = false;
  Writer.OnFileCompress = [&](TSelfdecryptor&, int percent) {
    compress.push_back(percent);
    otherThread |= std::this_thread::get_id() != caller;
  };
  Writer.OnFileEncrypt = [&](TSelfdecryptor&, int percent) { encrypt.push_back(percent); };
  Writer.ProcessFiles();
  EXPECT_FALSE(otherThread);  // compressed ahead on a worker, reported here
  ASSERT_GE(compress.size(), 3u);
  EXPECT_EQ(compress.front(), 0);
  EXPECT_EQ(compress[compress.size() - 2], 100);
  EXPECT_EQ(compress.back(), 0);  // the info text's compression follows, ending at 0 too
  ASSERT_GE(encrypt.size(), 50u);
  EXPECT_EQ(encrypt.front(), 0);
  EXPECT_EQ(encrypt.back(), 100);
  // Holds only because there is a single source: with a second one the percentage would start
  // again at 0.
  EXPECT_TRUE(std::is_sorted(encrypt.begin(), encrypt.end()));
}

// Tells when a file has been let go after reading.
class TCloseWatch {
public:
  // The watch begins here, so the object must exist before the run. A close that happens before
  // Wait is called stays queued and is not lost.
  explicit TCloseWatch(const fs::path& file) : FWatch(inotify_init1(IN_CLOEXEC)) {
    EXPECT_GE(inotify_add_watch(FWatch.Get(), file.c_str(), IN_CLOSE_NOWRITE), 0) << file;
  }
  void Wait() const {
    // Has room for one event with the longest possible file name; read fails if the next event
    // doesn't fit. The alignment is what the event structure requires.
    alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
    EXPECT_GT(::read(FWatch.Get(), event, sizeof event), 0);
  }

private:
  TFileDescriptor FWatch;
};

// Workers open sources ahead of the writer: one waiting in the open of a FIFO for its writer
// would hold up the run, and a cancel that ends the workers. The FIFO is refused at once instead.
TEST_F(SelfdecryptorTest, FifoAmongTheSourcesHoldsUpNeitherACancelNorTheRun) {
  for (const std::string name : {"a.txt", "b.txt", "c.txt", "d.txt"}) Writer.SourceFiles.push_back(Source(name, name));
  const fs::path fifo = Dir / "src" / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  Writer.SourceFiles.push_back(fifo.string());
  for (const std::string name : {"f.txt", "g.txt", "h.txt"}) Writer.SourceFiles.push_back(Source(name, name));
  std::vector<std::string> errors;
  Writer.OnError = [&](TSelfdecryptor&, const std::string& error) { errors.push_back(error); };

  // The cancel comes at the third source, once a worker has been at the FIFO: a worker stuck
  // in its open would never have let go of it.
  const TCloseWatch fifoTried(fifo);
  Writer.OnNewFile = [&](TSelfdecryptor&, int, int processed, const std::string&, bool& cancel) {
    // The FIFO is the fifth source, so by the third only a worker reading ahead can have touched
    // it. Wait blocks until that has happened, and the cancel then meets workers that were already
    // there.
    if (processed != 3) return;
    fifoTried.Wait();
    cancel = true;
  };
  // Both runs sit inside a hang guard, because a worker caught in the FIFO would otherwise block
  // the test for good.
  test::AbortOnHang("a cancelled run with a FIFO among the sources",
                    [&] { EXPECT_THROW(Writer.ProcessFiles(), EPackageCancelled); });
  EXPECT_FALSE(fs::exists(PackagePath()));
  // The run ended at the third source, before the FIFO's turn, so its failure must not be
  // reported.
  EXPECT_TRUE(errors.empty());

  Writer.OnNewFile = {};
  test::AbortOnHang("a run with a FIFO among the sources", [&] { Writer.ProcessFiles(); });
  EXPECT_EQ(errors, std::vector<std::string>{"Fehler bei fifo"});
  Extract(PackagePath(), "Passwort-1", Dir / "target");
  // Four regular files before the FIFO and three after it.
  EXPECT_EQ(Tree(Dir / "target").size(), 7u);
}

// Under a thread limit the work falls back to fewer threads or to the caller's own: the run
// reports as usual and writes the whole package, and nothing else.
TEST_F(SelfdecryptorTest, ThreadLimitStillGivesTheWholePackage) {
  std::map<std::string, std::string> files;
  // The sizes grow from 5,000 bytes for the first file to 197,000 for the last, so work done in
  // parallel finishes at different times. The comparison with the map shows that contents and
  // names still belong together.
  for (int i = 0; i < 9; ++i)
    files[std::to_string(i) + ".bin"] = test::PseudoRandomBytes(static_cast<size_t>(3000 * i * i), static_cast<uint64_t>(i)) +
                              std::string(5000, 'z');
  for (const auto& [name, bytes] : files) Writer.SourceFiles.push_back(Source(name, bytes));
  Writer.PasswordList = {"eins", "zwei", "drei"};
  std::vector<std::string> errors;
  int done = 0;
  Writer.OnError = [&](TSelfdecryptor&, const std::string& error) { errors.push_back(error); };
  Writer.OnFileDone = [&](TSelfdecryptor&) { ++done; };
  // With 0 no thread can be started and the caller has to do all the work; with 1 only a single
  // helper is available. The limit ends with each pass of the loop.
  for (const int allowed : {0, 1}) {
    const test::TThreadStartLimit limit(allowed);
    Writer.ProcessFiles();
    // Checked only where the machine has more threads than allowed: with fewer, the writer may
    // never ask for one too many. An unknown count is reported as 0 and skips the check too.
    if (std::thread::hardware_concurrency() > static_cast<unsigned>(allowed)) {
      EXPECT_GT(limit.Refused(), 0) << allowed;
    }
    const fs::path target = Dir / "target" / std::to_string(allowed);
    Extract(PackagePath(), "drei", target);
    EXPECT_EQ(Tree(target), files) << allowed;
    // The package is the only file in the folder, so the fallback left no temporary file.
    EXPECT_EQ(Tree(Dir / "out").size(), 1u) << allowed;
  }
  EXPECT_TRUE(errors.empty());
  // One done event for each of the two runs.
  EXPECT_EQ(done, 2);
}

}  // namespace
}  // namespace pakton
