// The lists page: its tabs by game state and its textures' release; the
// restaurant table's scrolling, sorting, star, dollar and last-month cells;
// the city filter and the column chooser; the supplier list's rows and
// quality stars; the star chef and popular food rows and details; the
// performer and furniture supplier rows and their strip; the horizontal
// scroll bar's face; and the rows freed on every rebuild.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/base/mem.h"
#include "engine/base/mem_array.h"
#include "game/business/company_recipe.h"
#include "game/state/pop_rank.h"
#include "game/res/furni_res.h"
#include "game/res/perform_group_res.h"
#include "game/res/supplier_res.h"
#include "interface/reports/report_list.h"
#include "platform/clock.h"
#include "tests/interface/reports/report_fixture.h"

namespace {

using List = ReportList;
using Hub = ReportPanel;

// Chefs and recipes ranked by a source of the test's own: staff record n
// is a chef of reputation 100 - n, held by unit n when it has lines.
class RankSource : public PopRankSource {
public:
    // Both the number of staff records and the highest unit number that counts as a chef, so a
    // test changes the length of the ranking with this one field.
    i32 chefs = 0;
    std::vector<std::string> lines;  // of every chef with a unit
    i32 staff_count() const override { return chefs; }
    i32 staff_job(i32) const override { return PopRank::kChefJob; }
    bool staff_has_head_model(i32) const override { return false; }
    // Reputation falls as the staff number rises, so lower numbers rank higher and no two chefs
    // tie. With the 31 chefs used below the lowest value is 69. A number above 100 would wrap
    // round in the u8.
    u8 staff_reputation(i32 staff) const override { return u8(100 - staff); }
    const char* staff_full_name(i32) const override { return "Chef"; }
    // With no lines the answer is unit 0, which unit_is_chef rejects because it accepts 1 to
    // chefs. With lines, staff and unit numbers are the same, so both reputation functions agree.
    i32 unit_of_staff(i32 staff) const override { return lines.empty() ? 0 : staff; }
    bool unit_is_chef(i32 unit) const override { return unit >= 1 && unit <= chefs; }
    u8 chef_reputation(i32 unit) const override { return u8(100 - unit); }
    // Lines are counted from 1, and nullptr marks an index outside the list. Every chef shares the
    // same lines, so neither the unit nor its reputation affects them.
    const char* chef_line(i32, i32 i) const override {
        return i >= 1 && i <= i32(lines.size()) ? lines[size_t(i - 1)].c_str() : nullptr;
    }
    // Recipes are not made up here. They are looked up in the global recipe_array, so a test has
    // to add them there before ranking them.
    bool recipe_exists(i32 recipe) const override { return recipe_array.get(recipe) != nullptr; }
    float recipe_skill(i32 recipe) const override { return float(recipe); }
    const char* recipe_line(i32 recipe, i32 i) const override {
        const Recipe* r = recipe_array.get(recipe);
        return r ? r->get_note(i) : nullptr;
    }
};

// Adds the lists page to the report fixture. SetUp makes the page draw and take input ahead of the
// hub, open_list brings up one list, and the click helpers send presses in page coordinates. Tests
// then read the page's own fields and the driver's draw log. The page, the rankings and the
// supplier tables are globals, so TearDown has to empty them for the next test.
class ReportListTest : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        // A fatal failure here ends SetUp and skips the test body, though TearDown still runs.
        ASSERT_TRUE(load_sample_pictures(report_list_res, "REPOLIST"));
        Frame2D::open(&report_list_panel, 0, 0, Hub::kWidth, Hub::kHeight, 0, 1, 0);
        // The source is a member of this fixture, so pop_rank holds a pointer that is good for one
        // test and has to be taken back in TearDown.
        pop_rank.set_source(&ranks);
        // The driver set up by the base fixture is replaced by one whose frame draws the hub first
        // and then the lists page with its overlays. Its input step asks the page first, and the
        // hub sees the input when the page returns 0.
        delete driver;
        driver = new panel_test::PanelDriver(
            *input,
            [] {
                draw_frame();
                for (i32 pass : {1, 2, 4}) Frame2D::disp(&report_list_panel, pass);
                for (i32 pass : {1, 2, 4}) report_list_panel.disp_overlays(pass);
            },
            [] { report_list_panel.detect(0) || report_panel.detect(0); });
    }
    // The rankings are freed while their source is still attached, then the source is detached
    // because it is destroyed with the fixture. The base fixture goes last, since its SetUp ran
    // first.
    void TearDown() override {
        Frame2D::close(&report_list_panel);
        report_list_res.free();
        pop_rank.free();
        pop_rank.set_source(nullptr);
        recipe_array.deinit();
        supplier_res.deinit();
        furni_supplier_res.free();
        perform_group_res.deinit();
        ReportFixture::TearDown();
    }
    // Static, so that the lambdas without captures in the tests can reach the page too.
    static List& page() { return report_list_panel; }

    // The hub on the lists page, on `list`, after one tick.
    void open_list(i16 list) {
        // The wanted list is set before the hub opens, so the page starts from it. It is a request
        // and not a guarantee: the tabs test shows the page moving to another list when the game
        // state hides this one.
        page().current_list = list;
        report_panel.section = Hub::LISTS;
        report_panel.open();
        report_panel.choose_section(Hub::LISTS);
        report_panel.visible = 1;
        // The tick comes before the frame, so the rows and scroll ranges are brought up to date
        // before anything is drawn or clicked.
        tick_all();
        driver->frame();
    }
    // The general tick runs first and the page's own process second. Tests call this after
    // changing game data to let the page notice the change.
    static void tick_all() {
        tick();
        report_list_panel.process();
    }
    // A click at a page point, through the page and the hub.
    void click_at(i32 x, i32 y) {
        // A frame is drawn first so that the click meets the page in its present state. Press and
        // release then each get a detect pass of their own, and the input is set idle so that
        // nothing carries over into the next click.
        driver->frame();
        input->press(0, Hub::origin_x() + x, Hub::origin_y() + y);
        report_list_panel.detect(0) || report_panel.detect(0);
        input->release(0, Hub::origin_x() + x, Hub::origin_y() + y);
        report_list_panel.detect(0) || report_panel.detect(0);
        input->idle();
    }
    // Aims at the middle of the button. draw_rect is in screen coordinates and click_at adds the
    // hub's origin again, hence the subtraction. The rectangle is read before click_at draws its
    // frame, so a button that has to move first needs a frame drawn by the caller.
    void click(const Button2D& b) {
        click_at((b.draw_rect[0] + b.draw_rect[2]) / 2 - Hub::origin_x(),
                 (b.draw_rect[1] + b.draw_rect[3]) / 2 - Hub::origin_y());
    }
    // Restaurants of the player in city `city`.
    std::vector<Firm*> restaurants_in(i16 city, i32 n) {
        // add_restaurants takes no city, so the global city_id is switched for the call and then
        // put back, which leaves the player's current city as the test found it.
        const i16 kept = city_id;
        city_id = city;
        std::vector<Firm*> made = add_restaurants(n);
        city_id = kept;
        return made;
    }
    // The firms of the shown rows, in order.
    std::vector<const Firm*> shown_firms() const {
        std::vector<const Firm*> firms;
        // v counts table rows from 1 while restaurant_rows is indexed from 0, hence v - 1. Rows
        // that row_shown turns down, such as those of another city under the filter, are left out.
        for (i32 v = 1; v <= page().restaurant_row_count; ++v)
            if (page().row_shown(v)) firms.push_back(page().row_firm(page().restaurant_rows[v - 1]));
        return firms;
    }
    // The pictures of that name drawn in the last frame, left to right.
    std::vector<i32> picture_xs(const char* name, i32 top = -1) const {
        // The top argument is a screen coordinate and a negative one accepts any height, but the
        // returned positions are relative to the page. Sorting them makes the result independent
        // of the drawing order.
        std::vector<i32> xs;
        for (const PanelDrawLog::Entry& e : driver->log.entries)
            if (e.kind == PanelDrawLog::PICTURE && e.name == name && (top < 0 || e.top == top))
                xs.push_back(e.left - Hub::origin_x());
        std::sort(xs.begin(), xs.end());
        return xs;
    }
    // Suppliers 1..n with the given offers' qualities; `flagged` marks the special ones.
    static void make_suppliers(const std::vector<std::vector<i16>>& qualities, const std::vector<u8>& flagged) {
        // The previous table is released first, so a test may call this several times. flagged
        // needs an entry for each supplier, as it is indexed without a check.
        supplier_res.deinit();
        const i32 n = i32(qualities.size());
        supplier_res.suppliers = static_cast<SupplierInfo*>(MEM_ALLOC_ZERO(n * i32(sizeof(SupplierInfo))));
        supplier_res.count = i16(n);
        for (i32 i = 0; i < n; ++i) {
            SupplierInfo& s = supplier_res.suppliers[i];
            s.number = i16(i + 1);
            std::snprintf(s.name, sizeof s.name, "Supplier %d", i + 1);
            s.flag = flagged[size_t(i)];
            s.offer_count = i16(qualities[size_t(i)].size());
            // At least one entry is allocated, so a supplier without offers still gets a block of
            // its own. Supplier and offer numbers start at 1 while both arrays start at 0.
            s.offers =
                static_cast<SupplyEntry*>(MEM_ALLOC_ZERO(std::max(1, i32(s.offer_count)) * i32(sizeof(SupplyEntry))));
            for (i32 e = 0; e < s.offer_count; ++e) {
                s.offers[e].number = i16(e + 1);
                s.offers[e].supplier = s.number;
                s.offers[e].price = 2.5f;
                s.offers[e].quality = qualities[size_t(i)][size_t(e)];
            }
        }
    }
    // Furniture suppliers 1..n selling `items[i]` entries of kind 4 each.
    static void make_furniture_suppliers(const std::vector<i32>& items) {
        furni_supplier_res.free();
        const i32 n = i32(items.size());
        furni_supplier_res.suppliers = static_cast<FurniSupplier*>(MEM_ALLOC_ZERO(n * i32(sizeof(FurniSupplier))));
        for (i32 i = 0; i < n; ++i) {
            // The block holds only zeroed bytes, so each supplier is constructed in place before
            // its two arrays are set up. The table's count rises along with the suppliers
            // constructed.
            FurniSupplier& s = *new (&furni_supplier_res.suppliers[i]) FurniSupplier();
            furni_supplier_res.count = i16(i + 1);
            s.id = i16(i + 1);
            s.kinds.init(sizeof(i16), FurniSupplierRes::kGrowStep, 0);
            s.offers.init(sizeof(FurniOffer), FurniSupplierRes::kGrowStep, 0);
            std::snprintf(s.name, sizeof s.name, "Furniture %d", i + 1);
            for (i32 e = 1; e <= items[size_t(i)]; ++e) s.add_offer(FURNI_FLOOR_ITEMS, e);
        }
    }
    RankSource ranks;
};

