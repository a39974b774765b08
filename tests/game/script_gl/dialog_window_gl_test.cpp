// Campaign 1's script speaking over Paris on the GL backend: the whole
// sample data set, a new game, campaign 1 started, and the game's script run
// as the main loop runs it. The pictures (a line half typed, the line whole
// with its continue dots, and the choice under the mouse) go to
// VANTRELLO_IMAGE_DIR; what each probe must show comes from the DLGSYS
// pieces (data/src/pictures/play.txt) and the window's layout. The
// question is also answered as a player answers it: mouse items read by the
// shell's own tick steps. Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"
#include "engine/base/game_set.h"
#include "engine/base/misc.h"
#include "engine/device/surface.h"
#include "engine/device/texture_manager.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/flow/game_hooks.h"
#include "game/placeview/place_view.h"
#include "game/script/dialog_system.h"
#include "game/script/script_statement.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/select_campaign_panel.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "platform/clock.h"
#include "platform/dinput.h"
#include "platform/input_feed.h"
#include "tests/support/title_game_gl_fixture.h"
#include "tests/support/campaign_scenario.h"

namespace {

constexpr int W = 640, H = 480;
constexpr int kWarmUpFrames = 3;
constexpr u32 kTickMs = 25;
// The DLGSYS pieces' colours.
constexpr u32 kTitleBar = 0x1F2A3A, kParchment = 0xF6E7B0, kDots = 0x5A1E16, kSelectBar = 0xE8C060,
              kLightRed = 0xD03020, kLightYellow = 0xF0D040;

u32 rgb(u32 c) { return c & 0xFFFFFFu; }
bool near(u32 a, u32 b, int tolerance = 10) {
    for (int shift : {0, 8, 16}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -tolerance || d > tolerance) return false;
    }
    return true;
}
bool ink(u32 c) { return ((c >> 16) & 0xFF) < 90 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90; }

class DialogWindowGlTest : public TitleGameGlTest {
protected:
    void SetUp() override {
        TitleGameGlTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        saved_hooks = tick_hooks;
        tick_hooks = &game_hooks;
        for (const TextTable& t : text_tables) t.res->load(t.path);
        for (const FontSpec& f : font_specs) f.font->init(f.layout);
    }

    void TearDown() override {
        if (!on_gl) return;
        idle();
        sys.set_game_mode(GAME_MODE_NONE, false);
        game.game_type = game.scenario_number = 0;
        sys.speed = 1;
        sys.running = 1;
        sys.elapsed_ms = 0;
        for (const FontSpec& f : font_specs) f.font->free();
        for (const TextTable& t : text_tables) t.res->deinit();
        tick_hooks = saved_hooks;
        TitleGameGlTest::TearDown();
    }

    static void idle() {
        input_device.event_is_mouse = 0;
        input_device.event_type = 0;
        input_device.event_char = 0;
    }
    // A frame drawn as the main loop draws it, the line typing on by
    // `elapsed` milliseconds.
    static void draw(u32 elapsed) {
        sys.elapsed_ms = elapsed;
        game_hooks.draw_view(GAME_MODE_CITY);
        texture_manager.update_loads(true);
    }
    // A tick whose input is a left press at (x, y): the view's input step,
    // then the game's script.
    static void press(i32 x, i32 y) {
        input_device.x = x;
        input_device.y = y;
        input_device.event_is_mouse = 1;
        input_device.event_type = InputDevice::LEFT_PRESS;
        input_device.left_button.press_x = x;
        input_device.left_button.press_y = y;
        input_device.left_button.click_count = 1;
        game_hooks.view_input(GAME_MODE_CITY);
        game.script_step();
        idle();
    }
    // Ink pixels of the text area's rows, left and right of its middle.
    static void count_ink(const std::vector<u32>& px, const DialogEntry& e, int* left, int* right) {
        const int x1 = dialog_system.x + e.x, y1 = dialog_system.y + e.y;
        const int mid = x1 + e.width / 2;
        *left = *right = 0;
        for (int y = y1; y < y1 + e.height; ++y)
            for (int x = x1; x < x1 + e.width; ++x) (x < mid ? *left : *right) += ink(px[size_t(y) * W + x]);
    }

