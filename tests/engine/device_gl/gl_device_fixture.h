#pragma once
// The global 3D device started windowed (at 640 x 480 unless the fixture
// says otherwise) on the GL backend over a surfaceless EGL context, in a
// fresh working folder, with the texture directory and manager running. A fixture writes its files into `tmp` in
// `prepare_files`, before the device and the texture directory start.
// Skipped where no EGL device offers OpenGL 4.5 core. Every test must leave
// no object of the layer alive.
#include <gtest/gtest.h>

#include "engine/app/config.h"
#include "engine/base/async_file.h"
#include "engine/device/display_mode.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/device/video_config.h"
#include "platform/d3d9_gl.h"
#include "platform/d3d9_headless.h"
#include "platform/d3dx9math.h"
#include "tests/support/temp_dir.h"

class GlDeviceTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 640, kHeight = 480;
    // The desktop the windowed device sits on refreshes once a second. The
    // loading screen shows a growing bar once per refresh of the display, so
    // a fixture that loads the game's resources (seconds in the sanitized
    // build) draws a few loading frames instead of a hundred. Nothing else
    // reads the desktop's rate.
    static constexpr UINT kDesktopRefreshHz = 1;

    virtual void prepare_files() {}

    void SetUp() override {
        plat::d3d_reset_hooks();
        const char* why = "";
        if (!plat::d3d_use_egl_backend(&why)) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core: " << why;
        on_gl = true;
        plat::d3d_set_draw_history(draw_history);
        baseline = plat::d3d_live_objects();
        const D3DDISPLAYMODE mode = {UINT(width), UINT(height), 60, D3DFMT_X8R8G8B8};
        plat::d3d_set_adapter_modes(&mode, 1);
        plat::d3d_set_desktop_mode({1024, 768, kDesktopRefreshHz, D3DFMT_X8R8G8B8});
        cwd = new ScopedCwd(tmp.path());
        prepare_files();
        video_config.reset();
        video_config.windowed = 1;
        video_config.width = width;
        video_config.height = height;
        current_display_mode = DisplayMode{};
        game_config.texture_quality = 1;
        ASSERT_TRUE(sys3d.init());
        ASSERT_EQ(sys3d.present_params.BackBufferWidth, UINT(width));
        ASSERT_EQ(sys3d.present_params.BackBufferHeight, UINT(height));
        ASSERT_EQ(current_display_mode.width, width);
        texture_directory.init();
        texture_manager.init();
    }

    void TearDown() override {
        if (!on_gl) return;
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
        sys3d.shutdown();
        EXPECT_EQ(plat::d3d_live_objects(), baseline) << "an object of the layer outlived the test";
        delete cwd;
        plat::d3d_use_headless_backend();
        plat::d3d_reset_hooks();
    }

    // The world at the origin and the camera 3 units in front of it,
    // looking at it through a 0.9 radian field, set on the device and kept
    // in the device layer's copies that the vertex shaders load.
    void look_at_origin() {
        D3DXMatrixIdentity(&sys3d.world_matrix);
        sys3d.object_matrix = sys3d.world_matrix;
        D3DXMatrixIdentity(&sys3d.view_matrix);
        sys3d.view_matrix._43 = 3.0f;
        D3DXMatrixPerspectiveFovLH(&sys3d.projection_matrix, 0.9f, float(width) / float(height), 0.5f, 20.0f);
        sys3d.device->SetTransform(D3DTS_WORLD, &sys3d.world_matrix);
        sys3d.device->SetTransform(D3DTS_VIEW, &sys3d.view_matrix);
        sys3d.device->SetTransform(D3DTS_PROJECTION, &sys3d.projection_matrix);
    }

    // A fixture may choose another display mode of the presets in its
    // constructor.
    int width = kWidth, height = kHeight;
    // The draws the layer keeps for the test to read (plat::d3d_draw): none
    // unless the fixture's constructor asks, as in the game. Keeping them
    // copies and decodes every vertex of every draw, about a third of a
    // pixel test's processor time in the sanitized build.
    unsigned draw_history = 0;
    TempDir tmp;
    ScopedCwd* cwd = nullptr;
    unsigned baseline = 0;
    bool on_gl = false;
};
