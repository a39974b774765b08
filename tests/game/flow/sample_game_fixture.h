#pragma once
// The whole sample data set generated into a working folder, on the headless
// device with the texture manager, the canvas and the STD set open: the
// ground for tests that load every resource and build games.
#include <gtest/gtest.h>

#include "engine/app/config.h"
#include "engine/base/async_file.h"
#include "engine/base/game_set.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/canvas.h"
#include "interface/frontend/main_menu.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/support/sample_set.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/sample.h"

class SampleGameTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        write_sample_set(tmp.path());
        saved_draw_distance = game_config.draw_distance;
        texture_directory.init();
        texture_manager.init();
        ASSERT_TRUE(canvas.recreate());
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
    }

    void TearDown() override {
        game_config.draw_distance = saved_draw_distance;
        main_menu.saved_draw_distance = 0;
        stop_engine();
        DeviceTest::TearDown();
    }

    // The engine's side: the canvas, the textures and the game sets.
    void stop_engine() {
        game_set.deinit();
        canvas.free();
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
    }

    i32 saved_draw_distance = 0;
};
