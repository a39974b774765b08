// The loading screen's stepping rules: when a step presents a frame, how the
// bar fills and stays full, the screens without a bar, and the end of a
// screen; then the screen fade's opacity over game time.
#include "interface/frontend/loading_progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/device/sys3d.h"
#include "engine/device/texture_manager.h"
#include "interface/frontend/screen_fade.h"
#include "platform/clock.h"

namespace {

// One run of steps on a screen type, `ms_per_step` apart on the clock: how
// many frames were presented and where the counters ended.
struct StepCase {
    const char* what;
    i32 type;
    i32 steps;
    u32 ms_per_step;
    i32 clears_after_first;  // world clears completed after the first step
    u32 presents;
    i16 count;
    i16 bar_width;
};

// Steps on the virtual clock, on a display of `hz` (0: one that does not
// say, taken as 60).
void run_steps(const StepCase& c, u32 hz, LoadingProgress& progress) {
    plat::use_virtual_clock(true);
    plat::set_virtual_time(100000);
    sys3d.present_params.Windowed = TRUE;
    sys3d.desktop_mode.refresh_rate = hz;
    progress.begin(c.type);
    for (i32 i = 0; i < c.steps; ++i) {
        progress.step("Loading something");
        if (i == 0)
            for (i32 k = 0; k < c.clears_after_first; ++k) progress.count_clear();
        plat::advance_virtual_clock(c.ms_per_step);
    }
    sys3d.present_params.Windowed = FALSE;
    sys3d.desktop_mode.refresh_rate = 0;
    plat::use_virtual_clock(false);
}

TEST(LoadingProgress, StepsPresentOnlyWhenThePictureChanged) {
    const StepCase cases[] = {
        // 200 pixels over 318 steps, a refresh apart: the first step, then
        // every time the bar has grown by two pixels or more.
        {"the first step presents", 1, 1, 17, 0, 1, 1, -1},
        {"a bar of one pixel more is not a change", 1, 2, 17, 0, 1, 2, -1},
        {"two pixels more are", 1, 3, 17, 0, 2, 3, 1},
        {"then two pixels more each time", 1, 8, 17, 0, 3, 8, 3},
        {"an overflowing screen keeps a full bar", 2, 300, 17, 0, 80, 300, 200},
        {"the quit screen presents once without a bar", 5, 50, 17, 0, 1, 50, -1},
        {"a completed world clear presents the darkened quit screen", 5, 50, 17, 1, 2, 50, -1},
        {"steps without a screen do nothing", 0, 10, 17, 0, 0, 0, -1},
        // Quicker steps: a grown bar waits for the display's next refresh
        // (16 ms at 60 Hz), the first picture and a full bar do not.
        {"five-millisecond steps show every fourth", 1, 40, 5, 0, 10, 40, 22},
        {"a screen loaded within one refresh shows its first and full bar", 2, 300, 0, 0, 2, 300, 200},
        {"the darkened quit screen does not wait", 5, 50, 0, 1, 2, 50, -1},
    };
    for (const StepCase& c : cases) {
        LoadingProgress progress;
        run_steps(c, 0, progress);
        EXPECT_EQ(progress.presents, c.presents) << c.what;
        EXPECT_EQ(progress.count, c.count) << c.what;
        EXPECT_EQ(progress.last_bar_width, c.bar_width) << c.what;
    }
}

TEST(LoadingProgress, ASlowerDisplayTakesFewerFrames) {
    // At 30 Hz the bar waits 33 ms between frames.
    LoadingProgress progress;
    run_steps({"30 Hz", 1, 40, 5, 0, 0, 0, 0}, 30, progress);
    EXPECT_EQ(progress.presents, 6u);
    EXPECT_EQ(progress.last_bar_width, 22);
}

TEST(LoadingProgress, EndPresentsAFullBarAndClosesTheScreen) {
    LoadingProgress progress;
    progress.begin(LOADING_TYPE_START);
    for (i32 i = 0; i < 100; ++i) progress.step("Loading x");
    const u32 before = progress.presents;
    progress.end();
    EXPECT_EQ(progress.last_bar_width, LOADING_BAR_WIDTH);
    EXPECT_EQ(progress.presents, before + 1);  // the full bar once, not twice
    EXPECT_EQ(progress.type, LOADING_TYPE_NONE);
    progress.step("after the end");
    EXPECT_EQ(progress.presents, before + 1);
}

// A fatal error while loading ends the process with the screen up: the
// engine's shutdown ends every texture, then the screen goes with the static
// objects. It must not give its textures back a second time.
TEST(LoadingProgress, AScreenOutlivingTheTextureManagersShutdownReleasesNothingTwice) {
    texture_manager.init();
    {
        LoadingProgress progress;
        progress.set_texture = texture_manager.create_texture_2d();
        progress.background_texture = texture_manager.create_texture_2d();
        ASSERT_TRUE(texture_manager.holds(progress.set_texture));
        texture_manager.deinit();
        EXPECT_FALSE(texture_manager.holds(progress.set_texture));
        EXPECT_FALSE(texture_manager.holds(progress.background_texture));
        progress.release();  // freed memory here would be a sanitizer report
        EXPECT_EQ(progress.set_texture, nullptr);
    }
    // While the manager runs, the screen's release still gives them back.
    texture_manager.init();
    LoadingProgress progress;
    TextureBase* t = progress.set_texture = texture_manager.create_texture_2d();
    texture_manager.add_ref(t);
    progress.release();
    EXPECT_EQ(t->ref_count, 1);
    texture_manager.release(t);
    texture_manager.deinit();
}

TEST(LoadingProgress, TotalsAndBarsOfTheNineScreens) {
    const i32 totals[] = {0, 318, 79, 79, 79, 200, 6, 201, 201, 201, 0};
    for (i32 type = 0; type <= 10; ++type) EXPECT_EQ(LoadingProgress::total_of(type), totals[type]) << type;
    EXPECT_FALSE(LoadingProgress::has_bar(5));
    EXPECT_FALSE(LoadingProgress::has_bar(6));
    EXPECT_TRUE(LoadingProgress::has_bar(7));
}

struct FadeCase {
    const char* what;
    bool fade_out;
    u32 seconds;
    u32 elapsed_ms;
    i32 alpha;
    bool still_fading;
};

TEST(ScreenFade, OpacityFollowsGameTimeAndFinishedFadesEnd) {
    const FadeCase cases[] = {
        {"a fade out half way", true, 1, 500, 127, true},
        {"a fade out that reached black ends", true, 1, 1000, 255, false},
        {"a fade in a third of the way", false, 3, 1000, 170, true},
        {"a fade in that reached clear ends", false, 3, 3000, 0, false},
        {"a paused game holds the fade where it is", false, 3, 0, 255, true},
        {"a fade out of no seconds ends at its first millisecond", true, 0, 1, 255, false},
    };
    for (const FadeCase& c : cases) {
        ScreenFade fade;
        const u32 start = 5000;
        if (c.fade_out) {
            fade.set_fade_out_seconds(c.seconds);
            fade.start_fade_out(start);
        } else {
            fade.set_fade_in_seconds(c.seconds);
            fade.start_fade_in(start);
        }
        fade.update(start + c.elapsed_ms);
        EXPECT_EQ(fade.alpha, c.alpha) << c.what;
        EXPECT_EQ(fade.is_fading(), c.still_fading) << c.what;
    }
}

}  // namespace
