/*
 * Exercises InputDevice by feeding scripted mouse, keyboard and controller input through the
 * platform layer and checking what the device then reports. Mouse and key items are fed with time
 * stamps, poll() takes them in and queues events, and next_event() makes one of them current;
 * queries such as click() and press_count() are asked after that step. Movement, wheel, arrows and
 * modifiers are checked straight after poll(), with no event made current. The input feed, the
 * virtual clock and game_config are global, so the fixture sets them up afresh for each of its
 * tests. The windowed tests build their own device on a headless window instead.
 */
#include "engine/app/input_device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/app/config.h"
#include "engine/device/sys3d.h"
#include "platform/clock.h"
#include "platform/dinput.h"
#include "platform/input_feed.h"
#include "platform/video.h"
#include "platform/win32.h"
#include "platform/window_inject.h"

namespace {

// SDL scancodes (USB HID usages) of the keys the scripts press.
constexpr int SC_A = 4, SC_1 = 30, SC_CAPS = 57, SC_INSERT = 73, SC_UP = 82, SC_LEFT = 80;
constexpr int SC_LCTRL = 224, SC_LSHIFT = 225, SC_LALT = 226, SC_RCTRL = 228, SC_RSHIFT = 229, SC_RALT = 230;

int window_record;
// The address of a private int serves as a unique, non-null handle. No window is created behind
// it, so the fixture's tests cannot ask for window positions; the windowed tests further down
// create real headless windows for that.
const HWND window = reinterpret_cast<HWND>(&window_record);

// One scripted device item.
struct Item {
    enum Kind { MOVE, BUTTON, KEY, WHEEL } kind;
    int a;       // dx, button, scancode or notches
    int b;       // dy, or 1 down / 0 up
    unsigned t;  // time stamp
};

// These builders keep the scripts short. Stamps are absolute milliseconds chosen by the script, so
// a hold or gap is simply the difference between two of them, and no test has to wait in real
// time.
Item move(int dx, int dy, unsigned t) { return {Item::MOVE, dx, dy, t}; }
Item press(int button, unsigned t) { return {Item::BUTTON, button, 1, t}; }
Item lift(int button, unsigned t) { return {Item::BUTTON, button, 0, t}; }
Item key_down(int sc, unsigned t) { return {Item::KEY, sc, 1, t}; }
Item key_up(int sc, unsigned t) { return {Item::KEY, sc, 0, t}; }

class InputDeviceTest : public ::testing::Test {
protected:
    // The display mode must be hooked up before init(), because the wheel range and cursor bounds
    // checked in InitialState come from it. The cursor is put at (100, 100) after init(), so that
    // whatever position init() leaves does not matter to the area and movement checks. Resetting
    // mouse_speed to 1 here also undoes what an earlier test left in the global config.
    void SetUp() override {
        plat::reset_input();
        plat::use_virtual_clock(true);
        plat::set_virtual_time(50000);
        game_config.mouse_speed = 1;
        dev.display_mode = &mode;
        dev.init(nullptr, window);
        dev.x = 100;
        dev.y = 100;
    }
    void TearDown() override {
        dev.deinit();
        plat::reset_input();
        plat::use_virtual_clock(false);
    }

    // Items go in strictly in list order, even when their stamps do not rise. A wheel item uses
    // only a and t; its b is ignored.
    static void feed(const std::vector<Item>& items) {
        for (const Item& i : items) {
            switch (i.kind) {
            case Item::MOVE: plat::feed_mouse_motion(i.a, i.b, i.t); break;
            case Item::BUTTON: plat::feed_mouse_button(i.a, i.b != 0, i.t); break;
            case Item::KEY: plat::feed_key(i.a, i.b != 0, i.t); break;
            case Item::WHEEL: plat::feed_mouse_wheel(i.a, i.t); break;
            }
        }
    }

    // Feeds the items, polls once and makes up to `events` queued events
    // current in turn, the last one staying current; answers their types.
    std::vector<int> run(const std::vector<Item>& items, int events) {
        feed(items);
        dev.poll();
        std::vector<int> types;
        // The count is tested before next_event() is called, so no event beyond the requested ones
        // is consumed and the last one stays current for the queries. With events at 0 the call
        // only feeds and polls. The list comes back shorter than asked when the queue runs dry.
        for (int i = 0; i < events && dev.next_event(); ++i) types.push_back(dev.event_type);
        return types;
    }

