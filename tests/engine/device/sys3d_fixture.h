#pragma once
// A Sys3d of its own on the headless device, windowed, started in a fresh
// working folder (for the marker files) with the nine interface resolutions
// as the display-mode presets. Every test must leave no object of the layer alive.
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/video_config.h"
#include "engine/device/sys3d.h"
#include "platform/d3d9_headless.h"
#include "tests/support/temp_dir.h"

namespace sys3d_test {

inline bool preset_size(i32 preset, i32* width, i32* height) {
    static const i32 sizes[9][2] = {{640, 480},   {800, 600},  {1024, 768}, {1200, 900}, {1280, 960},
                                    {1280, 1024}, {1366, 768}, {1600, 900}, {1920, 1080}};
    if (preset < 0 || preset >= 9)
        return false;
    *width = sizes[preset][0];
    *height = sizes[preset][1];
    return true;
}

inline i32 selected_preset = -1;
inline void preset_select(i32 preset) { selected_preset = preset; }

class Sys3dTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::d3d_reset_hooks();
        plat::d3d_reset_log();
        baseline = plat::d3d_live_objects();
        cwd = std::make_unique<ScopedCwd>(dir.path());
        video_config.reset();
        // Full screen needs a window; the tests have none.
        video_config.windowed = 1;
        selected_preset = -1;
        s = std::make_unique<Sys3d>();
        s->preset_size = preset_size;
        s->preset_select = preset_select;
    }

    void TearDown() override {
        s.reset();
        EXPECT_EQ(plat::d3d_live_objects(), baseline) << "an object of the layer outlived the test";
        plat::d3d_reset_hooks();
        cwd.reset();
    }

    void start() {
        ASSERT_TRUE(s->init());
        plat::d3d_reset_log();
    }

    TempDir dir;
    std::unique_ptr<ScopedCwd> cwd;
    std::unique_ptr<Sys3d> s;
    unsigned baseline = 0;
};

}  // namespace sys3d_test
