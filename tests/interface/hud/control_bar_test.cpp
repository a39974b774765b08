// The control bar over the one-restaurant game: which of Open, Close and
// Reopen it offers by the restaurant's open switch, the campaign locks, the
// wall buttons, and the restaurant list opened from inside a restaurant on
// that restaurant's row; buttons are found and pressed by their help codes.
#include <gtest/gtest.h>

#include <cstring>

#include <initializer_list>
#include <string>

#include "game/business/firm.h"
#include "game/city/city.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/tutorial/tutorial.h"
#include "interface/frontend/option_menu.h"
#include "interface/hud/control_bar.h"
#include "tests/support/one_restaurant.h"
#include "tests/support/panel_driver.h"

namespace {

using B = ControlBar::ButtonId;

class ControlBarTest : public OneRestaurantDrivenTest {
protected:
    void TearDown() override {
        game.tutorial_lesson = 0;
        OneRestaurantDrivenTest::TearDown();
    }
    static bool enabled(B id) { return bot_menu_bar.buttons[id].enabled != 0; }
};

// The date and time are kept formatted between frames: each move of the
// game clock (a minute, a day, a month, a year) shows at the next frame.
TEST_F(ControlBarTest, TheClockShowsEachMoveOfTheGameClock) {
    struct Row {
        i32 month, day, year;
        float minute;
    };
    std::string last_date, last_time;
    for (const Row& row : {Row{1, 5, 2002, 750.0f}, Row{1, 5, 2002, 751.5f}, Row{1, 6, 2002, 751.5f},
                           Row{2, 6, 2002, 751.5f}, Row{2, 6, 2003, 751.5f}, Row{2, 6, 2003, 1439.0f}}) {
        game_clock.month = row.month;
        game_clock.month_day = row.day;
        game_clock.year = row.year;
        game_clock.minute = row.minute;
        driver->frame();
        char date[48], time[32];
        ControlBar::date_text(date, sizeof date, row.month, row.day, row.year);
        ControlBar::time_text(time, sizeof time, row.minute);
        EXPECT_NE(driver->log.drew_text(date), nullptr) << date << "\n" << driver->log.describe();
        EXPECT_NE(driver->log.drew_text(time), nullptr) << time << "\n" << driver->log.describe();
        EXPECT_TRUE(date != last_date || time != last_time) << "each row moves the clock";
        last_date = date;
        last_time = time;
    }
}

// The bar's background is put again from the last frame's while the screen,
// the spacing and the pictures stay: a new spacing moves the clock's
// background at the next frame, and the next after it (put again) too.
TEST_F(ControlBarTest, TheKeptBackgroundFollowsTheSpacing) {
    const float spacing = bot_menu_bar.spacing;
    for (float s : {spacing, spacing + 3.0f, spacing + 3.0f, spacing}) {
        bot_menu_bar.spacing = s;
        for (i32 frame = 0; frame < 2; ++frame) {
            driver->log.clear();
            driver->frame();
            const PanelDrawLog::Entry* clock = driver->log.drew_picture(bot_menu_bar.pictures, "bgcenter");
            ASSERT_NE(clock, nullptr) << driver->log.describe();
            EXPECT_EQ(clock->left, i32(280.0f + 14.0f * s)) << "spacing " << s << ", frame " << frame;
        }
    }
}

// The bar's buttons are put again from the last frame's while they look as
// they did: each frame draws the face its state and the mouse choose, the
// frame after a change (drawn afresh) and the one after that (put again).
TEST_F(ControlBarTest, TheKeptButtonsShowEachChangeOfTheirState) {
    const Button2D& options = bot_menu_bar.buttons[ControlBar::OPTIONS];
    const i32 over_x = (options.draw_rect[0] + options.draw_rect[2]) / 2;
    const i32 over_y = (options.draw_rect[1] + options.draw_rect[3]) / 2;
    struct Row {
        const char* what;
        bool menu_open, mouse_over;
        const char* face;
    };
    for (const Row& row :
         {Row{"closed", false, false, "OPTION_U"}, Row{"the menu open", true, false, "OPTION_D"},
          Row{"closed again", false, false, "OPTION_U"}, Row{"the mouse over it", false, true, "OPTION_O"},
          Row{"the mouse away", false, false, "OPTION_U"}}) {
        option_menu.visible = row.menu_open;
        if (row.mouse_over)
            input->mouse(over_x, over_y);
        else
            input->mouse(5, 5);
        for (i32 frame = 0; frame < 2; ++frame) {
            driver->log.clear();
            driver->frame();
            const PanelDrawLog::Entry* face = nullptr;
            for (const char* name : {"OPTION_U", "OPTION_D", "OPTION_O"})
                if (const PanelDrawLog::Entry* e =
                        driver->log.drew_picture(options.set, name, options.draw_rect[0], options.draw_rect[1]))
                    face = face ? nullptr : e;
            ASSERT_NE(face, nullptr) << row.what << ", frame " << frame << ": one face of Options\n"
                                     << driver->log.describe();
            EXPECT_EQ(face->name, row.face) << row.what << ", frame " << frame;
            EXPECT_NE(driver->log.button_with_help("BOption"), nullptr) << row.what << ", frame " << frame;
        }
    }
    option_menu.visible = false;
}

TEST_F(ControlBarTest, TheOpenSwitchOffersOnlyCloseOpenOrReopen) {
    struct Row {
        i8 open_switch;
        B offered;
        const char* help;
    };
    for (const Row& row :
         {Row{FIRM_OPEN_FOR_BUSINESS, ControlBar::CLOSE, "BClose"}, Row{FIRM_NEVER_OPENED, ControlBar::OPEN, "BOpen"},
          Row{FIRM_CLOSED_BY_PLAYER, ControlBar::REOPEN, "BReo"}}) {
        SCOPED_TRACE(row.open_switch);
        rome->open_switch = row.open_switch;
        driver->frame();
        for (B id : {ControlBar::OPEN, ControlBar::CLOSE, ControlBar::REOPEN})
            EXPECT_EQ(enabled(id), id == row.offered) << id;
        const PanelDrawLog::Entry* drawn = driver->log.button_with_help(row.help);
        ASSERT_NE(drawn, nullptr) << "the offered button is drawn";
        EXPECT_TRUE(drawn->enabled);
        for (const char* other : {"BClose", "BOpen", "BReo"}) {
            if (std::strcmp(other, row.help) == 0) continue;
            EXPECT_EQ(driver->log.button_with_help(other), nullptr) << other;
        }
    }
    // Open opens the restaurant for business and forgets the event jump.
    rome->open_switch = FIRM_NEVER_OPENED;
    bot_menu_bar.event_jump_pending = 1;
    ASSERT_TRUE(driver->click_help("BOpen"));
    EXPECT_EQ(rome->open_switch, FIRM_OPEN_FOR_BUSINESS);
    EXPECT_EQ(bot_menu_bar.event_jump_pending, 0);
}

TEST_F(ControlBarTest, AdventureNeedsACampaignStageAndTheFirstStagesLockTheBar) {
    driver->frame();
    EXPECT_FALSE(enabled(ControlBar::ADVENTURE)) << "the sandbox is stage 0";
    EXPECT_TRUE(enabled(ControlBar::RESTAURANT_LIST));

    struct Row {
        const char* what;
        BarLockState state;
        std::initializer_list<B> on, off;
    };
    const Row rows[] = {
        {"stage 0: only the first step",
         {.stage = 0, .game_type = 1, .inside = true},
         {ControlBar::RESTAURANT_LIST, ControlBar::RECIPES, ControlBar::REPORTS},
         {}},
        {"a later stage of the first campaign",
         {.stage = 6, .game_type = 1, .inside = true},
         {ControlBar::RESTAURANT_LIST, ControlBar::RECIPES, ControlBar::REPORTS},
         {}},
        {"stage 2, nothing unlocked",
         {.stage = 2, .game_type = 1, .inside = true},
         {ControlBar::ADVENTURE},
         {ControlBar::STAFF, ControlBar::FOOD_MENU, ControlBar::RESTAURANT_LIST, ControlBar::RECIPES,
          ControlBar::REPORTS, ControlBar::CUSTOMERS, ControlBar::BUILD, ControlBar::INTERIOR, ControlBar::OPEN,
          ControlBar::CLOSE, ControlBar::REOPEN, ControlBar::UPGRADE, ControlBar::FLOOR_UP}},
        {"stage 4, features up to 3, a restaurant open",
         {.stage = 4, .game_type = 1, .feature_level = 3, .inside = true, .has_firm = true, .open_switch = 1},
         {ControlBar::OPTIONS, ControlBar::INTERIOR, ControlBar::RECIPES, ControlBar::FOOD_MENU,
          ControlBar::RESTAURANT_LIST, ControlBar::REPORTS, ControlBar::CUSTOMERS, ControlBar::STAFF, ControlBar::CLOSE,
          ControlBar::ADVENTURE},
         {ControlBar::OPEN, ControlBar::REOPEN, ControlBar::UPGRADE, ControlBar::BUILD}},
        {"a lesson running keeps Adventure and the upgrade off",
         {.stage = 4, .game_type = 1, .feature_level = 4, .lesson = 2, .inside = false},
         {ControlBar::RECIPES, ControlBar::REPORTS},
         {ControlBar::ADVENTURE, ControlBar::UPGRADE, ControlBar::INTERIOR}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (Button2D& b : bot_menu_bar.buttons) b.enabled = 1;
        bot_menu_bar.apply_campaign_locks(row.state);
        for (B id : row.on) EXPECT_TRUE(enabled(id)) << id;
        for (B id : row.off) EXPECT_FALSE(enabled(id)) << id;
    }
}

// The locks read the game: how far the script's lessons unlocked the bar is
// the lesson it started last, and a lesson runs only while the runner has
// one, so a quit lesson leaves its unlocks and no lock of a running lesson.
TEST_F(ControlBarTest, TheLocksFollowTheLessonTheScriptStartedLast) {
    game.game_type = 1;
    game.scenario_number = 3;
    ASSERT_TRUE(tutorial.start(2));
    game.tutorial_lesson = 2;
    BarLockState running = ControlBar::lock_state();
    EXPECT_EQ(running.feature_level, 2);
    EXPECT_EQ(running.lesson, 2);
    tutorial.quit_lesson();
    const BarLockState after = ControlBar::lock_state();
    EXPECT_EQ(after.feature_level, 2) << "what the lesson unlocked stays";
    EXPECT_EQ(after.lesson, 0) << "no lesson runs";
    bot_menu_bar.apply_campaign_locks(after);
    EXPECT_TRUE(enabled(ControlBar::RECIPES));
    EXPECT_TRUE(enabled(ControlBar::FOOD_MENU)) << "inside the restaurant";
    EXPECT_TRUE(enabled(ControlBar::ADVENTURE));
    game.game_type = game.scenario_number = 0;
}

TEST_F(ControlBarTest, TheRestaurantListOpensOnTheShownRestaurantsRow) {
    ASSERT_TRUE(driver->click_help("BRest"));
    const RestaurantListOpening& inside = bot_menu_bar.list_opening;
    EXPECT_EQ(inside.view_mode, 1);
    EXPECT_EQ(inside.city_flag, 1);
    EXPECT_EQ(inside.city, rome->city);
    const City* city = city_view.current_city();
    ASSERT_GE(inside.row, 1);
    EXPECT_EQ(city->list_id(City::FIRMS, inside.row), rome->id) << "the row is the shown restaurant's";

    // In the street the list opens on its plain page.
    ASSERT_TRUE(driver->click_help("BRest"));  // up again
    city_view.change_city(rome->city);         // back in the street
    ASSERT_EQ(city_view.current_floor(), nullptr);
    ASSERT_TRUE(driver->click_help("BRest"));
    EXPECT_EQ(bot_menu_bar.list_opening.view_mode, 0);
    EXPECT_EQ(bot_menu_bar.list_opening.row, 0);
}

TEST_F(ControlBarTest, TheWallButtonsSwitchTheShownRestaurantsWalls) {
    ASSERT_EQ(city_view.wall_display, CityView::kDefaultWallDisplay);
    ASSERT_TRUE(driver->click_help("WallOff"));
    EXPECT_EQ(city_view.wall_display, 0);
    driver->frame();
    EXPECT_EQ(driver->log.button_with_help("WallOff"), nullptr) << "one wall button at a time";
    ASSERT_TRUE(driver->click_help("WallTogg"));
    EXPECT_EQ(city_view.wall_display, CityView::kDefaultWallDisplay);
}

}  // namespace
