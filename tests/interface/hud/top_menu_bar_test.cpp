// The top bar's layout over display widths, its profit figure, which
// takes last month's totals of the player's company, and its restaurant
// drop-down, whose scroll bar reaches the rows past the seventh; the stars
// of the restaurant shown, kept from frame to frame, follow its rating.
#include <gtest/gtest.h>

#include <vector>

#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/cityview/city_view.h"
#include "interface/hud/top_menu_bar.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/game/business/firm_fixture.h"
#include "tests/game/flow/flow_fixture.h"
#include "tests/interface/hud/sample_pictures.h"
#include "tests/support/one_restaurant.h"
#include "tests/support/panel_driver.h"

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

class TopMenuBarDropDown : public FirmFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        ASSERT_TRUE(load_sample_pictures(top_bar_res, "TOPBAR"));
        city_view.city_index = city_id;
    }
    void TearDown() override {
        top_menu_bar.deinit();
        top_bar_res.free();
        city_view.city_index = 0;
        FirmFixture::TearDown();
    }
    static void draw() {
        for (i32 pass : {1, 2, 4}) {
            top_menu_bar.draw(pass);
            top_menu_bar.draw_lists(pass);
        }
    }
    // The rows drawn (enabled), by their restaurant's place in the list.
    static std::vector<i32> shown_rows() {
        std::vector<i32> out;
        for (i32 k = 0; k < top_menu_bar.restaurant_entry_count; ++k)
            if (top_menu_bar.restaurant_entries[k].button.enabled) out.push_back(k + 1);
        return out;
    }
};

// Nine restaurants seen from the street: seven rows show and the scroll bar,
// pressed below its thumb as a player does, brings up the eighth and ninth.
TEST_F(TopMenuBarDropDown, TheScrollBarReachesTheRowsPastTheSeventh) {
    for (i32 n = 0; n < 9; ++n) ASSERT_NE(add_firm(kPlayer, 1, 1, 300.0f + 400.0f * float(n), 1024), nullptr);
    WidgetInput input;
    top_menu_bar.init();
    draw();
    ASSERT_EQ(top_menu_bar.restaurant_entry_count, 9);
    // A press on the restaurant name opens the drop-down.
    const Button2D& back = top_menu_bar.previous_restaurant_button();
    const Button2D& next = top_menu_bar.next_restaurant_button();
    input.press(0, (back.draw_rect[2] + next.draw_rect[0]) / 2, 10);
    top_menu_bar.handle_input();
    input.idle();
    ASSERT_TRUE(top_menu_bar.restaurant_list_open);
    draw();
    EXPECT_EQ(shown_rows(), (std::vector<i32>{1, 2, 3, 4, 5, 6, 7}));
    const VSlider2D& bar = top_menu_bar.list_slider;
    ASSERT_TRUE(bar.enabled) << "nine rows do not fit in seven";
    EXPECT_EQ(bar.max, 3);
    EXPECT_TRUE(bar.drawn);
    for (i32 step = 0; step < 3 && bar.value < bar.last_value(); ++step) {
        input.press(0, (bar.track[0] + bar.track[2]) / 2, bar.track[3] - 2);
        EXPECT_TRUE(top_menu_bar.handle_input()) << "the scroll bar takes its press";
        input.release(0, (bar.track[0] + bar.track[2]) / 2, bar.track[3] - 2);
        top_menu_bar.handle_input();
        input.idle();
        draw();
    }
    EXPECT_TRUE(top_menu_bar.restaurant_list_open) << "a press on the scroll bar keeps the list open";
    const std::vector<i32> rows = shown_rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back(), 9) << "the ninth restaurant is reached";
    for (i32 k : rows) {
        const i16* r = top_menu_bar.restaurant_entries[k - 1].button.draw_rect;
        EXPECT_GE(r[1], TopMenuBar::kHeight);
        EXPECT_LE(r[1], TopMenuBar::kRowHeight * 7 + 4);
    }
}

class TopMenuBarShown : public OneRestaurantDrivenTest {};

// The cuisine's mark and the stars are put again from the last frame's
// while the stars shown stay: a new rating shows its stars at the next
// frame, and at the one after it (put again).
TEST_F(TopMenuBarShown, TheKeptStarsFollowTheRating) {
    u8 half = 0;
    const u8 low = 10, high = 90;
    rome->overall_rating = low;
    const float low_stars = TopMenuBar::shown_stars(*rome, &half);
    rome->overall_rating = high;
    ASSERT_NE(TopMenuBar::shown_stars(*rome, &half), low_stars) << "the two ratings show different stars";
    for (u8 rating : {low, high, low}) {
        rome->overall_rating = rating;
        const i32 stars = i32(TopMenuBar::shown_stars(*rome, &half));
        for (i32 frame = 0; frame < 2; ++frame) {
            driver->log.clear();
            driver->frame();
            ASSERT_EQ(rome->overall_rating, rating) << "the frame keeps the rating set";
            i32 drawn = 0;
            for (const PanelDrawLog::Entry& e : driver->log.entries)
                drawn += e.kind == PanelDrawLog::PICTURE && e.name == "STAR_W" && e.top == 5;
            EXPECT_EQ(drawn, stars) << "rating " << i32(rating) << ", frame " << frame;
            EXPECT_EQ(driver->log.drew_picture(top_menu_bar.pictures, "STAR_H") != nullptr, half != 0)
                << "rating " << i32(rating) << ", frame " << frame;
        }
    }
}

}  // namespace