// ---- the frame --------------------------------------------------------------------------------------------

TEST_F(ReportListTest, TabsFollowTheGameStateAndSitSideBySide) {
    add_restaurants(1);
    // after is the list the page ends up on when asked to open start, and shown holds the visible
    // tabs from left to right.
    struct Case {
        i16 game_type, stage, start;
        i16 after;
        std::vector<i16> shown;
    };
    // The first two cases start on a list whose tab is hidden, so the page has to pick another
    // one. In the last two all six tabs show and the starting list is kept.
    const Case cases[] = {
        {2,
         0,
         List::STAR_CHEFS,
         List::FURNITURE_SUPPLIERS,
         {List::RESTAURANTS, List::SUPPLIERS, List::FURNITURE_SUPPLIERS}},
        {1, 0, List::POPULAR_FOOD, List::RESTAURANTS, {List::RESTAURANTS, List::SUPPLIERS}},
        {0, 3, List::STAR_CHEFS, List::STAR_CHEFS, {0, 1, 2, 3, 4, 5}},
        {2, 6, List::PERFORMERS, List::PERFORMERS, {0, 1, 2, 3, 4, 5}},
    };
    const i32 X = Hub::origin_x();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.game_type) + "/" + std::to_string(c.stage));
        game.game_type = c.game_type;
        game.scenario_number = c.stage;
        open_list(c.start);
        EXPECT_EQ(page().current_list, c.after);
        for (i32 k = 0; k < List::LIST_COUNT; ++k) {
            const auto at = std::find(c.shown.begin(), c.shown.end(), k);
            const bool shown = at != c.shown.end();
            EXPECT_EQ(page().tabs[k].visible != 0, shown) << k;
            if (shown) {
                // Hidden tabs leave no gap, because the position depends on the place among the
                // shown tabs and not on the list's number. In the first case the furniture
                // suppliers are third, so their tab sits at 184 + 40 * 2 = 264.
                EXPECT_EQ(page().tabs[k].draw_rect[0], X + 184 + 40 * i32(at - c.shown.begin())) << k;
            }
        }
        EXPECT_EQ(page().tabs[page().current_list].down, 1) << "the current list's tab pressed";
        report_panel.close();
    }
}

