#pragma once
// The calendar: day numbers (Julian day numbers of the proleptic Gregorian
// calendar: 1 January of year 1 is 1721426, 1 January 2002 is 2452276,
// 31 December 9999 is 5373484, the last one accepted; -1 is no date), the
// dates and times of file time stamps and of the clock, and the clock texts
// that need no wording (the worded date and time texts are in
// texts/date_text.h). Times of day are minutes since midnight, seconds being
// fractions of a minute. Weekdays run 1 (Monday) to 7.
#include "engine/base/types.h"

// A time text buffer: the clock digits and the longest AM/PM text.
constexpr int kTimeTextSize = 288;

class DateInfo {
public:
    static constexpr i32 kFirstDay = 1721425;
    static constexpr i32 kLastDay = 5373484;
    // The year of kLastDay: a later year has no day number (and would
    // overflow one).
    static constexpr i32 kLastYear = 9999;

    // -1 when the date is invalid.
    i32 julian_date(i32 year, i32 month, i32 day);
    // 1..366; -1 for a year outside 0..kLastYear, a month outside 1..12 or a day outside the month.
    i32 day_of_year(i32 year, i32 month, i32 day);
    // Days from 1 January of year 1 to 1 January of the year.
    i32 days_before_year(i32 year);
    // 0, or -1 (month and day 0) when the day lies outside the year.
    i32 month_day_from_day_of_year(i32 year, i32 day_of_year, i32& month, i32& day);
    // The day ('D'), month ('M') or year ('Y') of a day number, 0 for any
    // other letter, -1 outside kFirstDay..kLastDay.
    i32 get_date_part(i32 day_number, char letter);
    // The month's length in a common year.
    i32 days_in_month(i32 month);
    // n months later (or earlier); the day is cut to the common-year length
    // of the month it lands in, so February never gets a 29th.
    i32 add_months(i32 day_number, i32 n);
    i32 weekday(i32 day_number);
    // A text whose first 8 characters are YYYYMMDD; a shorter text reads as
    // padded with spaces.
    i32 julian_from_text(const char* text);
    // The local date of a FILETIME (100 ns units since 1601 UTC), through a DOS
    // date: -1 outside the DOS years 1980..2107.
    i32 julian_from_file_time(u64 file_time);
    // The time of day of a FILETIME, not converted to local time, to two seconds.
    float minutes_from_file_time(u64 file_time);
    i32 today();
    float now_minutes();

    // "hhmm"; `buffer` holds kTimeTextSize bytes.
    char* time_text_hhmm(char* buffer, float minutes);
    // A four-digit number hhmm as "hh:mm"; valid until the next call.
    const char* clock_text(i32 number);

    // The processor's clock rate, measured over one second, or -1 without a
    // time-stamp counter; the feature flags of its identification (EDX of leaf 1).
    i32 processor_mhz();
    u32 processor_features();
};

extern DateInfo date_info;
