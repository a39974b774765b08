// The report hub's lists page for real on the GL backend, over a free game
// in Rome (the player's chain) and Paris (a new restaurant), a month on, the company dealing
// with the sample set's suppliers, furniture suppliers and performer groups
// and two of its recipes ranked: each of the six lists at 1024 x 768, and
// the restaurant table with its column chooser and with its city list open
// (texts readable on their rows, stars where the ratings put them, the
// chef's face, the dish's picture, the strip's pictures). The pictures go
// to VANTRELLO_IMAGE_DIR. Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/ui2d/bitmap_set.h"
#include "game/business/company_recipe.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/state/game_clock.h"
#include "game/state/pop_rank.h"
#include "game/res/furni_res.h"
#include "game/res/perform_group_res.h"
#include "game/res/supplier_res.h"
#include "interface/business/end_of_month_report.h"
#include "interface/reports/report_list.h"
#include "interface/reports/report_panel.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"
#include "tests/support/pixels.h"

// Named: the test sources of this folder are compiled together.
namespace report_list_gl {

using pixels::blue;
using pixels::bright;
using pixels::green;
using pixels::red;

bool near(u32 a, u32 b, i32 tolerance = 10) { return pixels::near(a, b, tolerance); }
bool dark(u32 c) { return pixels::dark(c, 70); }

// The sample pictures' colours (data/src/pictures/report_lists.txt).
constexpr u32 kRowDark = 0x2C3B52, kRowLight = 0x3B4F6B, kLight = 0xE8DCC0, kGold = 0xD9A441, kTick = 0x3FA34D;
constexpr u32 kSkin = 0xF0C4A4, kGauge = 0x3FA34D, kPopBar = 0xE08A2E;

using List = ReportList;
using Hub = ReportPanel;
constexpr u8 kItalian = 3;

class ReportListGlTest : public FreeGameGlTest {
protected:
    void SetUp() override {
        FreeGameGlTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_in_rome_and_paris());
        // A new restaurant in Paris beside the chain's in Rome, so that the
        // city filter has two cities to offer.
        for (i32 c = 1; c <= city_array.count(); ++c)
            if (const City* city = city_array.get_city(c); city && !std::strcmp(city->record()->name, "Paris"))
                city_view.change_city(c);
        firm = open_new_restaurant();
        ASSERT_NE(firm, nullptr);
        if (build_wizard_shown()) close_build_wizard();
        firm->set_name("Le Petit Coin");
        for (auto [set, name] : kSets) set->load(name);
        Frame2D::open(&report_panel, 0, 0, Hub::kWidth, Hub::kHeight, 0, 1, 0);
        Frame2D::open(&report_list_panel, 0, 0, Hub::kWidth, Hub::kHeight, 0, 1, 0);
        city_view.selected_occupier = 0;
        deal_with_the_sample_trade();
        age_a_month();
        // The star chef and popular food tabs come with a campaign's stages.
        game.scenario_number = 1;
    }
    void TearDown() override {
        if (!on_gl) return;
        Frame2D::close(&report_list_panel);
        Frame2D::close(&report_panel);
        for (auto [set, name] : kSets) set->free();
        FreeGameGlTest::TearDown();
    }