TEST_F(ReportListTest, TheTexturesAreGivenBackOnlyAfterTenSeconds) {
    plat::use_virtual_clock(true);
    add_restaurants(1);
    open_list(List::RESTAURANTS);
    report_panel.close();
    // Closing stamps hide_time with a value other than 0, and 0 is what it returns to once the
    // textures are released. The virtual clock lets the test cross the ten seconds without
    // waiting.
    const u32 hidden = page().hide_time;
    EXPECT_NE(hidden, 0u);
    panel_test::DrivenClock clock([] { report_list_panel.process(); });
    clock.run(9999, 9999);
    EXPECT_EQ(page().hide_time, hidden) << "9,999 ms: still held";
    // Two more milliseconds make 10,001 in total. The test fixes the two sides of the limit and
    // leaves the tick at exactly 10,000 open.
    clock.run(2, 2);
    EXPECT_EQ(page().hide_time, 0u) << "10,001 ms: given back";
    for (TextureBase* t : page().textures) EXPECT_EQ(t, nullptr);
    plat::use_virtual_clock(false);
}

TEST_F(ReportListTest, OpeningAndClosingAHundredTimesLeavesTheHeapAsItWas) {
    game.scenario_number = 3;
    add_restaurants(3);
    ranks.chefs = 5;
    pop_rank.build_chefs();
    make_furniture_suppliers({3, 2});
    group_array.player()->add_furni_supplier(1);
    group_array.player()->add_furni_supplier(2);
    // Every list built once, as it is left at the end.
    auto build_all = [] {
        // Both block counts are taken straight after this same sequence. Without it the lists
        // would hold different numbers of rows at the two counts, and the difference would look
        // like a leak.
        page().select_list(List::RESTAURANTS);
        page().city_filter = 0;
        page().build_city_list();
        page().fill_performer_strip(0);
        page().build_star_chef_list();
        page().build_popular_food_list();
        page().build_performer_list();
        page().build_furniture_supplier_list();
    };
    open_list(List::RESTAURANTS);
    report_panel.close();
    build_all();
    const i32 blocks = mem.block_count();
    for (i32 k = 0; k < 100; ++k) {
        // Each round opens one list and switches to the next, wrapping at the end: round 5 opens
        // list 5 and selects list 0. Over the hundred rounds each list is both opened and switched
        // to many times.
        open_list(i16(k % List::LIST_COUNT));
        page().select_list(i16((k + 1) % List::LIST_COUNT));
        page().step_city(true);
        report_panel.close();
        tick_all();
    }
    build_all();
    EXPECT_EQ(mem.block_count(), blocks);
}

