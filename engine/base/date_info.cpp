/*
 * Converts between calendar dates, day numbers, file times and clock texts, and queries the
 * processor. julian_date adds up day_of_year and days_before_year; date_of goes the other way and
 * serves get_date_part and add_months. Dates from texts, file times and the clock all end in
 * julian_date, so its -1 for an invalid date reaches their callers.
 */
#include "engine/base/date_info.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/base/misc.h"
#include "platform/clock.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace {

// Entry m is the number of days in months 1 to m of a common year, so entry m minus entry m - 1 is
// the length of month m.
constexpr i32 kDaysBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// FILETIME counts 100 ns from 1601; Unix time seconds from 1970.
constexpr u64 kFileTimePerSecond = 10000000ULL;
constexpr i64 kUnixEpochSeconds = 11644473600LL;

bool is_leap(i32 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

i32 year_length(i32 year) { return is_leap(year) ? 366 : 365; }

// A negative year marks an invalid date; date_of sets all three fields or none.
struct Date {
    i32 year = -1;
    i32 month = -1;
    i32 day = -1;
};

// Month and day from a day of the year 1..366; false when it lies beyond.
bool month_day(i32 year, i32 r, i32& month, i32& day) {
    const bool leap = is_leap(year);
    for (i32 m = 1; m <= 12; ++m) {
        // From day 60 on, a leap year's month ends lie one day later. Day 60 then falls in
        // February as 60 - 31 = 29, and day 61 in March as 61 - 59 - 1 = 1.
        i32 before_next = kDaysBefore[m] + (leap && r >= 60 ? 1 : 0);
        if (before_next >= r) {
            month = m;
            day = r - kDaysBefore[m - 1] - (leap && m > 2 ? 1 : 0);
            return true;
        }
    }
    return false;
}

// All -1 outside the accepted day numbers.
Date date_of(i32 day_number) {
    Date date;
    if (day_number < DateInfo::kFirstDay || day_number > DateInfo::kLastDay) return date;
    const i32 d = day_number - DateInfo::kFirstDay;
    // The average year length gives only an estimate, which the two corrections below put right.
    // For d = 1461 it gives year 5 with r = 0; stepping back gives year 4, day 366, which is 31
    // December.
    i32 year = static_cast<i32>(d / 365.2425) + 1;
    i32 r = d - date_info.days_before_year(year);
    if (r <= 0) {
        --year;
        r = d - date_info.days_before_year(year);
    }
    if (r > year_length(year)) {
        r -= year_length(year);
        ++year;
    }
    i32 month = 0;
    i32 day = 0;
    if (!month_day(year, r, month, day)) return date;
    date.year = year;
    date.month = month;
    date.day = day;
    return date;
}

// The broken-down calendar time of a FILETIME, in UTC or local time; false
// when the time does not fit.
bool file_time_parts(u64 file_time, bool local, std::tm& out) {
    const i64 seconds = static_cast<i64>(file_time / kFileTimePerSecond) - kUnixEpochSeconds;
    const std::time_t t = static_cast<std::time_t>(seconds);
    return local ? localtime_r(&t, &out) != nullptr : gmtime_r(&t, &out) != nullptr;
}

}  // namespace

i32 DateInfo::julian_date(i32 year, i32 month, i32 day) {
    i32 n = day_of_year(year, month, day);
    if (n < 0) return -1;
    // For 1 January 2002 this is 1 + 730850 + 1721425 = 2452276.
    return n + days_before_year(year) + kFirstDay;
}

i32 DateInfo::day_of_year(i32 year, i32 month, i32 day) {
    // The month must be checked before it indexes kDaysBefore.
    if (year < 0 || year > kLastYear || month < 1 || month > 12 || day < 1) return -1;
    const i32 extra = is_leap(year) && month > 2 ? 1 : 0;
    const i32 length = kDaysBefore[month] - kDaysBefore[month - 1] + (is_leap(year) && month == 2 ? 1 : 0);
    if (day > length) return -1;
    return kDaysBefore[month - 1] + extra + day;
}

