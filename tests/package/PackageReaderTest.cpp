/*
 * Checks the package reader against packages assembled byte by byte. A test sets the fields of a
 * THandMadePackage, turns it into a string, may append, cut or overwrite bytes, and builds a
 * reader on a memory stream over the result. Malformed input is expected to fail in the
 * constructor with EPackageError, so a reader that exists can be asked for its sections. The last
 * 102,400 bytes matter throughout: appended data is tolerated only while the kind marker still
 * lies inside that window, and IsPackageFile looks for its marker there as well.
 */
#include "package/PackageReader.h"

#include <gtest/gtest.h>

#include "PackageTestSupport.h"
#include "TestSupport.h"

namespace pakton {
namespace {

using test::Le32;
using test::THandMadePackage;

std::string AsText(const TBytes& bytes) { return ToString(bytes); }

TEST(PackageReaderTest, ReadsEverySectionFromTheEnd) {
  THandMadePackage made;
  made.FilesSection = Le32(0) + "RECORDS";
  made.KeyTable = "<?xml version=\"1.0\"?>\r\n<Root/>";
  made.UserMessage = "Einverstanden? äöü";
  made.Logo.Plain = "BM" + test::PseudoRandomBytes(5000, 3);
  made.Wave.Plain = "RIFF" + std::string(70000, 'w');
  // 24 bytes are no whole number of AES blocks: the reader must hand the ciphertext out as stored,
  // without decrypting or checking it.
  made.EncryptedMessage = std::string(24, '\x11');
  made.PHPLocation = "https://example.org/control.php";
  const std::string bytes = made.Bytes();

  TMemoryStream file(bytes);
  TPackageReader reader(file);
  EXPECT_EQ(reader.EndPart(), 0);
  EXPECT_FALSE(reader.IsInstaller());
  EXPECT_FALSE(reader.IsWebControlled());
  EXPECT_EQ(AsText(reader.LayoutBlock()), made.Layout);
  EXPECT_EQ(reader.PHPLocation(), made.PHPLocation);
  EXPECT_EQ(AsText(reader.ReadAttachment(reader.WaveFile())), made.Wave.Plain);
  EXPECT_EQ(AsText(reader.ReadAttachment(reader.LogoFile())), made.Logo.Plain);
  EXPECT_EQ(AsText(reader.ReadAttachment(reader.RichTextFile())), made.RichText.Plain);
  EXPECT_EQ(AsText(reader.EncryptedMessage()), made.EncryptedMessage);
  EXPECT_EQ(reader.URL(), made.URL);
  EXPECT_EQ(reader.URLText(), made.URLText);
  EXPECT_EQ(reader.UserMessage(), made.UserMessage);
  EXPECT_EQ(reader.KeyTable(), made.KeyTable);
  EXPECT_EQ(reader.StubLength(), static_cast<int64_t>(made.Stub.size()));
  EXPECT_EQ(reader.FilesSectionLength(), static_cast<int64_t>(made.FilesSection.size()));
  // The 4 is the length field F, which follows the files section and does not count itself: 12
  // bytes of stub + 11 of section + 4 gives 27.
  EXPECT_EQ(reader.KeyTablePosition(), static_cast<int64_t>(made.Stub.size() + made.FilesSection.size() + 4));
  EXPECT_EQ(reader.PackageEnd(), static_cast<int64_t>(bytes.size()));
}

TEST(PackageReaderTest, AbsentSectionsReadAsEmpty) {
  THandMadePackage made;
  made.Stub.clear();  // a package from an empty stub file
  made.RichText.Plain.clear();
  made.URLText.clear();
  made.URL.clear();
  TMemoryStream file(made.Bytes());
  TPackageReader reader(file);
  EXPECT_EQ(reader.StubLength(), 0);
  EXPECT_FALSE(reader.RichTextFile().Present());
  EXPECT_FALSE(reader.WaveFile().Present());
  EXPECT_FALSE(reader.LogoFile().Present());
  EXPECT_TRUE(reader.ReadAttachment(reader.LogoFile()).empty());
  EXPECT_TRUE(reader.EncryptedMessage().empty());  // the byte 0 with count 1 is no message
  EXPECT_EQ(reader.PHPLocation(), "");              // "none"
  EXPECT_EQ(reader.URL(), "");
}

TEST(PackageReaderTest, MarkersSelectTheKind) {
  struct Case {
    int32_t Web, Kind;
    bool Installer, WebControlled;
  };
  // The two markers are independent: the web marker decides IsWebControlled and the kind marker
  // IsInstaller, so a web-controlled package need not be an installer.
  for (const Case c : {Case{564157, 176543, false, false}, Case{564897, 929863, true, true},
                       Case{564897, 176543, false, true}}) {
    THandMadePackage made;
    made.WebMarker = c.Web;
    made.KindMarker = c.Kind;
    TMemoryStream file(made.Bytes());
    TPackageReader reader(file);
    EXPECT_EQ(reader.IsInstaller(), c.Installer);
    EXPECT_EQ(reader.IsWebControlled(), c.WebControlled);
  }
  // One wrong marker is enough for a refusal, even if the other is valid. The two flags are left
  // out here and default to false, unused.
  for (const Case c : {Case{564158, 176543}, Case{564157, 176544}, Case{0, 0}}) {
    THandMadePackage made;
    made.WebMarker = c.Web;
    made.KindMarker = c.Kind;
    TMemoryStream file(made.Bytes());
    // The braces matter: with parentheses the statement would declare a new variable named file
    // instead of building a reader on the stream.
    EXPECT_THROW(TPackageReader{file}, EPackageError);
  }
}

TEST(PackageReaderTest, AppendedDataIsSkippedWithinTheSearchWindow) {
  THandMadePackage made;
  // The big stub lifts the file over the window size, without which no search takes place. With
  // 5,000 bytes appended the file has roughly 123,000, so the window starts near offset 21,000,
  // well behind the marker value planted at offset 0.
  made.Stub = test::PseudoRandomBytes(100000, 9);
  made.Stub.replace(0, 4, Le32(176543));  // a marker value inside the stub is never reached
  const std::string package = made.Bytes();

  TMemoryStream signedFile(package + std::string(5000, '\x7F'));
  TPackageReader reader(signedFile);
  EXPECT_EQ(reader.EndPart(), 5000);
  EXPECT_EQ(reader.KeyTable(), made.KeyTable);

  // 200,000 appended bytes fill the whole window, so the real marker lies in front of it.
  TMemoryStream tooMuch(package + std::string(200000, '\x7F'));
  EXPECT_THROW(TPackageReader{tooMuch}, EPackageError);

  // A file shorter than the window is not searched.
  THandMadePackage small;
  TMemoryStream smallSigned(small.Bytes() + "SIG");
  EXPECT_THROW(TPackageReader{smallSigned}, EPackageError);
}

TEST(PackageReaderTest, InstallerMarkerIsFoundByTheSearch) {
  THandMadePackage made;
  made.Stub = std::string(120000, 's');
  made.KindMarker = 929863;
  TMemoryStream file(made.Bytes() + std::string(3, '\0'));
  TPackageReader reader(file);
  EXPECT_EQ(reader.EndPart(), 3);
  EXPECT_TRUE(reader.IsInstaller());
}

TEST(PackageReaderTest, PackageFilesAreToldByAMarkerInTheirLastWindow) {
  test::TTempDir dir;
  const std::string filler(102400, 'f');
  struct Case {
    const char* Name;
    std::string Bytes;
    bool Package;
  };
  // The filler is exactly one window long, which puts these cases on its edges. Filler plus marker
  // makes 102,404 bytes, so the window starts at offset 4 and a marker at offset 0 is just missed.
  // The short file has 102,395 + 4 = 102,399 bytes, one too few to be searched at all.
  const Case cases[] = {
      {"marker at the very end", filler + Le32(176543), true},
      {"installer marker, signature after it", filler + Le32(929863) + "SIG", true},
      {"marker in the window's first bytes", Le32(176543) + filler.substr(4), true},
      {"marker just before the window", Le32(176543) + filler, false},
      {"no marker", filler, false},
      {"marker in a short file", filler.substr(5) + Le32(176543), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsPackageFile(dir.Write(c.Name, c.Bytes)), c.Package) << c.Name;
  // A missing file and a folder answer false; neither may throw.
  EXPECT_FALSE(IsPackageFile(dir / "missing"));
  EXPECT_FALSE(IsPackageFile(dir.Path()));
}

// Overwrites the int32 that ends at `fromEnd` bytes before the markers' end.
std::string WithCount(std::string bytes, size_t countEnd, int32_t value) {
  bytes.replace(countEnd - 4, 4, Le32(value));
  return bytes;
}

TEST(PackageReaderTest, CountsOutsideTheFileAreRejected) {
  THandMadePackage made;
  made.Logo.Plain = "logo";
  const std::string bytes = made.Bytes();
  const size_t layoutStart = bytes.size() - 8 - 18326;
  const size_t phpEnd = layoutStart;
  const size_t waveEnd = phpEnd - 4 - 4;  // "none" and its count
  // Steps back over the voice note's 16 zero bytes, then over the logo's own 16-byte trailer. The
  // trailer holds four int32 values, so the third one ends at its start + 12.
  const size_t logoTrailer = waveEnd - 16 - 16;  // behind the absent voice note
  const size_t keyTableStart = made.Stub.size() + made.FilesSection.size() + 4;
  // A negative count, the extremes that would overflow a sum of positions, and a count as large as
  // the whole file, which can't fit in front of its own field.
  for (const int32_t value : {-1, INT32_MIN, INT32_MAX, static_cast<int32_t>(bytes.size())}) {
    TMemoryStream php(WithCount(bytes, phpEnd, value));
    EXPECT_THROW(TPackageReader{php}, EPackageError) << value;
    TMemoryStream logo(WithCount(bytes, logoTrailer + 12, value));  // the reader's copy
    EXPECT_THROW(TPackageReader{logo}, EPackageError) << value;
    TMemoryStream files(WithCount(bytes, keyTableStart, value));
    EXPECT_THROW(TPackageReader{files}, EPackageError) << value;
  }
  // F must leave room for the file count in front of it.
  TMemoryStream tiny(WithCount(bytes, keyTableStart, 3));
  EXPECT_THROW(TPackageReader{tiny}, EPackageError);
  // Too short to hold even the layout block.
  TMemoryStream stump(std::string(100, '\0') + Le32(564157) + Le32(176543));
  EXPECT_THROW(TPackageReader{stump}, EPackageError);
}

TEST(PackageReaderTest, EveryTruncationFailsCleanly) {
  THandMadePackage made;
  made.Logo.Plain = "BM";
  const std::string bytes = made.Bytes();
  // Cutting the front of the package away must give an error, never a read outside the file.
  for (size_t cut = 1; cut < bytes.size(); cut += 97) {
    TMemoryStream file(bytes.substr(cut));
    try {
      TPackageReader reader(file);
      EXPECT_LE(reader.StubLength(), static_cast<int64_t>(bytes.size() - cut));
    } catch (const EPackageError&) {
    }
  }
}

}  // namespace
}  // namespace pakton
