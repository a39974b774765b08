/*
 * Loads the unit constants from a GAMEPLAY.RES made out of the sample UNITS text and checks where
 * each value lands. A test reads the sample, may change one entry with replaced, and passes the
 * text to load, which writes the file and lets the game read it into the global unit_constants.
 * That object outlives each load, so a value the loader does not write stays from before.
 */
#include "game/res/unit_constants.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/flow/game.h"
#include "game/res/game_play.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/game_play_writer.h"

namespace {

// Resolved before any test changes the working folder.
const std::filesystem::path kUnitsSource =
    std::filesystem::absolute(std::filesystem::path(__FILE__).parent_path() / "../../../data/src/gameplay/UNITS.txt");

std::string sample_units() { return datagen::read_file(kUnitsSource.string()); }

// Changes the first match only. If `from` is not there the test fails and the text comes back
// unchanged, so an edited sample cannot quietly turn a case into a check of nothing.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class UnitConstantsTest : public testing::Test {
protected:
    void load(const std::string& text) {
        datagen::write_game_play(dir.file("RESOURCE/GAMEPLAY.RES"), {text});
        game.load_game_play_res();
    }
    void TearDown() override { game.release_game_play_res(); }
    TempDir dir;
    ScopedCwd cwd{dir.path()};
};

TEST_F(UnitConstantsTest, SampleValuesArriveWhereTheyBelong) {
    unit_constants.cmgp[0][4] = 77;  // outside CMBLC: kept
    load(sample_units());
    const UnitConstants& u = unit_constants;
    EXPECT_FLOAT_EQ(u.min_quality_per_price, 0.8f);
    EXPECT_EQ(u.expected_quality_random, 30);
    EXPECT_EQ(u.atm_count, 3);
    EXPECT_EQ(u.party, 1);
    EXPECT_EQ(u.toast, 1);  // "y"
    EXPECT_EQ(u.celebrate, 0);
    EXPECT_EQ(u.table_l[0][0], 50);  // LPRE1
    EXPECT_EQ(u.table_l[6][5], 66);  // LLOW6
    EXPECT_EQ(u.table_t[3][0], 43);  // TLOW1
    EXPECT_EQ(u.noise_effpatdi, 6);
    EXPECT_FLOAT_EQ(u.prepare_time, 0.25f);
    EXPECT_EQ(u.cmgp_rows, 2);
    EXPECT_EQ(u.cmgp_columns, 3);
    EXPECT_EQ(u.cmgp[0][0], 11);
    // Keys count from 1 and the array from 0: CMGP23 goes to [1][2].
    EXPECT_EQ(u.cmgp[1][2], 23);
    EXPECT_EQ(u.cmgp[0][4], 77);
    EXPECT_EQ(u.customer_left_hand_bone, 16);
}

TEST_F(UnitConstantsTest, FlagsAndMissingKeys) {
    struct Case {
        const char* value;
        u8 flag;
    };
    // A key with an empty value is still present and means 0, unlike a key that is gone.
    for (const Case& c : {Case{"yes", 1}, Case{"No", 0}, Case{"0", 0}, Case{"", 0}}) {
        load(replaced(sample_units(), "[!st-part]Y", std::string("[!st-part]") + c.value));
        EXPECT_EQ(unit_constants.party, c.flag) << c.value;
    }
    // Taking out the whole entry makes the key missing, which ends the process. The message names
    // the section and the key.
    EXPECT_EXIT(load(replaced(sample_units(), "[CMGP23]23", "")), testing::ExitedWithCode(254),
                "Section UNITMDL, key CMGP23 is missing");
}

}  // namespace
