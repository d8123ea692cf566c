/*
 * Builds PCM WAVE headers and streams samples to disk through a temporary file. Start writes a
 * header with size zero, Write appends and counts bytes, and Finish goes back to fill in the sizes
 * before renaming the file over the target. Abort is the common way out for a new Start, errors
 * and the destructor. The open stream marks a running take, and FTemporary names the file that
 * still has to be cleaned up.
 */
#include "creator/WaveFile.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace pakton {

namespace {

constexpr std::array<int, 5> kRates{8000, 11025, 22050, 44100, 48000};

// The index is 4 * rate + 2 * (16 bit) + (stereo), so 22050 Hz, 16 bit, mono is 4 * 2 + 2 + 0 =
// 10, which is kDefaultWaveFormat. Reordering the loops or rates would shift that constant.
std::array<TWaveFormat, 20> MakeFormats() {
  std::array<TWaveFormat, 20> formats{};
  size_t i = 0;
  for (const int rate : kRates) {
    for (const int bits : {8, 16})
      for (const int channels : {1, 2}) formats[i++] = {rate, channels, bits};
  }
  return formats;
}

// The Put helpers advance the caller's pointer without a bounds check, so the fields in WaveHeader
// must add up to exactly 44 bytes.
void Put(uint8_t*& out, std::string_view text) {
  for (const char c : text) *out++ = static_cast<uint8_t>(c);
}

// Shifting gives little-endian order on any host: 22050 (0x5622) becomes 22 56 00 00.
void Put32(uint8_t*& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) *out++ = static_cast<uint8_t>(value >> (8 * i));
}

void Put16(uint8_t*& out, uint32_t value) {
  *out++ = static_cast<uint8_t>(value);
  *out++ = static_cast<uint8_t>(value >> 8);
}

}  // namespace

const std::array<TWaveFormat, 20> kWaveFormats = MakeFormats();

std::string WaveFormatDescription(const TWaveFormat& format) {
  char text[64];
  // %03d keeps the zeros: 8000 gives "8.000 kHz", 11025 gives "11.025 kHz".
  std::snprintf(text, sizeof text, "%d.%03d kHz; %d Bit; %s", format.SampleRate / 1000, format.SampleRate % 1000,
                format.BitsPerSample, format.Channels == 1 ? "Mono" : "Stereo");
  return text;
}

std::array<uint8_t, kWaveHeaderSize> WaveHeader(const TWaveFormat& format, uint32_t dataBytes) {
  std::array<uint8_t, kWaveHeaderSize> header{};
  uint8_t* out = header.data();
  Put(out, "RIFF");
  // The RIFF size leaves out its own 8 bytes of tag and length: 44 - 8 = 36, so 100 data bytes
  // give 136.
  Put32(out, 36 + dataBytes);
  Put(out, "WAVE");
  Put(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, static_cast<uint32_t>(format.Channels));
  Put32(out, static_cast<uint32_t>(format.SampleRate));
  Put32(out, static_cast<uint32_t>(format.ByteRate()));
  Put16(out, static_cast<uint32_t>(format.BlockAlign()));
  Put16(out, static_cast<uint32_t>(format.BitsPerSample));
  Put(out, "data");
  Put32(out, dataBytes);
  return header;
}

TWaveWriter::~TWaveWriter() { Abort(); }

void TWaveWriter::Start(const std::filesystem::path& target, const TWaveFormat& format) {
  Abort();
  // The temporary file lies in the target's folder so that the rename in Finish stays on one file
  // system. For "note.wav" the pattern is ".note.wav.XXXXXX"; mkstemp replaces the trailing X's in
  // place.
  std::string hidden(1, '.');
  hidden += target.filename().string();
  hidden += ".XXXXXX";
  std::string pattern = (target.parent_path() / hidden).string();
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0)
    throw EWaveError("Die Aufnahmedatei im Ordner \"" + target.parent_path().string() + "\" konnte nicht angelegt werden.");
  close(descriptor);
  FTemporary = pattern;
  FFile.open(FTemporary, std::ios::binary | std::ios::trunc);
  if (!FFile) {
    std::error_code ignored;
    std::filesystem::remove(FTemporary, ignored);
    throw EWaveError("Die Aufnahmedatei \"" + FTemporary.string() + "\" konnte nicht geöffnet werden.");
  }
  FTarget = target;
  FFormat = format;
  FDataBytes = 0;
  // This header only reserves the first 44 bytes; samples follow it directly.
  const auto header = WaveHeader(format, 0);
  FFile.write(reinterpret_cast<const char*>(header.data()), header.size());
}

bool TWaveWriter::Write(std::span<const uint8_t> samples) {
  if (!Recording()) return false;
  // At most 48000 * 4 * 3600 = 691,200,000 bytes, which fits the header's 32-bit sizes. As count
  // is clipped to what remains, limit - FDataBytes cannot wrap below zero.
  const uint64_t limit = static_cast<uint64_t>(FFormat.ByteRate()) * kMaxRecordingSeconds;
  const size_t count = static_cast<size_t>(std::min<uint64_t>(samples.size(), limit - FDataBytes));
  FFile.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(count));
  if (!FFile) throw EWaveError("Die Aufnahmedatei \"" + FTemporary.string() + "\" konnte nicht geschrieben werden.");
  FDataBytes += count;
  return FDataBytes < limit;
}

void TWaveWriter::Finish() {
  if (!Recording()) return;
  const auto header = WaveHeader(FFormat, static_cast<uint32_t>(FDataBytes));
  FFile.seekp(0);
  FFile.write(reinterpret_cast<const char*>(header.data()), header.size());
  // Closing flushes the buffer, so a full disk may show only now; the check has to follow the
  // close.
  FFile.close();
  if (FFile.fail()) {
    Abort();
    throw EWaveError("Die Aufnahmedatei \"" + FTemporary.string() + "\" konnte nicht geschrieben werden.");
  }
  std::error_code error;
  std::filesystem::rename(FTemporary, FTarget, error);
  if (error) {
    Abort();
    throw EWaveError("Die Aufnahme konnte nicht nach \"" + FTarget.string() + "\" geschrieben werden.");
  }
  FTemporary.clear();
}

// May be called at any time, also twice. FDataBytes stays, so Seconds() keeps its last value until
// the next Start.
void TWaveWriter::Abort() {
  if (FFile.is_open()) FFile.close();
  if (FTemporary.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(FTemporary, ignored);
  FTemporary.clear();
}

double TWaveWriter::Seconds() const {
  return FFormat.ByteRate() > 0 ? static_cast<double>(FDataBytes) / FFormat.ByteRate() : 0.0;
}

int PeakLevel(std::span<const uint8_t> samples, int bitsPerSample) {
  int peak = 0;
  if (bitsPerSample == 8) {
    for (const uint8_t sample : samples) peak = std::max(peak, std::abs(int(sample) - 128) * 100 / 128);
    return std::min(peak, 100);
  }
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    // Low byte first: 00 40 is 0x4000 = 16384, which gives 50. An odd last byte is skipped, and
    // widening to int lets -32768 be negated.
    const auto value = static_cast<int16_t>(samples[i] | samples[i + 1] << 8);
    peak = std::max(peak, std::abs(int(value)) * 100 / 32768);
  }
  return std::min(peak, 100);
}

}  // namespace pakton
