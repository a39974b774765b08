// Contest definitions: what each kind of line makes of the record, the
// texts the fixed arrays and fields cannot hold (refused whole, the record
// left empty), the line ends, and the difficulty factor of the competitors'
// scores, also in a campaign final.
#include "game/contest/contest_def.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "game/flow/game.h"
#include "game/res/name_tables.h"
#include "tests/game/res/set_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/table_schemas.h"

namespace {

// The difficulty base and level for one test, put back after.
class Difficulty {
public:
    // The initializer list saves the three globals before the body overwrites them. They are
    // shared by the whole test program, so a value left behind would scale the scores of later
    // tests.
    Difficulty(float base, i16 level)
        : saved_base(ContestDef::difficulty_base),
          saved_read(ContestDef::difficulty_base_read),
          saved_level(game.retry_count) {
        ContestDef::difficulty_base = base;
        ContestDef::difficulty_base_read = true;
        game.retry_count = level;
    }
    // Runs on every way out of the test, including the early return of a failed ASSERT.
    ~Difficulty() {
        ContestDef::difficulty_base = saved_base;
        ContestDef::difficulty_base_read = saved_read;
        game.retry_count = saved_level;
    }

private:
    float saved_base;
    bool saved_read;
    i16 saved_level;
};

// Hands the parser the text with its length. The caller's failure pointer is written on success
// too, so a stale reason from an earlier call cannot remain in it.
bool parse(ContestDef& def, const std::string& text, const char** failure = nullptr) {
    const char* why = nullptr;
    const bool ok = def.parse(text.c_str(), i32(text.size()), &why);
    if (failure) *failure = why;
    return ok;
}

struct LineCase {
    const char* what;
    std::string text;
    // The checks are void lambdas, so an ASSERT that fails in one returns from that lambda alone
    // and the loop goes on with the next case.
    std::function<void(const ContestDef&)> check;
};

TEST(ContestDefinition, EachLineKindFillsItsPartOfTheRecord) {
    // Base 1 at level 0 gives the factor 1, so the competitors' scores below come out as written.
    Difficulty plain(1.0f, 0);
    const LineCase cases[] = {
        {"a round line opens the rounds up to it; later keys write to it", "[Round3]\r\n<min_ingred_to_use>2\r\n",
         [](const ContestDef& d) {
             // A single [Round3] gives three rounds. The key after it lands in index 2, and the
             // two rounds before it keep zeros.
             ASSERT_EQ(d.round_count, 3);
             EXPECT_EQ(d.rounds[0].min_ingredients, 0);
             EXPECT_EQ(d.rounds[2].min_ingredients, 2);
         }},
        {"a place line without the places before it grows the prizes lazily", "[Place2]\r\n<cash>250\r\n",
         [](const ContestDef& d) {
             ASSERT_EQ(d.prize_count, 2);
             EXPECT_EQ(d.prizes[0].cash, 0.0f);
             EXPECT_EQ(d.prizes[1].cash, 250.0f);
         }},
        {"one popularity value, or one per round and no more",
         "[Round2]\r\n[Place1]\r\n<recipe_popularity>5,6,7\r\n[Place2]\r\n<recipe_popularity>5\r\n",
         [](const ContestDef& d) {
             // Two rounds are open, so of 5,6,7 the third value is dropped. A lone 5 is stored as
             // one value and is not repeated for round two.
             ASSERT_EQ(d.prizes[0].popularity_count, 2);
             EXPECT_EQ(d.prizes[0].popularity[0], 5);
             EXPECT_EQ(d.prizes[0].popularity[1], 6);
             ASSERT_EQ(d.prizes[1].popularity_count, 1);
             EXPECT_EQ(d.prizes[1].popularity[0], 5);
         }},
        {"a competitor's range is stored low to high; the bonus is optional",
         "[team]\r\n<competitor>x,ZED,80,60\r\n<competitor>x,ZED,10,20,5\r\n",
         [](const ContestDef& d) {
             // The section name is written in lower case here and still opens a team.
             ASSERT_EQ(d.team_count, 1);
             ASSERT_EQ(d.teams[0].competitor_count, 2);
             // The text gives 80,60 and the record holds 60 and 80, so code that draws a score can
             // rely on min not being above max.
             EXPECT_EQ(d.teams[0].competitors[0].score_min, 60);
             EXPECT_EQ(d.teams[0].competitors[0].score_max, 80);
             EXPECT_EQ(d.teams[0].competitors[0].score_bonus, 0);
             EXPECT_EQ(d.teams[0].competitors[1].score_bonus, 5);
         }},
        {"scores beyond 16 bits are held at the ends of the range, not wrapped",
         "[team]\r\n<competitor>x,ZED,60570,-99999,70000\r\n",
         [](const ContestDef& d) {
             // 60570 cut to 16 bits would be -4966, and the bonus 70000 would be 4464. Holding
             // comes out as 32767 for both, and the pair is then put in order with -32768 first.
             const ContestCompetitor& c = d.teams[0].competitors[0];
             EXPECT_EQ(c.score_min, -32768);
             EXPECT_EQ(c.score_max, 32767);
             EXPECT_EQ(c.score_bonus, 32767);
         }},
        {"compass names in any case, as prefixes", "[Team]\r\n<competitor>x,ZED,1,2\r\n<comp_pos>10,12,sw,11,12,NE\r\n",
         [](const ContestDef& d) {
             const ContestCompetitor& c = d.teams[0].competitors[0];
             EXPECT_EQ(c.start_pos.x, 10);
             EXPECT_EQ(c.start_pos.y, 12);
             // The directions checked in this table are NE 1, E 2, SW 5 and W 6, which fits
             // eighths of a turn counted clockwise with north as 0.
             EXPECT_EQ(c.start_pos.direction, 5);
             EXPECT_EQ(c.cook_pos.x, 11);
             EXPECT_EQ(c.cook_pos.direction, 1);
         }},
        {"at most five admissions are kept",
         "[Team]\r\n<competitor>x,ZED,1,2\r\n<round_admit>1,A,2,B,3,C,4,D,5,E,6,F\r\n",
         [](const ContestDef& d) {
             // Six pairs are given. The sixth, 6,F, is dropped without failing the parse, so the
             // last entry kept is round 5 at index 4.
             ASSERT_EQ(d.teams[0].competitors[0].admit_count, 5);
             EXPECT_EQ(d.teams[0].competitors[0].admits[4].round, 5);
         }},
        {"player slots with their finishing places; keys match as prefixes",
         "[PlayerPos]\r\n<player_pos>1,2,n,3,4,e\r\n<finish_pos>5,6,s,7,8,w\r\n<max_team_sizes>1\r\n",
         [](const ContestDef& d) {
             // The finish line fills the slot that the player_pos line before it opened, so the
             // count stays at one. The misspelt max_team_sizes still sets the team size, because
             // the known key is a prefix of it.
             ASSERT_EQ(d.player_slot_count, 1);
             EXPECT_EQ(d.player_slots[0].cook_pos.x, 3);
             EXPECT_EQ(d.player_slots[0].cook_pos.direction, 2);
             EXPECT_EQ(d.player_slots[0].finish_pos2.y, 8);
             EXPECT_EQ(d.player_slots[0].finish_pos2.direction, 6);
             EXPECT_EQ(d.max_team_size, 1);
         }},
        {"grade, date, fee, award and continuations, with comments and blanks cut",
         "{GENERAL}\r\n<contest_grade>national\r\n<contest_date>15,7,2002\r\n<reg_fee>  1500.5 // the fee\r\n"
         "<award_name>Spring Cup\r\n<win>NEXT.TXT,won.txt\r\n<win>2\r\n<lose>AGAIN.TXT\r\n",
         [](const ContestDef& d) {
             EXPECT_EQ(d.grade, ContestDef::NATIONAL);
             // The date is read as day, month, year and stored as a Julian day number: 1 January
             // 2002 is 2452276, and 15 July lies 195 days later, which gives 2452471.
             EXPECT_EQ(d.date, 2452471);
             EXPECT_FLOAT_EQ(d.reg_fee, 1500.5f);
             EXPECT_STREQ(d.award_name, "Spring Cup");
             // A second win line is appended to the first: NEXT.TXT and then 2 make NEXT.TXT2. It
             // has no comma, so the script name from the first line stays.
             EXPECT_STREQ(d.win_next, "NEXT.TXT2");
             EXPECT_STREQ(d.win_script, "won.txt");
             EXPECT_STREQ(d.lose_next, "AGAIN.TXT");
             EXPECT_STREQ(d.lose_script, "");
         }},
        {"lines ending in LF alone and a last line without a break are read",
         "<reg_fee>5\n<max_team_size>0\n<award_name>Last",
         [](const ContestDef& d) {
             // With LF line ends a parser that expects CR LF would take the three lines as one.
             // The award name is closed by the end of the text alone.
             EXPECT_EQ(d.reg_fee, 5.0f);
             EXPECT_STREQ(d.award_name, "Last");
         }},
        {"keys that need an entry that does not exist are ignored",
         "<competitor>x,ZED,1,2\r\n<comp_pos>1,1,n,1,1,n\r\n<finish_pos>1,1,n,1,1,n\r\n<cash>5\r\n<nonsense>1\r\n",
         [](const ContestDef& d) {
             // The competitor, prize and slot keys come before any line that opens their entry.
             // They must not write to index -1 or create an entry, and together with the unknown
             // key they leave the parse successful.
             EXPECT_EQ(d.team_count, 0);
             EXPECT_EQ(d.player_slot_count, 0);
             EXPECT_EQ(d.prize_count, 0);
         }},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record per case, so nothing read for one case can satisfy the checks of the
        // next.
        ContestDef def;
        const char* failure = nullptr;
        ASSERT_TRUE(parse(def, c.text, &failure)) << failure;
        c.check(def);
    }
}

TEST(ContestDefinition, TextsBeyondTheFixedArraysAndFieldsAreRefusedWhole) {
    Difficulty plain(1.0f, 0);
    const std::string team = "[Team]\r\n";
    const std::string competitor = "<competitor>x,ZED,1,2\r\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a sixth round", "[Round1]\r\n[Round6]\r\n"},
        {"a sixth round by its ingredient rule", "[Place6]\r\n<min_ingred_to_use>1\r\n"},
        {"a fifth computer team", team + team + team + team + team},
        {"a fourth competitor", team + competitor + competitor + competitor + competitor},
        {"a team larger than its player positions", "<max_team_size>2\r\n<player_pos>1,1,n,2,2,n\r\n"},
        {"an award name of 65 characters", "<award_name>" + std::string(65, 'a') + "\r\n"},
        {"continuations beyond 260 characters", "<win>" + std::string(200, 'w') + "\r\n<win>" + std::string(61, 'w')},
        {"a line of 1236 characters", "<award_name>x //" + std::string(1220, 'c') + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ContestDef def;
        const char* failure = nullptr;
        // The text put in front sets a fee and opens a round before the bad line is reached. The
        // zeros checked below therefore show that values already read are cleared, not that they
        // were never set.
        EXPECT_FALSE(parse(def, "<reg_fee>9\r\n[Round1]\r\n" + c.text, &failure));
        EXPECT_NE(failure, nullptr);
        EXPECT_EQ(def.round_count, 0) << "the record is left empty";
        EXPECT_EQ(def.team_count, 0);
        EXPECT_EQ(def.reg_fee, 0.0f);
    }
    // The accepted side of the same limits: 64 characters of award name, 260 of continuation, and
    // a team of one with one player position. The position holds just a single number, and that
    // still counts as a slot.
    ContestDef fits;
    EXPECT_TRUE(parse(fits, "<award_name>" + std::string(64, 'a') + "\r\n<max_team_size>1\r\n<player_pos>1\r\n"));
    // Parses into the record that the line above filled, so a used record can be read into again.
    EXPECT_TRUE(parse(fits, "<win>" + std::string(260, 'w')));
}

