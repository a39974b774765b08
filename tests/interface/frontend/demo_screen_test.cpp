// The demo screen's pages, buttons and drawing on the headless device, with
// its button faces in a bitmap set of our own and slides written here.
#include "interface/frontend/demo_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/base/async_file.h"
#include "engine/base/mem.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/plane.h"
#include "engine/scene/view.h"
#include "game/cityview/city_view.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tools/datagen/texture_writer.h"
#include "tests/engine/ui2d/canvas_batch.h"
#include "tests/interface/frontend/demo_faces.h"
#include "interface/frontend/main_menu.h"

namespace {

// Each test gets a fresh DemoScreen that has been through init() but is still closed, so a test
// that needs pages calls open_screen first. The screen also changes state outside itself
// (sys.running, sys.quit, city_view, main_menu). The fixture puts back the two sys flags; a test
// that touches the others tidies them up itself.
class DemoScreenTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        input = new WidgetInput();  // also selects the 640 x 480 mode
        game_config.texture_quality = 1;
        // 256 x 64 holds the whole face layout: three faces of 80 make 240 across, two rows of 32
        // make 64 down.
        tmp.write("TEXTURE/INTERFACE/DEMO.TGA",
                  datagen::tga_file(datagen::solid_image(256, 64, 0xFF3A7D44u), 32, true));
        // Only pages 0, 1 and 6 get a slide. The drawing test relies on page 3 having none.
        for (const char* slide : {"demo0", "demo1", "demo6"})
            tmp.write(std::string("TEXTURE/INTERFACE/") + slide + ".TGA",
                      datagen::tga_file(datagen::solid_image(1024, 768, 0xFF204060u), 32, true));
        texture_directory.init();
        texture_manager.init();
        ASSERT_TRUE(canvas.recreate());
        fill_demo_faces(&demo_screen_res);
        saved_running = sys.running;
        saved_quit = sys.quit;
        // Starts as running, so that both the pause on opening and the return to 1 on closing show
        // as changes.
        sys.running = 1;
        screen = new DemoScreen();
        screen->init();
    }

    void TearDown() override {
        // The screen goes first, while the canvas, textures and button faces set up before it
        // still exist.
        delete screen;
        sys.running = saved_running;
        sys.quit = saved_quit;
        demo_screen_res.free();
        canvas.free();
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
        delete input;
        DeviceTest::TearDown();
    }

    // Draws the screen (which marks the buttons drawn) and then clicks at
    // (x, y): the press and the release in two ticks.
    i32 click(i32 x, i32 y) {
        screen->disp(0);
        // Drops the quads of that draw, so they don't pile up in the batch over a series of
        // clicks.
        canvas.clear_batch();
        input->press(0, x, y);
        i32 used = screen->detect(0);
        input->release(0, x, y);
        // The result is 1 if either tick took the input, and 0 only if both left it alone.
        used |= screen->detect(0);
        input->idle();
        return used;
    }

    // Next sits at x = (640 - 1) / 2 - 82 = 237, Quit at 355; both at y = 429.
    static constexpr i32 kNextX = 237 + 40, kQuitX = 355 + 40, kButtonY = 429 + 16;

    WidgetInput* input = nullptr;
    DemoScreen* screen = nullptr;
    u8 saved_running = 0, saved_quit = 0;
};

TEST_F(DemoScreenTest, ButtonsArePlacedFromTheScreenSizeWithTheirTips) {
    EXPECT_EQ(screen->next_button.draw_rect[0], 237);
    EXPECT_EQ(screen->next_button.draw_rect[1], 429);
    EXPECT_EQ(screen->next_button.draw_rect[2], 237 + 79);
    EXPECT_EQ(screen->quit_button.draw_rect[0], 355);
    EXPECT_STREQ(screen->next_button.help_title, "Next");
    EXPECT_STREQ(screen->next_button.help_text, "Advance to the next screen.");
    EXPECT_STREQ(screen->quit_button.help_title, "Quit");
    EXPECT_STREQ(screen->quit_button.help_text, "Quit the game now.");
    ASSERT_NE(screen->saved_camera, nullptr);
}

// Even with the consume flag set, a closed screen returns 0; an open one returns 1 for the same
// flag.
TEST_F(DemoScreenTest, ClosedScreenDrawsAndTakesNothing) {
    screen->disp(0);
    EXPECT_TRUE(canvas_quads().empty());
    input->press(0, 10, 10);
    EXPECT_EQ(screen->detect(1), 0);
}

TEST_F(DemoScreenTest, PagesAdvanceToTheLastWhereOnlyQuitWorks) {
    screen->open_screen(0);
    EXPECT_EQ(sys.running, 0);  // the game pauses behind the slides
    EXPECT_EQ(screen->page, 0);
    // The point lies outside both buttons, and the page turns on the press alone, with no release.
    input->press(0, 5, 5);  // any press leaves the title page
    EXPECT_EQ(screen->detect(0), 1);
    EXPECT_EQ(screen->page, 1);
    for (int page = 2; page <= 6; ++page) {
        EXPECT_EQ(click(kNextX, kButtonY), 1);
        EXPECT_EQ(screen->page, page);
    }
    EXPECT_EQ(click(kNextX, kButtonY), 0);  // no Next on the last page
    EXPECT_EQ(screen->page, 6);
    // Cleared first, so that the 1 checked below can only come from closing the screen.
    main_menu.visible = 0;
    EXPECT_EQ(click(kQuitX, kButtonY), 1);
    EXPECT_EQ(screen->open, 0);  // mode 0: Quit closes
    EXPECT_EQ(sys.running, 1);
    EXPECT_EQ(sys.quit, saved_quit);
    // The title menu comes back with its logo dropping again.
    EXPECT_EQ(main_menu.visible, 1);
    EXPECT_EQ(main_menu.logo_phase, 1);
    // The menu is a global that outlives this test, so what its return built is released here,
    // before TearDown takes the canvas and textures down.
    main_menu.deinit();
    main_menu.visible = 0;
}