    // A free game of the Italian cuisine in Rome, whose map holds the sites
    // of the player's chain, and Paris.
    static void start_in_rome_and_paris() {
        misc.set_random_seed(2024);
        game.init();
        game.load_resources();
        game.new_game();
        load_progress.end();
        sys.set_game_mode(GAME_MODE_CITY, true);
        main_menu.hide();
        sand_box_panel.show();
        SandBoxPanel& p = sand_box_panel;
        p.cuisine = kItalian;
        for (i32 n = 0; n < SandBoxPanel::kCuisines; ++n) p.cuisine_buttons[n].down = u8(n == kItalian - 1);
        p.go_to_page(2);
        for (i32 i = 1; i <= p.city_buttons.count; ++i) {
            const char* name = city_res.get(p.row(p.city_buttons, i)->value)->name;
            p.row(p.city_buttons, i)->button->down = u8(!std::strcmp(name, "Rome") || !std::strcmp(name, "Paris"));
        }
        ASSERT_TRUE(p.start_game());
        ASSERT_STREQ(city_view.current_city()->record()->name, "Rome");
    }
    // What the guests' tips and the contests would have brought the company:
    // every supplier, furniture supplier and performer group of the sample
    // set, and two of its recipes ranked, with what customers said of them.
    static void deal_with_the_sample_trade() {
        Group* company = group_array.player();
        for (i32 s = 1; s <= supplier_res.count; ++s) company->add_supplier(i16(s));
        for (i32 s = 1; s <= furni_supplier_res.count; ++s) company->add_furni_supplier(i16(s));
        for (i32 g = 1; g <= perform_group_res.group_count; ++g) company->add_perform_group_type(i16(g));
        i32 ranked = 0;
        for (i32 id = 1; id <= recipe_array.size() && ranked < 2; ++id) {
            Recipe* r = recipe_array.get(id);
            if (!r) continue;
            r->popularity = ranked ? 40.0f : 80.0f;
            r->add_note("Lovely, just like my grandmother made it.");
            r->add_note("A little too salty for me.");
            pop_rank.add_recipe(id);
            ++ranked;
        }
    }
    // The days of one month, as the clock changes them; the month's report
    // it opens is put away.
    static void age_a_month() {
        const i32 month = game_clock.month;
        for (i32 d = 0; d < 40 && game_clock.month == month; ++d) game_clock.change_day();
        end_of_month_report.close();
    }
    // The hub on the lists page, on `list`, after a tick.
    static void open_list(i16 list) {
        report_list_panel.current_list = list;
        open_report_hub();
        report_panel.choose_section(Hub::LISTS);
        report_panel.process();
        report_list_panel.process();
    }
    std::vector<u32> picture(const char* name) {
        draw_frames();
        std::vector<u32> px = read_back_buffer(W, H, name);
        for (u32& c : px) c &= 0xFFFFFFu;
        return px;
    }
    static u32 at(const std::vector<u32>& px, i32 x, i32 y) {
        return px[size_t(Hub::origin_y() + y) * W + size_t(Hub::origin_x() + x)];
    }
    // Pixels that pass `test` in a page rectangle.
    template <class Test>
    static i32 count(const std::vector<u32>& px, i32 x1, i32 y1, i32 x2, i32 y2, Test test) {
        i32 n = 0;
        for (i32 y = y1; y <= y2; ++y)
            for (i32 x = x1; x <= x2; ++x) n += test(at(px, x, y));
        return n;
    }
    static i32 bright_in(const std::vector<u32>& px, i32 x1, i32 y1, i32 x2, i32 y2) {
        return count(px, x1, y1, x2, y2, bright);
    }
    static i32 dark_in(const std::vector<u32>& px, i32 x1, i32 y1, i32 x2, i32 y2) {
        return count(px, x1, y1, x2, y2, dark);
    }
    // Gold star pixels on a row from x1 to x2 (the star's middle line).
    static i32 star_columns(const std::vector<u32>& px, i32 x1, i32 x2, i32 y) {
        return count(px, x1, y, x2, y, [](u32 c) { return near(c, kGold, 16); });
    }

    static constexpr std::pair<BmpRes*, const char*> kSets[] = {
        {&report_panel_res, "REPORT"},
        {&report_list_res, "REPOLIST"},
        {&chef_face_res, "CFACE"},
        {&recipe_preview_res, "RECIPREV"},
    };
    Firm* firm = nullptr;
};

TEST_F(ReportListGlTest, TheRestaurantTableReadsOnItsStripes) {
    if (!on_gl) GTEST_SKIP();
    firm->overall_rating = 75;
    open_list(List::RESTAURANTS);
    ASSERT_EQ(report_list_panel.slot_kind(3), List::COL_OVERALL);
    std::vector<u32> px = picture("report_lists_restaurants");
    EXPECT_GT(dark_in(px, 72, 74, 250, 90), 20) << "the title in black on its strip";
    EXPECT_TRUE(near(at(px, 580, 152 + 8), kRowDark)) << std::hex << at(px, 580, 160);
    EXPECT_TRUE(near(at(px, 580, 168 + 8), kRowLight)) << std::hex << at(px, 580, 176);
    EXPECT_GT(dark_in(px, 88, 130, 200, 145), 15) << "the name's heading in black on its sort button";
    const i32 rows = report_list_panel.shown_row_count();
    ASSERT_GE(rows, 1);
    EXPECT_GT(bright_in(px, 88, 154, 200, 154 + 16 * std::min(rows, 13) - 4), 20 * rows) << "every name in white";
    EXPECT_GT(dark_in(px, 400, 105, 544, 119), 15) << "all cities in its box";
    // The new restaurant's row: three stars and a half in the overall column.
    for (i32 v = 1; v <= rows; ++v) {
        if (report_list_panel.row_firm(report_list_panel.restaurant_rows[v - 1]) != firm) continue;
        const i32 y = 154 + 16 * (v - 1) - 1 + 5;
        EXPECT_EQ(star_columns(px, 472, 472 + 75, y), 3 * 12 + 6) << "3.5 stars";
    }
}

