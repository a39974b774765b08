// The restaurant closing and opening panel: the grand opening's ordinal
// suffixes, the building pictures by firm type, the sale question that
// costs nothing until the sale goes through, a close that stands when the
// view's panels close at once, the signs' timing, and no restaurant on show.
#include <gtest/gtest.h>

#include <string>

#include "engine/device/display_mode.h"
#include "game/cityview/city_view.h"
#include "game/city/occupier_array.h"
#include "game/state/panel_hooks.h"
#include "interface/business/close_firm_panel.h"
#include "interface/panel_set.h"
#include "platform/clock.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/game/business/firm_fixture.h"
#include "tests/interface/hud/sample_pictures.h"

namespace {

// Drives the one global panel the way the game does: a test opens it in a mode, moves a virtual
// clock, steps process() and sends presses and keys through detect(), then reads the panel, the
// firm and the company's books. The panel takes its firm from city_view's selection, so the
// fixture sets that before a test opens it. Panel, clock and selection outlive a test, so TearDown
// puts each back.
class CloseFirmPanelTest : public FirmFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        plat::use_virtual_clock(true);
        plat::set_virtual_time(100000);
        // A failed load skips init() and the test body, yet TearDown still runs.
        ASSERT_TRUE(load_sample_pictures(popup_win_res, "POPUPWIN"));
        panel().init();
        firm = add_firm(kPlayer);
        firm->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
        city_view.city_index = city_id;
        city_view.selected_occupier = firm->id;
    }
    void TearDown() override {
        panel().close();
        panel().deinit();
        popup_win_res.free();
        plat::use_virtual_clock(false);
        city_view.city_index = 0;
        FirmFixture::TearDown();
    }
    static CloseFirmPanel& panel() { return close_firm_panel; }
    // A left press on a row of the close menu, as the tick's event.
    static bool click_row(WidgetInput& input, i32 row) {
        // The box holds left, top, right and bottom, and the press lands on its middle: 10, 20,
        // 110, 40 would give 60, 30.
        i32 box[4];
        panel().process();
        panel().row_box(row, box);
        input.press(0, (box[0] + box[2]) / 2, (box[1] + box[3]) / 2);
        const bool used = panel().detect(0);
        input.idle();
        return used;
    }
    // The sale question answered with a key (Enter OK, Escape Cancel): its
    // buttons act once drawn, when the key is let go.
    static bool answer(WidgetInput& input, i32 key) {
        for (i32 pass : {1, 2, 4}) panel().disp(pass);
        input.key(key);
        // This detect sees the key held and its result is dropped; the one after key_up() gives
        // the answer.
        panel().detect(0);
        input.key_up();
        input.idle();
        const bool used = panel().detect(0);
        return used;
    }
    Firm* firm = nullptr;
};

TEST_F(CloseFirmPanelTest, GrandOpeningOrdinalsChooseTheirSuffixes) {
    // The last digit alone does not decide: 11 to 13 take 4 although 21 and 22 take 1 and 2, and
    // 10 gives 4 where 20 gives 0.
    const struct {
        i32 n, selector;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {10, 4}, {11, 4}, {12, 4}, {13, 4}, {20, 0}, {21, 1}, {22, 2}};
    for (const auto& c : cases) EXPECT_EQ(CloseFirmPanel::suffix_selector(c.n), c.selector) << c.n;
    Firm* second = add_firm(kPlayer, 1, 1, 3000, 3000);
    EXPECT_EQ(CloseFirmPanel::ordinal_of(*firm), 1);
    EXPECT_EQ(CloseFirmPanel::ordinal_of(*second), 2);
}

TEST_F(CloseFirmPanelTest, BuildingPicturesFollowTheFirmType) {
    // Bare drops the closing _O, type 16 adds no part of its own, and -1 leaves the name empty.
    const struct {
        i32 type;
        bool bare;
        const char* name;
    } cases[] = {{15, false, "_RDC_O"}, {15, true, "_RDC"}, {0, false, "_STEA_O"}, {16, false, "_O"}, {-1, true, ""}};
    for (const auto& c : cases) {
        char name[16];
        CloseFirmPanel::building_picture(name, sizeof name, c.type, c.bare);
        EXPECT_STREQ(name, c.name) << c.type;
    }
}

