// The tutorial window over the one-restaurant game: Complete on the last
// step (and Enter only then), Minimise and Restore, the arrows near the play
// area's edges and under the option menu, Escape during a lesson; and lesson
// steps of lessons 1 to 3 that finish on what the player did in the game.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/app/sys.h"
#include "engine/device/display_mode.h"
#include "engine/app/config.h"
#include "game/business/firm.h"
#include "game/business/firm_array.h"
#include "game/business/food_menu.h"
#include "game/cityview/city_view.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/name_tables.h"
#include "game/tutorial/tutorial.h"
#include "game/res/staff_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "interface/frontend/option_menu.h"
#include "interface/reports/report_panel.h"
#include "interface/tutorial/tutorial_panel.h"
#include "interface/interior/interior_panel.h"
#include "tests/support/heap_allocations.h"
#include "tests/support/one_restaurant.h"
#include "tests/support/panel_draw_log.h"

namespace {

constexpr i32 kEnter = 13, kEscape = 27;

class TutorialPanelTest : public OneRestaurantTest {
protected:
    void TearDown() override {
        if (option_menu.visible) option_menu.close();
        if (tutorial.lesson) tutorial.quit_lesson();
        OneRestaurantTest::TearDown();
    }
    // Starts lesson n at step `step`, the window shown.
    static void start(i32 lesson, i32 step = 0) {
        ASSERT_TRUE(tutorial.start(lesson));
        tutorial_panel.show();
        for (i32 i = 0; i < step; ++i) tutorial.next_step();
        ASSERT_EQ(tutorial.current_step(), step);
    }

public:
    // One tick: a frame, the key (0 none) through the view's input, the panels' step.
    void tick(i32 ch = 0) {
        frame();
        if (ch) {
            input->key(ch);
            input_device.event_type = InputDevice::KEY_DOWN;
        }
        game_hooks.view_input(GAME_MODE_CITY);
        panels().process();
        if (ch) input->key_up();
        input->idle();
    }

