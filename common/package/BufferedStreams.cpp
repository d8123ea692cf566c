/*
 * Puts a memory buffer in front of another stream, one class for writing and one for reading. Both
 * keep their own count of the inner stream's position, so nothing else may move that stream while
 * a wrapper is in use. The writer's position is FInnerPosition plus the buffered bytes, the
 * reader's FBufferStart plus FOffset.
 */
#include "package/BufferedStreams.h"

#include <algorithm>
#include <cstring>

namespace pakton {

// --- TBufferedWriter -----------------------------------------------------------

TBufferedWriter::TBufferedWriter(TStream& inner, size_t capacity)
    : FInner(inner), FCapacity(capacity), FInnerPosition(inner.Position()) {
  FBuffer.reserve(capacity);
}

TBufferedWriter::~TBufferedWriter() {
  try {
    Flush();
  } catch (const EPaktonError&) {
  }
}

void TBufferedWriter::Flush() {
  if (FBuffer.empty()) return;
  FInner.WriteBuffer(FBuffer.data(), FBuffer.size());
  FInnerPosition += static_cast<int64_t>(FBuffer.size());
  // Cleared only after the write succeeded: if WriteBuffer throws, the bytes stay and a later
  // Flush tries them again.
  FBuffer.clear();
}

size_t TBufferedWriter::Write(const void* buffer, size_t count) {
  // Flushing first keeps the bytes in order when a large block bypasses the buffer. With capacity
  // 100 and 80 bytes held, a write of 30 flushes the 80 and buffers the 30; a write of 100 goes
  // straight through.
  if (FBuffer.size() + count > FCapacity) Flush();
  if (count >= FCapacity) {
    FInner.WriteBuffer(buffer, count);
    FInnerPosition += static_cast<int64_t>(count);
  } else {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    FBuffer.insert(FBuffer.end(), bytes, bytes + count);
  }
  return count;
}

size_t TBufferedWriter::Read(void* buffer, size_t count) {
  Flush();
  const size_t n = FInner.Read(buffer, count);
  FInnerPosition += static_cast<int64_t>(n);
  return n;
}

int64_t TBufferedWriter::Seek(int64_t offset, TSeekOrigin origin) {
  // A plain position query is answered without flushing, so asking often does not defeat the
  // buffer.
  if (offset == 0 && origin == TSeekOrigin::soCurrent) return FInnerPosition + static_cast<int64_t>(FBuffer.size());
  Flush();
  FInnerPosition = FInner.Seek(offset, origin);
  return FInnerPosition;
}

int64_t TBufferedWriter::Size() {
  Flush();
  return FInner.Size();
}

void TBufferedWriter::SetSize(int64_t size) {
  Flush();
  FInner.SetSize(size);
  // Asked anew, as resizing may move the inner position.
  FInnerPosition = FInner.Position();
}

// --- TBufferedReader -----------------------------------------------------------

TBufferedReader::TBufferedReader(TStream& inner, size_t capacity)
    : FInner(inner), FCapacity(capacity), FBufferStart(inner.Position()) {}

size_t TBufferedReader::Read(void* buffer, size_t count) {
  // Refills only when the buffer is used up, so a read may return fewer bytes than asked before
  // the end; 0 marks the end for a nonzero count.
  if (FOffset == FBuffer.size()) {
    FBufferStart += static_cast<int64_t>(FBuffer.size());
    FBuffer.clear();
    FOffset = 0;
    if (count >= FCapacity) {
      const size_t n = FInner.Read(buffer, count);
      FBufferStart += static_cast<int64_t>(n);
      return n;
    }
    FBuffer.resize(FCapacity);
    FBuffer.resize(FInner.Read(FBuffer.data(), FCapacity));
  }
  const size_t n = std::min(count, FBuffer.size() - FOffset);
  std::memcpy(buffer, FBuffer.data() + FOffset, n);
  FOffset += n;
  return n;
}

size_t TBufferedReader::Write(const void*, size_t) { throw EStreamError("Stream write error"); }

void TBufferedReader::SetSize(int64_t) { throw EStreamError("Stream write error"); }

int64_t TBufferedReader::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t current = FBufferStart + static_cast<int64_t>(FOffset);
  const int64_t target = origin == TSeekOrigin::soBeginning ? offset
                         : origin == TSeekOrigin::soCurrent ? current + offset
                                                            : FInner.Size() + offset;
  // The end of the block counts as inside: the inner stream stands exactly there, so the next Read
  // continues correctly.
  if (target >= FBufferStart && target <= FBufferStart + static_cast<int64_t>(FBuffer.size())) {
    FOffset = static_cast<size_t>(target - FBufferStart);
    return target;
  }
  FBufferStart = FInner.Seek(target, TSeekOrigin::soBeginning);
  FBuffer.clear();
  FOffset = 0;
  return FBufferStart;
}

}  // namespace pakton
