// The top bar's layout over display widths, and its profit figure, which
// takes last month's totals of the player's company.
#include <gtest/gtest.h>

#include "game/business/group.h"
#include "interface/hud/top_menu_bar.h"
#include "tests/game/flow/flow_fixture.h"

namespace {

TEST(TopMenuBarLayout, GapsShareWhatTheDisplayDiffersFromTheBarsPieces) {
    struct Case {
        i32 width;
        float gap;
        i16 x[TopMenuBar::kPieces];
    };
    const Case cases[] = {
        {973, 0.0f, {0, 140, 266, 371, 773}},        // the pieces touch
        {1920, 236.75f, {0, 376, 739, 1081, 1720}},  // stretched spacers fill the gaps
        {800, -43.25f, {0, 96, 179, 241, 600}},      // the pieces overlap
        {1024, 12.75f, {0, 152, 291, 409, 824}},
    };
    for (const Case& c : cases) {
        i16 x[TopMenuBar::kPieces];
        EXPECT_FLOAT_EQ(TopMenuBar::layout(c.width, x), c.gap) << c.width;
        for (i32 i = 0; i < TopMenuBar::kPieces; ++i) EXPECT_EQ(x[i], c.x[i]) << c.width << " piece " << i;
    }
}

TEST(TopMenuBarCities, WithOneCityOrNoneTheArrowsStay) {
    EXPECT_EQ(TopMenuBar::previous_city(1, 1), 1);
    EXPECT_EQ(TopMenuBar::next_city(1, 1), 1);
    EXPECT_EQ(TopMenuBar::next_city(1, 0), 1);
}

class TopMenuBarProfit : public SampleTuningTest {
protected:
    void TearDown() override {
        group_array.clear();
        SampleTuningTest::TearDown();
    }
};

TEST_F(TopMenuBarProfit, LastMonthsSalesLessCostsPlusOtherIncome) {
    EXPECT_FLOAT_EQ(TopMenuBar::last_month_profit(), 0);  // no company yet
    constexpr u8 kColour[4] = {0, 0, 255, 255};
    GroupBase* player = group_array.get(group_array.add(GROUP_CLASS_PLAYER, "P", "", kColour));
    player->add_income(FINANCE_SALES, 900, false);
    player->add_expense(3, 1000, false);
    player->add_expense(FINANCE_LICENCES_INTEREST, 60, false);
    player->add_direct_income(FINANCE_OTHER_INCOME, 10, false);
    EXPECT_FLOAT_EQ(TopMenuBar::last_month_profit(), 0);  // the month is still open
    player->next_month();
    EXPECT_FLOAT_EQ(TopMenuBar::last_month_profit(), -150);
}

}  // namespace