    // A copy of the table entry, not a pointer to it, so a test can shrink the bounds without
    // changing the mode for others. The device keeps a pointer to this member and sees such
    // changes.
    DisplayMode mode = *get_display_mode(0);  // 640 x 480, wheel 0..100
    InputDevice dev;
};

TEST_F(InputDeviceTest, InitialState) {
    // A device that has not been initialised must answer 0 from poll() and next_event() rather
    // than fail. The fixture's device shows the values after init(): z starts at 50, the middle of
    // the 0..100 wheel range, and the upper bounds are the last pixels, 639 and 479.
    InputDevice fresh;
    EXPECT_EQ(fresh.initialised, 0);
    EXPECT_EQ(fresh.repeat_delay, 500);
    EXPECT_EQ(fresh.repeat_interval, 100);
    EXPECT_EQ(fresh.poll(), 0);
    EXPECT_EQ(fresh.next_event(), 0);

    EXPECT_EQ(dev.initialised, 1);
    EXPECT_EQ(dev.wheel_delta(), 120);
    EXPECT_EQ(dev.z, 50);
    EXPECT_EQ(dev.x_max, 639);
    EXPECT_EQ(dev.y_max, 479);
    EXPECT_EQ(dev.modifiers, InputDevice::INSERT_MODE);
}

// Both limits are probed: a release 200 ms after the press is still a click, 201 ms is not.
// Argument 0 asks for the left button, 1 for the right and 2 for either, and the answer names the
// button as 1 or 2. So a right press held 150 ms gives click(2) == 2, while held 250 ms it gives 0
// although release(2) still answers 2.
TEST_F(InputDeviceTest, ClickNeedsReleaseWithin200Ms) {
    struct Case {
        unsigned held;
        int button;
        int click_left, click_right, click_either;
    } cases[] = {
        {0, 0, 1, 0, 1}, {200, 0, 1, 0, 1}, {201, 0, 0, 0, 0}, {150, 1, 0, 2, 2}, {250, 1, 0, 0, 0},
    };
    unsigned t = 1000;
    for (const Case& c : cases) {
        // Far apart in time, so each press starts a new count.
        t += 5000;
        run({press(c.button, t), lift(c.button, t + c.held)}, 2);
        EXPECT_EQ(dev.event_type, c.button == 0 ? InputDevice::LEFT_RELEASE : InputDevice::RIGHT_RELEASE);
        EXPECT_EQ(dev.click(0), c.click_left) << "held " << c.held;
        EXPECT_EQ(dev.click(1), c.click_right) << "held " << c.held;
        EXPECT_EQ(dev.click(2), c.click_either) << "held " << c.held;
        // Area borders are inclusive: with the cursor at (100, 100) an area of that single pixel
        // hits, and one starting at x = 101 misses.
        EXPECT_EQ(dev.click_in_area(100, 100, 100, 100, 2), c.click_either);
        EXPECT_EQ(dev.click_in_area(101, 100, 120, 120, 2), 0);
        EXPECT_EQ(dev.release(2), c.button == 0 ? 1 : 2);
    }
}

// Both limits are exclusive: a gap of 299 ms counts as a double press and 300 does not, 4 pixels
// do and 5 do not. The distance is judged per axis, since (-4, -4) still counts although it is
// about 5.7 pixels away in a straight line.
TEST_F(InputDeviceTest, DoublePressWithin300MsAndUnder5Pixels) {
    struct Case {
        unsigned gap;
        int dx, dy;
        int count;
    } cases[] = {
        {299, 4, 0, 2}, {299, 0, 4, 2}, {299, -4, -4, 2}, {0, 0, 0, 2},
        {300, 0, 0, 1}, {299, 5, 0, 1}, {299, 0, -5, 1},  {1000, 1, 1, 1},
    };
    unsigned t = 1000;
    for (const Case& c : cases) {
        t += 5000;
        dev.x = 200;
        dev.y = 200;
        std::vector<Item> items = {press(0, t), lift(0, t + 10)};
        // Movement queues no event of its own, so the second press is the third event with or
        // without this item.
        if (c.dx || c.dy) items.push_back(move(c.dx, c.dy, t + 20));
        items.push_back(press(0, t + c.gap));
        const std::vector<int> types = run(items, 3);
        ASSERT_EQ(types.size(), 3u);
        EXPECT_EQ(types[2], InputDevice::LEFT_PRESS);
        EXPECT_EQ(dev.press_count(0), c.count) << c.gap << " ms, " << c.dx << "," << c.dy;
        EXPECT_EQ(dev.double_press_in_area(0, 0, 639, 479, 2), c.count == 2 ? 1 : 0);
        EXPECT_EQ(dev.single_press_in_area(0, 0, 639, 479, 0), c.count == 1 ? 1 : 0);
        // The second press is still held here; releasing it lets the next case start with the
        // button up. The 5000 ms step then keeps that case's first press from counting on from
        // this one.
        run({lift(0, t + c.gap + 10)}, 1);
    }
}

TEST_F(InputDeviceTest, QuickPressesCountOnAndTheOtherButtonResets) {
    // Presses at 1000, 1100 and 1200 are each 100 ms after the one before, so the count runs on to
    // 3 instead of stopping at a double press.
    run({press(0, 1000), lift(0, 1010), press(0, 1100), lift(0, 1110)}, 4);
    run({press(0, 1200)}, 1);
    EXPECT_EQ(dev.press_count(0), 3);
    EXPECT_EQ(dev.press_count(1), 0);
    EXPECT_EQ(dev.press_count_in_area(0, 0, 99, 99, 0), 0);
    run({lift(0, 1210)}, 1);

    // A right press between two left presses starts the left count again.
    run({press(0, 10000), lift(0, 10010), press(1, 10050), lift(1, 10060)}, 4);
    EXPECT_EQ(dev.left_button.click_count, 0);
    run({press(0, 10100)}, 1);
    EXPECT_EQ(dev.press_count(0), 1);
    EXPECT_EQ(dev.single_press_in_area(100, 100, 100, 100, 2), 1);
}

// Polling only queues the presses; the held flags change as each event becomes current. That keeps
// the flags in step with the event being handled even when later events are already waiting.
TEST_F(InputDeviceTest, HeldFlagsFollowTheCurrentEvents) {
    feed({press(0, 1000), press(1, 1001), lift(0, 1300)});
    dev.poll();
    EXPECT_EQ(dev.is_button_down(0), 0);  // nothing current yet
    ASSERT_EQ(dev.next_event(), 1);
    EXPECT_EQ(dev.is_button_down(0), 1);
    dev.set_button_value(0, 77);
    EXPECT_EQ(dev.get_button_value(0), 77);
    ASSERT_EQ(dev.next_event(), 1);
    EXPECT_EQ(dev.is_button_down(1), 1);
    ASSERT_EQ(dev.next_event(), 1);
    EXPECT_EQ(dev.is_button_down(0), 0);
    EXPECT_EQ(dev.is_button_down(1), 1);
    // The value set for the left button is gone once its release becomes current, so a value lives
    // only as long as the press it was attached to.
    EXPECT_EQ(dev.button_value[0], 0);
    // Unlike in click() and release(), 2 does not mean either button here: the right button is
    // down and the answer is still 0.
    EXPECT_EQ(dev.is_button_down(2), 0);
}

// Twelve clicks make 24 events, of which the first 19 are kept and the later ones dropped. The
// last one handed out is i = 18, the press stamped 1000 + 1000 * 9 = 10000. The failing call after
// that also clears event_is_mouse.
TEST_F(InputDeviceTest, RingHoldsNineteenEventsHandedOutOnePerTick) {
    std::vector<Item> items;
    for (int i = 0; i < 12; ++i) {
        items.push_back(press(0, 1000 + 1000 * i));
        items.push_back(lift(0, 1000 + 1000 * i + 50));
    }
    feed(items);
    EXPECT_EQ(dev.poll(), 1);
    for (int i = 0; i < 19; ++i) {
        ASSERT_EQ(dev.next_event(), 1) << i;
        EXPECT_EQ(dev.event_type, i % 2 ? InputDevice::LEFT_RELEASE : InputDevice::LEFT_PRESS);
        EXPECT_EQ(dev.event_time, 1000u + 1000u * unsigned(i / 2) + (i % 2 ? 50u : 0u));
    }
    EXPECT_EQ(dev.next_event(), 0);
    EXPECT_EQ(dev.event_is_mouse, 0);
}

TEST_F(InputDeviceTest, KeyUpIsNeverCurrent) {
    // Two events are asked for but one comes back: next_event() takes in the key-up, clearing
    // held_key, and then finds nothing more to hand out.
    const std::vector<int> types = run({key_down(SC_A, 1000), key_up(SC_A, 1020)}, 2);
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0], InputDevice::KEY_DOWN);
    EXPECT_EQ(dev.event_key, 0);  // the failed next_event cleared it
    EXPECT_EQ(dev.held_key, 0);

    feed({key_down(SC_A, 2000), key_up(SC_A, 2020), press(0, 2030)});
    dev.poll();
    ASSERT_EQ(dev.next_event(), 1);
    EXPECT_EQ(dev.event_key, DIK_A);
    EXPECT_EQ(dev.event_char, 'a');
    EXPECT_EQ(dev.event_is_mouse, 0);
    // This one call passes over the key-up and lands on the mouse press. The release has still
    // taken effect, as held_key shows.
    ASSERT_EQ(dev.next_event(), 1);
    EXPECT_EQ(dev.event_type, InputDevice::LEFT_PRESS);
    EXPECT_EQ(dev.held_key, 0);
}

