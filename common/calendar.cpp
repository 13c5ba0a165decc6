// The date lines of the caller logs' titles, from the host's date alone. The
// weekday is counted from 1 January 1985, a Tuesday, instead of being asked
// of the host, so that every host names the same day for a date; the names
// and lengths of the months are tables.
#include "calendar.h"

#include "system.h"
#include "text_helpers.h"

namespace {

const char MonthLengths[] = "312831303130313130313031";

const char* const WeekdayNames[7] = {"Tuesday",  "Wednesday", "Thursday", "Friday",
                                     "Saturday", "Sunday",    "Monday"};

const char* const MonthNames[13] = {"",     "January", "February",  "March",   "April",    "May",     "June",
                                    "July", "August",  "September", "October", "November", "December"};

const char* const MonthPrefixes[13] = {"",    "01/", "02/", "03/", "04/", "05/", "06/",
                                       "07/", "08/", "09/", "10/", "11/", "12/"};

// The table entry of a month; the host reports 1-12, anything else reads as "".
const char* MonthEntry(const char* const* table, uint16_t month) {
  return month >= 1 && month <= 12 ? table[month] : table[0];
}

// mm/dd/yy of d. The date lines read the clock once and take their pieces
// from this text, so that both halves of a line show the same day.
Str DateText(const HostDate& d) {
  Str slash = Char('/');
  return ZeroPad2(d.month) + slash + ZeroPad2(d.day) + slash + ZeroPad2(static_cast<uint16_t>(d.year % 100));
}

}  // namespace

bool IsLeapYear(int16_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int16_t DaysInMonth(int16_t month, int16_t year) {
  int16_t days = StrToInt(Copy(Text(MonthLengths), 2 * month - 1, 2));
  if (month == 2 && IsLeapYear(year)) ++days;
  return days;
}

int16_t DaysBeforeMonth(int16_t month, int16_t year) {
  int16_t sum = 0;
  for (int16_t i = 1; i < month; ++i) sum = static_cast<int16_t>(sum + DaysInMonth(i, year));
  return sum;
}

int32_t DayNumber(uint16_t year, uint16_t month, uint16_t day) {
  if (year <= 1984) return 0;
  int32_t count = 0;
  for (uint16_t y = 1985; y < year; ++y) count += IsLeapYear(static_cast<int16_t>(y)) ? 366 : 365;
  count += DaysBeforeMonth(static_cast<int16_t>(month), static_cast<int16_t>(year));
  count += static_cast<int32_t>(day) - 1;
  return count;
}

Str WeekdayName(uint16_t year, uint16_t month, uint16_t day) {
  int32_t n = DayNumber(year, month, day);
  int32_t index = n % 7;
  if (index < 0) index += 7;  // only a day 0 of the month could get here
  return Text(WeekdayNames[index]);
}

Str LongDateLine() {
  HostDate d = Today();
  Str text = DateText(d);
  return WeekdayName(d.year, d.month, d.day) + Char(' ') + Text(MonthEntry(MonthNames, d.month)) + Char(' ') +
         Copy(text, 4, 2) + Text(", ") + IntToStr(static_cast<int16_t>(d.year));
}

Str ShortDateLine() {
  HostDate d = Today();
  Str text = DateText(d);
  return WeekdayName(d.year, d.month, d.day) + Text(", ") + Text(MonthEntry(MonthPrefixes, d.month)) +
         Copy(text, 4, 2) + Char('/') + Copy(text, 7, 2);
}