TEST(ContestDefinition, DifficultyFactorIsAnIntegerPower) {
    // 0.9 x 0.9 is 0.81, and a negative level gives the reciprocal, about 1.235. Level 0 gives
    // exactly 1, which is why that line compares without a tolerance.
    EXPECT_NEAR(ContestDef::difficulty_factor(0.9f, 2), 0.81f, 1e-6);
    EXPECT_NEAR(ContestDef::difficulty_factor(0.9f, -2), 1 / 0.81f, 1e-5);
    EXPECT_EQ(ContestDef::difficulty_factor(0.9f, 0), 1.0f);
    EXPECT_NEAR(ContestDef::difficulty_factor(2.0f, 5), 32.0f, 1e-6);
}

// A game set whose contest table names the campaign final.
class ContestFinalTest : public SetFixture {
protected:
    // The set has to be open before the contest names are initialized from it. Row order decides
    // the ids checked below: SPRING is 1 and FINAL is 2, which leaves 0 for a name not found.
    void SetUp() override {
        open_set({{"CCNAME",
                   datagen::kContestColumns,
                   {{"SPRING", "Spring Cup", "", "m"}, {"FINAL", "Grand Final", "", "T"}}}});
        cook_cont_name_res.init();
    }
    // The name table goes before the set under it. The game type is put back by hand, because the
    // Difficulty guard does not cover it.
    void TearDown() override {
        cook_cont_name_res.deinit();
        game.game_type = 0;
        SetFixture::TearDown();
    }
};

