#pragma once
// The game's side of every tick. The engine's main loop owns the order of
// the steps; the game installs one TickHooks object (tick_hooks) whose
// operations do the view, panel and game work at the marked places. With no
// object installed the loop runs its own steps only.
#include "engine/base/types.h"

class View;

class TickHooks {
public:
    virtual ~TickHooks() = default;

    // Sys::draw_frame: the current view's scene, then the performance stage.
    virtual void draw_view(i32 mode) = 0;
    virtual void draw_stage() = 0;
    // A frame no one looks at (a headless script's long wait): the view's
    // frame without its picture, for what drawing tells the world (the
    // actors placed, what culling marks drawn, the drawn actors' updates,
    // finished sounds let go). False when the mode has no such step: the
    // frame is drawn.
    virtual bool unseen_frame(i32) { return false; }
    // Sys::after_draw: prepare and render the next frame's 3D scene.
    virtual void render_scene_step(i32 mode) = 0;

    // Sys::process_input, after the application's own keys: the view's
    // input, then the game's keys (quick load and save, debug keys).
    virtual void view_input(i32 mode) = 0;
    virtual void game_keys(i32 mode) = 0;

    // Sys::process_frame, in this order: the game clock; the game script and
    // the view's step (only while the game speed is not 0); the panels and
    // the resource tickers; (the engine's sound step: the SOUND table's
    // ticker, the volumes and the music cue repeats); the views' scripted
    // transitions, the tips and the cars.
    virtual void clock_step() = 0;
    virtual void script_and_view_step(i32 mode) = 0;
    virtual void panels_and_tickers(i32 mode) = 0;
    virtual void cues_and_transitions(i32 mode) = 0;

    // Sys::set_game_mode.
    virtual void leave_mode(i32 mode) = 0;
    virtual void enter_mode(i32 mode) = 0;
    // Keeps the city's clock while a place is shown; restore answers
    // whether a copy existed.
    virtual void save_clock() = 0;
    virtual bool restore_clock() = 0;

    // Sys::run: the loading screen ends before the loop starts.
    virtual void end_loading_screen() = 0;
    // Sys::shutdown: clear the world and release the game's resources.
    virtual void release_game() = 0;
    // The city view's camera position while it has a 3D view; false otherwise.
    virtual bool camera_position(float out[3]) = 0;
    // Whether the current city has a car for the car ambience to start on:
    // one faster than 20 units a second, drawn within the last 500 ms of the
    // frame time `now`, with an actor. Without a game there is none.
    static constexpr float kAmbientCarSpeed = 20.0f;
    static constexpr u32 kAmbientCarRecentMs = 500;
    virtual bool find_ambient_car(u32 /*now*/) { return false; }
    // Whether a full-screen front-end screen (campaign selection, sandbox
    // set-up, credits or the demo screen; with the flag also the main menu)
    // is open: ambience and the city's music repeats keep quiet then.
    virtual bool front_end_screen_open(bool /*with_main_menu*/) { return false; }
    // Whether the busy cursor a long operation or a mode change left may
    // give way to the normal one: no long operation runs and no scripted
    // transition (a restaurant entry, a contest) is on its way. Without a
    // game nothing is busy.
    virtual bool busy_cursor_may_end() { return true; }
    // Whether the place shown keeps its own music (the cinematics, a
    // contest), so the places' repeating cue stays away.
    virtual bool place_keeps_own_music() { return false; }
    // Whether a tutorial lesson runs: the game's own keys stay away and the
    // music plays at half its volume. Without a game none runs.
    virtual bool lesson_running() { return false; }
    // The display mode changed: the views' 3D views take the new back buffer.
    virtual void views_take_back_buffer() {}
    // The screen fade, which the front end keeps, as the movie hand-over of
    // Sys::draw_frame and Sys::process_input use it: updated with the game
    // time it answers its alpha (0..255); `fading` tells whether it runs in
    // a direction (FADE_IN, FADE_OUT, or FADE_ANY for either); a start sets
    // that direction's duration first. Without hooks nothing fades.
    enum Fade : i32 { FADE_ANY = 0, FADE_IN = 1, FADE_OUT = 2 };
    virtual i32 update_fade(u32 /*now*/) { return 0; }
    virtual bool fading(Fade /*direction*/) { return false; }
    virtual void start_fade(Fade /*direction*/, u32 /*seconds*/, u32 /*now*/) {}
    // Over a playing movie: what the mode draws on it; after a movie has
    // closed: what the mode does then.
    virtual void draw_movie_overlays(i32 /*mode*/) {}
    virtual void movie_closed(i32 /*mode*/) {}
    // GameConfig::apply: the city view's 3D view (null without one) and
    // whether it shows a firm.
    virtual View* config_view() { return nullptr; }
    virtual bool showing_firm() { return false; }
    // GameConfig::apply after the water surfaces were configured again: the
    // city view refreshes its scene with these flags.
    virtual void refresh_city(u16 /*flags*/) {}
    // The program entry hands the run over: the game loads its resources,
    // builds its first game, runs the main loop and takes everything down.
    // False when the hooks have no game to run (the entry then runs the
    // loop itself).
    virtual bool run_game() { return false; }
};

// Null until the game installs its hooks.
extern TickHooks* tick_hooks;
