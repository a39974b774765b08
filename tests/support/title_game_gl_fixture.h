#pragma once
// A GL test of the real game's screens: the sample data set written by our
// own writers, the canvas on the back buffer and the STD game set open; at
// the end the game's world, resources and settings are put back as the
// program found them. The pixel tests of the title city and the city view
// share it.
#include "engine/app/config.h"
#include "engine/base/game_set.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "engine/ui2d/canvas.h"
#include "game/flow/game.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/support/sample_set.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/sample.h"

class TitleGameGlTest : public GlDeviceTest {
protected:
    void prepare_files() override { write_sample_set(tmp.path()); }

    void SetUp() override {
        GlDeviceTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        saved_draw_distance = game_config.draw_distance;
        screen_surface.attach(sys3d.back_buffer);
        ASSERT_TRUE(canvas.recreate());
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
    }

    void TearDown() override {
        if (!on_gl) return;
        game.clear_world();
        game.release_resources();
        game.deinit();
        load_progress.type = 0;
        game_config.draw_distance = saved_draw_distance;
        main_menu.saved_draw_distance = 0;
        game_set.deinit();
        canvas.free();
        screen_surface.release();
        GlDeviceTest::TearDown();
    }

    i32 saved_draw_distance = 0;
};
