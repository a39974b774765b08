#pragma once
// The loading screen: what the player sees while long work runs on the main
// thread outside the main loop (start-up loading, building and clearing
// worlds, loading games, quitting). The long-running code calls `step`
// between its pieces of work; a step draws the screen and presents it itself
// only when the picture changed visibly (the first step, the bar grown by two
// pixels or more, the bar becoming full, a completed world clear), and a
// grown bar no more than once per display refresh: the display would show
// no more of them, and each present waits for the whole frame.
#include "engine/base/types.h"

class BmpRes;
class TextureBase;

constexpr i32 LOADING_TYPE_NONE = 0;
constexpr i32 LOADING_TYPE_START = 1;
constexpr i32 LOADING_TYPE_QUIT = 5;
constexpr i32 LOADING_TYPE_LEAVE_GAME = 6;
constexpr i32 LOADING_TYPE_SANDBOX = 7;
constexpr i32 LOADING_TYPE_CAMPAIGN_1 = 8;
constexpr i32 LOADING_TYPE_CAMPAIGN_2 = 9;
constexpr i32 LOADING_TYPE_COUNT = 9;
constexpr i32 LOADING_BAR_WIDTH = 200;

class LoadingProgress {
public:
    LoadingProgress() = default;
    ~LoadingProgress() { release(); }
    LoadingProgress(const LoadingProgress&) = delete;
    LoadingProgress& operator=(const LoadingProgress&) = delete;

    // At the start of resource loading, right after the set "PROGRESS" is
    // loaded: begins the start-up screen (type 1).
    void init(BmpRes* set);
    void begin(i32 new_type);
    void step(const char* message);
    void count_clear() { ++clear_count; }
    // A full bar is presented, then the screen goes (types 5 and 6 are
    // never ended: they stay until the process ends or the next begin).
    void end();
    void release();

    // The step count at which a type's bar is full; 0 outside 1..9.
    static i32 total_of(i32 screen_type);
    static bool has_bar(i32 screen_type) {
        return screen_type != LOADING_TYPE_QUIT && screen_type != LOADING_TYPE_LEAVE_GAME;
    }

    // State, in the order the system keeps it.
    i8 type = 0;
    u8 clear_count = 0;
    i16 count = 0;
    i16 last_bar_width = -1;
    i16 last_clear_count = -1;
    BmpRes* pictures = nullptr;
    TextureBase* set_texture = nullptr;
    TextureBase* background_texture = nullptr;

    // Frames presented since construction, and whether each step's message
    // goes to standard output (headless runs say how far loading got).
    u32 presents = 0;
    u8 echo_steps = 0;
    // When the last frame was presented, and the bar width the last step
    // would show (the one shown when its growth was not visible).
    u32 last_present_ms = 0;
    i16 drawn_bar_width = -1;

private:
    // Draws the screen; whether it differs visibly from the one presented last.
    bool draw();
    // Whether a changed picture goes to the display now.
    bool present_due() const;
};

extern LoadingProgress load_progress;
extern BmpRes progress_res;
