#pragma once
// The game clock: the game's date and time of day. The application advances
// it once per tick by the tick's game milliseconds; it turns them into game
// minutes (four times as fast between midnight and six), marks hour changes
// for the messages, changes the day when the minutes pass midnight (only in
// the city view) and hands each day, month and year change on in a fixed
// order. While every restaurant of the player is closed it skips the closed
// hours. Saved games keep the record as its 69 bytes.
//
// The clock stands low so that the world, the firms and the people can read
// the date and time; its run (the advance and the day, month and year
// changes, which reach all of them) is game/flow/game_clock_run.cpp.
#include "engine/base/types.h"

#pragma pack(push, 1)
struct GameClockRecord {
    i32 start_day;
    i32 start_year;
    i32 day;
    float minute;
    i32 month_day;
    i32 month;
    i32 year;
    i32 day_slot;
    i32 month_slot30;
    i32 year_slot30;
    i32 year_slot;
    i32 month_slot6;
    i32 month_slot;
    u32 play_start;
    u32 played_seconds;
    i32 weekday;
    i32 years_passed;
    u8 skip_enabled;
};
#pragma pack(pop)
static_assert(sizeof(GameClockRecord) == 69, "the clock record is 69 bytes");

constexpr i32 GAME_CLOCK_DAY_MINUTES = 1440;
constexpr i32 GAME_CLOCK_MEAL_WINDOWS = 8;
constexpr float GAME_CLOCK_HOUR_MINUTES = 60.0f;
// The day of the month never counts past 30.
constexpr i32 GAME_CLOCK_MONTH_DAYS = 30;

class GameClock : public GameClockRecord {
public:
    GameClock() { clear(); }

    void clear();
    void init(i32 new_year, i32 new_month, i32 new_day);
    void deinit() {}
    // `tick_ms` is the tick's game milliseconds, `city_view` whether the
    // current mode is the city view.
    void process(u32 tick_ms, bool city_view);
    void change_day();
    void next_day();
    void next_month();
    void next_year();
    i16 days_to_advance() const;
    bool skip_to_opening();
    float minutes_since(float t) const;
    static i32 special_date(i32) { return 0; }

    // Tuning values read by init, in minutes where they are times.
    float speed_factor = 0;
    float opening_margin = 0;
    float closing_margin = 0;
    float meal_windows[GAME_CLOCK_MEAL_WINDOWS][2] = {};
};

extern GameClock game_clock;
