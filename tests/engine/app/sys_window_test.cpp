// The application object's window and its message rules.
#include <cstdlib>
#include <cstring>

#include "engine/app/entry.h"

#include "engine/app/sys_frame_regulator.h"
#include "engine/app/sys_link.h"
#include "sys_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

// Handles what is queued for the window and returns once nothing is left, without waiting.
// Injected window events need this before their effect on app can be checked; SendMessageA calls
// the window procedure directly and does not.
void pump(Sys& app) {
    MSG msg;
    while (PeekMessageA(&msg, app.window, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The rectangle starts zeroed, so a failed query gives a size of 0 by 0 instead of stray values.
RECT client_rect(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r;
}

class SysWindow : public SysFixture {
protected:
    // The desktop size has to be set before the window is created, because the centring is worked
    // out from it. Pumping at the end lets the messages of the creation take effect, so each test
    // starts from a settled state.
    void SetUp() override {
        SysFixture::SetUp();
        plat::set_headless_desktop(1920, 1080);
        ASSERT_EQ(app.create_window(), 1);
        ASSERT_NE(app.window, nullptr);
        pump(app);
    }
};

TEST_F(SysWindow, WindowIsCentredWithTitleAndActive) {
    char title[64] = {};
    GetWindowTextA(app.window, title, sizeof(title));
    EXPECT_STREQ(title, "Vantrello 2");
    RECT client = client_rect(app.window);
    EXPECT_EQ(client.right - client.left, 1024 + 500);
    EXPECT_EQ(client.bottom - client.top, 768);
    POINT origin{0, 0};
    ClientToScreen(app.window, &origin);
    // With a client area of 1524 by 768 the origin is expected at (198, 156).
    EXPECT_EQ(origin.x, (1920 - 1524) / 2);
    EXPECT_EQ(origin.y, (1080 - 768) / 2);
    EXPECT_EQ(app.active, 1);
    EXPECT_EQ(app.deactivated, 0);
}

TEST_F(SysWindow, CloseOnlyRequestsAndTheNextLogicStepQuits) {
    EXPECT_EQ(SendMessageA(app.window, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(app.close_requested, 1);
    EXPECT_TRUE(IsWindow(app.window));
    EXPECT_EQ(app.quit, 0);
    // WM_CLOSE leaves the window alive and only sets close_requested; it is this step that turns
    // the request into quit.
    app.process_frame();
    EXPECT_EQ(app.quit, 1);
}

TEST_F(SysWindow, SmallMessageAnswers) {
    EXPECT_EQ(SendMessageA(app.window, WM_SYSCOMMAND, SC_KEYMENU, 0), 1);
    EXPECT_EQ(SendMessageA(app.window, WM_INPUTLANGCHANGEREQUEST, 0, 0), 0);
    EXPECT_EQ(SendMessageA(app.window, WM_CUT, 0, 0), 0);  // no window handle
    EXPECT_EQ(SendMessageA(app.window, WM_COPY, reinterpret_cast<WPARAM>(app.window), 0), 1);
    // A known text goes in first, so that the length of 0 read below proves WM_CUT emptied the
    // clipboard and not that it was empty all along.
    ASSERT_TRUE(OpenClipboard(app.window));
    EXPECT_TRUE(plat::set_clipboard_text("kept"));
    CloseClipboard();
    EXPECT_EQ(SendMessageA(app.window, WM_CUT, reinterpret_cast<WPARAM>(app.window), 0), 1);
    char text[8];
    EXPECT_EQ(plat::clipboard_text(text, sizeof(text)), 0);  // emptied
    app.repaint = 0;
    SendMessageA(app.window, WM_PAINT, 0, 0);
    EXPECT_EQ(app.repaint, 1);
}

TEST_F(SysWindow, MonitorPowerMinimisesAndMinimisingPausesTheGame) {
    SendMessageA(app.window, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    pump(app);
    EXPECT_TRUE(IsIconic(app.window));
    EXPECT_EQ(app.active, 0);
    EXPECT_EQ(app.deactivated, 1);

    // Cleared by hand so that the 1 expected below can only come from the restore.
    app.repaint = 0;
    plat::inject_restore(app.window);
    pump(app);
    EXPECT_EQ(app.active, 1);
    EXPECT_EQ(app.deactivated, 0);
    EXPECT_EQ(app.repaint, 1);

    plat::inject_minimize(app.window);
    pump(app);
    EXPECT_EQ(app.active, 0);
    EXPECT_EQ(app.deactivated, 1);
}

TEST_F(SysWindow, FocusLossDeactivatesWindowedAndFullScreen) {
    // Windowed: activation is the application object's; the active byte
    // follows only the minimised state.
    plat::inject_focus(app.window, false);
    pump(app);
    EXPECT_EQ(app.active, 1);
    EXPECT_EQ(app.deactivated, 1);
    app.repaint = 0;
    plat::inject_focus(app.window, true);
    pump(app);
    EXPECT_EQ(app.deactivated, 0);
    EXPECT_EQ(app.repaint, 1);

    // Full screen: the base stores the state; size messages change nothing.
    app.set_windowed(false);
    SendMessageA(app.window, WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(app.active, 0);
    EXPECT_EQ(app.deactivated, 1);
    // Sent while active is 0: in windowed mode a restored size would make the game active again,
    // here it must stay 0.
    SendMessageA(app.window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    EXPECT_EQ(app.active, 0);
    SendMessageA(app.window, WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(app.active, 1);
    EXPECT_EQ(app.deactivated, 0);
}

// Checks the 4:3 rule on plain rectangles, without a window. A side or corner drag keeps the width
// and derives the height as (width - fw) * 3 / 4 + fh; a top or bottom drag keeps the height and
// derives the width as (height - fh) * 4 / 3 + fw. The side to be derived starts with an unrelated
// value such as 999 or 1, so a case passes only if it is really recomputed. Division drops the
// fraction: 601 * 4 / 3 gives 801.
TEST(SysKeepAspect, EdgesAndCorners) {
    // The two frame sizes differ so that mixing up width and height would change the results.
    const i32 fw = 10, fh = 30;
    struct Case {
        WPARAM edge;
        RECT in;
        RECT out;
    } cases[] = {
        // Right edge to a client width of 800: client height 600.
        {WMSZ_RIGHT, {100, 50, 100 + 10 + 800, 999}, {100, 50, 910, 50 + 30 + 600}},
        {WMSZ_LEFT, {0, 0, 10 + 640, 1}, {0, 0, 650, 30 + 480}},
        {WMSZ_BOTTOMRIGHT, {0, 0, 10 + 641, 1}, {0, 0, 651, 30 + 480}},  // 641 x 3 / 4 = 480
        {WMSZ_BOTTOMLEFT, {5, 5, 5 + 10 + 400, 1}, {5, 5, 415, 5 + 30 + 300}},
        // Top corners move the top edge instead.
        {WMSZ_TOPLEFT, {0, 7, 10 + 800, 1000}, {0, 1000 - 30 - 600, 810, 1000}},
        {WMSZ_TOPRIGHT, {0, 7, 10 + 801, 1000}, {0, 1000 - 30 - 600, 811, 1000}},
        // Bottom edge to a client height of 601: client width 801.
        {WMSZ_BOTTOM, {20, 0, 1, 30 + 601}, {20, 0, 20 + 10 + 801, 631}},
        {WMSZ_TOP, {0, 100, 1, 100 + 30 + 3}, {0, 100, 10 + 4, 133}},
        // A client narrower than the frame truncates towards zero.
        {WMSZ_RIGHT, {0, 0, 5, 0}, {0, 0, 5, 30 + (-5 * 3) / 4}},
        {9, {1, 2, 3, 4}, {1, 2, 3, 4}},  // not an edge
    };
    for (const Case& c : cases) {
        RECT r = c.in;
        sys_keep_aspect(c.edge, &r, fw, fh);
        EXPECT_EQ(r.left, c.out.left) << c.edge;
        EXPECT_EQ(r.top, c.out.top) << c.edge;
        EXPECT_EQ(r.right, c.out.right) << c.edge;
        EXPECT_EQ(r.bottom, c.out.bottom) << c.edge;
    }
}

TEST_F(SysWindow, DraggedWindowKeepsFourToThree) {
    // The height of 123 is overruled by the width: 800 * 3 / 4 = 600.
    plat::inject_user_resize(app.window, 800, 123);
    pump(app);
    RECT client = client_rect(app.window);
    EXPECT_EQ(client.right - client.left, 800);
    EXPECT_EQ(client.bottom - client.top, 600);
}

TEST_F(SysWindow, ShutdownReleasesTheGameWritesTheConfigurationAndPostsQuit) {
    TempDir dir;
    std::strcpy(user_folder_path, (dir.path() + "/").c_str());
    // Set by hand, because this fixture only creates the window and does not go through init.
    app.initialised = 1;
    app.shutdown();
    // The path is a global that outlives this test, so it is emptied as soon as the files are
    // written.
    user_folder_path[0] = 0;
    EXPECT_EQ(TempDir::read(dir.file("CONFIG.DAT")).size(), 216u);
    EXPECT_EQ(TempDir::read(dir.file("VCONFIG.DAT")).size(), 29u);
    EXPECT_EQ(app.window, nullptr);
    EXPECT_EQ(app.initialised, 0);
    EXPECT_EQ(app.quit, 1);
    EXPECT_EQ(app.destroying, 0);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"release_game"}));
    MSG msg;
    // GetMessageA answers 0 only for WM_QUIT. No window is given as a filter, since the window is
    // already gone and the quit message belongs to the thread.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
    app.shutdown();  // a second shutdown (the destructor's) finds nothing to do
    EXPECT_EQ(hooks.calls.size(), 1u);
}

TEST_F(SysWindow, TicksVariableEndsTheLoopByItself) {
    // The variable belongs to the whole process, so it is removed again right after the loop to
    // keep it from limiting later tests.
    setenv("VANTRELLO_TICKS", "5", 1);
    app.speed = 2;
    app.running = 1;
    u32 start = plat::time_ms();
    app.main_loop(0);
    unsetenv("VANTRELLO_TICKS");
    // Exactly five ticks ran; the loop ended after the fifth by itself.
    EXPECT_EQ(app.ticks_run, 5u);
    EXPECT_EQ(app.ticks_processed, 1 + 5);
    EXPECT_EQ(app.frames_drawn, 5);
    EXPECT_EQ(app.quit, 1);
    EXPECT_TRUE(IsWindow(app.window));
    // The first drawn frame's moment since the process started is noted,
    // with the processor time used by then.
    EXPECT_GT(app.first_frame_seconds, 0.0);
    EXPECT_GT(app.first_frame_cpu_seconds, 0.0);
    // Exactly one 2 ms tick interval of virtual time per tick; the first
    // tick measures from itself, so four intervals reach the game clock.
    EXPECT_EQ(plat::time_ms() - start, 5u * 2);
    // Four intervals of 2 ms at speed 2 add 16 ms to the game clock, which began at the loop's
    // starting time.
    EXPECT_EQ(app.game_time_ms, start + 4u * 2 * 2);
    EXPECT_FALSE(plat::cursor_visible());
}

TEST_F(SysWindow, RunEntersTheCityViewAndEndsTheLoadingScreen) {
    setenv("VANTRELLO_TICKS", "1", 1);
    app.run(0);
    unsetenv("VANTRELLO_TICKS");
    // Stops the test here if too few calls were recorded, since the next lines index the list
    // directly.
    ASSERT_GE(hooks.calls.size(), 3u);
    EXPECT_EQ(hooks.calls[0], "enter 3");
    EXPECT_EQ(hooks.calls[1], "end_loading");
    EXPECT_EQ(app.game_mode, GAME_MODE_CITY);
    EXPECT_EQ(app.speed, 1);
}

// Two application objects are in play: the fixture's app and the global sys. The link functions
// must follow sys, so app being in the city view makes no difference while sys is in another mode.
TEST_F(SysWindow, EngineLinkAnswers) {
    // Filled with nines so that an output left untouched would add up to 27 and not pass for the
    // expected zeros.
    float at[3] = {9, 9, 9};
    app.game_mode = GAME_MODE_CITY;
    sys.game_mode = GAME_MODE_PLACE;
    sys_link_camera_position(at);
    EXPECT_EQ(at[0] + at[1] + at[2], 0.0f);
    sys.game_mode = GAME_MODE_CITY;
    sys_link_camera_position(at);
    // The 3 is the last coordinate that RecordingHooks::camera_position hands out, which shows
    // that the city view passes the question on to the hooks.
    EXPECT_EQ(at[2], 3.0f);
    // Puts the shared global back to no mode, as it stays in place after this test.
    sys.game_mode = 0;
    EXPECT_EQ(sys_link_far_distance(), 25000000.0f);
    EXPECT_EQ(sys_link_model_hook("x", nullptr, nullptr), 0);
}

}  // namespace
