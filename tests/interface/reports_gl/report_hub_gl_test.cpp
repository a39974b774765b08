// The report hub for real on the GL backend, over a free game in Paris with
// the player's new restaurant (a franchise of its own):
// the management page on each of its tabs at 1024 x 768 (texts readable on
// their boxes, the budget gauges as long as their sliders, the loan graph's
// white line across its box), the hub with its restaurant list open over
// the page, and the hub once at 800 x 600. The pictures go to
// VANTRELLO_IMAGE_DIR. Skipped where no EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/date_info.h"
#include "engine/ui2d/bitmap_set.h"
#include "game/business/company_recipe.h"
#include "game/business/food_menu.h"
#include "game/business/franchise.h"
#include "game/business/recipe_research.h"
#include "game/state/game_clock.h"
#include "game/state/opinion_array.h"
#include "game/state/opinion_res.h"
#include "game/res/beverage_res.h"
#include "game/res/recipe_res.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/res/id_list.h"
#include "interface/reports/report_management.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/report_report.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "interface/business/end_of_month_report.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"
#include "tests/support/aged_world.h"
#include "tests/support/pixels.h"

namespace {

using pixels::blue;
using pixels::bright;
using pixels::green;
using pixels::red;

bool near(u32 a, u32 b, i32 tolerance = 8) { return pixels::near(a, b, tolerance); }
// A pixel is dark by the shared helper's test with a limit of 70; the checks use it for black text
// on the light boxes, as they use `bright` for white text on the dark ones.
bool dark(u32 c) { return pixels::dark(c, 70); }

// The sample pictures' colours (data/src/pictures/reports.txt).
constexpr u32 kFrame = 0x1F2A3A, kPage = 0x2C3B52, kLight = 0xE8DCC0, kRowDark = 0x2A3A55;
// The star and slider yellows are close to each other, and they are matched with a tolerance of 16
// instead of the default 8.
constexpr u32 kSliderFill = 0xF0C860, kStar = 0xF5D142, kWell = 0x0B101A;

using Mana = ReportManagement;
using Hub = ReportPanel;

// GoogleTest builds a fixture without arguments, so the display size and the choice of world are
// template parameters. Each alias below the class is then a suite of its own, and `Aged` selects
// which of the two worlds SetUp starts.
template <int Width, int Height, bool Aged = false>
class ReportHubGlTestAt : public FreeGameGlTest {
protected:
    // The size goes into the inherited fields in the constructor because GoogleTest runs it before
    // SetUp, so the base SetUp already finds it in place.
    ReportHubGlTestAt() {
        width = Width;
        height = Height;
    }
    void SetUp() override {
        FreeGameGlTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here. Without a GL device nothing below is loaded or opened, and each test skips
        // itself on the same flag.
        if (!on_gl || HasFatalFailure()) return;
        if (Aged) {
            // The helper contains ASSERTs, which leave only the helper; the wrapper turns such a
            // failure into a return from SetUp too, so the panels are not opened over a half-built
            // world.
            ASSERT_NO_FATAL_FAILURE(start_aged_world());
        } else {
            ASSERT_NO_FATAL_FAILURE(start_free_game());
            firm = open_new_restaurant();
            ASSERT_NE(firm, nullptr);
            // The wizard may be left open by the building of the restaurant, and it would then be
            // drawn into the pictures.
            if (build_wizard_shown()) close_build_wizard();
            firm->set_name("Le Petit Coin");
            // The training tab needs this franchise: its test expects exactly two budget rows, the
            // franchise's header and its row.
            franchise_array.add(firm->id, 1);
        }
        // The pictures are loaded before the frames are opened, and TearDown goes the other way:
        // it closes the frames first and frees the pictures afterwards.
        report_panel_res.load("REPORT");
        report_management_res.load("REPOMANA");
        report_report_res.load("REPOREPO");
        Frame2D::open(&report_panel, 0, 0, Hub::kWidth, Hub::kHeight, 0, 1, 0);
        Frame2D::open(&report_management_panel, 0, 0, Hub::kWidth, Hub::kHeight, 0, 1, 0);
        Frame2D::open(&report_report_panel, 0, 0, Hub::kWidth, Hub::kHeight, 0, 1, 0);
        city_view.selected_occupier = 0;
    }
    void TearDown() override {
        // GoogleTest calls TearDown for a skipped test as well; with no GL device SetUp opened
        // nothing, so there is nothing to close or free.
        if (!on_gl) return;
        Frame2D::close(&report_management_panel);
        Frame2D::close(&report_report_panel);
        Frame2D::close(&report_panel);
        report_panel_res.free();
        report_management_res.free();
        report_report_res.free();
        // The research entries are global and one test marks an entry as finished; clearing them
        // keeps that grade out of the tests that follow in the same process.
        recipe_research.clear();
        FreeGameGlTest::TearDown();
    }
    // The free game in Rome a year on, its month's report put away.
    void start_aged_world() {
        // The seed is fixed before the game is set up, so the random draws of the simulated year
        // start from the same state on each run and the figures checked later can repeat.
        misc.set_random_seed(2024);
        game.init();
        game.load_resources();
        game.new_game();
        load_progress.end();
        sys.set_game_mode(GAME_MODE_CITY, true);
        main_menu.hide();
        const char* why = nullptr;
        firm = aged_world::build(&why);
        // `build` reports failure as a null restaurant and gives its reason through `why`, which
        // is printed with the failed assertion.
        ASSERT_NE(firm, nullptr) << why;
        end_of_month_report.close();
    }
    // The reports page on `tab` for the restaurant (one of the company's
    // three), over last year (the graph since the start).
    void open_report_tab(i16 tab) {
        // The page is opened first and the scope, restaurant, tab and period are set over it, so
        // whatever the opening chooses is replaced. Setting them earlier would leave the result to
        // the opening.
        open_report_page(firm, true);
        report_panel.scope = Hub::RESTAURANT;
        const Group* company = group_array.player();
        // `firm_index` is the restaurant's place in the company's list, counted from 1, not its
        // id. The list is therefore searched for the id, which matters here because the company
        // has several restaurants.
        for (i32 i = 1; i <= company->firm_count(); ++i)
            if (company->get_firm_id(i) == firm->id) report_panel.firm_index = i16(i);
        report_report_panel.select_tab(tab);
        // The graph, ratings and comments tabs keep the period they have; the others are switched
        // to last year, the one the aged world has filled with closed months.
        if (tab != ReportReport::GRAPH && tab != ReportReport::RATINGS && tab != ReportReport::COMMENTS)
            report_report_panel.period = ReportReport::LAST_YEAR;
        // The sales list is built once the scope, the restaurant and the period are settled, since
        // it has to describe that choice. It is rebuilt for the other tabs too, where it is not
        // looked at.
        report_report_panel.build_sales_list();
        report_panel.process();
        report_report_panel.process();
    }
    // The hub on the management page's tab, as the control bar opens it and
    // the player then picks the page and the tab.
    void open_tab(i16 tab) {
        // The section is set both before and after the hub is opened: the first tells the hub
        // where to open, the second makes sure of the management page whatever the opening did.
        report_panel.section = Hub::MANAGEMENT;
        open_report_hub();
        report_panel.section = Hub::MANAGEMENT;
        // The tab is chosen before the page is opened and shown, and the hub is processed before
        // the page, in the same order as in the other helpers.
        report_management_panel.tab = tab;
        report_management_panel.open();
        report_management_panel.show();
        report_panel.process();
        report_management_panel.process();
    }
    // The reports page on the restaurant's income statement of last month,
    // as the top bar opens it, with a month of books behind it.
    void open_income_statement() {
        // The figures go in before the page is opened. They are large enough to give text of
        // several digits, which the pixel counts of the income check rely on.
        firm->last_month_totals[0] = 12000;
        firm->last_month_totals[1] = 3000;
        firm->last_month_totals[3] = 2400;
        // With `true` the page opens on the income statement, as the test of that tab asserts;
        // with `false` it opens on the ratings.
        open_report_page(firm, true);
        report_panel.process();
        report_report_panel.process();
    }
    std::vector<u32> picture(const char* name) {
        draw_frames();
        std::vector<u32> px = read_back_buffer(Width, Height, name);
        // The top byte is cleared so that a pixel compares directly with colours written as
        // 0xRRGGBB, whatever alpha was read back.
        for (u32& c : px) c &= 0xFFFFFFu;
        return px;
    }
    // The picture is stored row by row, `Width` pixels to a row. There is no range check, so
    // callers must keep their coordinates inside the display.
    static u32 at(const std::vector<u32>& px, i32 x, i32 y) { return px[size_t(y) * Width + size_t(x)]; }
    template <class Test>
    static i32 count(const std::vector<u32>& px, i32 x1, i32 y1, i32 x2, i32 y2, Test test) {
        // Both corners belong to the box, so it holds (x2 - x1 + 1) * (y2 - y1 + 1) pixels. The
        // strip left of the policy title runs from 69 to 71 and from 70 to 98, which gives 3 * 29
        // = 87 pixels. Each pixel that passes the test adds 1.
        i32 n = 0;
        for (i32 y = y1; y <= y2; ++y)
            for (i32 x = x1; x <= x2; ++x) n += test(at(px, x, y));
        return n;
    }
    // The income statement: labels and figures readable on their boxes
    // (black on the light lines, white on the dark ones), the net result on
    // its strip and the period in its box.
    void check_income_statement(const std::vector<u32>& px, const char* period = "last month in the period box") {
        // Positions are taken from the hub's origin, so the same check serves both display sizes.
        const i32 X = Hub::origin_x(), Y = Hub::origin_y();
        auto dark_in = [&](i32 x1, i32 y1, i32 x2, i32 y2) { return count(px, x1, y1, x2, y2, dark); };
        auto bright_in = [&](i32 x1, i32 y1, i32 x2, i32 y2) { return count(px, x1, y1, x2, y2, bright); };
        // The statement's lines alternate between light and dark. One sample on each proves the
        // backgrounds before the text is counted, because black text is only told apart on a light
        // line and white text on a dark one.
        EXPECT_TRUE(near(at(px, X + 300, Y + 120), kLight)) << std::hex << at(px, X + 300, Y + 120);
        EXPECT_TRUE(near(at(px, X + 300, Y + 140), kRowDark)) << std::hex << at(px, X + 300, Y + 140);
        EXPECT_GT(dark_in(X + 136, Y + 113, X + 220, Y + 126), 15) << "the sales label in black";
        EXPECT_GT(dark_in(X + 480, Y + 113, X + 552, Y + 126), 15) << "the sales in black";
        EXPECT_GT(bright_in(X + 136, Y + 134, X + 240, Y + 147), 15) << "the cost of sales label in white";
        EXPECT_GT(bright_in(X + 480, Y + 134, X + 552, Y + 147), 15) << "the cost of sales in white";
        EXPECT_GT(dark_in(X + 72, Y + 74, X + 250, Y + 90), 20) << "the title";
        EXPECT_GT(dark_in(X + 480, Y + 349, X + 552, Y + 366), 15) << "the net result on its strip";
        // `period` is only the message shown on failure. The check finds dark text in the box but
        // does not read which period it names.
        EXPECT_GT(dark_in(X + 363, Y + 89, X + 509, Y + 103), 15) << period;
    }
    Firm* firm = nullptr;
};

using ReportHubGlTest = ReportHubGlTestAt<1024, 768>;
using ReportHubGlTest800 = ReportHubGlTestAt<800, 600>;
using ReportAgedGlTest = ReportHubGlTestAt<1024, 768, true>;
using ReportAgedGlTest800 = ReportHubGlTestAt<800, 600, true>;

TEST_F(ReportHubGlTest, ThePolicyTabReadsOnItsBoxes) {
    if (!on_gl) GTEST_SKIP();
    open_tab(Mana::POLICY);
    // The scope and index are set after the tab is opened, so that the opening cannot replace
    // them; 1 is the first restaurant in the company's list.
    report_panel.scope = Hub::RESTAURANT;
    report_panel.firm_index = 1;
    std::vector<u32> px = picture("report_policy");
    const i32 X = Hub::origin_x(), Y = Hub::origin_y();
    // The hub is 632 pixels wide, so centred on 1024 it starts at (1024 - 632) / 2 = 196. A wrong
    // origin would make every later sample miss, so the test stops here.
    ASSERT_EQ(X, 196);
    EXPECT_TRUE(near(at(px, X + 10, Y + 300), kFrame)) << std::hex << at(px, X + 10, Y + 300);
    EXPECT_GT(count(px, X + 13, Y + 4, X + 120, Y + 18, bright), 20) << "the hub's title";
    EXPECT_TRUE(near(at(px, X + 90, Y + 200), kPage)) << std::hex << at(px, X + 90, Y + 200);
    EXPECT_GT(count(px, X + 72, Y + 74, X + 250, Y + 90, dark), 20) << "the page's title in black on its strip";
    // The strip reaches left of the title, whose first letter starts at X + 72.
    EXPECT_EQ(count(px, X + 69, Y + 70, X + 71, Y + 98, [](u32 c) { return near(c, kLight); }), 3 * 29)
        << "the strip's light left of the title";
    EXPECT_GT(count(px, X + 80, Y + 146, X + 200, Y + 158, bright), 20) << "the opening label in white";
    EXPECT_TRUE(near(at(px, X + 210, Y + 146), kLight)) << "the hour's box";
    EXPECT_GT(count(px, X + 210, Y + 145, X + 262, Y + 160, dark), 15) << "the opening hour in black on its box";
    EXPECT_GT(count(px, X + 110, Y + 107, X + 275, Y + 122, dark), 15) << "the restaurant's name in its box";
    EXPECT_GT(count(px, X + 468, Y + 42, X + 584, Y + 54, dark), 15) << "the restaurant box names it too";
}

TEST_F(ReportHubGlTest, TheTrainingAndAdvertisingGaugesFollowTheirSliders) {
    if (!on_gl) GTEST_SKIP();
    open_tab(Mana::TRAINING);
    Mana& page = report_management_panel;
    // The test stops if the rows differ, because holder 1 and the position of row 1 below both
    // depend on the header being row 0.
    ASSERT_EQ(page.budget_rows(), 2) << "the franchise's header and its row";
    page.franchise_holders[1].training_slider.set_value(55);
    std::vector<u32> px = picture("report_training");
    const i32 X = Hub::origin_x(), Y = Hub::origin_y();
    const i32 row = Y + 112 + 16;  // row 1, under the header
    // Either of two dark shades is accepted as the row's background.
    EXPECT_TRUE(near(at(px, X + 82, row + 8), kRowDark) || near(at(px, X + 82, row + 8), 0x3B4F6B))
        << std::hex << at(px, X + 82, row + 8);
    EXPECT_GT(count(px, X + 88, row + 1, X + 330, row + 14, bright), 20) << "the franchise's name in white";
    // One line of pixels is enough to measure the gauge: the number of fill-coloured pixels on it
    // is the gauge's length. The span of 117 pixels leaves room beyond 55, so a gauge that is too
    // long shows as well.
    const i32 filled = count(px, X + 344, row + 5, X + 460, row + 5, [](u32 c) { return near(c, kSliderFill, 16); });
    // The slider's position and the gauge's length are both in pixels here: at 55, a count from 53
    // to 57 passes.
    EXPECT_NEAR(filled, 55, 2) << "the slider's gauge is as long as its position";
    EXPECT_GT(count(px, X + 88, Y + 347, X + 582, Y + 362, dark), 30) << "the total on its strip";

    // The second tab is opened within the same test and a new picture replaces the old one;
    // samples taken before this point say nothing about it.
    open_tab(Mana::ADVERTISING);
    px = picture("report_advertising");
    EXPECT_TRUE(near(at(px, X + 391 + 3, Y + 127 + 3), kLight, 12)) << "the television box ticked";
    EXPECT_GT(count(px, X + 352, Y + 88, X + 400, Y + 100, bright), 10) << "the television's picture";
}

TEST_F(ReportHubGlTest, TheResearchTabShowsLevelsAsStars) {
    if (!on_gl) GTEST_SKIP();
    game.game_type = 2;
    game.scenario_number = 3;
    // Entries are counted from 1, so an empty list would leave entry 1 with nothing behind it; the
    // test stops before using it.
    ASSERT_GT(recipe_research.entry_count(), 0);
    recipe_research.get_entry(1)->grade = RecipeResearch::kFinished;
    open_tab(Mana::RESEARCH);
    std::vector<u32> px = picture("report_research");
    const i32 X = Hub::origin_x(), Y = Hub::origin_y();
    // On this line of pixels a whole star is 12 wide, so five stars make exactly 60 of the 63
    // pixels examined. A missing or half star changes the count.
    EXPECT_EQ(count(px, X + 273, Y + 131, X + 335, Y + 131, [](u32 c) { return near(c, kStar, 16); }), 5 * 12)
        << "a complete entry: five stars";
    EXPECT_GT(count(px, X + 80, Y + 128, X + 270, Y + 143, bright), 20) << "its cuisine's names in white";
}

TEST_F(ReportHubGlTest, TheLoansTabDrawsItsGraph) {
    if (!on_gl) GTEST_SKIP();
    Group* company = group_array.player();
    // The cash is read before the loan is taken, as the later comparison needs the old amount.
    const float cash = company->get_cash();
    open_tab(Mana::LOANS);
    // The amount is set after the tab is opened, so that the opening cannot put its own amount in
    // its place.
    report_management_panel.borrow_amount = 5000.0f;
    report_management_panel.borrow_now();
    EXPECT_EQ(company->get_cash(), cash + 5000.0f);
    // A loan of the months before, so the graph has a line.
    for (i32 i = 100; i < 119; ++i) company->loan_history[i] = float((i - 100) * 1000);
    game_clock.month = 12;
    std::vector<u32> px = picture("report_loans");
    const i32 X = Hub::origin_x(), Y = Hub::origin_y();
    EXPECT_TRUE(near(at(px, X + 346, Y + 200), kWell)) << "the graph's box";
    EXPECT_GT(count(px, X + 349, Y + 109, X + 589, Y + 237, bright), 200) << "the loan's line in white";
    // The divider is looked for in a single column of 261 pixels, more than 200 of which must be
    // bright, so scattered text cannot pass for it.
    EXPECT_GT(count(px, X + 336, Y + 104, X + 336, Y + 364, bright), 200) << "the divider";
    EXPECT_GT(count(px, X + 200, Y + 110, X + 320, Y + 124, dark), 15) << "the balance in black on its box";
    // Each figure ends inside its box, with the box's parchment still after its last digit.
    for (const i32 dy : {110, 150, 190, 230}) {
        EXPECT_GT(count(px, X + 240, Y + dy, X + 320, Y + dy + 11, dark), 10) << "the figure at " << dy;
        // The area after each figure is 7 by 12, or 84 pixels, and more than 60 must still be
        // parchment. A figure running past its box's margin would cover them.
        EXPECT_GT(count(px, X + 322, Y + dy, X + 328, Y + dy + 11, [](u32 c) { return near(c, kLight); }), 60)
            << "the box after the figure at " << dy;
    }
}

TEST_F(ReportHubGlTest, TheRestaurantListCoversThePage) {
    if (!on_gl) GTEST_SKIP();
    open_tab(Mana::POLICY);
    report_panel.list_open = 1;
    std::vector<u32> px = picture("report_list_open");
    const i32 X = Hub::origin_x(), Y = Hub::origin_y();
    // All restaurants, the franchise header and its row, Paris and the restaurant.
    EXPECT_EQ(report_panel.row_count, 5);
    EXPECT_GT(count(px, X + 437, Y + 66, X + 540, Y + 79, bright), 20) << "all restaurants in white";
    EXPECT_GT(count(px, X + 437, Y + 81, X + 540, Y + 95, dark), 15) << "the franchise header in black";
    // Rows are 16 pixels high, so the fifth starts 4 * 16 = 64 below the first: 66 + 64 = 130. The
    // restaurant's name is looked for 20 pixels further right than the franchise header, as it is
    // indented under its city.
    EXPECT_GT(count(px, X + 457, Y + 130, X + 552, Y + 143, bright), 20) << "the restaurant's name";
    // This point lies well below the five rows, so it shows the list's own box covering the page
    // where no row is drawn.
    EXPECT_TRUE(near(at(px, X + 500, Y + 300), kRowDark)) << std::hex << at(px, X + 500, Y + 300) << ": the box";
}

TEST_F(ReportHubGlTest800, TheHubIsCentredAt800x600) {
    if (!on_gl) GTEST_SKIP();
    open_tab(Mana::POLICY);
    std::vector<u32> px = picture("report_policy_800");
    // The same width of 632 gives (800 - 632) / 2 = 84 on the smaller display.
    EXPECT_EQ(Hub::origin_x(), 84);
    EXPECT_EQ(Hub::origin_y(), 96);
    EXPECT_TRUE(near(at(px, 84 + 10, 96 + 300), kFrame));
    EXPECT_GT(count(px, 84 + 13, 96 + 4, 84 + 120, 96 + 18, bright), 20) << "the title";
    // The frame's far corner lands at 714, 502, so finding its colour there shows that the hub
    // fits into 800 x 600 without being cut off.
    EXPECT_TRUE(near(at(px, 84 + 630, 96 + 406), 0xD9A441, 16)) << "the frame's corner inside the display";
}

TEST_F(ReportHubGlTest, TheIncomeStatementReadsOnItsBoxes) {
    if (!on_gl) GTEST_SKIP();
    open_income_statement();
    ASSERT_EQ(report_report_panel.tab, ReportReport::INCOME);
    check_income_statement(picture("report_income"));
}

TEST_F(ReportHubGlTest800, TheIncomeStatementAt800x600) {
    if (!on_gl) GTEST_SKIP();
    open_income_statement();
    check_income_statement(picture("report_income_800"));
}

TEST_F(ReportHubGlTest, TheRatingTabShowsStarsOnItsStripes) {
    if (!on_gl) GTEST_SKIP();
    // A star stands for 20 points and the rest is cut down to a half: 75 gives three stars and a
    // half, 3 * 12 + 6 = 42 pixels, and 60 gives three, 36 pixels. The price rating of 120 is
    // drawn, but no check below looks at it.
    firm->overall_rating = 75;
    firm->food_rating = 60;
    firm->price_rating = 120;
    open_report_page(firm, false);  // as the restaurant list opens it: the ratings
    report_panel.process();
    report_report_panel.process();
    ASSERT_EQ(report_report_panel.tab, ReportReport::RATINGS);
    std::vector<u32> px = picture("report_ratings");
    const i32 X = Hub::origin_x(), Y = Hub::origin_y();
    auto star = [](u32 c) { return near(c, kStar, 16); };
    // 75: three stars and a half on the overall strip; 60: three on food.
    EXPECT_EQ(count(px, X + 450, Y + 115, X + 520, Y + 115, star), 3 * 12 + 6);
    EXPECT_EQ(count(px, X + 326, Y + 158, X + 420, Y + 158, star), 3 * 12);
    EXPECT_GT(count(px, X + 136, Y + 107, X + 300, Y + 122, dark), 20) << "the overall label in black";
    EXPECT_GT(count(px, X + 136, Y + 153, X + 240, Y + 166, bright), 15) << "the food label in white";
    EXPECT_GT(count(px, X + 390, Y + 153, X + 433, Y + 166, bright), 10) << "60% in white";
    EXPECT_GT(count(px, X + 288, Y + 262, X + 450, Y + 275, dark), 15) << "the environment box's title in black";
}

TEST_F(ReportHubGlTest, TheStatisticsTabListsItsRowsOnStripes) {
    if (!on_gl) GTEST_SKIP();
    // Slot 119 is the current month in the 120-month histories, so these figures appear only with
    // the period set to this month, as it is below.
    firm->history.staff_count[119] = 12;
    firm->history.customers_served[119] = 1234;
    open_report_page(firm, true);
    report_panel.scope = Hub::RESTAURANT;
    report_panel.firm_index = 1;
    report_report_panel.select_tab(ReportReport::STATISTICS);
    report_report_panel.period = ReportReport::THIS_MONTH;
    report_panel.process();
    report_report_panel.process();
    std::vector<u32> px = picture("report_statistics");
    const i32 X = Hub::origin_x(), Y = Hub::origin_y();
    EXPECT_TRUE(near(at(px, X + 300, Y + 112 + 8), kRowDark)) << std::hex << at(px, X + 300, Y + 120);
    // Row r starts at 112 + 16 * r, so row 10 starts at 272. The rows sampled come from the top
    // and the lower part of the table, so a wrong row height would add up and show.
    for (i32 row : {0, 10, 11, 13})
        EXPECT_GT(count(px, X + 88, Y + 112 + 16 * row + 2, X + 220, Y + 112 + 16 * row + 14, bright), 15)
            << "the label of row " << row << " in white";
    EXPECT_GT(count(px, X + 540, Y + 112 + 16 * 10 + 2, X + 584, Y + 112 + 16 * 10 + 14, bright), 10)
        << "1234 customers in white";
}

TEST_F(ReportHubGlTest, TheGraphDrawsTheTickedSeries) {
    if (!on_gl) GTEST_SKIP();
    // Income rises from 1000 in slot 100 to 19000 in slot 118 while expenses stay at 4000, so
    // profit runs from -3000 to 15000. The three lines take different courses and none hides
    // another for long.
    for (i32 i = 100; i < 119; ++i) {
        firm->income_history[i] = float(1000 * (i - 99));
        firm->expense_history[i] = 4000.0f;
    }
    // The start is moved back to 1 January two years earlier, so the 19 months filled above all
    // lie after it; the graph covers the time since the start.
    game_clock.start_day = date_info.julian_date(game_clock.year - 2, 1, 1);
    open_report_page(firm, true);
    report_panel.scope = Hub::RESTAURANT;
    report_panel.firm_index = 1;
    report_report_panel.select_tab(ReportReport::GRAPH);
    report_panel.process();
    report_report_panel.process();
    std::vector<u32> px = picture("report_graph");
    const i32 X = Hub::origin_x(), Y = Hub::origin_y();
    EXPECT_TRUE(near(at(px, X + 163, Y + 200), kWell)) << std::hex << at(px, X + 163, Y + 200) << ": the graph's box";
    // `colour` returns a test for one colour. The inner lambda holds the colour by value, so it
    // stays valid after the outer call has returned.
    auto colour = [](u32 c) { return [c](u32 p) { return near(p, c, 24); }; };
    EXPECT_GT(count(px, X + 169, Y + 121, X + 509, Y + 257, colour(0xE00000)), 20) << "income in red";
    EXPECT_GT(count(px, X + 169, Y + 121, X + 509, Y + 257, colour(0x00E000)), 20) << "expenses in green";
    EXPECT_GT(count(px, X + 169, Y + 121, X + 509, Y + 257, colour(0xFFFF66)), 20) << "profit in yellow";
    EXPECT_GT(count(px, X + 100, Y + 121, X + 154, Y + 133, bright), 10) << "the top of the axis";
    EXPECT_GT(count(px, X + 192, Y + 278, X + 260, Y + 290, bright), 10) << "the profit label";
}

TEST_F(ReportHubGlTest, TheCommentsListTheirTextsAndCounts) {
    if (!on_gl) GTEST_SKIP();
    // The comments below use rule 1, so the test stops if the sample rules do not hold it.
    ASSERT_NE(opinion_res.get(1), nullptr) << "the sample rules";
    // The three comments follow the same rule about the same restaurant, so the page must gather
    // them into one line with a count, not list three.
    for (i32 k = 0; k < 3; ++k) {
        Opinion* o = opinion_array.get(opinion_array.add(1, 0, firm->id));
        ASSERT_NE(o, nullptr);
        o->condition = 1;
    }
    open_report_page(firm, true);
    report_panel.scope = Hub::RESTAURANT;
    report_panel.firm_index = 1;
    report_report_panel.select_tab(ReportReport::COMMENTS);
    report_panel.process();
    report_report_panel.process();
    ASSERT_EQ(report_report_panel.comments.count, 1);
    std::vector<u32> px = picture("report_comments");
    const i32 X = Hub::origin_x(), Y = Hub::origin_y();
    // The first comment lies one 16-pixel row below the top of the list at 120.
    const i32 row = Y + 120 + 16;
    EXPECT_TRUE(near(at(px, X + 420, row + 8), kRowDark)) << std::hex << at(px, X + 420, row + 8);
    EXPECT_GT(count(px, X + 96, row + 2, X + 300, row + 14, bright), 15) << "the comment in white";
    EXPECT_GT(count(px, X + 440, row + 2, X + 478, row + 14, dark), 10) << "its count in black beside the stripe";
    EXPECT_TRUE(near(at(px, X + 560, Y + 300), kLight)) << "the light background";
    EXPECT_GT(count(px, X + 85, Y + 347, X + 300, Y + 362, dark), 20) << "the total's label on its strip";
}

TEST_F(ReportHubGlTest, TheSalesTableListsWhatSoldOnItsStripes) {
    if (!on_gl) GTEST_SKIP();
    FoodMenu* m = firm->get_food_menu();
    ASSERT_NE(m, nullptr);
    // The soup is first added to the company's recipes; the index that returns is what the menu
    // takes and what `find_dish` looks for later.
    const i16 soup = i16(recipe_array.add(recipe_res.find_recipe("ONIONSP"), true, 0));
    m->set_dish(soup, 9.5f, FoodMenuDish::ORIGIN_PANEL, "", 0);
    m->set_beverage(i16(beverage_res.find("BEER")), 4.0f);
    // Dishes are counted from 1. The soup sells 40 and any other dish 5, so the menu has one clear
    // best seller, and none is left without sales, price or rating this month.
    for (i32 j = 1; j <= m->dish_count(); ++j) {
        FoodMenuDish* d = m->get_dish(j);
        d->served[119] = i16(j == m->find_dish(soup) ? 40 : 5);
        d->mean_price[119] = 9.5f;
        d->food_rating[119] = 80;
    }
    for (i32 j = 1; j <= m->beverage_count(); ++j) {
        m->get_beverage(j)->served[119] = 25;
        m->get_beverage(j)->mean_price[119] = 4.0f;
    }
    open_report_page(firm, true);
    report_panel.scope = Hub::RESTAURANT;
    report_panel.firm_index = 1;
    report_report_panel.select_tab(ReportReport::SALES);
    report_report_panel.period = ReportReport::THIS_MONTH;
    // The list is built after the sales are written and the period is set; built earlier, it would
    // not hold these figures.
    report_report_panel.build_sales_list();
    report_panel.process();
    report_report_panel.process();
    std::vector<u32> px = picture("report_sales");
    const i32 X = Hub::origin_x(), Y = Hub::origin_y();
    const i32 header = Y + 136, first = header + 16;
    EXPECT_TRUE(near(at(px, X + 420, header + 8), kLight)) << std::hex << at(px, X + 420, header + 8);
    EXPECT_GT(count(px, X + 88, header + 2, X + 200, header + 14, dark), 10) << "the group's name in black";
    EXPECT_TRUE(near(at(px, X + 560, first + 8), kRowDark)) << std::hex << at(px, X + 560, first + 8);
    EXPECT_GT(count(px, X + 88, first + 2, X + 238, first + 14, bright), 15) << "the dish's name in white";
    EXPECT_GT(count(px, X + 336, first + 2, X + 383, first + 14, bright), 5) << "its quantity in white";
    EXPECT_GT(count(px, X + 253, first + 4, X + 330, first + 4, [](u32 c) { return near(c, kStar, 16); }), 20)
        << "80: four stars";
    EXPECT_GT(count(px, X + 88, Y + 114, X + 590, Y + 134, bright), 40) << "the column heads";
    EXPECT_GT(count(px, X + 88, Y + 349, X + 300, Y + 366, dark), 20) << "the total's label on its strip";
    EXPECT_GT(count(px, X + 480, Y + 349, X + 590, Y + 366, dark), 15) << "the page's total profit";
}

// ---- a year in Rome ---------------------------------------------------------------------------------------

TEST_F(ReportAgedGlTest, AYearInRomeOnEveryTab) {
    if (!on_gl) GTEST_SKIP();
    // A year of closed days: last year's books and twelve months of sales.
    // (The record is packed: its figures are copied out before they are compared.)
    const float last_year = firm->last_year_totals[0];
    EXPECT_GT(last_year, 0.0f) << "the year step moved a year of sales back";
    // Slots 107 to 118 are the twelve closed months; slot 119 is the month still running and is
    // left out.
    for (i32 m = 107; m <= 118; ++m) {
        const float sales = firm->category_history[0][m];
        EXPECT_GT(sales, 0.0f) << "sales of month " << m;
    }
    const i32 X = Hub::origin_x(), Y = Hub::origin_y();
    auto star = [](u32 c) { return near(c, kStar, 16); };

    open_report_tab(ReportReport::RATINGS);
    std::vector<u32> px = picture("aged_ratings");
    EXPECT_GT(count(px, X + 326, Y + 158, X + 420, Y + 158, star), 12) << "the food's stars";

    open_report_tab(ReportReport::SALES);
    px = picture("aged_sales");
    // The table shows 12 lines, so a longer list proves that it has to scroll. The test stops
    // otherwise, as the lines sampled below may not exist.
    ASSERT_GT(report_report_panel.sales_slider_lines, 12) << "more lines than the table shows";
    for (i32 line = 1; line < 12; ++line) {
        if (line == 1 || line == 5) {
            const i32 y = Y + 136 + 16 * line;
            EXPECT_GT(count(px, X + 88, y + 2, X + 238, y + 14, bright), 15) << "a dish's name on line " << line;
            EXPECT_GT(count(px, X + 519, y + 2, X + 592, y + 14, bright), 10) << "its profit on line " << line;
        }
    }
    EXPECT_GT(count(px, X + 253, Y + 152 + 4, X + 330, Y + 152 + 4, star), 12) << "the best seller's stars";
    EXPECT_GT(count(px, X + 480, Y + 349, X + 590, Y + 366, dark), 15) << "last year's total profit";

    open_report_tab(ReportReport::STATISTICS);
    px = picture("aged_statistics");
    EXPECT_GT(count(px, X + 88, Y + 114, X + 220, Y + 126, bright), 15) << "the first row's label";
    // This month as a month that lost $21,915 on $44.60 of sales: its
    // margin reads as a loss (in parentheses, held at the 16-bit end), and
    // the layout's dining chairs are the seats. Each figure is as wide as
    // its text: a margin wrapped round into a gain, or no seats, is not.
    firm->history.margin[FINANCE_CURRENT] = (44.60f - 21959.60f) / 44.60f;
    // The helper left the period on last year, so it is changed here and the page processed again
    // before the new picture is taken.
    report_report_panel.period = ReportReport::THIS_MONTH;
    report_report_panel.process();
    px = picture("aged_statistics_loss");
    // The expected number of seats is counted from the layout itself: floors and their item lists
    // are counted from 1, and a missing floor or item is passed over.
    i32 chairs = 0;
    for (i32 s = 1; s <= firm->floor_count(); ++s)
        for (i32 i = 1; firm->get_floor(s) && i <= firm->get_floor(s)->all_items.count; ++i)
            if (Item* item = item_array.get(id_list_at(firm->get_floor(s)->all_items, i)))
                chairs += item->as_dining_chair() != nullptr;
    // Without a chair the seats row would have nothing to prove.
    ASSERT_GT(chairs, 0);
    // The figure's width on statistics row `row`: from its first bright
    // column to its right edge.
    auto figure_width = [&](i32 row) {
        // Columns are tried from X + 300 rightwards over 13 lines of pixels. If the first bright
        // column is X + 540, the width is 584 - 540 + 1 = 45. This holds because the figures end
        // at X + 584 and the labels stay left of X + 300. An empty row gives 0.
        const i32 y = Y + 112 + 16 * row + 2;
        for (i32 x = X + 300; x <= X + 584; ++x)
            if (count(px, x, y, x, y + 12, bright) > 0) return X + 584 - x + 1;
        return 0;
    };
    // The expected text is measured in the font the figures are drawn in, so the widths compare
    // directly.
    auto text_width = [](const char* text) { return font_verdana_10_bold.text_width(text, -1, 0, 0, 1.0f); };
    // The margin is -21915 / 44.60, about -491.4, or some -49,137 percent. That is below the
    // 16-bit minimum, so the text expected is the one for -32768.
    const std::string margin = misc.format_number(-32768, 3), seats = misc.format_number(chairs, 1);
    constexpr i32 kMarginRow = 7, kSeatsRow = 12, kSlack = 3;
    EXPECT_NEAR(figure_width(kMarginRow), text_width(margin.c_str()), kSlack) << margin;
    // The loss in parentheses must be wider than the wrapped gain by more than the slack;
    // otherwise the comparison above could not tell the two apart.
    EXPECT_GT(figure_width(kMarginRow), text_width("16,398%") + kSlack) << "not the wrapped gain";
    EXPECT_NEAR(figure_width(kSeatsRow), text_width(seats.c_str()), kSlack) << seats << " seats";

    open_report_tab(ReportReport::INCOME);
    px = picture("aged_income");
    check_income_statement(px, "last year in the period box");

    open_report_tab(ReportReport::GRAPH);
    px = picture("aged_graph");
    auto colour = [](u32 c) { return [c](u32 p) { return near(p, c, 24); }; };
    // A full year of months draws longer lines than the other graph test, so twice as many
    // coloured pixels are asked for.
    EXPECT_GT(count(px, X + 169, Y + 121, X + 509, Y + 257, colour(0xE00000)), 40) << "a year of income in red";
    EXPECT_GT(count(px, X + 169, Y + 121, X + 509, Y + 257, colour(0x00E000)), 40) << "a year of expenses in green";

    open_report_tab(ReportReport::COMMENTS);
    px = picture("aged_comments");
    // The first comment's row is sampled next, so there must be at least one.
    ASSERT_GT(report_report_panel.comments.count, 0);
    EXPECT_GT(count(px, X + 96, Y + 138, X + 300, Y + 150, bright), 15) << "the first comment in white";
}

TEST_F(ReportAgedGlTest800, AYearInRomesIncomeStatementAt800x600) {
    if (!on_gl) GTEST_SKIP();
    open_report_tab(ReportReport::INCOME);
    // The origin is worked out from the hub's width here, so a change of the width moves the
    // expectation with it.
    EXPECT_EQ(Hub::origin_x(), (800 - Hub::kWidth) / 2);
    check_income_statement(picture("aged_income_800"), "last year in the period box");
}

}  // namespace