TEST_F(ReportListGlTest, TheColumnChooserAndTheCityListLieOverThePage) {
    if (!on_gl) GTEST_SKIP();
    open_list(List::RESTAURANTS);
    report_list_panel.open_column_chooser();
    std::vector<u32> px = picture("report_lists_column_chooser");
    EXPECT_TRUE(near(at(px, 180, 300), kLight)) << "the chooser's box over the table";
    EXPECT_GT(dark_in(px, 192, 92, 330, 106), 20) << "its title in black";
    EXPECT_GT(bright_in(px, 200, 114, 330, 126), 15) << "the first column's name in white on its stripe";
    // Every box ticked: a green tick in each slot in view.
    for (i32 slot = 1; slot <= 17; ++slot) {
        if (slot == List::kChooserHeadingSlot) continue;
        const i32 y = 96 + 16 * slot + 3 + 6;
        EXPECT_TRUE(near(at(px, 495 + 6, y), kTick)) << "slot " << slot << " " << std::hex << at(px, 501, y);
    }

    report_list_panel.close_column_chooser();
    report_list_panel.city_list_open = 1;
    px = picture("report_lists_city_list");
    const i32 entries = report_list_panel.city_choice_count - 1;
    ASSERT_GE(entries, 1);
    for (i32 row = 0; row < entries; ++row)
        EXPECT_GT(bright_in(px, 394, 120 + 16 * row + 2, 550, 120 + 16 * row + 13), 15)
            << "city " << row + 1 << "'s name in white on its entry";
}

TEST_F(ReportListGlTest, TheSuppliersShowTheirOffersWithQualityStars) {
    if (!on_gl) GTEST_SKIP();
    open_list(List::SUPPLIERS);
    std::vector<u32> px = picture("report_lists_suppliers");
    EXPECT_GE(report_list_panel.supplier_row_total, 16) << "the farm's and the delicatessen's offers";
    EXPECT_EQ(report_list_panel.supplier_scroll.last_value(), report_list_panel.supplier_row_total - 15);
    EXPECT_TRUE(near(at(px, 300, 120), kLight)) << "the header strip";
    EXPECT_GT(dark_in(px, 170, 114, 240, 126), 15) << "the supplier heading";
    for (i32 row = 0; row < 15; ++row) {
        const i32 y = 128 + 16 * row;
        EXPECT_GT(bright_in(px, 86, y + 2, 290, y + 13), 15) << "row " << row + 1 << ": the supplier's name";
        EXPECT_GT(bright_in(px, 470, y + 2, 520, y + 13), 10) << "row " << row + 1 << ": the price";
    }
    // The delicatessen's offers follow the farm's three, from its last row up:
    // the onion (50) is row 4; the coffee (100) five stars, the pasta (95) four and a half.
    i32 five = 0, four_and_half = 0;
    for (i32 row = 0; row < 15; ++row) {
        const i32 stars = star_columns(px, 522, 590, 128 + 16 * row + 5);
        five += stars == 5 * 12;
        four_and_half += stars == 4 * 12 + 6;
    }
    EXPECT_GE(five, 1) << "a quality-100 offer";
    EXPECT_GE(four_and_half, 1) << "a quality-95 offer";
}

