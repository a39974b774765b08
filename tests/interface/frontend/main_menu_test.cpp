// The title menu on the headless device at 1024 x 768 with the sample
// set's pictures: its layout, the logo's drop, its input (a click ends the
// drop; keys do nothing; Exit quits with the exit screen), the draw
// distance it puts aside and the textures it keeps after hiding.
#include "interface/frontend/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/base/async_file.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/plane.h"
#include "engine/ui2d/canvas.h"
#include "game/flow/game_hooks.h"
#include "interface/frontend/loading_progress.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/interface/frontend/title_data.h"
#include "tests/support/panel_draw_log.h"

namespace {

// The layout figures in these tests (380, 322, 129) follow from this preset's 1024 x 768, so
// another preset would change them all.
constexpr i32 kPreset1024 = 2;
constexpr i32 kEscape = 1;

// The menu, canvas, managers and system state are globals, so the fixture builds them for each
// test and puts back what the tests change. A test body starts with the menu open and the logo
// still dropping; tests that need the buttons to answer call finish_drop() first.
class MainMenuTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this one has to
        // stop by itself before it uses the device.
        if (HasFatalFailure()) return;
        write_title_data(tmp.path());
        input = new WidgetInput();
        select_display_mode(kPreset1024);
        game_config.texture_quality = 1;
        texture_directory.init();
        texture_manager.init();
        ASSERT_TRUE(canvas.recreate());
        load_title_pieces();
        // Aggregate initialisation goes by position: this order must match the members of Saved.
        // The two u32 times could be swapped without a compile error.
        saved = {sys.quit, sys.game_time_ms, sys.last_tick_time, game_config.draw_distance,
                 game_config.city_change_flag};
        sys.quit = 0;
        ASSERT_TRUE(Frame2D::open(&main_menu, 0, 0, 800, 600, 1, 1, 1));
    }

    // The title pieces and the loading screen give their textures back while the texture manager
    // still runs, so both releases come before its deinit(). Clearing the loading type and the
    // put-aside distance keeps an exit or a hide in one test from reaching the next.
    void TearDown() override {
        release_title_pieces();
        load_progress.release();
        load_progress.type = 0;
        main_menu.saved_draw_distance = 0;
        sys.quit = saved.quit;
        sys.game_time_ms = saved.game_time;
        sys.last_tick_time = saved.tick_time;
        game_config.draw_distance = saved.draw_distance;
        game_config.city_change_flag = saved.auto_draw;
        canvas.free();
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
        delete input;
        DeviceTest::TearDown();
    }

    // Draws every pass (marking the buttons drawn), then a click at (x, y):
    // press and release in two ticks through the title's input pass.
    void click(i32 x, i32 y) {
        for (i32 pass : {1, 2, 4}) Frame2D::disp(&main_menu, pass);
        // Only the drawn marks on the buttons matter here, so the geometry the three passes
        // gathered is thrown away.
        canvas.clear_batch();
        input->press(0, x, y);
        game_hooks.view_input(GAME_MODE_CITY);
        input->release(0, x, y);
        game_hooks.view_input(GAME_MODE_CITY);
        input->idle();
    }

    // Each tick is 61 ms of game time. The limit of 200 ticks, 12.2 seconds, keeps a drop that
    // never ends from hanging the test; the helper itself does not check that the logo came to
    // rest.
    void finish_drop() {
        for (i32 tick = 0; tick < 200 && main_menu.logo_phase != 0; ++tick) {
            sys.game_time_ms += 61;
            main_menu.process();
        }
    }

    struct Saved {
        u8 quit;
        u32 game_time, tick_time;
        i32 draw_distance;
        u8 auto_draw;
    } saved{};
    // Owned by the fixture. It stays null if SetUp stops early, and deleting null in TearDown does
    // nothing.
    WidgetInput* input = nullptr;
};

