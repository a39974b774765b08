#pragma once
// The text accessors that choose their text (or its number) themselves; every
// other text has a generated accessor in generated/texts/t_<name>.h. Results
// belong to TxtRes, as for the generated ones: copy what you keep.
#include "engine/base/types.h"

// T_MESS: the stored text of "MESS" n, placeholders unfilled (the message code
// fills them later); null when n lies outside 1..the table's entry count.
const char* t_mess_message(i16 n);

// T_RG: "GROUP_P" / "GROUP_AI" text 1 for a non-zero flag, text 2 for zero.
const char* t_rg_group_p(u8 flag);
const char* t_rg_group_ai(u8 flag);

// T_ERROR: "OPENAL" text n with the value; "DMUSIC" text n.
const char* t_error_openal(i32 n, i32 value);
const char* t_error_dmusic(i32 n);

// T_TGAME: "TGAME" text n + 5 / n + 10 (the tile game's result titles and
// descriptions, n 0..4); "WINLOSE" text n up to 3, text 1 above; "TUTORIAL" text n.
const char* t_tgame_tgame_from_6(i32 n);
const char* t_tgame_tgame_from_11(i32 n);
const char* t_tgame_winlose(i32 n);
const char* t_tgame_tutorial(i32 n);

// T_TIPSIN: "TIPSIN" text type for the types 1..9, text 10 for any other.
const char* t_tipsin_tipsin_by_type(i16 type);

// T_BASIC. Every flag counts as set when non-zero.
// "DATE" text 7 (both flags), 3 (first only), 8 (second only) or 4 (neither),
// formatted with the month.
const char* t_basic_date_format(i32 month, u8 first, u8 second);
// "DATE" text 5 when the flag is set, else 6, formatted with the weekday 1..7.
const char* t_basic_date_5_or_6(i32 weekday, u8 flag);
// A duration: section "TS", "T", "TSA" or "T-A" by family and graded; a
// graded text is chosen by the size of the value, and no_seconds leaves the
// seconds out of the arguments.
const char* t_basic_time_span(i32 hours, i32 minutes, i32 seconds, u8 graded, u8 family, u8 no_seconds);
// A date distance: section "DS", "D", "DSA" or "D-A", always formatted with
// (years, months, days).
const char* t_basic_day_span(i32 days, i32 months, i32 years, u8 graded, u8 family);
// The calendar distance between two day numbers, in either order.
const char* t_basic_date_diff(i32 first_day, i32 second_day, u8 graded, u8 family);
// The distance between two times in minutes, as a duration.
const char* t_basic_elapsed_time(double first, double second, u8 graded, u8 family, u8 no_seconds);

// T_CKCONT: "CCSTEP1" text 1 (the contest's team size) and text 2 (its round
// count), each given the one value as both argument 1 and argument 2, so that
// the text can write the number and choose its singular or plural by it.
const char* t_ckcont_ccstep1_1(i16 team_size);
const char* t_ckcont_ccstep1_2(i16 round_count);
