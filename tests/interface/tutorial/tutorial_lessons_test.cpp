// Lessons 4 to 12 over the one-restaurant game: the handlers' decisions at
// the steps where a wrong answer strands the player or lets the wrong input
// through, the lessons' set-up and clean-up, and every lesson walked from
// its first step to Complete through the window's own buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/base/error.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/business/food_menu.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/panel_hooks.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/interior/room.h"
#include "game/res/item_res.h"
#include "game/res/campaign_vars.h"
#include "game/res/ingred_res.h"
#include "game/res/name_tables.h"
#include "game/res/perform_group_res.h"
#include "game/res/recipe_res.h"
#include "game/state/mysterious_item.h"
#include "game/tutorial/tutorial.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "game/res/staff_res.h"
#include "interface/hud/control_bar.h"
#include "interface/interior/item_detail_panel.h"
#include "interface/interior/performance_panels.h"
#include "interface/staff/chef_assignment_panel.h"
#include "interface/tutorial/tutorial_panel.h"
#include "interface/menus/recipe_menu.h"
#include "game/res/furni_res.h"
#include "tests/interface/tutorial/lesson_walk.h"
#include "tests/support/one_restaurant.h"

namespace {

constexpr i32 kPictures = 1;
// The item types lesson 8 asks for at its step 4.
constexpr i16 kKitchenTypes[] = {12, 155, 151, 180, 149};

class TutorialLessonsTest : public LessonWalk<OneRestaurantTest> {
protected:
    // Every panel's per-frame step, as the main loop runs them: a page of
    // the food menu turns and a panel's timers run only there.
    void step_panels() override { panels().process(); }

    // The lesson started as "run_tutorial" starts it, then moved on to `step`.
    void start_at(i32 lesson, i32 step) {
        ASSERT_TRUE(tutorial.start(lesson));
        tutorial_panel.show();
        ASSERT_GT(tutorial.step_count, step) << "lesson " << lesson;
        tutorial.step_index = i8(step);
        if (step == tutorial.step_count - 1) tutorial.mark_finished();
        OneRestaurantTest::show_inside(rome);
    }

    // The restaurant's chefs, in staff-list order.
    std::vector<UnitChef*> rome_chefs() const {
        std::vector<UnitChef*> chefs;
        for (i32 i = 1; i <= rome->unit_count(); ++i)
            if (Unit* u = unit_array.get(rome->get_unit_id(i)); u && u->as_chef()) chefs.push_back(u->as_chef());
        return chefs;
    }

    // The restaurant's loose items take the given item types, one each.
    void give_item_types(const i16* types, i32 count) {
        i32 given = 0;
        for (i32 f = 1; f <= rome->floor_count() && given < count; ++f) {
            Floor* floor = rome->get_floor(f);
            for (i32 i = 1; floor && i <= floor->count_items(0, 0) && given < count; ++i)
                if (Item* item = floor->get_item(i)) item->type = types[given++];
        }
        ASSERT_EQ(given, count) << "the restaurant holds too few items";
    }

    bool next_offered() const { return tutorial_panel.next_button.visible != 0; }