    // A new game of the title menu's world, put away for campaign 1's
    // scenario in Paris.
    void start_campaign_1() {
        misc.set_random_seed(2024);
        game.init();
        game.load_resources();
        game.new_game();
        load_progress.end();
        sys.set_game_mode(GAME_MODE_CITY, true);
        main_menu.hide();
        ASSERT_TRUE(begin_campaign_at(1, kParisScenarioTitle));
    }

    TickHooks* saved_hooks = nullptr;
};

TEST_F(DialogWindowGlTest, ParisSpeaksAndOffersItsChoice) {
    start_campaign_1();
    if (HasFatalFailure()) return;
    EXPECT_STREQ(game.script_name, "PARIS01.txt");

    // The script's first step opens the first line, not typed yet.
    game.script_step();
    ASSERT_NE(game.compiled_script, nullptr);
    EXPECT_STREQ(game.compiled_script->status.c_str(), "0 error(s), you're good to go!");
    DialogEntry* line = dialog_system.entry(1);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->text.c_str(), "Welcome to Paris! Odette's little bistro by the river is yours now.");
    for (int f = 0; f < kWarmUpFrames; ++f) draw(0);
    // Half of the 68 characters: 850 ms at 40 a second.
    draw(850);
    draw(0);
    EXPECT_FLOAT_EQ(line->typed, 34.0f);
    std::vector<u32> px = read_back_buffer(W, H, "dialog_half_typed");
    auto at = [&px](int x, int y) { return rgb(px[size_t(y) * W + x]); };
    const int x = dialog_system.x, y = dialog_system.y;
    const int right = x + dialog_system.width - 1, bottom = y + dialog_system.height - 1;
    EXPECT_EQ(y, H - DialogSystem::kCityViewRise);
    EXPECT_TRUE(near(at(x + 100, y + 16), kTitleBar)) << std::hex << at(x + 100, y + 16);
    EXPECT_TRUE(near(at(right - 40, bottom - 45), kParchment)) << std::hex << at(right - 40, bottom - 45);
    int half_left = 0, half_right = 0;
    count_ink(px, *line, &half_left, &half_right);
    EXPECT_GT(half_left, 40) << "the first half of the line";

    // A press shows the line whole; the next draw finishes it and shows
    // the continue dots.
    press(x + 100, y + 60);
    draw(0);
    draw(0);
    EXPECT_TRUE(line->finished);
    px = read_back_buffer(W, H, "dialog_whole_line");
    int whole_left = 0, whole_right = 0;
    count_ink(px, *line, &whole_left, &whole_right);
    EXPECT_GT(whole_left + whole_right, half_left + half_right + 40) << "the rest of the line";
    int dot_pixels = 0;
    for (int py = bottom - 35; py <= bottom - 20; ++py)
        for (int px_x = right - 60; px_x <= right - 25; ++px_x) dot_pixels += near(at(px_x, py), kDots);
    EXPECT_GE(dot_pixels, 20) << "the continue dots";

    // On to the choice: one press shows a line whole, the next ends it. The
    // presses land on the title bar, away from where choices are picked.
    DialogEntry* question = nullptr;
    for (int step = 0; step < 8 && !question; ++step) {
        press(x + 5, y + 5);
        draw(0);
        press(x + 5, y + 5);
        draw(0);
        DialogEntry* e = dialog_system.entry(1);
        if (e && e->choice_count()) question = e;
    }
    ASSERT_NE(question, nullptr);
    EXPECT_STREQ(question->text.c_str(), "What shall we cook first?");
    const DialogEntry* soup = question->choice(1);
    const DialogEntry* other = question->choice(2);
    input_device.x = x + soup->x + 10;
    input_device.y = y + soup->y + soup->height / 2;
    draw(0);
    draw(0);
    px = read_back_buffer(W, H, "dialog_choice_under_mouse");
    // The bar under the first choice, the red light beside it and the
    // yellow one beside the second.
    int bar = 0;
    for (int bx = x + soup->x + 60; bx < x + soup->x + soup->width - 10; ++bx)
        bar += near(at(bx, y + soup->y + soup->height), kSelectBar);
    EXPECT_GT(bar, 20) << "the selection bar";
    EXPECT_TRUE(near(at(x + soup->x - 15 + 5, y + soup->y + 2 + 5), kLightRed))
        << std::hex << at(x + soup->x - 10, y + soup->y + 7);
    EXPECT_TRUE(near(at(x + other->x - 15 + 5, y + other->y + 2 + 5), kLightYellow))
        << std::hex << at(x + other->x - 10, y + other->y + 7);

    // Picking it goes on to the answer (the window is cleared for it).
    press(input_device.x, input_device.y);
    i32 answer = 0;
    game.compiled_script->find_variable("answer")->value_bits(&answer);
    EXPECT_EQ(answer, 1);
    draw(0);
    ASSERT_NE(dialog_system.entry(1), nullptr);
    EXPECT_STREQ(dialog_system.entry(1)->text.c_str(), "Onion soup it is. Our guests will love it.");
}

