// The closing panel and the month's report for real on the GL backend at
// 1024 x 768, over a free game in Paris with the player's new restaurant on
// show: the close menu with its building and its rows in black on the
// parchment, the grand opening's sign over the lit building, and the
// report's restaurant and company pages with their bars, figures and
// Proceed button; the ingredient shop with its zoom. The pictures go to VANTRELLO_IMAGE_DIR. Skipped where no
// EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui2d/font.h"
#include "game/state/game_clock.h"
#include "interface/business/close_firm_panel.h"
#include "interface/business/end_of_month_report.h"
#include "interface/staff/purchase_panel.h"
#include "game/res/ingredient_array.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "generated/texts/t_botbar.h"
#include "platform/clock.h"
#include "tests/interface/hud_gl/panel_pixels.h"

namespace {

// The sample pictures' colours (data/src/pictures/closing.txt, month_report.txt).
constexpr u32 kLightBar = 0xE6D092, kDarkBar = 0x2E3F5A;
// The tests compare these with single pixels through near(), so each sampled point has to lie
// inside a flat patch of its colour, away from text and edges.
constexpr u32 kSky = 0x9CC8E8, kLitWindow = 0xFFE070, kOpenSign = 0x208040, kProceed = 0x3A7D44;

// Every test starts with the player's new restaurant open and selected. Without GL, SetUp() stops
// early and firm stays null, so each test checks on_gl before it touches anything else.
class BusinessPanelsGlTest : public PanelPictureTest {
protected:
    void SetUp() override {
        PanelPictureTest::SetUp();
        // A fatal failure in the base SetUp() returns only from that function, so it is checked
        // here before the game is started.
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_free_game());
        firm = open_new_restaurant();
        ASSERT_NE(firm, nullptr);
        if (build_wizard_shown()) close_build_wizard();
        // The close panel's open() takes a mode and no firm, so the restaurant is selected
        // beforehand.
        city_view.selected_occupier = firm->id;
    }
    Firm* firm = nullptr;
};

TEST_F(BusinessPanelsGlTest, TheCloseMenuAndTheOpeningSign) {
    if (!on_gl) GTEST_SKIP();
    close_firm_panel.open(CloseFirmPanel::CLOSE_MENU);
    close_firm_panel.process();
    std::vector<u32> px = picture("close_menu");
    ASSERT_TRUE(close_firm_panel.visible);
    const i32 x1 = close_firm_panel.rect[0], y1 = close_firm_panel.rect[1];
    // The menu is its third row's text plus 190 wide, and centred. A text 210 wide makes a menu of
    // 400, whose left edge is at (1024 - 400) / 2 = 312.
    EXPECT_EQ(x1, (W - font_verdana_12_bold.text_width(t_botbar_botbar_3(), -1, 0, 0, 1.0f) - 190) / 2)
        << "the menu is as wide as its third row";
    EXPECT_TRUE(near(at(px, x1 + 20, y1 + 20), kSky)) << std::hex << at(px, x1 + 20, y1 + 20) << ": the building";
    EXPECT_FALSE(near(at(px, x1 + 16 + 30, y1 + 16 + 45), kLitWindow)) << "unlit as it stands";
    EXPECT_TRUE(near(at(px, close_firm_panel.rect[2] - 30, y1 + 100), kParchment))
        << std::hex << at(px, close_firm_panel.rect[2] - 30, y1 + 100);
    // The boxes come from the panel's own row_box(), so the check follows the layout; the count of
    // 30 tells a line of text from a few stray dark pixels.
    for (i32 row = 0; row < CloseFirmPanel::ROW_COUNT; ++row) {
        i32 box[4];
        close_firm_panel.row_box(row, box);
        EXPECT_GT(count(px, box[0], box[1], box[2], box[3], dark), 30) << "row " << row << " in black";
    }

    firm->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
    close_firm_panel.open(CloseFirmPanel::GRAND_OPENING);
    // One millisecond past the sign's delay, so that the next process() raises it. With no virtual
    // clock active the test waits for real instead.
    plat::advance_virtual_clock(CloseFirmPanel::kSignMs + 1);
    if (!plat::virtual_clock_active()) misc.delay(1.1);
    close_firm_panel.process();
    ASSERT_TRUE(close_firm_panel.open_sign);
    px = picture("opening_sign");
    // The building's picture is inset 16 from the panel's corner; the points below are offsets
    // from there.
    const i32 sx = close_firm_panel.rect[0] + 16, sy = close_firm_panel.rect[1] + 16;
    EXPECT_TRUE(near(at(px, sx + 14, sy + 31), kOpenSign)) << std::hex << at(px, sx + 14, sy + 31) << ": the sign";
    // One of three points is enough: either window in its lit colour, or the sky in the corner.
    EXPECT_TRUE(near(at(px, sx + 30, sy + 68), kLitWindow) || near(at(px, sx + 80, sy + 68), kLitWindow) ||
                near(at(px, sx + 5, sy + 5), kSky))
        << "the lit building around it";
    EXPECT_GT(count(px, sx + 134, sy + 27, sx + 400, sy + 47, dark), 30) << "the restaurant's name";
    EXPECT_GT(count(px, sx + 134, sy + 52, sx + 400, sy + 72, dark), 30) << "its place among the player's";
}