// ---- the restaurant table --------------------------------------------------------------------------------

TEST_F(ReportListTest, ThirteenRowsFitAndTheFourteenthScrolls) {
    add_restaurants(13);
    open_list(List::RESTAURANTS);
    EXPECT_EQ(page().restaurant_scroll.last_value(), 0);
    // The firm is added while the page is open and only a tick follows, so the new range comes
    // from the tick and not from reopening.
    add_restaurants(1);
    tick_all();
    EXPECT_EQ(page().restaurant_scroll.last_value(), 1) << "the tick's count brings the rows up to date";
    // Scrolled by one, the table shows rows 2 to 14. The two stripe pictures are added together
    // because the rows alternate between them.
    page().restaurant_scroll.set_value(1);
    driver->frame();
    EXPECT_EQ(picture_xs("rtlstDa").size() + picture_xs("rtlstLi").size(), 13u) << "all 13 slots striped";
}

TEST_F(ReportListTest, SortingTwiceReversesAndShowingAgainRestoresCityOrder) {
    std::vector<Firm*> firms = add_restaurants(4);
    // Sorted from the largest, 90, 60, 40, 10 gives firms 1, 3, 0, 2 by index. No two ratings are
    // equal, so there is one right order in each direction.
    const u8 ratings[] = {40, 90, 10, 60};
    for (size_t i = 0; i < firms.size(); ++i) firms[i]->overall_rating = ratings[i];
    open_list(List::RESTAURANTS);
    ASSERT_EQ(page().slot_kind(3), List::COL_OVERALL);
    click(page().sort_buttons[3]);
    EXPECT_EQ(shown_firms(), (std::vector<const Firm*>{firms[1], firms[3], firms[0], firms[2]})) << "largest first";
    click(page().sort_buttons[3]);
    EXPECT_EQ(shown_firms(), (std::vector<const Firm*>{firms[2], firms[0], firms[3], firms[1]})) << "then smallest";
    // Showing the page again puts the rows back in city order but leaves sort_column alone, so the
    // column name and the row order can disagree until the next click.
    page().show();
    EXPECT_EQ(shown_firms(), (std::vector<const Firm*>{firms[0], firms[1], firms[2], firms[3]}));
    EXPECT_EQ(page().sort_column, List::COL_OVERALL) << "the column stays named";

    // Names sort A to Z on the next click, whatever column sorted before.
    const char* names[] = {"Delta", "Alpha", "Charlie", "Bravo"};
    for (size_t i = 0; i < firms.size(); ++i) firms[i]->set_name(names[i]);
    // The order is set by hand so that the name sort starts from a known state. The names place
    // the firms as Alpha 1, Bravo 3, Charlie 2 and Delta 0.
    page().sort_order = 1;
    click(page().sort_buttons[0]);
    EXPECT_EQ(shown_firms(), (std::vector<const Firm*>{firms[1], firms[3], firms[2], firms[0]}));
}

