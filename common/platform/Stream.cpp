/*
 * Builds the common stream operations on the virtual Read, Write and Seek, and implements the
 * in-memory stream. The integer methods convert through a small byte array and pass it to
 * ReadBuffer or WriteBuffer, which turn a short transfer into EStreamError. Reading, writing and
 * seeking share one position, so their order matters.
 */
#include "platform/Stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pakton {

namespace {

// Little-endian regardless of the host, as every format of the system stores integers.
template <class TInt>
TInt FromLittleEndian(const uint8_t* bytes) {
  std::make_unsigned_t<TInt> value = 0;
  // Starts at the highest byte, the last one: 2C 01 00 00 gives 1, then 1 * 256 + 44 = 300. The
  // unsigned type keeps the shifts clear of the sign bit.
  for (size_t i = sizeof(TInt); i-- > 0;) value = (value << 8) | bytes[i];
  return static_cast<TInt>(value);
}

template <class TInt>
void ToLittleEndian(TInt value, uint8_t* bytes) {
  auto bits = static_cast<std::make_unsigned_t<TInt>>(value);
  for (size_t i = 0; i < sizeof(TInt); ++i, bits >>= 8) bytes[i] = static_cast<uint8_t>(bits);
}

}  // namespace

// --- TStream ---------------------------------------------------------------

int64_t TStream::Size() {
  // Finds the size by seeking to the end, so the old position is kept and put back.
  const int64_t position = Position();
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  SetPosition(position);
  return size;
}

void TStream::ReadBuffer(void* buffer, size_t count) {
  auto* target = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    const size_t n = Read(target, count);
    // Zero bytes with some still wanted means the stream has ended. What was read until then is
    // already in the buffer and the position has moved.
    if (n == 0) throw EStreamError("Stream read error");
    target += n;
    count -= n;
  }
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
  const auto* source = static_cast<const uint8_t*>(buffer);
  while (count > 0) {
    const size_t n = Write(source, count);
    if (n == 0) throw EStreamError("Stream write error");
    source += n;
    count -= n;
  }
}

int32_t TStream::ReadInt32() {
  uint8_t bytes[4];
  ReadBuffer(bytes, sizeof bytes);
  return FromLittleEndian<int32_t>(bytes);
}

int64_t TStream::ReadInt64() {
  uint8_t bytes[8];
  ReadBuffer(bytes, sizeof bytes);
  return FromLittleEndian<int64_t>(bytes);
}

void TStream::WriteInt32(int32_t value) {
  uint8_t bytes[4];
  ToLittleEndian(value, bytes);
  WriteBuffer(bytes, sizeof bytes);
}

void TStream::WriteInt64(int64_t value) {
  uint8_t bytes[8];
  ToLittleEndian(value, bytes);
  WriteBuffer(bytes, sizeof bytes);
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  // Zero stands for the whole source, so its position is moved to the start first. An empty source
  // then leaves count at 0 and nothing is copied.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  constexpr size_t kBlock = 1 << 20;
  // No larger than the copy itself and at most 1 MiB; 2.5 MiB go over in blocks of 1, 1 and 0.5.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, kBlock)));
  for (int64_t left = count; left > 0;) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, kBlock));
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= static_cast<int64_t>(n);
  }
  return count;
}

// --- TMemoryStream ---------------------------------------------------------

size_t TMemoryStream::Read(void* buffer, size_t count) {
  // Seek may have put the position past the end; without this test the subtraction below would
  // wrap around.
  if (FPosition >= FData.size()) return 0;
  const size_t n = std::min(count, FData.size() - FPosition);
  std::memcpy(buffer, FData.data() + FPosition, n);
  FPosition += n;
  return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return 0;
  // Writing past the end fills the gap with zeros: 3 bytes, position 5 and 2 more written make 7,
  // with bytes 3 and 4 zero.
  if (FPosition + count > FData.size()) FData.resize(FPosition + count);
  std::memcpy(FData.data() + FPosition, buffer, count);
  FPosition += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == TSeekOrigin::soBeginning ? 0
                       : origin == TSeekOrigin::soCurrent ? static_cast<int64_t>(FPosition)
                                                          : Size();
  // Only positions before 0 are refused. One past the end is valid and takes no memory until
  // something is written.
  if (base + offset < 0) throw EStreamError("Invalid stream position");
  FPosition = static_cast<size_t>(base + offset);
  return base + offset;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Invalid stream size");
  FData.resize(static_cast<size_t>(size));
  // Shrinking pulls the position back to the new end; growing leaves it alone.
  FPosition = std::min(FPosition, FData.size());
}

void TMemoryStream::Wipe() {
  // Has to come before clear, which drops the length but need not overwrite the bytes.
  SecureWipe(FData);
  FData.clear();
  FData.shrink_to_fit();
  FPosition = 0;
}

}  // namespace pakton
