// paktoncmd compresses with the creators' compressor (ISA-L where the build found it);
// the stub inside the package, built with zlib alone, must open what it wrote.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "package/Compression.h"
#include "package/FileRecords.h"
#include "package/PackageReader.h"
#include "platform/Files.h"
#include "platform/Process.h"

namespace pakton {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Text over several compression blocks and more than one piece, so the stream is far from a
// stored copy.
std::string Report() {
  std::string text;
  for (int line = 0; text.size() < 1'500'000; ++line)
    text += "Position " + std::to_string(line) + ": Lieferung " + std::to_string(line * 7919 % 10007) + " Stück\n";
  return text;
}

using TPieceDeflater = uint32_t (*)(std::span<const uint8_t>, bool, std::vector<uint8_t>&);

// The stored length of a file over one piece as the writer compresses it: zlib's two header
// bytes, the pieces deflated one by one, the four check bytes.
int64_t RecordLength(const std::string& plain, TPieceDeflater deflatePiece) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(plain.data()), plain.size());
  std::vector<uint8_t> pieces;
  for (size_t at = 0; at < bytes.size(); at += kRecordPieceSize) {
    const size_t count = std::min<size_t>(kRecordPieceSize, bytes.size() - at);
    deflatePiece(bytes.subspan(at, count), at + count == bytes.size(), pieces);
  }
  return 2 + static_cast<int64_t>(pieces.size()) + 4;
}

TEST(CompressedPackageEndToEnd, StubWithZlibAloneOpensWhatTheCreatorCompressed) {
  test::TTempDir dir;
  const std::string report = Report();
  const std::string noise = test::PseudoRandomBytes(300'000, 11);
  dir.Write("src/report.txt", report);
  const TProcessOptions options{.Environment = {{"PAKTON_COMMON_APPDATA", (dir / "common").string()},
                                                {"XDG_CONFIG_HOME", (dir / "config").string()},
                                                {"XDG_DATA_HOME", (dir / "data").string()},
                                                {"DISPLAY", ""},
                                                {"WAYLAND_DISPLAY", ""}},
                                .WorkingDir = dir.Path(),
                                .Timeout = 300s};
  fs::create_directories(dir / "common/VelmoraPakton4Themes");
  fs::copy_file(test::SourceDataDir() / "themes/Standard.tsd", dir / "common/VelmoraPakton4Themes/Standard.tsd");

  // One file first: its record's stored size tells which compressor wrote it.
  const fs::path single = dir / "single/p.exe";
  ASSERT_EQ(RunProcess({test::ProgramPath("paktoncmd").string(), "/P", "Geheim-1", "/T", single.string(), "/S",
                        (dir / "src/report.txt").string()},
                       options)
                .ExitCode,
            0);
  {
    TFileStream package(single, TFileMode::fmOpenRead);
    TPackageReader reader(package);
    package.SetPosition(reader.StubLength() + 4);
    EXPECT_EQ(package.ReadInt32(), RecordLength(report, DeflatePiece));
  }
#ifdef PAKTON_HAVE_ISAL
  ASSERT_NE(RecordLength(report, IsalDeflatePiece), RecordLength(report, ZlibDeflatePiece));
  EXPECT_NE(RunProcess({"readelf", "-d", test::ProgramPath("paktoncmd").string()}).Out.find("libisal"),
            std::string::npos);
#endif
  // The stub the package starts with needs no ISA-L.
  const auto dynamic = RunProcess({"readelf", "-d", single.string()});
  ASSERT_EQ(dynamic.ExitCode, 0);
  EXPECT_EQ(dynamic.Out.find("libisal"), std::string::npos) << dynamic.Out;

  // A folder of compressible, incompressible and tiny files, opened unattended.
  dir.Write("src/noise.bin", noise);
  dir.Write("src/small.txt", "klein\n");
  dir.Write("src/empty.txt", "");
  const fs::path package = dir / "all/p.exe";
  ASSERT_EQ(RunProcess({test::ProgramPath("paktoncmd").string(), "/P", "Geheim-1", "/T", package.string(), "/SR",
                        (dir / "src").string()},
                       options)
                .ExitCode,
            0);
  const fs::path out = dir / "out";
  const auto opened = RunProcess({package.string(), "/p", "Geheim-1", "/t", out.string()}, options);
  EXPECT_EQ(opened.ExitCode, 0) << opened.Err;
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(out))
    if (entry.is_regular_file()) found.push_back(entry.path());
  ASSERT_EQ(found.size(), 4u);
  const auto extracted = [&](const std::string& name) {
    for (const auto& path : found)
      if (path.filename() == name) return ReadWholeFile(path);
    return std::string("missing");
  };
  EXPECT_EQ(extracted("report.txt"), report);
  EXPECT_EQ(extracted("noise.bin"), noise);
  EXPECT_EQ(extracted("small.txt"), "klein\n");
  EXPECT_EQ(extracted("empty.txt"), "");
}

}  // namespace
}  // namespace pakton
