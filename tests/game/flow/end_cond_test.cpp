// The goal lists: eased targets on retries (DIFFREDU 0.9 of the sample
// tuning table), the signed-byte limit of a list, deleting and moving
// goals, and the monthly check's win and loss rules.
#include <gtest/gtest.h>

#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "tests/game/flow/flow_fixture.h"

namespace {

using EndCondTest = SampleTuningTest;

// One goal as handed to add_end_cond (row, target, parameter) with the retry count in force, and
// the two values that must be read back from the list.
struct EaseCase {
    u8 row;
    i16 retries;
    float target;
    i32 parameter;
    float stored_target;
    i32 stored_parameter;
};

// Each case fills the empty win list with one goal and reads it back from index 0. The parameter
// is compared as an integer, so 100 x 0.80999994 = 80.999994 must come back as 80, not 81.
TEST_F(EndCondTest, TargetsAreEasedPerRetryWithTwoSignificantDigits) {
    const EaseCase cases[] = {
        {1, 2, 5000.0f, 100, 4000.0f, 80},  // 5000 x 0.81 = 4050, written 4e+03; 100 x 0.80999994
        {3, 2, 2.5f, 0, 2.0f, 0},           // 2.025 written 2
        {21, 1, 100.0f, 10, 110.0f, 11},    // the "at most" row: x 1.1
        {1, 0, 1997.0f, 0, 2000.0f, 0},     // two digits even without a retry
        {4, 0, 1234.0f, 0, 1200.0f, 0},    {30, 3, 1234.0f, 7, 1234.0f, 7},  // a row outside 1..22 is stored as given
        {1, -1, 900.0f, 0, 1000.0f, 0},                                      // a negative count divides
    };
    for (const EaseCase& c : cases) {
        game.retry_count = c.retries;
        // The bonus 5 and the firm 3 are the same for each case, because easing must leave them as
        // given.
        game.add_end_cond(c.row, GAME_GOAL_LIST_WIN, c.target, c.parameter, 5.0f, 3);
        ASSERT_EQ(game.win_goal_count, 1);
        const EndCond& goal = game.win_goals[0];
        EXPECT_FLOAT_EQ(float(goal.target), c.stored_target) << "row " << int(c.row) << ", " << c.retries << " retries";
        EXPECT_EQ(i32(goal.parameter), c.stored_parameter) << "row " << int(c.row);
        EXPECT_EQ(goal.row, c.row);
        EXPECT_FLOAT_EQ(float(goal.bonus), 5.0f);
        EXPECT_EQ(i16(goal.firm_number), 3);
        // Empties the list for the next case; otherwise its goal would land at index 1 and the
        // count of 1 asserted above would fail.
        game.free_end_conds();
    }
}

TEST_F(EndCondTest, AFullListRefusesThe128thGoalAndKeepsItsGoals) {
    // The rows run from 30 to 79, outside the eased range 1..22, so each target is stored exactly
    // as its index and can be compared later.
    for (i32 i = 0; i < GAME_MAX_GOALS; ++i)
        game.add_end_cond(u8(30 + i % 50), GAME_GOAL_LIST_BONUS, float(i), 0, 0.0f, 0);
    ASSERT_EQ(game.bonus_goal_count, GAME_MAX_GOALS);
    testing::internal::CaptureStderr();
    // The target 999 differs from every stored index, so it would show if the refused goal
    // overwrote the last slot.
    game.add_end_cond(31, GAME_GOAL_LIST_BONUS, 999.0f, 0, 0.0f, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the goal list is full"), std::string::npos) << said;
    EXPECT_EQ(game.bonus_goal_count, GAME_MAX_GOALS);
    EXPECT_FLOAT_EQ(float(game.bonus_goals[GAME_MAX_GOALS - 1].target), float(GAME_MAX_GOALS - 1));
    EXPECT_EQ(game.win_goal_count, 0);
}

TEST_F(EndCondTest, ListCodesOtherThanWinAndBonusAddNothing) {
    // Code 2 names neither list, and the goal must not fall through to either of them.
    game.add_end_cond(1, 2, 100.0f, 0, 0.0f, 0);
    EXPECT_EQ(game.win_goal_count, 0);
    EXPECT_EQ(game.bonus_goal_count, 0);
}

TEST_F(EndCondTest, DeletingAndMovingTakeTheFirstGoalOfTheRow) {
    // These rows are not eased either. The list now reads 30, 31, 30, 32, with row 30 at indices 0
    // and 2.
    for (u8 row : {30, 31, 30, 32}) game.add_end_cond(row, GAME_GOAL_LIST_WIN, float(row), 0, 0.0f, 0);
    game.win_goals[2].parameter = 2;  // tells the two row-30 goals apart

    // Only index 0 goes and the rest close up in order: 31, 30 (parameter 2), 32.
    game.del_end_cond(30, GAME_GOAL_LIST_WIN);
    ASSERT_EQ(game.win_goal_count, 3);
    EXPECT_EQ(game.win_goals[0].row, 31);
    EXPECT_EQ(i32(game.win_goals[1].parameter), 2);  // the second row-30 goal stays

    // A move takes the goal out and appends it, so 31, 30, 32 becomes 30, 32, 31.
    game.move_end_cond(31, GAME_GOAL_LIST_WIN);
    EXPECT_EQ(game.win_goals[0].row, 30);
    EXPECT_EQ(game.win_goals[1].row, 32);
    EXPECT_EQ(game.win_goals[2].row, 31);
    game.move_end_cond(31, GAME_GOAL_LIST_WIN);  // already last: unchanged
    EXPECT_EQ(game.win_goals[2].row, 31);

    testing::internal::CaptureStderr();
    // Row 40 is not in the list. Both calls must report it under their own name and leave the
    // three goals alone.
    game.del_end_cond(40, GAME_GOAL_LIST_WIN);
    game.move_end_cond(40, GAME_GOAL_LIST_WIN);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Game::del_end_cond - End Condition not found"), std::string::npos) << said;
    EXPECT_NE(said.find("Game::move_end_cond - End Condition not found"), std::string::npos) << said;
    EXPECT_EQ(game.win_goal_count, 3);

    // Taking the last goal out also gives up the array: the pointer must be null again, not just
    // the count zero.
    for (u8 row : {30, 32, 31}) game.del_end_cond(row, GAME_GOAL_LIST_WIN);
    EXPECT_EQ(game.win_goal_count, 0);
    EXPECT_EQ(game.win_goals, nullptr);
}

// The argument of check_end_conditions picks the rule: 0 judges the goals and the deadline, 1
// forces a win, -1 forces a loss, and lower values do nothing. The flag game_over turns -1 on a
// loss.
TEST_F(EndCondTest, TheMonthlyCheckDecidesLossesOnlyAtTheDeadline) {
    game_clock.init(2002, 1, 1);
    game.deadline_day = game_clock.day + 10;
    game.add_end_cond(1, GAME_GOAL_LIST_WIN, 1997.0f, 0, 0.0f, 0);

    game.check_end_conditions(0);  // goals open, deadline ahead
    EXPECT_EQ(game.game_over, 0);
    game.check_end_conditions(-2);  // below -1: nothing
    EXPECT_EQ(game.game_over, 0);
    game.check_end_conditions(1);  // a forced win touches no flag
    EXPECT_EQ(game.game_over, 0);

    // The deadline day itself already counts: with day equal to deadline_day the open goal loses
    // the game.
    game_clock.day = game.deadline_day;
    game.check_end_conditions(0);
    EXPECT_EQ(game.game_over, -1);

    // The flag has to be cleared first, or the -1 of the previous loss would satisfy the last
    // check by itself.
    game.game_over = 0;
    game_clock.day = game.deadline_day - 5;
    game.check_end_conditions(-1);  // a forced loss before the deadline
    EXPECT_EQ(game.game_over, -1);
}

// The deadline is today, as in the losing case above, so the empty list alone makes the
// difference: with no goal open there is nothing to lose by.
TEST_F(EndCondTest, AnEmptyWinListIsReachedAndNeverLost) {
    game_clock.init(2002, 1, 1);
    game.deadline_day = game_clock.day;
    game.check_end_conditions(0);
    EXPECT_EQ(game.game_over, 0);
}

TEST_F(EndCondTest, TheScoreValueIsTheScoreWhileNoGoalIsReached) {
    game.score = 12.5f;
    game.add_end_cond(1, GAME_GOAL_LIST_BONUS, 10.0f, 0, 4.0f, 0);
    // The bonus goal is still open, so its bonus of 4 is not added: 12.5 comes back, not 16.5.
    EXPECT_FLOAT_EQ(game.reputation_value(5, false, 0), 12.5f);
    EXPECT_FLOAT_EQ(game.reputation_value(9, true, 0), 0.0f);
}

// Checks both edges of the eased range. Class 0 is stored as given, class 1 shrinks the target
// with each retry, and class 2, row 21 alone, raises it, since an upper limit gets easier by
// growing.
TEST(EndCondClasses, RowsOneToTwentyTwoEaseAndRowTwentyOneLimitsFromAbove) {
    EXPECT_EQ(Game::difficulty_class(0), 0);
    EXPECT_EQ(Game::difficulty_class(1), 1);
    EXPECT_EQ(Game::difficulty_class(20), 1);
    EXPECT_EQ(Game::difficulty_class(21), 2);
    EXPECT_EQ(Game::difficulty_class(22), 1);
    EXPECT_EQ(Game::difficulty_class(23), 0);
}

}  // namespace
