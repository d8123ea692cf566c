#pragma once
// Voice notes as WAVE files: the twenty PCM formats the recorder offers, the 44-byte
// header, and the writer that records into a temporary file beside the chosen one and
// puts it in that file's place only when the recording ends, so a failing device never
// destroys an earlier note.

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>

namespace pakton {

struct TWaveFormat {
  int SampleRate = 22050;
  int Channels = 1;
  int BitsPerSample = 16;
  int BlockAlign() const { return Channels * BitsPerSample / 8; }
  int ByteRate() const { return SampleRate * BlockAlign(); }
  bool operator==(const TWaveFormat&) const = default;
};

// For 8000, 11025, 22050, 44100 and 48000 Hz: mono 8 bit, stereo 8 bit, mono 16 bit,
// stereo 16 bit.
extern const std::array<TWaveFormat, 20> kWaveFormats;
// The format the list selects at first: 22.050 kHz, 16 bit, mono.
inline constexpr int kDefaultWaveFormat = 10;

// "22.050 kHz; 16 Bit; Mono".
std::string WaveFormatDescription(const TWaveFormat& format);

inline constexpr size_t kWaveHeaderSize = 44;
std::array<uint8_t, kWaveHeaderSize> WaveHeader(const TWaveFormat& format, uint32_t dataBytes);

// A recording stops by itself after an hour.
inline constexpr int kMaxRecordingSeconds = 3600;

class EWaveError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TWaveWriter {
public:
  TWaveWriter() = default;
  TWaveWriter(const TWaveWriter&) = delete;
  TWaveWriter& operator=(const TWaveWriter&) = delete;
  // An unfinished recording is dropped.
  ~TWaveWriter();

  // Throws EWaveError when the temporary file cannot be made.
  void Start(const std::filesystem::path& target, const TWaveFormat& format);
  // Appends samples up to the hour; false once the hour is full (the rest is dropped).
  // Throws EWaveError when writing fails.
  bool Write(std::span<const uint8_t> samples);
  // Writes the header's sizes and moves the recording into the target's place.
  void Finish();
  // Drops the recording; the target stays as it was.
  void Abort();

  bool Recording() const { return FFile.is_open(); }
  uint64_t DataBytes() const { return FDataBytes; }
  double Seconds() const;
  const std::filesystem::path& TemporaryFile() const { return FTemporary; }

private:
  std::filesystem::path FTarget, FTemporary;
  TWaveFormat FFormat;
  std::ofstream FFile;
  uint64_t FDataBytes = 0;
};

// The loudest sample of a block as 0 to 100 (8-bit samples are unsigned, 16-bit signed
// little-endian).
int PeakLevel(std::span<const uint8_t> samples, int bitsPerSample);

}  // namespace pakton