// The modifier bits change during poll(), which answers 0 because nothing was queued. The expected
// value contains 0x200 each time, the insert mode bit that is set from the start. Every case
// releases both keys again, so a bit left standing would show up as a wrong value in the next one.
TEST_F(InputDeviceTest, ModifierKeysSetTheirBitsAndQueueNothing) {
    struct Case {
        int scancode;
        u16 bit;
    } cases[] = {{SC_LSHIFT, 0x1}, {SC_RSHIFT, 0x2}, {SC_LCTRL, 0x4},
                 {SC_RCTRL, 0x8},  {SC_LALT, 0x10},  {SC_RALT, 0x20}};
    unsigned t = 1000;
    for (const Case& c : cases) {
        plat::feed_key(c.scancode, true, t++);
        EXPECT_EQ(dev.poll(), 0);
        EXPECT_EQ(dev.modifiers, u16(0x200 | c.bit));
        feed({key_down(SC_1, t++)});
        EXPECT_EQ(dev.poll(), 1);
        ASSERT_EQ(dev.next_event(), 1);
        EXPECT_EQ(dev.event_modifiers, u16(0x200 | c.bit));
        // The event's rules (0xE200) let Shift through, folding the
        // character, and want Ctrl and Alt up.
        EXPECT_EQ(dev.event_char, c.bit & 0x3 ? '!' : 0);
        EXPECT_EQ(dev.event_key, DIK_1);
        feed({key_up(SC_1, t++), key_up(c.scancode, t++)});
        dev.poll();
        EXPECT_EQ(dev.modifiers, 0x200);
        EXPECT_EQ(dev.next_event(), 0);
    }
}

