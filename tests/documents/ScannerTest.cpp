/*
 * Runs folder scans on a private temporary folder and checks what they report. A scan walks on a
 * worker thread and hands its events to a queue; the owner's thread pumps that queue, which runs
 * the handlers, while the worker waits. The fixture's handlers record each report, and tests hook
 * in through FOnFolder and FOnFile to stop, disturb or break a scan from inside an event. Settings
 * must be in place before RunScan, which returns once the scan has ended. The tests at the end
 * manage scanners of their own, to destroy them during a scan.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "LocalTime.h"
#include "TestSupport.h"
#include "ThreadStartLimit.h"
#include "ZipFixture.h"
#include "documents/FScanner.h"
#include "documents/ScanDrives.h"

namespace pakton {
namespace {

using namespace std::chrono;
namespace fs = std::filesystem;
using TNames = std::multiset<std::string>;

// One report as the handlers received it; ZipEntry stays empty for anything that is not an archive
// entry.
struct TFound {
  std::string Name;
  std::string Path;
  int Attr;
  int64_t Size;
  TDateTime DateTime;
  std::string ZipEntry;
};

void SetWriteTime(const fs::path& path, int year, int month, int day, int hour, int minute,
                  int second) {
  std::tm tm = test::LocalTm(year, month, day, hour, minute, second);
  // The first value is the access time, the second the write time; both are set alike.
  const timespec times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// prefix + number; written out because g++ 12 warns falsely on "literal" + std::to_string.
std::string Numbered(std::string prefix, int number) {
  prefix += std::to_string(number);
  return prefix;
}

// Opening a FIFO for reading blocks until a writer appears, so a scan that opened one would hang.
void MakeFifo(const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path; }

// A scanner on a private folder, pumped by the test's own thread.
class ScannerTest : public testing::Test {
protected:
  ScannerTest() {
    FScanner.ScanStrategy = TScanStrategy::ssSpecifiedDir;
    FScanner.Priority = TThreadPriority::tpNormal;
    FScanner.Directory = Root();
    FScanner.OnProcess = [this](TBaseScanner& sender, int64_t, int64_t, const std::string& current,
                                int64_t, int64_t) {
      // A folder event adds nothing to the count, hence 0; the two handlers for found entries pass
      // 1.
      CheckEvent(sender, 0);
      FFolders.push_back(current);
      if (FOnFolder) FOnFolder(current);
    };
    FScanner.OnFileFound = [this](TBaseScanner& sender, const std::string& name,
                                  const std::string& path, int attr, int64_t size,
                                  TDateTime dateTime) {
      CheckEvent(sender, 1);
      // Stored after CheckEvent, which relies on the entry not being in FFound yet, and before
      // FOnFile, so that a hook sees a size that includes the current entry.
      FFound.push_back({name, path, attr, size, dateTime, {}});
      if (FOnFile) FOnFile(name, path);
    };
    FScanner.OnZipFileFound = [this](TBaseScanner& sender, const std::string& zipName,
                                     const std::string& zipPath, int attr, int64_t size,
                                     TDateTime dateTime, const std::string& entryName) {
      CheckEvent(sender, 1);
      FFound.push_back({zipName, zipPath, attr, size, dateTime, entryName});
    };
    FScanner.OnProcessDone = [this](TBaseScanner& sender, int64_t count, int64_t size) {
      EXPECT_EQ(std::this_thread::get_id(), FOwnerThread);
      ++FDoneCalls;
      FDoneCount = count;
      FDoneSize = size;
      // On failure the status is -1 and Current() holds the error message, so both are taken here
      // while the worker can still be asked.
      FStatus = sender.ScanThread()->GetStatus();
      FMessage = sender.ScanThread()->Current();
    };
  }

  // Every event runs on the owner's thread, and the worker has not moved on: it counted the
  // entries reported so far and no more (a reported entry is counted before its event).
  void CheckEvent(TBaseScanner& sender, size_t counting) {
    EXPECT_EQ(std::this_thread::get_id(), FOwnerThread);
    EXPECT_EQ(&sender, &FScanner);
    ASSERT_NE(sender.ScanThread(), nullptr);
    // For the third file FFound holds two entries and counting is 1, so the worker must stand at
    // exactly 3. Since a new scan counts from zero, a test that scans again after finding entries
    // must clear FFound first.
    EXPECT_EQ(sender.ScanThread()->Count(), FFound.size() + counting);
  }

  void RunScan() {
    // Only starts the worker. The loop below then blocks until events arrive and runs them on this
    // thread; without it the worker would wait forever.
    FScanner.Scan();
    while (FScanner.InProcess()) FQueue.WaitAndRun();
  }

  std::string Root() const { return FDir.Path().string(); }
  std::string At(const std::string& name) const { return (FDir / name).string(); }
  fs::path Dir(const std::string& name) const {
    fs::create_directories(FDir / name);
    return FDir / name;
  }

  // A multiset, because the order in which a folder lists its entries is not fixed, while an entry
  // reported twice must still show.
  TNames FoundNames() const {
    TNames names;
    for (const TFound& found : FFound) names.insert(found.Name);
    return names;
  }
  // Gives the first entry of that name. The reference points into FFound and is valid only until
  // that vector changes. A missing name throws, which ends the test as failed.
  const TFound& Found(const std::string& name) const {
    for (const TFound& found : FFound) {
      if (found.Name == name) return found;
    }
    throw std::runtime_error("not reported: " + name);
  }

  // The order of these members matters: the scanner is built on the queue and destroyed before
  // both the queue and the folder it reads.
  test::TTempDir FDir;
  TScanEventQueue FQueue;
  TBaseScanner FScanner{FQueue};
  const std::thread::id FOwnerThread = std::this_thread::get_id();

  std::function<void(const std::string& current)> FOnFolder;
  std::function<void(const std::string& name, const std::string& path)> FOnFile;
  std::vector<std::string> FFolders;
  std::vector<TFound> FFound;
  int FDoneCalls = 0;
  // The start values here and in FStatus are ones that a finished scan does not report, so a
  // missing OnProcessDone can't pass for a result.
  int64_t FDoneCount = -1;
  int64_t FDoneSize = -1;
  int FStatus = 1;
  std::string FMessage;
};

TEST_F(ScannerTest, ThemeFilesOfOneFolderWithoutRecursion) {
  FDir.Write("a.tsd", "12345");
  FDir.Write("B.TSD", "1");
  FDir.Write("c.txt", "x");
  FDir.Write("sub/d.tsd", "x");
  fs::permissions(FDir.Write("ro.tsd", "123"), fs::perms::owner_read | fs::perms::group_read);
  MakeFifo(FDir / "fifo.tsd");
  Dir("folder.tsd");
  SetWriteTime(FDir / "a.tsd", 2020, 5, 17, 13, 45, 31);
  FScanner.Files = "*.tsd";
  FScanner.Recursive = false;

  RunScan();

  // "B.TSD" shows that masks ignore case. The FIFO and the folder match the mask by name but are
  // left out, and "d.tsd" lies in a folder that is not entered.
  EXPECT_EQ(FoundNames(), (TNames{"a.tsd", "B.TSD", "ro.tsd"}));
  for (const TFound& found : FFound) EXPECT_EQ(found.Path, Root());
  EXPECT_EQ(Found("a.tsd").Attr, faArchive);
  EXPECT_EQ(Found("a.tsd").Size, 5);
  // DOS times keep seconds in steps of two, so 13:45:31 is reported as 13:45:30.
  EXPECT_EQ(Found("a.tsd").DateTime, local_days{2020y / May / 17} + 13h + 45min + 30s);
  EXPECT_EQ(Found("ro.tsd").Attr, faArchive | faReadOnly);
  EXPECT_EQ(FFolders, std::vector<std::string>{Root()});
  EXPECT_EQ(FDoneCalls, 1);
  EXPECT_EQ(FDoneCount, 3);
  // The sizes add up: 5 + 1 + 3 = 9.
  EXPECT_EQ(FDoneSize, 9);
  EXPECT_EQ(FStatus, 0);
  EXPECT_FALSE(FScanner.InProcess());
}

TEST_F(ScannerTest, MaskPiecesLoseTheirBlanksAndEmptyPiecesAreIgnored) {
  for (const char* name : {"x.a", "y.b", "z.c", "sub/w.A", "sub/v.ab"}) FDir.Write(name, "");
  // Splits into "*.a", two blank or empty pieces, and "*.b". A mask has to match the whole name,
  // so "v.ab" is not found.
  FScanner.Files = " *.a ; ;*.b ";
  RunScan();
  EXPECT_EQ(FoundNames(), (TNames{"x.a", "y.b", "w.A"}));
  EXPECT_EQ(Found("w.A").Path, At("sub"));
}

struct TNewDirCase {
  const char* Label;
  bool NotifyOnNewDir;
  TFileAttributes Attributes;
  TNames Expected;
};

class ScannerNewDirTest : public ScannerTest, public testing::WithParamInterface<TNewDirCase> {};

TEST_P(ScannerNewDirTest, ReportsFoldersAsAsked) {
  FDir.Write("f.txt", "");
  FDir.Write("h.x", "");
  FDir.Write("one/g.txt", "");
  Dir("one/two");
  Dir("match.x");
  FScanner.Files = "*.x";
  FScanner.NotifyOnNewDir = GetParam().NotifyOnNewDir;
  FScanner.Attributes = GetParam().Attributes;
  RunScan();
  EXPECT_EQ(FoundNames(), GetParam().Expected);
  // Folder reports count like files, and a folder reported twice counts twice.
  EXPECT_EQ(FDoneCount, static_cast<int64_t>(GetParam().Expected.size()));
  for (const TFound& found : FFound) {
    EXPECT_EQ(found.Attr, found.Name == "h.x" ? faArchive : faDirectory) << found.Name;
  }
}

// A folder can be reported in two ways. NotifyOnNewDir reports each folder met, whatever the mask;
// an empty attribute set also lets folders pass the ordinary test, where the name must match. With
// both, "match.x" arrives twice while "one" and "two" arrive once.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScannerNewDirTest,
    testing::Values(
        TNewDirCase{"EachFolderOnce", true, {TFileAttribute::tfaArchive},
                    {"h.x", "one", "two", "match.x"}},
        TNewDirCase{"MatchingFolderTwiceWithoutAttributes", true, {},
                    {"h.x", "one", "two", "match.x", "match.x"}},
        TNewDirCase{"NoFoldersWithoutNotify", false, {TFileAttribute::tfaArchive}, {"h.x"}},
        TNewDirCase{"MatchingFolderWithoutAttributes", false, {}, {"h.x", "match.x"}}),
    [](const auto& c) { return std::string(c.param.Label); });

TEST_F(ScannerTest, StopInAHandlerDuringADeepWalkEndsWithTheCountsReached) {
  std::string folder;
  for (int level = 0; level < 40; ++level) {
    // The path grows with each level, so the folders nest 40 deep with three files in each, 120
    // files in all.
    folder += Numbered("level", level) + "/";
    for (int i = 0; i < 3; ++i) FDir.Write(folder + Numbered("f", i), std::string(10, 'x'));
  }
  FOnFile = [this](const std::string&, const std::string&) {
    // The tenth file is already in FFound here. None may follow it, though the worker is still
    // deep in the tree and has more to report.
    if (FFound.size() == 10) FScanner.Stop();
  };

  RunScan();

  EXPECT_EQ(FFound.size(), 10u);
  EXPECT_EQ(FDoneCalls, 1);
  EXPECT_EQ(FDoneCount, 10);
  EXPECT_EQ(FDoneSize, 100);
  // A stopped scan is not a failed one: it ends with status 0 and the totals so far, here 10 files
  // of 10 bytes.
  EXPECT_EQ(FStatus, 0);
  EXPECT_FALSE(FScanner.InProcess());
}

class ScannerDateTest : public ScannerTest, public testing::WithParamInterface<int> {};

// One file that can't be dated ends the whole scan with an error, and the message must name it by
// its full path.
TEST_P(ScannerDateTest, AFileDatedOutsideTheDosRangeFailsTheScan) {
  FDir.Write("old/file.txt", "");
  SetWriteTime(FDir / "old/file.txt", GetParam(), 6, 15, 12, 0, 0);
  RunScan();
  EXPECT_TRUE(FFound.empty());
  EXPECT_EQ(FDoneCalls, 1);
  EXPECT_EQ(FStatus, -1);
  EXPECT_NE(FMessage.find(At("old") + "/file.txt"), std::string::npos) << FMessage;
}

TEST_P(ScannerDateTest, AFileDatedOutsideTheDosRangeCanBeLeftOut) {
  FDir.Write("old/file.txt", "");
  FDir.Write("old/other.txt", "");
  SetWriteTime(FDir / "old/file.txt", GetParam(), 6, 15, 12, 0, 0);
  FScanner.SkipUndatable = true;
  RunScan();
  // With SkipUndatable the file is neither reported nor counted, and its neighbour in the same
  // folder is still found.
  EXPECT_EQ(FoundNames(), TNames{"other.txt"});
  EXPECT_EQ(FDoneCount, 1);
  EXPECT_EQ(FStatus, 0);
}

// The years just outside the range: a DOS date keeps the year in seven bits from 1980, so it
// reaches from 1980 to 1980 + 127 = 2107.
INSTANTIATE_TEST_SUITE_P(Years, ScannerDateTest, testing::Values(1979, 2108));

TEST_F(ScannerTest, SeveralFoldersWithABlankPieceBetweenThem) {
  FDir.Write("A/a1.txt", "");
  FDir.Write("B/b1.txt", "");
  FDir.Write("C/c1.txt", "");
  // Empty and blank pieces are dropped, and the blank after the second folder is cut off. Folders
  // are walked in the order given; "C" exists but is not listed, so it must not appear.
  FScanner.Directory = ";" + At("A") + "; ;" + At("B") + " ;;";
  RunScan();
  EXPECT_EQ(FFolders, (std::vector<std::string>{At("A"), At("B")}));
  EXPECT_EQ(FoundNames(), (TNames{"a1.txt", "b1.txt"}));
  EXPECT_EQ(FStatus, 0);
}

TEST_F(ScannerTest, ScanDuringAScanDoesNothingAndNewSettingsServeTheNextScan) {
  FDir.Write("first/1.txt", "");
  FDir.Write("first/2.txt", "");
  FDir.Write("second/3.txt", "");
  FScanner.Directory = At("first");
  FOnFile = [this](const std::string&, const std::string&) {
    // The running scan keeps the folder it started with, so "2.txt" is still found after this
    // change.
    FScanner.Directory = At("second");
    FScanner.Scan();
    EXPECT_TRUE(FScanner.InProcess());
  };
  RunScan();
  EXPECT_EQ(FoundNames(), (TNames{"1.txt", "2.txt"}));
  EXPECT_EQ(FDoneCalls, 1);

  FOnFile = nullptr;
  FFound.clear();
  // Uses the folder that the handler set during the first scan.
  RunScan();
  EXPECT_EQ(FoundNames(), TNames{"3.txt"});
  EXPECT_EQ(FDoneCalls, 2);
}

// A worker that ran on instead of waiting would have counted further by the time a slow
// handler looks; CheckEvent compares the worker's count on every event.
TEST_F(ScannerTest, EventsRunOnTheOwnersThreadWhileTheWorkerWaits) {
  // Spreads 20 files over d0 to d3, which with the root makes the five folders expected below.
  for (int i = 0; i < 20; ++i) FDir.Write(Numbered("d", i % 4) + Numbered("/f", i), "");
  FOnFile = [this](const std::string&, const std::string&) {
    if (FFound.size() <= 3) std::this_thread::sleep_for(milliseconds(5));
  };
  RunScan();
  EXPECT_EQ(FFound.size(), 20u);
  EXPECT_EQ(FFolders.size(), 5u);
}

TEST_F(ScannerTest, FoldersThatCannotBeOpenedAreSkipped) {
  FDir.Write("keep/k.txt", "");
  FDir.Write("gone/g.txt", "");
  FDir.Write("swapped/s.txt", "");
  FDir.Write("other/o.txt", "");
  FDir.Write("locked/l.txt", "");
  // Without any rights the folder can't be listed. The rights are given back right after the scan,
  // so that the folder can be cleaned up again.
  fs::permissions(FDir / "locked", fs::perms::none);
  const bool lockWorks = geteuid() != 0;  // root opens any folder
  FScanner.NotifyOnNewDir = true;
  // Each folder is reported before it is walked: pull it away in between.
  FOnFile = [this](const std::string& name, const std::string&) {
    if (name == "gone") fs::remove_all(FDir / "gone");
    if (name == "swapped") {
      fs::remove_all(FDir / "swapped");
      // The name now leads to "other" through a link. A walk that followed it would report "o.txt"
      // a second time, which the count of 1 below rules out.
      fs::create_directory_symlink(FDir / "other", FDir / "swapped");
    }
  };
  RunScan();
  fs::permissions(FDir / "locked", fs::perms::owner_all);
  const TNames names = FoundNames();
  EXPECT_EQ(names.count("k.txt"), 1u);
  EXPECT_EQ(names.count("o.txt"), 1u);
  EXPECT_EQ(names.count("g.txt"), 0u);
  EXPECT_EQ(names.count("s.txt"), 0u);
  if (lockWorks) {
    EXPECT_EQ(names.count("l.txt"), 0u);
  }
  EXPECT_EQ(FStatus, 0);
}

struct TLinkCase {
  const char* Label;
  TFileAttributes Attributes;
  bool NotifyOnNewDir;
  TNames Expected;
};

class ScannerLinkTest : public ScannerTest, public testing::WithParamInterface<TLinkCase> {};

TEST_P(ScannerLinkTest, LinksShowTheirTargetAndLinkedFoldersAreNotWalked) {
  FDir.Write("a.txt", "");
  FDir.Write("dir/b.txt", "");
  // Points to the folder that contains it, so a walk that followed links would go round in
  // circles.
  fs::create_directory_symlink(".", FDir / "loop");
  fs::create_directory_symlink(FDir / "dir", FDir / "dirlink");
  fs::create_symlink(FDir / "a.txt", FDir / "filelink");
  fs::create_symlink(FDir / "nowhere", FDir / "dangling");
  FScanner.Attributes = GetParam().Attributes;
  FScanner.NotifyOnNewDir = GetParam().NotifyOnNewDir;
  RunScan();
  EXPECT_EQ(FoundNames(), GetParam().Expected);
  EXPECT_EQ(FStatus, 0);
}

// A link takes the attributes of its target, so "filelink" counts as a file and "dirlink" and
// "loop" as folders. "b.txt" appears once because "dirlink" is reported but not entered. A link
// without a target has nothing to show and counts as a system file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScannerLinkTest,
    testing::Values(
        TLinkCase{"Files", {TFileAttribute::tfaArchive}, false, {"a.txt", "b.txt", "filelink"}},
        TLinkCase{"Folders",
                  {TFileAttribute::tfaArchive},
                  true,
                  {"a.txt", "b.txt", "filelink", "dir", "dirlink", "loop"}},
        TLinkCase{"Dangling", {TFileAttribute::tfaSysFile}, false, {"dangling"}}),
    [](const auto& c) { return std::string(c.param.Label); });

struct TAttributeCase {
  const char* Label;
  TFileAttributes Attributes;
  TNames Expected;
};

class ScannerAttributeTest : public ScannerTest,
                             public testing::WithParamInterface<TAttributeCase> {};

// The attributes asked for are combined with "and": archive plus read-only finds "ro.txt" but not
// "plain.txt".
TEST_P(ScannerAttributeTest, ReportsEntriesThatCarryEveryAskedAttribute) {
  FDir.Write("plain.txt", "");
  fs::permissions(FDir.Write("ro.txt", ""), fs::perms::owner_read);
  FDir.Write(".hidden", "");
  MakeFifo(FDir / "fifo");
  Dir("sub");
  FScanner.Recursive = false;
  FScanner.Attributes = GetParam().Attributes;
  RunScan();
  EXPECT_EQ(FoundNames(), GetParam().Expected);
  // What each entry must carry, whichever attributes were asked for. The leading dot makes a file
  // hidden, and the FIFO is a system file without the archive bit.
  const std::map<std::string, int> bits{{"plain.txt", faArchive},
                                        {"ro.txt", faArchive | faReadOnly},
                                        {".hidden", faArchive | faHidden},
                                        {"fifo", faSysFile},
                                        {"sub", faDirectory}};
  for (const TFound& found : FFound) EXPECT_EQ(found.Attr, bits.at(found.Name)) << found.Name;
}

using enum TFileAttribute;
// Two sets don't follow the "and" rule. tfaAnyFile takes everything except folders, and adding
// tfaHidden to it narrows nothing; the empty set takes folders as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScannerAttributeTest,
    testing::Values(
        TAttributeCase{"Archive", {tfaArchive}, {"plain.txt", "ro.txt", ".hidden"}},
        TAttributeCase{"ReadOnly", {tfaReadOnly}, {"ro.txt"}},
        TAttributeCase{"ArchiveAndReadOnly", {tfaArchive, tfaReadOnly}, {"ro.txt"}},
        TAttributeCase{"Hidden", {tfaHidden}, {".hidden"}},
        TAttributeCase{"SysFile", {tfaSysFile}, {"fifo"}},
        TAttributeCase{"Directory", {tfaDirectory}, {"sub"}},
        TAttributeCase{"VolumeId", {tfaVolumeID}, {}},
        TAttributeCase{"AnyFile", {tfaAnyFile}, {"plain.txt", "ro.txt", ".hidden", "fifo"}},
        TAttributeCase{"AnyFileWithHidden",
                       {tfaAnyFile, tfaHidden},
                       {"plain.txt", "ro.txt", ".hidden", "fifo"}},
        TAttributeCase{"None", {}, {"plain.txt", "ro.txt", ".hidden", "fifo", "sub"}}),
    [](const auto& c) { return std::string(c.param.Label); });

TEST_F(ScannerTest, ZipModeReportsMatchingEntriesOfEachArchive) {
  const auto archive = test::WriteZip(FDir / "arch.zip", {{"docs/readme.txt"}, {"img/pic.png"},
                                                          {"top.TXT"}});
  Dir("sub");
  const auto inner = test::WriteZip(FDir / "sub/inner.zip", {{"a.txt"}});
  // Byte 0x81 is "ü" in the DOS code page 437 and must be reported as the UTF-8 bytes C3 BC. The
  // literal is split because "be" would otherwise be read as more hex digits of the escape.
  const auto dos = test::WriteZip(FDir / "dos.zip", {{"\x81" "ber.txt", 0x0014}});
  FDir.Write("plain.txt", "not an archive");
  // Has the right extension but no archive inside; it is passed over and the scan still ends with
  // status 0.
  FDir.Write("broken.zip", test::PseudoRandomBytes(3000, 5));
  MakeFifo(FDir / "pipe.zip");  // must not hang the scan
  SetWriteTime(FDir / "arch.zip", 2021, 3, 4, 5, 6, 8);
  FScanner.Files = "*.txt";
  FScanner.Attributes = {TFileAttribute::tfaAnyFile};
  FScanner.IncludeZip = true;

  RunScan();

  std::multiset<std::tuple<std::string, std::string, std::string, int64_t>> reported;
  for (const TFound& found : FFound) {
    reported.emplace(found.Name, found.Path, found.ZipEntry, found.Size);
    EXPECT_EQ(found.Attr, faArchive);
  }
  const int64_t archiveSize = static_cast<int64_t>(archive.size());
  // The mask applies to the entries, so "plain.txt" is not reported although its name matches.
  // Entry names come without their folders: "docs/readme.txt" becomes "readme.txt".
  EXPECT_EQ(reported, (std::multiset<std::tuple<std::string, std::string, std::string, int64_t>>{
                          {"arch.zip", Root(), "readme.txt", archiveSize},
                          {"arch.zip", Root(), "top.TXT", archiveSize},
                          {"inner.zip", At("sub"), "a.txt", static_cast<int64_t>(inner.size())},
                          {"dos.zip", Root(), "\xC3\xBC" "ber.txt", static_cast<int64_t>(dos.size())}}));
  EXPECT_EQ(Found("arch.zip").DateTime, local_days{2021y / March / 4} + 5h + 6min + 8s);
  EXPECT_EQ(FDoneCount, 4);
  // The size reported is that of the archive, and it is added once per matching entry, so
  // "arch.zip" with two matches counts twice.
  EXPECT_EQ(FDoneSize, 2 * archiveSize + static_cast<int64_t>(inner.size() + dos.size()));
  EXPECT_EQ(FStatus, 0);
}

TEST_F(ScannerTest, FailuresEndTheScanWithTheirMessage) {
  FDir.Write("a.txt", "");
  FDir.Write("b.txt", "");
  // An exception from a handler ends the scan: "b.txt" or "a.txt", whichever comes second, is
  // never reported, and the text of the exception becomes the message.
  FOnFile = [](const std::string&, const std::string&) { throw EPaktonError("handler failed"); };
  RunScan();
  EXPECT_EQ(FFound.size(), 1u);
  EXPECT_EQ(FStatus, -1);
  EXPECT_EQ(FMessage, "handler failed");
  EXPECT_EQ(FDoneCalls, 1);

  FOnFile = nullptr;
  FFound.clear();
  // The second mask lacks its closing bracket. That fails the whole scan before any file is
  // reported, even those the first mask would find.
  FScanner.Files = "*.txt;[ab";
  RunScan();
  EXPECT_TRUE(FFound.empty());
  EXPECT_EQ(FStatus, -1);
  EXPECT_NE(FMessage.find("Invalid mask"), std::string::npos) << FMessage;
  EXPECT_EQ(FDoneCalls, 2);
}

TEST_F(ScannerTest, TheFirstOnProcessOfADriveWalkIsTheDrive) {
  const std::vector<TMount> mounts = Mounts();
  // Stops at the first folder, since walking a real drive would take long and give results that
  // differ by computer.
  FOnFolder = [this](const std::string&) { FScanner.Stop(); };

  FScanner.ScanStrategy = TScanStrategy::ssSpecifiedDisk;
  RunScan();
  // For this strategy the folder only selects the drive: the walk starts at the root of the mount
  // that holds it.
  EXPECT_EQ(FFolders, std::vector<std::string>{MountRootOf(Root(), mounts)});

  FFolders.clear();
  FScanner.ScanStrategy = TScanStrategy::ssGlobal;
  FScanner.ScanDrives = {TScanDrive::sdHard};
  RunScan();
  std::vector<std::string> hardDrives;
  for (const TMountedDrive& drive : MountedDrives(mounts)) {
    if (drive.Kind == TScanDrive::sdHard) hardDrives.push_back(drive.Root);
  }
  // Must be an ASSERT, because front() on an empty vector is undefined.
  ASSERT_FALSE(hardDrives.empty());
  EXPECT_EQ(FFolders, std::vector<std::string>{hardDrives.front()});
  EXPECT_EQ(FDoneCount, 0);
  EXPECT_EQ(FDoneCalls, 2);
}

// Handles events by overriding the Do methods instead of setting handlers; the overrides don't
// call the base class.
class TCollectingScanner : public TBaseScanner {
public:
  using TBaseScanner::TBaseScanner;
  std::vector<std::string> Folders;
  TNames Names;

protected:
  void DoProcess(int64_t, int64_t, const std::string& current, int64_t, int64_t) override {
    Folders.push_back(current);
  }
  void DoFileFound(const std::string& name, const std::string&, int, int64_t, TDateTime) override {
    Names.insert(name);
  }
};

TEST(ScannerLifetimeTest, ADerivedScannerHandlesEventsByOverriding) {
  test::TTempDir dir;
  dir.Write("x/1.txt", "");
  dir.Write("2.txt", "");
  TScanEventQueue queue;
  TCollectingScanner scanner(queue);
  scanner.ScanStrategy = TScanStrategy::ssSpecifiedDir;
  scanner.Directory = dir.Path().string();
  scanner.Scan();
  while (scanner.InProcess()) queue.WaitAndRun();
  EXPECT_EQ(scanner.Names, (TNames{"1.txt", "2.txt"}));
  // The root and "x".
  EXPECT_EQ(scanner.Folders.size(), 2u);
}

// The worker waits for its owner; destroying the scanner must release it, and events still
// queued must not reach the destroyed scanner.
TEST(ScannerLifetimeTest, DestroyingARunningScannerEndsItsWorker) {
  test::TTempDir dir;
  // More events than one hand-over carries.
  for (int i = 0; i < 1200; ++i) dir.Write(Numbered("d", i % 10) + Numbered("/f", i), "");
  TScanEventQueue queue;
  // Destroys the scanner once before its owner has run any event, and once after a single
  // hand-over with more files still to come.
  for (int handOvers : {0, 1}) {
    auto scanner = std::make_unique<TBaseScanner>(queue);
    scanner->ScanStrategy = TScanStrategy::ssSpecifiedDir;
    scanner->Directory = dir.Path().string();
    int events = 0;
    scanner->OnFileFound = [&](TBaseScanner&, const std::string&, const std::string&, int,
                               int64_t, TDateTime) { ++events; };
    // A destroyed scanner must not report an end either, so this handler fails the test if it is
    // ever called.
    scanner->OnProcessDone = [&](TBaseScanner&, int64_t, int64_t) { ADD_FAILURE(); };
    scanner->Scan();
    for (int i = 0; i < handOvers; ++i) queue.WaitAndRun();  // the worker waits for each
    const int eventsBefore = events;
    scanner.reset();
    // Runs whatever the worker had queued before it ended; none of it may reach the handlers.
    queue.RunPending();
    EXPECT_EQ(events, eventsBefore);
  }
}

// A scan needs its worker; the helper that shares the stat calls is optional.
TEST_F(ScannerTest, ThreadLimitFailsTheStartOrLeavesTheWorkerAlone) {
  for (int i = 0; i < 40; ++i) FDir.Write(Numbered("f", i), "");
  {
    const test::TThreadStartLimit none(0);
    // Without a worker there is no scan, so the start itself throws and leaves the scanner idle,
    // ready for the scan below.
    EXPECT_THROW(FScanner.Scan(), EScannerError);
    EXPECT_FALSE(FScanner.InProcess());
  }
  const test::TThreadStartLimit workerOnly(1);
  RunScan();
  EXPECT_EQ(FFound.size(), 40u);
  EXPECT_EQ(FStatus, 0);
  if (std::thread::hardware_concurrency() > 1) {
    // One refusal means that the worker got its thread and the helper did not. On a single
    // processor this is not checked.
    EXPECT_EQ(workerOnly.Refused(), 1);
  }
}

// Names the handler that destroys the scanner and the call in which it does so.
struct TDestroyCase {
  const char* Label;
  std::string_view Handler;
  int AtCall;  // destroys the scanner in this call of the handler
};

class ScannerDestroyedInAHandlerTest : public testing::TestWithParam<TDestroyCase> {};

// A dialog closing itself from an event of its scanner: the events still in the hand-over
// and the scan's end must not reach the destroyed scanner, and its worker must end.
TEST_P(ScannerDestroyedInAHandlerTest, NothingReachesItAfterwards) {
  test::TTempDir dir;
  // Twenty files in each of three folders give four folder events and 60 file events, enough for
  // each case below to reach its call.
  for (int i = 0; i < 60; ++i) dir.Write(Numbered("d", i % 3) + Numbered("/f", i), "");
  TScanEventQueue queue;
  auto scanner = std::make_unique<TBaseScanner>(queue);
  scanner->ScanStrategy = TScanStrategy::ssSpecifiedDir;
  scanner->Priority = TThreadPriority::tpNormal;
  scanner->Directory = dir.Path().string();
  int calls = 0;
  int afterwards = 0;
  bool destroyed = false;
  // Shared by the three handlers. The call is counted only if the handler's name matches, so
  // AtCall refers to that handler alone. It lives in the test's frame and so outlasts the scanner.
  const auto handle = [&](std::string_view handler) {
    if (destroyed) {
      ++afterwards;
    } else if (handler == GetParam().Handler && ++calls == GetParam().AtCall) {
      // Set before the reset, so that an event arriving during the destruction is also counted as
      // too late.
      destroyed = true;
      scanner.reset();
    }
  };
  scanner->OnProcess = [&](TBaseScanner&, int64_t, int64_t, const std::string&, int64_t, int64_t) {
    handle("OnProcess");
  };
  scanner->OnFileFound = [&](TBaseScanner&, const std::string&, const std::string&, int, int64_t,
                             TDateTime) { handle("OnFileFound"); };
  scanner->OnProcessDone = [&](TBaseScanner&, int64_t, int64_t) { handle("OnProcessDone"); };
  scanner->Scan();
  while (scanner && scanner->InProcess()) queue.WaitAndRun();
  queue.RunPending();
  // Guards against a case whose call is never reached, which would otherwise pass without having
  // tested anything.
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(afterwards, 0);
}

// The third folder event is past the root and so lies in a subfolder. The 25th file is past the 20
// that one folder holds, so the walk has moved on to another. The last case destroys the scanner
// when nothing else is due.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScannerDestroyedInAHandlerTest,
    testing::Values(TDestroyCase{"FirstProgress", "OnProcess", 1},
                    TDestroyCase{"ProgressOfASubfolder", "OnProcess", 3},
                    TDestroyCase{"FirstFile", "OnFileFound", 1},
                    TDestroyCase{"LaterFile", "OnFileFound", 25},
                    TDestroyCase{"ScanEnd", "OnProcessDone", 1}),
    [](const auto& c) { return std::string(c.param.Label); });

}  // namespace
}  // namespace pakton
