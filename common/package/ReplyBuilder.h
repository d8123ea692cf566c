#pragma once
// Reply packages: a recipient's answer to a package, encrypted under the received
// package's master key so that every one of its passwords opens the reply. The reply
// carries the received stub part, one record per reply file and, copied unchanged, every
// byte of the received package from its key table up to its kind marker.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "package/Compression.h"
#include "package/PackageReader.h"
#include "platform/Stream.h"

namespace pakton {

enum class TReplyForm {
  rfProgram,         // starts as a program, like the received package
  rfViewerRequired,  // opened by the viewer only
};

// The first four bytes of a viewer-required reply, so that it no longer starts as a program.
inline constexpr int32_t kViewerReplyMark = 2307;

struct TReplyEvents {
  // Before each reply file: its 1-based index, the number of files and its path.
  std::function<void(int index, int count, const std::filesystem::path& file)> OnReplyFile;
  TPercentEvent OnFileCompress;
};

struct TReplyResult {
  int FilesWritten = 0;
  std::vector<std::filesystem::path> LeftOut;  // files that could not be read
};

// Writes the reply to out from its current position, which must be 0. Records differ
// from the writer's: every non-empty file is compressed, the stored name is the file name
// alone and no record carries the start flag. A file that cannot be read gets no record
// and the file count says so. Failures of the output or the received package throw.
TReplyResult WriteReplyPackage(TPackageReader& received, std::span<const uint8_t> masterKey,
                               const std::vector<std::filesystem::path>& files, TStream& out,
                               TReplyForm form, const TReplyEvents& events = {});

// The first free reply name next to package: "Reply_" + its name without extension (no
// second prefix for a reply to a reply) + "(i)" + extension, for i = 1, 2, ...
std::filesystem::path NextReplyFileName(const std::filesystem::path& package, const std::string& extension);

}  // namespace pakton