TEST_F(InputDeviceTest, LockKeysToggleAndInsertQueuesAKey) {
    const u16 before = dev.modifiers;
    // The lock bit flips on the key press alone; were the release to flip it too, the bit would be
    // back at its old value here.
    feed({key_down(SC_CAPS, 1000), key_up(SC_CAPS, 1010)});
    EXPECT_EQ(dev.poll(), 0);
    EXPECT_EQ(dev.modifiers, u16(before | 0x80));
    feed({key_down(SC_A, 1020)});
    dev.poll();
    ASSERT_EQ(dev.next_event(), 1);
    EXPECT_EQ(dev.event_char, 'A');
    feed({key_up(SC_A, 1030), key_down(SC_CAPS, 1040), key_up(SC_CAPS, 1050)});
    dev.poll();
    EXPECT_EQ(dev.modifiers, before);

    // Insert does both jobs: it flips its mode bit, here from set to clear, and is queued as an
    // ordinary key. Its release queues nothing to hand out and does not flip the bit back.
    feed({key_down(SC_INSERT, 1100)});
    EXPECT_EQ(dev.poll(), 1);
    EXPECT_EQ(dev.modifiers & 0x200, 0);
    ASSERT_EQ(dev.next_event(), 1);
    EXPECT_EQ(dev.event_key, DIK_INSERT);
    feed({key_up(SC_INSERT, 1110)});
    EXPECT_EQ(dev.poll(), 0);
    EXPECT_EQ(dev.next_event(), 0);
}

