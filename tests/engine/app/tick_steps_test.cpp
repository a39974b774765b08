// The order of one tick's steps and of a game-mode switch.
#include <cstring>

#include "engine/app/entry.h"
#include "engine/app/input_device.h"
#include "engine/device/video_config.h"
#include "engine/scene/scene.h"
#include "engine/ui2d/popup_window.h"
#include "engine/ui2d/text_box.h"
#include "platform/dinput.h"
#include "engine/app/input_script.h"
#include "sys_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using Calls = std::vector<std::string>;

class TickSteps : public SysFixture {};

TEST_F(TickSteps, ModeSwitchLeavesEntersAndKeepsTheCitysClock) {
    app.speed = 12;
    app.running = 1;
    app.set_game_mode(GAME_MODE_CITY, true);
    EXPECT_EQ(hooks.calls, (Calls{"enter 3"}));
    EXPECT_EQ(app.speed, 1);  // nothing restored: speed 1
    EXPECT_EQ(app.prev_game_mode, 0);

    app.speed = 4;
    hooks.calls.clear();
    app.set_game_mode(GAME_MODE_PLACE, true);
    EXPECT_EQ(hooks.calls, (Calls{"leave 3", "enter 4", "save_clock"}));
    EXPECT_EQ(app.prev_game_mode, GAME_MODE_CITY);
    EXPECT_EQ(app.speed, 1);

    app.speed = 2;
    hooks.calls.clear();
    app.set_game_mode(GAME_MODE_CITY, true);
    EXPECT_EQ(hooks.calls, (Calls{"leave 4", "enter 3", "restore_clock"}));
    EXPECT_EQ(app.speed, 2);  // the city's copy was restored: speed kept

    // The same mode again: left and entered, the previous mode kept.
    hooks.calls.clear();
    app.set_game_mode(GAME_MODE_CITY, true);
    EXPECT_EQ(hooks.calls, (Calls{"leave 3", "enter 3", "restore_clock"}));
    EXPECT_EQ(app.prev_game_mode, GAME_MODE_PLACE);
    EXPECT_EQ(app.speed, 1);

    // Mode 0 before a saved game loads: nothing is entered, speed untouched.
    app.speed = 4;
    hooks.calls.clear();
    app.set_game_mode(GAME_MODE_NONE, false);
    EXPECT_EQ(hooks.calls, (Calls{"leave 3"}));
    EXPECT_EQ(app.game_mode, GAME_MODE_NONE);
    EXPECT_EQ(app.speed, 4);
}

TEST_F(TickSteps, OneTickRunsItsStepsInOrder) {
    app.active = 1;
    app.speed = 1;
    app.running = 1;
    app.game_mode = GAME_MODE_PLACE;
    app.run_tick();
    EXPECT_EQ(hooks.calls,
              (Calls{"draw 4", "stage", "input 4", "keys", "clock", "script 4", "panels", "cues", "render 4"}));
}

TEST_F(TickSteps, AFrameTheScriptDoesNotReadIsNotDrawnButItsTickRuns) {
    // A headless scripted run inside a long wait: the picture is left out,
    // the tick's input, clock and steps are not.
    app.active = 1;
    app.speed = 1;
    app.running = 1;
    app.game_mode = GAME_MODE_PLACE;
    char error[256] = "";
    const std::string text = "wait " + std::to_string(InputScript::kLongWait) + "\n";
    ASSERT_TRUE(input_script.parse(text.c_str(), error, sizeof error)) << error;
    ASSERT_TRUE(input_script.frame_unseen());
    const i32 drawn = app.frames_drawn, pictured = app.frames_pictured;
    app.run_tick();
    EXPECT_EQ(hooks.calls, (Calls{"unseen 4", "input 4", "keys", "clock", "script 4", "panels", "cues", "render 4"}));
    EXPECT_EQ(app.frames_pictured, pictured);
    EXPECT_EQ(app.frames_drawn, drawn + 1) << "the actors' rota counts the frame all the same";
    // A mode with no unseen step draws its frame; so does every frame off
    // the virtual clock (a window someone may watch).
    hooks.unseen_frame_done = false;
    hooks.calls.clear();
    app.run_tick();
    EXPECT_EQ(hooks.calls[0], "unseen 4");
    EXPECT_EQ(hooks.calls[1], "draw 4");
    EXPECT_EQ(app.frames_pictured, pictured + 1);
    hooks.unseen_frame_done = true;
    plat::use_virtual_clock(false);
    hooks.calls.clear();
    app.run_tick();
    plat::use_virtual_clock(true);
    EXPECT_EQ(hooks.calls.front(), "draw 4");
    EXPECT_EQ(app.frames_pictured, pictured + 2);
    input_script.parse("", error, sizeof error);
}

TEST_F(TickSteps, PresentSkipCounterCountsDownPerTick) {
    app.active = 1;
    present_skip_count = 2;
    app.run_tick();
    EXPECT_EQ(present_skip_count, 1);
    app.run_tick();
    app.run_tick();
    EXPECT_EQ(present_skip_count, 0);
}

TEST_F(TickSteps, NoGameInstalledStillRunsTheLoop) {
    tick_hooks = nullptr;
    app.active = 1;
    app.speed = 1;
    app.close_requested = 1;
    app.set_game_mode(GAME_MODE_CITY, true);
    app.run_tick();
    EXPECT_EQ(app.frames_drawn, 1);
    EXPECT_EQ(app.quit, 1);
}

}  // namespace

