// The system menu driven as a player drives it, on the whole sample data
// set: S opens the save page, a double click on "New saved game", a typed
// description and Enter write KQ0000.SAV with its picture; a second program
// opens Load game on the title, picks the save and is back on the same day
// and minute, with saving allowed. During play a load asks first, Delete
// asks and removes, the autosave and its copies are never listed, and the
// L and S keys switch and close the pages.
#include <cstring>
#include <string>

#include "engine/device/texture_directory.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/cityview/city_view.h"
#include "game/state/game_clock.h"
#include "generated/texts/t_gameop.h"
#include "game/res/city_res.h"
#include "game/cityview/base_view.h"
#include "engine/ui2d/actor_list.h"
#include "interface/frontend/sand_box_panel.h"
#include "interface/frontend/system_menu_panel.h"
#include "interface/hud/top_menu_bar.h"
#include "platform/dinput.h"
#include "tests/game/save/title_save_fixture.h"

namespace {

constexpr i32 kEnter = 13;

class SystemMenuTest : public TitleSaveTest {
protected:
    void SetUp() override {
        TitleSaveTest::SetUp();
        if (HasFatalFailure()) return;
        // As the shell does at start: the thumbnails are textures found by name.
        texture_directory.add_folder((home + "SAVE\\").c_str(), true, nullptr, true);
    }
    void TearDown() override {
        game_option_menu.close();
        TitleSaveTest::TearDown();
    }

    void draw_panels(i32 pass) override {
        TitleSaveTest::draw_panels(pass);
        game_option_menu.disp(pass);
    }

    void double_click(const Button2D& b) {
        frame();
        const i32 x = b.draw_rect[0] + 40, y = b.draw_rect[1] + 5;
        input->press(0, x, y, 2);
        game_hooks.view_input(GAME_MODE_CITY);
        input->release(0, x, y);
        game_hooks.view_input(GAME_MODE_CITY);
        input->idle();
    }
    // Enter takes effect on the tick after it is let go.
    void enter() {
        key(kEnter);
        frame();
        game_hooks.view_input(GAME_MODE_CITY);
    }
    void type(const char* text) {
        for (const char* c = text; *c; ++c) key(*c);
    }
    static const Button2D& row_button(i32 n) { return *game_option_menu.row(n)->button; }
    static std::string row_label(i32 n) {
        const SaveListRow* r = game_option_menu.row(n);
        if (r->kind == SaveListRow::NEW_SAVE) return t_gameop_gmoptiin_32();
        return game_file_array.get(r->save_index)->description;
    }

    // As a program that ends and starts again on the same folder: the game
    // released and built anew, the title shown, nothing remembered in memory.
    void restart_program() {
        game_option_menu.close();
        sys.set_game_mode(GAME_MODE_NONE, false);
        game.clear_world();
        game.release_resources();
        game.deinit();
        game.game_type = game.scenario_number = 0;
        game.init();
        game.load_resources();
        load_progress.end();
        game.new_game();
        sys.set_game_mode(GAME_MODE_CITY, true);
        main_menu.show();
    }

