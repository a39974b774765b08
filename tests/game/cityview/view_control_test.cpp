/*
 * Feeds scripted mouse and keyboard input and checks the camera that view_scroll, view_zoom and
 * view_rotate then ask for. The fed items pass through input_device, which tick() polls and
 * drains, before a test calls the view function. The outcome is read from the view's CamMan: `to`
 * holds the wanted camera and `progress` shows whether a move was started. Nothing here runs that
 * move, so the view's own camera keeps its start pose and a second step is measured from there
 * again. Time is a virtual clock that later() moves on, and the step sizes come from kTable.
 */
#include "game/cityview/view_control.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/input_device.h"
#include "engine/device/display_mode.h"
#include "engine/scene/view.h"
#include "game/cityview/base_view.h"
#include "game/cityview/cam_man.h"
#include "game/res/game_play.h"
#include "platform/clock.h"
#include "platform/input_feed.h"

namespace {

// SDL scancodes of the modifier and arrow keys the scripts press.
constexpr int SC_LEFT = 80, SC_LCTRL = 224, SC_LSHIFT = 225, SC_LALT = 226, SC_RALT = 230;
constexpr int kLeftButton = 0, kRightButton = 1;
constexpr float kHalfTurn = 3.14159265f;

// The first value of each pair applies with a floor shown, the second outdoors.
const char kTable[] =
    "{MOUSEVAR}\n"
    "[moveTime]300\n"
    "[decelPer]0.5\n"
    "[sc-lr-mf]0.01/0.02\n"
    "[sc-ed-mf]0.05/0.1\n"
    "[sc-lr-mt]0/0\n"
    "[sc-ed-mt]0/0\n"
    "[sc-lr-ap]0/0\n"
    "[sc-ed-ap]0.5/0.5\n"
    "[sc-lr-dp]1/1\n"
    "[sc-ed-dp]1/1\n"
    "[zm-mw-mf]0.5/2\n"
    "[zm-sd-mf]3/4\n"
    "[rt-xh-mf]0.005/0.01\n"
    "[rt-yv-mf]0.002/0.003\n"
    "~";

// Only its address matters: cast to HWND, it gives the input device a window handle that is not
// null.
int control_window;

// A 3D view with no scene whose clamp only counts its calls; `indoors`
// makes it show a floor.
class TestView : public BaseView {
public:
    TestView() {
        // malloc runs no constructor, so the bytes are indeterminate until reset() and init() have
        // run. The destructor has to match: view->free() and std::free for this block, delete for
        // the CamMan.
        view = static_cast<View*>(std::malloc(sizeof(View)));
        view->reset();
        view->init();
        view->set_viewport(nullptr, nullptr, 0, 0, 639, 479);
        cam_man = new CamMan();
        cam_man->init();
    }
    ~TestView() override {
        cam_man->deinit();
        delete cam_man;
        view->free();
        std::free(view);
    }
    Scene* scene() override { return nullptr; }
    // The view's own address serves merely as a pointer that is not null; it is no floor object
    // and must not be read as one.
    void* floor() override { return indoors ? this : nullptr; }
    // The parameters stay as they are, so the tests can expect plain sums such as 1000 - 100. The
    // count tells whether a step got as far as the clamp.
    void clamp_camera(CameraParams*) override { ++clamps; }
    SceneGroup* room_group(i16) override { return nullptr; }