    // A chef of the restaurant, made the staff record of that name.
    UnitChef* chef_named(const char* first, const char* last) {
        const i32 staff =
            staff_res.find_by_name(i16(unit_name_res.find_name(first)), i16(unit_name_res.find_name(last)));
        if (!staff) return nullptr;
        for (i32 i = 1; i <= rome->unit_count(); ++i)
            if (Unit* u = unit_array.get(rome->get_unit_id(i)); u && u->as_chef()) {
                u->as_chef()->staff_id = i16(staff);
                return u->as_chef();
            }
        return nullptr;
    }
};

// ---- the handlers at the steps that matter -------------------------------------------------------------------

TEST_F(TutorialLessonsTest, LessonSixStepSeventeenAdvancesOnceASpicyDishIsOnTheMenu) {
    ASSERT_NO_FATAL_FAILURE(start_at(6, 17));
    tick();
    EXPECT_EQ(tutorial.current_step(), 17) << "no such dish yet";
    const i16 spicy = i16(recipe_array.add(recipe_res.find_recipe("SPICYMAR"), true, 0));
    ASSERT_GT(spicy, 0);
    ASSERT_EQ(rome->get_food_menu()->add_item(1, spicy, true), 1);
    tick();
    EXPECT_EQ(tutorial.current_step(), 18) << "the dish counts however it came onto the menu";
}

// The steps whose Next is hidden when they begin and shows once the player
// has done what the step asks (a list opened, an item placed, a drink
// added): their texts may end "then press Next".
struct LaterNextRow {
    i32 lesson;
    std::vector<i32> steps;
};
const LaterNextRow kNextAfterActing[] = {
    {2, {11}},         {3, {3, 12}}, {4, {1, 3, 7, 15}}, {6, {1, 9, 25, 30}}, {7, {1, 2, 3, 8}},
    {8, {1, 2, 3, 4}}, {9, {1, 2}},  {11, {2}},          {12, {1}},
};

// A lesson's window asks for Next only where the step shows it, at once or
// after the player's action; the other steps say what the player does.
TEST_F(TutorialLessonsTest, EveryLessonSaysPressNextOnlyWhereNextIsShown) {
    // Lesson 11 starts only with its chef, whom quitting forgets.
    char chef_record[8];
    std::snprintf(chef_record, sizeof chef_record, "%d", rome_chefs().at(0)->id);
    auto name_the_chef = [&] { campaign_var_list.set("Tut11ChefRecno", CAMPAIGN_VAR_INT, chef_record); };
    for (i32 lesson = 1; lesson <= Tutorial::kLessons; ++lesson) {
        name_the_chef();
        ASSERT_TRUE(tutorial.start(lesson)) << "lesson " << lesson;
        const i32 steps = tutorial.step_count;
        tutorial.quit_lesson();
        std::vector<i32> later;
        for (const LaterNextRow& row : kNextAfterActing)
            if (row.lesson == lesson) later = row.steps;
        // The last step offers Done, not Next.
        for (i32 step = 0; step < steps - 1; ++step) {
            name_the_chef();
            ASSERT_NO_FATAL_FAILURE(start_at(lesson, step));
            tutorial_panel.disp(kPictures);
            const char* text = tutorial.current_step_record()->text;
            const bool says_next = std::strstr(text, "Next") != nullptr;
            const bool waits = std::find(later.begin(), later.end(), step) != later.end();
            // A row of the table is a step that asks for Next once done.
            if (waits) {
                EXPECT_TRUE(says_next) << "lesson " << lesson << " step " << step << ": " << text;
            } else if (!next_offered()) {
                EXPECT_FALSE(says_next) << "lesson " << lesson << " step " << step << ": " << text;
            }
            tutorial.quit_lesson();
        }
    }
}

TEST_F(TutorialLessonsTest, LessonEightStepFourWantsAllFiveKitchenTypes) {
    ASSERT_NO_FATAL_FAILURE(start_at(8, 4));
    ASSERT_NO_FATAL_FAILURE(give_item_types(kKitchenTypes, 4));
    tutorial_panel.lesson8_disp_before(kPictures);
    EXPECT_FALSE(next_offered()) << "four of the five types";
    ASSERT_NO_FATAL_FAILURE(give_item_types(kKitchenTypes, 5));
    tutorial_panel.lesson8_disp_before(kPictures);
    EXPECT_TRUE(next_offered());
}

// The arrows lead to the main course of a dish the company holds, a tab the
// player can press; pressed, they move on to the dish's ingredients.
TEST_F(TutorialLessonsTest, LessonSixStepTwentyFourPointsAtAMainCourseTabThatTakesTheClick) {
    // The tutorial company's main dish and starter.
    for (const char* code : {"MIXEDCAS", "SPICYMAR"})
        if (!recipe_array.find_recipe(recipe_res.find_recipe(code))) {
            ASSERT_GT(recipe_array.add(recipe_res.find_recipe(code), true, 0), 0) << code;
        }
    ASSERT_NO_FATAL_FAILURE(start_at(6, 24));
    recipe_menu_interface.show(RecipeMenuInterface::DISH_LIST);
    tick();
    ASSERT_TRUE(recipe_menu_interface.is_open());
    // The player looks at the starters first.
    auto tab_of = [](const char* code) {
        const Recipe* r = recipe_array.get(recipe_array.find_recipe(recipe_res.find_recipe(code)));
        return r ? RecipeMenuInterface::cuisine_type_of(*r) - 1 : -1;
    };
    const i32 main_tab = tab_of("MIXEDCAS"), starter_tab = tab_of("SPICYMAR");
    ASSERT_GE(main_tab, 0);
    ASSERT_GE(starter_tab, 0);
    ASSERT_NE(main_tab, starter_tab);
    if (recipe_menu_interface.current_tab != starter_tab) {
        click_control(recipe_menu_interface.course_button(starter_tab));
        tick();
    }
    ASSERT_EQ(recipe_menu_interface.current_tab, starter_tab);
    log.clear();
    frame();
    i32 x = 0, y = 0;
    ASSERT_TRUE(pointed_at(&x, &y));
    i32 pointed = -1;
    for (i32 k = 0; k < RecipeMenuInterface::kCuisineTypes; ++k) {
        const Button2D& tab = recipe_menu_interface.course_button(k);
        if (tab.visible && x >= tab.draw_rect[0] && x <= tab.draw_rect[2] && y >= tab.draw_rect[1] &&
            y <= tab.draw_rect[3])
            pointed = k;
    }
    ASSERT_GE(pointed, 0) << "the arrows stand on a course tab";
    EXPECT_TRUE(recipe_menu_interface.course_button(pointed).enabled) << "a tab with the company's dishes";
    EXPECT_TRUE(follow_arrows());
    tick();
    EXPECT_EQ(recipe_menu_interface.current_tab, pointed);
    EXPECT_EQ(pointed, main_tab) << "the course of the company's main dish";
}

// Lesson 6 waits for a lamp beside the dining table and for an amenity of
// the table's detail panel: the sample set's wall lamp and table flowers
// are those kinds, so placing the one and choosing the other finish the steps.
TEST_F(TutorialLessonsTest, LessonSixFinishesOnTheSampleLampAndAmenity) {
    ASSERT_GT(rome->count_items(0, ITEM_TYPE_DINING_TABLE), 0) << "the restaurant has a dining table";
    ASSERT_NO_FATAL_FAILURE(start_at(6, 10));
    tick();
    ASSERT_EQ(tutorial.current_step(), 10) << "no lamp yet";
    const i32 lamp = item_res.find_info_by_name("WallLamp");
    ASSERT_GT(lamp, 0);
    Floor* floor = city_view.shown_floor();
    ASSERT_NE(floor, nullptr);
    i32 placed = 0;
    for (i32 y = 0; y < floor->height && !placed; ++y)
        for (i32 x = 0; x < floor->width && !placed; ++x)
            for (i32 dir = 0; dir < 4 && !placed; ++dir)
                if (floor->can_place_item(lamp, dir, x, y)) placed = floor->add_item(lamp, dir, x, y, false, true);
    ASSERT_GT(placed, 0) << "a wall of the room takes the lamp";
    tick();
    ASSERT_EQ(tutorial.current_step(), 11) << "a table and a lamp";

    tutorial.step_index = 13;
    Item* table = nullptr;
    for (i32 i = 1; i <= floor->all_items.count && !table; ++i)
        if (Item* it = floor->get_item(i); it && it->type == ITEM_TYPE_DINING_TABLE && item_set_array.get(it->set_id))
            table = it;
    ASSERT_NE(table, nullptr);
    panels().open_item_panel(ItemDetailPanel::MODE_TABLE, table->id);
    ASSERT_TRUE(item_detail_panel.visible);
    tick();
    EXPECT_EQ(tutorial.current_step(), 13) << "no amenity chosen";
    const i32 flowers = item_res.find_info_by_name("TableFlowers");
    item_detail_panel.amenity_list_open = 0;
    for (i32 e = 1; e <= item_detail_panel.amenities.count; ++e)
        if (static_cast<ItemDetailPanel::Amenity*>(item_detail_panel.amenities.get(e))->info == flowers)
            item_detail_panel.amenity_sel = i8(e - 1);
    ASSERT_GT(item_detail_panel.amenity_sel, 0) << "the table's panel offers the flowers";
    tick();
    EXPECT_EQ(tutorial.current_step(), 14) << "the flowers are the amenity the lesson asks for";
    item_detail_panel.close();
}

// Lesson 6 offers Next at step 9 once each restroom holds a toilet, a
// washbasin and its own door, placed where the placement rules let a player
// place them: each door type fits only its own room, and the lesson asks
// for the door type of each room the sample set lets that room take.
TEST_F(TutorialLessonsTest, LessonSixStepNineOffersNextOnceEachRestroomHasItsOwnFittings) {
    ASSERT_NO_FATAL_FAILURE(start_at(6, 9));
    Floor* floor = city_view.shown_floor();
    ASSERT_NE(floor, nullptr);
    // Each restroom drawn where the floor takes a new room of the least span, 9 x 9 cells.
    constexpr i32 kSpan = Floor::kMinRoomSpan + 1;
    const i16 restroom_types[] = {Room::kMensRestroom, Room::kLadiesRestroom};
    i16 restrooms[2] = {};
    for (i32 r = 0; r < 2; ++r) {
        for (i32 y = 0; y + kSpan < floor->height && !restrooms[r]; ++y)
            for (i32 x = 0; x + kSpan < floor->width && !restrooms[r]; ++x)
                if (floor->can_place_room(x, y, x + kSpan, y + kSpan, restroom_types[r], Floor::ROOM_EDIT_NEW, 0))
                    restrooms[r] = floor->add_room(restroom_types[r], i16(x), i16(y), i16(x + kSpan), i16(y + kSpan));
        ASSERT_NE(restrooms[r], 0) << "room type " << restroom_types[r];
    }
    // The first spot of the room where the floor takes the item, as the
    // city view checks it: a door on the room's walls, opening into it.
    auto place_in = [&](i16 room_id, const char* name) {
        const Room* room = room_array.get(room_id);
        const i32 info = item_res.find_info_by_name(name);
        if (!room || info <= 0) return 0;
        const bool door = item_res.get_info(info)->item_class == ITEM_CLASS_DOOR;
        for (i32 y = room->y1; y <= room->y2; ++y)
            for (i32 x = room->x1; x <= room->x2; ++x)
                for (i32 dir = 0; dir < 8; dir += 2)
                    if (door ? floor->can_place_door(info, dir, x, y) == room_id
                             : floor->get_room_at(x, y) == room_id && floor->can_place_item(info, dir, x, y))
                        return floor->add_item(info, dir, x, y, false, true);
        return 0;
    };
    for (const i16 room : restrooms)
        for (const char* fitting : {"Toilet", "Washbasin"}) ASSERT_GT(place_in(room, fitting), 0) << fitting;
    tutorial_panel.lesson6_disp_before(kPictures);
    EXPECT_FALSE(next_offered()) << "no door yet";
    struct DoorRow {
        i32 room;
        const char* own;
        const char* other;
    };
    for (const DoorRow& d : {DoorRow{0, "MensDoor", "LadiesDoor"}, DoorRow{1, "LadiesDoor", "MensDoor"}}) {
        SCOPED_TRACE(d.own);
        EXPECT_EQ(place_in(restrooms[d.room], d.other), 0) << "the other room's door does not fit";
        ASSERT_GT(place_in(restrooms[d.room], d.own), 0);
    }
    tutorial_panel.lesson6_disp_before(kPictures);
    EXPECT_TRUE(next_offered()) << "both restrooms fitted out";
}

// Lessons 7 and 11 fill their step texts as the lesson goes on.
TEST_F(TutorialLessonsTest, LessonSevenWritesTheShowHoursIntoItsStep) {
    campaign_var_list.set("Tut7StartTime", CAMPAIGN_VAR_INT, "1230");
    campaign_var_list.set("Tut7EndTime", CAMPAIGN_VAR_INT, "1410");
    ASSERT_NO_FATAL_FAILURE(start_at(7, 7));
    TutorialStep* next = tutorial.steps + 8;
    std::strcpy(next->text, "From %d:%02d for %d hours, %n%x.");
    tutorial_panel.lesson7_process();
    EXPECT_EQ(tutorial.current_step(), 7) << "the detail panel is not open";
    perf_detail_panel.visible = 1;
    tutorial_panel.lesson7_process();
    perf_detail_panel.visible = 0;
    ASSERT_EQ(tutorial.current_step(), 8);
    EXPECT_STREQ(tutorial.current_step_record()->text, "From 20:30 for 3 hours, %n%x.");
}

// ---- set-up and clean-up -----------------------------------------------------------------------------------------

TEST_F(TutorialLessonsTest, LessonFourEndsAtSpeedOne) {
    ASSERT_TRUE(tutorial.start(4));
    EXPECT_EQ(sys.running, 0) << "a lesson starts paused";
    tutorial.quit_lesson();
    EXPECT_EQ(tutorial.lesson, 0);
    EXPECT_EQ(tutorial.finished, 1);
    EXPECT_EQ(sys.running, 1);
    i16 multiplier = 0;
    bool remember = false;
    ASSERT_TRUE(ControlBar::speed_of_level(1, &multiplier, &remember));
    EXPECT_EQ(sys.speed, multiplier);
}

TEST_F(TutorialLessonsTest, LessonSixLendsItsChefCapersAndTakesThemBack) {
    UnitChef* chef = chef_named(Tutorial::kLesson6ChefFirst, Tutorial::kLesson6ChefLast);
    ASSERT_NE(chef, nullptr) << "the sample set's chef of the lesson";
    const i16 caper = i16(ingred_res.find_ingredient(Tutorial::kLesson6Ingredient));
    ASSERT_GT(caper, 0);
    game_config.first_campaign = 1;
    ASSERT_TRUE(tutorial.start(6));
    const i32 entry = chef->find_inventory(1, caper);
    ASSERT_GT(entry, 0) << "the chef carries capers for the lesson";
    EXPECT_TRUE(chef->holds_inventory(entry, 100.0f));
    EXPECT_FALSE(chef->holds_inventory(entry, 100.5f));
    tutorial.quit_lesson();
    EXPECT_EQ(chef->find_inventory(1, caper), 0) << "quitting takes the capers back";
    EXPECT_EQ(chef->inventory.count, 0);
    EXPECT_EQ(game_config.first_campaign, 0) << "the campaign prompt is not asked again";
}

TEST_F(TutorialLessonsTest, LessonElevenWithoutItsChefEndsWithAMessage) {
    campaign_var_list.remove_by_name("Tut11ChefRecno");
    testing::internal::CaptureStderr();
    tutorial.start(11);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tutorial.lesson, 0) << "nothing to show without the chef";
    EXPECT_EQ(tutorial.finished, 1);
    EXPECT_NE(said.find("Lesson 11"), std::string::npos) << said;
}