TEST_F(ReportListGlTest, TheStarChefsShowFaceGaugeAndName) {
    if (!on_gl) GTEST_SKIP();
    open_list(List::STAR_CHEFS);
    ASSERT_GE(report_list_panel.star_chef_row_count, 1) << "the sandbox's chefs of their own model";
    std::vector<u32> px = picture("report_lists_star_chefs");
    EXPECT_GT(count(px, 88, 112, 143, 175, [](u32 c) { return near(c, kSkin, 24); }), 200) << "the chef's face";
    EXPECT_GT(count(px, 224, 104 + 33, 303, 104 + 41, [](u32 c) { return near(c, kGauge, 16); }), 0)
        << "the popularity gauge";
    EXPECT_GT(dark_in(px, 185, 114, 305, 126), 15) << "the name in black on its band";
    EXPECT_GT(bright_in(px, 154, 134, 230, 146), 15) << "the popularity label in white";
    EXPECT_TRUE(near(at(px, 450, 250), kLight)) << "the achievements' box";
}

TEST_F(ReportListGlTest, APopularDishShowsItsPictureBarAndNotes) {
    if (!on_gl) GTEST_SKIP();
    open_list(List::POPULAR_FOOD);
    ASSERT_EQ(report_list_panel.popular_food_row_count, 2);
    report_list_panel.selected_popular_food = 1;
    report_list_panel.popular_food_rows[0].button.down = 1;
    std::vector<u32> px = picture("report_lists_popular_food");
    EXPECT_GT(dark_in(px, 80, 121, 310, 134), 15) << "the chosen dish's rank and name in black";
    EXPECT_GT(bright_in(px, 80, 137, 310, 150), 15) << "the second dish in white";
    EXPECT_GT(count(px, 345, 120, 404, 175, [](u32 c) { return near(c, 0xF2F2F2, 12); }), 500) << "the plate";
    const i32 bar = count(px, 415, 163, 526, 163, [](u32 c) { return near(c, kPopBar, 16); });
    EXPECT_NEAR(bar, 111 * i32(pop_rank.recipe_value(pop_rank.recipe_entry(1))) / 100 + 1, 2) << "the bar";
    EXPECT_GT(dark_in(px, 356, 202, 566, 227), 30) << "the newest note in black";
}

TEST_F(ReportListGlTest, ThePerformersAndFurnitureSuppliersShowTheirStrips) {
    if (!on_gl) GTEST_SKIP();
    open_list(List::PERFORMERS);
    ASSERT_EQ(report_list_panel.performer_row_count, 2);
    report_list_panel.performer_rows[0].button.down = 1;
    report_list_panel.fill_performer_strip(report_list_panel.performer_rows[0].id);
    std::vector<u32> px = picture("report_lists_performers");
    for (i32 row = 0; row < 2; ++row) {
        const i32 y = 128 + 16 * row;
        EXPECT_GT(count(px, 216, y + 2, 336, y + 13, row == 0 ? dark : bright), 15) << "group name, row " << row;
    }
    EXPECT_GT(count(px, 544, 130, 557, 143, [](u32 c) { return near(c, kTick, 16); }), 20)
        << "the tick of a group nobody hired";
    if (report_list_panel.performer_strip_count > 0) {
        EXPECT_FALSE(near(at(px, 118 + 28, 292 + 28), kRowLight)) << "the stage's picture over its back";
    }

    open_list(List::FURNITURE_SUPPLIERS);
    ASSERT_EQ(report_list_panel.furniture_supplier_row_count, furni_supplier_res.count);
    report_list_panel.furniture_supplier_rows[0].button.down = 1;
    report_list_panel.select_furniture_supplier(report_list_panel.furniture_supplier_rows[0].id);
    px = picture("report_lists_furniture_suppliers");
    EXPECT_GT(dark_in(px, 90, 130, 280, 141), 15) << "the chosen supplier's name in black";
    EXPECT_GT(dark_in(px, 302, 130, 570, 141), 15) << "the kinds it sells";
    EXPECT_GT(bright_in(px, 90, 146, 280, 157), 15) << "the next supplier's name in white";
    const i32 items = std::min(6, report_list_panel.strip_entry_count(List::FURNITURE_SUPPLIERS));
    ASSERT_GE(items, 1);
    i32 pictured = 0;
    for (i32 e = 0; e < items; ++e) pictured += !near(at(px, 118 + 76 * e + 28, 292 + 28), kRowLight);
    EXPECT_GE(pictured, 1) << "the supplier's items drawn over their backs";
}

}  // namespace report_list_gl
