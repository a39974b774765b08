#include "game/flow/game_clock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/app/config.h"
#include "engine/base/date_info.h"
#include "engine/fx/light_sys.h"
#include "game/business/food_menu.h"
#include "game/business/firm.h"
#include "game/business/firm_array.h"
#include "game/business/firm_constants.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/occupier_array.h"
#include "game/city/visitor.h"
#include "game/flow/economy_index.h"
#include "game/flow/game.h"
#include "game/flow/game_hooks.h"
#include "game/res/game_play.h"
#include "game/flow/messages.h"
#include "game/flow/panel_hooks.h"

namespace {

constexpr float kNightEnd = 360.0f;  // minutes: 0:00 to 6:00 pass four times as fast
constexpr float kNightRate = 4.0f;
constexpr float kMinutesPerHour = 60.0f;
constexpr i32 kMaxMonthDay = 30;

float tuning_minutes(const char* section, const char* key) {
    return float(std::atof(game_play_text_or_fatal(section, key))) * kMinutesPerHour;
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

void GameClock::process(u32 tick_ms, bool city_view) {
    if (tick_ms == 0) return;
    const i32 hour_before = i32(minute / kMinutesPerHour);
    const float rate = (minute >= 0.0f && minute < kNightEnd) ? kNightRate : 1.0f;
    minute += float(tick_ms) * rate * speed_factor / 1000.0f;
    if (i32(minute / kMinutesPerHour) != hour_before) {
        message_tick.mark_generate(MESSAGE_PERIOD);
    }
    if (minute > float(GAME_CLOCK_DAY_MINUTES)) {
        minute -= float(GAME_CLOCK_DAY_MINUTES);
        if (city_view) change_day();
    } else if (city_view) {
        skip_to_opening();
    }
}

void GameClock::change_day() {
    const i16 n = days_to_advance();
    firm_array.next_day(n);
    franchise_array.next_day(n);
    group_array.next_day(n);
    for (i16 i = 0; i < n; ++i) next_day();
    message_tick.mark_expire(MESSAGE_PERIOD);
}

i16 GameClock::days_to_advance() const {
    const i32 step = game_config.game_clock_mode;
    const i32 limit = step == 0 ? 31 : step == 1 ? 16 : 0;
    i32 d = date_info.get_date_part(day, 'D');
    i32 t = day;
    i32 n = 0;
    for (;;) {
        if (n > limit) break;
        ++n;
        if (++d > kMaxMonthDay) d = kMaxMonthDay;
        ++t;
        if (date_info.get_date_part(t, 'M') != month) d = 1;
        if (special_date(t) != 0) break;
        if (step == 0 && d == 1) break;
        if (step == 1 && (d == 1 || d == 15)) break;
    }
    return i16(n);
}

void GameClock::next_day() {
    light_sys.new_day();
    if (++month_day > kMaxMonthDay) month_day = kMaxMonthDay;
    ++day;
    weekday = day % 7;
    day_slot = (day_slot + 1) % 30;
    if (date_info.get_date_part(day, 'M') != month) next_month();
    if (date_info.get_date_part(day, 'Y') != year) next_year();
}

void GameClock::next_month() {
    month_day = 1;
    month = date_info.get_date_part(day, 'M');
    month_slot30 = (month_slot30 + 1) % 30;
    month_slot6 = (month_slot6 + 1) % 6;
    month_slot = (month_slot + 1) % 12;
    game.next_month();
    firm_array.next_month();
    franchise_array.next_month();
    group_array.next_month();
    economy_index.next_month();
    food_menu_array.next_month();
    visitor_array.next_month();
    // Unless the game is over or a lesson runs, the end-of-month report opens.
    if (game.game_over == 0 && game.tutorial_lesson == 0) panels().month_report();
    // In a campaign scenario the monthly progress screen follows it (a won or
    // lost screen of this month change stays, as the screen ignores a second
    // showing).
    // The title menu keeps the game type and stage of a campaign left from
    // the lost screen, but no campaign runs under it nor under the campaign
    // selection.
    if (game.game_over == 0 && game.scenario_number != 0 && !front_end_screen_up(true)) panels().month_end();
    message_tick.mark_generate(MESSAGE_MONTH);
    message_tick.mark_expire(MESSAGE_MONTH);
}

void GameClock::next_year() {
    month = 1;
    year = date_info.get_date_part(day, 'Y');
    ++years_passed;
    year_slot30 = (year_slot30 + 1) % 30;
    year_slot = (year_slot + 1) % 10;
    firm_array.next_year();
    franchise_array.next_year();
    group_array.next_year();
}

bool GameClock::skip_to_opening() {
    if (!skip_enabled || front_end_screen_up(true)) return false;
    const float earliest = firm_constants.earliest_open;
    const float now = minute < earliest ? minute + float(GAME_CLOCK_DAY_MINUTES) : minute;
    const float day_end =
        float(earliest > float(GAME_CLOCK_DAY_MINUTES) ? 2 * GAME_CLOCK_DAY_MINUTES : GAME_CLOCK_DAY_MINUTES);
    // The player's restaurants decide: any of them not closed for the day
    // stops the skip; together they give the span of business hours.
    float open = float(GAME_CLOCK_DAY_MINUTES), close = 0.0f;
    i32 total = 0;
    bool seen = false;
    for (i32 c = city_array.count(); c >= 1; --c) {
        const City* city = city_array.get_city(c);
        if (!city) continue;
        total += city->list_count(City::FIRMS);
        for (i32 n = city->list_count(City::FIRMS); n >= 1; --n) {
            const Firm* firm = occupier_array.get_firm(i16(city->list_id(City::FIRMS, n)));
            if (!firm || firm->is_ai_owned()) continue;
            if (firm->open_state != FIRM_CLOSED) return false;
            seen = true;
            open = std::min(open, float(firm->open_time));
            close = std::max(close, float(firm->close_time));
        }
    }
    if (!seen || total == 0) return false;
    open = std::max(open - opening_margin, earliest);
    close += closing_margin;
    const float close_wrapped = close < earliest ? close + float(GAME_CLOCK_DAY_MINUTES) : close;
    if (open <= now && now <= close_wrapped) return false;
    if (close_wrapped < now && now < day_end) {
        // The next tick's advance passes midnight and changes the day.
        minute = float(GAME_CLOCK_DAY_MINUTES);
        return true;
    }
    if (now >= day_end || now < open) {
        minute = open;
        // The lights jump to the new time instead of blending towards it.
        for (i32 pass = 0; pass < 2; ++pass) {
            light_sys.last_update = -1.0f;
            light_sys.update(minute);
        }
        return true;
    }
    return false;
}

float GameClock::minutes_since(float t) const {
    float d = minute - t;
    if (d < 0.0f) d += float(GAME_CLOCK_DAY_MINUTES);
    return d;
}
