/*
 * Writes a reply by joining pieces of the received package with new file records: the stub, a file
 * count, the records, their total length, then the old bytes from the key table to the kind
 * marker. Some values are known too late for their place, so the code writes on, seeks back to
 * patch them and returns to the end. These seeks are absolute, which is why the output has to
 * begin at 0.
 */
#include "package/ReplyBuilder.h"

#include <system_error>

#include "package/BufferedStreams.h"
#include "package/FileRecords.h"
#include "package/WindowsImage.h"
#include "platform/PathText.h"

namespace pakton {

namespace {

constexpr std::string_view kReplyPrefix = "Reply_";

void CopyRange(TStream& from, int64_t start, int64_t count, TStream& to) {
  if (count <= 0) return;  // CopyFrom takes 0 for "everything"
  from.SetPosition(start);
  to.CopyFrom(from, count);
}

}  // namespace

TReplyResult WriteReplyPackage(TPackageReader& received, std::span<const uint8_t> masterKey,
                               const std::vector<std::filesystem::path>& files, TStream& out,
                               TReplyForm form, const TReplyEvents& events) {
  TBufferedWriter writer(out);
  const int64_t stubLength = received.StubLength();
  CopyRange(received.Stream(), 0, stubLength, writer);
  // The reply is not signed: its copy of a signed Windows stub must not claim a certificate table.
  if (const int64_t entry = CertificateEntryOffset(received.Stream()); entry > 0 && entry + 8 <= stubLength) {
    // The address and size of the table, eight bytes in the copied stub, become zero. The writer
    // then returns to the stub's end, or the file count would overwrite the stub.
    writer.SetPosition(entry);
    writer.WriteInt64(0);
    writer.SetPosition(stubLength);
  }
  const auto count = static_cast<int32_t>(files.size());
  // Provisional: it counts the files asked for and is corrected below when some were left out.
  writer.WriteInt32(count);

  TReplyResult result;
  const TRecordEvents recordEvents{.OnFileCompress = events.OnFileCompress};
  for (int32_t i = 0; i < count; ++i) {
    const std::filesystem::path& file = files[static_cast<size_t>(i)];
    if (events.OnReplyFile) events.OnReplyFile(i + 1, count, file);
    const TRecordSource source{.Path = file, .StoredName = PathToUtf8(file.filename())};
    if (WriteFileRecord(writer, source, masterKey, recordEvents) == TRecordResult::rrWritten)
      ++result.FilesWritten;
    else
      result.LeftOut.push_back(file);
  }

  const int64_t end = writer.Position();
  // Tested before the length is narrowed to 32 bits for the trailing field.
  if (end - stubLength > kMaxSectionSize) throw EPackageError("The files do not fit into one package");
  // A left-out file must not leave the count ahead of the records.
  if (result.FilesWritten != count) {
    writer.SetPosition(stubLength);
    writer.WriteInt32(result.FilesWritten);
    writer.SetPosition(end);
  }
  // Measured from the file count, so a reply without records stores 4. The reader subtracts this
  // value to find the stub's length.
  writer.WriteInt32(static_cast<int32_t>(end - stubLength));
  CopyRange(received.Stream(), received.KeyTablePosition(),
            received.PackageEnd() - received.KeyTablePosition(), writer);
  if (form == TReplyForm::rfViewerRequired) {
    writer.SetPosition(0);
    writer.WriteInt32(kViewerReplyMark);
  }
  writer.Flush();
  return result;
}

// "a.exe" with extension ".exe" gives "Reply_a(1).exe", or "Reply_a(2).exe" if that exists. The
// file is not created here, so the name is free only at the moment of the test.
std::filesystem::path NextReplyFileName(const std::filesystem::path& package, const std::string& extension) {
  std::string base = PathToUtf8(package.stem());
  if (!base.starts_with(kReplyPrefix)) base.insert(0, kReplyPrefix);
  const std::filesystem::path folder = package.parent_path();
  for (int i = 1;; ++i) {
    std::filesystem::path candidate = folder / PathFromUtf8(base + "(" + std::to_string(i) + ")" + extension);
    std::error_code error;  // a folder we cannot look into fails later, when the reply is created
    if (!std::filesystem::exists(candidate, error)) return candidate;
  }
}

}  // namespace pakton
