/*
 * Drives a ControllerSet through DirectInput over virtual joysticks and checks what reaches its
 * callback, its maps and its stored state. The fixture owns the devices: a test attaches pads,
 * calls start, changes a button, axis or hat, then polls and inspects the events of that one tick.
 * Pads must be attached before start for the set to count them. The last test needs no device and
 * checks ControllerState against hand-filled records.
 */
#include "engine/app/controller.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Supplies a unique non-null address to pass as a window handle; no window is created.
int pad_window_record;
const HWND pad_window = reinterpret_cast<HWND>(&pad_window_record);

struct Event {
    i32 type;
    i32 controller;
    i32 position;
};

// Receives the vector given to init as owner, and checks on every event that the state passed
// along belongs to the controller being reported.
void collect(void* owner, i32 type, u32, i32 controller, i32 position, const ControllerState& state) {
    i32 named = state.controller;  // a packed field: copied, not bound
    EXPECT_EQ(named, controller);
    static_cast<std::vector<Event>*>(owner)->push_back({type, controller, position});
}

// Virtual joysticks attached for one test, and DirectInput over them.
class Controllers : public ::testing::Test {
protected:
    void SetUp() override {
        plat::reset_input();
        ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, &di, nullptr), DI_OK);
    }
    // Runs even when SetUp fails, hence the null check on di. The set lets go first, then
    // DirectInput, and the joysticks are detached last. pads also lists those attached before a
    // failed attach, so none is left for the next test.
    void TearDown() override {
        set.release();
        if (di) di->Release();
        for (int id : pads) plat::detach_virtual_joystick(id);
        plat::reset_input();
    }
    // False when SDL cannot provide a virtual joystick here.
    bool attach(int axes, int buttons, int hats, int count = 1) {
        for (int i = 0; i < count; ++i) {
            int id = plat::attach_virtual_joystick(axes, buttons, hats);
            if (id < 0) return false;
            pads.push_back(id);
        }
        return true;
    }
    void start() { set.init(di, pad_window, collect, &events); }
    // Runs one tick and returns its events alone. The vector is cleared in place because the set
    // keeps reporting to its address.
    std::vector<Event> poll() {
        events.clear();
        set.begin_tick();
        set.poll_controllers(-1);
        return events;
    }

    IDirectInput8* di = nullptr;
    std::vector<int> pads;
    ControllerSet set;
    std::vector<Event> events;
};

}  // namespace

TEST_F(Controllers, ObjectsAreFiledIntoTheMaps) {
    if (!attach(4, 14, 1)) GTEST_SKIP() << "no virtual joysticks";
    start();
    ASSERT_EQ(set.attached(), 1);
    const GameController& c = set.controller[0];
    EXPECT_EQ(c.axis_count, 5);     // X, Y, Z, Rx and the hat
    EXPECT_EQ(c.button_count, 12);  // buttons 13 and 14 are not kept
    // Entries are axis numbers counted from 1, and 0 means none. Slots 4 and 5 both name axis 5,
    // the hat; axis 4 (Rx) fills no slot.
    const i8 axis_map[6] = {1, 2, 0, 3, 5, 5};
    for (int s = 0; s < 6; ++s) EXPECT_EQ(c.axis_map[s], axis_map[s]) << s;
    // A negative entry is a button counted from 1: position 8 holds -7, so button 7 drives control
    // 8.
    const i8 control_map[14] = {-1, -2, -3, -4, -5, -6, -10, -9, -7, -8, 0, 0, 0, 0};
    for (int p = 0; p < 14; ++p) EXPECT_EQ(c.control_map[p], control_map[p]) << p;
    // Offsets are bytes into DIJOYSTATE: Y at 4, the first hat at 32, buttons from 48.
    EXPECT_EQ(c.axis_offset[1], 4);
    EXPECT_EQ(c.axis_offset[4], 32);
    EXPECT_EQ(c.button_offset[11], 48 + 11);
    EXPECT_EQ(c.axis_min[0], 0);
    EXPECT_EQ(c.axis_max[0], 65535);
    // The hat's minimum is above its maximum, so this pair is no usable range; axis_range gives
    // -127 to 127 for a hat slot.
    EXPECT_EQ(c.axis_min[4], 2147483647);
    EXPECT_EQ(c.axis_max[4], 36000);
}

