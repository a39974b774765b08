// What goals measure: the goal table's rows and kinds, the reached test in
// both directions, the goals whose value needs no firm (score, awards,
// custom), the score's bonuses (a "Game Score" goal with a bonus measures a
// value that holds its own bonus), and the value text.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/game_set.h"
#include "game/business/group.h"
#include "game/res/end_cond_res.h"
#include "game/flow/game.h"
#include "game/res/award_res.h"
#include "tests/game/flow/flow_fixture.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

enum Row : u8 { SCORE = 1, COMPLAINTS, AWARDS, CUSTOM, CONTEST, RATING, UNKNOWN, REVENUE, PROFIT, MARGIN };

class EndCondKindsTest : public SampleTuningTest {
protected:
    void SetUp() override {
        SampleTuningTest::SetUp();
        const std::vector<datagen::DbfRow> rows = {
            {"Game Score", "Score", "%1d points", "", "100", "1000"},
            {"Number of Complaints", "Complaints", "%1d complaints", "", "0", "20"},
            {"Awards", "Awards", "%1d awards", "", "1", "3"},
            {"Custom Condition", "Custom", "done", "", "0", "0"},
            {"Cooking Competition", "Gold Spoon", "Level %1,1f", "", "1", "3"},
            {"Average Rating", "Rating", "%1f stars", "", "1", "5"},
            {"Not a kind", "Odd", "%1d", "", "0", "0"},
            {"Monthly Revenue", "Revenue", "%1d", "", "0", "0"},
            {"Monthly Profit", "Profit", "%1d", "", "0", "0"},
            {"Operating Profit Margin", "Margin", "%1d", "", "0", "0"},
        };
        award_res.deinit();
        datagen::write_set(tmp.file("RESOURCE/STD.SET"), "STD", "Standard game",
                           {{"ECOND", datagen::parse_dbf_columns(datagen::kEndConditionColumns), rows},
                            {"AWARD",
                             datagen::parse_dbf_columns("CODE:C:64,NAME:C:128"),
                             {{"Gold Spoon2", "The gold spoon, second class"}}}});
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
        end_cond_res.load();
        award_res.init();
    }
    void TearDown() override {
        award_array.clear();
        award_res.deinit();
        end_cond_res.free();
        game_set.deinit();
        SampleTuningTest::TearDown();
    }

    static EndCond goal(u8 row, float target, float bonus = 0.0f, i16 firm = 0) {
        EndCond g;
        g.clear();
        g.set(row, target, 0, bonus, firm);
        return g;
    }
};

TEST_F(EndCondKindsTest, RowsTakeTheirKindByNameAndAreFoundByDisplayName) {
    ASSERT_EQ(end_cond_res.count, MARGIN);
    EXPECT_EQ(end_cond_res.get(SCORE)->kind, END_COND_GAME_SCORE);
    EXPECT_EQ(end_cond_res.get(CONTEST)->kind, END_COND_COOKING_COMPETITION);
    EXPECT_EQ(end_cond_res.get(UNKNOWN)->kind, 0);
    EXPECT_EQ(end_cond_res.get(RATING)->number, RATING);
    EXPECT_FLOAT_EQ(end_cond_res.get(SCORE)->target_max, 1000.0f);
    EXPECT_EQ(end_cond_res.find_by_name("Complaints"), COMPLAINTS);
    EXPECT_EQ(end_cond_res.find_by_name("complaints"), 0);  // names compare exactly
    EXPECT_EQ(ECondRes::kind_of_name("100% Customer Satisfaction"), END_COND_FULLY_SATISFIED);
    EXPECT_EQ(ECondRes::kind_of_name("game score"), 0);
}

TEST_F(EndCondKindsTest, ReachedComparesUpwardExceptForComplaintsAndTheChefRank) {
    struct Case {
        u8 row;
        float target;
        bool reached;
    };
    // Without firms every measure but the score and the contest awards is 0.
    const Case cases[] = {
        {AWARDS, 0.0f, true},       {AWARDS, 1.0f, false}, {CUSTOM, 0.0f, true},  {COMPLAINTS, 0.0f, true},
        {COMPLAINTS, -1.0f, false}, {RATING, 0.5f, false}, {UNKNOWN, 0.0f, true}, {UNKNOWN, 0.5f, false},
        {SCORE, 0.0f, true},        {SCORE, 10.0f, false}, {200, 0.0f, true},  // a row past the table measures 0
    };
    for (const Case& c : cases) {
        const EndCond g = goal(c.row, c.target);
        EXPECT_EQ(g.is_reached(END_COND_THIS_MONTH), c.reached) << int(c.row) << " target " << c.target;
    }
    // A goal about a restaurant that does not exist measures 0, even one
    // whose kind measures the game.
    game.score = 40.0f;
    EXPECT_FLOAT_EQ(goal(SCORE, 0.0f).current_value(END_COND_THIS_MONTH), 40.0f);
    EXPECT_FLOAT_EQ(goal(SCORE, 0.0f, 0.0f, 3).current_value(END_COND_THIS_MONTH), 0.0f);
}

