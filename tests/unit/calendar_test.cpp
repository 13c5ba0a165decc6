// The calendar behind the caller log's date lines: the Gregorian rules, the
// day count from 1 January 1985 (a Tuesday), the weekday taken from it, and
// both date lines built from a fixed clock.
#include <chrono>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "str_testing.h"
#include "calendar.h"
#include "test_host.h"

namespace {

struct DateCase {
  uint16_t year, month, day;
  int32_t dayNumber;
  const char* longLine;
  const char* shortLine;
  const char* todayText;
};

class DateLines : public HostPatchTest {};

TEST_F(DateLines, WorkedDates) {
  const DateCase cases[] = {
      {1985, 1, 1, 0, "Tuesday January 01, 1985", "Tuesday, 01/01/85", "01/01/85"},
      {1985, 12, 31, 364, "Tuesday December 31, 1985", "Tuesday, 12/31/85", "12/31/85"},
      {1986, 1, 1, 365, "Wednesday January 01, 1986", "Wednesday, 01/01/86", "01/01/86"},
      {2000, 2, 29, 5537, "Tuesday February 29, 2000", "Tuesday, 02/29/00", "02/29/00"},
      {2000, 3, 1, 5538, "Wednesday March 01, 2000", "Wednesday, 03/01/00", "03/01/00"},
      {2000, 3, 5, 5542, "Sunday March 05, 2000", "Sunday, 03/05/00", "03/05/00"},
      {2007, 3, 5, 8098, "Monday March 05, 2007", "Monday, 03/05/07", "03/05/07"},
      {2023, 9, 27, 14148, "Wednesday September 27, 2023", "Wednesday, 09/27/23", "09/27/23"},
      {2026, 12, 21, 15329, "Monday December 21, 2026", "Monday, 12/21/26", "12/21/26"},
      {2099, 12, 31, 42002, "Thursday December 31, 2099", "Thursday, 12/31/99", "12/31/99"},
      // Before the epoch the count is 0, so the weekday is the epoch's.
      {1980, 1, 1, 0, "Tuesday January 01, 1980", "Tuesday, 01/01/80", "01/01/80"},
      {1984, 6, 15, 0, "Tuesday June 15, 1984", "Tuesday, 06/15/84", "06/15/84"},
  };
  for (const DateCase& k : cases) {
    SCOPED_TRACE(k.longLine);
    HostPatch patch;
    InstallFixedClock(k.year, k.month, k.day);
    EXPECT_EQ(DayNumber(k.year, k.month, k.day), k.dayNumber);
    EXPECT_EQ(Of(LongDateLine()), k.longLine);
    EXPECT_EQ(Of(ShortDateLine()), k.shortLine);
    // The short line ends in today as mm/dd/yy, always 8 characters.
    const std::string shortLine = Of(ShortDateLine());
    EXPECT_EQ(shortLine.substr(shortLine.size() - 8), k.todayText);
  }
}

TEST(Calendar, LeapYears) {
  const std::pair<int16_t, bool> cases[] = {
      {1996, true},  {2000, true},  {2024, true},  {2400, true},
      {1900, false}, {2100, false}, {1985, false}, {2023, false},
  };
  for (const auto& [year, leap] : cases) EXPECT_EQ(IsLeapYear(year), leap) << year;
}

TEST(Calendar, MonthLengthsAndDaysBefore) {
  struct MonthCase {
    int16_t month, year, inMonth, before;
  };
  const MonthCase cases[] = {
      {1, 2000, 31, 0},    {2, 2100, 28, 31},   {2, 2000, 29, 31},   {2, 1900, 28, 31},
      {3, 2000, 31, 60},   {3, 2001, 31, 59},   {4, 2001, 30, 90},   {9, 2001, 30, 243},
      {11, 2001, 30, 304}, {12, 2001, 31, 334}, {12, 2000, 31, 335}, {2, 2024, 29, 31},
  };
  for (const MonthCase& k : cases) {
    EXPECT_EQ(DaysInMonth(k.month, k.year), k.inMonth) << k.month << "/" << k.year;
    EXPECT_EQ(DaysBeforeMonth(k.month, k.year), k.before) << k.month << "/" << k.year;
  }
}

// Every day from the epoch to the end of 2099 against the Gregorian calendar
// of the standard library: the day count and the weekday named.
TEST(Calendar, EveryDateHasItsTrueCountAndWeekday) {
  using namespace std::chrono;
  const char* const names[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  const sys_days epoch = year{1985} / January / 1;
  const sys_days last = year{2099} / December / 31;
  int checked = 0;
  for (sys_days d = epoch; d <= last; d += days{1}) {
    year_month_day ymd{d};
    uint16_t y = static_cast<uint16_t>(static_cast<int>(ymd.year()));
    uint16_t m = static_cast<uint16_t>(static_cast<unsigned>(ymd.month()));
    uint16_t dd = static_cast<uint16_t>(static_cast<unsigned>(ymd.day()));
    ASSERT_EQ(DayNumber(y, m, dd), (d - epoch).count()) << y << "-" << m << "-" << dd;
    ASSERT_EQ(Of(WeekdayName(y, m, dd)), names[weekday{d}.c_encoding()]) << y << "-" << m << "-" << dd;
    ++checked;
  }
  EXPECT_EQ(checked, 42003);
}

}  // namespace
