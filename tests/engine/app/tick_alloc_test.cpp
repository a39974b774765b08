// The steady-state tick allocates nothing: after a few warm-up ticks, further
// ticks of the started engine on the headless device (frame clear or the
// view's draw, input with the mouse moving, clock, present) make no block of
// the tracked heap, not even one they free again within the tick.
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/app/entry.h"
#include "engine/app/input_device.h"
#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "engine/device/sys3d.h"
#include "engine/device/video_config.h"
#include "platform/d3d9_headless.h"
#include "sys_test_support.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/sample.h"

namespace {

class TickAlloc : public SysFixture {
protected:
    void SetUp() override {
        SysFixture::SetUp();
        plat::d3d_reset_hooks();
        datagen::sample_all(sample_source_dir(), dir.path());
        cwd = std::make_unique<ScopedCwd>(dir.path());
        std::strcpy(user_folder_path, (home.path() + "/").c_str());
        video_config.reset();
        video_config.windowed = 1;
        // The smallest mode: clearing its frame is most of a tick's time.
        video_config.width = 640;
        video_config.height = 480;
        current_display_preset = 0;
        current_display_mode = DisplayMode{};
        tick_hooks = nullptr;
        // The whole start of the application object: window, device, the
        // engine's resources and the data set's tables.
        ASSERT_EQ(app.init(nullptr), 1);
        ASSERT_TRUE(app.device_ready());
        app.active = 1;
    }

    void TearDown() override {
        app.release_data();
        app.release_engine();
        user_folder_path[0] = 0;
        current_display_preset = 2;
        current_display_mode = DisplayMode{};
        cwd.reset();
        SysFixture::TearDown();
    }

    // One pass of the main loop: pending messages, then the tick.
    void tick(int n) {
        plat::inject_mouse_motion(n % 2 ? 3 : -3, 1);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        plat::advance_virtual_clock(2);
        app.run_tick();
    }

    TempDir dir;
    TempDir home;
    std::unique_ptr<ScopedCwd> cwd;
};

TEST_F(TickAlloc, SteadyTicksMakeNoHeapBlock) {
    struct Case {
        const char* name;
        bool game;  // a game installed, in the city view
        i16 speed;
    } cases[] = {
        {"no game: the frame is cleared", false, 1},
        {"city view running", true, 1},
        {"city view paused", true, 0},
        {"city view fast", true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tick_hooks = c.game ? &hooks : nullptr;
        app.set_game_mode(c.game ? GAME_MODE_CITY : GAME_MODE_NONE, false);
        app.speed = c.speed;
        for (int i = 0; i < 4; ++i) tick(i);

        constexpr int kTicks = 50;
        const u64 made = mem.blocks_made();
        const i32 blocks = mem.block_count();
        const i32 drawn = app.frames_drawn;
        const unsigned presents = plat::d3d_call_count(plat::D3DCall::Present);
        const int draws = hooks.draws;
        const i32 mouse_y = input_device.y;
        for (int i = 0; i < kTicks; ++i) tick(i);
        EXPECT_EQ(mem.blocks_made(), made);
        EXPECT_EQ(mem.block_count(), blocks);
        // The ticks did their work: every one drew and presented a frame.
        EXPECT_EQ(app.frames_drawn - drawn, kTicks);
        EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Present) - presents, unsigned(kTicks));
        EXPECT_EQ(hooks.draws - draws, c.game ? kTicks : 0);
        EXPECT_NE(input_device.y, mouse_y);
    }
}

// The count itself sees what the tick would do wrong: a block made and
// freed again within a tick leaves the live blocks as they were.
TEST_F(TickAlloc, TheCountSeesABlockFreedAgain) {
    const u64 made = mem.blocks_made();
    const i32 blocks = mem.block_count();
    MEM_DEL(MEM_ALLOC(16));
    EXPECT_EQ(mem.block_count(), blocks);
    EXPECT_EQ(mem.blocks_made(), made + 1);
    void* p = MEM_ALLOC(8);
    p = MEM_RESIZE(p, 64);  // a resize that moves the block makes one
    MEM_DEL(p);
    EXPECT_EQ(mem.blocks_made(), made + 3);
}

}  // namespace
