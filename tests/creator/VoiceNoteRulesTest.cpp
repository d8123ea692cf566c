// The voice note's WAVE files and the rules of the editor's texts, without a window.

#include <gtest/gtest.h>

#include <cstring>

#include "TestSupport.h"
#include "creator/FastEditRules.h"
#include "creator/WaveFile.h"
#include "documents/RtfReader.h"
#include "platform/Files.h"

namespace pakton {
namespace {

namespace fs = std::filesystem;

struct TFormatRow {
  int Rate, Channels, Bits;
  uint32_t ByteRate;
  uint16_t BlockAlign;
  const char* Description;
};

// The recorder's list in its order, with byte rates worked out by hand.
constexpr TFormatRow kFormatRows[] = {
    {8000, 1, 8, 8000, 1, "8.000 kHz; 8 Bit; Mono"},          {8000, 2, 8, 16000, 2, "8.000 kHz; 8 Bit; Stereo"},
    {8000, 1, 16, 16000, 2, "8.000 kHz; 16 Bit; Mono"},       {8000, 2, 16, 32000, 4, "8.000 kHz; 16 Bit; Stereo"},
    {11025, 1, 8, 11025, 1, "11.025 kHz; 8 Bit; Mono"},       {11025, 2, 8, 22050, 2, "11.025 kHz; 8 Bit; Stereo"},
    {11025, 1, 16, 22050, 2, "11.025 kHz; 16 Bit; Mono"},     {11025, 2, 16, 44100, 4, "11.025 kHz; 16 Bit; Stereo"},
    {22050, 1, 8, 22050, 1, "22.050 kHz; 8 Bit; Mono"},       {22050, 2, 8, 44100, 2, "22.050 kHz; 8 Bit; Stereo"},
    {22050, 1, 16, 44100, 2, "22.050 kHz; 16 Bit; Mono"},     {22050, 2, 16, 88200, 4, "22.050 kHz; 16 Bit; Stereo"},
    {44100, 1, 8, 44100, 1, "44.100 kHz; 8 Bit; Mono"},       {44100, 2, 8, 88200, 2, "44.100 kHz; 8 Bit; Stereo"},
    {44100, 1, 16, 88200, 2, "44.100 kHz; 16 Bit; Mono"},     {44100, 2, 16, 176400, 4, "44.100 kHz; 16 Bit; Stereo"},
    {48000, 1, 8, 48000, 1, "48.000 kHz; 8 Bit; Mono"},       {48000, 2, 8, 96000, 2, "48.000 kHz; 8 Bit; Stereo"},
    {48000, 1, 16, 96000, 2, "48.000 kHz; 16 Bit; Mono"},     {48000, 2, 16, 192000, 4, "48.000 kHz; 16 Bit; Stereo"},
};

std::string Le32(uint32_t v) {
  return {char(v & 0xFF), char(v >> 8 & 0xFF), char(v >> 16 & 0xFF), char(v >> 24 & 0xFF)};
}
std::string Le16(uint16_t v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }

std::string Bytes(const std::array<uint8_t, kWaveHeaderSize>& header) {
  return {reinterpret_cast<const char*>(header.data()), header.size()};
}

TEST(WaveFile, EveryFormatOfTheListHasItsHeaderByteForByte) {
  ASSERT_EQ(std::size(kFormatRows), kWaveFormats.size());
  for (size_t i = 0; i < kWaveFormats.size(); ++i) {
    const TFormatRow& row = kFormatRows[i];
    SCOPED_TRACE(row.Description);
    EXPECT_EQ(kWaveFormats[i], (TWaveFormat{row.Rate, row.Channels, row.Bits}));
    EXPECT_EQ(WaveFormatDescription(kWaveFormats[i]), row.Description);
    const uint32_t data = 1000 * row.BlockAlign;
    const std::string expected = "RIFF" + Le32(36 + data) + "WAVEfmt " + Le32(16) + Le16(1) +
                                 Le16(uint16_t(row.Channels)) + Le32(uint32_t(row.Rate)) + Le32(row.ByteRate) +
                                 Le16(row.BlockAlign) + Le16(uint16_t(row.Bits)) + "data" + Le32(data);
    EXPECT_EQ(Bytes(WaveHeader(kWaveFormats[i], data)), expected);
  }
  EXPECT_EQ(WaveFormatDescription(kWaveFormats[kDefaultWaveFormat]), "22.050 kHz; 16 Bit; Mono");
}

TEST(WaveFile, TheDefaultHeaderAsAHexDump) {
  // Two seconds of 22.05 kHz mono 16 bit, as any WAVE reader expects it.
  const std::string expected("RIFF\xAC\x58\x01\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00"
                             "\x22\x56\x00\x00\x44\xAC\x00\x00\x02\x00\x10\x00"
                             "data\x88\x58\x01\x00",
                             44);
  EXPECT_EQ(Bytes(WaveHeader(kWaveFormats[kDefaultWaveFormat], 88200)), expected);
}

class WaveWriterTest : public ::testing::Test {
protected:
  std::vector<fs::path> Leftovers() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(Dir.Path()))
      if (entry.path() != Target) files.push_back(entry.path());
    return files;
  }
  test::TTempDir Dir;
  fs::path Target = Dir / "notiz.wav";
  TWaveFormat Format = kWaveFormats[kDefaultWaveFormat];
};

