#pragma once
// The game's side of every tick (engine/app/tick_hooks.h): the clock, the
// game's script, the panels' steps, the game modes and the game's run from
// the program entry. The city view draws its city and the title menu goes
// over it in the panels' passes; a frame without a city scene is black.
// The steps are built on the top floor (game/run/game_hooks.cpp), which
// reaches every floor; the declaration stays here for the views and the
// program that install and call it.
#include "engine/app/tick_hooks.h"
#include "game/state/front_end.h"

class GameHooks : public TickHooks {
public:
    void draw_view(i32 mode) override;
    void draw_stage() override;
    bool unseen_frame(i32 mode) override;
    void render_scene_step(i32 mode) override;
    void view_input(i32 mode) override;
    // Ctrl+L loads the quick save, Ctrl+S writes it (Alt up for both).
    void game_keys(i32 mode) override;
    void clock_step() override;
    void script_and_view_step(i32 mode) override;
    void panels_and_tickers(i32 mode) override;
    void cues_and_transitions(i32 mode) override;
    void leave_mode(i32 mode) override;
    void enter_mode(i32 mode) override;
    bool place_keeps_own_music() override;
    void views_take_back_buffer() override;
    void save_clock() override {}
    bool restore_clock() override { return false; }
    void end_loading_screen() override;
    void release_game() override;
    bool camera_position(float out[3]) override;
    bool find_ambient_car(u32 now) override;
    bool front_end_screen_open(bool with_main_menu) override;
    bool busy_cursor_may_end() override;
    i32 update_fade(u32 now) override;
    bool fading(Fade direction) override;
    void start_fade(Fade direction, u32 seconds, u32 now) override;
    void draw_movie_overlays(i32 mode) override;
    void movie_closed(i32 mode) override;
    View* config_view() override;
    bool showing_firm() override;
    bool lesson_running() override;
    void refresh_city(u16 flags) override;
    bool run_game() override;
};

extern GameHooks game_hooks;

// One frame of the front end without a 3D view: black, the screen fade, then
// the title menu's passes, rendered from the interface batch.
void draw_front_end_frame();