TEST_F(CloseFirmPanelTest, TheSaleQuestionCostsNothingUntilTheSaleGoesThrough) {
    WidgetInput input;
    GroupBase* company = group_array.get(kPlayer);
    // Read before the panel opens, so a charge made on opening would show too.
    const float cash = company->get_cash();
    panel().open(CloseFirmPanel::CLOSE_MENU);
    // The second round shows that a cancelled question leaves a menu that can ask again.
    for (i32 round = 0; round < 2; ++round) {
        ASSERT_TRUE(click_row(input, CloseFirmPanel::ROW_SELL)) << round;
        ASSERT_TRUE(panel().sale_question.is_shown());
        EXPECT_TRUE(answer(input, 27));
        EXPECT_FALSE(panel().sale_question.is_shown());
        EXPECT_TRUE(panel().visible) << "a fresh close menu";
        EXPECT_EQ(panel().arrow_y, CloseFirmPanel::kRowTops[0]);
        EXPECT_EQ(panel().choice_made, 0);
    }
    EXPECT_FLOAT_EQ(company->get_cash(), cash) << "asking twice and cancelling costs nothing";
    EXPECT_FLOAT_EQ(company->get_month_figure(10), 0.0f);

    // The sale: the land price comes in, the building's cost is booked once.
    const float price = firm->land_price();
    const float cost =
        firm->construction_cost(firm->floor_count(), firm->footprint_width(), firm->footprint_height() - 1, 0);
    const i16 id = firm->id;
    ASSERT_TRUE(click_row(input, CloseFirmPanel::ROW_SELL));
    EXPECT_TRUE(answer(input, 13));
    EXPECT_EQ(occupier_array.get_firm(id), nullptr) << "the restaurant is gone";
    EXPECT_FALSE(panel().visible);
    EXPECT_FLOAT_EQ(company->get_month_figure(10), cost);
    // With 1000 in cash, a price of 300 and a cost of 120, 1180 must remain; booking the cost
    // twice would leave 1060.
    EXPECT_NEAR(company->get_cash(), cash + price - cost, 0.01f);
}

TEST_F(CloseFirmPanelTest, CloseStandsWhenTheViewsPanelsCloseAtOnce) {
    WidgetInput input;
    panel().open(CloseFirmPanel::CLOSE_MENU);
    ASSERT_TRUE(click_row(input, CloseFirmPanel::ROW_CLOSE));
    EXPECT_EQ(panel().choice_made, 1);
    plat::advance_virtual_clock(500);
    // No process() runs between the click and this call, so the player's choice must reach the
    // firm without another step of the panel.
    city_view.close_panels(true, true, false);
    EXPECT_FALSE(panel().visible);
    EXPECT_EQ(firm->open_switch, FIRM_CLOSED_BY_PLAYER);
}

TEST_F(CloseFirmPanelTest, SignsComeAfterASecondAndThePanelGoesByItself) {
    const struct {
        CloseFirmPanel::Mode mode;
        // A pointer to member lets one loop read the sign that belongs to each mode.
        u8 CloseFirmPanel::*sign;
        u32 gone_after;
    } cases[] = {{CloseFirmPanel::GRAND_OPENING, &CloseFirmPanel::open_sign, CloseFirmPanel::kCloseMs},
                 {CloseFirmPanel::REOPENING, &CloseFirmPanel::reopen_sign, CloseFirmPanel::kReopenMs}};
    for (const auto& c : cases) {
        panel().open(c.mode);
        // The limit is exclusive: at exactly kSignMs the sign is still off, and one millisecond
        // later it is on.
        plat::advance_virtual_clock(CloseFirmPanel::kSignMs);
        panel().process();
        EXPECT_EQ(panel().*c.sign, 0) << c.mode;
        plat::advance_virtual_clock(1);
        panel().process();
        EXPECT_EQ(panel().*c.sign, 1) << c.mode;
        // The steps add up to kSignMs + 1 + (gone_after - kSignMs), which is gone_after + 1, just
        // past the panel's time.
        plat::advance_virtual_clock(c.gone_after - CloseFirmPanel::kSignMs);
        panel().process();
        EXPECT_FALSE(panel().visible) << c.mode;
    }
}

TEST_F(CloseFirmPanelTest, WithoutARestaurantOnShowThePanelHidesAndTakesNoInput) {
    WidgetInput input;
    panel().open(CloseFirmPanel::CLOSE_MENU);
    // Cleared after opening, so the panel loses its restaurant while it is already up.
    city_view.selected_occupier = 0;
    EXPECT_FALSE(click_row(input, CloseFirmPanel::ROW_CLOSE));
    EXPECT_FALSE(panel().visible);
    EXPECT_FALSE(panel().disp(1));
}

}  // namespace
