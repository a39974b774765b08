// The exterior upgrade panel on a small upgrade table for the test
// restaurants' house: which items a one- and a two-storey building is
// offered and in which state, the star rule and its waiver, prerequisites
// and superseding items, the truncated total, what a purchase charges and
// installs for one restaurant or a whole franchise (nothing at all when the
// cash is short), a restaurant that is gone, the predicted view rating and
// the heights the building view stands each storey's items at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "game/business/firm_constants.h"
#include "game/business/group.h"
#include "game/city/building.h"
#include "game/city/firm_upgrade_array.h"
#include "game/flow/game.h"
#include "game/res/firm_upgrade_res.h"
#include "interface/business/upgrade_exterior_panel.h"
#include "platform/clock.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/game/business/firm_fixture.h"
#include "tests/interface/hud/sample_pictures.h"

namespace {

// The table: the house is 2 x 3 city cells; firm type 0.
enum Item : i16 { FRONT = 1, AWNING, BOXES, GARDEN, LANTERN_GARDEN, LANTERNS, GRAND_SIGN, WIDE_AWNING, COUNT = 8 };

// One line of the upgrade table. The replaced and prerequisite fields hold item numbers from the
// enum above, with 0 for none.
struct ItemSpec {
    const char* code;
    i16 storey;
    i16 stars;
    float price;
    i16 width;
    i16 replaced;
    i16 prerequisite;
};

// The order must follow the enum, since SetUp() numbers the records by index plus one. The last
// line repeats the AWNING code with width 3, so it does not fit the two-cell house and must stay
// out of every list of rows.
const ItemSpec kItems[COUNT] = {
    {"FRONT", UPGRADE_GROUND, 0, 4000.0f, 2, 0, 0},  // a new building carries it
    {"AWNING", UPGRADE_GROUND, 1, 10.6f, 2, 0, 0},        {"BOXES", UPGRADE_FIRST_FLOOR, 1, 10.6f, 2, 0, 0},
    {"GARDEN", UPGRADE_ROOF, 1, 100.0f, 2, 0, 0},         {"LGARDEN", UPGRADE_ROOF, 1, 150.0f, 2, GARDEN, 0},
    {"LANTERNS", UPGRADE_GROUND, 1, 50.0f, 2, 0, AWNING}, {"GRANDSIGN", UPGRADE_GROUND, 5, 999.0f, 2, 0, 0},
    {"AWNING", UPGRADE_GROUND, 1, 20.0f, 3, 0, 0},  // the same awning for a wider house
};

// Replaces the global upgrade table with kItems and drives the global panel on restaurants that
// each test puts up. Most tests run the same way: open_on() rates and opens a restaurant,
// click_item() chooses rows, buy() settles them, and installed() reads back what the restaurant
// really carries.
class UpgradeExteriorPanelTest : public FirmFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        plat::use_virtual_clock(true);
        plat::set_virtual_time(100000);
        ASSERT_TRUE(load_sample_pictures(upgrade_exterior_panel_res, "UGEXTIN"));
        current_display_mode.mode = 0;
        current_display_mode.width = 640;
        current_display_mode.height = 480;
        // The table in place is freed, not saved, and TearDown() frees the test's own without
        // putting an earlier one back.
        firm_upgrade_item_res.deinit();
        // The zeroed block matters: fields not set below, such as the links after the first, stay
        // 0.
        auto* r = static_cast<FirmUpgradeItemInfo*>(MEM_ALLOC_ZERO(sizeof(FirmUpgradeItemInfo) * COUNT));
        for (i32 i = 0; i < COUNT; ++i) {
            const ItemSpec& s = kItems[i];
            FirmUpgradeItemInfo& u = r[i];
            u.id = i16(i + 1);
            std::snprintf(u.code, sizeof u.code, "%s", s.code);
            std::snprintf(u.model_name, sizeof u.model_name, "M%d", i + 1);
            std::snprintf(u.description, sizeof u.description, "%s", s.code);
            u.storey_kind = s.storey;
            u.default_level = s.stars;
            u.value = s.price;
            u.building_code1 = s.width;
            u.building_code2 = 3;
            // Points follow the item number: the front has 10 and the garden 40, which the view
            // rating test relies on.
            u.score = i16(10 * (i + 1));
            u.replaced = s.replaced;
            u.links[0] = s.prerequisite;
        }
        firm_upgrade_item_res.records = r;
        firm_upgrade_item_res.count = COUNT;
        firm_upgrade_item_res.total_count = 1;
        firm_upgrade_item_res.totals = static_cast<i32*>(MEM_ALLOC_ZERO(sizeof(i32)));
        // The points total for firm type 0, the type of the test's house; the predicted view
        // rating is measured against a third of it.
        firm_upgrade_item_res.totals[0] = 300;
        // A single-storey plan and, below, a two-storey plan, for the two kinds of house that the
        // tests put up.
        write_flr("O", {marked_storey(0, true)});
        write_flr("", {marked_storey(0, true), marked_storey(1, false)});
        // Enough cash for any purchase here, so tests about a shortage set a lower sum themselves.
        company()->set_starting_cash(100000.0f);
        panel().init();
    }
    void TearDown() override {
        // The waiver is a field of the global panel and would outlast the test, leaving rows above
        // the stars enabled in the next one.
        panel().star_waiver = 0;
        panel().close();
        panel().deinit();
        upgrade_exterior_panel_res.free();
        firm_upgrade_array.deinit();
        firm_upgrade_item_res.deinit();
        plat::use_virtual_clock(false);
        FirmFixture::TearDown();
    }
    static UpgradeExteriorPanel& panel() { return upgrade_exterior_panel; }
    static GroupBase* company() { return group_array.get(kPlayer); }

    // A restaurant of the player's with the given storeys.
    Firm* restaurant(i16 storeys, float x = 1024) { return add_firm(kPlayer, storeys, storeys, x, 1024); }
    // Opens on the restaurant rated three stars.
    void open_on(Firm* f) {
        // A rating of 60 makes three stars, which lets every item pass except GRAND_SIGN at five.
        // The current rating and its history entry are set together so that they agree.
        f->overall_rating = f->history.overall_rating[FINANCE_CURRENT] = 60;
        // The restaurant and the page are chosen first because open() takes both from the panel's
        // fields.
        panel().chosen_id = f->id;
        panel().page = UpgradeExteriorPanel::UPGRADE_PAGE;
        panel().open();
    }
    // The rows as item and state pairs.
    static std::vector<std::pair<i16, u8>> rows() {
        std::vector<std::pair<i16, u8>> out;
        for (i32 n = 1; n <= panel().row_count; ++n) out.push_back({panel().row(n)->item, panel().row(n)->state});
        return out;
    }
    // Rows count from 1, so 0 can mean that the item is not listed.
    static i32 row_of(i16 item) {
        for (i32 n = 1; n <= panel().row_count; ++n)
            if (panel().row(n)->item == item) return n;
        return 0;
    }
    // A click on an item's row through the panel's input pass.
    void click_item(i16 item) {
        const i32 n = row_of(item);
        // A failed assertion leaves only this helper; the calling test records the failure and
        // goes on.
        ASSERT_NE(n, 0) << item;
        // The draw comes first so that the row's rectangle is up to date when the middle of it is
        // worked out.
        for (i32 pass : {1, 2, 4}) panel().disp(pass);
        const Button2D& b = panel().row(n)->button;
        const i32 x = (b.draw_rect[0] + b.draw_rect[2]) / 2, y = (b.draw_rect[1] + b.draw_rect[3]) / 2;
        input.press(0, x, y);
        panel().detect(0);
        input.release(0, x, y);
        panel().detect(0);
        input.idle();
    }
    // Goes through two numbers: the restaurant's list gives an entry number in firm_upgrade_array,
    // and that entry gives the item. Items come out in the order of the restaurant's list, so the
    // comparisons in the tests check order as well.
    static std::vector<i16> installed(const Firm& f) {
        std::vector<i16> out;
        for (i32 n = 1; n <= f.upgrades.count; ++n)
            if (const FirmUpgradeEntry* e = firm_upgrade_array.get(f.get_upgrade_item(n))) out.push_back(e->upgrade);
        return out;
    }

    WidgetInput input;
};

