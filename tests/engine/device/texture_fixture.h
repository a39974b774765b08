#pragma once
// The global device layer started windowed on the headless device in a
// fresh working folder, for the texture kinds and the texture manager (which
// create through the global `sys3d`). Every test must leave no object of the
// layer alive.
#include <gtest/gtest.h>

#include "engine/device/sys3d.h"
#include "engine/device/video_config.h"
#include "platform/d3d9_headless.h"
#include "tests/engine/device/sys3d_fixture.h"
#include "tests/support/temp_dir.h"

namespace texture_test {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::d3d_reset_hooks();
        baseline = plat::d3d_live_objects();
        cwd = new ScopedCwd(tmp.path());
        video_config.reset();
        video_config.windowed = 1;
        prepare_device();
        ASSERT_TRUE(sys3d.init());
        plat::d3d_reset_log();
    }

    void TearDown() override {
        sys3d.shutdown();
        EXPECT_EQ(plat::d3d_live_objects(), baseline) << "an object of the layer outlived the test";
        plat::d3d_reset_hooks();
        delete cwd;
    }

    // Files and capabilities the device layer starts with, in the test's
    // working folder.
    virtual void prepare_device() {}

    TempDir tmp;
    ScopedCwd* cwd = nullptr;
    unsigned baseline = 0;
};

}  // namespace texture_test