TEST_F(EndCondKindsTest, ACookingCompetitionGoalIsMetByAnyAwardLevelUpToItsTarget) {
    EXPECT_FLOAT_EQ(goal(CONTEST, 3.0f).current_value(END_COND_THIS_MONTH), 0.0f);
    award_array.add_by_code("Gold Spoon2");
    EXPECT_FLOAT_EQ(goal(CONTEST, 3.0f).current_value(END_COND_THIS_MONTH), 3.0f);
    EXPECT_TRUE(goal(CONTEST, 2.0f).is_reached(END_COND_THIS_MONTH));
    EXPECT_FALSE(goal(CONTEST, 1.0f).is_reached(END_COND_THIS_MONTH));
}

TEST_F(EndCondKindsTest, TheScoreAddsTheBonusesOfReachedGoalsAndAScoreGoalDoesNotAskForItself) {
    game.score = 100.0f;
    game.add_end_cond(AWARDS, GAME_GOAL_LIST_WIN, 0.0f, 0, 7.0f, 0);   // reached, bonus 7
    game.add_end_cond(AWARDS, GAME_GOAL_LIST_WIN, 5.0f, 0, 50.0f, 0);  // not reached
    game.add_end_cond(CUSTOM, GAME_GOAL_LIST_BONUS, 0.0f, 0, 3.0f, 0);
    EXPECT_FLOAT_EQ(game.reputation_value(5, true, 0), 110.0f);
    // A score goal with a bonus: its value is the score without goal
    // bonuses while its own bonus is being summed.
    game.add_end_cond(SCORE, GAME_GOAL_LIST_BONUS, 90.0f, 0, 20.0f, 0);
    EXPECT_FLOAT_EQ(game.reputation_value(5, true, 0), 130.0f);
    EXPECT_FLOAT_EQ(game.reputation_value(0, true, 0), 130.0f);
}

TEST_F(EndCondKindsTest, TheValueTextFillsTheFormatWithTheArgumentKindItReads) {
    game.score = 1234.0f;
    EXPECT_STREQ(goal(SCORE, 0.0f).format_value(END_COND_THIS_MONTH), "1,234 points");
    award_array.add_by_code("Gold Spoon2");
    EXPECT_STREQ(goal(CONTEST, 2.0f).format_value(END_COND_THIS_MONTH), "Level 2.00");
    EXPECT_STREQ(goal(CUSTOM, 0.0f).format_value(END_COND_THIS_MONTH), "done");
    EXPECT_EQ(goal(UNKNOWN, 0.0f).format_value(END_COND_THIS_MONTH), nullptr);
}

TEST_F(EndCondKindsTest, CompanyFiguresMeasureThePlayersBooksOfTheSelectedMonth) {
    constexpr u8 kColour[4] = {0, 0, 0, 255};
    EXPECT_FLOAT_EQ(goal(REVENUE, 0).current_value(END_COND_THIS_MONTH), 0);  // no company: nothing
    GroupBase* player = group_array.get(group_array.add(GROUP_CLASS_PLAYER, "P", "", kColour));
    player->add_income(FINANCE_SALES, 1000, false);
    player->add_expense(1, 300, false);
    player->add_expense(3, 200, false);
    player->next_month();
    player->add_income(FINANCE_SALES, 400, false);
    player->add_direct_income(FINANCE_OTHER_INCOME, 50, false);
    struct Case {
        Row row;
        i32 month;
        float expected;
    };
    const Case cases[] = {
        {REVENUE, END_COND_THIS_MONTH, 400}, {REVENUE, END_COND_LAST_MONTH, 1000}, {PROFIT, END_COND_THIS_MONTH, 450},
        {PROFIT, END_COND_LAST_MONTH, 500},  {MARGIN, END_COND_THIS_MONTH, 100},   {MARGIN, END_COND_LAST_MONTH, 50},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(goal(c.row, 0).current_value(c.month), c.expected) << int(c.row) << " " << c.month;
    // The game score's revenue and profit parts read last month's totals;
    // the sample table's "REPOGOAL" weights divide them by 100 and by 50.
    EXPECT_FLOAT_EQ(game.reputation_value(3, false, 0), 1000);
    EXPECT_FLOAT_EQ(game.reputation_value(4, false, 0), 500);
    EXPECT_FLOAT_EQ(game.reputation_value(3, true, 0), 10);
    EXPECT_FLOAT_EQ(game.reputation_value(4, true, 0), 10);
    group_array.clear();
}

}  // namespace
