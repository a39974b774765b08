// The FUNC rows of game flow: the game clock's hour and minute as a script
// compares them, the speed a scene takes away and gives back, goals added
// and changed by name, the tile-game slots a scene sets and waits on, and
// the cinematics dialogue line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/game_set.h"
#include "game/city/cinematics_panel.h"
#include "game/res/end_cond_res.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "platform/clock.h"
#include "tests/game/flow/flow_fixture.h"
#include "tests/game/script/script_test_support.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

// The row's arguments are year, month, day, hour and minute, and -1 leaves a part out of the
// comparison, so this call looks at the time of day alone.
TEST(FlowRowsTest, IsGameTimeComparesTheTruncatedHourAndMinute) {
    const float saved_minute = game_clock.minute;
    struct Case {
        float minute;
        i32 answer;
    };
    // The clock's minute runs from midnight, so 12:00 is 720. The fraction is dropped before the
    // comparison: 720.99 is still 12:00, while 719.99 is 11:59 and 721 is 12:01.
    const Case cases[] = {{719.99f, 0}, {720.0f, 1}, {720.5f, 1}, {720.99f, 1}, {721.0f, 0}, {0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minute);
        game_clock.minute = c.minute;
        const CallResult r = run_call("FUNC(\"is_game_time\", -1, -1, -1, 12, 0)");
        ASSERT_EQ(r.type, SVT_INT);
        EXPECT_EQ(r.bits, c.answer);
    }
    // Every part given must match, the date's too.
    game_clock.minute = 720.0f;
    const std::string year = std::to_string(game_clock.year);
    EXPECT_EQ(run_call("FUNC(\"is_game_time\", " + year + ", -1, -1, 12, -1)").bits, 1);
    // The hour still matches here, so only the year, one too high, can turn the answer to 0.
    EXPECT_EQ(run_call("FUNC(\"is_game_time\", " + std::to_string(game_clock.year + 1) + ", -1, -1, 12, -1)").bits, 0);
    game_clock.minute = saved_minute;
}

// The speed fields live in the global sys, so they are zeroed after each test to keep one test's
// speed out of the next.
class GameSpeedRowsTest : public ::testing::Test {
protected:
    void TearDown() override {
        sys.running = 0;
        sys.speed = 0;
        sys.paused_speed = 0;
    }
};

// A script passes a speed level, which is not always the number stored in sys.speed: level 2 is
// stored as 2, but level 3 as 4. Level 0 stops the game and remembers the speed it was running at.
TEST_F(GameSpeedRowsTest, AScenesPauseGivesBackTheSpeedItTookEachTime) {
    sys.running = 1;
    sys.speed = 2;  // level 2
    run_call("FUNC(\"set_game_speed\", 0)");
    EXPECT_EQ(sys.running, 0);
    run_call("FUNC(\"restore_game_speed\")");
    EXPECT_EQ(sys.running, 1);
    EXPECT_EQ(sys.speed, 2);
    // This speed is set behind the script's back. The second restore puts 2 back over it, which
    // shows that restoring does not use up the remembered speed.
    sys.speed = 12;
    run_call("FUNC(\"restore_game_speed\")");  // the saved level stays
    EXPECT_EQ(sys.speed, 2);
}

// Since the game was stopped when the scene set its speed, there is no running speed to remember,
// and the restore leaves the scene's own speed in place.
TEST_F(GameSpeedRowsTest, SpeedTakenFromAPausedGameIsNotGivenBack) {
    sys.running = 0;
    sys.speed = 0;
    run_call("FUNC(\"set_game_speed\", 3)");
    EXPECT_EQ(sys.running, 1);
    EXPECT_EQ(sys.speed, 4);  // level 3
    run_call("FUNC(\"restore_game_speed\")");
    EXPECT_EQ(sys.speed, 4);
}

// The goal table of two kinds, by their display names.
class GoalRowsTest : public SampleTuningTest {
protected:
    // Order matters: the set file must be written before it is looked up, and the set must be open
    // before the goal kinds are loaded from its ECOND table.
    void SetUp() override {
        SampleTuningTest::SetUp();
        // The second column is the display name scripts use to pick a kind. A goal refers to its
        // kind by row number counted from 1, so Score is row 1.
        const std::vector<datagen::DbfRow> rows = {
            {"Game Score", "Score", "%1d points", "", "100", "1000"},
            {"Number of Complaints", "Complaints", "%1d complaints", "", "0", "20"},
        };
        datagen::write_set(tmp.file("RESOURCE/STD.SET"), "STD", "Standard game",
                           {{"ECOND", datagen::parse_dbf_columns(datagen::kEndConditionColumns), rows}});
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
        end_cond_res.load();
    }
    // Undone in the reverse order of SetUp, with the base fixture last.
    void TearDown() override {
        end_cond_res.free();
        game_set.deinit();
        SampleTuningTest::TearDown();
    }
};