TEST_F(MainMenuTest, CommandsStackInTheMiddleOfTheScreen) {
    // mx = (1024 - 247) / 2 - 8 = 380, top = (768 - 124) / 2 = 322.
    for (i32 k = 0; k < MainMenu::kButtonCount; ++k) {
        const Button2D& b = main_menu.buttons[k];
        EXPECT_EQ(b.draw_rect[0], 380) << k;
        // With six commands the tops run from 403 in steps of 48 to 643.
        EXPECT_EQ(b.draw_rect[1], 322 + 81 + 48 * k) << k;
        // The right edge is inclusive: 380 to 609 covers 230 pixels.
        EXPECT_EQ(b.draw_rect[2], 380 + 229) << k;  // the 230-pixel face
    }
    EXPECT_EQ(main_menu.logo_drop, 129);  // 768 x 0.169, truncated
    EXPECT_TRUE(main_menu.visible);
    EXPECT_NE(main_menu.title_texture, nullptr);
    EXPECT_NE(main_menu.menu_texture, nullptr);
}

TEST_F(MainMenuTest, TheLogoDropsBouncesAndComesToRest) {
    // Changes of phase are counted, not phases: 1 to 2 is the first, 6 to 7 the sixth and 7 to
    // rest (0) the seventh.
    i32 phases_seen = 0, last_phase = main_menu.logo_phase;
    for (i32 tick = 0; tick < 200 && main_menu.logo_phase != 0; ++tick) {
        sys.game_time_ms += 61;
        main_menu.process();
        if (main_menu.logo_phase != last_phase) ++phases_seen;
        last_phase = main_menu.logo_phase;
        // While it moves the buttons are not drawn.
        Frame2D::disp(&main_menu, 1);
        canvas.clear_batch();
        // Drawing follows process() in the same tick, so in the tick that brings the logo to rest
        // the buttons may already be drawn; the check has to leave that one out.
        if (main_menu.logo_phase != 0) {
            ASSERT_EQ(main_menu.buttons[0].drawn, 0);
        }
    }
    EXPECT_EQ(main_menu.logo_phase, 0);
    EXPECT_EQ(phases_seen, 7);  // 1 fall, 2 rise, ..., 7 fall, then rest
    EXPECT_FLOAT_EQ(main_menu.logo_offset, 129.0f);

    // A paused game (no game time) holds the drop.
    main_menu.load_pictures();
    main_menu.process();
    main_menu.process();
    EXPECT_EQ(main_menu.logo_phase, 1);
    EXPECT_FLOAT_EQ(main_menu.logo_offset, 0.0f);
}

// The menu's pictures are put again from the stretch the last frame left
// while nothing they come from changes. The mouse onto a button changes its
// face: that frame and the next (put again) show the face under the mouse,
// and the mouse away gives back the first frame's pictures; the buttons go
// on marking themselves drawn.
TEST_F(MainMenuTest, TheKeptPicturesFollowTheMouseOverTheButtons) {
    finish_drop();
    // Flattens one frame into bytes that can be compared: the vertices at 24 bytes each, the
    // material index of each triangle, then the texture pointer of each material. The pointers are
    // there so that a changed texture shows even where the geometry is the same.
    auto frame = [&] {
        canvas.clear_batch();
        // Cleared before each draw, so that a mark of 1 afterwards was set by this very frame,
        // also when its pictures were only put again.
        for (Button2D& b : main_menu.buttons) b.drawn = 0;
        Frame2D::disp(&main_menu, 1);
        Plane* plane = canvas.batch();
        const u8* v = static_cast<const u8*>(plane->get_vertices(nullptr));
        std::vector<u8> out(v, v + size_t(plane->vertex_count) * 24);
        out.insert(out.end(), reinterpret_cast<const u8*>(plane->triangle_materials),
                   reinterpret_cast<const u8*>(plane->triangle_materials + plane->triangle_count));
        for (i32 m = 0; m < plane->material_count; ++m) {
            const auto* t = reinterpret_cast<const u8*>(&plane->materials[m].textures[0]);
            out.insert(out.end(), t, t + sizeof(void*));
        }
        return out;
    };
    input->mouse(5, 5);
    const std::vector<u8> idle = frame();
    // 32 pictures of four 24-byte vertices are 3072 bytes; the material indices and texture
    // pointers come on top, hence strictly greater.
    ASSERT_GT(idle.size(), size_t(32 * 4 * 24)) << "the logo and six commands of five pictures each";
    EXPECT_EQ(frame(), idle);
    EXPECT_EQ(main_menu.buttons[MainMenu::LOAD].drawn, 1);

    i32 x, y;
    MainMenu::button_position(MainMenu::LOAD, 1024, 768, &x, &y);
    input->mouse(x + 100, y + 20);
    const std::vector<u8> over = frame();
    EXPECT_NE(over, idle) << "the face under the mouse";
    EXPECT_EQ(frame(), over);
    EXPECT_EQ(main_menu.buttons[MainMenu::LOAD].drawn, 1);
    input->mouse(5, 5);
    EXPECT_EQ(frame(), idle);
}

