// The small Gregorian calendar behind the date lines of the caller log. The
// weekday is reckoned from a day count whose day 0, 1 January 1985, was a
// Tuesday; no weekday is taken from the host.
#pragma once

#include <cstdint>

#include "short_string.h"

/// The Gregorian rule: every fourth year, but centuries only every 400 years.
bool IsLeapYear(int16_t year);
/// Days in month (1-12) of year, the leap day included.
int16_t DaysInMonth(int16_t month, int16_t year);
/// Days of year in the months before month.
int16_t DaysBeforeMonth(int16_t month, int16_t year);
/// Days from 1 January 1985 to the date; 0 for any date in 1984 or earlier.
int32_t DayNumber(uint16_t year, uint16_t month, uint16_t day);
/// "Tuesday" for day numbers 0, 7, 14, ...
Str WeekdayName(uint16_t year, uint16_t month, uint16_t day);
/// Today as "Monday December 21, 2026".
Str LongDateLine();
/// Today as "Monday, 12/21/26".
Str ShortDateLine();