TEST_F(ReportListTest, RatingCellsShowStarsAndDollarsInHalfSteps) {
    Firm* f = add_restaurants(1)[0];
    // At 20 points a star, 75 would be 3.75 stars. It is drawn as three whole stars and a half, so
    // the remainder is rounded down to a half step.
    f->overall_rating = 75;
    f->price_rating = 200;
    open_list(List::RESTAURANTS);
    // The pictures of the first row start one pixel above its text, which is drawn at 154.
    const i32 row_top = Hub::origin_y() + 154 - 1;
    ASSERT_EQ(page().slot_kind(3), List::COL_OVERALL);
    driver->frame();
    // Slot 3 starts at 88 + 3 * 128 = 472. With 15 pixels a star, the whole ones stand at 472, 487
    // and 502 and the half at 517.
    const i32 x = 88 + 3 * 128;
    EXPECT_EQ(picture_xs("starall", row_top), (std::vector<i32>{x, x + 15, x + 30}));
    EXPECT_EQ(picture_xs("starhalf", row_top), (std::vector<i32>{x + 45}));
    // This setting replaces the number of whole stars worked out from the rating, but the half
    // still follows from the 75. It moves behind the fourth star, to x + 4 * 15.
    set_tuning("FIRMRATI", "5STAR", "4");
    driver->frame();
    EXPECT_EQ(picture_xs("starall", row_top).size(), 4u) << "the fixed count, the half kept";
    EXPECT_EQ(picture_xs("starhalf", row_top), (std::vector<i32>{x + 60}));

    // Price: kind 7 in slot 1 once the columns scroll by six.
    page().column_scroll.set_value(6);
    ASSERT_EQ(page().slot_kind(1), List::COL_PRICE);
    driver->frame();
    EXPECT_EQ(picture_xs("dollar", row_top).size(), 5u);
    EXPECT_TRUE(picture_xs("dollarH", row_top).empty());
}

TEST_F(ReportListTest, AFirstMonthShowsZeroInEveryLastMonthCell) {
    add_restaurants(1);
    open_list(List::RESTAURANTS);
    std::vector<std::string> cells;
    // Three columns are in view at a time, so the scroll goes through every offset to reach them
    // all. A column may be collected up to three times, which does no harm because the check only
    // asks whether it is present.
    for (i32 c = 0; c <= page().column_scroll.last_value(); ++c) {
        page().column_scroll.set_value(c);
        driver->frame();
        for (i32 j = 1; j <= 3; ++j) {
            const i16 k = page().slot_kind(j);
            // Kinds before COL_INCOME are not last-month figures and are passed over.
            if (k < List::COL_INCOME) continue;
            const i32 x = Hub::origin_x() + 88 + 128 * j;
            for (const PanelDrawLog::Entry& e : driver->log.entries)
                if (e.kind == PanelDrawLog::TEXT && e.left == x && e.top == Hub::origin_y() + 154)
                    cells.push_back(std::to_string(k) + ":" + e.name);
        }
    }
    // Each entry joins the column kind to its cell text, so a zero in the right format under the
    // wrong column fails. The formats are amounts, plain counts and percentages.
    const std::vector<std::string> zeros = {"16:$0.00", "17:$0.00", "18:0",  "19:0",     "20:0",    "21:0%",
                                            "22:0%",    "23:0%",    "24:0%", "25:$0.00", "26:$0.00"};
    for (const std::string& z : zeros)
        EXPECT_NE(std::find(cells.begin(), cells.end(), z), cells.end())
            << z << " among the cells " << ::testing::PrintToString(cells);
}

// ---- city filter and column chooser ----------------------------------------------------------------------

TEST_F(ReportListTest, TheCityListLeavesOutTheChoiceAndTheArrowsWrap) {
    // The fixture's cities 1 and 2, and a third.
    const i16 third = i16(add_test_city(16, 16));
    ASSERT_EQ(third, 3);
    // The cities get different numbers of restaurants, so the two rows found under city 2 later
    // cannot be those of another city.
    restaurants_in(1, 1);
    restaurants_in(2, 2);
    restaurants_in(3, 1);
    open_list(List::RESTAURANTS);
    auto shown_rows = [] {
        std::vector<std::pair<i32, i32>> rows;  // city id, row
        for (i32 i = 0; i < page().city_choice_count; ++i)
            if (page().city_choices[i].shown)
                rows.push_back({page().city_choices[i].city_id, page().city_choices[i].row});
        return rows;
    };
    using Rows = std::vector<std::pair<i32, i32>>;
    EXPECT_EQ(shown_rows(), (Rows{{1, 0}, {2, 1}, {3, 2}}));

    // Open the list by a press in the city box and choose city 2.
    click_at(470, 112);
    ASSERT_EQ(page().city_list_open, 1);
    driver->frame();
    // Entry 0 stands for no filter, with city id 0, so here the index of an entry equals its city
    // id. Once city 2 is chosen its entry disappears and the remaining rows close up.
    click(page().city_choices[2].button);
    EXPECT_EQ(page().city_filter, 2);
    EXPECT_EQ(page().city_list_open, 0);
    EXPECT_EQ(shown_rows(), (Rows{{0, 0}, {1, 1}, {3, 2}}));
    EXPECT_EQ(shown_firms().size(), 2u);

    struct Step {
        i32 arrow;
        i16 filter_after;
    };
    // The unfiltered choice is part of the ring. From city 2 the arrows go forward to 3 and 0,
    // then back to 3 and 2, so the filter ends where it started.
    const Step steps[] = {{List::CITY_NEXT, 3}, {List::CITY_NEXT, 0}, {List::CITY_BACK, 3}, {List::CITY_BACK, 2}};
    for (const Step& s : steps) {
        click(page().city_arrows[s.arrow]);
        EXPECT_EQ(page().city_filter, s.filter_after);
    }

    // The company box's list has no entries: it opens, and the next press anywhere closes it.
    click_at(280, 112);
    EXPECT_EQ(page().company_list_open, 1);
    EXPECT_EQ(page().city_filter, 2) << "the filter stays";
    click_at(470, 112);
    EXPECT_EQ(page().company_list_open, 0);
    EXPECT_EQ(page().city_list_open, 0) << "that press only closed the company list";

    // A press just below the last shown entry keeps the list open; one further down closes it.
    click_at(470, 112);
    ASSERT_EQ(page().city_list_open, 1);
    // With city 2 chosen, three entries are shown. The press at y 183 still counts as inside the
    // list and the one at 186 does not.
    click_at(450, 120 + 16 * 4 - 1);
    EXPECT_EQ(page().city_list_open, 1);
    click_at(450, 120 + 16 * 4 + 2);
    EXPECT_EQ(page().city_list_open, 0);
}

