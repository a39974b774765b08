#pragma once
// The program's clocks moved on by one tick, as the main loop moves them: the
// tick's real milliseconds, the tick time, the game-time clock by the game
// speed times the tick (standing while the speed is 0) and, in tests that
// use it, the virtual millisecond clock. The people's actions are timed on
// the game-time clock, so a test that steps units moves it with this.
#include "engine/app/sys.h"
#include "platform/clock.h"

inline void advance_tick_clocks(u32 tick_ms) {
    sys.elapsed_ms = tick_ms;
    sys.last_tick_time += tick_ms;
    sys.tick_game_time_ms = i32(tick_ms) * sys.speed;
    sys.game_time_ms += u32(sys.tick_game_time_ms);
    if (plat::virtual_clock_active()) plat::advance_virtual_clock(tick_ms);
}
