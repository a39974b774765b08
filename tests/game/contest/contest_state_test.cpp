// The contest state: naming a definition, reading it on first use, the
// order of the score table, and the saved form, which comes back equal and
// is refused whole when it holds what the state cannot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/file.h"
#include "tests/game/contest/contest_fixture.h"

namespace {

using contest_fixture::ContestPlaceTest;

// The same phase and run_step values serve both halves of the test: they must outlive the two
// refused names and then fall to 0 with the accepted one.
TEST(ContestState, NamesUpTo260CharactersResetTheState) {
    CookContest c;
    c.init(3);
    EXPECT_EQ(c.get_definition(), nullptr) << "no name, no definition";
    EXPECT_EQ(c.definition, nullptr);
    c.phase = CookContest::PHASE_COOKING;
    c.run_step = 14;
    // One character over the limit. A name of 260 characters and its terminator fill the 261 bytes
    // that the saved form keeps ahead of the definition's slot.
    EXPECT_FALSE(c.set_definition(std::string(261, 'n').c_str()));
    EXPECT_FALSE(c.set_definition(nullptr));
    EXPECT_EQ(c.phase, CookContest::PHASE_COOKING) << "a refused name changes nothing";
    EXPECT_TRUE(c.set_definition(std::string(260, 'n').c_str()));
    EXPECT_EQ(std::string(c.definition_name), std::string(260, 'n'));
    EXPECT_EQ(c.phase, 0);
    EXPECT_EQ(c.run_step, 0);
    // Rounds count from 1, so a reset puts the round at 1 while phase and run_step go to 0.
    EXPECT_EQ(c.round, 1);
    EXPECT_EQ(c.floor_id, 3) << "the place stays the owner";
    EXPECT_TRUE(c.has_definition());
}

// The totals are 80 for the player, 80 for team 0 and 81 for team 1, so only the tie can move when
// the flag changes.
TEST(ContestState, EqualTotalsPutThePlayerFirstOrInACampaignFinalLast) {
    ScoreTable t;
    // Two teams make three rows: row 0 is the player with team -1, and row n is team n - 1. The
    // second argument is the number of scores in a row.
    t.create(2, 2);
    t.rows[0].scores[0] = 50;  // the player: 50 + 30
    t.rows[0].scores[1] = 30;
    t.rows[1].scores[0] = 80;  // team 0: 80
    t.rows[2].scores[0] = 81;  // team 1: 81
    t.sort(false);
    EXPECT_EQ(t.rows[0].team, 1);
    EXPECT_EQ(t.rows[1].team, -1);
    EXPECT_EQ(t.rows[2].team, 0);
    // The place is the row's index from 0, so 1 means second.
    EXPECT_EQ(t.player_place(), 1);
    // This sorts rows that already stand in the other order, so the result must come from the flag
    // and not from where the rows started.
    t.sort(true);
    EXPECT_EQ(t.rows[1].team, 0);
    EXPECT_EQ(t.rows[2].team, -1);
    EXPECT_EQ(t.player_place(), 2);
    t.release();
    EXPECT_EQ(t.player_place(), 0) << "an empty table counts the player first";
}

class ContestSaveTest : public ContestPlaceTest {
protected:
    // The checks are EXPECT because a fatal ASSERT cannot be used in a function that returns a
    // value. The file is closed before it is read back as a string.
    std::string saved(const CookContest& c) {
        const std::string path = tmp.file("CONTEST.SAV");
        File file;
        EXPECT_TRUE(file.create(path.c_str(), false, false));
        EXPECT_TRUE(c.save(file));
        file.close();
        return TempDir::read(path);
    }
    // Each call writes IN.SAV again. False stands both for a file that does not open and for a
    // state that load refuses.
    bool load(CookContest& c, const std::string& bytes) {
        File file;
        if (!file.open(tmp.write("IN.SAV", bytes).c_str(), false, false)) return false;
        return c.load(file);
    }
};

TEST_F(ContestSaveTest, AStateSavedWhileCookingRoundTwoLoadsBackEqual) {
    // Asking for the definition first fills the pointer, so the zero bytes checked below show that
    // saving blanks the slot.
    ASSERT_NE(contest->get_definition(), nullptr);
    contest->phase = CookContest::PHASE_COOKING;
    contest->round = 2;
    contest->chosen_recipe = 4;
    contest->chosen_chef = 2;
    contest->run_step = 17;
    contest->round_recipes[0] = 7;
    contest->rating_bonus = 3;
    contest->score_table.create(2, 2);
    contest->score_table.rows[1].scores[0] = 66;
    contest->score_table.rows[2].scores[1] = 41;
    for (i16 id : {11, 12}) contest->team_list.append(&id);
    const i16 stock = 5;
    contest->chosen_ingredients.append(&stock);

    const std::string bytes = saved(*contest);
    // Fatal, because substr throws when its start lies past the end of the string.
    ASSERT_GE(bytes.size(), size_t(CookContest::kSavedBlockBytes));
    EXPECT_EQ(bytes.substr(261, 4), std::string(4, '\0')) << "the definition's slot is written 0";
    EXPECT_EQ(bytes.substr(302, 8), std::string(8, '\0')) << "the texture slots are written 0";

    CookContest back;
    ASSERT_TRUE(load(back, bytes)) << CookContest::load_failure;
    EXPECT_STREQ(back.definition_name, "SPRING.TXT");
    EXPECT_EQ(back.floor_id, contest->floor_id);
    EXPECT_EQ(back.phase, CookContest::PHASE_COOKING);
    EXPECT_EQ(back.round, 2);
    EXPECT_EQ(back.chosen_recipe, 4);
    EXPECT_EQ(back.chosen_chef, 2);
    EXPECT_EQ(back.run_step, 17);
    EXPECT_EQ(back.round_recipes[0], 7);
    EXPECT_EQ(back.rating_bonus, 3);
    ASSERT_EQ(back.score_table.row_count, 3);
    EXPECT_EQ(back.score_table.rows[1].scores[0], 66);
    EXPECT_EQ(back.score_table.rows[2].scores[1], 41);
    EXPECT_EQ(back.score_table.rows[2].team, 1);
    ASSERT_EQ(back.team_list.count, 2);
    // Lists count from 1, so get(2) is the second entry appended.
    EXPECT_EQ(*static_cast<i16*>(back.team_list.get(2)), 12);
    ASSERT_EQ(back.chosen_ingredients.count, 1);
    const ContestDef* def = back.get_definition();
    ASSERT_NE(def, nullptr) << "the definition is read again by its name";
    EXPECT_EQ(def->team_count, 2);
    EXPECT_EQ(def->round_count, 2);
    // The block and the score table write back byte for byte (the lists'
    // current-entry marks are the arrays' own).
    const size_t head = CookContest::kSavedBlockBytes + 5 + 3 * 6 + 3 * 2 * 4;
    // After the block come 5 bytes, 3 rows of 6 and 3 x 2 scores of 4, which is 47 bytes. The
    // comparison stops there, before the lists.
    EXPECT_EQ(saved(back).substr(0, head), bytes.substr(0, head));
}

// An empty name is valid in a save: load succeeds and leaves no definition and no score rows. A
// name the archive lacks is another matter and is refused in the next test when scores come with
// it.
TEST_F(ContestSaveTest, AZeroedRecordOfAnOlderSaveLoadsAsNoContest) {
    CookContest fresh;
    CookContest back;
    ASSERT_TRUE(load(back, saved(fresh)));
    EXPECT_FALSE(back.has_definition());
    EXPECT_EQ(back.get_definition(), nullptr);
    EXPECT_EQ(back.score_table.rows, nullptr);
}

TEST_F(ContestSaveTest, AStateTheContestCannotHoldIsRefusedAndChangesNothing) {
    contest->score_table.create(2, 2);
    const std::string good = saved(*contest);
    // One team gives two rows, where SPRING.TXT with its two teams needs three.
    CookContest short_table;
    ASSERT_TRUE(short_table.set_definition("SPRING.TXT"));
    short_table.score_table.create(1, 2);
    CookContest few_scores;
    ASSERT_TRUE(few_scores.set_definition("SPRING.TXT"));
    few_scores.score_table.create(2, 1);
    // Naming a definition does not look it up, so GONE.TXT is accepted here. The table has the
    // shape that loads for SPRING.TXT, which leaves the missing definition as the only reason to
    // refuse.
    CookContest gone;
    ASSERT_TRUE(gone.set_definition("GONE.TXT"));
    gone.score_table.create(2, 2);
    // The edits work on byte offsets: the name fills 0 to 260 and the round sits at 267. The cut
    // in the scores keeps 5 + 18 + 8 = 31 of the table's 47 bytes, and the last case loses only
    // the final 3 bytes of the lists.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a name without its end", std::string(261, 'n') + good.substr(261)},
        {"a sixth round", good.substr(0, 267) + '\6' + good.substr(268)},
        {"a row fewer than the definition's teams", saved(short_table)},
        {"a score fewer than the definition's rounds", saved(few_scores)},
        {"scores of a definition the archive lacks", saved(gone)},
        {"a state cut short in its scores", good.substr(0, 310 + 5 + 6 * 3 + 8)},
        {"a state cut short in its lists", good.substr(0, good.size() - 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh target for each case, with a name that none of the byte strings holds, so a load
        // that wrote part of its input before refusing would show.
        CookContest keep;
        ASSERT_TRUE(keep.set_definition("KEEP.TXT"));
        keep.phase = CookContest::PHASE_JUDGING;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(load(keep, c.bytes));
        testing::internal::GetCapturedStderr();
        EXPECT_NE(CookContest::load_failure, nullptr);
        EXPECT_STREQ(keep.definition_name, "KEEP.TXT");
        EXPECT_EQ(keep.phase, CookContest::PHASE_JUDGING);
    }
}

TEST_F(ContestSaveTest, APlaceKeepsItsContestThroughASave) {
    contest->phase = CookContest::PHASE_CHOOSING;
    const std::string path = tmp.file("PLACES.SAV");
    {
        // The inner block ends this File's life before the same path is opened for reading.
        File file;
        ASSERT_TRUE(file.create(path.c_str(), false, true));
        ASSERT_TRUE(floor_array.save(file));
    }
    // Emptying the array means that the place found below can only have come from the file.
    floor_array.deinit();
    File file;
    ASSERT_TRUE(file.open(path.c_str(), false, true));
    ASSERT_TRUE(floor_array.load(file));
    Place* back = place_of(1);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->has_contest());
    EXPECT_STREQ(back->contest->definition_name, "SPRING.TXT");
    EXPECT_EQ(back->contest->phase, CookContest::PHASE_CHOOSING);
    EXPECT_EQ(back->contest->floor_id, 1);
}

}  // namespace
