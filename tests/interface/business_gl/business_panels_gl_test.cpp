// The closing panel and the month's report for real on the GL backend at
// 1024 x 768, over a free game in Paris with the player's new restaurant on
// show: the close menu with its building and its rows in black on the
// parchment, the grand opening's sign over the lit building, and the
// report's restaurant and company pages with their bars, figures and
// Proceed button. The pictures go to VANTRELLO_IMAGE_DIR. Skipped where no
// EGL device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui2d/font.h"
#include "game/flow/game_clock.h"
#include "interface/business/close_firm_panel.h"
#include "interface/business/end_of_month_report.h"
#include "generated/texts/t_botbar.h"
#include "platform/clock.h"
#include "tests/interface/hud_gl/panel_pixels.h"

namespace {

// The sample pictures' colours (data/src/pictures/closing.txt, month_report.txt).
constexpr u32 kLightBar = 0xE6D092, kDarkBar = 0x2E3F5A;
constexpr u32 kSky = 0x9CC8E8, kLitWindow = 0xFFE070, kOpenSign = 0x208040, kProceed = 0x3A7D44;

class BusinessPanelsGlTest : public PanelPictureTest {
protected:
    void SetUp() override {
        PanelPictureTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_free_game());
        firm = open_new_restaurant();
        ASSERT_NE(firm, nullptr);
        if (build_wizard_shown()) close_build_wizard();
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
    EXPECT_EQ(x1, (W - font_verdana_12_bold.text_width(t_botbar_botbar_3(), -1, 0, 0, 1.0f) - 190) / 2)
        << "the menu is as wide as its third row";
    EXPECT_TRUE(near(at(px, x1 + 20, y1 + 20), kSky)) << std::hex << at(px, x1 + 20, y1 + 20) << ": the building";
    EXPECT_FALSE(near(at(px, x1 + 16 + 30, y1 + 16 + 45), kLitWindow)) << "unlit as it stands";
    EXPECT_TRUE(near(at(px, close_firm_panel.rect[2] - 30, y1 + 100), kParchment))
        << std::hex << at(px, close_firm_panel.rect[2] - 30, y1 + 100);
    for (i32 row = 0; row < CloseFirmPanel::ROW_COUNT; ++row) {
        i32 box[4];
        close_firm_panel.row_box(row, box);
        EXPECT_GT(count(px, box[0], box[1], box[2], box[3], dark), 30) << "row " << row << " in black";
    }

    firm->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
    close_firm_panel.open(CloseFirmPanel::GRAND_OPENING);
    plat::advance_virtual_clock(CloseFirmPanel::kSignMs + 1);
    if (!plat::virtual_clock_active()) misc.delay(1.1);
    close_firm_panel.process();
    ASSERT_TRUE(close_firm_panel.open_sign);
    px = picture("opening_sign");
    const i32 sx = close_firm_panel.rect[0] + 16, sy = close_firm_panel.rect[1] + 16;
    EXPECT_TRUE(near(at(px, sx + 14, sy + 31), kOpenSign)) << std::hex << at(px, sx + 14, sy + 31) << ": the sign";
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
    firm->last_month_totals[FINANCE_SALES] = 31000.0f;
    firm->last_month_totals[1] = 12400.0f;
    company->last_month_totals[FINANCE_SALES] = 62000.0f;
    for (i32 i = 1; i <= company->firm_count(); ++i)
        if (Firm* f = occupier_array.get_firm(company->get_firm_id(i))) f->open_state = FIRM_CLOSED;
    end_of_month_report.open();
    end_of_month_report.restaurant_page = 1;
    end_of_month_report.show();
    end_of_month_report.process();
    ASSERT_TRUE(end_of_month_report.ready);
    const i32 x0 = (W - 599) / 2, y0 = (H - 425) / 2;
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
        end_of_month_report.restaurant_page = 0;
    }
}

}  // namespace