TEST_F(ReportListTest, TheColumnChooserDecidesTheColumns) {
    add_restaurants(1);
    open_list(List::RESTAURANTS);
    EXPECT_EQ(page().shown_column_count, 26);
    // Three of the 26 columns fit beside the name, so the last scroll value is 26 - 3 = 23.
    EXPECT_EQ(page().column_scroll.last_value(), 23);
    click(page().chooser_switch);
    ASSERT_EQ(page().column_chooser_open, 1);
    EXPECT_EQ(page().chooser_switch.down, 1);

    // With w = 10: slots 11..27 in view, kinds 11..15, the heading, kinds 16..26.
    page().chooser_scroll.set_value(10);
    driver->frame();
    for (i32 k = 1; k < List::COLUMN_KINDS; ++k) EXPECT_EQ(page().column_boxes[k].enabled != 0, k >= 11) << k;
    i32 heading_texts = 0;
    // The heading takes up slot 16, so the kinds from 16 on sit one slot lower than their number.
    // Unscrolled it is at 353, and ten steps of 16 pixels bring it to 193.
    for (const PanelDrawLog::Entry& e : driver->log.entries)
        heading_texts += e.kind == PanelDrawLog::TEXT && e.left == Hub::origin_x() + 200 &&
                         e.top == Hub::origin_y() + 353 - 16 * 10 && e.colour == 0xFF000000u;
    EXPECT_EQ(heading_texts, 1) << "the group heading, black, in slot 16";

    // The scroll is moved off 0 first, as the reset checked below would otherwise prove nothing.
    page().column_scroll.set_value(5);
    click(page().column_boxes[20]);
    EXPECT_EQ(page().column_boxes[20].down, 0);
    EXPECT_EQ(page().shown_column_count, 25);
    EXPECT_EQ(page().column_scroll.value, 0) << "a change resets the column scroll";

    // Every box unticked: only the name column, and sort buttons 1-3 do nothing.
    for (i32 k = 1; k < List::COLUMN_KINDS; ++k)
        if (page().column_boxes[k].down) page().toggle_column(k);
    EXPECT_EQ(page().shown_column_count, 0);
    EXPECT_EQ(page().column_scroll.last_value(), 0);
    click(page().chooser_close);
    EXPECT_EQ(page().column_chooser_open, 0);
    EXPECT_EQ(page().chooser_switch.down, 0);
    // The sort column is set to a known value, so a click on a button without a column can be seen
    // to leave it unchanged.
    page().sort_column = List::COL_NAME;
    click(page().sort_buttons[2]);
    EXPECT_EQ(page().sort_column, List::COL_NAME);
    driver->frame();
    i32 headings = 0;
    for (const PanelDrawLog::Entry& e : driver->log.entries)
        headings += e.kind == PanelDrawLog::TEXT && e.top == Hub::origin_y() + 130;
    EXPECT_EQ(headings, 1) << "only the name's heading";

    // Another tab closes the chooser on the next tick.
    click(page().chooser_switch);
    ASSERT_EQ(page().column_chooser_open, 1);
    click(page().tabs[List::SUPPLIERS]);
    EXPECT_EQ(page().current_list, List::SUPPLIERS);
    tick_all();
    EXPECT_EQ(page().column_chooser_open, 0);
}

// ---- suppliers --------------------------------------------------------------------------------------------

