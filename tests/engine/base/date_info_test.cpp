/*
 * Checks the calendar arithmetic behind date_info against values worked out apart from it: fixed
 * day numbers, a walk over the whole calendar, and a separate day count. That count also builds
 * the FILETIME inputs, so a fault in the code under test cannot hide in its own test data. Results
 * that depend on the time zone are tested under a TZ set for the purpose and put back afterwards.
 * Where the result depends on the machine or the current time, only ranges are checked.
 */
#include "engine/base/date_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Day number of a proleptic Gregorian date by the well-known days-from-civil
// count, independent of DateInfo's own arithmetic.
long long reference_day(long long y, int m, int d) {
    // January and February are counted with the year before, which puts the leap day at the very
    // end of the counting year.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are first moved down by 399: -1 becomes
    // -400 and lands in era -1, not 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Months run from March as 0, and the fraction yields the days before each: for April (153 * 1
    // + 2) / 5 = 31, the length of March.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Days since 1970-01-01, moved to the Julian day number.
    return era * 146097 + doe - 719468 + 2440588;
}

TEST(DateInfo, JulianDates) {
    struct Case {
        i32 year, month, day, expected;
    };
    // The last two lie past the calendar (the second would overflow a day number).
    const Case cases[] = {
        {2002, 1, 1, 2452276}, {1, 1, 1, 1721426},     {9999, 12, 31, 5373484}, {2000, 2, 29, 2451604},
        {1900, 2, 29, -1},     {2001, 2, 29, -1},      {2004, 13, 1, -1},       {2004, 4, 31, -1},
        {2004, 0, 1, -1},      {2004, 1, 0, -1},       {-1, 1, 1, -1},          {2004, 2, 29, 2453065},
        {10000, 1, 1, -1},     {2147483646, 7, 5, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(date_info.julian_date(c.year, c.month, c.day), c.expected)
            << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(date_info.day_of_year(2004, 12, 31), 366);
    EXPECT_EQ(date_info.day_of_year(2003, 3, 1), 60);
    EXPECT_EQ(date_info.days_before_year(1), 0);
    EXPECT_EQ(date_info.days_before_year(2), 365);
    EXPECT_EQ(date_info.days_in_month(2), 28);
    EXPECT_EQ(date_info.days_in_month(12), 31);
}

TEST(DateInfo, EveryDayOfTheCalendarRoundTrips) {
    i32 year = 1, month = 1, day = 1;
    // The expected date is stepped by hand alongside n, so a skipped or repeated day shows at
    // once, even if both conversion directions agreed on the same wrong answer.
    for (i32 n = 1721426; n <= DateInfo::kLastDay; ++n) {
        const i32 d = date_info.get_date_part(n, 'D');
        const i32 m = date_info.get_date_part(n, 'M');
        const i32 y = date_info.get_date_part(n, 'Y');
        if (d != day || m != month || y != year || date_info.julian_date(y, m, d) != n || reference_day(y, m, d) != n) {
            // FAIL returns from the test, so one mismatch is reported instead of one for each of
            // the days that follow.
            FAIL() << "day " << n << " reads " << y << "-" << m << "-" << d << ", expected " << year << "-" << month
                   << "-" << day;
        }
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        // days_in_month gives 28 for February whatever the year, so the leap day is added here.
        const i32 length = month == 2 && leap ? 29 : date_info.days_in_month(month);
        if (++day > length) {
            day = 1;
            if (++month > 12) {
                month = 1;
                ++year;
            }
        }
    }
    // The step after the last day turns 9999-12-31 into 10000-01-01, which shows that kLastDay is
    // the calendar's end.
    EXPECT_EQ(year, 10000);
}

TEST(DateInfo, PartsWeekdaysAndMonths) {
    EXPECT_EQ(date_info.get_date_part(2451604, 'D'), 29);
    EXPECT_EQ(date_info.get_date_part(2451604, 'M'), 2);
    EXPECT_EQ(date_info.get_date_part(2451604, 'Y'), 2000);
    EXPECT_EQ(date_info.get_date_part(2451604, 'X'), 0);
    // An unknown part letter gives 0 for a valid day, but a day outside the calendar gives -1
    // whatever the letter.
    for (char part : {'D', 'M', 'Y', 'X'}) {
        EXPECT_EQ(date_info.get_date_part(5373485, part), -1);
        EXPECT_EQ(date_info.get_date_part(DateInfo::kFirstDay - 1, part), -1);
        EXPECT_EQ(date_info.get_date_part(-1, part), -1);
    }

    EXPECT_EQ(date_info.weekday(2452276), 2);  // 1 January 2002, a Tuesday
    // Day 2452281 is 6 January 2002: weeks run from Monday as 1 to Sunday as 7.
    EXPECT_EQ(date_info.weekday(2452281), 7);
    EXPECT_EQ(date_info.weekday(2452282), 1);

    i32 month = -1, day = -1;
    EXPECT_EQ(date_info.month_day_from_day_of_year(2004, 60, month, day), 0);
    EXPECT_EQ(month, 2);
    EXPECT_EQ(day, 29);
    EXPECT_EQ(date_info.month_day_from_day_of_year(2004, 366, month, day), 0);
    EXPECT_EQ(month, 12);
    EXPECT_EQ(day, 31);
    // Both outputs still hold 12 and 31 from the last good call, so reading 0 proves that a
    // refused day clears them.
    for (i32 bad : {367, 0, -3}) {
        EXPECT_EQ(date_info.month_day_from_day_of_year(2004, bad, month, day), -1);
        EXPECT_EQ(month, 0);
        EXPECT_EQ(day, 0);
    }
    EXPECT_EQ(date_info.month_day_from_day_of_year(2003, 366, month, day), -1);

    struct Case {
        i32 from, n, expected;
    };
    // Days are clipped to 28 in February even in the leap year 2004, so 31 January plus one month
    // is 28 February. Going back 3 months from March crosses into the previous December. A result
    // past 9999, a start outside the calendar and a month count near the integer limit give -1.
    const Case cases[] = {
        {date_info.julian_date(2004, 1, 31), 1, date_info.julian_date(2004, 2, 28)},
        {date_info.julian_date(2004, 3, 15), -3, date_info.julian_date(2003, 12, 15)},
        {date_info.julian_date(2004, 3, 15), 24, date_info.julian_date(2006, 3, 15)},
        {date_info.julian_date(2004, 3, 31), -1, date_info.julian_date(2004, 2, 28)},
        {date_info.julian_date(2004, 12, 10), 1, date_info.julian_date(2005, 1, 10)},
        {date_info.julian_date(2004, 1, 10), -13, date_info.julian_date(2002, 12, 10)},
        {date_info.julian_date(9999, 12, 1), 1, -1},
        {0, 1, -1},
        {date_info.julian_date(2004, 1, 10), 0x7FFFFFFF, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(date_info.add_months(c.from, c.n), c.expected) << c.from << " " << c.n;

    EXPECT_EQ(date_info.julian_from_text("20020101"), 2452276);
    EXPECT_EQ(date_info.julian_from_text("20000229 and more"), 2451604);
    EXPECT_EQ(date_info.julian_from_text("2002011"), 2452276);  // the day field reads "1 "
    EXPECT_EQ(date_info.julian_from_text("200201"), -1);        // a blank day
    EXPECT_EQ(date_info.julian_from_text(""), -1);
    EXPECT_EQ(date_info.julian_from_text(nullptr), -1);
}

// FILETIME of a UTC calendar time.
u64 file_time(int year, int month, int day, int h, int m, int s, int hundred_ns = 0) {
    const long long days = reference_day(year, month, day) - 2440588;  // since 1970
    const long long seconds = days * 86400 + h * 3600 + m * 60 + s;
    // FILETIME counts 100 ns units from 1601-01-01, which lies 11644473600 seconds before 1970.
    return u64(seconds + 11644473600LL) * 10000000ULL + u64(hundred_ns);
}

TEST(DateInfo, FileTimes) {
    // The time of day is not moved to local time, and keeps two-second steps.
    EXPECT_FLOAT_EQ(date_info.minutes_from_file_time(file_time(2002, 1, 1, 12, 34, 57, 9999999)),
                    12 * 60 + 34 + 56 / 60.0f);
    EXPECT_FLOAT_EQ(date_info.minutes_from_file_time(file_time(2010, 6, 30, 23, 59, 58)), 23 * 60 + 59 + 58 / 60.0f);
    EXPECT_FLOAT_EQ(date_info.minutes_from_file_time(file_time(1999, 12, 31, 0, 0, 1)), 0.0f);

    // The text is copied because setenv may invalidate what getenv returned; afterwards the
    // pointer serves only to tell whether TZ was set.
    const char* old_tz = std::getenv("TZ");
    const std::string saved = old_tz ? old_tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(date_info.julian_from_file_time(file_time(2002, 1, 1, 23, 59, 59)), 2452276);
    EXPECT_EQ(date_info.julian_from_file_time(file_time(1980, 1, 1, 0, 0, 0)), date_info.julian_date(1980, 1, 1));
    // Dates from 1980 to 2107 are accepted; the second before and the day after give -1.
    EXPECT_EQ(date_info.julian_from_file_time(file_time(1979, 12, 31, 23, 59, 59)), -1);
    EXPECT_EQ(date_info.julian_from_file_time(file_time(2107, 12, 31, 12, 0, 0)), date_info.julian_date(2107, 12, 31));
    EXPECT_EQ(date_info.julian_from_file_time(file_time(2108, 1, 1, 0, 0, 0)), -1);
    // Local time: two hours east of UTC, 23:00 UTC is already the next day.
    setenv("TZ", "XYZ-2", 1);
    // The C library takes up the changed TZ here. POSIX counts the offset westwards, hence the
    // minus for a zone to the east.
    tzset();
    EXPECT_EQ(date_info.julian_from_file_time(file_time(2002, 1, 1, 23, 0, 0)), 2452277);
    EXPECT_FLOAT_EQ(date_info.minutes_from_file_time(file_time(2002, 1, 1, 23, 0, 0)), 23 * 60.0f);
    if (old_tz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    const i32 today = date_info.today();
    // Holds only on a machine whose clock is set to 2024 or later.
    EXPECT_GE(today, date_info.julian_date(2024, 1, 1));
    EXPECT_LE(today, DateInfo::kLastDay);
    const float now = date_info.now_minutes();
    EXPECT_GE(now, 0.0f);
    EXPECT_LT(now, 24 * 60.0f);
}

TEST(DateInfo, ClockTexts) {
    char buffer[kTimeTextSize];
    EXPECT_STREQ(date_info.time_text_hhmm(buffer, 75.0f), "0115");
    // The number is read as decimal hhmm, not as minutes: 905 is five past nine and gets a leading
    // zero.
    EXPECT_STREQ(date_info.clock_text(1234), "12:34");
    EXPECT_STREQ(date_info.clock_text(905), "09:05");
}

TEST(DateInfo, Processor) {
    const u32 features = date_info.processor_features();
    const i32 mhz = date_info.processor_mhz();
    // Which branch runs depends on the machine: bit 4 of the feature word decides whether a
    // positive speed or -1 is expected.
    if (features & (1u << 4))
        EXPECT_GT(mhz, 0);
    else
        EXPECT_EQ(mhz, -1);
}

}  // namespace