TEST_F(Controllers, ButtonsTurnControlsOnAndOff) {
    if (!attach(2, 14, 1)) GTEST_SKIP() << "no virtual joysticks";
    start();
    ASSERT_EQ(set.attached(), 1);
    EXPECT_TRUE(poll().empty());

    ASSERT_TRUE(plat::set_virtual_joystick_button(pads[0], 6, true));  // button 7
    std::vector<Event> e = poll();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].type, 3);
    EXPECT_EQ(e[0].controller, 0);
    EXPECT_EQ(e[0].position, 8);
    EXPECT_EQ(set.state[0].control_on(8), 1);
    EXPECT_EQ(set.prev_state[0].control_on(8), 0);
    EXPECT_TRUE(poll().empty());  // still held: no new event

    ASSERT_TRUE(plat::set_virtual_joystick_button(pads[0], 6, false));
    e = poll();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].type, 7);
    EXPECT_EQ(e[0].position, 8);

    // Buttons 11 to 14 are no controls.
    for (int b = 10; b < 14; ++b) ASSERT_TRUE(plat::set_virtual_joystick_button(pads[0], b, true));
    EXPECT_TRUE(poll().empty());
    // Buttons 9 and 10 sit at positions 7 and 6.
    ASSERT_TRUE(plat::set_virtual_joystick_button(pads[0], 8, true));
    ASSERT_TRUE(plat::set_virtual_joystick_button(pads[0], 9, true));
    e = poll();
    ASSERT_EQ(e.size(), 2u);
    // Events come in position order, not press order: button 9 was set first but is reported
    // second.
    EXPECT_EQ(e[0].position, 6);
    EXPECT_EQ(e[1].position, 7);
    EXPECT_EQ(set.poll_controllers(0), 0);
}

TEST_F(Controllers, AFifthControllerIsIgnored) {
    if (!attach(2, 4, 0, 5)) GTEST_SKIP() << "no virtual joysticks";
    start();
    EXPECT_EQ(set.attached(), 4);
    // Each of the four reports under its own index; the fifth is silent.
    for (int id : pads) ASSERT_TRUE(plat::set_virtual_joystick_button(id, 0, true));
    // All five pads are pressed, so the result does not depend on which one was left out.
    std::vector<Event> e = poll();
    ASSERT_EQ(e.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(e[size_t(i)].type, 3);
        EXPECT_EQ(e[size_t(i)].controller, i);
        EXPECT_EQ(e[size_t(i)].position, 0);
    }
}

TEST_F(Controllers, AxisValuesAndHatDirections) {
    if (!attach(2, 2, 1)) GTEST_SKIP() << "no virtual joysticks";
    start();
    ASSERT_EQ(set.attached(), 1);
    const GameController& c = set.controller[0];
    ASSERT_TRUE(plat::set_virtual_joystick_axis(pads[0], 0, 32767));
    // Slot 4 is horizontal and slot 5 vertical, with up negative. Diagonals give the full 127 on
    // both: up and right (3) reads 127, -127.
    struct Case {
        int hat;
        i32 slot4, slot5;
    };
    // Hat bits: 1 up, 2 right, 4 down, 8 left.
    for (const Case& k :
         {Case{1, 0, -127}, Case{1 | 2, 127, -127}, Case{2, 127, 0}, Case{4 | 2, 127, 127}, Case{4, 0, 127},
          Case{4 | 8, -127, 127}, Case{8, -127, 0}, Case{1 | 8, -127, -127}, Case{0, 0, 0}}) {
        ASSERT_TRUE(plat::set_virtual_joystick_hat(pads[0], 0, k.hat));
        poll();
        EXPECT_EQ(c.axis_value(set.state[0], 4), k.slot4) << k.hat;
        EXPECT_EQ(c.axis_value(set.state[0], 5), k.slot5) << k.hat;
    }
    EXPECT_EQ(c.axis_value(set.state[0], 0), 65535);
    EXPECT_EQ(c.axis_value(set.state[0], 2), 0);  // no Rz
    i32 lo, hi;
    c.axis_range(0, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 65535);
    c.axis_range(5, &lo, &hi);
    EXPECT_EQ(lo, -127);
    EXPECT_EQ(hi, 127);
}

// Points the shared table at local records and restores it at the end. Keep the checks as EXPECT:
// a failing ASSERT would return early and leave the table pointing at a dead array.
TEST(ControllerState, ControlOnFollowsTheMapWithoutARecordItIsOff) {
    GameController records[GameController::kCount];
    const GameController* saved = GameController::table;
    GameController::table = records;
    GameController& c = records[1];
    c.axis_count = 2;
    c.button_count = 3;
    c.axis_min[1] = -100;
    c.axis_max[1] = 100;
    c.control_map[0] = -3;  // button 3
    c.control_map[1] = 2;   // axis 2
    ControllerState s{};
    s.controller = 1;
    s.button[2] = 1;
    // The middle of -100 to 100 is 0, so 1 is just enough to turn the control on.
    s.axis[1] = 1;
    EXPECT_EQ(s.control_on(0), 1);
    EXPECT_EQ(s.control_on(1), 1);
    s.axis[1] = 0;  // exactly the middle is not past it
    EXPECT_EQ(s.control_on(1), 0);
    EXPECT_EQ(s.control_on(2), 0);
    EXPECT_EQ(s.control_on(14), 0);
    EXPECT_EQ(s.control_on(-1), 0);
    // Button 3 is still pressed, so only the missing record turns control 0 off.
    s.controller = 7;
    EXPECT_EQ(s.control_on(0), 0);
    GameController::table = saved;
}
