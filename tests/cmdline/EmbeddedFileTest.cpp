/*
 * Compares the bytes built into the program with the theme file they come from, then checks a
 * temporary copy of them: only its owner may read or write it, and it goes away with its
 * TTempFile.
 */
#include "EmbeddedFile.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "FileCallFaults.h"
#include "TestSupport.h"

PAKTON_EMBEDDED_FILE(embedded_test_theme)

namespace pakton {
namespace {

TEST(EmbeddedFileTest, BytesAreTheFileAndExtractionIsPrivateAndTemporary) {
  const std::string expected = ReadWholeFile(test::SourceDataDir() / "themes" / "Standard.tsd");
  ASSERT_TRUE(embedded_test_theme() == expected);

  // Declared outside the block so that the path outlives the TTempFile, whose end removes the
  // file.
  std::filesystem::path extracted;
  {
    const TTempFile file = ExtractEmbeddedFile(embedded_test_theme(), "SDFA");
    extracted = file.Path();
    EXPECT_TRUE(extracted.filename().string().starts_with("SDFA"));
    EXPECT_TRUE(ReadWholeFile(extracted) == expected);
    struct stat status {};
    ASSERT_EQ(::stat(extracted.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
  }
  EXPECT_FALSE(std::filesystem::exists(extracted));
}

TEST(EmbeddedFileTest, AFailedCloseIsAFailedExtraction) {
  // The fault has to be in place before the extraction starts.
  const test::TFileCallFault fault(test::TFileCall::fcClose, "/SDFA", EIO);
  EXPECT_ANY_THROW(ExtractEmbeddedFile(embedded_test_theme(), "SDFA"));
}

}  // namespace
}  // namespace pakton
