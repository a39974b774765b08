/*
 * Stands in for the game side of the engine with a recorder, and runs each test on a headless
 * window system and virtual time. The engine reaches the recorder through the globals tick_hooks
 * and game_play_hook, which SetUp points at the same object. Recorded calls append a short text
 * such as "render 3" to one shared list, so a test can check their order and, where it is written,
 * the mode. Other answers come from public fields that a test sets beforehand. A derived fixture
 * runs this SetUp before its own steps.
 */
#pragma once
// A recording game side for the application object's tests, and a fixture
// that gives each test a fresh headless window system on the virtual clock.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/app/game_play_hook.h"
#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"
#include "platform/clock.h"
#include "platform/video.h"
#include "platform/window_inject.h"

class RecordingHooks : public TickHooks, public GamePlayHook {
public:
    std::vector<std::string> calls;
    bool game_busy = false;
    std::map<std::string, std::string> game_play;
    // True between save_clock and restore_clock; a restore uses the copy up, so a second one in a
    // row answers false.
    bool clock_copy = false;
    Sys* owner = nullptr;
    int clock_steps = 0;
    int draws = 0;
    // Ends a runaway loop so a broken test fails instead of hanging.
    int stop_after_clock_steps = 100000;
    // What GameConfig::apply finds: the city view's 3D view and whether it
    // shows a firm.
    View* view = nullptr;
    bool in_firm = false;

    bool loaded() override { return true; }
    void load() override {}
    void release() override {}
    // Keys are stored as "section/key", for example "SYS/MinPDur". A key that was not set answers
    // null, and a found text belongs to the map, so it lasts only while that entry is unchanged.
    const char* text(const char* section, const char* key) override {
        auto it = game_play.find(std::string(section) + "/" + key);
        return it == game_play.end() ? nullptr : it->second.c_str();
    }
    void draw_view(i32 mode) override {
        ++draws;
        calls.push_back("draw " + std::to_string(mode));
    }
    void draw_stage() override { calls.push_back("stage"); }
    bool unseen_frame(i32 mode) override {
        calls.push_back("unseen " + std::to_string(mode));
        return unseen_frame_done;
    }
    bool unseen_frame_done = true;
    View* config_view() override { return view; }
    bool showing_firm() override { return in_firm; }
    void render_scene_step(i32 mode) override { calls.push_back("render " + std::to_string(mode)); }
    void view_input(i32 mode) override { calls.push_back("input " + std::to_string(mode)); }
    void game_keys(i32) override { calls.push_back("keys"); }
    void clock_step() override {
        calls.push_back("clock");
        if (++clock_steps >= stop_after_clock_steps && owner) owner->quit = 1;
    }
    void script_and_view_step(i32 mode) override { calls.push_back("script " + std::to_string(mode)); }
    void panels_and_tickers(i32) override { calls.push_back("panels"); }
    void cues_and_transitions(i32) override { calls.push_back("cues"); }
    void leave_mode(i32 mode) override { calls.push_back("leave " + std::to_string(mode)); }
    void enter_mode(i32 mode) override { calls.push_back("enter " + std::to_string(mode)); }
    void save_clock() override {
        calls.push_back("save_clock");
        clock_copy = true;
    }
    bool restore_clock() override {
        calls.push_back("restore_clock");
        bool had = clock_copy;
        clock_copy = false;
        return had;
    }
    bool busy_cursor_may_end() override { return !game_busy; }
    void end_loading_screen() override { calls.push_back("end_loading"); }
    void release_game() override { calls.push_back("release_game"); }
    bool camera_position(float out[3]) override {
        out[0] = 1;
        out[1] = 2;
        out[2] = 3;
        return true;
    }
};

class SysFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::select_video_backend(plat::VideoBackend::headless));
        plat::reset_windows();
        plat::use_virtual_clock(true);
        plat::set_virtual_time(plat::VIRTUAL_CLOCK_START);
        hooks.owner = &app;
        tick_hooks = &hooks;
        game_play_hook = &hooks;
    }
    void TearDown() override {
        // Both globals must be null before the fixture's members are destroyed: hooks goes first,
        // being declared last, and the destructor of app still runs after it.
        tick_hooks = nullptr;
        game_play_hook = nullptr;
        if (app.window) DestroyWindow(app.window);
        plat::reset_windows();
        plat::use_virtual_clock(false);
    }

    Sys app;
    RecordingHooks hooks;
};