// Adds a day for each leap year before the given one: for 2002 that is 2001 * 365 + 500 - 20 + 5 =
// 730850.
i32 DateInfo::days_before_year(i32 year) {
    const i32 y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

i32 DateInfo::month_day_from_day_of_year(i32 year, i32 day_of_year, i32& month, i32& day) {
    month = 0;
    day = 0;
    // The lower bound matters because month_day has none: it would turn day 0 into a day 0 of
    // January.
    if (day_of_year < 1 || day_of_year > year_length(year) || !month_day(year, day_of_year, month, day)) {
        month = 0;
        day = 0;
        return -1;
    }
    return 0;
}

i32 DateInfo::get_date_part(i32 day_number, char letter) {
    const Date date = date_of(day_number);
    if (date.year < 0) return -1;
    switch (letter) {
    case 'D': return date.day;
    case 'M': return date.month;
    case 'Y': return date.year;
    default: return 0;
    }
}

i32 DateInfo::days_in_month(i32 month) {
    if (month < 1 || month > 12) return 0;
    return kDaysBefore[month] - kDaysBefore[month - 1];
}

i32 DateInfo::add_months(i32 day_number, i32 n) {
    const Date date = date_of(day_number);
    if (date.year < 0) return -1;
    // In 64 bits so that a huge n cannot overflow; the result is then invalid.
    i64 months = static_cast<i64>(date.year) * 12 + (date.month - 1) + n;
    // Rounds down for negative totals as well: -1 month gives year -1, which is refused below,
    // where plain division would give year 0.
    i64 year = months >= 0 ? months / 12 : -((-months + 11) / 12);
    i32 month = static_cast<i32>(months - year * 12) + 1;
    if (year < 0 || year > 9999) return -1;
    i32 day = date.day;
    // 31 January 2002 plus one month gives 24025 months, so year 2002 and month 2, and the day is
    // cut to 28.
    if (day > days_in_month(month)) day = days_in_month(month);
    return julian_date(static_cast<i32>(year), month, day);
}

// Day numbers divisible by 7 are Mondays: 2452276 leaves 1, so the result is 2, Tuesday. The
// second remainder keeps negative numbers within 1..7.
i32 DateInfo::weekday(i32 day_number) { return (day_number % 7 + 7) % 7 + 1; }

i32 DateInfo::julian_from_text(const char* text) {
    char field[8];
    std::memset(field, ' ', sizeof field);
    // strnlen stops at the terminator or after 8 characters, so a short text is not read past its
    // end.
    if (text) std::memcpy(field, text, strnlen(text, sizeof field));
    return julian_date(misc.field_to_int(field, 4), misc.field_to_int(field + 4, 2), misc.field_to_int(field + 6, 2));
}

i32 DateInfo::julian_from_file_time(u64 file_time) {
    std::tm tm{};
    if (!file_time_parts(file_time, true, tm)) return -1;
    const i32 year = tm.tm_year + 1900;
    // A DOS date holds the years 1980..2107 in seven bits.
    if (year < 1980 || year > 2107) return -1;
    return julian_date(year, tm.tm_mon + 1, tm.tm_mday);
}

float DateInfo::minutes_from_file_time(u64 file_time) {
    std::tm tm{};
    if (!file_time_parts(file_time, false, tm)) return 0.0f;
    // A DOS time keeps the seconds in two-second steps.
    const i32 seconds = tm.tm_sec / 2 * 2;
    return static_cast<float>(tm.tm_hour * 60 + tm.tm_min) + static_cast<float>(seconds) / 60.0f;
}

i32 DateInfo::today() {
    const std::time_t t = static_cast<std::time_t>(plat::calendar_seconds());
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return -1;
    return julian_date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// Keeps odd seconds, unlike minutes_from_file_time: 13:30:15 gives 810.25.
float DateInfo::now_minutes() {
    const std::time_t t = static_cast<std::time_t>(plat::calendar_seconds());
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return 0.0f;
    return static_cast<float>(tm.tm_hour * 60 + tm.tm_min) + static_cast<float>(tm.tm_sec) / 60.0f;
}

// Seconds are dropped, not rounded: 810.25 gives "1330".
char* DateInfo::time_text_hhmm(char* buffer, float minutes) {
    const i32 h = static_cast<i32>(minutes / 60);
    const i32 m = static_cast<i32>(minutes - 60.0f * static_cast<float>(h));
    std::snprintf(buffer, kTimeTextSize, "%.2d%.2d", h, m);
    return buffer;
}

const char* DateInfo::clock_text(i32 number) {
    static char text[6] = "00:00";
    // The remainder keeps the value to four digits, and being unsigned it yields digits for a
    // negative number too. The colon at index 2 is left in place: 1330 becomes "13:30".
    const u32 n = static_cast<u32>(number) % 10000u;
    text[0] = static_cast<char>('0' + n / 1000);
    text[1] = static_cast<char>('0' + n / 100 % 10);
    text[3] = static_cast<char>('0' + n / 10 % 10);
    text[4] = static_cast<char>('0' + n % 10);
    return text;
}

u32 DateInfo::processor_features() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return 0;
    return d;
#else
    return 0;
#endif
}

i32 DateInfo::processor_mhz() {
#if defined(__x86_64__) || defined(__i386__)
    // Bit 4 reports the time-stamp counter, which must exist before __rdtsc is used.
    if (!(processor_features() & (1u << 4))) return -1;
    // Real time, not the program's clock, which a headless run may drive itself.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point tick = Clock::now() + std::chrono::milliseconds(1);
    while (Clock::now() < tick) {
    }
    const Clock::time_point start = Clock::now();
    const u64 first = __rdtsc();
    // A busy wait: the calling thread is held for the whole second.
    while (Clock::now() - start < std::chrono::seconds(1)) {
    }
    const u64 second = __rdtsc();
    // Ticks in one second divided by a million: 3000000000 ticks give 3000.
    return static_cast<i32>((second - first) / 1000000ULL);
#else
    return -1;
#endif
}
