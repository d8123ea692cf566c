/*
 * Tests the reply package, which takes the stub and the closing sections of a received package and
 * puts new file records between them. The fixture writes one real package and keeps its bytes,
 * signature included, in Received. Reply opens those bytes, finds the master key with the first
 * password and returns the new package as a string; Extracted goes the other way and unpacks such
 * a string into a folder. Since the key table is carried over, the passwords of the received
 * package must open the reply too. The last test stands apart and covers only the choice of the
 * reply's file name.
 */
#include "package/ReplyBuilder.h"

#include <gtest/gtest.h>

#include <map>

#include "PackageTestSupport.h"
#include "TestSupport.h"
#include "crypto/AESCBC.h"
#include "package/FileRecords.h"
#include "package/KeyTable.h"
#include "package/USelfdecryptor.h"
#include "platform/Files.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;
using test::Le32;
using test::Le32At;

// A package from the real writer, with two passwords, a start file, an info text and a
// confidential message, and a fake signature appended after the kind marker (the end is
// searched for only in files of 102,400 bytes or more).
class ReplyBuilderTest : public ::testing::Test {
protected:
  void SetUp() override {
    TSelfdecryptor writer;
    writer.Extractor = Dir.Write("stub.bin", "STUB-PROGRAM-" + test::PseudoRandomBytes(110000, 1)).string();
    writer.RichTextFile = Dir.Write("info.rtf", "{\\rtf1 Info}").string();
    writer.TargetPath = Dir.Path().string();
    writer.TargetFileName = "Paket.exe";
    writer.PasswordList = {"Erstes-1", "Zweites-2"};
    writer.SourceFiles = {Dir.Write("orig/start.sh", "#!/bin/sh\n").string()};
    // Gives the received package a start file, so that Extracted can prove the flag is not passed
    // on to a reply.
    writer.StartAfterInstall = writer.SourceFiles[0];
    writer.MessageToEncrypt = "{\\rtf1 geheim}";
    writer.UserMessage = "Einverstanden?";
    writer.ProcessFiles();
    // The 15 signature bytes go behind the finished package. The file on disk and Received are
    // kept identical.
    Received = ReadWholeFile(Dir / "Paket.exe") + "SIGNATURE-BYTES";
    WriteWholeFile(Dir / "Paket.exe", Received);
  }

  TSecretBytes MasterKey(const std::string& bytes, const std::string& password) {
    TMemoryStream stream(bytes);
    TPackageReader reader(stream);
    // The password has to match here: value() on an empty result throws and ends the test.
    return FindMasterKey(reader.KeyTable(), password).value();
  }

  std::string Reply(const std::vector<fs::path>& files, TReplyForm form = TReplyForm::rfProgram,
                    TReplyResult* result = nullptr) {
    TMemoryStream received(Received);
    TPackageReader reader(received);
    TMemoryStream out;
    const TReplyResult made =
        WriteReplyPackage(reader, MasterKey(Received, "Erstes-1"), files, out, form);
    if (result) *result = made;
    return out.Data();
  }

  // Every file the reply extracts with password, by its path below the target.
  std::map<std::string, std::string> Extracted(const std::string& reply, const std::string& password,
                                               const fs::path& target) {
    TMemoryStream stream(reply);
    TPackageReader reader(stream);
    const auto key = FindMasterKey(reader.KeyTable(), password);
    // A wrong password gives this one entry instead of a failure, so a test can count it. An empty
    // map would look like a reply without files.
    if (!key) return {{"wrong password", ""}};
    const TExtractResult result = ExtractRecords(reader, *key, target);
    // A reply must never name a start file, though the package it answers has one.
    EXPECT_TRUE(result.StartFile.empty());
    std::map<std::string, std::string> files;
    for (const auto& file : result.Files) files[fs::relative(file, target).string()] = ReadWholeFile(file);
    return files;
  }

  test::TTempDir Dir;
  std::string Received;
};