// A draw log (the input scripts' view of the screen) is told of a frame
// put again what it was told of the frame drawn afresh.
TEST_F(MainMenuTest, TheDrawLogSeesTheKeptPicturesAsDrawn) {
    finish_drop();
    input->mouse(5, 5);
    PanelDrawLog log;
    auto frame = [&] {
        log.clear();
        canvas.clear_batch();
        Frame2D::disp(&main_menu, 1);
        return log.describe();
    };
    // Nothing has been drawn since the menu opened, so this first call draws afresh and the next
    // one takes the kept pictures.
    const std::string fresh = frame();
    EXPECT_EQ(frame(), fresh);
    EXPECT_NE(log.drew_picture(main_menu.pictures, "loadF"), nullptr);
    EXPECT_EQ(log.count(PanelDrawLog::BUTTON), MainMenu::kButtonCount);
    EXPECT_EQ(log.count(PanelDrawLog::PICTURE), 2 + 5 * MainMenu::kButtonCount) << log.describe();
}

// The click lands on Exit without finish_drop() before it. The same click quits once the logo
// rests, so an unchanged sys.quit shows that the drop swallowed it, and the offset jumps straight
// to its final 129.
TEST_F(MainMenuTest, AClickWhileTheLogoMovesOnlyEndsTheDrop) {
    i32 x, y;
    MainMenu::button_position(MainMenu::EXIT, 1024, 768, &x, &y);
    click(x + 100, y + 19);
    EXPECT_EQ(main_menu.logo_phase, 0);
    EXPECT_FLOAT_EQ(main_menu.logo_offset, 129.0f);
    EXPECT_EQ(sys.quit, 0);
    EXPECT_TRUE(main_menu.visible);
}

TEST_F(MainMenuTest, KeysDoNothingAtTheTitle) {
    // With the logo at rest the menu takes commands, so a key without effect cannot be put down to
    // the drop.
    finish_drop();
    input->key(kEscape);
    game_hooks.view_input(GAME_MODE_CITY);
    input->key_up();
    EXPECT_EQ(sys.quit, 0);
    EXPECT_TRUE(main_menu.visible);
    EXPECT_EQ(load_progress.type, 0);
}

TEST_F(MainMenuTest, ExitQuitsBehindTheExitScreenAndGivesTheDrawDistanceBack) {
    game_config.draw_distance = 9000;
    game_config.city_change_flag = 1;
    // Must come before the two assignments below: it keeps 9000 and 1, which leaving the title has
    // to bring back over 16385 and 0.
    main_menu.put_aside_draw_distance();
    game_config.draw_distance = 16385;
    game_config.city_change_flag = 0;
    finish_drop();
    // finish_drop() moves only the game time, so this tick time is still in place when the click
    // hides the menu, and becomes hidden_at.
    sys.last_tick_time = 50000;

    i32 x, y;
    MainMenu::button_position(MainMenu::EXIT, 1024, 768, &x, &y);
    click(x + 100, y + 19);
    EXPECT_EQ(sys.quit, 1);
    EXPECT_EQ(load_progress.type, LOADING_TYPE_QUIT);
    EXPECT_FALSE(main_menu.visible);
    EXPECT_EQ(main_menu.hidden_at, 50000u);
    EXPECT_EQ(game_config.draw_distance, 9000);
    EXPECT_EQ(game_config.city_change_flag, 1);
}

TEST_F(MainMenuTest, HiddenTexturesStayTenSecondsThenGo) {
    game_config.draw_distance = 7000;
    sys.last_tick_time = 1000;
    main_menu.hide();
    EXPECT_EQ(game_config.draw_distance, 7000);  // nothing was put aside
    // The limit is exclusive: at exactly 10000 ms after hiding the textures are still held, and
    // one millisecond later they go and hidden_at returns to 0.
    sys.last_tick_time = 1000 + 10000;
    main_menu.process();
    EXPECT_NE(main_menu.menu_texture, nullptr);
    sys.last_tick_time = 1000 + 10001;
    main_menu.process();
    EXPECT_EQ(main_menu.menu_texture, nullptr);
    EXPECT_EQ(main_menu.title_texture, nullptr);
    EXPECT_EQ(main_menu.hidden_at, 0u);
    // The textures were released above, so they are loaded again before the menu is shown.
    main_menu.load_pictures();
    main_menu.show();
    EXPECT_NE(main_menu.menu_texture, nullptr);
}

