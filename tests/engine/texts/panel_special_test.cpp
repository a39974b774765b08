// The contest registration's count texts: the one value reaches the text as
// both of its arguments, widened with its sign. And the panel accessors whose
// arguments change kind on the way: floats widened to double, and a name
// followed by a number.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/texts/text_special.h"
#include "engine/texts/text_tables.h"
#include "generated/texts/t_ckcont.h"
#include "generated/texts/t_recipe.h"
#include "tests/support/sample_source.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/txr_writer.h"

namespace {

class CkcontSpecial : public ::testing::Test {
protected:
    void SetUp() override {
        // Each text shows both arguments apart, without separators, and a
        // neighbour with the same number in another section must not be taken.
        std::vector<datagen::TxrEntry> entries = {
            {1, "CCCKSIN", 1, "wrong section %1,4d"},
            {2, "CCSTEP1", 1, "team %1,4d/%2,4d"},
            {3, "CCSTEP1", 2, "rounds %1,4d/%2,4d"},
        };
        datagen::write_txr(dir.file("T_CKCONT.TXR"), entries, "T_CKCONT");
        text_ckcont.load(dir.file("T_CKCONT.TXR").c_str());
    }
    void TearDown() override { text_ckcont.deinit(); }

    TempDir dir;
};

}  // namespace

TEST_F(CkcontSpecial, OneValueIsPassedAsBothArguments) {
    struct Case {
        i16 value;
        const char* team;
        const char* rounds;
    } cases[] = {
        {-2, "team (2)/(2)", "rounds (2)/(2)"},
        {0, "team 0/0", "rounds 0/0"},
        {1, "team 1/1", "rounds 1/1"},
        {7, "team 7/7", "rounds 7/7"},
        {32767, "team 32767/32767", "rounds 32767/32767"},
        {-32768, "team (32768)/(32768)", "rounds (32768)/(32768)"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(t_ckcont_ccstep1_1(c.value), c.team) << c.value;
        EXPECT_STREQ(t_ckcont_ccstep1_2(c.value), c.rounds) << c.value;
    }
}

namespace {

class CkcontSpecialSample : public ::testing::Test {
protected:
    void SetUp() override {
        datagen::sample_text_tables(sample_source_dir(), dir.path());
        text_ckcont.load(dir.file("RESOURCE/T_CKCONT.TXR").c_str());
    }
    void TearDown() override { text_ckcont.deinit(); }

    TempDir dir;
};

}  // namespace

// The sample wording uses the second copy for the plural, as the registration
// panel shows it.
TEST_F(CkcontSpecialSample, SampleWordingAgreesWithTheCount) {
    EXPECT_STREQ(t_ckcont_ccstep1_1(1), "1 chef");
    EXPECT_STREQ(t_ckcont_ccstep1_1(3), "3 chefs");
    EXPECT_STREQ(t_ckcont_ccstep1_2(1), "1 round");
    EXPECT_STREQ(t_ckcont_ccstep1_2(5), "5 rounds");
}

namespace {

class PanelArguments : public ::testing::Test {
protected:
    void SetUp() override {
        datagen::write_txr(dir.file("T_RECIPE.TXR"),
                           {{1, "RECIPEIN", 12, "cost %1f"}, {2, "BEVERIN", 2, "licence %1,2f"}}, "T_RECIPE");
        datagen::write_txr(dir.file("T_CKCONT.TXR"), {{1, "MINIGAME", 1, "%2d in the %1s"}}, "T_CKCONT");
        text_recipe.load(dir.file("T_RECIPE.TXR").c_str());
        text_ckcont.load(dir.file("T_CKCONT.TXR").c_str());
    }
    void TearDown() override {
        text_recipe.deinit();
        text_ckcont.deinit();
    }

    TempDir dir;
};

}  // namespace

TEST_F(PanelArguments, RealsArriveAsDoublesAndNamesBeforeNumbers) {
    EXPECT_STREQ(t_recipe_beverin_2(2.5), "licence $2.50");
    EXPECT_STREQ(t_recipe_beverin_2(-1234.5), "licence ($1,234)");
    EXPECT_STREQ(t_recipe_recipein_12(0.5f), "cost 0.50");
    EXPECT_STREQ(t_recipe_recipein_12(-0.25f), "cost (0.25)");
    EXPECT_STREQ(t_ckcont_minigame_1("kitchen", 3), "3 in the kitchen");
}