    bool indoors = false;
    int clamps = 0;
};

class ViewControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::reset_input();
        plat::use_virtual_clock(true);
        plat::set_virtual_time(now);
        game_play_res.free();
        // The length leaves out the string's terminating zero, so the text ends with the `~`.
        game_play_res.parse_text(kTable, i32(sizeof(kTable) - 1));
        reset_view_control_constants();
        saved_speed = game_config.camera_speed;
        game_config.camera_speed = 5;  // steps at their plain size
        game_config.mouse_speed = 1;
        saved_mode = current_display_mode;
        current_display_mode = *get_display_mode(0);  // 640 x 480
        input_device.display_mode = &current_display_mode;
        input_device.init(nullptr, reinterpret_cast<HWND>(&control_window));
        // The device object outlives each test: no button or key is down.
        input_device.left = input_device.right = 0;
        input_device.arrows = 0;
        input_device.reset_modifiers();
        input_device.x = 320;
        input_device.y = 240;
        // This global outlives a test. 0 stands for no scroll under way, so the first view_scroll
        // is a first step and not the continuation of an older one.
        scroll_start_time = 0;
        CameraParams start;
        start.init();
        start.target = D3DVECTOR{1000.0f, 1000.0f, 0.0f};
        start.heading = kHalfTurn;  // screen right is +y, screen down is +x
        start.pitch = 0.5f;
        start.distance = 1000.0f;
        view.view->set_camera(&start);
        // Exactly 1 stands for no move under way; moved() depends on this value being set after
        // the start camera.
        view.cam_man->progress = 1.0f;
        view.cam_man->to = CameraParams{};
        view.clamps = 0;
        view.indoors = false;
    }
    void TearDown() override {
        input_device.deinit();
        input_device.display_mode = nullptr;
        current_display_mode = saved_mode;
        game_config.camera_speed = saved_speed;
        game_play_res.free();
        plat::reset_input();
        plat::use_virtual_clock(false);
    }

    // Sends the scripted items to the device and reads them in, as a tick does.
    void tick(const std::vector<void (*)(unsigned)>& items = {}) {
        for (auto item : items) item(now);
        input_device.poll();
        // The events are dropped: the view functions get no event passed in, so the queue only has
        // to be emptied.
        while (input_device.next_event()) {
        }
    }
    // The feed takes relative motion, so the difference from the device's present position is
    // sent: from (320, 240) to (0, 0) that is -320, -240.
    void move_cursor_to(int x, int y) {
        plat::feed_mouse_motion(x - input_device.x, y - input_device.y, now);
        tick();
    }
    void key(int scancode, bool down) {
        plat::feed_key(scancode, down, now);
        tick();
    }
    void button(int which, bool down) {
        plat::feed_mouse_button(which, down, now);
        tick();
    }
    void later(u32 ms) {
        now += ms;
        plat::set_virtual_time(now);
        input_device.end_tick_deltas();
    }
    const CameraParams& wanted() const { return view.cam_man->to; }
    // The exact comparison works because SetUp() stores 1.0f itself; no arithmetic comes between.
    bool moved() const { return view.cam_man->progress != 1.0f; }

    // Must not be 0, or a scroll begun at this time could not be told from scroll_start_time's
    // value for no scroll.
    u32 now = 200000;
    i8 saved_speed = 0;
    DisplayMode saved_mode{};
    TestView view;
};

// With the heading at a half turn, screen left is -y and screen up is -x. Each axis gets the full
// edge step; the diagonal is not shortened.
TEST_F(ViewControlTest, TheCursorInAScreenCornerScrollsDiagonally) {
    move_cursor_to(0, 0);
    view_scroll(&view, false);
    ASSERT_TRUE(moved());
    // Edge speed outdoors: 1000 (distance) x 0.1, left and up at once.
    EXPECT_NEAR(wanted().target.x, 1000.0f - 100.0f, 0.01f);
    EXPECT_NEAR(wanted().target.y, 1000.0f - 100.0f, 0.01f);
    EXPECT_EQ(view.clamps, 1);
    // The duration and the deceleration are moveTime and decelPer from kTable.
    EXPECT_EQ(view.cam_man->duration, 300);
    EXPECT_FLOAT_EQ(view.cam_man->decelerate, 0.5f);
    EXPECT_EQ(scroll_start_time, now);
}

TEST_F(ViewControlTest, EdgesAndArrowKeysScrollByTheirDirection) {
    struct Case {
        int x, y;
        int arrow;  // scancode or 0
        bool no_keys;
        float dx, dy;  // expected target change
    } cases[] = {
        {638, 240, 0, false, 0.0f, 100.0f},  // width - 2 already scrolls right
        {637, 240, 0, false, 0.0f, 0.0f},
        {320, 478, 0, false, 100.0f, 0.0f},
        {320, 240, SC_LEFT, false, 0.0f, -100.0f},
        {320, 240, SC_LEFT, true, 0.0f, 0.0f},  // a text field holds the keys
    };
    for (const Case& c : cases) {
        SetUp();
        move_cursor_to(c.x, c.y);
        if (c.arrow) key(c.arrow, true);
        view_scroll(&view, c.no_keys);
        // A pair of zeros expects no step at all, not a step of size zero: the CamMan is left
        // alone and no scroll start is noted.
        if (c.dx == 0.0f && c.dy == 0.0f) {
            EXPECT_FALSE(moved()) << c.x << "," << c.y;
            EXPECT_EQ(scroll_start_time, 0u);
        } else {
            EXPECT_NEAR(wanted().target.x - 1000.0f, c.dx, 0.01f) << c.x << "," << c.y;
            EXPECT_NEAR(wanted().target.y - 1000.0f, c.dy, 0.01f) << c.x << "," << c.y;
        }
        if (c.arrow) key(c.arrow, false);
        TearDown();
    }
}

TEST_F(ViewControlTest, AScrollSpeedsUpWithTheTimeItHasLasted) {
    move_cursor_to(0, 240);
    view_scroll(&view, false);
    const float first = 1000.0f - wanted().target.y;
    EXPECT_NEAR(first, 100.0f, 0.01f);
    later(400);
    // Nothing has run the first move, so this step starts at y = 1000 as well and asks for 1000 -
    // 2000 = -1000.
    view_scroll(&view, false);
    // (400 ms)^0.5 = 20 times the first step, from the view's camera.
    EXPECT_NEAR(1000.0f - wanted().target.y, 20.0f * first, 0.1f);
    // A tick without scroll input ends the scroll.
    move_cursor_to(320, 240);
    view_scroll(&view, false);
    EXPECT_EQ(scroll_start_time, 0u);
}