// The first %s takes the text and %% becomes a single percent sign; other sequences, a second %s
// and a lone trailing % are copied as they stand.
TEST(MainMenuVersionLine, TableTextsFillOnlyTheirTextPlaceholder) {
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"Version %s", "Version 1.11"},
        {"%s", "1.11"},
        {"Version %d %n %x", "Version %d %n %x"},  // never read as numbers or written through
        {"%s and %s", "1.11 and %s"},              // one argument: the second stays text
        {"100%% v%s", "100% v1.11"},
        {"trailing %", "trailing %"},
    };
    for (const Case& c : cases) {
        char out[64];
        format_with_text(out, sizeof out, c.format, MAIN_MENU_VERSION);
        EXPECT_STREQ(out, c.expected) << c.format;
    }
    // Six bytes hold five characters and the terminator, so the text is cut to "Versi" and still
    // ends properly.
    char small[6];
    format_with_text(small, sizeof small, "Version %s", MAIN_MENU_VERSION);
    EXPECT_STREQ(small, "Versi");
}

TEST(TitleCamera, TurnsATenthOfARadianPerSecondOfGameTime) {
    struct Case {
        const char* what;
        i32 type;
        u32 elapsed_ms;
        i32 speed;
        float heading_before, heading_after;
    };
    const Case cases[] = {
        {"one second at speed 1", 1, 1000, 1, 0.5f, 0.4f},
        {"half a second at speed 2", 2, 500, 2, 0.5f, 0.4f},
        {"paused", 3, 1000, 0, 0.5f, 0.5f},
        {"no city turns while paused", 0, 1000, 0, 0.5f, 0.4f},
        {"past -3.14259 wraps to 3.14259", 1, 100, 1, -3.14f, 3.14259f},
        {"at -3.14259 stays", 1, 0, 1, -3.14259f, -3.14259f},
    };
    for (const Case& c : cases) {
        CameraParams camera{};
        camera.heading = c.heading_before;
        // Height and roll get values of their own so that the exact comparisons below show the
        // step leaves them alone.
        camera.target.z = 7.0f;
        camera.roll = 0.25f;
        title_camera_step(&camera, c.type, c.elapsed_ms, c.speed);
        EXPECT_NEAR(camera.heading, c.heading_after, 1e-5f) << c.what;
        EXPECT_EQ(camera.target.z, 7.0f) << c.what;
        EXPECT_EQ(camera.roll, 0.25f) << c.what;
    }
}

TEST(TitleCamera, EachTitleCityHasItsPlacement) {
    struct Case {
        const char* city;
        float x, y, pitch, distance;
    };
    const Case cases[] = {
        {"MainMenu1", 4300.0f, 4900.0f, 0.8f, 4500.0f},
        {"MainMenu2", 5100.0f, 5100.0f, 0.8f, 3500.0f},
        {"MainMenu3", 5300.0f, 4300.0f, 0.7f, 3500.0f},
        {"MainMenu7", 5300.0f, 4300.0f, 0.7f, 3500.0f},  // above 3 counts as 3
        {"MainMenu", 4300.0f, 4900.0f, 0.8f, 4500.0f},   // below 1 counts as 1
        {"Paris", 4300.0f, 4900.0f, 0.8f, 4500.0f},
    };
    for (const Case& c : cases) {
        CameraParams camera{};
        // No time passes, so the placement has to come from the step itself, not from turning; the
        // camera starts zeroed, so none of the expected values can be left over.
        title_camera_step(&camera, title_camera_type(c.city), 0, 1);
        EXPECT_EQ(camera.target.x, c.x) << c.city;
        EXPECT_EQ(camera.target.y, c.y) << c.city;
        EXPECT_FLOAT_EQ(camera.pitch, c.pitch) << c.city;
        EXPECT_EQ(camera.distance, c.distance) << c.city;
    }
}

}  // namespace