namespace {

class AppKeys : public SysFixture {
protected:
    void SetUp() override {
        SysFixture::SetUp();
        std::memset(object_display_flags, 1, sizeof(object_display_flags));
    }
    void TearDown() override {
        input_device.event_type = 0;
        input_device.event_key = 0;
        input_device.event_modifiers = 0;
        user_folder_path[0] = 0;
        SysFixture::TearDown();
    }
    void press(i32 key, u16 modifiers) {
        input_device.event_type = InputDevice::KEY_DOWN;
        input_device.event_is_mouse = 0;
        input_device.event_is_controller = 0;
        input_device.event_key = key;
        input_device.event_modifiers = modifiers;
        app.process_app_keys();
    }
    std::vector<int> cleared() const {
        std::vector<int> kinds;
        for (int k = 0; k < OBJECT_KIND_COUNT; ++k)
            if (!object_display_flags[k]) kinds.push_back(k);
        return kinds;
    }
};

TEST_F(AppKeys, CtrlDigitsToggleDisplayFlags) {
    const u16 ctrl = InputDevice::LEFT_CTRL, alt = InputDevice::RIGHT_ALT, shift = InputDevice::LEFT_SHIFT;
    press(DIK_1, ctrl | shift);  // Ctrl+1, Shift ignored
    EXPECT_EQ(cleared(), (std::vector<int>{40, 41}));
    press(DIK_1, ctrl | alt);  // Ctrl+1 needs Alt up
    EXPECT_EQ(cleared(), (std::vector<int>{40, 41}));
    press(DIK_1, InputDevice::RIGHT_CTRL);
    EXPECT_TRUE(cleared().empty());
    press(DIK_2, ctrl | alt);
    EXPECT_EQ(cleared(), (std::vector<int>{48, 49}));
    press(DIK_2, ctrl);
    press(DIK_3, ctrl);
    EXPECT_EQ(cleared(), (std::vector<int>{38, 39}));
    press(DIK_3, ctrl);
    press(DIK_4, ctrl);
    EXPECT_EQ(cleared(), (std::vector<int>{28, 29, 30, 31, 32, 33, 34, 35, 36, 37}));
    press(DIK_4, ctrl);  // twice leaves every flag as it was
    EXPECT_TRUE(cleared().empty());
    press(DIK_4, 0);     // no Ctrl
    press(DIK_5, ctrl);  // Ctrl+5 is not a display-flag key
    EXPECT_TRUE(cleared().empty());
    press(DIK_5, ctrl);
    input_device.event_type = InputDevice::KEY_UP;  // a release is not a press
    input_device.event_key = DIK_4;
    input_device.event_modifiers = ctrl;
    app.process_app_keys();
    EXPECT_TRUE(cleared().empty());
}

TEST_F(AppKeys, CtrlFiveToSevenToggleTheSceneSwitches) {
    const u16 ctrl = InputDevice::LEFT_CTRL;
    struct Case {
        i32 key;
        i32 kind10, sky, kind3;
    } cases[] = {
        {DIK_5, 0, 1, 1},                                                        // Ctrl+5: the first scene switch
        {DIK_6, 0, 0, 1},                                                        // Ctrl+6: the view-render switch
        {DIK_7, 0, 0, 0},                                                        // Ctrl+7: the second scene switch
        {DIK_5, 1, 0, 0}, {DIK_6, 1, 1, 0}, {DIK_7, 1, 1, 1}, {DIK_8, 1, 1, 1},  // Ctrl+8 is no key of the application
    };
    for (const Case& c : cases) {
        press(c.key, ctrl);
        EXPECT_EQ(owner_kind10_switch, c.kind10) << c.key;
        EXPECT_EQ(sky_switch, c.sky) << c.key;
        EXPECT_EQ(owner_kind3_switch, c.kind3) << c.key;
    }
    press(DIK_6, 0);  // without Ctrl nothing changes
    EXPECT_EQ(sky_switch, 1);
    EXPECT_TRUE(cleared().empty());
}

TEST_F(AppKeys, AltEnterFlipsAndSavesEvenWithoutAMatchingMode) {
    TempDir dir;
    std::strcpy(user_folder_path, (dir.path() + "/").c_str());
    video_config.width = 12345;  // no such display mode
    video_config.height = 3;
    video_config.windowed = 1;
    press(28, InputDevice::LEFT_ALT);
    EXPECT_EQ(video_config.windowed, 0);
    std::string saved = TempDir::read(dir.file("VCONFIG.DAT"));
    ASSERT_EQ(saved.size(), 29u);
    EXPECT_EQ(saved[28], 0);
    press(28, InputDevice::LEFT_ALT);
    EXPECT_EQ(video_config.windowed, 1);
    press(28, InputDevice::LEFT_ALT | InputDevice::LEFT_CTRL);  // refused with Ctrl held
    EXPECT_EQ(video_config.windowed, 1);
}

}  // namespace

namespace {

// What stops the tick's input on its way: a pop-up message that shows takes
// it all; a text box with the keyboard lets the view have it but not the
// game's own keys.
TEST_F(AppKeys, PopUpAndTextBoxFocusStopTheInput) {
    std::memset(object_display_flags, 1, sizeof(object_display_flags));
    hooks.calls.clear();
    popup_window.state |= PopUpWin::kShown;
    app.process_input();
    popup_window.state &= u8(~PopUpWin::kShown);
    EXPECT_TRUE(hooks.calls.empty());

    TextBox2D field;
    text_box_focus = &field;
    app.process_input();
    text_box_focus = nullptr;
    ASSERT_EQ(hooks.calls.size(), 1u);
    EXPECT_EQ(hooks.calls[0].rfind("input", 0), 0u);

    hooks.calls.clear();
    app.process_input();
    ASSERT_EQ(hooks.calls.size(), 2u);
    EXPECT_EQ(hooks.calls[1], "keys");
}

}  // namespace