using Rows = std::vector<std::pair<i16, u8>>;
// Copies of the panel's states as u8, the type that the pairs in Rows hold.
constexpr u8 kOffered = UpgradeExteriorPanel::OFFERED, kChosen = UpgradeExteriorPanel::CHOSEN,
             kInstalled = UpgradeExteriorPanel::INSTALLED;

TEST_F(UpgradeExteriorPanelTest, TheBuildingIsOfferedWhatFitsItsStoreysStarsAndInstalledUpgrades) {
    Firm* one = restaurant(1);
    Firm* two = restaurant(2, 2560);
    ASSERT_TRUE(one && two);
    // A new house carries its front, which is never offered.
    EXPECT_EQ(installed(*one), std::vector<i16>{FRONT});
    struct Case {
        const char* what;
        Firm* firm;
        std::vector<i16> install;
        Rows wanted;
    } cases[] = {
        {"one storey: no first-floor item, no lanterns without an awning",
         one,
         {},
         Rows{{AWNING, kOffered}, {GARDEN, kOffered}, {LANTERN_GARDEN, kOffered}, {GRAND_SIGN, kOffered}}},
        {"two storeys take the window boxes",
         two,
         {},
         Rows{{AWNING, kOffered},
              {BOXES, kOffered},
              {GARDEN, kOffered},
              {LANTERN_GARDEN, kOffered},
              {GRAND_SIGN, kOffered}}},
        {"the awning installed: it shows as such and the lanterns come",
         one,
         {AWNING},
         Rows{{AWNING, kInstalled},
              {GARDEN, kOffered},
              {LANTERN_GARDEN, kOffered},
              {LANTERNS, kOffered},
              {GRAND_SIGN, kOffered}}},
        {"the garden with lanterns installed replaces the plain one",
         one,
         {LANTERN_GARDEN},
         Rows{{AWNING, kInstalled}, {LANTERN_GARDEN, kInstalled}, {LANTERNS, kOffered}, {GRAND_SIGN, kOffered}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Upgrades go straight into the array, without payment. They stay for later cases, so the
        // order of the table counts: the last case still has the awning from the one before it,
        // which is why the lanterns are offered there.
        for (i16 item : c.install) firm_upgrade_array.add(c.firm->id, item);
        open_on(c.firm);
        ASSERT_EQ(c.firm->get_star_rating(0), 3.0f);
        EXPECT_EQ(rows(), c.wanted);
        // Five stars are more than the house has.
        EXPECT_FALSE(panel().row(row_of(GRAND_SIGN))->button.enabled);
        EXPECT_TRUE(panel().row(row_of(LANTERN_GARDEN))->button.enabled);
    }
    // The waiver lifts the star rule at the next build.
    panel().star_waiver = 1;
    // list_id names the restaurant that the rows belong to. Clearing it marks them as out of date,
    // so the build below applies the waiver.
    panel().list_id = 0;
    panel().build_upgrade_list();
    EXPECT_TRUE(panel().row(row_of(GRAND_SIGN))->button.enabled);
}

// The campaign's waiver: a stage's script enables every upgrade item for the
// player's company, and rows above the stars are offered; outside a
// campaign stage, or without the flag, the stars still rule.
TEST_F(UpgradeExteriorPanelTest, TheCampaignsAllUpgradeItemsFlagLiftsTheStarRuleInACampaignStage) {
    Firm* one = restaurant(1);
    ASSERT_NE(one, nullptr);
    Group* player = company()->as_group();
    ASSERT_NE(player, nullptr);
    // The scenario number belongs to the global game, so it is kept here and put back after the
    // loop.
    const i16 stage = game.scenario_number;
    const struct {
        i16 stage;
        u8 flag;
        bool offered;
    } cases[] = {{1, 1, true}, {3, 1, true}, {1, 0, false}, {0, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " flag " << i32(c.flag));
        game.scenario_number = c.stage;
        player->all_upgrade_items_enabled = c.flag;
        // The same restaurant is opened for every case, so the list is cleared to keep rows built
        // under the previous flag from being reused.
        panel().list_id = 0;
        open_on(one);
        ASSERT_EQ(one->get_star_rating(0), 3.0f);
        EXPECT_EQ(panel().row(row_of(GRAND_SIGN))->button.enabled, c.offered) << "five stars on a three-star house";
        panel().close();
    }
    game.scenario_number = stage;
    player->all_upgrade_items_enabled = 0;
}

TEST_F(UpgradeExteriorPanelTest, ClicksChooseRowsInstalledOnesStayAndTheTotalTruncatesEachPrice) {
    Firm* two = restaurant(2);
    ASSERT_TRUE(two);
    firm_upgrade_array.add(two->id, GARDEN);
    open_on(two);
    click_item(AWNING);
    click_item(BOXES);
    EXPECT_EQ(panel().row(row_of(AWNING))->state, kChosen);
    // The selection is a row number, not an item number, and follows the latest click.
    EXPECT_EQ(panel().selected, row_of(BOXES));
    // Adding first and cutting afterwards would give 21, from 21.2; cutting each price first gives
    // 10 + 10.
    EXPECT_EQ(panel().total_price, 20);  // 10.6 and 10.6, each kept whole
    // An installed row takes the click without changing state and adds nothing to the total.
    click_item(GARDEN);
    EXPECT_EQ(panel().row(row_of(GARDEN))->state, kInstalled);
    EXPECT_EQ(panel().total_price, 20);
    click_item(GRAND_SIGN);  // not enough stars: no click
    EXPECT_EQ(panel().row(row_of(GRAND_SIGN))->state, kOffered);
    // A second click takes the choice back, leaving only the awning's 10.
    click_item(BOXES);
    EXPECT_EQ(panel().row(row_of(BOXES))->state, kOffered);
    EXPECT_EQ(panel().total_price, 10);
}

TEST_F(UpgradeExteriorPanelTest, OfTwoChosenItemsWhereOneSupersedesTheOtherOnlyThatOneIsBoughtAndCharged) {
    Firm* one = restaurant(1);
    ASSERT_TRUE(one);
    open_on(one);
    click_item(GARDEN);
    click_item(LANTERN_GARDEN);
    // Both rows are chosen, at 100 and 150, but the garden is superseded by the one with lanterns,
    // so the total is 150 and not 250. The purchase below counts, charges and installs just that
    // one item.
    EXPECT_EQ(panel().total_price, 150);
    const float cash = company()->get_cash();
    EXPECT_EQ(panel().buy(), 1);
    EXPECT_FLOAT_EQ(company()->get_cash(), cash - 150.0f);
    EXPECT_EQ(installed(*one), (std::vector<i16>{FRONT, LANTERN_GARDEN}));
}

TEST_F(UpgradeExteriorPanelTest, NothingChosenBuysNothingAndClosesShortOfCashBuysNothingAndStays) {
    Firm* one = restaurant(1);
    ASSERT_TRUE(one);
    open_on(one);
    EXPECT_EQ(panel().buy(), 0);
    click_item(GARDEN);
    // One short of the garden's price of 100.
    company()->set_starting_cash(99.0f);
    EXPECT_EQ(panel().buy(), UpgradeExteriorPanel::NOT_ENOUGH_CASH);
    EXPECT_TRUE(panel().no_money_popup.is_shown());
    // The cash check comes before any change: neither the upgrades nor the balance moved.
    EXPECT_EQ(installed(*one), std::vector<i16>{FRONT});
    EXPECT_FLOAT_EQ(company()->get_cash(), 99.0f);
}

TEST_F(UpgradeExteriorPanelTest, AFranchisePurchaseShortOfCashBuysNothingAndOneWithCashBuysForEveryMember) {
    Firm* a = restaurant(1);
    Firm* b = restaurant(1, 2560);
    ASSERT_TRUE(a && b);
    // The franchise is created from the first restaurant, and the number that add() returns makes
    // the second one a member.
    b->set_franchise(franchise_array.add(a->id, kPlayer));
    // Only the first restaurant gets the awning, which leaves the second one behind and gives the
    // franchise purchase something to catch up on.
    firm_upgrade_array.add(a->id, AWNING);
    open_on(a);
    // With the button down, the purchase covers the whole franchise, not just the restaurant that
    // is open.
    panel().franchise_button.down = 1;
    click_item(GARDEN);
    // The garden twice (100 each) and the awning the chosen one carries for
    // the other member (10.6).
    company()->set_starting_cash(150.0f);
    // 150 would pay for a garden and an awning, but the whole purchase costs 210.6. The sum is
    // checked for all members first, so no member gets a part of it.
    EXPECT_EQ(panel().buy(), UpgradeExteriorPanel::NOT_ENOUGH_CASH);
    EXPECT_EQ(installed(*a), (std::vector<i16>{FRONT, AWNING}));
    EXPECT_EQ(installed(*b), std::vector<i16>{FRONT});
    EXPECT_FLOAT_EQ(company()->get_cash(), 150.0f);
    company()->set_starting_cash(1000.0f);
    // Three installations: the garden for the first restaurant, the awning and the garden for the
    // second.
    EXPECT_EQ(panel().buy(), 3);
    EXPECT_EQ(installed(*a), (std::vector<i16>{FRONT, AWNING, GARDEN}));
    EXPECT_EQ(installed(*b), (std::vector<i16>{FRONT, AWNING, GARDEN}));
    // The charge keeps the fraction of the price, 100 + 100 + 10.6, unlike the total on the panel,
    // which cuts each price to a whole number.
    EXPECT_NEAR(company()->get_cash(), 1000.0f - 210.6f, 0.01f);
}

TEST_F(UpgradeExteriorPanelTest, ARestaurantThatIsGoneDrawsNothingAndBuysNothing) {
    Firm* one = restaurant(1);
    ASSERT_TRUE(one);
    open_on(one);
    click_item(AWNING);
    // 999 names no restaurant. list_id is set to the same number so that the rows, with the awning
    // still chosen, count as belonging to it and buy() has something to refuse.
    panel().chosen_id = panel().list_id = 999;
    EXPECT_EQ(panel().buy(), UpgradeExteriorPanel::RESTAURANT_GONE);
    EXPECT_FALSE(panel().disp(1));
    // A missing restaurant stops the drawing and the purchase but does not close the panel.
    EXPECT_TRUE(panel().visible);
}

TEST_F(UpgradeExteriorPanelTest, TheBuildingViewPredictsTheViewRatingAndStandsEachStoreysItems) {
    Firm* one = restaurant(1);
    ASSERT_TRUE(one);
    open_on(one);
    click_item(GARDEN);
    // The front (10 points) and the garden (40) over a third of the theme's
    // 300 points, weighed with the site's view as the restaurant's own rating.
    const FirmRatingConstants& k = firm_constants;
    // The points come to 10 + 40 = 50 and a third of 300 is 100, so the upgrades rate 50 out of
    // 100. The weighted sum is cut to a whole number before it is held between 0 and 100.
    const i32 wanted = std::clamp(i32(float(one->view_rating) * k.view_site + 50.0f * k.view_upgrades), 0, 100);
    EXPECT_EQ(panel().predicted_view_rating, wanted);
    // A storey is 160 high and the roof stands on top of the last one: at 160 on a one-storey
    // house and at 320 on a two-storey one, where 160 is the first floor.
    struct Case {
        i32 level;
        bool one_storey;
        float height;
    } cases[] = {{UPGRADE_GROUND, true, 0.0f},
                 {UPGRADE_ROOF, true, 160.0f},
                 {UPGRADE_GROUND, false, 0.0f},
                 {UPGRADE_FIRST_FLOOR, false, 160.0f},
                 {UPGRADE_ROOF, false, 320.0f}};
    for (const Case& c : cases) {
        // Reset for every case, because level_height() takes this value as the one to fall back
        // on.
        i32 g = 1;
        EXPECT_FLOAT_EQ(UpgradeExteriorPanel::level_height(c.level, c.one_storey, &g), c.height) << c.level;
    }
    // A level the table does not know keeps the one before.
    i32 g = 3;
    // With 3 carried in, the height is that of a two-storey house's roof.
    EXPECT_FLOAT_EQ(UpgradeExteriorPanel::level_height(0, false, &g), 320.0f);
}

TEST_F(UpgradeExteriorPanelTest, TheRestaurantPageListsThePlayersRestaurantsAndAClickChoosesOne) {
    Firm* one = restaurant(1);
    Firm* two = restaurant(2, 2560);
    // A competitor's restaurant, which must not appear among the player's.
    Firm* rival = add_firm(kComputer, 1, 1, 1024, 2560);
    ASSERT_TRUE(one && two && rival);
    // The restaurant page is drawn for the city in view, so the view is set to the city of the
    // fixture and cleared again at the end.
    city_view.city_index = city_id;
    open_on(one);
    panel().page = UpgradeExteriorPanel::RESTAURANT_PAGE;
    // The restaurant rows are read only after this draw, once the page has been switched by hand.
    for (i32 pass : {1, 2, 4}) panel().disp(pass);
    ASSERT_EQ(panel().restaurant_row_count, 2);
    // This array counts from 0, unlike row(n), so index 1 is the second restaurant.
    EXPECT_EQ(panel().restaurant_rows[1].firm_id, two->id);
    // The click opens this restaurant without open_on(), so its three stars are set here.
    two->overall_rating = two->history.overall_rating[FINANCE_CURRENT] = 60;
    const Button2D& b = panel().restaurant_rows[1].button;
    const i32 x = (b.draw_rect[0] + b.draw_rect[2]) / 2, y = (b.draw_rect[1] + b.draw_rect[3]) / 2;
    input.press(0, x, y);
    panel().detect(0);
    input.release(0, x, y);
    panel().detect(0);
    input.idle();
    EXPECT_EQ(panel().page, UpgradeExteriorPanel::UPGRADE_PAGE);
    EXPECT_EQ(panel().chosen_id, two->id);
    EXPECT_EQ(panel().list_id, two->id);
    // The window boxes need a first floor, so their row shows that the list was rebuilt for the
    // new restaurant and not kept from the one-storey house.
    EXPECT_NE(row_of(BOXES), 0) << "the rows of the two-storey house";
    city_view.city_index = 0;
}

}  // namespace
