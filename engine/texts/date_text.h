#pragma once
// The worded date and time texts: the calendar arithmetic is the base
// library's (DateInfo); the wording of dates, weekdays and AM/PM comes from
// T_BASIC.TXR, so these live where the translated texts are visible.
#include "engine/base/date_info.h"

// The date as "DATE" 2 (form non-zero) or 1 of T_BASIC, followed for a
// non-zero weekday form by " (" weekday ")" ("DATE" 6 for form 1, else 5).
// Empty outside DateInfo::kFirstDay..kLastDay. Valid until the next call.
const char* date_text(i32 day_number, i32 form, i32 weekday_form);

// "h:mm[:ss]" on the 24-hour clock, or the 12-hour hour followed by the AM or
// PM text. `buffer` holds kTimeTextSize bytes.
char* time_text(char* buffer, float minutes, bool with_seconds, bool twelve_hour);