// The arrow bits combine and are current after poll() alone, with no next_event() needed.
TEST_F(InputDeviceTest, ArrowsFollowHeldArrowKeys) {
    feed({key_down(SC_UP, 1000), key_down(SC_LEFT, 1001)});
    dev.poll();
    EXPECT_EQ(dev.arrows, InputDevice::ARROW_UP | InputDevice::ARROW_LEFT);
    feed({key_up(SC_UP, 1002)});
    dev.poll();
    EXPECT_EQ(dev.arrows, InputDevice::ARROW_LEFT);
}

// The count is worked out from the clock and the stamp of the held key, without further polling.
// It is 1 from the press, gains one at the 500 ms delay and one more per full 100 ms after it: at
// 1050 ms that is 1 + 1 + 550 / 100 = 7.
TEST_F(InputDeviceTest, HoldRepeatCount) {
    EXPECT_EQ(dev.hold_repeat_count(), 0);
    run({key_down(SC_A, 60000)}, 1);
    struct Case {
        unsigned held;
        int count;
    } cases[] = {{0, 1}, {499, 1}, {500, 2}, {599, 2}, {600, 3}, {1050, 7}};
    for (const Case& c : cases) {
        plat::set_virtual_time(60000 + c.held);
        EXPECT_EQ(dev.hold_repeat_count(), c.count) << c.held;
    }
    // No event is returned for the key-up, but asking for one is what takes it in and ends the
    // hold.
    run({key_up(SC_A, 61000)}, 1);
    EXPECT_EQ(dev.hold_repeat_count(), 0);
}

// Speed multiplies the movement, so 3 at speed 2 becomes 6. At speed 0 the product would be
// nothing, yet each axis that moved still goes one pixel in its own direction: (3, -2) gives (101,
// 99), while an axis with no movement stays put. The last case overshoots both ways and is held to
// 0 and 479.
TEST_F(InputDeviceTest, MouseSpeedScalesMovementButAlwaysMovesAPixel) {
    struct Case {
        int speed;
        int dx, dy;
        int x, y;
    } cases[] = {
        {1, 3, -2, 103, 98}, {2, 3, -2, 106, 96}, {0, 3, -2, 101, 99}, {0, 0, 5, 100, 101}, {2, -1000, 1000, 0, 479},
    };
    for (const Case& c : cases) {
        dev.x = 100;
        dev.y = 100;
        game_config.mouse_speed = i8(c.speed);
        run({move(c.dx, c.dy, 1000)}, 0);
        EXPECT_EQ(dev.x, c.x) << "speed " << c.speed;
        EXPECT_EQ(dev.y, c.y) << "speed " << c.speed;
    }
    game_config.mouse_speed = 1;
}

// One notch down is -120 whatever the mouse speed, here 3. From the starting z of 50 that would
// reach -70, so z stops at 0 while dz keeps the full step. end_tick_deltas() then moves dz to
// prev_dz and zeroes it for the next tick.
TEST_F(InputDeviceTest, WheelMovesWithoutSpeedAndClamps) {
    game_config.mouse_speed = 3;
    feed({{Item::WHEEL, -1, 0, 1000}});
    dev.poll();
    EXPECT_EQ(dev.dz, -120);
    EXPECT_EQ(dev.z, 0);
    dev.end_tick_deltas();
    EXPECT_EQ(dev.prev_dz, -120);
    EXPECT_EQ(dev.dz, 0);
}

TEST_F(InputDeviceTest, ItemsOfBothDevicesKeepTheirOrder) {
    feed({key_down(SC_A, 1000), press(0, 1001), key_up(SC_A, 1002), key_down(SC_1, 1003), lift(0, 1004)});
    dev.poll();
    std::vector<int> types;
    while (dev.next_event()) types.push_back(dev.event_type);
    // Five items give four events, because the key-up between the presses is not handed out.
    EXPECT_EQ(types, (std::vector<int>{InputDevice::KEY_DOWN, InputDevice::LEFT_PRESS, InputDevice::KEY_DOWN,
                                       InputDevice::LEFT_RELEASE}));
}