TEST_F(ReplyBuilderTest, EveryPasswordOpensTheReplyFilesByNameAlone) {
  const std::string text(200000, 'x');
  const std::vector<fs::path> files = {Dir.Write("antwort/deep/brief.txt", text),
                                       Dir.Write("antwort/leer.dat", ""),
                                       Dir.Write("antwort/Größe €.bin", test::PseudoRandomBytes(5000, 9))};
  const std::string reply = Reply(files);
  const std::map<std::string, std::string> expected = {
      {"brief.txt", text}, {"leer.dat", ""}, {"Größe €.bin", test::PseudoRandomBytes(5000, 9)}};
  EXPECT_EQ(Extracted(reply, "Erstes-1", Dir / "one"), expected);
  // The hyphen of \"Zweites-2\" is left out on purpose: the password must match without it.
  EXPECT_EQ(Extracted(reply, "Zweites2", Dir / "two"), expected);
  EXPECT_EQ(Extracted(reply, "Drittes-3", Dir / "three").count("wrong password"), 1u);
}

TEST_F(ReplyBuilderTest, LayoutIsStubRecordsThenTheReceivedSectionsWithoutTheAppendedData) {
  const std::string reply = Reply({Dir.Write("a.txt", std::string(1000, 'a')), Dir.Write("b.txt", "")});
  TMemoryStream receivedStream(Received);
  const TPackageReader received(receivedStream);
  const auto stub = static_cast<size_t>(received.StubLength());
  // Runs from the key table to the kind marker and so leaves the signature out; this is the part a
  // reply has to repeat byte for byte.
  const auto rest = Received.substr(static_cast<size_t>(received.KeyTablePosition()),
                                    static_cast<size_t>(received.PackageEnd() - received.KeyTablePosition()));
  ASSERT_GT(reply.size(), stub + rest.size());
  EXPECT_EQ(reply.substr(0, stub), Received.substr(0, stub));
  EXPECT_EQ(reply.substr(reply.size() - rest.size()), rest);
  EXPECT_EQ(reply.substr(reply.size() - 4), Le32(176543));  // nothing after the kind marker

  // Position of F, the 4 bytes in front of the key table. Its value covers the file count and the
  // records from the end of the stub up to here, but not F itself.
  const size_t filesEnd = reply.size() - rest.size() - 4;
  EXPECT_EQ(Le32At(reply, filesEnd), static_cast<int32_t>(filesEnd - stub));
  EXPECT_EQ(Le32At(reply, stub), 2);
  // Both records without start flag; the non-empty one compressed.
  TMemoryStream stream(reply);
  // Skips the file count at the end of the stub to reach the first record.
  stream.SetPosition(static_cast<int64_t>(stub) + 4);
  const TRecordHeader first = ReadRecordHeader(stream);
  EXPECT_EQ(first.UncompressedSize, 1000);
  EXPECT_LT(first.StoredSize, 1000);
  EXPECT_FALSE(first.StartFlag);
  // The name's length is read before the seek starts, so the seek skips exactly the name and the
  // encrypted data and ends at the next header.
  stream.Seek(stream.ReadInt32() + first.EncryptedSize, TSeekOrigin::soCurrent);
  const TRecordHeader second = ReadRecordHeader(stream);
  // An empty file has no data at all, not even an empty compressed stream.
  EXPECT_EQ(second.StoredSize, 0);
  EXPECT_EQ(second.EncryptedSize, 0);
  EXPECT_FALSE(second.StartFlag);

  // The received package's texts and encrypted message come along unchanged.
  TMemoryStream replyStream(reply);
  const TPackageReader reader(replyStream);
  EXPECT_EQ(reader.UserMessage(), "Einverstanden?");
  const TSecretBytes key = MasterKey(reply, "Zweites-2");
  // Passes just the first 32 bytes of the master key to the decryption.
  EXPECT_EQ(DecryptBytesCBC(reader.EncryptedMessage(), std::span<const uint8_t>(key).first(32)),
            ToBytes("{\\rtf1 geheim}"));
}

TEST_F(ReplyBuilderTest, UnreadableFileIsLeftOutAndTheCountSaysSo) {
  TReplyResult result;
  const std::string reply =
      Reply({Dir.Write("a.txt", "A"), Dir / "missing.txt", Dir.Write("c.txt", "C")}, TReplyForm::rfProgram, &result);
  EXPECT_EQ(result.FilesWritten, 2);
  EXPECT_EQ(result.LeftOut, std::vector<fs::path>{Dir / "missing.txt"});
  TMemoryStream stream(reply);
  const TPackageReader reader(stream);
  // The count in front of the records must be that of the files written, 2, and not the 3
  // requested; a reader would otherwise run past the last record.
  EXPECT_EQ(Le32At(reply, static_cast<size_t>(reader.StubLength())), 2);
  EXPECT_EQ(Extracted(reply, "Erstes-1", Dir / "out"),
            (std::map<std::string, std::string>{{"a.txt", "A"}, {"c.txt", "C"}}));
}

