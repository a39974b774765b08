/*
 * Builds the displayed date and clock texts. date_text splits a day number into its parts, takes
 * the wording from the T_BASIC accessors and collects it in its own static buffer; time_text
 * writes into the caller's buffer and returns it.
 */
#include "engine/texts/date_text.h"

#include <cstdio>
#include <cstring>

#include "engine/texts/text_special.h"
#include "generated/texts/t_basic.h"

const char* date_text(i32 day_number, i32 form, i32 weekday_form) {
    // A formatted text holds at most 255 bytes; the weekday adds " (" and ")".
    static char result[2 * 256 + 4];
    result[0] = 0;
    const i32 year = date_info.get_date_part(day_number, 'Y');
    // A negative year marks a day without a date, and the result stays empty.
    if (year < 0) return result;
    const i32 month = date_info.get_date_part(day_number, 'M');
    const i32 day = date_info.get_date_part(day_number, 'D');
    const char* text = form ? t_basic_date_2(day, month, year) : t_basic_date_1(day, month, year);
    // Copied before the weekday is fetched, since accessor results belong to TxtRes and are not
    // ours to keep.
    std::snprintf(result, sizeof result, "%s", text);
    if (weekday_form) {
        const char* name = t_basic_date_5_or_6(date_info.weekday(day_number), weekday_form == 1 ? 0 : 1);
        const size_t used = std::strlen(result);
        std::snprintf(result + used, sizeof result - used, " (%s)", name);
    }
    return result;
}

char* time_text(char* buffer, float minutes, bool with_seconds, bool twelve_hour) {
    // Each unit is cut off and subtracted before the next: 810.5 gives 13 h, 30 min, 30 s.
    const i32 h = static_cast<i32>(minutes / 60);
    const i32 m = static_cast<i32>(minutes - 60.0f * static_cast<float>(h));
    const i32 s = static_cast<i32>((minutes - 60.0f * static_cast<float>(h) - static_cast<float>(m)) * 60.0f);
    if (twelve_hour) {
        // Hour 0 shows as 12 and 13 as 1; noon stays 12 but takes the second half-day text.
        const i32 shown = h == 0 ? 12 : h <= 12 ? h : h - 12;
        const char* half = h <= 11 ? t_basic_ampm_1() : t_basic_ampm_2();
        if (with_seconds)
            std::snprintf(buffer, kTimeTextSize, "%d:%.2d:%.2d %s", shown, m, s, half);
        else
            std::snprintf(buffer, kTimeTextSize, "%d:%.2d %s", shown, m, half);
    } else if (with_seconds) {
        std::snprintf(buffer, kTimeTextSize, "%d:%.2d:%.2d", h, m, s);
    } else {
        std::snprintf(buffer, kTimeTextSize, "%d:%.2d", h, m);
    }
    return buffer;
}
