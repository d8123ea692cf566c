#pragma once
// Buffers in front of an unbuffered stream, so that the many small reads and writes
// of records (headers, names, the cipher's short chunks for small files) cost few calls.

#include <cstdint>
#include <vector>

#include "platform/Stream.h"

namespace pakton {

// Collects writes; seeking, sizing or reading writes the buffer out first.
class TBufferedWriter : public TStream {
public:
  explicit TBufferedWriter(TStream& inner, size_t capacity = 1 << 20);
  ~TBufferedWriter() override;  // flushes; errors there are lost, so call Flush first
  TBufferedWriter(const TBufferedWriter&) = delete;
  TBufferedWriter& operator=(const TBufferedWriter&) = delete;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override;
  void SetSize(int64_t size) override;
  void Flush();

private:
  TStream& FInner;
  std::vector<uint8_t> FBuffer;
  size_t FCapacity;
  int64_t FInnerPosition;
};

// Reads ahead in large blocks; a seek inside the buffered block costs nothing.
class TBufferedReader : public TStream {
public:
  explicit TBufferedReader(TStream& inner, size_t capacity = 1 << 20);
  TBufferedReader(const TBufferedReader&) = delete;
  TBufferedReader& operator=(const TBufferedReader&) = delete;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FInner.Size(); }
  void SetSize(int64_t size) override;

private:
  TStream& FInner;
  std::vector<uint8_t> FBuffer;
  size_t FCapacity;
  int64_t FBufferStart = 0;  // position of FBuffer[0] in the inner stream
  size_t FOffset = 0;        // read position inside FBuffer
};

}  // namespace pakton