TEST_F(GoalRowsTest, AGoalsValueIsSetInTheWinListFirst) {
    // The argument after the name picks the list, 1 for bonus goals and 0 for win goals. The
    // target, the parameter and the bonus follow it.
    run_call("FUNC(\"add_end_condition\", \"Score\", 1, 500.0, 3, 2.0, \"\")");
    run_call("FUNC(\"add_end_condition\", \"Score\", 0, 100.0, 0, 0.0, \"\")");
    run_call("FUNC(\"add_end_condition\", \"Complaints\", 1, 10.0, 0, 0.0, \"\")");
    ASSERT_EQ(game.win_goal_count, 1);
    ASSERT_EQ(game.bonus_goal_count, 2);
    EXPECT_EQ(game.bonus_goals[0].row, 1);
    EXPECT_EQ(i32(game.bonus_goals[0].parameter), 3);
    EXPECT_FLOAT_EQ(float(game.bonus_goals[0].bonus), 2.0f);

    // Score is now in both lists. The win goal goes from 100 to 777 and the search ends there, so
    // the bonus goal keeps its 500.
    run_call("FUNC(\"set_end_condition_para\", \"Score\", 777.0)");
    EXPECT_FLOAT_EQ(float(game.win_goals[0].target), 777.0f);
    EXPECT_FLOAT_EQ(float(game.bonus_goals[0].target), 500.0f);
    // A kind in the bonus list alone is changed there.
    run_call("FUNC(\"set_end_condition_para\", \"Complaints\", 4.0)");
    EXPECT_FLOAT_EQ(float(game.bonus_goals[1].target), 4.0f);
    // A name that is no kind changes nothing.
    run_call("FUNC(\"set_end_condition_para\", \"score\", 1.0)");
    // "score" differs from "Score" only in case, so kinds are matched by exact case.
    EXPECT_FLOAT_EQ(float(game.win_goals[0].target), 777.0f);
}

TEST(FlowRowsTest, TileGameSlotsAreSetOnlyInRangeAndAWaitHoldsWhileOneRuns) {
    game.clear_tile_games();
    run_call("FUNC(\"set_tile_game\", \"board.txt\", 3, 0)");
    run_call("FUNC(\"set_tile_game\", \"board.txt\", 1, 0)");
    EXPECT_EQ(game.tile_games[1].defined, 1);
    EXPECT_STREQ(game.tile_games[1].board_name, "board.txt");
    // Not started yet: finished.
    EXPECT_EQ(run_call("FUNC(\"is_tile_game_finished\", 1)").bits, 1);
    // Setting a slot only defines its game; a wait begins to hold once the game is started.
    run_call("FUNC(\"start_tile_game\", 1)");
    ScriptRoot wait = compile_script("\"t\" { WAIT { FUNC(\"is_tile_game_finished\", 1) } EXIT }");
    ASSERT_TRUE(wait);
    // WAIT tests its condition again at each execute, so the same script object stays at this
    // point until the slot's game is finished, then runs on to EXIT.
    EXPECT_EQ(wait->execute(SHK_GAME, nullptr), SR_WAIT);
    game.finish_tile_game(1, 1);
    EXPECT_EQ(wait->execute(SHK_GAME, nullptr), SR_EXIT);
    // A slot outside 0..2 never holds a wait.
    EXPECT_EQ(run_call("FUNC(\"is_tile_game_finished\", 7)").bits, 1);
    game.clear_tile_games();
}

// The row both sets the fade and answers whether it is over. WAIT calls it again at each execute,
// so a repeated call must not restart a fade already under way, or the wait would never end.
TEST(FlowRowsTest, ACinematicsFadeHoldsAWaitFromItsFirstDrawForItsDuration) {
    plat::use_virtual_clock(true);
    plat::advance_virtual_clock(50000);
    struct Case {
        const char* row;
        CinematicsFade* fade;
    };
    // Each row is paired with the panel fade it drives, so that the loop can start that fade by
    // hand and reset it afterwards.
    const Case cases[] = {{"set_cinematics_background_fade", &cinematics_panel.background_fade},
                          {"set_cinematics_text_fade", &cinematics_panel.text_fade}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Mode 0 is no fade: over at once.
        ScriptRoot none = compile_script(std::string("\"t\" { WAIT { FUNC(\"") + c.row + "\", 0, 1000, 0) } EXIT }");
        EXPECT_EQ(none->execute(SHK_GAME, nullptr), SR_EXIT);

        ScriptRoot fade = compile_script(std::string("\"t\" { WAIT { FUNC(\"") + c.row + "\", 255, 1000, 0) } EXIT }");
        EXPECT_EQ(fade->execute(SHK_GAME, nullptr), SR_WAIT);
        plat::advance_virtual_clock(5000);
        EXPECT_EQ(fade->execute(SHK_GAME, nullptr), SR_WAIT) << "not drawn yet: not started";
        // The 1000 ms count from this call, not from the script's first execute 5000 ms earlier:
        // at 999 the wait still holds, and at 1000 it ends.
        CinematicsPanel::fade_alpha(c.fade, u32(plat::time_ms()));  // the panel's draw starts it
        plat::advance_virtual_clock(999);
        EXPECT_EQ(fade->execute(SHK_GAME, nullptr), SR_WAIT);
        plat::advance_virtual_clock(1);
        EXPECT_EQ(fade->execute(SHK_GAME, nullptr), SR_EXIT);
        *c.fade = CinematicsFade{};
    }
    // The virtual clock is shared by the whole process, so later tests need it switched off.
    plat::use_virtual_clock(false);
}

TEST(FlowRowsTest, TheCinematicsDialogueLineHasItsBlankRunsCollapsed) {
    // The runs of three and two blanks each shrink to a single one, and the words stay as they
    // are.
    run_call("FUNC(\"set_cinematics_dialog\", \"Paris   at  dawn\")");
    EXPECT_STREQ(cinematics_panel.dialog_line.c_str(), "Paris at dawn");
    run_call("FUNC(\"unset_cinematics_dialog\")");
    EXPECT_STREQ(cinematics_panel.dialog_line.c_str(), "");
}

}  // namespace
