/*
 * Checks how the game object loads and releases its tuning table, how the bridge hands out values
 * from it, and whether the sample data holds usable values. Loading reads RESOURCE\GAMEPLAY.RES
 * relative to the working folder, so each test first writes that file in a temporary folder and
 * makes the folder current. The table itself is the shared game_play_res, which every test must
 * leave released for the next one.
 */
#include "game/flow/game.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "game/res/game_play.h"
#include "game/flow/game_play_bridge.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/game_play_writer.h"
#include "tools/datagen/sample.h"

namespace {

// Resolved before any test changes the working folder.
const std::filesystem::path kUnitsSource =
    std::filesystem::absolute(std::filesystem::path(__FILE__).parent_path() / "../../../data/src/gameplay/UNITS.txt");

// A working folder holding RESOURCE\GAMEPLAY.RES; the game's table is left
// released.
class GamePlayFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The unit constants are read with the table: their keys come along.
        datagen::write_game_play(dir.file("RESOURCE/GAMEPLAY.RES"), {"{SOUND}\n[musVol10]85\n{SYS}\n[MinPDur]33\n",
                                                                     datagen::read_file(kUnitsSource.string())});
    }
    // Runs after a failed assertion too, so the shared table is released either way; a second
    // release after the test's own does nothing more.
    void TearDown() override { game.release_game_play_res(); }

    // Must stay declared before cwd: members are built in order, so the path exists when cwd needs
    // it, and cwd is destroyed first.
    TempDir dir;
    ScopedCwd cwd{dir.path()};
};

TEST_F(GamePlayFolder, LoadAndReleaseTheTable) {
    EXPECT_EQ(game.game_play_loaded, 0);
    game.load_game_play_res();
    EXPECT_NE(game.game_play_loaded, 0);
    EXPECT_STREQ(game_play_text_or_fatal("SOUND", "musVol10"), "85");

    // A second load replaces the table instead of adding its keys again.
    const u16 sections = game_play_res.section_count;
    game.load_game_play_res();
    ASSERT_EQ(game_play_res.section_count, sections);
    // The parser keeps a repeated key twice, so a load that merely added to the table would give 2
    // here.
    EXPECT_EQ(game_play_res.find_section("SOUND")->key_count, 1);

    game.release_game_play_res();
    EXPECT_EQ(game.game_play_loaded, 0);
    EXPECT_EQ(game_play_res.section_count, 0);
}

// The bridge tells two failures apart: without a table a text is null, but a key missing from a
// loaded table ends the program.
TEST_F(GamePlayFolder, BridgeAnswersOnlyFromALoadedTable) {
    GamePlayHook& hook = game_play_bridge;
    EXPECT_FALSE(hook.loaded());
    EXPECT_EQ(hook.text("SYS", "MinPDur"), nullptr);

    hook.load();
    EXPECT_TRUE(hook.loaded());
    EXPECT_STREQ(hook.text("SYS", "MinPDur"), "33");
    // This small table has MinPDur but not MaxPSkCt, and the exit happens in a child process, so
    // the loaded table is still there for the release below.
    EXPECT_EXIT(hook.text("SYS", "MaxPSkCt"), testing::ExitedWithCode(254), "Section SYS, key MaxPSkCt is missing");

    hook.release();
    EXPECT_FALSE(hook.loaded());
    EXPECT_EQ(game_play_res.section_count, 0);
}

// The sample set's table holds every key the program reads so far, in the
// form its readers convert.
TEST(GamePlaySample, HoldsTheKeysTheProgramReads) {
    TempDir dir;
    datagen::sample_game_play(sample_source_dir(), dir.path());
    ScopedCwd cwd(dir.path());
    game.load_game_play_res();

    // atoi gives 0 for text that is no number, so the check above zero also catches a malformed
    // value.
    for (const char* key : {"MinPDur", "MaxPSkCt", "FRIDURA"})
        EXPECT_GT(std::atoi(game_play_text_or_fatal("SYS", key)), 0) << key;
    for (const char* key : {"minCamDs", "maxCamDs", "scoffset"}) {
        // Starting at -1 makes the checks above 0 fail too when sscanf cannot read both numbers of
        // the "a/b" form.
        float a = -1, b = -1;
        EXPECT_EQ(std::sscanf(game_play_text_or_fatal("MOUSELIM", key), "%f/%f", &a, &b), 2) << key;
        EXPECT_GT(a, 0) << key;
        EXPECT_GT(b, 0) << key;
    }
    float min_a, min_b, max_a, max_b;
    std::sscanf(game_play_text_or_fatal("MOUSELIM", "minCamDs"), "%f/%f", &min_a, &min_b);
    std::sscanf(game_play_text_or_fatal("MOUSELIM", "maxCamDs"), "%f/%f", &max_a, &max_b);
    // Each lower limit must lie strictly below its upper one, or no camera distance would remain
    // between them.
    EXPECT_LT(min_a, max_a);
    EXPECT_LT(min_b, max_b);
    EXPECT_GT(std::atoi(game_play_text_or_fatal("MOUSEVAR", "moveTime")), 0);
    const float decel = std::strtof(game_play_text_or_fatal("MOUSEVAR", "decelPer"), nullptr);
    EXPECT_GT(decel, 0);
    EXPECT_LE(decel, 1);

    // The music steps rise from silence to full volume.
    int previous = -1;
    for (int step = 0; step <= 10; ++step) {
        char key[16];
        // Two digits give the keys musVol00 to musVol10, eleven steps in all.
        std::snprintf(key, sizeof key, "musVol%02d", step);
        const int volume = std::atoi(game_play_text_or_fatal("SOUND", key));
        EXPECT_GT(volume, previous) << key;
        EXPECT_LE(volume, 100) << key;
        previous = volume;
    }
    EXPECT_GT(std::atoi(game_play_text_or_fatal("SOUND", "cbm~Dela")), 0);
    game.release_game_play_res();
}

}  // namespace