    // A dish on the shown restaurant's menu, as the recipe panel adds one.
    bool add_dish() {
        FoodMenu* menu = rome->get_food_menu();
        const i16 definition = recipe_res.find_recipe(staffed_bistro::kDishCodes[0]);
        if (!menu || !definition) return false;
        const i16 recipe = i16(recipe_array.add(definition, true, 0));
        menu->set_dish(recipe, recipe_array.get(recipe)->price, FoodMenuDish::ORIGIN_PANEL, "", 0);
        return menu->dish_count() == 1;
    }

protected:
    // The corner arrows a draw of the arrows round the rectangle puts up.
    static std::string arrows_round(i32 x1, i32 y1, i32 x2, i32 y2) {
        PanelDrawLog log;
        tutorial_panel.draw_arrows(x1, y1, x2, y2);
        std::string names;
        for (const PanelDrawLog::Entry& e : log.entries) names += e.name + " ";
        return names;
    }
};

TEST_F(TutorialPanelTest, CompleteOnTheLastStepAndEnterOnlyThen) {
    start(1, 5);
    tick(kEnter);
    EXPECT_EQ(tutorial.lesson, 1) << "Enter before the last step ends nothing";
    EXPECT_FALSE(tutorial_panel.complete_button.visible);
    start(1, 21);
    EXPECT_EQ(tutorial.finished, 1);
    tick();
    EXPECT_TRUE(tutorial_panel.complete_button.visible);
    EXPECT_FALSE(tutorial_panel.next_button.visible);
    tick(kEnter);
    EXPECT_EQ(tutorial.lesson, 0);
    EXPECT_EQ(tutorial.finished, 1);
    EXPECT_FALSE(tutorial_panel.visible);
}

TEST_F(TutorialPanelTest, RestoreBringsBackTheExactRectangle) {
    start(1, 2);
    tick();
    const i16 before[4] = {tutorial_panel.left, tutorial_panel.top, tutorial_panel.right, tutorial_panel.bottom};
    tutorial_panel.minimise();
    tutorial_panel.minimise();
    tick();
    EXPECT_TRUE(tutorial_panel.restore_button.visible);
    EXPECT_FALSE(tutorial_panel.next_button.visible);
    tutorial_panel.restore();
    const i16 after[4] = {tutorial_panel.left, tutorial_panel.top, tutorial_panel.right, tutorial_panel.bottom};
    for (i32 i = 0; i < 4; ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_TRUE(tutorial_panel.next_button.visible);
}

TEST_F(TutorialPanelTest, ArrowsKeepOffTheEdgesAndAwayFromTheOptionMenu) {
    start(1);
    const DisplayMode& d = current_display_mode;
    const i32 x = d.view_left + 200, y = d.view_top + 200;
    EXPECT_EQ(arrows_round(x, y, x + 50, y + 50), "rightd downl upr leftu ");
    EXPECT_EQ(arrows_round(d.view_left + 24, y, x + 50, y + 50), "downl leftu ") << "no left arrows";
    EXPECT_EQ(arrows_round(d.view_left + 25, y, x + 50, y + 50), "rightd downl upr leftu ");
    EXPECT_EQ(arrows_round(x, d.view_top + 24, x + 50, y + 50), "upr leftu ") << "no top arrows";
    option_menu.open();
    option_menu.show();
    EXPECT_EQ(arrows_round(x, y, x + 50, y + 50), "");
}

TEST_F(TutorialPanelTest, EscapeTogglesTheOptionMenuWhileALessonTakesAllInput) {
    start(1, 5);
    tick(kEscape);
    EXPECT_TRUE(option_menu.visible);
    EXPECT_TRUE(tutorial_panel.minimised) << "the option menu makes room";
    tick(kEscape);
    EXPECT_FALSE(option_menu.visible);
    EXPECT_FALSE(tutorial_panel.minimised);
    EXPECT_EQ(tutorial.lesson, 1);
}

// Steps that finish on the game's state, as a table of cases over the same game.
TEST_F(TutorialPanelTest, StepsFinishOnWhatThePlayerDid) {
    struct Case {
        const char* what;
        i32 lesson, step;
        void (*act)(TutorialPanelTest&);
        i32 expected_step;
    };
    const Case cases[] = {
        {"lesson 1 step 15 waits outside the placement mode", 1, 15, [](TutorialPanelTest&) {}, 15},
        {"lesson 1 step 16 advances on Next", 1, 16, [](TutorialPanelTest& t) { t.tick(kEnter); }, 17},
        {"lesson 2 step 6 waits on an empty menu", 2, 6, [](TutorialPanelTest&) {}, 6},
        {"lesson 2 step 6 advances at once on a menu that holds a dish", 2, 6,
         [](TutorialPanelTest& t) { ASSERT_TRUE(t.add_dish()); }, 7},
        // The restaurant's layout has its reception desk, so step 4 passes at once.
        {"lesson 3 step 3 takes Next once all four staff kinds work here, then step 4 on the desk", 3, 3,
         [](TutorialPanelTest& t) {
             t.tick();
             t.tick(kEnter);
         },
         5},
        {"lesson 3 step 15 advances when the report hub shows", 3, 15, [](TutorialPanelTest&) { open_report_hub(); },
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        show_inside(rome);
        start(c.lesson, c.step);
        c.act(*this);
        tick();
        EXPECT_EQ(tutorial.current_step(), c.expected_step);
        tutorial.quit_lesson();
        if (report_panel.visible) city_view.close_panels(true, true, true);
    }
}

TEST_F(TutorialPanelTest, LessonThreeRefusesNextWithoutAllStaffKinds) {
    // The porter leaves the restaurant's lists: three kinds are left.
    i16 porter = 0;
    for (i32 i = rome->unit_count(); i >= 1 && !porter; --i)
        if (Unit* u = unit_array.get(rome->get_unit_id(i)); u && u->as_porter()) porter = i16(u->id);
    ASSERT_NE(porter, 0);
    rome->remove_unit_id(porter, true);
    start(3, 3);
    tutorial_panel.lesson3_staff_kinds = 0;  // as step 0 leaves it
    tick();
    tick(kEnter);
    EXPECT_EQ(tutorial.current_step(), 3);
    EXPECT_FALSE(tutorial_panel.next_button.visible);
    rome->add_unit_id(porter, true);
    tick();
    tick(kEnter);
    EXPECT_EQ(tutorial.current_step(), 4);
}

// Lesson 6 lends the chef of its restaurant 100 capers and takes them back
// when it is quit, which also clears the campaign prompt. The sample tables
// hold the lesson's restaurant name, the chef's names and the capers; the
// one-restaurant game's restaurant and chef take them.
TEST_F(TutorialPanelTest, LessonSixLendsItsChefCapersAndTakesThemBack) {
    const i32 cosa = restaurant_name_res.find(Tutorial::kLesson6Restaurant);
    ASSERT_GT(cosa, 0);
    for (i32 i = 1; i <= firm_array.count(); ++i)
        if (Firm* f = firm_array.get(i)) f->rest_name_id = f == rome ? i16(cosa) : i16(0);
    const i32 family = unit_name_res.find_name(Tutorial::kLesson6ChefLast);
    ASSERT_NE(family, 0);
    const i16 caper = ingred_res.find_ingredient(Tutorial::kLesson6Ingredient);
    ASSERT_NE(caper, 0);
    UnitChef* chef = nullptr;
    for (i32 i = rome->unit_count(); i >= 1 && !chef; --i)
        if (Unit* u = unit_array.get(rome->get_unit_id(i))) chef = u->as_chef();
    ASSERT_NE(chef, nullptr);
    // The hired chef stands for the map's named one: staff record 1, named so.
    chef->staff_id = 1;
    StaffInfo* record = staff_res.get(chef->staff_id);
    ASSERT_NE(record, nullptr);
    record->first_name = i16(unit_name_res.find_name(Tutorial::kLesson6ChefFirst));
    record->last_name = i16(family);
    const u8 prompt = game_config.first_campaign;
    game_config.first_campaign = 1;

    start(6);
    const i32 entry = chef->find_inventory(InventoryEntry::KIND_INGREDIENT, caper);
    ASSERT_NE(entry, 0);
    EXPECT_FLOAT_EQ(inventory_array.get(entry)->quantity, 100.0f);
    EXPECT_EQ(inventory_array.get(entry)->quality, 100);
    tutorial.quit_lesson();
    EXPECT_EQ(chef->find_inventory(InventoryEntry::KIND_INGREDIENT, caper), 0);
    EXPECT_EQ(game_config.first_campaign, 0);
    game_config.first_campaign = prompt;
}

// The window's work each frame, with the lessons' handlers reading the
// panels and drawing arrows, allocates nothing once its pictures are in.
TEST_F(TutorialPanelTest, ALessonsFramesAllocateNothing) {
    interior_panel.show();
    const struct { i32 lesson, step; } steps[] = {{1, 3}, {1, 13}, {1, 15}, {2, 6}, {2, 9}, {3, 3}, {3, 9}, {3, 19}};
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "lesson " << s.lesson << " step " << s.step);
        start(s.lesson, s.step);
        auto work = [] {
            for (i32 pass : {1, 2, 4}) tutorial_panel.disp(pass);
            tutorial_panel.detect(0);
            tutorial_panel.process();
            canvas.clear_batch();
        };
        work();
        HeapAllocations heap;
        for (i32 k = 0; k < 10; ++k) work();
        EXPECT_EQ(heap.made(), 0u);
        tutorial.quit_lesson();
    }
}

}  // namespace
