// The clock's run: the tick's advance, and the day, month and year changes
// it hands on to the firms, companies, economy and panels in their fixed
// order. The clock's state and date queries stand on the floor below
// (game/state/game_clock.cpp), where the world reads them.
#include <algorithm>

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
#include "game/flow/game.h"
#include "game/flow/game_hooks.h"
#include "game/state/panel_hooks.h"
#include "game/state/economy_index.h"
#include "game/state/game_clock.h"
#include "game/state/lessons.h"
#include "game/state/messages.h"

namespace {

constexpr float kNightEnd = 360.0f;  // minutes: 0:00 to 6:00 pass four times as fast
constexpr float kNightRate = 4.0f;

}  // namespace

void GameClock::process(u32 tick_ms, bool city_view) {
    if (tick_ms == 0) return;
    const i32 hour_before = i32(minute / GAME_CLOCK_HOUR_MINUTES);
    const float rate = (minute >= 0.0f && minute < kNightEnd) ? kNightRate : 1.0f;
    minute += float(tick_ms) * rate * speed_factor / 1000.0f;
    if (i32(minute / GAME_CLOCK_HOUR_MINUTES) != hour_before) {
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

void GameClock::next_day() {
    light_sys.new_day();
    if (++month_day > GAME_CLOCK_MONTH_DAYS) month_day = GAME_CLOCK_MONTH_DAYS;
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
    // Unless the game is over or a lesson runs, the end-of-month report opens
    // (a lesson reached and finished does not hold it back).
    if (game.game_over == 0 && lesson_hooks.running_lesson() == 0) panels().month_report();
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
