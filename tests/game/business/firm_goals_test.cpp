// Goals measured on the player's restaurants: a goal naming one restaurant
// reads that firm's figures (and nothing when it is gone), a company goal
// the lowest stars or the mean over the firms.
#include <gtest/gtest.h>

#include "game/res/end_cond_res.h"
#include "tools/datagen/table_schemas.h"
#include "tests/game/business/firm_fixture.h"

namespace {

enum GoalRow : u8 { STARS = 1, AVERAGE, FOOD, SEATS_FILLED };

class FirmGoalsTest : public FirmFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        write_flr("O", {marked_storey(0, true)});
        // The goal table alone in a set of its own; the city's tables stay
        // loaded.
        open_set({{"ECOND",
                   datagen::kEndConditionColumns,
                   {{"Star Status", "Stars", "%1d", "", "0", "0"},
                    {"Average Rating", "Rating", "%1d", "", "0", "0"},
                    {"Food Rating", "Food", "%1d", "", "0", "0"},
                    {"Average Seat Occupancy", "Seats", "%1d", "", "0", "0"}}}});
        end_cond_res.load();
    }
    void TearDown() override {
        end_cond_res.free();
        FirmFixture::TearDown();
    }
    static float value(u8 row, i16 firm_number = 0) {
        EndCond g;
        g.clear();
        g.set(row, 0, 0, 0, firm_number);
        return g.current_value(END_COND_THIS_MONTH);
    }
};

TEST_F(FirmGoalsTest, CompanyGoalsTakeTheLowestStarsAndTheMeans) {
    const u8 ratings[] = {60, 80, 100};  // 3, 4 and 5 stars
    Firm* firms[3] = {};
    // Each new firm has the company's first recompute its rating: the
    // figures are set once all stand.
    for (i32 i = 0; i < 3; ++i) ASSERT_NE(firms[i] = add_firm(kPlayer, 1, 1, float(1024 * (i + 1))), nullptr);
    for (i32 i = 0; i < 3; ++i) {
        firms[i]->history.overall_rating[FINANCE_CURRENT] = ratings[i];
        firms[i]->food_rating = float(20 * (i + 1));
        firms[i]->rest_name_id = i16(i + 1);
    }
    EXPECT_FLOAT_EQ(value(STARS), 3.0f);
    EXPECT_FLOAT_EQ(value(AVERAGE), 4.0f) << "80 / 20";
    EXPECT_FLOAT_EQ(value(FOOD), 2.0f) << "mean of 20, 40 and 60, over 20";

    // One restaurant: its own figures, but the mean rating stays the company's.
    EXPECT_FLOAT_EQ(value(STARS, 3), 5.0f);
    EXPECT_FLOAT_EQ(value(FOOD, 1), 1.0f);
    EXPECT_FLOAT_EQ(value(AVERAGE, 1), 4.0f);
    EXPECT_FLOAT_EQ(value(FOOD, 9), 0.0f) << "a restaurant that does not exist";
}

TEST_F(FirmGoalsTest, ACompanyWithoutFirmsMeasuresNothing) {
    EXPECT_FLOAT_EQ(value(STARS), 0.0f);
    EXPECT_FLOAT_EQ(value(AVERAGE), 0.0f);
    EXPECT_FLOAT_EQ(value(FOOD), 0.0f);
}

}  // namespace