TEST_F(ReplyBuilderTest, ViewerRequiredFormStartsWithItsMarkAndStillOpens) {
  const std::string program = Reply({Dir.Write("a.txt", "A")});
  // Uses the a.txt written for the program form, so both replies hold the same content and can be
  // compared in size.
  const std::string viewer = Reply({Dir / "a.txt"}, TReplyForm::rfViewerRequired);
  EXPECT_EQ(viewer.substr(0, 4), Le32(2307));
  // Equal sizes show that the mark replaces the first 4 bytes of the stub rather than being put in
  // front of it, which would shift every position behind it.
  ASSERT_EQ(viewer.size(), program.size());
  // Only the mark and the freshly encrypted record differ: the sections are the same.
  TMemoryStream stream(viewer);
  const TPackageReader reader(stream);
  const auto start = static_cast<size_t>(reader.KeyTablePosition());
  EXPECT_EQ(viewer.substr(start), program.substr(start));
  EXPECT_EQ(viewer.substr(4, 100), program.substr(4, 100));
  EXPECT_EQ(Extracted(viewer, "Zweites-2", Dir / "v"), (std::map<std::string, std::string>{{"a.txt", "A"}}));
}

TEST_F(ReplyBuilderTest, ReportsEachFileBeforeItsRecord) {
  TMemoryStream received(Received);
  TPackageReader reader(received);
  TMemoryStream out;
  std::vector<std::string> calls;
  const std::vector<fs::path> files = {Dir.Write("a.txt", std::string(100000, 'a')), Dir / "missing"};
  WriteReplyPackage(reader, MasterKey(Received, "Erstes-1"), files, out, TReplyForm::rfProgram,
                    {.OnReplyFile = [&](int i, int n, const fs::path& file) {
                       calls.push_back(std::to_string(i) + "/" + std::to_string(n) + " " + file.filename().string());
                     },
                     .OnFileCompress = [&](int percent) {
                       // Only the final value is noted, so the expected list doesn't depend on how
                       // many steps the compression reports.
                       if (percent == 100) calls.push_back("100 %");
                     }});
  // Numbers start at 1 and the total includes the missing file. That file is announced like the
  // others but never reaches a compression.
  EXPECT_EQ(calls, (std::vector<std::string>{"1/2 a.txt", "100 %", "2/2 missing"}));
}

TEST(ReplyFileName, NumbersFromOneAndPrefixesOnce) {
  test::TTempDir dir;
  struct Case {
    std::string Package, Extension, Existing, Expected;
  };
  // Numbers are counted per extension: an existing .zip doesn't move a .qlvp on to (2). A name
  // that already starts with \"Reply_\" gets no second prefix, only another number, so
  // \"Reply_Paket(1)\" becomes \"Reply_Paket(1)(1)\". The prefix is compared with case, so
  // \"reply_x\" is prefixed again.
  const Case cases[] = {
      {"Paket.exe", ".zip", "", "Reply_Paket(1).zip"},
      {"Paket.exe", ".zip", "Reply_Paket(1).zip", "Reply_Paket(2).zip"},
      {"Paket.exe", ".qlvp", "Reply_Paket(1).zip", "Reply_Paket(1).qlvp"},
      {"Reply_Paket(1).exe", ".zip", "", "Reply_Paket(1)(1).zip"},
      {"Reply_Paket(1).qlvp", ".qlvp", "Reply_Paket(1)(1).qlvp", "Reply_Paket(1)(2).qlvp"},
      {"reply_x.exe", ".zip", "", "Reply_reply_x(1).zip"},
      {"Paket", ".zip", "", "Reply_Paket(1).zip"},
  };
  // The folder is named after the package, so the three Paket.exe cases work in the same one. The
  // case that expects (1) for .zip has to come before the one that creates that file. The package
  // itself is never created: the name is worked out from its path.
  for (const Case& c : cases) {
    const fs::path folder = dir / c.Package;  // a folder of its own per case
    fs::create_directories(folder);
    if (!c.Existing.empty()) WriteWholeFile(folder / c.Existing, "");
    EXPECT_EQ(NextReplyFileName(folder / c.Package, c.Extension), folder / c.Expected) << c.Package;
  }
}

}  // namespace
}  // namespace pakton
