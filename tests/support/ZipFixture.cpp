/*
 * Builds a ZIP at the given path with minizip, one member per entry in the order given, and
 * returns the finished file's bytes. The minizip results are checked with EXPECT, so a failure
 * marks the running test but does not stop the function.
 */
#include "ZipFixture.h"

#include <gtest/gtest.h>
#include <zip.h>

#include "platform/Files.h"

namespace pakton::test {

std::string WriteZip(const std::filesystem::path& path, const std::vector<TZipFixtureEntry>& entries,
                     const std::string& comment) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  EXPECT_NE(zip, nullptr) << path;
  for (const TZipFixtureEntry& entry : entries) {
    zip_fileinfo info{};
    // Negative window bits ask for raw deflate, without a zlib header, as ZIP members store it.
    EXPECT_EQ(zipOpenNewFileInZip4_64(zip, entry.RawName.c_str(), &info, nullptr, 0, nullptr, 0,
                                      nullptr, Z_DEFLATED, 1, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                      Z_DEFAULT_STRATEGY, nullptr, 0, entry.VersionMadeBy,
                                      entry.Flags, 0),
              ZIP_OK);
    EXPECT_EQ(zipWriteInFileInZip(zip, entry.Contents.data(),
                                  static_cast<unsigned>(entry.Contents.size())),
              ZIP_OK);
    EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  EXPECT_EQ(zipClose(zip, comment.empty() ? nullptr : comment.c_str()), ZIP_OK);
  return ReadWholeFile(path);
}

}  // namespace pakton::test
