// The contest's decisions: the round score of a dish and of a competitor,
// opening the contest (the fee), scoring a round against the computer
// teams, the prizes of each finishing place, the continuation taken, and
// the checks on registering and on the round's cook.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/base/misc.h"
#include "game/business/finance_books.h"
#include "game/contest/contest_registration.h"
#include "game/flow/game.h"
#include "game/tutorial/tutorial.h"
#include "engine/texts/text_tables.h"
#include "game/units/unit_chef.h"
#include "tools/datagen/txr_writer.h"
#include "tests/game/contest/contest_fixture.h"

namespace {

using contest_fixture::ContestPlaceTest;

// The effect multiplies the mini-game points alone: 5 x 1.5 is 7.5, plus the bonus 3 is 10.5, and
// 80 + 10.5 truncates to 90.
TEST(ContestScore, ADishScoresItsBasePlusBonusAndMiniGamePoints) {
    // The order of the limits matters. The base is kept to 100, then to 92 if capped, and the
    // bonus is added after that: 95 becomes 92, 92 + 9 is 101, and the result is kept to 100. At
    // the other end 10 - 20 gives 0, not -10.
    const struct {
        i32 base, bonus, points;
        float effect;
        bool capped;
        i32 score;
    } cases[] = {
        {80, 3, 5, 1.5f, false, 90},  // 80 + 10.5, truncated
        {95, 0, 0, 1.5f, true, 92},   // a campaign final without a special ingredient
        {95, 0, 0, 1.5f, false, 95},
        {95, 9, 0, 1.5f, true, 100},    // the bonus is added after the cap, the score kept to 100
        {120, 0, 0, 1.5f, false, 100},  // the base is kept to 100 first
        {10, -20, 0, 1.5f, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CookContest::dish_score(c.base, c.bonus, c.points, c.effect, c.capped), c.score)
            << c.base << " + " << c.bonus << " + " << c.points << " x " << c.effect;
}

TEST(ContestScore, ACompetitorWithABonusBeatsTheDishItWouldLoseTo) {
    // A fixed seed makes the 300 draws the same on each run.
    misc.set_random_seed(5);
    ContestCompetitor bold;
    bold.score_min = 60;
    bold.score_max = 70;
    bold.score_bonus = 5;
    ContestCompetitor plain = bold;
    plain.score_bonus = 0;
    std::set<i32> seen;
    for (i32 i = 0; i < 300; ++i) {
        // The dish's 85 lies above the range of 60 to 70. The bonus of 5 then lifts the competitor
        // to between one and five points above the dish, 86 to 90.
        const i32 s = CookContest::competitor_score(bold, 85);
        EXPECT_GE(s, 86);
        EXPECT_LE(s, 90);
        seen.insert(s);
        const i32 p = CookContest::competitor_score(plain, 85);
        EXPECT_GE(p, 60);
        EXPECT_LE(p, 70) << "without a bonus never above the range";
    }
    // Five distinct values within the limits checked above mean that both ends of the range can be
    // drawn.
    EXPECT_EQ(seen.size(), 5u) << "every score of 86..90 is drawn";
}

using ContestRoundsTest = ContestPlaceTest;

TEST_F(ContestRoundsTest, StartingPaysTheFeeAndOpensRoundOne) {
    const float cash = company->get_cash();
    // Leftovers of an earlier contest. Start has to reset both the round and the recipe chosen for
    // it, otherwise the contest would open in round 4.
    contest->round = 4;
    contest->round_recipes[1] = 9;
    contest->start();
    EXPECT_FLOAT_EQ(company->get_cash(), cash - 1000);
    // The fee is booked as negative other income, so cash and the month's books move by the same
    // amount.
    EXPECT_FLOAT_EQ(company->get_month_figure(FINANCE_OTHER_INCOME), -1000);
    EXPECT_EQ(contest->phase, CookContest::PHASE_CHOOSING);
    EXPECT_EQ(contest->round, 1);
    EXPECT_EQ(contest->run_step, 5);
    EXPECT_EQ(contest->round_recipes[1], 0);
    EXPECT_TRUE(contest->has_started()) << "the scripts see a contest started from choosing on";
    contest->start_cooking();
    EXPECT_EQ(contest->phase, CookContest::PHASE_COOKING);
    // A repeated call must leave the phase alone.
    contest->start_cooking();
    EXPECT_EQ(contest->phase, CookContest::PHASE_COOKING) << "only a choosing contest starts cooking";
}

TEST_F(ContestRoundsTest, EachTeamIsScoredByItsAdmittedCompetitor) {
    misc.set_random_seed(3);
    // Index 1 is competitor b, whose admission names round 1. Without a match the function falls
    // back to index 0, so a team is not left without a cook.
    EXPECT_EQ(contest->round_cook_of_team(0), 1) << "competitor 1 is admitted to round 1";
    EXPECT_EQ(contest->round_cook_of_team(1), 0) << "nobody admitted: competitor 0";
    contest->start();
    contest->start_cooking();
    // Closing the cooking scores the round for both teams and the player and moves on to judging.
    contest->end_cooking();
    EXPECT_EQ(contest->phase, CookContest::PHASE_JUDGING);
    EXPECT_EQ(contest->run_step, 20);
    // Two computer teams and the player, who is marked as team -1. The table is sorted by now, so
    // the loop identifies a row by its team and not by its position.
    ASSERT_EQ(contest->score_table.row_count, 3);
    for (i32 i = 0; i < 3; ++i) {
        const ScoreRow& row = contest->score_table.rows[i];
        ASSERT_EQ(row.score_count, 2);
        if (row.team == 0) {
            // The range is that of b. Competitor a, at 60 to 70 with a bonus, would fall outside
            // it.
            EXPECT_TRUE(row.scores[0] >= 50 && row.scores[0] <= 55) << row.scores[0];
        }
        if (row.team == 1) {
            EXPECT_TRUE(row.scores[0] >= 40 && row.scores[0] <= 45) << row.scores[0];
        }
        if (row.team == -1) {
            EXPECT_EQ(row.scores[0], 0) << "no cook, no dish";
        }
    }
    // The order does not depend on the draw: the first team has at least 50, the second at most
    // 45, and the player 0.
    EXPECT_EQ(contest->score_table.rows[0].team, 0) << "sorted by total";
    EXPECT_EQ(contest->last_row_team(), -1);

    // Goes back to choosing for round 2, at a later run step than the one start sets. The
    // admissions now select competitor a.
    contest->next_round();
    EXPECT_EQ(contest->round, 2);
    EXPECT_EQ(contest->phase, CookContest::PHASE_CHOOSING);
    EXPECT_EQ(contest->run_step, 13);
    EXPECT_EQ(contest->round_cook_of_team(0), 0) << "competitor 0 is admitted to round 2";
}

TEST_F(ContestRoundsTest, EachFinishingPlaceGetsItsPrizeAndTheTopThreeTheirAward) {
    // Covers the first, third and fourth place. The award code is the definition's award name
    // followed by the place, so SPRING and 1 make SPRING1. Fourth place still earns its cash of
    // 100.
    const struct {
        i32 player_row;  // the player's position in the sorted table
        const char* award;
        float cash;
    } cases[] = {{0, "SPRING1", 5000}, {2, "SPRING3", 1000}, {3, nullptr, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.player_row);
        // The award array is global, so an award from the previous case would spoil the size
        // check.
        award_array.clear();
        contest->set_definition("SPRING.TXT");
        ContestDef* def = contest->get_definition();
        ASSERT_NE(def, nullptr);
        contest->score_table.create(3, 2);  // four rows: the player and three teams
        // A new table holds the player in row 0, and the swap moves him to the place under test.
        // For row 0 it swaps the row with itself.
        std::swap(contest->score_table.rows[0], contest->score_table.rows[c.player_row]);
        // The month's figure adds up over the cases, so the prize is measured as the difference
        // from here.
        const float month = company->get_month_figure(FINANCE_OTHER_INCOME);
        contest->award_prizes();
        EXPECT_FLOAT_EQ(company->get_month_figure(FINANCE_OTHER_INCOME) - month, c.cash);
        if (c.award) {
            EXPECT_EQ(award_array.size(), 1);
            // Find gives 0 for an award the company does not hold.
            EXPECT_NE(award_array.find(c.award), 0);
        } else {
            EXPECT_EQ(award_array.size(), 0) << "no award below third place";
        }
    }
}

TEST_F(ContestRoundsTest, AWinTakesTheWinContinuationAndALossTheOther) {
    // Starting values that differ from the expected ones, so the changes below are real.
    place->set_script_name("hall.txt");
    place->access = 1;
    contest->score_table.create(2, 2);
    contest->continue_after(true);
    EXPECT_STREQ(place->script_name, "won.txt");
    // The archives hold no SUMMER.TXT. The continuation still records the name as the place's
    // definition.
    EXPECT_STREQ(contest->definition_name, "SUMMER.TXT");
    EXPECT_EQ(contest->score_table.rows, nullptr) << "the next contest starts fresh";

    // The win has replaced the definition, so the first one is loaded again for the loss.
    contest->set_definition("SPRING.TXT");
    contest->score_table.create(2, 2);
    contest->continue_after(false);
    EXPECT_STREQ(place->script_name, "lost.txt");
    EXPECT_FALSE(contest->has_definition()) << "no next contest after a loss: the place holds none";
    EXPECT_FALSE(place->has_contest());
    EXPECT_EQ(place->access, 0) << "the place closes once its chain of contests ends";
}

// Walks through the conditions one at a time, with the others met, so a refusal points to the one
// condition being tested.
TEST_F(ContestRoundsTest, RegisteringAsksForTheFeeAndAMasterContestForThreeNationalTitles) {
    const i16 chef = i16(unit_array.add_unit(UNIT_CHEF));
    ASSERT_NE(unit_array.get(chef)->as_chef(), nullptr);
    ASSERT_TRUE(contest_registration.open(place->id));
    EXPECT_FALSE(contest->can_register()) << "no candidate";
    contest_registration.candidates.append(&chef);
    // Adding the difference sets the cash to exactly 5000. The same form is used below for other
    // amounts.
    company->add_cash(5000 - company->get_cash());
    EXPECT_TRUE(contest->can_register());
    // The results checked in this file are 1 for a chef who qualifies, 0 for a full team and 2 for
    // a skill that is too low.
    EXPECT_EQ(contest->check_chef(chef), 1);

    // One below the fee of 1000.
    company->add_cash(999 - company->get_cash());
    EXPECT_FALSE(contest->can_register()) << "the fee is above the cash";
    // Two separate values: the lesson kept in the game's state does not lift the fee, while the
    // tutorial's running lesson does.
    game.tutorial_lesson = 5;
    EXPECT_FALSE(contest->can_register()) << "a lesson reached earlier, none running: the fee counts";
    tutorial.lesson = 5;
    EXPECT_TRUE(contest->can_register()) << "a running lesson does not ask for the fee";
    // Both lessons are cleared and the cash is restored, so the master check below is decided by
    // the titles and not by the fee.
    tutorial.lesson = 0;
    game.tutorial_lesson = 0;
    company->add_cash(5000 - company->get_cash());

    // Changes the loaded definition in memory. The three codes must match rows of the fixture's
    // award table.
    contest->get_definition()->grade = ContestDef::MASTER;
    award_array.add_by_code("Italian National Cooking Contest 11");
    award_array.add_by_code("French National Cooking Contest 11");
    EXPECT_FALSE(contest->can_register()) << "two of the three titles";
    award_array.add_by_code("American National Cooking Contest 11");
    EXPECT_TRUE(contest->can_register());

    // The same id is entered twice just to reach the team size of two.
    for (i16 id : {chef, chef}) contest->team_list.append(&id);
    EXPECT_EQ(contest->check_chef(chef), 0) << "the team is full";
    EXPECT_FALSE(contest->can_register());
    contest_registration.close();
}

TEST_F(ContestRoundsTest, AChefBelowOneSkillOfTheContestDoesNotQualify) {
    ContestDef* def = contest->get_definition();
    def->skill_req_count = 0;
    // Comes from the engine's allocator and is handed to the definition without being freed here.
    // The count is raised after the pointer is in place, so it does not cover an entry that is not
    // there.
    ContestSkillReq* req = static_cast<ContestSkillReq*>(MEM_ALLOC_ZERO(i32(sizeof(ContestSkillReq))));
    req->cuisine_class = 1;
    req->cuisine_type = 1;
    req->level = 50;
    def->skill_reqs = req;
    def->skill_req_count = 1;
    UnitChef* chef = unit_array.get(unit_array.add_unit(UNIT_CHEF))->as_chef();
    // Class and type count from 1 in the requirement and from 0 in the chef's skills, so 1,1 is
    // [0][0]. A level of exactly 50 is enough.
    chef->cuisine_skills[0][0] = 49.9f;
    EXPECT_EQ(contest->check_chef(chef->id), 2);
    chef->cuisine_skills[0][0] = 50.0f;
    EXPECT_EQ(contest->check_chef(chef->id), 1);
}

// The registration's steps on the contest's team, with three candidates
// (the second reserved by a player position) or one.
class ContestRegistrationTest : public ContestPlaceTest {
protected:
    // The chefs get staff ids 100, 101 and 102. The first player position asks for 101, so the
    // candidate at index 1 is the reserved one. Selections count from 1, which makes him candidate
    // 2.
    void SetUp() override {
        ContestPlaceTest::SetUp();
        ASSERT_TRUE(contest_registration.open(place->id));
        for (i32 i = 0; i < 3; ++i) {
            chefs[i] = i16(unit_array.add_unit(UNIT_CHEF));
            contest_registration.candidates.append(&chefs[i]);
            unit_array.get(chefs[i])->as_chef()->staff_id = i16(100 + i);
        }
        contest->get_definition()->player_slots[0].staff = 101;
        contest_registration.selection = 1;
        // Enough for the fee, so the tests start with money out of the way.
        company->add_cash(5000 - company->get_cash());
    }
    // The registration works on the fixture's place, so it is closed before the base class removes
    // that place.
    void TearDown() override {
        contest_registration.close();
        ContestPlaceTest::TearDown();
    }
    // Copies the team's ids in order of entry. The list counts from 1, hence the loop up to and
    // including count.
    std::vector<i16> team() const {
        std::vector<i16> ids;
        for (i32 n = 1; n <= contest->team_list.count; ++n)
            ids.push_back(*static_cast<i16*>(contest->team_list.get(n)));
        return ids;
    }
    i16 chefs[3] = {};
};

TEST_F(ContestRegistrationTest, JoiningEntersTheReservedChefsAndEnteringStartsTheContest) {
    // Joining enters the reserved chef ahead of the selected one, so chefs[1] is in the team
    // before add is called.
    ASSERT_TRUE(contest_registration.join());
    EXPECT_EQ(contest_registration.step, ContestRegistration::STEP_TEAM);
    EXPECT_EQ(team(), std::vector<i16>{chefs[1]}) << "the second player position reserves no one";
    EXPECT_TRUE(contest_registration.add()) << "candidate 1 qualifies";
    EXPECT_EQ(team(), (std::vector<i16>{chefs[1], chefs[0]}));
    // Moves from candidate 1 to 2, the reserved chef, whom drop must leave in the team.
    contest_registration.select_next();
    contest_registration.drop();
    EXPECT_EQ(team().size(), 2u) << "a reserved chef is not dropped";
    contest_registration.select_next();
    EXPECT_FALSE(contest_registration.add()) << "the team of two is full";
    // The selection was on the third and last candidate, so this step wraps to 1. The step back
    // then wraps the other way, to 3.
    contest_registration.select_next();
    EXPECT_EQ(contest_registration.selection, 1) << "past the last comes the first";
    contest_registration.select_previous();
    EXPECT_EQ(contest_registration.selection, 3);
    const float cash = company->get_cash();
    // Closes the registration and starts the contest, which is the point where the fee of 1000 is
    // taken. Joining and adding did not start it.
    EXPECT_TRUE(contest_registration.enter());
    EXPECT_FALSE(contest_registration.is_open());
    EXPECT_EQ(contest->phase, CookContest::PHASE_CHOOSING);
    EXPECT_FLOAT_EQ(company->get_cash(), cash - 1000);
}

TEST_F(ContestRegistrationTest, ASingleCandidateJoinsAloneAndDroppingHimLeavesTheTeamStep) {
    // Leaves one candidate, and not the reserved one. With no choice to make, join enters him
    // directly.
    contest_registration.candidates.clear(true);
    contest_registration.candidates.append(&chefs[0]);
    ASSERT_TRUE(contest_registration.join());
    EXPECT_EQ(team(), std::vector<i16>{chefs[0]});
    // Empties the team and goes back to the information step, from where join can be tried again.
    contest_registration.drop();
    EXPECT_EQ(contest_registration.step, ContestRegistration::STEP_INFO);
    EXPECT_TRUE(team().empty());
    // 10 is below the fee. The refused join sets the refusal and leaves the step as it was.
    company->add_cash(10 - company->get_cash());
    EXPECT_FALSE(contest_registration.join()) << "the fee is above the cash";
    EXPECT_EQ(contest_registration.refusal, 1);
    EXPECT_EQ(contest_registration.step, ContestRegistration::STEP_INFO);
}

TEST_F(ContestRegistrationTest, WithATeamOfOneAReservedChefIsNotReplaced) {
    // With room for one, add replaces the member instead of refusing. Join is not called here, so
    // the reserved chef is not in the team at the start.
    contest->get_definition()->max_team_size = 1;
    contest_registration.selection = 1;
    ASSERT_TRUE(contest_registration.add());
    contest_registration.selection = 3;
    EXPECT_TRUE(contest_registration.add());
    EXPECT_EQ(team(), std::vector<i16>{chefs[2]}) << "the chef entered before is replaced";
    // The reserved chef can take the place of an ordinary one. The reverse is refused by the last
    // add, and the team stays as it was.
    contest_registration.selection = 2;
    EXPECT_TRUE(contest_registration.add());
    contest_registration.selection = 1;
    EXPECT_FALSE(contest_registration.add());
    EXPECT_EQ(team(), std::vector<i16>{chefs[1]}) << "the reserved chef stays";
}

}  // namespace

namespace {

// The refusal box lists one line per condition not met, each in the
// contest's own words (here its section and number).
TEST_F(ContestRegistrationTest, TheRefusalListsEachUnmetConditionOnce) {
    std::vector<datagen::TxrEntry> entries;
    const struct {
        i32 number;
        const char* text;
    } texts[] = {{36, "ENTER %1s"},         {37, "FEE %1s"}, {38, "RECIPES %1s"}, {39, "INGREDIENTS %1s"},
                 {40, "SKILL %1s %2d %3d"}, {41, "CHECK"},   {44, "AWARDS"}};
    // The entry id is taken from the size before the push, so ids run from 1. The number is the
    // one the refusal looks up within the section.
    for (const auto& t : texts) entries.push_back({i32(entries.size()) + 1, "CCSTEP1", t.number, t.text});
    datagen::write_txr(tmp.file("T_CKCONT.TXR"), entries, "T_CKCONT");
    // Loads the global text table from the file just written. The last line of the test releases
    // it, so these texts do not reach other tests.
    text_ckcont.load(tmp.file("T_CKCONT.TXR").c_str());

    ContestDef* def = contest->get_definition();
    ContestSkillReq* req = static_cast<ContestSkillReq*>(MEM_ALLOC_ZERO(i32(sizeof(ContestSkillReq))));
    req->cuisine_class = 1;
    req->cuisine_type = 1;
    req->level = 50;
    def->skill_reqs = req;
    def->skill_req_count = 1;
    // All three candidates fall short of 50, yet the condition must give one line and not three.
    for (i16 id : chefs) unit_array.get(id)->as_chef()->cuisine_skills[0][0] = 49.9f;
    company->add_cash(10 - company->get_cash());
    EXPECT_FALSE(contest_registration.join()) << "the fee is above the cash";
    RefusalTexts refusal;
    contest_registration.refusal_texts(&refusal);
    // The heading joins texts 36 and 41 and ends with a blank line. The name comes from the
    // contest table, so it reads Spring Cup and not the code SPRING.
    EXPECT_STREQ(refusal.heading, "ENTER Spring Cup CHECK\n\n");
    // The recipe and ingredient conditions are met, so their texts do not appear.
    ASSERT_EQ(refusal.line_count, 2);
    EXPECT_STREQ(refusal.lines[0], "FEE Spring Cup");
    EXPECT_STREQ(refusal.lines[1], "SKILL Spring Cup 50 49") << "the skill is compared as a whole number";

    // No titles are held, so a third condition fails. The texts are built again from the present
    // state without another join, the count starts afresh, and the awards line goes in front of
    // the other two.
    def->grade = ContestDef::MASTER;
    contest_registration.refusal_texts(&refusal);
    ASSERT_EQ(refusal.line_count, 3);
    EXPECT_STREQ(refusal.lines[0], "AWARDS");
    EXPECT_STREQ(refusal.lines[1], "FEE Spring Cup");
    EXPECT_STREQ(refusal.lines[2], "SKILL Spring Cup 50 49");
    text_ckcont.deinit();
}

}  // namespace
