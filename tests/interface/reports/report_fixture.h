#pragma once
// The report hub and its management page over the business tests'
// restaurants, at 1024 x 768, with the sample pictures' sizes: restaurants
// and franchises of the player are made per test, frames are drawn in the
// three passes and input goes through the page, then the hub, as in the
// city view.
#include <functional>

#include "engine/app/input_device.h"
#include "engine/device/display_mode.h"
#include "engine/ui2d/canvas.h"
#include "game/business/advert_media.h"
#include "game/flow/game.h"
#include "interface/reports/report_management.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/report_report.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/game/business/firm_fixture.h"
#include "tests/interface/hud/sample_pictures.h"
#include "tests/support/panel_driver.h"

class ReportFixture : public FirmFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        city_id = i16(add_test_city(32, 32));
        ASSERT_TRUE(load_sample_pictures(report_panel_res, "REPORT"));
        ASSERT_TRUE(load_sample_pictures(report_management_res, "REPOMANA"));
        ASSERT_TRUE(load_sample_pictures(report_report_res, "REPOREPO"));
        input = new WidgetInput();
        set_display(1024, 768);
        saved_game_type = game.game_type;
        saved_stage = game.scenario_number;
        game.game_type = 0;
        game.scenario_number = 0;
        driver = new panel_test::PanelDriver(
            *input, [] { draw_frame(); },
            [] { report_management_panel.detect(0) || report_report_panel.detect(0) || report_panel.detect(0); });
    }
    void TearDown() override {
        delete driver;
        Frame2D::close(&report_management_panel);
        Frame2D::close(&report_report_panel);
        Frame2D::close(&report_panel);
        advert_media.tick_all();
        game.game_type = saved_game_type;
        game.scenario_number = saved_stage;
        delete input;
        report_panel_res.free();
        report_management_res.free();
        report_report_res.free();
        FirmFixture::TearDown();
    }

    // The display mode, and both panels laid out for it.
    static void set_display(i32 w, i32 h) {
        current_display_mode.width = w;
        current_display_mode.height = h;
        Frame2D::open(&report_panel, 0, 0, ReportPanel::kWidth, ReportPanel::kHeight, 0, 1, 0);
        Frame2D::open(&report_management_panel, 0, 0, ReportPanel::kWidth, ReportPanel::kHeight, 0, 1, 0);
        Frame2D::open(&report_report_panel, 0, 0, ReportPanel::kWidth, ReportPanel::kHeight, 0, 1, 0);
    }
    // One frame of the city view's drawing of the hub: the hub, its page,
    // then the drop-down list over them.
    static void draw_frame() {
        for (i32 pass : {1, 2, 4}) {
            Frame2D::disp(&report_panel, pass);
            Frame2D::disp(&report_management_panel, pass);
            Frame2D::disp(&report_report_panel, pass);
        }
        for (i32 pass : {1, 2, 4}) {
            report_panel.draw_list(pass);
            report_report_panel.disp_period_list(pass);
        }
    }
    // The hub opened on the management page, on `tab`, after one tick.
    void open_management(i16 tab) {
        report_panel.section = ReportPanel::MANAGEMENT;
        report_management_panel.tab = tab;
        open_report_hub();
        tick();
        // Outside a campaign's later stages the hub opens on the goals: the
        // player then chooses the management page.
        if (report_panel.section != ReportPanel::MANAGEMENT) {
            EXPECT_TRUE(driver->click_help("RepoMana"));
        }
        tick();
        driver->frame();
    }
    static void tick() {
        report_panel.process();
        report_management_panel.process();
        report_report_panel.process();
    }

    // `n` restaurants of the player in the test city, four to a row of its cells.
    std::vector<Firm*> add_restaurants(i32 n, i16 owner = kPlayer) {
        std::vector<Firm*> made;
        for (i32 k = 0; k < n; ++k, ++placed) {
            made.push_back(
                add_firm(owner, 1, 1, 600.0f + 800.0f * float(placed % 4), 900.0f + 1000.0f * float(placed / 4)));
            EXPECT_NE(made.back(), nullptr);
        }
        return made;
    }
    // A franchise of `n` new restaurants owned by `owner`; its index.
    i16 add_franchise(i32 n, i16 owner = kPlayer) {
        std::vector<Firm*> members = add_restaurants(n, owner);
        const i16 id = franchise_array.add(members[0]->id, owner);
        for (size_t k = 1; k < members.size(); ++k) members[k]->set_franchise(id);
        return id;
    }

    WidgetInput* input = nullptr;
    panel_test::PanelDriver* driver = nullptr;
    i32 placed = 0;
    i16 saved_game_type = 0, saved_stage = 0;
};
