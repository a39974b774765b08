#pragma once
// A Sys3d of its own on the headless device, windowed, started in a fresh
// working folder (for the marker files) with the interface's nine display-mode
// presets. Every test must leave no object of the layer alive.
#include <gtest/gtest.h>

#include <memory>

#include "engine/device/display_mode.h"
#include "engine/device/sys3d.h"
#include "engine/device/video_config.h"
#include "platform/d3d9_headless.h"
#include "tests/support/temp_dir.h"

namespace sys3d_test {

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
        // Cleared so that a test sees the preset the device selects.
        current_display_mode = DisplayMode{};
        s = std::make_unique<Sys3d>();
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
