// The steady-state loop allocates nothing: after a few warm-up ticks,
// further passes of the main loop with the started engine on the headless
// device (the message pump, the frame clear or the view's draw, input with
// the mouse moving, clock, present) make no block of the tracked heap, and
// no heap allocation anywhere in the process, not even one they free again
// within the tick.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/app/entry.h"
#include "engine/app/input_device.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/sys3d.h"
#include "engine/device/video_config.h"
#include "platform/d3d9_headless.h"
#include "sys_test_support.h"
#include "tests/support/heap_allocations.h"
#include "tests/support/sample_set.h"
#include "tests/support/temp_dir.h"

namespace {

class TickAlloc : public SysFixture {
protected:
    void SetUp() override {
        SysFixture::SetUp();
        plat::d3d_reset_hooks();
        write_sample_set(dir.path());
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
        app.begin_main_loop(0);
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

    // Passes of the main loop up to and including the next tick.
    void tick(int n) {
        plat::inject_mouse_motion(n % 2 ? 3 : -3, 1);
        const u32 ran = app.ticks_run;
        for (int pass = 0; pass < 100 && app.ticks_run == ran && !app.quit; ++pass) app.loop_pass();
        ASSERT_EQ(app.ticks_run, ran + 1);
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
        {"city view at speed 2", true, 2},
        {"city view fast", true, 4},
        {"city view at top speed", true, 12},
    };
    // The city's music cue repeats every "cbm~Dela" ms (four minutes in the
    // sample tuning table): an event that loads a clip, not a cost of every
    // tick. No game-play table is loaded here, so set the repeat as the
    // sample has it and start its timer now.
    app.music_cue_delay = 240000;
    app.music_cue_delay_read = 1;
    app.city_cue_time = misc.get_time_ms();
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
        // The test's own record of the hooks' calls (short texts) must not
        // grow while the game's allocations are counted.
        hooks.calls.reserve(hooks.calls.size() + kTicks * 16);
        HeapAllocations heap;
        for (int i = 0; i < kTicks; ++i) tick(i);
        EXPECT_EQ(heap.made(), 0u);
        EXPECT_EQ(mem.blocks_made(), made);
        EXPECT_EQ(mem.block_count(), blocks);
        // The ticks did their work: every one drew and presented a frame.
        EXPECT_EQ(app.frames_drawn - drawn, kTicks);
        EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::Present) - presents, unsigned(kTicks));
        EXPECT_EQ(hooks.draws - draws, c.game ? kTicks : 0);
        EXPECT_NE(input_device.y, mouse_y);
    }
}

// The counts themselves see what the tick would do wrong: a block made and
// freed again within a tick leaves the live blocks as they were; the
// process's count sees the C library's and the C++ allocations of any
// thread.
TEST_F(TickAlloc, TheCountsSeeABlockFreedAgain) {
    {
        HeapAllocations heap;
        // Through volatile pointers, so the compiler cannot drop the pairs.
        void* volatile block = std::malloc(24);
        std::free(block);
        void* volatile object = ::operator new(16);
        ::operator delete(object);
        std::thread([] {
            void* volatile zeroed = std::calloc(4, 8);
            std::free(zeroed);
        }).join();
        // The thread's own start allocates too: at least the three blocks.
        EXPECT_GE(heap.made(), 3u);
        heap.restart();
        EXPECT_EQ(heap.made(), 0u);
    }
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
