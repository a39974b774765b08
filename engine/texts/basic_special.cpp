/*
 * Picks the section and number of a T_BASIC text for dates, times and durations and has text_basic
 * format it. The distance functions first split their difference into units: t_basic_elapsed_time
 * hands hours, minutes and seconds to t_basic_time_span, and t_basic_date_diff hands days, months
 * and years to t_basic_day_span.
 */
#include "engine/texts/text_special.h"

#include <cmath>

#include "engine/base/date_info.h"
#include "engine/texts/text_tables.h"

const char* t_basic_date_format(i32 month, u8 first, u8 second) {
    i32 n;
    if (first && second)
        n = 7;
    else if (first)
        n = 3;
    else if (second)
        n = 8;
    else
        n = 4;
    return text_basic.get_text("DATE", n, month);
}

const char* t_basic_date_5_or_6(i32 weekday, u8 flag) { return text_basic.get_text("DATE", flag ? 5 : 6, weekday); }

const char* t_basic_time_span(i32 hours, i32 minutes, i32 seconds, u8 graded, u8 family, u8 no_seconds) {
    const char* key;
    if (family)
        key = graded ? "TS" : "T";
    else
        key = graded ? "TSA" : "T-A";

    if (!graded) {
        if (no_seconds) return text_basic.get_text(key, 1, hours, minutes);
        return text_basic.get_text(key, 1, hours, minutes, seconds);
    }
    if (!no_seconds) {
        // The largest unit above zero picks the text: 0 h 5 min 20 s takes text 2, yet all three
        // values are passed.
        i32 n = hours > 0 ? 3 : (minutes > 0 ? 2 : 1);
        return text_basic.get_text(key, n, hours, minutes, seconds);
    }
    if (hours > 0) return text_basic.get_text(key, 3, hours, minutes);
    // Below an hour the spelt-out form still takes hours and minutes, the
    // abbreviated one the minutes alone.
    if (family) return text_basic.get_text(key, 2, hours, minutes);
    return text_basic.get_text(key, 4, minutes);
}

const char* t_basic_day_span(i32 days, i32 months, i32 years, u8 graded, u8 family) {
    const char* key;
    if (family)
        key = graded ? "DS" : "D";
    else
        key = graded ? "DSA" : "D-A";
    i32 n = 1;
    // Graded by the largest unit present: 0 years, 2 months, 5 days takes text 2.
    if (graded) n = years > 0 ? 3 : (months > 0 ? 2 : 1);
    return text_basic.get_text(key, n, years, months, days);
}

const char* t_basic_date_diff(i32 first_day, i32 second_day, u8 graded, u8 family) {
    i32 early = first_day;
    i32 late = second_day;
    // Ordering the days first makes the distance the same either way round.
    if (early > late) {
        early = second_day;
        late = first_day;
    }
    i32 early_day = date_info.get_date_part(early, 'D');
    i32 early_month = date_info.get_date_part(early, 'M');
    i32 early_year = date_info.get_date_part(early, 'Y');
    i32 days = date_info.get_date_part(late, 'D') - early_day;
    i32 months = date_info.get_date_part(late, 'M') - early_month;
    i32 years = date_info.get_date_part(late, 'Y') - early_year;

    // From 30 January to 1 March the parts differ by -29 days and 2 months; January's 31 days make
    // that 2 days and 1 month. One borrow is enough, as the earlier day never exceeds its month's
    // length.
    if (days < 0) {
        // Borrow the length of the earlier date's month.
        i32 next_month = early_month + 1;
        i32 next_year = early_year;
        if (next_month > 12) {
            next_month = 1;
            ++next_year;
        }
        days += date_info.julian_date(next_year, next_month, 1) - date_info.julian_date(early_year, early_month, 1);
        --months;
    }
    // Must follow the day borrow, which can itself take months to -1: 20 January to 10 January
    // next year gives 21 days, 11 months, 0 years.
    if (months < 0) {
        months += 12;
        --years;
    }
    return t_basic_day_span(days, months, years, graded, family);
}

const char* t_basic_elapsed_time(double first, double second, u8 graded, u8 family, u8 no_seconds) {
    double x = std::fabs(first - second);
    // Beyond the range of a 32-bit count the conversions below would be
    // undefined; such a distance shows as the largest one that fits.
    if (!(x <= 2147483647.0)) x = std::isnan(x) ? 0.0 : 2147483647.0;
    i32 whole = static_cast<i32>(x);
    i32 hours = whole / 60;
    i32 minutes = whole - 60 * hours;
    // The fraction of a minute becomes whole seconds, cut off, not rounded: 90.5 gives 1 h, 30
    // min, 30 s.
    i32 seconds = static_cast<i32>((x - 60.0 * hours - minutes) * 60.0);
    return t_basic_time_span(hours, minutes, seconds, graded, family, no_seconds);
}