// Shift is held when the devices are given up, and no release is ever fed. After acquire() and a
// poll its bit must be gone all the same, or the key would seem stuck; only the insert mode bit
// remains.
TEST_F(InputDeviceTest, InactiveDevicesAreNotReadAndForgetModifiers) {
    feed({key_down(SC_LSHIFT, 1000)});
    dev.poll();
    EXPECT_EQ(dev.modifiers & 0x1, 0x1);
    dev.unacquire();
    feed({press(0, 1100)});
    EXPECT_EQ(dev.poll(), 0);
    EXPECT_EQ(dev.next_event(), 0);
    dev.acquire();
    EXPECT_EQ(dev.refresh_locks_pending, 1);
    dev.poll();
    EXPECT_EQ(dev.modifiers, 0x200);
}

// drain() must drop the waiting items and also forget the button held by the event already made
// current.
TEST_F(InputDeviceTest, DrainEmptiesEverything) {
    run({press(0, 1000)}, 1);
    EXPECT_EQ(dev.is_button_down(0), 1);
    feed({lift(0, 1100), press(1, 1200), key_down(SC_A, 1300)});
    dev.drain();
    EXPECT_EQ(dev.is_button_down(0), 0);
    EXPECT_EQ(dev.next_event(), 0);
}

// The device notices the smaller mode through its pointer while handling the click, takes over the
// new bounds and pulls the cursor from (400, 300) to (319, 199).
TEST_F(InputDeviceTest, BoundsComeFromTheDisplayModeOnRelease) {
    mode.x_max = 319;
    mode.y_max = 199;
    dev.x = 400;
    dev.y = 300;
    run({press(0, 1000), lift(0, 1050)}, 2);
    EXPECT_EQ(dev.x_max, 319);
    EXPECT_EQ(dev.x, 319);
    EXPECT_EQ(dev.y, 199);

    // Requested bounds are fitted to the display: the -1 for the top comes out as 0 and 5000 is
    // cut to 319. The cursor is moved at once, its y going from 199 to 50.
    dev.set_cursor_bounds(10, -1, 5000, 50, -1);
    EXPECT_EQ(dev.x_min, 10);
    EXPECT_EQ(dev.y_min, 0);
    EXPECT_EQ(dev.x_max, 319);
    EXPECT_EQ(dev.y_max, 50);
    EXPECT_EQ(dev.y, 50);
}

TEST_F(InputDeviceTest, AreasAndTriangles) {
    EXPECT_EQ(dev.is_mouse_in_area(100, 100, 100, 100), 1);
    EXPECT_EQ(dev.is_mouse_in_area(101, 0, 200, 200), 0);
    // The same three corners in both directions. The point (100, 100) lies inside, but only the
    // first order is accepted, so callers must keep to that winding.
    const i32 tri[6] = {90, 90, 120, 90, 90, 120};
    const i32 reversed[6] = {90, 90, 90, 120, 120, 90};
    EXPECT_EQ(dev.cursor_in_triangle(90, 90, 120, 90, 90, 120), 1);
    run({press(0, 1000), lift(0, 1050)}, 2);
    EXPECT_EQ(dev.click_in_triangle(tri, 0), 1);
    EXPECT_EQ(dev.release_in_triangle(tri, 2), 1);
    EXPECT_EQ(dev.release_in_triangle(reversed, 2), 0);
    EXPECT_EQ(dev.release_in_area(0, 0, 99, 99, 0), 0);
    EXPECT_EQ(dev.release_in_area(0, 0, 100, 100, 1), 0);

    // Shifting the origin moves the cursor and the recorded release position alike, so area checks
    // keep working in local coordinates: 100 - 50 = 50 and 100 - 60 = 40. pop_origin() must bring
    // both back exactly.
    dev.push_origin(50, 60);
    EXPECT_EQ(dev.x, 50);
    EXPECT_EQ(dev.left_button.release_y, 40);
    dev.pop_origin();
    EXPECT_EQ(dev.x, 100);
    EXPECT_EQ(dev.left_button.release_y, 100);
}

