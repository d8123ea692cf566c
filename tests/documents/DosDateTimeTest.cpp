/*
 * Checks the packing of local calendar times into 32-bit DOS values and back. Each table row is
 * packed twice, from the calendar fields and from a file time, and both results must agree with
 * the row. Years that a seven-bit offset from 1980 can't hold give no value.
 */
#include <gtest/gtest.h>

#include "LocalTime.h"
#include "documents/DosDateTime.h"

namespace pakton {
namespace {

using namespace std::chrono;

using test::LocalTm;

struct TDosCase {
  int Year, Month, Day, Hour, Minute, Second;
  std::optional<uint32_t> Dos;
};

class DosDateTimeTest : public testing::TestWithParam<TDosCase> {};

TEST_P(DosDateTimeTest, PacksLocalTimesOfTheYears1980To2107) {
  const TDosCase& c = GetParam();
  const std::tm tm = LocalTm(c.Year, c.Month, c.Day, c.Hour, c.Minute, c.Second);
  EXPECT_EQ(DateTimeToDos(tm), c.Dos);
  // The same instant given as a file time goes through the local time zone to the same value.
  std::tm copy = tm;
  EXPECT_EQ(FileTimeToDos(std::mktime(&copy)), c.Dos);
}

// Seconds are stored in steps of two, so 31 becomes 15; 2020 is stored as 40, and 0x00210000 is
// month 1 at bit 21 and day 1 at bit 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, DosDateTimeTest,
    testing::Values(TDosCase{1979, 12, 31, 23, 59, 59, std::nullopt},
                    TDosCase{1980, 1, 1, 0, 0, 0, 0x00210000},
                    TDosCase{2020, 5, 17, 13, 45, 31, (40u << 25) | (5u << 21) | (17u << 16) |
                                                          (13u << 11) | (45u << 5) | 15u},
                    TDosCase{2107, 12, 31, 23, 59, 58, 0xFF9FBF7D},
                    TDosCase{2108, 1, 1, 0, 0, 0, std::nullopt}));

TEST(DosDateTimeTest, UnpacksToTheLocalCalendarTime) {
  const auto dos = DateTimeToDos(LocalTm(2020, 5, 17, 13, 45, 31));
  ASSERT_TRUE(dos);
  // The odd second is lost in packing, so 31 comes back as 30.
  EXPECT_EQ(DosToDateTime(*dos), local_days{2020y / May / 17} + 13h + 45min + 30s);
  EXPECT_EQ(DosToDateTime(0x00210000), local_days{1980y / January / 1});
  EXPECT_EQ(DosToDateTime(0xFF9FBF7D), local_days{2107y / December / 31} + 23h + 59min + 58s);
}

}  // namespace
}  // namespace pakton