TEST_F(ReportListTest, SupplierRowsScrollPastFifteenAndSkipTheSpecialSupplier) {
    struct Case {
        std::vector<std::vector<i16>> offers;
        std::vector<u8> flagged;
        i32 last_value;
    };
    // The page has room for 15 rows. The cases give 5 + 10 = 15 rows and no scrolling, 6 + 10 = 16
    // rows and one step, and then 10 rows because the flagged supplier's six are left out.
    const Case cases[] = {
        {{{50, 50, 50, 50, 50}, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50}}, {0, 0}, 0},
        {{{50, 50, 50, 50, 50, 50}, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50}}, {0, 0}, 1},
        {{{50, 50, 50, 50, 50, 50}, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50}}, {1, 0}, 0},
    };
    for (const Case& c : cases) {
        make_suppliers(c.offers, c.flagged);
        Group* company = group_array.player();
        company->suppliers.clear(true);
        for (i32 i = 1; i <= supplier_res.count; ++i) company->add_supplier(i16(i));
        // The table and the company's suppliers were replaced without the page being told, so its
        // count is set back to 0 to start each case afresh.
        page().supplier_rows_counted = 0;
        open_list(List::SUPPLIERS);
        page().select_list(List::SUPPLIERS);
        EXPECT_EQ(page().supplier_scroll.last_value(), c.last_value);
        driver->frame();
        i32 rows = 0;
        for (const char* face : {"suplstDa", "suplstLi"}) rows += i32(picture_xs(face).size());
        i32 expected = 0;
        for (size_t i = 0; i < c.offers.size(); ++i) expected += c.flagged[i] ? 0 : i32(c.offers[i].size());
        EXPECT_EQ(rows, std::min(expected, 15));
        report_panel.close();
    }
}

TEST_F(ReportListTest, QualityStarsStepByThirteen) {
    make_suppliers({{100, 95, 0}}, {0});
    group_array.player()->add_supplier(1);
    page().supplier_rows_counted = 0;
    open_list(List::SUPPLIERS);
    const i32 top = Hub::origin_y() + 128;
    // Five stars 13 pixels apart run from 522 to 574. Quality 95 gives four whole ones, and the
    // half takes the fifth place at 522 + 4 * 13. The rows are 16 pixels apart.
    EXPECT_EQ(picture_xs("starall", top), (std::vector<i32>{522, 535, 548, 561, 574})) << "quality 100";
    EXPECT_TRUE(picture_xs("starhalf", top).empty());
    EXPECT_EQ(picture_xs("starall", top + 16), (std::vector<i32>{522, 535, 548, 561})) << "quality 95";
    EXPECT_EQ(picture_xs("starhalf", top + 16), (std::vector<i32>{574}));
    EXPECT_TRUE(picture_xs("starall", top + 32).empty()) << "quality 0";
}

// ---- star chefs and popular food -------------------------------------------------------------------------

TEST_F(ReportListTest, RankedListsKeepTheirMostRows) {
    game.scenario_number = 3;
    // One chef more than the list keeps, and below one recipe more than the food list keeps, so
    // both limits are really met. The 30 chefs left, with three in view, give a last scroll value
    // of 27.
    ranks.chefs = 31;
    pop_rank.build_chefs();
    for (i32 r = 0; r < 11; ++r) pop_rank.add_recipe(recipe_array.add(0, false, 0));
    open_list(List::STAR_CHEFS);
    EXPECT_EQ(page().star_chef_row_count, 30);
    EXPECT_EQ(page().left_scroll.last_value(), 27) << "three rows in view";
    page().select_list(List::POPULAR_FOOD);
    EXPECT_EQ(page().popular_food_row_count, 10);
    EXPECT_EQ(page().left_scroll.last_value(), 0);
}

TEST_F(ReportListTest, AChefsAchievementsScrollFromTheFourth) {
    game.scenario_number = 3;
    ranks.chefs = 2;
    // No lines: the ranked chef has no unit, and its detail box stays empty.
    for (i32 k : {0, 3, 4}) {
        ranks.lines.assign(size_t(k), "Won the city cup");
        // The ranking has to be rebuilt after the lines change, because the lines also decide
        // whether a ranked chef has a unit.
        pop_rank.free();
        pop_rank.build_chefs();
        open_list(List::STAR_CHEFS);
        click(page().star_chef_rows[0].button);
        ASSERT_EQ(page().selected_star_chef, 1);
        EXPECT_EQ(page().star_chef_rows[0].button.down, 1);
        driver->frame();
        // Three achievements fit in the box, so three give no scrolling and four give one step.
        // The number of preview pictures stops at three in the same way.
        EXPECT_EQ(page().right_scroll.last_value(), std::max(0, k - 3)) << k << " achievements";
        EXPECT_EQ(picture_xs("preview").size(), size_t(std::min(k, 3)));
        report_panel.close();
    }
}

TEST_F(ReportListTest, LongRecipeNamesAreCutAtFiftyWithTheWholeNameAsHelp) {
    game.scenario_number = 3;
    // The two lengths lie on either side of the limit. The last letter of the longer name differs
    // from the rest, so the text drawn must be its first 50 letters followed by three dots.
    const std::string fifty(50, 'a'), fifty_one = std::string(50, 'b') + "c";
    for (const std::string* name : {&fifty, &fifty_one}) {
        const i32 id = recipe_array.add(0, false, 0);
        std::snprintf(recipe_array.get(id)->name, sizeof recipe_array.get(id)->name, "%s", name->c_str());
        pop_rank.add_recipe(id);
    }
    open_list(List::POPULAR_FOOD);
    EXPECT_NE(driver->log.drew_text(fifty.c_str()), nullptr) << "50 characters shown whole";
    EXPECT_NE(driver->log.drew_text((std::string(50, 'b') + "...").c_str()), nullptr);
    EXPECT_EQ(driver->log.drew_text(fifty_one.c_str()), nullptr);
}

