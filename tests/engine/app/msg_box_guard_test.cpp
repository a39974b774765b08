// The guard around system message boxes: the game cursor's hidden state,
// the system cursor's position from one box to the next, and the swap chain
// stepping aside.
#include <gtest/gtest.h>

#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/msg_box_guard.h"
#include "engine/base/error.h"
#include "engine/device/sys3d.h"
#include "engine/device/video_config.h"
#include "platform/d3d9_headless.h"
#include "platform/msgbox.h"
#include "platform/win32.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(MsgBoxGuard, GameCursorStateSurvivesTheBox) {
    for (u8 hidden : {u8(0), u8(1)}) {
        mouse_cursor.hidden = hidden;
        MsgBoxGuard guard;
        guard.enter();
        EXPECT_EQ(mouse_cursor.hidden, 1) << "hidden while the box is up";
        guard.leave();
        EXPECT_EQ(mouse_cursor.hidden, hidden);
    }
    mouse_cursor.hidden = 0;
}

TEST(MsgBoxGuard, SystemCursorReturnsWhereTheLastBoxLeftIt) {
    MsgBoxGuard first;
    first.enter();
    POINT at;
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 0);  // no box closed yet
    EXPECT_EQ(at.y, 0);
    SetCursorPos(30, 40);  // the player moves the pointer over the box
    first.leave();

    SetCursorPos(5, 6);  // and on in the game
    MsgBoxGuard second;
    second.enter();
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 40);
    SetCursorPos(0, 0);
    second.leave();
}

TEST(MsgBoxGuard, SwapChainStepsAsideWithADevice) {
    plat::d3d_reset_hooks();
    TempDir tmp;
    ScopedCwd cwd(tmp.path());
    video_config.reset();
    video_config.windowed = 1;
    ASSERT_TRUE(sys3d.init());
    ASSERT_GE(sys3d.back_buffer_count(), 2u);
    sys3d.present();  // one frame shown, so there is a frame to repeat
    ASSERT_GT(sys3d.present_counter, 0u);
    plat::d3d_reset_log();
    MsgBoxGuard guard;
    guard.enter();
    const unsigned after_enter = plat::d3d_call_count(plat::D3DCall::Present);
    EXPECT_GT(after_enter, 0u);
    guard.leave();
    EXPECT_GT(plat::d3d_call_count(plat::D3DCall::Present), after_enter);
    sys3d.shutdown();
    plat::d3d_reset_hooks();
}

}  // namespace

namespace {

// With the shell's hooks installed, the game's own boxes run inside the
// guard: the game cursor comes back as it was and the clicks that closed the
// box (the next two input events) are dropped. Without them a box leaves the
// input alone.
TEST(MsgBoxGuard, GameBoxesRunInsideTheGuardThroughTheReporterHooks) {
    plat::set_message_box_answer(plat::IDYES);
    auto queue_three_releases = [] {
        for (i32 i = 0; i < 3; ++i) {
            input_device.ring[i] = InputEvent{};
            input_device.ring[i].type = InputDevice::LEFT_RELEASE;
        }
        input_device.ring_read = 0;
        input_device.ring_write = 3;
    };
    auto queued = [] {
        return (input_device.ring_write - input_device.ring_read + InputDevice::RING_SIZE) % InputDevice::RING_SIZE;
    };
    queue_three_releases();
    msg_box.show("No hooks.");
    EXPECT_EQ(queued(), 3);

    error.before_box = enter_system_dialog;
    error.after_box = leave_system_dialog;
    for (bool ask : {false, true}) {
        queue_three_releases();
        mouse_cursor.hidden = 0;
        if (ask)
            EXPECT_TRUE(msg_box.ask("Leave the game?"));
        else
            msg_box.show("Saved.");
        EXPECT_EQ(mouse_cursor.hidden, 0);
        EXPECT_EQ(queued(), 1) << "two of the three events are gone";
    }
    error.before_box = nullptr;
    error.after_box = nullptr;
    input_device.ring_read = input_device.ring_write = 0;
    plat::set_message_box_answer(0);
}

}  // namespace
