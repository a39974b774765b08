// The computer companies' restaurants where a player meets them: a free game
// started in each sample city, and each scenario of campaign 2, holds the
// city's computer-run restaurant on a site of its own, named, run by its
// script, and, once the clock has run headless into its hours, open with
// the guests its script gives it.
#include <gtest/gtest.h>

#include <cstring>

#include "game/business/firm.h"
#include "game/business/firm_sites.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/occupier_array.h"
#include "game/res/city_res.h"
#include "game/state/game_clock.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/sand_box_panel.h"
#include "tests/game/flow/title_game_fixture.h"
#include "tests/support/campaign_scenario.h"

namespace {

constexpr u32 kTickMs = 33;
constexpr i16 kSpeed = 12;
// A game day at that speed and more: the rival's hours come within it.
constexpr i32 kTickLimit = 4000;

struct Rival {
    const char* name;
    const char* script;
    i32 seats, guests;  // its script's SEATCO and CUSTCO
};

class RivalsTest : public VirtualClockTitleGameTest {
protected:
    static void tick() { virtual_city_tick(kTickMs, kSpeed); }

    // A free game of one city, the cuisine's theme whatever its home.
    void start_sandbox(const char* city) {
        if (!main_menu.visible) {
            main_menu.load_pictures();
            main_menu.show();
        }
        click_title(MainMenu::SANDBOX);
        ASSERT_TRUE(sand_box_panel.visible);
        click(sand_box_panel.next_page_button);
        ASSERT_EQ(sand_box_panel.page, 2);
        SandBoxPanel& p = sand_box_panel;
        for (i32 i = 1; i <= p.city_buttons.count; ++i)
            p.row(p.city_buttons, i)->button->down =
                u8(std::strcmp(city_res.get(p.row(p.city_buttons, i)->value)->name, city) == 0);
        click(p.play_button);
        ASSERT_FALSE(sand_box_panel.visible);
    }

    // The shown city's computer-run restaurant: its own site, its company,
    // its script's figures; the clock then runs until it is open in its
    // hours, and its guests stay.
    void check_rival(const char* city, const Rival& r) {
        ASSERT_STREQ(city_name(), city);
        Firm* rival = find_firm_by_name(r.name);
        ASSERT_NE(rival, nullptr);
        EXPECT_TRUE(rival->is_ai_owned());
        EXPECT_NE(rival->get_group(), group_array.player());
        EXPECT_EQ(rival->get_city(), city_view.current_city());
        EXPECT_STREQ(rival->get_script_name(), r.script);
        // Every cell of its footprint is its own and holds no road.
        const City* c = rival->get_city();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(rival->cells_wide * rival->cells_high, 9);
        for (i32 x = rival->cell_x; x < rival->cell_x + rival->cells_wide; ++x)
            for (i32 y = rival->cell_y; y < rival->cell_y + rival->cells_high; ++y) {
                ASSERT_TRUE(c->in_grid(x, y)) << x << "," << y;
                EXPECT_EQ(*c->occupier_cell(x, y), rival->id) << x << "," << y;
                EXPECT_EQ(*c->road_cell(x, y), 0) << x << "," << y;
            }
        EXPECT_EQ(i32(rival->history.dining_seats[FINANCE_CURRENT]), r.seats);
        EXPECT_EQ(i32(rival->history.customers_served[FINANCE_CURRENT]), r.guests);
        EXPECT_GT(rival->get_month_figure(FINANCE_SALES), 0.0f);
        i32 ticks = 0;
        while (!rival->in_opening_hours() && ticks < kTickLimit) {
            tick();
            ++ticks;
        }
        ASSERT_TRUE(rival->in_opening_hours()) << "still shut at minute " << game_clock.minute;
        // Some ticks into its hours it is open and keeps its guests.
        for (i32 i = 0; i < 100; ++i) tick();
        EXPECT_EQ(find_firm_by_name(r.name), rival);
        EXPECT_EQ(i32(rival->open_state), FIRM_OPEN);
        EXPECT_EQ(i32(rival->history.customers_served[FINANCE_CURRENT]), r.guests);
        EXPECT_GT(float(rival->history.customers_per_seat[FINANCE_CURRENT]), 0.0f);
    }
};

const Rival kTrattoria{"Trattoria Sole", "TRATTORIA", 40, 1650};
const Rival kBrasserie{"Brasserie du Pont", "BRASSERIE", 60, 2100};
const Rival kInn{"Zum Goldenen Hirsch", "HIRSCH", 50, 1900};
const Rival kGrill{"Golden Coast Grill", "GRILL", 50, 1750};
const Rival kBouchon{"Bouchon des Halles", "BOUCHON", 36, 1400};

TEST_F(RivalsTest, AFreeGameInEverySampleCityHasAComputerRunRestaurantOpenWithGuests) {
    const struct {
        const char* city;
        const Rival& rival;
    } cases[] = {
        {"Paris", kBrasserie}, {"Rome", kTrattoria}, {"Munich", kInn}, {"Los Angeles", kGrill}, {"Lyon", kBouchon}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.city);
        start_sandbox(c.city);
        if (HasFatalFailure()) return;
        check_rival(c.city, c.rival);
    }
}

// Each city of campaign 2 has its rival; the lessons' Lyon of campaign 1
// keeps only the restaurants its lessons teach in.
TEST_F(RivalsTest, EveryScenarioOfCampaign2HasAComputerRunRestaurantOpenWithGuests) {
    finish_logo();
    main_menu.hide();
    const struct {
        const char* scenario;
        const char* city;
        const Rival& rival;
    } cases[] = {{"Open for Business", "Munich", kInn},         {"Sunset Boulevard", "Los Angeles", kGrill},
                 {"The Back Office", "Munich", kInn},           {"Back on the Boulevard", "Los Angeles", kGrill},
                 {"A Stage by the River", "Paris", kBrasserie}, {"A Master's Kitchen", "Rome", kTrattoria}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        ASSERT_TRUE(begin_campaign_at(2, c.scenario));
        check_rival(c.city, c.rival);
    }
    ASSERT_TRUE(begin_campaign_at(1, "Cooking School"));
    EXPECT_EQ(find_firm_by_name(kBouchon.name), nullptr);
}

}  // namespace