TEST_F(ContestFinalTest, CompetitorScoresShrinkWithDifficultyExceptInACampaignFinal) {
    // The factor is 0.9 squared, 0.81. 50 x 0.81 is 40.5 and 60 x 0.81 is 48.6, and both are
    // truncated, to 40 and 48.
    Difficulty hard(0.9f, 2);
    const std::string competitors = "[Team]\r\n<competitor>x,ZED,50,60\r\n";
    ContestDef spring;
    ASSERT_TRUE(parse(spring, "<contest_name>SPRING\r\n" + competitors));
    EXPECT_EQ(spring.contest_id, 1);
    EXPECT_EQ(spring.teams[0].competitors[0].score_min, 40);
    EXPECT_EQ(spring.teams[0].competitors[0].score_max, 48);

    // Set before the parse, since the scores are scaled while the text is read and a later change
    // of game type would not restore them.
    game.game_type = 1;
    ContestDef final;
    ASSERT_TRUE(parse(final, "<contest_name>FINAL   // the last one\r\n" + competitors));
    EXPECT_EQ(final.contest_id, 2);
    EXPECT_TRUE(final.is_campaign_final());
    EXPECT_EQ(final.teams[0].competitors[0].score_min, 50);
    EXPECT_EQ(final.teams[0].competitors[0].score_max, 60);
    // The same record now answers differently, so the check looks at the current game type on each
    // call and is not a flag stored by the parse.
    game.game_type = 2;
    EXPECT_FALSE(final.is_campaign_final()) << "only the first campaign has this final";

    // Back to the type that has a final, so the refusal below can come from the contest id 0
    // alone.
    game.game_type = 1;
    ContestDef unknown;
    // A name missing from the table does not fail the parse. It just leaves the id at 0.
    ASSERT_TRUE(parse(unknown, "<contest_name>NOSUCH\r\n"));
    EXPECT_EQ(unknown.contest_id, 0);
    EXPECT_FALSE(unknown.is_campaign_final()) << "an unknown contest is not the final";
}

}  // namespace

