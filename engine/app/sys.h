#pragma once
// The one application object: the window, the interface data every screen
// needs, the main loop with its fixed tick rate, the game-time clock with
// its speed and the frame-skip rule, and the game mode.
#include "engine/app/sys_app_base.h"

class ModalStep;

// Game modes.
constexpr i8 GAME_MODE_NONE = 0;
constexpr i8 GAME_MODE_CITY = 3;
constexpr i8 GAME_MODE_PLACE = 4;

constexpr i32 OBJECT_KIND_COUNT = 50;

class Sys : public SysAppBaseQV {
public:
    Sys() = default;
    ~Sys() override;

    void shutdown() override;
    LRESULT handle_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    i32 create_window() override;
    void pump_messages() override { pump(); }
    void deactivate() override;
    void activate() override;
    void idle_hook() override { SysAppBaseQV::idle_hook(); }
    void restore_device() override { SysAppBaseQV::restore_device(); }

    void pump() { SysBase::pump_messages(); }

    i32 init(HINSTANCE instance);
    i32 init_data();
    void release_data();

    void run(i32 resume);
    void main_loop(i32 resume);
    // The main loop in its parts: the state it starts from, and one pass,
    // which handles one pending message or else waits for the next tick and
    // runs it. The loop makes passes until `quit` is set.
    void begin_main_loop(i32 resume);
    void loop_pass();
    // One pass of the loop's tick (drawing, input, clock, logic, present).
    void run_tick();
    void update_input();
    // Runs loop passes while `step` is open (or until the loop is told to
    // end): the question is drawn over each frame and takes all input. The
    // tick that opened it then goes on with no input event left.
    void run_modal(ModalStep& step);

    bool is_clock_running() const { return speed > 0 && draw_base != 0; }
    bool draw_allowed();
    void pause();
    void resume();
    void set_speed(i16 new_speed, bool remember);
    void restore_speed(bool remembered);

    // The steps of one tick and the mode switch.
    void draw_frame();
    void after_draw();
    void process_input();
    void process_frame();
    void sound_step();
    void set_game_mode(i32 mode, bool restore_speed_flag);
    // The application's own keys of the tick's input event.
    void process_app_keys();
    // draw_frame while a movie is open: the movie, its closing fade, its end.
    void draw_movie();

    i32 ticks_processed = 0;
    // Frames the ticks made, pictured or not: the actors' update rota and the
    // draw order count by it, so a frame a script leaves undrawn counts as
    // one. frames_pictured counts only those drawn, for a run's figures.
    i32 frames_drawn = 0;
    i32 frames_pictured = 0;
    float frame_rate = 0;
    u32 last_tick_time = 0;
    u32 elapsed_ms = 0;
    u32 game_time_ms = 0;
    i32 tick_game_time_ms = 0;
    i8 game_mode = 0;
    i8 prev_game_mode = 0;
    float anim_factor = 0;
    i16 speed = 0;
    i16 paused_speed = 0;
    i16 remembered_speed = 0;
    u8 running = 0;
    i16 skipped_ticks = 0;
    u32 draw_base = 0;
    u32 paused_draw_base = 0;
    // The program clock's time when the game stopped (0 while it runs): a
    // stopped world does not age, so a save takes the ages of its run-time
    // times at this moment.
    u32 paused_at_ms = 0;
    char music_folder[261] = {};
    u8 close_requested = 0;
    // The movie switch: movies play and the screen recorder records only
    // while it is set, and nothing in the game sets it.
    u8 movie_player = 0;
    // The engine playlist tries CD tracks before files while this is set.
    u8 cd_music_option = 0;
    // Menus opened in play pause the game while this is set.
    u8 pause_in_menu = 1;
    // Ticks during which the views take no keys; counted down every tick.
    i32 input_hold = 0;
    // The developer switch (F11 without Shift): unlocks the developer keys.
    u8 developer_mode = 0;

    // The frame-skip keys of the "SYS" game-play section, read once.
    u8 frame_skip_read = 0;
    u32 min_p_dur = 0;
    u32 max_p_sk_ct = 0;

    // Loop state kept between ticks.
    u32 tick_start = 0;
    u8 tick_started = 0;
    u8 force_draw = 0;
    u64 cycle_mark = 0;
    u32 fps_measured_at = 0;
    // VANTRELLO_TICKS: the loop ends after this many ticks (0 = never).
    u32 close_after_ticks = 0;
    u32 ticks_run = 0;
    // The question `run_modal` holds the loop for; null when none.
    ModalStep* modal = nullptr;
    // Set while the main loop runs, and while a tick hands out its input:
    // only then can a question hold the loop (a frame half drawn, or a step
    // of the game half done, must not run ticks inside it).
    u8 looping = 0;
    u8 taking_input = 0;
    bool can_hold() const { return looping && taking_input && !modal; }

    // The music cue repeats: "cbm~Dela" of section "SOUND", read on the
    // first tick, and the real time of each view's last repeat.
    u8 music_cue_delay_read = 0;
    u32 music_cue_delay = 0;
    u32 city_cue_time = 0;
    u32 place_cue_time = 0;
    // The movie hand-over of draw_frame, kept from tick to tick while a movie
    // is open: the game time of its first frame (0 not started), the
    // player's skip request and the closing fade's progress.
    u32 movie_start = 0;
    u8 movie_skip = 0;
    u8 movie_fade_begun = 0;
    u8 movie_fade_done = 0;
    // Real seconds from the process's start to the end of the main loop's
    // first drawn frame (0 before it), and the processor seconds the
    // process had used by then.
    double first_frame_seconds = 0;
    double first_frame_cpu_seconds = 0;
};

extern Sys sys;

// One flag per world-object kind; kinds whose flag is 0 are not drawn.
extern u8 object_display_flags[OBJECT_KIND_COUNT];
// Ticks whose frame is not shown after a scene change.
extern i32 present_skip_count;
// The camera-distance limits of the "MOUSELIM" game-play section:
// minCamDs (two values), then maxCamDs (two values).
extern float camera_distance_limits[4];