    // Campaign 2 on its second day at 12:05, saved from the S key's page
    // under `description` as KQ0000.SAV.
    void save_campaign_with_s(const char* description) {
        ASSERT_NO_FATAL_FAILURE(start_campaign_2());
        game_clock.next_day();
        game_clock.next_day();
        game_clock.minute = 725.0f;
        key('S');
        ASSERT_TRUE(game_option_menu.open);
        ASSERT_EQ(game_option_menu.page, SystemMenuPanel::SAVE_PAGE);
        ASSERT_GE(game_option_menu.row_count(), 1);
        EXPECT_EQ(game_option_menu.row(1)->kind, SaveListRow::NEW_SAVE);
        double_click(row_button(1));
        ASSERT_TRUE(game_option_menu.name_box.is_shown());
        EXPECT_STREQ(game_option_menu.name_box.prompt, t_gameop_gmoptiin_30());
        type(description);
        enter();
    }
};

TEST_F(SystemMenuTest, SavedWithSAndLoadedFromTheTitleOfTheNextProgram) {
    ASSERT_NO_FATAL_FAILURE(save_campaign_with_s("Before lunch"));
    const i32 day = game_clock.day;
    EXPECT_FALSE(game_option_menu.open);
    const std::string save = bytes_of("SAVE\\KQ0000.SAV");
    ASSERT_FALSE(save.empty()) << game_file_array.last_error;
    const std::string picture = bytes_of("SAVE\\KQ0000.BMP");
    ASSERT_GE(picture.size(), 26u);
    EXPECT_EQ(u8(picture[18]) | u8(picture[19]) << 8, SAVE_THUMBNAIL_SIZE);
    EXPECT_EQ(u8(picture[22]) | u8(picture[23]) << 8, SAVE_THUMBNAIL_SIZE);

    // Opened again, the page lists the new save under the new-save row,
    // chosen by nothing.
    key('S');
    ASSERT_EQ(game_option_menu.row_count(), 2);
    EXPECT_EQ(row_label(2), "Before lunch");
    EXPECT_EQ(game_option_menu.selected_row, -1);

    ASSERT_NO_FATAL_FAILURE(restart_program());
    EXPECT_EQ(option_menu.save_enabled, 0);
    EXPECT_EQ(game.game_type, 0);
    click_title(MainMenu::LOAD);
    ASSERT_TRUE(game_option_menu.open);
    EXPECT_EQ(game_option_menu.page, SystemMenuPanel::LOAD_PAGE);
    // Centred over the title menu, which stays.
    EXPECT_EQ(game_option_menu.x1, (1024 - SystemMenuPanel::kWidth) / 2);
    EXPECT_TRUE(main_menu.visible);
    ASSERT_EQ(game_option_menu.row_count(), 1);

    // One click shows the save; a second, double, loads it at once.
    click(row_button(1));
    ASSERT_EQ(game_option_menu.selected_row, 1);
    ASSERT_NE(game_option_menu.selected_save(), nullptr);
    EXPECT_STREQ(game_option_menu.selected_save()->description, "Before lunch");
    EXPECT_TRUE(game_option_menu.delete_button.visible);
    EXPECT_NE(game_option_menu.thumbnail_texture, nullptr);
    double_click(row_button(1));
    EXPECT_FALSE(game_option_menu.open);
    EXPECT_FALSE(main_menu.visible);
    EXPECT_EQ(game.game_type, 2);
    EXPECT_EQ(game_clock.day, day);
    EXPECT_FLOAT_EQ(game_clock.minute, 725.0f);
    EXPECT_EQ(sys.game_mode, GAME_MODE_CITY);
    EXPECT_EQ(game.world_ready, 1);

    // The loaded game may be saved: Ctrl+S writes the quick save.
    EXPECT_EQ(option_menu.save_enabled, 1);
    ctrl_key(DIK_S);
    EXPECT_FALSE(bytes_of("SAVE\\QUICKSAV.SAV").empty()) << game_file_array.last_error;
}

// The menu stops a running game while it is shown and lets it go on when it
// closes; a game the player had stopped stays stopped, or a save made after
// a load would find the loaded world already moved on.
TEST_F(SystemMenuTest, OnlyAGameTheMenuStoppedGoesOnWhenItCloses) {
    ASSERT_NO_FATAL_FAILURE(start_campaign_2());
    for (const bool running : {true, false}) {
        if (running)
            sys.resume();
        else
            sys.pause();
        ASSERT_EQ(sys.running, running ? 1 : 0);
        key('S');
        ASSERT_TRUE(game_option_menu.open);
        EXPECT_EQ(sys.running, 0) << "stopped while the menu is shown";
        key('S');
        ASSERT_FALSE(game_option_menu.open);
        EXPECT_EQ(sys.running, running ? 1 : 0) << (running ? "the running game goes on" : "the stopped game stays so");
    }
}

TEST_F(SystemMenuTest, OverwritingKeepsTheNameAndCancellingKeepsTheChoice) {
    ASSERT_NO_FATAL_FAILURE(save_campaign_with_s("Before lunch"));
    key('S');
    ASSERT_EQ(game_option_menu.row_count(), 2);
    double_click(row_button(2));
    ASSERT_TRUE(game_option_menu.name_box.is_shown());
    // The old description stands in the box with the caret after it.
    EXPECT_STREQ(game_option_menu.name_box.field.text, "Before lunch");
    EXPECT_EQ(game_option_menu.name_box.field.caret, std::strlen("Before lunch"));
    click(game_option_menu.name_box.cancel_button);
    EXPECT_FALSE(game_option_menu.name_box.is_shown());
    EXPECT_TRUE(game_option_menu.open);
    EXPECT_EQ(game_option_menu.selected_row, 2);

    double_click(row_button(2));
    type(", again");
    enter();
    EXPECT_FALSE(game_option_menu.open);
    game_file_array.scan(".\\", true);
    ASSERT_EQ(game_file_array.count(), 1);
    EXPECT_STREQ(game_file_array.get(1)->name, "SAVE\\KQ0000.SAV");
    EXPECT_STREQ(game_file_array.get(1)->description, "Before lunch, again");

    // OK on the save page without a choice takes the new-save row: it asks
    // for the description and writes a second save, the first kept.
    key('S');
    ASSERT_EQ(game_option_menu.selected_row, -1);
    click(game_option_menu.ok_button);
    ASSERT_TRUE(game_option_menu.name_box.is_shown()) << "OK asks what to call the new save";
    EXPECT_EQ(game_option_menu.selected_row, 1);
    type("After lunch");
    enter();
    EXPECT_FALSE(game_option_menu.open);
    game_file_array.scan(".\\", true);
    ASSERT_EQ(game_file_array.count(), 2);
    EXPECT_STREQ(game_file_array.find("SAVE\\KQ0001.SAV")->description, "After lunch");
    EXPECT_STREQ(game_file_array.find("SAVE\\KQ0000.SAV")->description, "Before lunch, again");
}

TEST_F(SystemMenuTest, DuringPlayALoadAsksFirstAndDeleteRemovesTheSave) {
    ASSERT_NO_FATAL_FAILURE(save_campaign_with_s("Before lunch"));
    const i32 day = game_clock.day;
    // The autosave and the autosave copies, in any letter case, stay off the list.
    const std::string save = bytes_of("SAVE\\KQ0000.SAV");
    for (const char* name : {"KQAUTO.SAV", "KQ0000.AUT", "KQ0001.aut"}) {
        FILE* f = std::fopen(path_of((std::string("SAVE\\") + name).c_str()).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(save.data(), 1, save.size(), f);
        std::fclose(f);
    }
    game_file_array.scan(".\\", true);
    ASSERT_EQ(game_file_array.count(), 4);
    game_clock.next_day();

    // S opens the save page, S again closes it, L opens the load page and
    // S switches to the save page.
    key('S');
    EXPECT_TRUE(game_option_menu.open);
    key('s');
    EXPECT_FALSE(game_option_menu.open);
    key('L');
    ASSERT_TRUE(game_option_menu.open);
    EXPECT_EQ(game_option_menu.page, SystemMenuPanel::LOAD_PAGE);
    EXPECT_EQ(game_option_menu.x1, SystemMenuPanel::kCornerX);
    key('S');
    EXPECT_TRUE(game_option_menu.open);
    EXPECT_EQ(game_option_menu.page, SystemMenuPanel::SAVE_PAGE);
    key('L');
    ASSERT_EQ(game_option_menu.page, SystemMenuPanel::LOAD_PAGE);
    ASSERT_EQ(game_option_menu.row_count(), 1);

    // A double click in play asks first; Cancel keeps the game.
    double_click(row_button(1));
    ASSERT_TRUE(game_option_menu.confirm_popup.is_shown());
    EXPECT_STREQ(game_option_menu.confirm_popup.text, t_gameop_gmoptiin_33());
    click(game_option_menu.confirm_popup.cancel_button);
    EXPECT_EQ(game_clock.day, day + 1);
    EXPECT_TRUE(game_option_menu.open);
    // OK with the row chosen asks again, and OK loads.
    click(game_option_menu.ok_button);
    ASSERT_TRUE(game_option_menu.confirm_popup.is_shown());
    click(game_option_menu.confirm_popup.ok_button);
    EXPECT_EQ(game_clock.day, day);
    EXPECT_FLOAT_EQ(game_clock.minute, 725.0f);
    EXPECT_FALSE(game_option_menu.open);

    // Delete asks with its own question and takes the save and its picture.
    key('L');
    click(row_button(1));
    click(game_option_menu.delete_button);
    ASSERT_TRUE(game_option_menu.confirm_popup.is_shown());
    EXPECT_STREQ(game_option_menu.confirm_popup.text, t_gameop_gmoptiin_31());
    click(game_option_menu.confirm_popup.ok_button);
    EXPECT_TRUE(bytes_of("SAVE\\KQ0000.SAV").empty());
    EXPECT_TRUE(bytes_of("SAVE\\KQ0000.BMP").empty());
    EXPECT_EQ(game_option_menu.row_count(), 0);
    EXPECT_FALSE(bytes_of("SAVE\\KQAUTO.SAV").empty());
    EXPECT_FALSE(game_option_menu.delete_button.visible);
}

}  // namespace

// What the top bar shows of a game: its cash figure, its city and the
// restaurant on show, and whether it is drawn at all.
struct TopBarFigures {
    u8 shown;
    std::string cash;
    i16 city;
    std::string restaurant;
};

TopBarFigures top_bar_figures() {
    TopBarFigures f{top_menu_bar.shown, TopMenuBar::cash_text(), city_view.city_index, ""};
    if (const Firm* firm = city_view.current_firm()) f.restaurant = firm->get_name();
    return f;
}

TEST_F(SystemMenuTest, ALoadKeepsTheTopBarWithTheSavedFigures) {
    ASSERT_NO_FATAL_FAILURE(save_campaign_with_s("Before lunch"));
    // The campaign's first restaurant on show when there is one.
    top_menu_bar.next_restaurant();
    const TopBarFigures saved_bar = top_bar_figures();
    ASSERT_EQ(saved_bar.shown, 1);
    // Saved again with the restaurant on show, then the cash spent.
    key('S');
    double_click(row_button(2));
    enter();
    ASSERT_FALSE(game_option_menu.open);
    group_array.get(1)->cash -= 1000.0f;

    for (const char* route : {"load page", "quick load"}) {
        SCOPED_TRACE(route);
        if (std::strcmp(route, "quick load") == 0) {
            ctrl_key(DIK_S);
            group_array.get(1)->cash -= 1000.0f;
            const TopBarFigures quick = top_bar_figures();
            ctrl_key(DIK_L);
            const TopBarFigures loaded = top_bar_figures();
            EXPECT_EQ(loaded.shown, 1);
            EXPECT_EQ(loaded.cash, std::string(TopMenuBar::cash_text()));
            EXPECT_NE(loaded.cash, quick.cash) << "the cash of the quick save, not of the game after it";
            EXPECT_EQ(loaded.city, quick.city);
            EXPECT_EQ(loaded.restaurant, quick.restaurant);
            continue;
        }
        key('L');
        double_click(row_button(1));
        ASSERT_TRUE(game_option_menu.confirm_popup.is_shown());
        click(game_option_menu.confirm_popup.ok_button);
        const TopBarFigures loaded = top_bar_figures();
        EXPECT_EQ(loaded.shown, 1) << "the bar stays on show";
        EXPECT_EQ(loaded.cash, saved_bar.cash);
        EXPECT_EQ(loaded.city, saved_bar.city);
        EXPECT_EQ(loaded.restaurant, saved_bar.restaurant);
        // The bar's rows are built again for the loaded world when drawn.
        frame();
        EXPECT_EQ(top_menu_bar.city_button_count, city_array.count());
    }
}

// What a city holds and shows: its buildings (restaurants among them),
// decors and the actors drawn for them.
struct CityContents {
    i32 buildings, firms, decors, actors;
    bool operator==(const CityContents&) const = default;
};

CityContents contents_of_city() {
    CityContents c{};
    if (const City* city = city_view.current_city()) {
        c.buildings = city->list_count(City::BUILDINGS);
        c.firms = city->list_count(City::FIRMS);
        c.decors = city->list_count(City::DECORS);
    }
    for (i32 n = 1; BaseView::actors && n <= BaseView::actors->count(); ++n)
        c.actors += BaseView::actors->get(n) != nullptr;
    return c;
}

// A sandbox game in Rome, quick saved and quick loaded: the street keeps
// every building beside the restaurant, and the top bar names the same
// restaurant and city with the same cash.
TEST_F(SystemMenuTest, ARomeSandboxGameComesBackWholeFromTheQuickSave) {
    click_title(MainMenu::SANDBOX);
    ASSERT_TRUE(sand_box_panel.visible);
    click(sand_box_panel.cuisine_buttons[2]);  // Italian, whose restaurants stand in Rome
    click(sand_box_panel.next_page_button);
    SandBoxPanel& p = sand_box_panel;
    for (i32 i = 1; i <= p.city_buttons.count; ++i)
        p.row(p.city_buttons, i)->button->down =
            u8(std::strcmp(city_res.get(p.row(p.city_buttons, i)->value)->name, "Rome") == 0);
    click(sand_box_panel.play_button);
    ASSERT_EQ(sys.game_mode, GAME_MODE_CITY);
    // A drawn tick builds the street's actors.
    game_hooks.draw_view(GAME_MODE_CITY);
    const TopBarFigures saved_bar = top_bar_figures();
    ASSERT_FALSE(saved_bar.restaurant.empty());
    const CityContents saved = contents_of_city();
    ASSERT_GT(saved.buildings, 1);
    ctrl_key(DIK_S);
    ASSERT_FALSE(bytes_of("SAVE\\QUICKSAV.SAV").empty()) << game_file_array.last_error;
    group_array.get(1)->cash -= 1000.0f;
    ctrl_key(DIK_L);
    game_hooks.draw_view(GAME_MODE_CITY);
    const CityContents loaded = contents_of_city();
    EXPECT_EQ(loaded.buildings, saved.buildings);
    EXPECT_EQ(loaded.firms, saved.firms);
    EXPECT_EQ(loaded.decors, saved.decors);
    EXPECT_EQ(loaded.actors, saved.actors);
    const TopBarFigures loaded_bar = top_bar_figures();
    EXPECT_EQ(loaded_bar.shown, 1);
    EXPECT_EQ(loaded_bar.cash, saved_bar.cash);
    EXPECT_EQ(loaded_bar.city, saved_bar.city);
    EXPECT_EQ(loaded_bar.restaurant, saved_bar.restaurant);
}
