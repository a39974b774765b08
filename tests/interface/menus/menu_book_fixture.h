#pragma once
// The food-menu book and the beverage panel on the business tests' French
// restaurant, at 1024 x 768: the restaurant is the one on show, the panels'
// pictures are read from the sample set's sources, and the test's input
// reaches the book and the beverage panel as the city view's pass offers it.
#include <initializer_list>

#include "engine/app/config.h"
#include "engine/device/display_mode.h"
#include "engine/ui2d/popup_window.h"
#include "game/cityview/city_view.h"
#include "interface/menus/beverage_panel.h"
#include "interface/menus/food_menu_panel.h"
#include "platform/clock.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/game/business/restaurant_fixture.h"
#include "tests/interface/hud/sample_pictures.h"

class MenuBookTest : public RestaurantFixture {
protected:
    static constexpr i32 kStarterType = 1, kSoupType = 2;

    void SetUp() override {
        RestaurantFixture::SetUp();
        if (HasFatalFailure()) return;
        plat::use_virtual_clock(true);
        plat::set_virtual_time(100000);
        input = new WidgetInput();
        current_display_mode.width = 1024;
        current_display_mode.height = 768;
        ASSERT_TRUE(load_sample_pictures(food_menu_res, "FOODMENU"));
        ASSERT_TRUE(load_sample_pictures(beverage_panel_res, "BEVERIN"));
        ASSERT_TRUE(load_sample_pictures(popup_win_res, "POPUPWIN"));
        // The backgrounds read again after the firm types, as the game
        // reads them, so that their lists of firm types name real types.
        food_menu_bg_res.free();
        food_menu_bg_res.init();
        // The backgrounds' pictures, which the book would read from the game's set.
        for (i32 i = 1; i <= food_menu_bg_res.count; ++i) {
            FoodMenuBg* bg = food_menu_bg_res.get_record(i);
            ASSERT_TRUE(load_sample_pictures(bg->bitmaps, bg->code)) << bg->code;
        }
        saved_animation = game_config.menu_animation;
        game_config.menu_animation = 0;
        city_view.city_index = city_id;
        city_view.selected_occupier = firm->id;
        book().init();
        Frame2D::open(&beverage_panel, 0, 0, 0, 0, 0, 1, 0);
    }
    void TearDown() override {
        book().close_subpanels();
        book().deinit();
        Frame2D::close(&beverage_panel);
        game_config.menu_animation = saved_animation;
        delete input;
        for (BmpRes* set : {&food_menu_res, &beverage_panel_res, &popup_win_res}) set->free();
        city_view.city_index = 0;
        plat::use_virtual_clock(false);
        RestaurantFixture::TearDown();
    }

    static FoodMenuPanel& book() { return food_menu_interface; }
    // Every dish, beverage and set item off the menu.
    void empty_menu() {
        FoodMenu* m = menu();
        while (m->dish_count()) m->remove_dish(1, true);
        while (m->beverage_count()) m->remove_beverage(1, true);
        m->set1.clear();
        m->set2.clear();
        m->set1.price = m->set2.price = 0.0f;
    }
    // A new company recipe of that definition on the menu at its price.
    i16 add_dish(const char* code) {
        const i16 id = i16(recipe_array.add(recipe_res.find_recipe(code), true, 0));
        menu()->set_dish(id, recipe_array.get(id)->price, FoodMenuDish::ORIGIN_PANEL, "", 0);
        return id;
    }
    static i16 beverage(const char* code) { return i16(beverage_res.find(code)); }
    void open_book() {
        book().open = 1;
        book().load_menu();
        frame();
    }
    // One frame of the book and the beverage panel over it, with the pop-ups.
    static void frame() {
        book().process();
        for (i32 pass : {1, 2, 4}) {
            book().disp(pass);
            Frame2D::disp(&beverage_panel, pass);
            if (book().open) book().delete_popup.disp(u8(pass));
            beverage_panel.disp_popups(pass);
        }
    }
    // The input pass as the city view offers it: the book, then the beverage panel.
    static bool pass() { return book().detect() || Frame2D::detect(&beverage_panel, 0); }
    // A left (or right) click at a point: press and release, each a tick
    // after a drawn frame.
    bool click_at(i32 x, i32 y, i32 button = 0, i32 clicks = 1) {
        frame();
        input->press(button, x, y, clicks);
        bool used = pass();
        frame();
        input->release(button, x, y);
        used = pass() || used;
        input->idle();
        return used;
    }
    bool click(const Button2D& b, i32 button = 0) {
        return click_at((b.draw_rect[0] + b.draw_rect[2]) / 2, (b.draw_rect[1] + b.draw_rect[3]) / 2, button);
    }
    bool click(FoodMenuPanel::ButtonId id, i32 button = 0) {
        frame();
        return click(book().buttons[id], button);
    }
    // A key typed (Enter, Escape or a character) as the tick's event.
    bool key(i32 ch) {
        frame();
        input->key(ch);
        const bool used = pass();
        input->key_up();
        input->idle();
        return used;
    }
    // The entry of the dish list (or beverage list) at that position.
    MenuBookEntry* entry_of(i32 kind, i32 index) {
        for (i32 c = 1; c <= FoodMenuPanel::kCategories; ++c)
            for (i32 i = 1; i <= book().category(c).entries.count; ++i) {
                MenuBookEntry* e = book().entry(c, i);
                if (e->kind == kind && e->index == index) return e;
            }
        return nullptr;
    }
    // Selects a line with a click on its name.
    void select(MenuBookEntry* e) {
        ASSERT_NE(e, nullptr);
        frame();
        click_at(e->left + 100, e->top + 10);
        ASSERT_TRUE(e->selected);
    }

    WidgetInput* input = nullptr;
    u8 saved_animation = 0;
};