// The live game's way from the first line to the answer: the mouse's items
// as the device reports them (relative motion, which the game's own cursor
// follows at the configured mouse speed, and the button), read by the
// shell's tick steps in their order: a frame drawn, the input read and
// offered to the views, then the game's step with its script.
int shell_window;

class ShellGlTest : public DialogWindowGlTest {
protected:
    void start_shell() {
        plat::reset_input();
        plat::use_virtual_clock(true);
        plat::set_virtual_time(now);
        saved_mouse_speed = game_config.mouse_speed;
        game_config.mouse_speed = 2;
        input_device.display_mode = &current_display_mode;
        input_device.init(nullptr, reinterpret_cast<HWND>(&shell_window));
        input_device.left = input_device.right = 0;
        input_device.x = W / 2;
        input_device.y = H / 2;
        shell_on = true;
    }
    void TearDown() override {
        if (shell_on) {
            input_device.deinit();
            input_device.display_mode = nullptr;
            game_config.mouse_speed = saved_mouse_speed;
            plat::reset_input();
            plat::use_virtual_clock(false);
        }
        DialogWindowGlTest::TearDown();
    }
    void tick() {
        now += kTickMs;
        plat::set_virtual_time(now);
        sys.elapsed_ms = kTickMs;
        sys.draw_frame();
        sys.update_input();
        sys.process_input();
        input_device.end_tick_deltas();
        sys.process_frame();
    }
    // The game's cursor goes twice as far as the mouse at mouse speed 2, so
    // half the distance takes it there (to within the odd pixel).
    void click_at(i32 x, i32 y) {
        plat::feed_mouse_motion((x - input_device.x) / 2, (y - input_device.y) / 2, now);
        tick();
        EXPECT_NEAR(input_device.x, x, 1);
        EXPECT_NEAR(input_device.y, y, 1);
        plat::feed_mouse_button(0, true, now);
        tick();
        plat::feed_mouse_button(0, false, now);
        tick();
        // Far enough apart that two clicks are never one double click.
        now += 1000;
    }

    u32 now = 300000;
    i8 saved_mouse_speed = 0;
    bool shell_on = false;
};

TEST_F(ShellGlTest, AClickOnAChoiceThroughTheShellsTicksAnswersTheQuestion) {
    start_campaign_1();
    if (HasFatalFailure()) return;
    start_shell();
    tick();
    const i32 x = dialog_system.x, y = dialog_system.y;
    DialogEntry* question = nullptr;
    for (int step = 0; step < 8 && !question; ++step) {
        click_at(x + 100, y + 10);
        DialogEntry* e = dialog_system.entry(1);
        if (e && e->choice_count()) question = e;
    }
    ASSERT_NE(question, nullptr) << "the lines before the question go by click by click";
    EXPECT_STREQ(question->text.c_str(), "What shall we cook first?");
    tick();
    const DialogEntry* other = question->choice(2);
    // The second choice's text, where the player sees it.
    click_at(x + other->x + 20, y + other->y + other->height / 2);
    i32 answer = 0;
    game.compiled_script->find_variable("answer")->value_bits(&answer);
    EXPECT_EQ(answer, 2);
    tick();
    ASSERT_NE(dialog_system.entry(1), nullptr);
    EXPECT_STREQ(dialog_system.entry(1)->text.c_str(), "Then let us surprise Paris!");
    read_back_buffer(W, H, "dialog_answered_through_the_shell");
}

