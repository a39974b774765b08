#pragma once
// A working folder whose RESOURCE\GAMEPLAY.RES is the sample data set's
// tuning table, loaded into game_play_res for the test and released after.
// The game object's world state is cleared around each test.
#include <gtest/gtest.h>

#include <string>

#include "game/flow/game.h"
#include "game/res/game_play.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/game_play_writer.h"

class SampleTuningTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string dir = sample_source_dir() + "/gameplay/";
        datagen::write_game_play(tmp.file("RESOURCE/GAMEPLAY.RES"),
                                 {datagen::read_file(dir + "GAMEPLAY.txt"), datagen::read_file(dir + "UNITS.txt")});
        game.load_game_play_res();
        reset_game();
    }
    void TearDown() override {
        reset_game();
        game.release_game_play_res();
    }
    static void reset_game() {
        game.free_end_conds();
        game.retry_count = 0;
        game.scenario_number = 0;
        game.game_type = 0;
        game.game_over = 0;
        game.score = 0;
    }

    TempDir tmp;
    ScopedCwd cwd{tmp.path()};
};