// The controls a player clicks, by help code, at steps that open panels;
// `control`: one more the step's arrows end at that has no help code;
// `advances`: the step is done by those clicks alone.
struct ScriptRow {
    i32 lesson, step;
    const char* helps[3];
    bool advances;
    const Button2D* (*control)() = nullptr;
};
const ScriptRow kScript[] = {
    {4, 9, {"BRecipe"}, true},
    {6, 17, {"BRecipe"}, false},
    // The assignment's check box, where the arrows' row ends.
    {6, 19, {}, true, [] { return static_cast<const Button2D*>(&chef_assignment_panel.assign_check); }},
    {6, 26, {"BCust"}, true},
    {7, 0, {"BReport", "RepoList"}, true},
    {7, 1, {"RePfGLst"}, false},
    {7, 9, {"BReport", "RepoRepo"}, false},
    {8, 1, {"BRecipe"}, false},
    {9, 0, {"BReport", "RepoMana", "ReRcrsh"}, false},
    {10, 0, {"BReport", "RepoList", "ReFSpLst"}, true},
    {11, 0, {"BChef"}, true},
    {12, 0, {"BChef", "ChefPane"}, false},
};

// ---- every lesson from its first step to Complete ------------------------------------------------------------------

// Per lesson, the steps the walk moves on for the player: each waits for
// what clicks on panels cannot give in the one-restaurant game.
// - Lesson 4: 0 a dining room picked in the 3D room; 1, 3 and 7 a lift, a
//   table and a table set placed on floor cells of the 3D room; 11 the floor
//   below the top shown, which a restaurant of one floor does not have.
// - Lesson 5: every step but the Next ones waits for a cooking contest to
//   register for (its registration, stage and mini-game), which this game
//   does not hold.
// - Lesson 6: 4 a restroom drawn on the floor and 8 removed by a double
//   click on its cells; 9 both restrooms fitted out in the 3D room; 10 a
//   table and a lamp placed there; 11 an item double-clicked in the 3D room,
//   so 13 and 15 (its detail panel's amenity, then closing it) have no
//   panel; 20 a row of the chef's stock of the dish's ingredients, which
//   this chef holds none of; 24 an ingredient of the main dish sold by a
//   supplier of the city, which has none; 25 a guest seated and 27 and 30
//   that guest in the customer panel.
// - Lesson 7: 3 a stage placed in the 3D room and 4 double-clicked there;
//   5 to 8 work in the stage's panels, which only that stage opens.
// - Lesson 8: 2 a room drawn on the floor and 4 the five kitchen item
//   types placed in the 3D room.
struct ForcedRow {
    i32 lesson;
    std::vector<i32> moved_on;
};
const ForcedRow kForced[] = {
    {4, {0, 1, 3, 7, 11}},
    {5, {1, 2, 4, 5, 6, 7, 8, 10}},
    {6, {4, 8, 9, 10, 11, 13, 15, 20, 24, 25, 27, 30}},
    {7, {3, 4, 5, 6, 7, 8}},
    {8, {2, 4}},
    {9, {}},
    {10, {}},
    {11, {}},
    {12, {}},
};

