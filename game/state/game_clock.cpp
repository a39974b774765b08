/*
 * Sets the clock up for a new game from a date and the game-play text, and works out day steps and
 * elapsed minutes without changing the clock. The date is held both as a running day number and as
 * day, month and year, and init sets both forms from the same arguments. The tuning values lie
 * outside the saved record, so clear leaves them alone.
 */
#include "game/state/game_clock.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/app/config.h"
#include "engine/base/date_info.h"
#include "game/res/game_play.h"

namespace {

// The text gives times in hours: 7.5 becomes 450 minutes.
float tuning_minutes(const char* section, const char* key) {
    return float(std::atof(game_play_text_or_fatal(section, key))) * GAME_CLOCK_HOUR_MINUTES;
}

// Breakfast, pre-breakfast, lunch, pre-lunch, afternoon tea, pre-tea,
// dinner, pre-dinner: the begin and end key of each window.
constexpr const char* kMealKeys[GAME_CLOCK_MEAL_WINDOWS][2] = {
    {"BFBEGIN", "BFEND"}, {"PBFBEGIN", "PBFEND"}, {"LUBEGIN", "LUEND"}, {"PLUBEGIN", "PLUEND"},
    {"ATBEGIN", "ATEND"}, {"PATBEGIN", "PATEND"}, {"DIBEGIN", "DIEND"}, {"PDIBEGIN", "PDIEND"},
};

}  // namespace

void GameClock::clear() { std::memset(static_cast<GameClockRecord*>(this), 0, sizeof(GameClockRecord)); }

void GameClock::init(i32 new_year, i32 new_month, i32 new_day) {
    clear();
    skip_enabled = 1;
    month_day = new_day;
    month = new_month;
    year = new_year;
    start_day = date_info.julian_date(new_year, new_month, new_day);
    start_year = new_year;
    day = start_day;
    speed_factor = float(std::atof(game_play_text_or_fatal("PROGAME", "PROSPEED")));
    minute = tuning_minutes("INITGAME", "INITTIME");
    opening_margin = float(std::atof(game_play_text_or_fatal("PROGAME", "OPENMAR")));
    closing_margin = float(std::atof(game_play_text_or_fatal("PROGAME", "CLOSEMAR")));
    for (i32 i = 0; i < GAME_CLOCK_MEAL_WINDOWS; ++i)
        for (i32 k = 0; k < 2; ++k) meal_windows[i][k] = tuning_minutes("EATTIME", kMealKeys[i][k]);
    play_start = u32(std::time(nullptr));
    played_seconds = 0;
}

// Mode 0 counts the days to the next 1st, mode 1 to the next 1st or 15th, so from the 10th mode 1
// gives 5. Other modes have limit 0 and give 1.
i16 GameClock::days_to_advance() const {
    const i32 step = game_config.game_clock_mode;
    const i32 limit = step == 0 ? 31 : step == 1 ? 16 : 0;
    i32 d = date_info.get_date_part(day, 'D');
    i32 t = day;
    i32 n = 0;
    for (;;) {
        if (n > limit) break;
        ++n;
        // In a month of 31 days the 31st counts as 30 again; the change of month below is what
        // sets d to 1.
        if (++d > GAME_CLOCK_MONTH_DAYS) d = GAME_CLOCK_MONTH_DAYS;
        ++t;
        if (date_info.get_date_part(t, 'M') != month) d = 1;
        if (special_date(t) != 0) break;
        if (step == 0 && d == 1) break;
        if (step == 1 && (d == 1 || d == 15)) break;
    }
    return i16(n);
}

float GameClock::minutes_since(float t) const {
    float d = minute - t;
    // A time later than now belongs to the day before: at minute 60, t = 1380 gives -1320 + 1440 =
    // 120.
    if (d < 0.0f) d += float(GAME_CLOCK_DAY_MINUTES);
    return d;
}