// Corners and edges belong to the triangle: (5, 5) lies on the slanted edge x + y = 10 and counts,
// (6, 6) lies beyond it. With the corners in the opposite order the points are refused; the corner
// (0, 0) is left out of that check.
TEST(PointInTriangle, EdgesCountAndOrderMatters) {
    struct Case {
        int px, py;
        bool inside;
    } cases[] = {{1, 1, true}, {0, 0, true}, {5, 0, true}, {5, 5, true}, {6, 6, false}, {-1, 0, false}, {0, 11, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(point_in_triangle(0, 0, 10, 0, 0, 10, c.px, c.py), c.inside) << c.px << "," << c.py;
        if (c.px != 0 || c.py != 0) {
            EXPECT_FALSE(point_in_triangle(0, 0, 0, 10, 10, 0, c.px, c.py)) << c.px << "," << c.py;
        }
    }
}

}  // namespace

namespace {

LRESULT plain_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(w, message, wparam, lparam);
}

TEST(InputDeviceWindowed, FollowsTheWindowCursorScaledToTheDisplayWithoutClamping) {
    ASSERT_TRUE(plat::select_video_backend(plat::VideoBackend::headless));
    plat::reset_windows();
    plat::reset_input();
    WNDCLASSA wc{};
    wc.lpfnWndProc = plain_proc;
    wc.lpszClassName = "INPUTTEST";
    ASSERT_NE(RegisterClassA(&wc), 0);
    // An 800 x 600 client area at (100, 50) showing a 640 x 480 display.
    RECT r{100, 50, 900, 650};
    const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
    // Grows the rectangle outwards by the caption and frame, so that the client area, not the
    // outer window, ends up at (100, 50) with 800 x 600 pixels.
    AdjustWindowRectEx(&r, style, FALSE, 0);
    HWND w = CreateWindowExA(0, "INPUTTEST", "Vantrello 2", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);

    DisplayMode mode = *get_display_mode(0);  // 640 x 480, wheel 0..100
    const u8 windowed = 1;
    InputDevice dev;
    dev.display_mode = &mode;
    dev.windowed_flag = &windowed;
    dev.init(nullptr, w);
    dev.x = 100;
    dev.y = 100;

    // The screen point (500, 350) is (400, 300) in the client area, and scaling by 640 / 800 and
    // 480 / 600 gives (320, 240). The fed motion of 3, 3 does not add to that: dx is 320 - 100 =
    // 220, the distance from the old position.
    SetCursorPos(500, 350);
    plat::feed_mouse_motion(3, 3, 1000);
    dev.poll();
    EXPECT_EQ(dev.x, 320);
    EXPECT_EQ(dev.y, 240);
    EXPECT_EQ(dev.dx, 220);

    // Left of the window the client x is 60 - 100 = -40, which scales to -32. The negative value
    // is kept, so the game can tell that the pointer has left the display.
    SetCursorPos(60, 350);
    plat::feed_mouse_motion(-3, 0, 1010);
    dev.poll();
    EXPECT_EQ(dev.x, -32);
    EXPECT_EQ(dev.y, 240);

    dev.deinit();
    plat::reset_windows();
    plat::reset_input();
}