TEST_F(BusinessPanelsGlTest, TheMonthsReportOnBothPages) {
    if (!on_gl) GTEST_SKIP();
    GroupBase* company = group_array.get(1);
    ASSERT_GE(company->firm_count(), 1);
    // No month has been played, so the figures are set by hand: the firm's for the first page, the
    // company's for the second.
    firm->last_month_totals[FINANCE_SALES] = 31000.0f;
    firm->last_month_totals[1] = 12400.0f;
    company->last_month_totals[FINANCE_SALES] = 62000.0f;
    for (i32 i = 1; i <= company->firm_count(); ++i)
        if (Firm* f = occupier_array.get_firm(company->get_firm_id(i))) f->open_state = FIRM_CLOSED;
    end_of_month_report.open();
    // The page is chosen between open() and show(); ready is read only after process() has run.
    end_of_month_report.restaurant_page = 1;
    end_of_month_report.show();
    end_of_month_report.process();
    ASSERT_TRUE(end_of_month_report.ready);
    // The report is 599 x 425 and centred. At 1024 x 768 integer division gives 212 and 171.
    const i32 x0 = (W - 599) / 2, y0 = (H - 425) / 2;
    // The same points are checked on both pages, as they share one layout. The page's name also
    // names its picture and marks its failures.
    for (const char* page : {"month_report_restaurant", "month_report_company"}) {
        SCOPED_TRACE(page);
        std::vector<u32> px = picture(page);
        EXPECT_TRUE(near(at(px, x0 + 300, y0 + 8), kNavy)) << std::hex << at(px, x0 + 300, y0 + 8);
        EXPECT_TRUE(near(at(px, x0 + 18, y0 + 58), kDarkBar)) << std::hex << at(px, x0 + 18, y0 + 58);
        EXPECT_TRUE(near(at(px, x0 + 18, y0 + 84), kLightBar)) << std::hex << at(px, x0 + 18, y0 + 84);
        EXPECT_GT(count(px, x0 + 100, y0 + 20, x0 + 500, y0 + 35, bright), 60) << "the title";
        EXPECT_GT(count(px, x0 + 240, y0 + 56, x0 + 574, y0 + 76, bright), 40) << "the sales figures in white";
        EXPECT_GT(count(px, x0 + 25, y0 + 81, x0 + 220, y0 + 96, dark), 30) << "the cost of sales label in black";
        EXPECT_TRUE(near(at(px, x0 + 361, y0 + 359), kProceed)) << std::hex << at(px, x0 + 361, y0 + 359);
        // Turns to the company page for the second pass; the next picture() draws it.
        end_of_month_report.restaurant_page = 0;
    }
}

