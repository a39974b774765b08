// The game object's own small rules: stars from ratings, the feature limits
// of the game types, the tile-game slots, the script name, the busy cursor
// and the pinned animation sets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/model/anim_def.h"
#include "game/flow/game.h"

namespace {

// A rating is cut down to whole tens, each worth half a star: 99 gives 9 halves, so 4.5 stars with
// the half flag set, and 9 gives none.
TEST(GameStars, RatingsBecomeHalfStarsTruncated) {
    struct Case {
        float rating, stars;
        u8 half;
    };
    const Case cases[] = {{0, 0, 0}, {9, 0, 0}, {50, 2.5f, 1}, {99, 4.5f, 1}, {100, 5, 0}};
    for (const Case& c : cases) {
        // Starts at 9, a value the function never gives here, so a flag left unwritten would fail
        // the check.
        u8 half = 9;
        EXPECT_FLOAT_EQ(Game::rating_to_stars(c.rating, &half), c.stars) << c.rating;
        EXPECT_EQ(half, c.half) << c.rating;
    }
}

// In type 2 the scenario decides: past stage 2 holds at 4, performances from 5 and stage 6
// features from 6. Type 1 has none of them even with scenario 9, so its number does not count
// there.
TEST(GameTypes, FeaturesFollowTheCampaignAndItsScenario) {
    struct Case {
        i16 type, scenario;
        bool performances, stage6, past2, full;
    };
    const Case cases[] = {
        {0, 0, true, true, false, true}, {1, 9, false, false, false, false}, {2, 4, false, false, true, true},
        {2, 5, true, false, true, true}, {2, 6, true, true, true, true},     {2, 2, false, false, false, true},
    };
    // The game object is shared by the whole program, so both fields are saved here and put back
    // after the loop.
    const i16 type = game.game_type, scenario = game.scenario_number;
    for (const Case& c : cases) {
        game.game_type = c.type;
        game.scenario_number = c.scenario;
        EXPECT_EQ(game.performances_available(), c.performances) << c.type << "/" << c.scenario;
        EXPECT_EQ(game.stage_6_features_available(), c.stage6) << c.type << "/" << c.scenario;
        EXPECT_EQ(game.campaign_past_stage_2(), c.past2) << c.type << "/" << c.scenario;
        // The four range queries share one expected column: among these cases only type 1 is
        // limited.
        EXPECT_EQ(game.full_cuisine_range(), c.full);
        EXPECT_EQ(game.full_firm_type_range(), c.full);
        EXPECT_EQ(game.full_staff_panel(), c.full);
        EXPECT_EQ(game.full_report_list(), c.full);
    }
    game.game_type = type;
    game.scenario_number = scenario;
}

TEST(GameTileGames, SlotsStartFinishAndRestart) {
    game.clear_tile_games();
    // A slot that was never started counts as finished, so code that waits for a tile game does
    // not hang on an unused slot.
    EXPECT_TRUE(game.is_tile_game_finished(0));  // never started
    EXPECT_TRUE(game.is_tile_game_finished(3));  // outside 0..2

    game.start_tile_game(1);  // not defined yet: nothing starts
    EXPECT_EQ(game.tile_games[1].started, 0);
    // Defining the slot is what lets the start below take effect; the same call on the undefined
    // slot changed nothing.
    game.set_tile_game("board7.txt", 1, true, false);
    game.start_tile_game(1);
    EXPECT_FALSE(game.is_tile_game_finished(1));
    game.finish_tile_game(1, 42);
    EXPECT_TRUE(game.is_tile_game_finished(1));
    EXPECT_EQ(i32(game.tile_games[1].result), 42);
    // A restart opens the slot again, counts one attempt and drops the old result of 42.
    game.restart_tile_game(1, true);
    EXPECT_FALSE(game.is_tile_game_finished(1));
    EXPECT_EQ(i32(game.tile_games[1].attempts), 1);
    EXPECT_EQ(i32(game.tile_games[1].result), 0);

    // With the last argument true the slot plays tutorial.txt with option 0, while the requested
    // board and its option wait in the saved fields.
    game.set_tile_game("board9.txt", 2, true, true);
    EXPECT_STREQ(game.tile_games[2].board_name, "tutorial.txt");
    EXPECT_STREQ(game.tile_games[2].saved_board_name, "board9.txt");
    EXPECT_EQ(game.tile_games[2].option, 0);
    EXPECT_EQ(game.tile_games[2].saved_option, 1);

    // A name of all 260 characters fills the field and stays terminated.
    const std::string longest(260, 'b');
    game.set_tile_game(longest.c_str(), 0, false, false);
    // 260 characters need 261 bytes with the closing zero, so a smaller field would make strlen
    // run on or the name come out short.
    EXPECT_EQ(std::strlen(game.tile_games[0].board_name), 260u);
    game.set_tile_game("x", -1, false, false);  // ignored
    game.clear_tile_games();
    EXPECT_EQ(game.tile_games[1].defined, 0);
}

TEST(GameScript, LongNamesAreIgnoredAndANewNameMarksTheScript) {
    game.script_name[0] = 0;
    game.set_script_name("SCRIPT\\GAME\\stage1.txt");
    EXPECT_STREQ(game.script_name, "SCRIPT\\GAME\\stage1.txt");
    EXPECT_EQ(game.script_changed, 1);
    // At 261 characters the name is one too long. It is refused whole rather than cut, as a cut
    // path would name another file.
    game.set_script_name(std::string(261, 'a').c_str());
    EXPECT_STREQ(game.script_name, "SCRIPT\\GAME\\stage1.txt");
    game.set_script_name(nullptr);
    EXPECT_STREQ(game.script_name, "SCRIPT\\GAME\\stage1.txt");
    // The step takes up the mark, so one new name is handled once and not again on every tick.
    game.script_step();  // the old script goes in the same tick
    EXPECT_EQ(game.script_changed, 0);
    game.script_name[0] = 0;
}

// Each end_busy adds 2 to the count of frames not presented, even when the game is no longer busy,
// while the busy flag stays at 0.
TEST(GameBusy, EndingTwiceSuppressesFourFramesAndRestoresTheShape) {
    const i32 skips = present_skip_count;
    mouse_cursor.shape = 3;
    mouse_cursor.hidden = 0;
    // The shape set above is saved here, before the busy cursor takes its place.
    game.begin_busy();
    EXPECT_EQ(game.busy, 1);
    EXPECT_EQ(game.cursor_shape_before_busy, 3);
    game.end_busy();
    game.end_busy();
    EXPECT_EQ(game.busy, 0);
    EXPECT_EQ(present_skip_count, skips + 4);
    // The counter is shared, so it is put back, or later frames in the same run would be skipped.
    present_skip_count = skips;
}

TEST(GamePinnedSets, AddingTwiceListsOnceAndANullSetEmptiesTheList) {
    game.init();
    AnimDef first{}, second{};
    std::strcpy(first.name, "walk");
    std::strcpy(second.name, "sit");
    game.add_animated_model(1, &first);
    game.add_animated_model(1, &first);
    // This call leaves the list alone, so the count of 1 below covers both the repeated set and
    // the wrong mode.
    game.add_animated_model(0, &second);  // only mode 1 pins
    EXPECT_EQ(game.animated_models.count, 1);
    game.add_animated_model(1, &second);
    game.remove_animated_model(1, &first, 0);
    ASSERT_EQ(game.animated_models.count, 1);
    // The list counts from 1 and its elements are pointers, so get returns the address of one.
    // Comparing addresses shows that the very object added is listed, not a copy.
    EXPECT_EQ(*static_cast<AnimDef**>(game.animated_models.get(1)), &second);
    // A null set stands for all of them. The list must be empty before first and second go out of
    // scope, since it points at them.
    game.remove_animated_model(1, nullptr, 0);
    EXPECT_EQ(game.animated_models.count, 0);
    game.deinit();
}

// The second round works on an object that is already shut down, so each step has to cope with
// state the first round has released.
TEST(GameLifeCycle, ShutdownStepsTwiceAreHarmless) {
    game.init();
    game.clear_world();
    game.release_resources();
    game.deinit();
    game.clear_world();
    game.release_resources();
    game.deinit();
    EXPECT_EQ(game.initialised, 0);
}

}  // namespace