TEST_F(ViewControlTest, DraggingWithBothButtonsScrollsByTheOffsetFromTheLaterPress) {
    button(kLeftButton, true);
    // Makes the right press the later one. Counted from the left press at x = 320, the offset
    // would be 80 and the step 1600 instead of 2000.
    later(10);
    move_cursor_to(300, 240);
    button(kRightButton, true);
    move_cursor_to(400, 240);
    view_scroll(&view, false);
    // 100 pixels right of the right press: 100 x 1000 x 0.02 to screen right.
    EXPECT_NEAR(wanted().target.y - 1000.0f, 2000.0f, 0.1f);
    EXPECT_NEAR(wanted().target.x, 1000.0f, 0.01f);
}

TEST_F(ViewControlTest, TheWheelZoomsAndIgnoresATickThatReversesIt) {
    plat::feed_mouse_wheel(1, now);
    tick();
    view_zoom(&view);
    // One notch away from the player: 120 units x 2 closer outdoors.
    EXPECT_NEAR(wanted().distance, 1000.0f - 240.0f, 0.01f);
    later(30);
    view.cam_man->progress = 1.0f;
    plat::feed_mouse_wheel(-1, now);
    tick();
    // This has to be a copy: wanted() returns a reference to the live `to`, which would compare
    // equal to itself.
    const CameraParams before = wanted();
    view_zoom(&view);
    EXPECT_EQ(std::memcmp(&before, &wanted(), sizeof(CameraParams)), 0);
    // Indoors the first value applies.
    later(30);
    view.indoors = true;
    // The second notch in the same direction is no reversal, so it counts: 120 x 0.5 = 60 farther,
    // from the view's 1000 and not from the 760 wanted earlier.
    plat::feed_mouse_wheel(-1, now);
    tick();
    view_zoom(&view);
    EXPECT_NEAR(wanted().distance, 1000.0f + 60.0f, 0.01f);
}

TEST_F(ViewControlTest, ARightDragTurnsAndShiftMakesItZoom) {
    move_cursor_to(300, 200);
    button(kRightButton, true);
    move_cursor_to(340, 220);
    view_rotate(&view);
    // The drag is 40 pixels right and 20 down from the press: the heading grows by 0.4 and the
    // pitch falls by 0.06.
    EXPECT_NEAR(wanted().heading, kHalfTurn + 40 * 0.01f, 1e-4f);
    EXPECT_NEAR(wanted().pitch, 0.5f - 20 * 0.003f, 1e-4f);
    EXPECT_NEAR(wanted().distance, 1000.0f, 1e-3f);

    view.cam_man->progress = 1.0f;
    // Clears the turn's result, so that a later match with `before` cannot come from the step
    // already checked.
    view.cam_man->to = CameraParams{};
    key(SC_LSHIFT, true);
    const CameraParams before = wanted();
    view_rotate(&view);
    view_scroll(&view, false);
    EXPECT_EQ(std::memcmp(&before, &wanted(), sizeof(CameraParams)), 0) << "Shift stops turning and scrolling";
    view_zoom(&view);
    EXPECT_NEAR(wanted().distance, 1000.0f + 20 * 4.0f, 1e-3f);
    EXPECT_NEAR(wanted().heading, kHalfTurn, 1e-5f);
}

TEST_F(ViewControlTest, ATurnStepStopsAt170Degrees) {
    move_cursor_to(0, 200);
    button(kRightButton, true);
    // 639 pixels x 0.01 would be 6.39 radians even at the plain step size, well beyond the limit
    // of about 2.967.
    move_cursor_to(639, 200);
    game_config.camera_speed = 50;
    view_rotate(&view);
    EXPECT_NEAR(wanted().heading, kHalfTurn + 2.96705961f, 1e-4f);
}

TEST_F(ViewControlTest, CtrlOrAltBlocksEveryCameraStep) {
    for (int modifier : {SC_LCTRL, SC_LALT, SC_RALT}) {
        SetUp();
        move_cursor_to(0, 0);
        key(modifier, true);
        button(kRightButton, true);
        move_cursor_to(60, 40);
        plat::feed_mouse_wheel(1, now);
        tick();
        move_cursor_to(0, 0);
        view_rotate(&view);
        view_zoom(&view);
        view_scroll(&view, false);
        EXPECT_FALSE(moved()) << modifier;
        // No clamp call means that the functions gave up before they had a camera to apply, not
        // that they applied an unchanged one.
        EXPECT_EQ(view.clamps, 0) << modifier;
        key(modifier, false);
        TearDown();
    }
}

}  // namespace