TEST_F(WaveWriterTest, FinishedRecordingReplacesTheEarlierNote) {
  WriteWholeFile(Target, "alte Notiz");
  TWaveWriter writer;
  writer.Start(Target, Format);
  const std::vector<uint8_t> samples(44100, 0x11);
  EXPECT_TRUE(writer.Write(samples));
  EXPECT_TRUE(writer.Write(samples));
  EXPECT_EQ(ReadWholeFile(Target), "alte Notiz");  // untouched while recording
  EXPECT_DOUBLE_EQ(writer.Seconds(), 2.0);
  writer.Finish();
  const std::string file = ReadWholeFile(Target);
  ASSERT_EQ(file.size(), kWaveHeaderSize + 88200);
  EXPECT_EQ(file.substr(0, kWaveHeaderSize), Bytes(WaveHeader(Format, 88200)));
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(WaveWriterTest, AbortedOrDroppedRecordingKeepsTheEarlierNote) {
  WriteWholeFile(Target, "alte Notiz");
  {
    TWaveWriter writer;
    writer.Start(Target, Format);
    writer.Write(std::vector<uint8_t>(1000, 1));
    writer.Abort();
    writer.Start(Target, Format);
    writer.Write(std::vector<uint8_t>(1000, 2));
  }  // a device that failed mid-way: the writer goes without Finish
  EXPECT_EQ(ReadWholeFile(Target), "alte Notiz");
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(WaveWriterTest, RecordingStopsAtOneHour) {
  const TWaveFormat small = kWaveFormats[0];  // 8000 bytes a second
  TWaveWriter writer;
  writer.Start(Target, small);
  const std::vector<uint8_t> minute(8000 * 60, 0x80);
  for (int i = 0; i < 59; ++i) ASSERT_TRUE(writer.Write(minute));
  EXPECT_FALSE(writer.Write(std::vector<uint8_t>(8000 * 61, 0x80)));
  EXPECT_EQ(writer.DataBytes(), 8000u * kMaxRecordingSeconds);
  writer.Finish();
  EXPECT_EQ(fs::file_size(Target), kWaveHeaderSize + 8000u * kMaxRecordingSeconds);
}

TEST_F(WaveWriterTest, AFolderThatCannotHoldTheRecordingIsAnError) {
  TWaveWriter writer;
  EXPECT_THROW(writer.Start(Dir / "fehlt" / "notiz.wav", Format), EWaveError);
  EXPECT_FALSE(writer.Recording());
}

TEST(WaveFile, PeakLevelOfEightAndSixteenBitSamples) {
  const struct {
    std::vector<uint8_t> Samples;
    int Bits, Level;
  } cases[] = {
      {{0x80, 0x80}, 8, 0},          {{0x80, 0x00}, 8, 100},        {{0xC0}, 8, 50},
      {{0x00, 0x00}, 16, 0},         {{0x00, 0x80}, 16, 100},       {{0x00, 0x40, 0x00, 0x00}, 16, 50},
      {{0x00, 0xC0}, 16, 50},  // -16384
  };
  for (const auto& c : cases) EXPECT_EQ(PeakLevel(c.Samples, c.Bits), c.Level);
}

TEST(EditorRules, StatisticsCountCharactersWordsAndParagraphs) {
  const struct {
    const char* Text;
    TTextStatistics Expected;
  } cases[] = {
      {"", {0, 0, 0, 0}},
      {"Hallo Welt", {10, 9, 2, 1}},
      {"Eins zwei\n\n  drei\tvier\n", {20, 16, 4, 2}},
      {"Preis: 20 €", {11, 9, 3, 1}},  // characters, not bytes
  };
  for (const auto& c : cases) EXPECT_EQ(CountText(c.Text), c.Expected) << c.Text;
}

TEST(EditorRules, QuestionCounterAndTheMessageThatReachesThePackage) {
  EXPECT_EQ(QuestionCounter(0), "Noch 256 Zeichen verfügbar");
  EXPECT_EQ(QuestionCounter(256), "Noch 0 Zeichen verfügbar");
  EXPECT_FALSE(MessageForPackage(ReadRtf("{\\rtf1\\ansi  \\par \\tab \\par}")));
  const auto message = MessageForPackage(ReadRtf("{\\rtf1\\ansi Geheim\\par}"));
  ASSERT_TRUE(message);
  EXPECT_NE(message->find("Geheim"), std::string::npos);
}

}  // namespace
}  // namespace pakton