// The game switched to a window (full screen, then the centred window of a
// 1024 x 768 mode on a 1280 x 1024 desktop, client area asked at 128, 128)
// under a window manager that places the window itself and reports its
// moves late and out of order. A pointer 300, 200 into the client area, where
// it really is, must reach the game there, and the record must say so.
TEST(InputDeviceWindowed, ThePointerLandsWhereTheWindowReallyIsWhateverTheMoveReportsSaid) {
    struct Spot {
        int x, y;
    };
    // The reports may be right, stale or absent, while placed is the truth each case is judged by.
    // In the fourth case (131, 150) is the asked (128, 128) pushed on by a frame of 3 and a
    // caption of 22.
    struct Case {
        const char* name;
        Spot placed;                // where the window manager put the client area
        std::vector<Spot> reports;  // the move reports, in the order they came
    } cases[] = {
        {"left where it was asked", {128, 128}, {{128, 128}}},
        {"put elsewhere and reported there", {0, 54}, {{0, 54}}},
        {"put elsewhere, an older report last", {0, 54}, {{0, 54}, {128, 182}}},
        {"framed by the manager, never reported", {131, 150}, {}},
        {"dragged while playing, the last report behind", {400, 300}, {{128, 128}, {390, 296}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(plat::select_video_backend(plat::VideoBackend::headless));
        plat::reset_windows();
        plat::reset_input();
        plat::set_headless_desktop(1280, 1024);
        WNDCLASSA wc{};
        wc.lpfnWndProc = plain_proc;
        wc.lpszClassName = "INPUTTEST";
        ASSERT_NE(RegisterClassA(&wc), 0);
        HWND w = CreateWindowExA(WS_EX_APPWINDOW, "INPUTTEST", "Vantrello 2", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                 0, 0, 1024, 768, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(w, nullptr);
        sys3d.fit_window(RECT{0, 0, 1024, 768}, RECT{0, 0, 1280, 1024}, true);
        RECT asked;
        ASSERT_TRUE(GetWindowRect(w, &asked));
        // The outer corner lies 3 pixels left of and 22 above the client corner at (128, 128),
        // which itself is half of 1280 - 1024 and of 1024 - 768.
        ASSERT_EQ(asked.left, 125) << "the centred window with its caption";
        ASSERT_EQ(asked.top, 106);

        // The window is moved first and the reports are injected and dispatched afterwards, so a
        // wrong last report has had its effect before the device reads the pointer.
        plat::place_headless_window(w, c.placed.x, c.placed.y);
        for (const Spot& r : c.reports) plat::inject_moved(w, r.x, r.y);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);

        DisplayMode mode = *get_display_mode(2);  // 1024 x 768: one display pixel per client pixel
        const u8 windowed = 1;
        InputDevice dev;
        dev.display_mode = &mode;
        dev.windowed_flag = &windowed;
        dev.init(nullptr, w);
        SetCursorPos(c.placed.x + 300, c.placed.y + 200);
        plat::feed_mouse_motion(2, 2, 1000);
        dev.poll();
        EXPECT_EQ(dev.x, 300);
        EXPECT_EQ(dev.y, 200);

        // Checked after the poll, so the recorded client origin has to match the real place even
        // where the last report named another, such as (128, 182) for a window at (0, 54).
        POINT origin{0, 0};
        ClientToScreen(w, &origin);
        EXPECT_EQ(origin.x, c.placed.x);
        EXPECT_EQ(origin.y, c.placed.y);
        dev.deinit();
    }
    plat::set_headless_desktop(1920, 1080);
    plat::reset_windows();
    plat::reset_input();
}

}  // namespace

namespace {

TEST_F(InputDeviceTest, ControllerControlsBecomeCurrentEvents) {
    const int pad = plat::attach_virtual_joystick(2, 14, 1);
    if (pad < 0) GTEST_SKIP() << "no virtual joysticks";
    // The fixture has already run init() without the pad, so the device is closed and opened again
    // to pick it up.
    dev.deinit();
    dev.init(nullptr, window);
    ASSERT_EQ(dev.controllers.attached(), 1);

    ASSERT_TRUE(plat::set_virtual_joystick_button(pad, 6, true));  // button 7: control 8
    // No poll() comes before this: controller changes reach next_event() without it. The button
    // stays down, yet a second call below finds nothing, since an event marks a change and not a
    // held state.
    ASSERT_EQ(dev.next_event(), 1);
    EXPECT_EQ(dev.event_type, InputDevice::CONTROL_ON);
    EXPECT_EQ(dev.event_is_controller, 1);
    EXPECT_EQ(dev.event_is_mouse, 0);
    EXPECT_EQ(dev.event_device, 0);
    EXPECT_EQ(dev.event_control, 8);
    ControllerState carried;
    // The event carries the state as plain memory, so it is copied into a ControllerState before
    // its methods are used.
    std::memcpy(&carried, dev.event_controller_state, sizeof(carried));
    EXPECT_EQ(carried.control_on(8), 1);
    EXPECT_EQ(dev.next_event(), 0);

    // Mouse and key events carry the snapshot of controller 0.
    run({key_down(SC_A, 1000)}, 1);
    std::memcpy(&carried, dev.event_controller_state, sizeof(carried));
    EXPECT_EQ(carried.control_on(8), 1);

    ASSERT_TRUE(plat::set_virtual_joystick_button(pad, 6, false));
    ASSERT_EQ(dev.next_event(), 1);
    EXPECT_EQ(dev.event_type, InputDevice::CONTROL_OFF);
    // The device lets go of the controller before the pad is detached. TearDown() calls deinit()
    // once more, so it has to bear being called twice.
    dev.deinit();
    plat::detach_virtual_joystick(pad);
}

}  // namespace