namespace {

// The sample data's contest reads whole: its rounds, prizes, teams and a
// player position for every chef the team may have.
TEST(ContestDefinition, TheSampleContestReadsWhole) {
    // Keeps the globals at a known factor, whatever ran before.
    Difficulty plain(1.0f, 0);
    const std::string text = datagen::read_file(sample_source_dir() + "/scripts/CCSCRIPT/SPRING.txt");
    ContestDef def;
    const char* failure = nullptr;
    ASSERT_TRUE(parse(def, text, &failure)) << failure;
    EXPECT_EQ(def.round_count, 2);
    EXPECT_EQ(def.prize_count, 3);
    // Stops the test on a wrong count, before the loop uses it as its bound.
    ASSERT_EQ(def.team_count, 2);
    for (i32 t = 0; t < def.team_count; ++t) EXPECT_EQ(def.teams[t].competitor_count, 2);
    // More positions than team members are allowed. Fewer would have made the parse refuse the
    // text.
    EXPECT_GE(def.player_slot_count, def.max_team_size);
    EXPECT_EQ(def.max_team_size, 2);
    EXPECT_STREQ(def.award_name, "SPRING_CUP");
    EXPECT_STREQ(def.win_script, "SPRING_WON.txt");
    // One popularity value for each of the two rounds.
    EXPECT_EQ(def.prizes[0].popularity_count, 2);
}

}  // namespace