TEST_F(DemoScreenTest, QuitInModeOneEndsTheGame) {
    screen->open_screen(1);
    // Quit isn't drawn on the title page, so the test has to move on to page 1 before it can click
    // it.
    input->press(0, 5, 5);
    screen->detect(0);
    EXPECT_EQ(click(kQuitX, kButtonY), 1);
    EXPECT_EQ(sys.quit, 1);
    EXPECT_EQ(screen->open, 1);
}

TEST_F(DemoScreenTest, ConsumeFlagCountsTheInputAsUsed) {
    screen->open_screen(0);
    input->idle();
    EXPECT_EQ(screen->detect(0), 0);
    // The flag changes only the return value: with no press the title page stays.
    EXPECT_EQ(screen->detect(1), 1);
    EXPECT_EQ(screen->page, 0);
}

TEST_F(DemoScreenTest, DrawingShowsTheSlideTheBandAndTheButtonsOfThePage) {
    screen->open_screen(0);
    screen->disp(0);  // title page: the slide alone
    std::vector<CanvasQuad> q = canvas_quads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].left, 0);
    EXPECT_EQ(q[0].top, 0);
    // Edges are inclusive, so 0 to 639 and 0 to 479 cover the full 640 x 480, whatever the slide's
    // own 1024 x 768.
    EXPECT_EQ(q[0].right, 639);
    EXPECT_EQ(q[0].bottom, 479);
    EXPECT_EQ(q[0].colour, 0xFFFFFFFFu);

    canvas.clear_batch();
    // Setting the page directly skips the clicks; disp goes by this field alone to choose what it
    // draws.
    screen->page = 1;
    screen->disp(0);  // slide, band, Next, Quit
    q = canvas_quads();
    ASSERT_EQ(q.size(), 4u);
    // The band is the bottom 65 rows, 415 to 479, and the buttons at y = 429 lie inside it.
    EXPECT_EQ(q[1].top, 480 - 65);
    EXPECT_EQ(q[1].bottom, 479);
    EXPECT_EQ(q[1].colour, 0xA0000000u);
    EXPECT_EQ(q[2].left, 237);
    EXPECT_EQ(q[3].left, 355);

    canvas.clear_batch();
    screen->page = 3;  // no "demo3" texture: band and buttons only
    screen->disp(0);
    EXPECT_EQ(canvas_quads().size(), 3u);

    canvas.clear_batch();
    screen->page = 6;
    screen->disp(0);  // the last page has Quit alone
    q = canvas_quads();
    // Slide, band and Quit: with Next gone, Quit moves up from index 3 to index 2.
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[2].left, 355);
}

TEST_F(DemoScreenTest, DeinitFreesTheCameraBlockAndButtons) {
    screen->deinit();
    EXPECT_EQ(screen->saved_camera, nullptr);
    EXPECT_EQ(screen->next_button.created, 0);
    EXPECT_EQ(screen->quit_button.created, 0);
    screen->init();  // and it builds again, as after a display-mode change
    EXPECT_NE(screen->saved_camera, nullptr);
    EXPECT_EQ(screen->next_button.created, 1);
}

TEST_F(DemoScreenTest, TheCityViewLooksAtNothingAndTakesNoInputBehindTheSlides) {
    View view;
    view.reset();
    view.init();
    CameraParams camera;
    camera.init();
    // Target height, distance and heading all differ from the values checked while the slides are
    // up (0 against -1000, 2500 against 10, 0.7 against 0), so a camera that was never moved or
    // never restored would fail.
    camera.target = D3DVECTOR{1200.0f, 800.0f, 0.0f};
    camera.distance = 2500.0f;
    camera.heading = 0.7f;
    view.set_camera(&camera);
    city_view.view = &view;
    city_view.input_enabled = 1;

    screen->open_screen(0);
    EXPECT_EQ(city_view.input_enabled, 0);
    EXPECT_EQ(view.camera.target.z, -1000.0f);
    EXPECT_EQ(view.camera.distance, 10.0f);
    EXPECT_EQ(view.camera.heading, 0.0f);
    screen->close_screen();
    EXPECT_EQ(city_view.input_enabled, 1);
    // Compares the whole block byte for byte, so fields not named here must come back too.
    EXPECT_EQ(std::memcmp(&view.camera, &camera, sizeof(CameraParams)), 0);

    // The view is a local of this test; the global must let go of it before it is freed and goes
    // out of scope.
    city_view.view = nullptr;
    view.free();
}

}  // namespace