// A player's walk: the window's Next and Complete and the controls that open
// the lesson's panels clicked by their help codes, then clicks where the
// arrows point, Next or Complete pressed as soon as either shows; a step
// still waiting after that is moved on for the player and noted. Every
// handler runs at every step on the panels and the restaurant as those
// clicks left them. The world holds what the tutorial's script gives the
// company: the performer group and furniture supplier lessons 7 and 10
// name, lesson 11's chef with a master chef to link him to, and for lesson
// 12 a mysterious item; lesson 9 runs past the campaign's second stage,
// where the research page is offered.
TEST_F(TutorialLessonsTest, EveryLessonReachesComplete) {
    campaign_var_list.set("Tut7Performer", CAMPAIGN_VAR_TEXT, "JAZZTRIO");
    const i32 jazz = perform_group_res.find_group("JAZZTRIO");
    ASSERT_GT(jazz, 0);
    group_array.player()->add_perform_group_type(i16(jazz));
    campaign_var_list.set("Tut7StartTime", CAMPAIGN_VAR_INT, "1200");
    campaign_var_list.set("Tut7EndTime", CAMPAIGN_VAR_INT, "1320");
    campaign_var_list.set("Tut10Supplier", CAMPAIGN_VAR_TEXT, "Art House Interiors");
    const i16 art_house = furni_supplier_res.find_supplier("ARTHOUSE");
    ASSERT_GT(art_house, 0);
    group_array.player()->add_furni_supplier(art_house);
    // Lesson 11 links an ordinary chef of the restaurant to the company's
    // master chef, another of its chefs.
    while (rome_chefs().size() < 2) ASSERT_GT(staffed_bistro::hire(rome, UNIT_CHEF), 0);
    UnitChef* apprentice = nullptr;
    UnitChef* master = nullptr;
    for (UnitChef* chef : rome_chefs()) {
        if (!apprentice && !chef->is_special())
            apprentice = chef;
        else if (!master)
            master = chef;
    }
    ASSERT_TRUE(apprentice && master);
    char chef_record[8];
    std::snprintf(chef_record, sizeof chef_record, "%d", apprentice->id);
    campaign_var_list.set("Tut11ChefRecno", CAMPAIGN_VAR_INT, chef_record);
    // The recipes the lessons name, as the tutorial scenario gives them.
    for (const char* code : {"CREPESMA", "MIXEDCAS", "SPICYMAR"})
        if (!recipe_array.find_recipe(recipe_res.find_recipe(code))) {
            ASSERT_GT(recipe_array.add(recipe_res.find_recipe(code), true, 0), 0) << code;
        }
    const i16 game_type = game.game_type, scenario = game.scenario_number;
    // Next or Complete clicked when the window offers one; true once the
    // lesson has ended.
    auto press_offered = [&] {
        // A message or question the recipe panel brought up is read and
        // confirmed first.
        const RecipeMenuInterface& recipes = recipe_menu_interface;
        if ((recipes.third_popup().is_shown() || recipes.question_window.is_shown()) && click_help("okD")) tick();
        if (tutorial_panel.complete_button.visible && click_help("HELPCOMP")) return !tutorial.running();
        if (tutorial_panel.next_button.visible) click_help("HELPNEXT");
        return false;
    };
    for (const ForcedRow& forced : kForced) {
        const i32 lesson = forced.lesson;
        SCOPED_TRACE(testing::Message() << "lesson " << lesson);
        // What the last lesson left open is closed, as a new game would.
        city_view.close_panels(true, true, true);
        game.game_type = lesson == 9 ? 2 : game_type;
        game.scenario_number = lesson == 9 ? 3 : scenario;
        mysterious_item_array.clear();
        if (lesson == 12) {
            ASSERT_GT(mysterious_item_array.add_by_name("TEABOX", 1), 0);
        }
        master->master = u8(lesson == 11);
        ASSERT_TRUE(tutorial.start(lesson));
        tutorial_panel.show();
        OneRestaurantTest::show_inside(rome);
        const i32 steps = tutorial.step_count;
        ASSERT_GT(steps, 1);
        std::vector<i32> moved_on;
        for (i32 guard = 0; guard < 4 * steps && tutorial.running(); ++guard) {
            tick();
            const i32 before = tutorial.current_step();
            if (press_offered()) break;
            for (const ScriptRow& row : kScript) {
                if (row.lesson != lesson || row.step != before || tutorial.current_step() != before) continue;
                for (const char* help : row.helps)
                    if (help && click_help(help)) tick();
                if (row.control) {
                    frame();
                    const Button2D* b = row.control();
                    ASSERT_TRUE(b && b->visible) << "step " << before << ": its control is on the screen";
                    click_control(*b);
                    tick();
                }
                if (row.advances) {
                    EXPECT_NE(tutorial.current_step(), before) << "step " << before;
                }
            }
            // What the clicks did may first bring Next up (a list shown).
            if (tutorial.current_step() == before && press_offered()) break;
            // Up to four clicks where the arrows point (a panel's button,
            // then the page it opens, the entry on it, and the message its
            // confirmation answers with).
            bool ended = false;
            for (i32 k = 0; k < 4 && !ended && tutorial.current_step() == before && follow_arrows(); ++k) {
                tick();
                if (tutorial.current_step() == before) ended = press_offered();
            }
            if (ended) break;
            if (tutorial.running() && tutorial.current_step() == before) {
                moved_on.push_back(before);
                tutorial.next_step();
            }
        }
        EXPECT_FALSE(tutorial.running()) << "Complete ends the lesson";
        EXPECT_EQ(tutorial.finished, 1);
        EXPECT_FALSE(tutorial_panel.visible);
        EXPECT_EQ(moved_on, forced.moved_on);
    }
    game.game_type = game_type;
    game.scenario_number = scenario;
    mysterious_item_array.clear();
    master->master = 0;
}

}  // namespace