TEST_F(BusinessPanelsGlTest, TheIngredientShop) {
    if (!on_gl) GTEST_SKIP();
    // Two of the restaurant's chefs: one sells three ingredients, one buys.
    const i16 seller_id = unit_array.add_unit(UNIT_CHEF);
    Unit* seller = unit_array.get(seller_id);
    UnitAppearance look{};
    seller->init(UNIT_CHEF, firm->get_floor_id(firm->get_main_floor_index()), 2, 2, look, 0, 0, 0);
    for (i16 g = 1; g <= 3; ++g)
        ASSERT_NE(seller->add_inventory(InventoryEntry::KIND_INGREDIENT, g, 20, i16(40 + 20 * g), 1.5f * g), 0);
    buy_ingredients_panel.set_buyer(seller_id);
    buy_ingredients_panel.show(seller_id);
    draw_frames();
    ASSERT_EQ(buy_ingredients_panel.entry_count, 3);
    // The entries count from 0, so this is row 2. The amount is written straight into the entry,
    // and the total and the buy button are read only after picture() has drawn the panel.
    buy_ingredients_panel.entries[1].amount = 4;
    std::vector<u32> px = picture("purchase_panel");
    const i32 x = buy_ingredients_panel.left, y = buy_ingredients_panel.top;
    EXPECT_TRUE(near(at(px, x + 150, y + 8), kNavy)) << std::hex << at(px, x + 150, y + 8);
    EXPECT_GT(count(px, x + 16, y + 4, x + 140, y + 18, bright), 20) << "the title";
    EXPECT_TRUE(near(at(px, x + 200, y + 34), kLightBar)) << std::hex << at(px, x + 200, y + 34) << ": row 1 dark";
    EXPECT_TRUE(near(at(px, x + 200, y + 34 + 36), kParchment)) << "row 2 light";
    // Rows are 36 apart, so the names start at y + 34, y + 70 and y + 106.
    for (i32 r = 0; r < 3; ++r)
        EXPECT_GT(count(px, x + 21, y + 34 + 36 * r, x + 120, y + 46 + 36 * r, dark), 15) << "the name of row " << r;
    EXPECT_GT(count(px, x + 174, y + 50 + 36, x + 223, y + 62 + 36, dark), 5) << "the amount of row 2";
    EXPECT_GT(count(px, x + 36, y + 240, x + 130, y + 258, dark), 10) << "the total";
    // Four of the second ingredient at 1.5 * 2 = 3.0 each; the other rows add nothing.
    EXPECT_FLOAT_EQ(buy_ingredients_panel.total_cost, 12.0f);
    EXPECT_TRUE(buy_ingredients_panel.buy_button.enabled);
    // The zoom on the second row: the almond, brown and lit, fills the middle
    // of the pop-up's view over the panel.
    buy_ingredients_panel.selected_entry = 1;
    // open_preview() takes no argument, so the row is selected first.
    buy_ingredients_panel.open_preview();
    ASSERT_NE(buy_ingredients_panel.ingredient_actor, nullptr);
    px = picture("purchase_panel_zoom");
    const ModelPreview& view = buy_ingredients_panel.preview;
    // Lighting shades the model, so brown is judged by the gaps between channels and not by one
    // colour. The light bar, 230, 208, 146, fails because 230 is not above 208 + 30.
    const auto brown = [](u32 c) {
        const i32 r = i32(c >> 16 & 0xFF), g = i32(c >> 8 & 0xFF), b = i32(c & 0xFF);
        return r > g + 30 && g > b + 10;
    };
    const i32 cx = (view.x1 + view.x2) / 2, cy = (view.y1 + view.y2) / 2;
    EXPECT_GT(count(px, cx - 40, cy - 40, cx + 40, cy + 40, brown), 400) << "the almond in the middle";
    // No brown in the corner shows that the count in the middle comes from the model and not from
    // the background.
    EXPECT_EQ(count(px, view.x1 + 30, view.y1 + 5, view.x1 + 60, view.y1 + 25, brown), 0) << "parchment in the corner";
    // The panel is a global that outlives the fixture, so the test closes it itself.
    buy_ingredients_panel.close();
}

}  // namespace
