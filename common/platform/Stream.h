#pragma once
// Seekable byte streams: the one currency in which files, memory buffers and the
// package sections move between the units.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Bytes.h"
#include "platform/Errors.h"

namespace pakton {

class EStreamError : public EPaktonError {
public:
  using EPaktonError::EPaktonError;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
  virtual ~TStream() = default;

  // Reads up to count bytes; fewer only at the end of the stream.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Writes up to count bytes; fewer only when the medium refuses more.
  virtual size_t Write(const void* buffer, size_t count) = 0;
  // Returns the new position. Throws EStreamError for a position before 0.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size();
  virtual void SetSize(int64_t size) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

  // All or nothing: "Stream read error" / "Stream write error" on a short transfer.
  void ReadBuffer(void* buffer, size_t count);
  void WriteBuffer(const void* buffer, size_t count);
  void WriteBytes(std::string_view bytes) { WriteBuffer(bytes.data(), bytes.size()); }

  // Little-endian integers as the file formats store them.
  int32_t ReadInt32();
  int64_t ReadInt64();
  void WriteInt32(int32_t value);
  void WriteInt64(int64_t value);

  // Copies count bytes from source's position; count 0 copies the whole source from
  // its start. Returns the bytes copied; throws on a short read or write.
  int64_t CopyFrom(TStream& source, int64_t count);
};

enum class TFileMode {
  fmOpenRead,       // existing file, read only
  fmOpenRegular,    // existing regular file, read only; a link in its place is not followed, and
                    // anything else (a FIFO, a device) is refused without blocking the open
  fmOpenReadWrite,  // existing file
  fmCreate,         // new or truncated, mode 0644 before the umask
  fmCreatePrivate,  // new or truncated, mode 0600
  fmReplace,        // as fmCreate, but a symbolic link in its place is replaced, never followed
};

// Unbuffered file stream over a POSIX descriptor; callers move data in large blocks.
class TFileStream : public TStream {
public:
  TFileStream(const std::filesystem::path& path, TFileMode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void SetSize(int64_t size) override;

  const std::filesystem::path& FileName() const { return FFileName; }
  int Handle() const { return FFd; }
  // Closes now; a failure here can mean lost data, so it throws instead of passing silently.
  void Close();
  // Makes what was written durable (fsync); throws if that or an earlier write-back failed.
  void Sync();
  // From now on every `every` bytes written are made durable in the background, so that the
  // closing Sync finds little left to do while the other cores wait.
  void WriteBehind(int64_t every) { FWriteBehind = every; }

private:
  struct TWriteBack;  // the one under way, where the system has one
  void StartWriteBack(size_t written);

  std::filesystem::path FFileName;
  int FFd = -1;
  int64_t FWriteBehind = 0;  // 0: the system's own pace
  int64_t FNotStarted = 0;   // bytes written since write-back was last started
  std::unique_ptr<TWriteBack> FWriteBack;
};

// Growable in-memory stream.
class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : FData(std::move(bytes)) {}

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t size) override;

  const std::string& Data() const { return FData; }
  std::string& Data() { return FData; }
  TBytes Bytes() const { return ToBytes(FData); }
  // Zeros the contents before releasing them; for streams that held secrets.
  void Wipe();

private:
  std::string FData;
  size_t FPosition = 0;
};

}  // namespace pakton