// The player's first sight of campaign 1, reached as a player reaches it:
// New game and campaign 1 clicked on the title menu through the shell's
// ticks. The opening scene lays out its dining room (data/src/models/
// places.txt: brown planks) with its two cooks (man.txt: red shirt over
// blue trousers), and its first line types out in the window over them.
TEST_F(ShellGlTest, Campaign1sIntroShowsItsDiningRoomUnderItsFirstLine) {
    misc.set_random_seed(2024);
    game.init();
    game.load_resources();
    game.new_game();
    load_progress.end();
    sys.set_game_mode(GAME_MODE_CITY, true);
    start_shell();
    // A click above the menu ends the logo's drop, as a player's does.
    tick();
    if (main_menu.logo_phase != 0) click_at(W / 2, 4);
    ASSERT_EQ(main_menu.logo_phase, 0) << "the title menu's logo is down";
    i32 bx = 0, by = 0;
    MainMenu::button_position(MainMenu::NEW_GAME, W, H, &bx, &by);
    click_at(bx + 10, by + 10);
    ASSERT_TRUE(select_campaign_panel.visible);
    tick();
    const Button2D& campaign1 = select_campaign_panel.campaign1_button;
    click_at(campaign1.draw_rect[0] + 10, campaign1.draw_rect[1] + 10);
    ASSERT_EQ(sys.game_mode, GAME_MODE_PLACE);
    ASSERT_TRUE(place_view.is_intro());
    // The line types at 40 characters a second: two seconds show it whole.
    constexpr int kTypingTicks = 2000 / int(kTickMs);
    for (int t = 0; t < kTypingTicks; ++t) tick();
    ASSERT_EQ(sys.game_mode, GAME_MODE_PLACE) << "the line waits for the player";
    const DialogEntry* line = dialog_system.entry(1);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->text.c_str(), "Spring in Paris. A letter from Odette has found you at last.");
    sys.draw_frame();
    const std::vector<u32> px = read_back_buffer(W, H, "intro_first_line");
    auto at = [&px](int x, int y) { return rgb(px[size_t(y) * W + x]); };
    auto shown_at = [&](float x, float y, float z) {
        int sx = 0, sy = 0;
        float depth = 0;
        const D3DVECTOR p{x, y, z};
        EXPECT_TRUE(place_view.view->project_point(&p, &sx, &sy, &depth) && sx >= 0 && sx < W && sy >= 0 &&
                    sy < dialog_system.y)
            << "(" << x << "," << y << "," << z << ") shows at " << sx << "," << sy << ", not above the window";
        return at(std::clamp(sx, 0, W - 1), std::clamp(sy, 0, H - 1));
    };
    constexpr int kMargin = 40;
    auto red = [](u32 c) { return int((c >> 16) & 0xFF); };
    auto green = [](u32 c) { return int((c >> 8) & 0xFF); };
    auto blue = [](u32 c) { return int(c & 0xFF); };
    auto shirt = [&](u32 c) { return red(c) > green(c) + kMargin && red(c) > blue(c) + kMargin; };
    auto trousers = [&](u32 c) { return blue(c) > red(c) + kMargin && blue(c) > green(c) + kMargin; };
    auto planks = [&](u32 c) { return red(c) > green(c) && green(c) > blue(c) && red(c) < 200; };
    // The two cooks stand on cells (13, 10) and (18, 10); a cell is 16 wide.
    constexpr float kChest = 60, kThigh = 34, kCellY = 10 * 16 + 16;
    for (const float cx : {13 * 16 + 16.0f, 18 * 16 + 16.0f}) {
        EXPECT_TRUE(shirt(shown_at(cx, kCellY, kChest))) << cx << ": " << std::hex << shown_at(cx, kCellY, kChest);
        EXPECT_TRUE(trousers(shown_at(cx, kCellY, kThigh))) << cx << ": " << std::hex << shown_at(cx, kCellY, kThigh);
    }
    EXPECT_TRUE(planks(shown_at(264, 120, 0))) << "between and before them: " << std::hex << shown_at(264, 120, 0);
    // The window over the place: its parchment, and the whole line's dark
    // text on it, spread across the text area.
    const i32 x = dialog_system.x, y = dialog_system.y;
    EXPECT_EQ(y, H - DialogSystem::kPlaceViewRise);
    EXPECT_TRUE(near(at(x + dialog_system.width - 40, y + dialog_system.height - 45), kParchment))
        << std::hex << at(x + dialog_system.width - 40, y + dialog_system.height - 45);
    int left = 0, right = 0;
    count_ink(px, *line, &left, &right);
    EXPECT_GT(left, 40) << "the line's first half reads";
    EXPECT_GT(right, 40) << "the line's second half reads";
}

}  // namespace
