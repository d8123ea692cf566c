/*
 * Writes one file into a ZIP archive with zlib and checks archives by reading them back. For
 * writing, a TEntry collects name, time, checksum and sizes, and both headers are produced from
 * it. The check runs the other way: from the end record to the central directory, and from there
 * to each entry's local header and data. Writing reports failure by exception, while the check
 * turns every standard exception into false.
 */
#include "archives/Archives.h"

#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/PathText.h"
#include "platform/Stream.h"

// minizip has no cross build, so the Windows stub writes the one-entry ZIP of its replies
// itself: local header, deflated data, central directory, end record (no ZIP64: a reply stays
// far below 4 GiB). The check reads any such archive back through its central directory.

namespace pakton {

namespace {

constexpr uint32_t kLocalHeader = 0x04034b50, kCentralHeader = 0x02014b50, kEndRecord = 0x06054b50;
constexpr uint16_t kVersion = 20;           // 2.0: deflate
constexpr uint16_t kUtf8Name = 1u << 11;    // general purpose flag: the name is UTF-8
constexpr uint16_t kDeflated = 8, kStored = 0;
constexpr size_t kChunk = 1 << 16;
constexpr size_t kLocalHeaderSize = 30, kCentralHeaderSize = 46, kEndRecordSize = 22;

// Collects header fields in the byte order ZIP uses, lowest byte first, whatever the order in
// memory. The calls return the object itself so that a whole header can be written as one chain.
class TLittleEndian {
public:
  TLittleEndian& U16(uint32_t value) { return Put(value, 2); }
  TLittleEndian& U32(uint32_t value) { return Put(value, 4); }
  TLittleEndian& Text(const std::string& text) {
    FBytes += text;
    return *this;
  }
  const std::string& Bytes() const { return FBytes; }

private:
  TLittleEndian& Put(uint32_t value, int count) {
    // U16(0x0800) appends 00 and then 08. Bits above the requested width are dropped without
    // notice, so callers must pass values that fit.
    for (int i = 0; i < count; ++i) FBytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return *this;
  }
  std::string FBytes;
};

uint32_t Get16(const uint8_t* at) { return at[0] | (at[1] << 8); }
uint32_t Get32(const uint8_t* at) {
  // The top byte is widened before the shift, because 0x80 or more shifted by 24 does not fit a
  // signed int.
  return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

// Crc, Compressed and Size stay 0 until the data has been deflated, so a header made earlier is
// only a placeholder.
struct TEntry {
  std::string Name;
  uint16_t Flags = 0;
  uint16_t Time = 0, Date = 0;
  uint32_t Crc = 0;
  uint32_t Compressed = 0, Size = 0;
};

// The file's last change in local time, as DOS stamps it.
void StampFromFile(const std::filesystem::path& file, TEntry& entry) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  FILETIME local{};
  // Any failing step leads to the fallback, which sets both fields again, so no half-converted
  // stamp remains.
  if (!::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) ||
      !::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
      !::FileTimeToDosDateTime(&local, &entry.Date, &entry.Time)) {
    entry.Date = (1 << 5) | 1;  // 1 January 1980, the earliest DOS date
    entry.Time = 0;
  }
}

// Takes 30 bytes plus the name. Only fixed-width fields change between the first and the second
// writing, so the second covers the first exactly.
std::string LocalHeader(const TEntry& entry) {
  return TLittleEndian()
      .U32(kLocalHeader).U16(kVersion).U16(entry.Flags).U16(kDeflated).U16(entry.Time).U16(entry.Date)
      .U32(entry.Crc).U32(entry.Compressed).U32(entry.Size).U16(static_cast<uint32_t>(entry.Name.size())).U16(0)
      .Text(entry.Name).Bytes();
}

// Takes 46 bytes plus the name. The last number is the offset of the local header, 0 because the
// only entry starts the file.
std::string CentralDirectory(const TEntry& entry) {
  return TLittleEndian()
      .U32(kCentralHeader).U16(kVersion).U16(kVersion).U16(entry.Flags).U16(kDeflated).U16(entry.Time)
      .U16(entry.Date).U32(entry.Crc).U32(entry.Compressed).U32(entry.Size)
      .U16(static_cast<uint32_t>(entry.Name.size())).U16(0).U16(0).U16(0).U16(0)
      .U32(FILE_ATTRIBUTE_ARCHIVE).U32(0).Text(entry.Name).Bytes();
}

// The two ones are the entry counts, for this disk and in total. The final 0 says that no comment
// follows.
std::string EndRecord(uint32_t directoryOffset, uint32_t directorySize) {
  return TLittleEndian().U32(kEndRecord).U16(0).U16(0).U16(1).U16(1).U32(directorySize).U32(directoryOffset)
      .U16(0).Bytes();
}

// Accepts 0 to 4294967294. The largest 32-bit value is refused too, since ZIP reserves it as the
// sign that the real number is in a ZIP64 field.
uint32_t Narrow(int64_t value) {
  if (value < 0 || value >= std::numeric_limits<uint32_t>::max())
    throw EArchiveError("File too large for a ZIP archive");
  return static_cast<uint32_t>(value);
}

struct TDeflater {
  z_stream Stream{};
  TDeflater() {
    // Negative window bits give a raw deflate stream without zlib header and trailer, as ZIP
    // entries require. A failed start throws from the constructor, so the destructor only meets a
    // started stream.
    if (deflateInit2(&Stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw EArchiveError("Deflate cannot start");
  }
  ~TDeflater() { deflateEnd(&Stream); }
  TDeflater(const TDeflater&) = delete;
  TDeflater& operator=(const TDeflater&) = delete;
};

struct TInflater {
  z_stream Stream{};
  // Stream must stay declared before Ready, whose initialiser uses it. Failure is kept as a flag,
  // so the check can answer false and the destructor knows whether there is anything to end.
  bool Ready = inflateInit2(&Stream, -MAX_WBITS) == Z_OK;
  ~TInflater() {
    if (Ready) inflateEnd(&Stream);
  }
  TInflater() = default;
  TInflater(const TInflater&) = delete;
  TInflater& operator=(const TInflater&) = delete;
};

// Deflates the whole source into the archive; returns the compressed length.
int64_t DeflateInto(TStream& source, TStream& archive, TEntry& entry) {
  TDeflater deflater;
  std::vector<uint8_t> in(kChunk), out(kChunk);
  int64_t written = 0, read = 0;
  uLong crc = crc32(0, nullptr, 0);
  int flush = Z_NO_FLUSH;
  do {
    const size_t got = source.Read(in.data(), in.size());
    read += static_cast<int64_t>(got);
    crc = crc32(crc, in.data(), static_cast<uInt>(got));
    // Only an empty read marks the end, so the final call brings no input and just flushes. An
    // empty file goes straight to Z_FINISH and still yields a short, valid deflate stream.
    flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
    deflater.Stream.next_in = in.data();
    deflater.Stream.avail_in = static_cast<uInt>(got);
    do {
      deflater.Stream.next_out = out.data();
      deflater.Stream.avail_out = static_cast<uInt>(out.size());
      // Z_BUF_ERROR is no failure here: it only means that nothing was left to do after the output
      // buffer had been filled exactly.
      if (deflate(&deflater.Stream, flush) == Z_STREAM_ERROR) throw EArchiveError("Deflate failed");
      const size_t produced = out.size() - deflater.Stream.avail_out;
      archive.WriteBuffer(out.data(), produced);
      written += static_cast<int64_t>(produced);
    } while (deflater.Stream.avail_out == 0);
  } while (flush != Z_FINISH);
  entry.Crc = static_cast<uint32_t>(crc);
  entry.Size = Narrow(read);
  return written;
}

std::vector<uint8_t> ReadAt(TStream& stream, int64_t at, size_t count) {
  std::vector<uint8_t> bytes(count);
  stream.SetPosition(at);
  stream.ReadBuffer(bytes.data(), count);
  return bytes;
}

// Reads the entry's data back from its local header and compares size and checksum.
bool EntryReadsBack(TStream& archive, const uint8_t* central) {
  // The caller must have made sure that 46 bytes can be read at central. Checksum and sizes come
  // from there, not from the local header.
  const uint32_t method = Get16(central + 10), crc = Get32(central + 16), compressed = Get32(central + 20),
                 size = Get32(central + 24);
  const std::vector<uint8_t> local = ReadAt(archive, Get32(central + 42), kLocalHeaderSize);
  if (Get32(local.data()) != kLocalHeader || (method != kDeflated && method != kStored)) return false;
  // ReadAt leaves the stream just behind the fixed 30 bytes. The lengths of name and extra field
  // are taken from the local header, as its extra field may differ from the central one.
  archive.Seek(Get16(local.data() + 26) + Get16(local.data() + 28), TSeekOrigin::soCurrent);
  TInflater inflater;
  if (!inflater.Ready) return false;
  std::vector<uint8_t> in(kChunk), out(kChunk);
  uLong sum = crc32(0, nullptr, 0);
  int64_t produced = 0;
  // Stored data ends with its byte count. Deflated data has to reach the end of its own stream, so
  // the loop goes on even when no input is left.
  for (int64_t left = compressed; left > 0 || method == kDeflated;) {
    const size_t got = archive.Read(in.data(), static_cast<size_t>(std::min<int64_t>(left, in.size())));
    if (got == 0 && left > 0) return false;
    left -= static_cast<int64_t>(got);
    if (method == kStored) {
      sum = crc32(sum, in.data(), static_cast<uInt>(got));
      produced += static_cast<int64_t>(got);
      continue;
    }
    inflater.Stream.next_in = in.data();
    inflater.Stream.avail_in = static_cast<uInt>(got);
    int result = Z_OK;
    do {
      inflater.Stream.next_out = out.data();
      inflater.Stream.avail_out = static_cast<uInt>(out.size());
      result = inflate(&inflater.Stream, Z_NO_FLUSH);
      // Z_BUF_ERROR is let through, as it only says that this call could make no progress; the
      // check for missing input below settles the matter.
      if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return false;
      const size_t n = out.size() - inflater.Stream.avail_out;
      sum = crc32(sum, out.data(), static_cast<uInt>(n));
      produced += static_cast<int64_t>(n);
    } while (inflater.Stream.avail_out == 0);
    if (result == Z_STREAM_END) break;
    if (got == 0) return false;  // the data ended before the deflate stream did
  }
  return sum == crc && produced == size;
}

}  // namespace

void WriteZipArchive(const std::filesystem::path& archive, const std::filesystem::path& file) {
  TFileStream source(file, TFileMode::fmOpenRegular);
  TEntry entry;
  entry.Name = PathToUtf8(file.filename());
  for (const char c : entry.Name)
    if (static_cast<unsigned char>(c) >= 0x80) entry.Flags = kUtf8Name;
  StampFromFile(file, entry);
  TFileStream target(archive, TFileMode::fmReplace);
  // Keeps the space for the header while checksum and sizes are still unknown.
  target.WriteBytes(LocalHeader(entry));
  entry.Compressed = Narrow(DeflateInto(source, target, entry));
  // The directory starts where the data ends. For "a.txt" with 100 compressed bytes that is 35 +
  // 100 = 135; 51 bytes of directory and 22 of end record then make a file of 208 bytes.
  const int64_t directory = target.Position();
  // Sizes and checksum are known now: the local header gets them in place.
  target.SetPosition(0);
  target.WriteBytes(LocalHeader(entry));
  // Back behind the data, or the directory would overwrite it.
  target.SetPosition(directory);
  const std::string central = CentralDirectory(entry);
  target.WriteBytes(central);
  target.WriteBytes(EndRecord(Narrow(directory), static_cast<uint32_t>(central.size())));
  target.Close();
}

bool IsValidZipArchive(const std::filesystem::path& archive) {
  try {
    TFileStream stream(archive, TFileMode::fmOpenRegular);
    const int64_t size = stream.Size();
    if (size < static_cast<int64_t>(kEndRecordSize)) return false;
    // The end record, behind a comment of at most 64 KiB.
    const size_t tail = static_cast<size_t>(std::min<int64_t>(size, kEndRecordSize + 0xFFFF));
    const std::vector<uint8_t> end = ReadAt(stream, size - static_cast<int64_t>(tail), tail);
    // One past the last possible place, because the loop steps back before it looks. In a file of
    // 208 bytes without comment it starts at 187 and finds the record at 186 on the first try.
    size_t at = tail - kEndRecordSize + 1;
    do --at;
    while (at > 0 && Get32(end.data() + at) != kEndRecord);
    // Asked again because the search also ends at position 0 without a match.
    if (Get32(end.data() + at) != kEndRecord) return false;
    const uint32_t entries = Get16(end.data() + at + 10), directorySize = Get32(end.data() + at + 12),
                   directoryOffset = Get32(end.data() + at + 16);
    // Added in 64 bits, so large values cannot wrap around and pass. It also keeps the directory
    // buffer below from growing beyond the file size.
    if (entries == 0 || static_cast<int64_t>(directoryOffset) + directorySize > size) return false;
    const std::vector<uint8_t> directory = ReadAt(stream, directoryOffset, directorySize);
    size_t position = 0;
    for (uint32_t i = 0; i < entries; ++i) {
      // Makes sure the fixed part of the entry lies inside the buffer before its fields are read.
      if (position + kCentralHeaderSize > directory.size()) return false;
      const uint8_t* central = directory.data() + position;
      if (Get32(central) != kCentralHeader || !EntryReadsBack(stream, central)) return false;
      // Name, extra field and comment follow the fixed part: an entry for "a.txt" with neither of
      // the other two moves on by 51.
      position += kCentralHeaderSize + Get16(central + 28) + Get16(central + 30) + Get16(central + 32);
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace pakton