// ---- performer groups and furniture suppliers ------------------------------------------------------------

TEST_F(ReportListTest, TheStripPagesBySixEntries) {
    make_furniture_suppliers({6, 7});
    Group* company = group_array.player();
    company->add_furni_supplier(1);
    company->add_furni_supplier(2);
    open_list(List::FURNITURE_SUPPLIERS);
    ASSERT_EQ(page().furniture_supplier_row_count, 2);
    struct Case {
        i32 row;
        i16 after_right;
    };
    // With six offers the right arrow has nowhere to go and the first entry stays 1. With seven it
    // moves a whole page, to entry 7, which is then drawn alone. The left arrow ends at 1 in both
    // cases.
    for (const Case& c : {Case{0, 1}, Case{1, 7}}) {
        click(page().furniture_supplier_rows[c.row].button);
        EXPECT_EQ(page().strip_supplier, c.row + 1);
        EXPECT_EQ(page().supplier_strip_first, 1);
        click(page().strip_arrows[List::STRIP_RIGHT]);
        EXPECT_EQ(page().supplier_strip_first, c.after_right);
        driver->frame();
        EXPECT_EQ(picture_xs("sdisp_bg").size(), c.after_right == 7 ? 1u : 6u);
        click(page().strip_arrows[List::STRIP_LEFT]);
        EXPECT_EQ(page().supplier_strip_first, 1);
    }
}

TEST_F(ReportListTest, NineRowsScrollByOneWithTheNinthAtTheBottom) {
    make_furniture_suppliers({1, 1, 1, 1, 1, 1, 1, 1, 1});
    Group* company = group_array.player();
    for (i16 i = 1; i <= 9; ++i) company->add_furni_supplier(i);
    // An id the table lacks adds no row.
    company->add_furni_supplier(40);
    open_list(List::FURNITURE_SUPPLIERS);
    EXPECT_EQ(page().furniture_supplier_row_count, 9);
    // Eight rows fit, so nine leave a single step. After it the first row's button is disabled and
    // the ninth takes the bottom place at 240.
    EXPECT_EQ(page().furniture_supplier_scroll.last_value(), 1);
    page().furniture_supplier_scroll.set_value(1);
    driver->frame();
    EXPECT_EQ(page().furniture_supplier_rows[8].button.draw_rect[1], Hub::origin_y() + 240);
    EXPECT_EQ(page().furniture_supplier_rows[0].button.enabled, 0);
}

// ---- the horizontal scroll bar's face ----------------------------------------------------------------------

TEST_F(ReportListTest, AShortThumbIsDrawnAsItsTwoEnds) {
    open_list(List::RESTAURANTS);
    HSlider2D& bar = page().column_scroll;
    const i32 x1 = bar.track[0];
    // A thumb of exactly 17 and one of 18 pixels, found over the ranges.
    for (i32 width : {17, 18}) {
        i32 found = -1;
        // The thumb's width follows from the range, so the test tries growing ranges until one
        // gives the wanted width, and fails if none below 400 does.
        for (i32 m = 2; m < 400 && found < 0; ++m) {
            bar.set_range(0, m, 0);
            if (bar.thumb_end() - bar.thumb_start() == width) found = m;
        }
        ASSERT_GE(found, 0) << width;
        driver->frame();
        // At 18 pixels a middle piece is drawn between the two ends, while at 17 the ends stand
        // alone.
        EXPECT_EQ(picture_xs("b_ct_up").size(), width == 18 ? 1u : 0u) << width;
        EXPECT_EQ(picture_xs("b_lf_up").size(), 1u);
        EXPECT_EQ(picture_xs("b_rt_up").size(), 1u);
        if (width == 17) {
            const i32 a = bar.thumb_start();
            // The middle of the thumb is used but kept at least 9 pixels from the track's start,
            // so the left end piece does not stick out. For a 17-pixel thumb starting at x1,
            // whole-number division gives x1 + 8, which is raised to x1 + 9.
            const i32 centre = std::max((a + bar.thumb_end()) / 2, x1 + 9);
            EXPECT_EQ(picture_xs("b_lf_up")[0] + Hub::origin_x(), centre - 9) << "at the left end: centred at x1 + 9";
            EXPECT_EQ(picture_xs("b_rt_up")[0] + Hub::origin_x(), centre);
        }
    }
    EXPECT_EQ(List::draw_horizontal_scroll_bar(&bar, 2), 0);
    EXPECT_EQ(List::draw_horizontal_scroll_bar(&bar, 4), 0);
}

}  // namespace
