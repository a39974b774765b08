#pragma once
// The "one restaurant" game every panel test may start from: a sandbox game
// of the Italian cuisine in Rome and Paris, set up from the title menu as a
// player does it, whose Rome restaurant is staffed as the staffed bistro's
// (staffed_bistro.h) and shown inside, with a second restaurant of the
// player's in Paris built through the build wizard's steps and commit.
// Frames draw every panel the game draws, through the panel hooks.
#include <cstring>

#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/firm_sites.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/flow/game_hooks.h"
#include "game/state/panel_hooks.h"
#include "tests/support/city_panel_layers.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/build/build_rt_ip_panel.h"
#include "interface/build/build_rt_rr_panel.h"
#include "interface/frontend/sand_box_panel.h"
#include "interface/hud/control_bar.h"
#include "tests/game/flow/title_game_fixture.h"
#include "tests/support/panel_driver.h"
#include "tests/support/staffed_bistro.h"

class OneRestaurantTest : public TitleGameTest {
protected:
    static constexpr i32 kItalianCuisine = 3;
    // What the Paris restaurant may cost at most: the sandbox's capital is
    // topped up to it first.
    static constexpr float kBuildCash = 600000.0f;

    void SetUp() override {
        TitleGameTest::SetUp();
        if (HasFatalFailure()) return;
        // The fonts, as the application shell builds them: panels' texts.
        init_fonts(font_specs, kFontCount);
        ASSERT_NO_FATAL_FAILURE(start_sandbox());
        ASSERT_NO_FATAL_FAILURE(build_in_paris());
        ASSERT_NO_FATAL_FAILURE(show_inside(rome));
    }

    void TearDown() override {
        for (const FontSpec& spec : font_specs) spec.font->free();
        TitleGameTest::TearDown();
    }

    // Every layer of the city view's panels, as a frame draws them.
    void draw_panels(i32 pass) override { draw_city_panel_layers(pass); }

    // The restaurant's street floor shown inside.
    static void show_inside(Firm* firm) {
        ASSERT_NE(firm, nullptr);
        if (city_view.city_index != firm->city) city_view.change_city(firm->city);
        city_view.show_firm_floor(firm->id, firm->get_main_floor_index());
        ASSERT_EQ(city_view.current_firm(), firm);
        ASSERT_NE(city_view.current_floor(), nullptr);
    }

    Firm* rome = nullptr;
    Firm* paris = nullptr;

private:
    void start_sandbox() {
        click_title(MainMenu::SANDBOX);
        ASSERT_TRUE(sand_box_panel.visible);
        click(sand_box_panel.cuisine_buttons[kItalianCuisine - 1]);
        click(sand_box_panel.next_page_button);
        SandBoxPanel& p = sand_box_panel;
        for (i32 i = 1; i <= p.city_buttons.count; ++i) {
            const char* name = city_res.get(p.row(p.city_buttons, i)->value)->name;
            p.row(p.city_buttons, i)->button->down = u8(!std::strcmp(name, "Rome") || !std::strcmp(name, "Paris"));
        }
        click(p.play_button);
        ASSERT_EQ(sys.game_mode, GAME_MODE_CITY);
        ASSERT_STREQ(city_name(), "Rome") << "the Italian cuisine's home city";
        // The restaurant the player starts in: the first of the three sites.
        rome = first_player_firm(city_view.current_city()->id);
        ASSERT_NE(rome, nullptr);
        const char* why = staffed_bistro::staff(rome);
        ASSERT_EQ(why, nullptr) << why;
    }

    // Build on the control bar, the first plot, the type and the name steps'
    // confirms.
    void build_in_paris() {
        const i32 city = city_array.find_by_name("Paris");
        ASSERT_GT(city, 0);
        city_view.change_city(i16(city));
        GroupBase* player = group_array.player();
        if (player->get_cash() < kBuildCash) player->add_cash(kBuildCash - player->get_cash());
        BuildRtBdPanel& plots = building_resturant_building_detail_panel;
        click(bot_menu_bar.buttons[ControlBar::BUILD]);
        ASSERT_TRUE(plots.visible);
        frame();  // the lists are built by the first draw
        i32 row = -1;
        for (i32 i = 0; i < plots.plot_count && row < 0; ++i) {
            Occupier* o = occupier_array.get_occupier(plots.plot_rows[i].occupier_id);
            if (o && o->as_empty_space()) row = i;
        }
        ASSERT_GE(row, 0) << "Paris has a plot";
        click_wizard(plots.plot_rows[row].button);
        click_wizard(plots.confirm_button);
        ASSERT_TRUE(building_resturant_independent_panel.visible);
        click_wizard(building_resturant_independent_panel.confirm_button);
        ASSERT_TRUE(building_resturant_rename_panel.visible);
        const i32 before = player->firm_count();
        click_wizard(building_resturant_rename_panel.confirm_button);
        ASSERT_FALSE(build_wizard_shown());
        ASSERT_EQ(player->firm_count(), before + 1);
        Occupier* built = occupier_array.get_occupier(player->get_firm_id(player->firm_count()));
        paris = built ? built->as_firm() : nullptr;
        ASSERT_NE(paris, nullptr);
        ASSERT_EQ(paris->city, city);
    }
    // The wizard's buttons lie on the virtual 640 x 480 screen.
    void click_wizard(const Button2D& b) {
        click(wizard_x((b.draw_rect[0] + b.draw_rect[2]) / 2), wizard_y((b.draw_rect[1] + b.draw_rect[3]) / 2));
    }
};

// The one-restaurant game driven as a player drives the city view: the
// driver's clicks and keys reach the view's input, and its frames draw every
// panel.
class OneRestaurantDrivenTest : public OneRestaurantTest {
protected:
    void SetUp() override {
        OneRestaurantTest::SetUp();
        if (HasFatalFailure()) return;
        driver = new panel_test::PanelDriver(
            *input, [this] { frame(); }, [] { game_hooks.view_input(GAME_MODE_CITY); });
    }
    void TearDown() override {
        delete driver;
        driver = nullptr;
        OneRestaurantTest::TearDown();
    }

    panel_test::PanelDriver* driver = nullptr;
};
