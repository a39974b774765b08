// The first campaign's tutorial scenario in Lyon, started from the title
// game as the campaign starts a scenario: its script staffs the two
// restaurants, sets what the later lessons read and starts lesson 1; each
// further lesson comes at its hour of the game day. Lessons 1 to 3 are
// walked from their first step to Complete by a player's clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/app/sys_frame_regulator.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "engine/scene/view.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/firm_sites.h"
#include "game/business/group.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/state/panel_hooks.h"
#include "tests/support/city_panel_layers.h"
#include "game/city/city.h"
#include "game/contest/contest_def.h"
#include "game/contest/cook_contest.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/res/recipe_res.h"
#include "game/res/campaign_vars.h"
#include "game/res/item_res.h"
#include "game/script/dialog_system.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "game/tutorial/tutorial.h"
#include "interface/frontend/main_menu.h"
#include "interface/hud/adventure_panel.h"
#include "interface/interior/interior_panel.h"
#include "interface/menus/beverage_panel.h"
#include "interface/reports/report_management.h"
#include "interface/staff/staff_panel.h"
#include "interface/tutorial/tutorial_panel.h"
#include "tests/game/flow/title_game_fixture.h"
#include "tests/interface/tutorial/lesson_walk.h"
#include "tests/support/campaign_scenario.h"
#include "tests/support/pickable_view.h"

namespace {

constexpr i32 kTutorialCampaign = 1;
constexpr i32 kMinutesPerHour = 60;
// The interior catalogue's way to a reception desk: its category's and its
// item entry's codes, and the desk's item type.
constexpr i32 kOtherCategory = 6, kReceptionEntry = 12, kReceptionType = 117;
// Where on a building a player aims: a storey's height above its ground.
constexpr float kBuildingAimHeight = 150.0f;
// Where on a wall's face a player aims to hang a picture: half a storey up,
// a hair behind the face so that the ray meets the face itself.
constexpr float kWallAimHeight = 80.0f, kBehindFace = 0.5f;

class TutorialCampaignGame : public TitleGameTest {
protected:
    void SetUp() override {
        TitleGameTest::SetUp();
        if (HasFatalFailure()) return;
        init_fonts(font_specs, kFontCount);
        ASSERT_NO_FATAL_FAILURE(start_tutorial_scenario());
    }

    void TearDown() override {
        for (const FontSpec& spec : font_specs) spec.font->free();
        TitleGameTest::TearDown();
    }

    void draw_panels(i32 pass) override { draw_city_panel_layers(pass); }

private:
    // The campaign begun as the title menu begins it: its first scenario
    // is the tutorial, a new player's first game.
    void start_tutorial_scenario() {
        // The title menu goes, as the campaign book's choice takes it away.
        main_menu.hide();
        ASSERT_EQ(scenario_titled(kTutorialCampaign, kTutorialScenarioTitle), 1);
        ASSERT_TRUE(main_menu.begin_campaign(kTutorialCampaign));
    }
};

// A player's action at a step (see the lesson table below).
enum Act {
    CLICK_HELP,
    CATALOGUE_ENTRY,
    HIRE_FOUR_KINDS,
    TICK_DRINK,
    DOUBLE_CLICK_RESTAURANT,
    PLACE_RECEPTION,
    HANG_PICTURE
};
struct StepAct {
    i32 step;
    Act act;
    const char* help = nullptr;
    // The step offers Next too, which the player presses only after this.
    bool before_next = false;
};

class TutorialScenarioTest : public LessonWalk<TutorialCampaignGame> {
protected:
    void SetUp() override {
        LessonWalk<TutorialCampaignGame>::SetUp();
        pickable.enter();
    }

    void TearDown() override {
        pickable.leave();
        LessonWalk<TutorialCampaignGame>::TearDown();
    }

    // Every panel's per-frame step, the window's among them, as the main
    // loop runs them (a report section closes the pages of the others).
    void step_panels() override { panels().process(); }

    // What the step's text asks, done by clicks.
    void act(const StepAct& a) {
        switch (a.act) {
        case CLICK_HELP:
            if (click_named(a.help)) tick();
            break;
        case CATALOGUE_ENTRY: {
            frame();
            const Button2D* entry = interior_panel.list_entry(InteriorPanel::CATALOGUE_LIST, 1);
            ASSERT_NE(entry, nullptr) << "the catalogue offers the player something to hang";
            click_control(*entry);
            tick();
            break;
        }
        case TICK_DRINK: {
            // The first soft drink ticked in the drinks list, then its OK.
            frame();
            Button2D* drink = beverage_panel.row(beverage_panel.rows(BeveragePanel::kSoftType), 1);
            ASSERT_TRUE(beverage_panel.visible && drink) << "the drinks list is open with a soft drink";
            click_control(*drink);
            tick();
            EXPECT_TRUE(drink->down) << "the drink is ticked";
            click_control(beverage_panel.ok_button);
            tick();
            EXPECT_FALSE(beverage_panel.visible);
            break;
        }
        case HIRE_FOUR_KINDS:
            for (i32 job : {UNIT_CAPTAIN, UNIT_SERVER, UNIT_RECEPT, UNIT_PORTER}) ASSERT_NO_FATAL_FAILURE(hire(job));
            break;
        case DOUBLE_CLICK_RESTAURANT: ASSERT_NO_FATAL_FAILURE(double_click_restaurant()); break;
        case PLACE_RECEPTION: ASSERT_NO_FATAL_FAILURE(place_reception()); break;
        case HANG_PICTURE: ASSERT_NO_FATAL_FAILURE(hang_picture()); break;
        }
    }

    // The loop's steps a contest entry lives on, a tick of frame time each,
    // until the registration opens once the camera rests.
    void wait_for_registration() {
        const u32 clock = frame_regulator.last;
        for (i32 n = 0; n < 40 && !panels().contest_registration_open(); ++n) {
            frame_regulator.last += 50;
            game_hooks.view_input(GAME_MODE_CITY);
            game_hooks.cues_and_transitions(sys.game_mode);
        }
        frame_regulator.last = clock;
    }

    // The 3D view drawn as a frame draws it: picking finds what it drew.
    void draw_city() {
        city_view.update_actors();
        game_hooks.draw_view(GAME_MODE_CITY);
    }

    // Where a world point shows on the screen through the view's camera.
    void screen_point(const D3DVECTOR& p, i32* x, i32* y) {
        i32 vx = 0, vy = 0;
        float depth = 0;
        ASSERT_TRUE(city_view.view->project_point(&p, &vx, &vy, &depth));
        ASSERT_TRUE(city_view.view->to_target_coords(vx, vy, x, y));
        ASSERT_GE(*x, 0);
        ASSERT_GE(*y, 0);
        ASSERT_LT(*x, current_display_mode.width);
        ASSERT_LT(*y, current_display_mode.height);
    }

    // The middle of a floor cell of the storey, in the world.
    static D3DVECTOR floor_cell_point(const Floor& floor, i32 cx, i32 cy) {
        const float cell = float(BaseView::kCellSize);
        const D3DVECTOR local{(float(cx) + 0.5f) * cell, (float(cy) + 0.5f) * cell, 0.0f};
        D3DVECTOR world;
        D3DXVec3TransformCoord(&world, &local, &floor.transform);
        return world;
    }

    // Whether a world point shows on the 3D scene, where no panel or bar
    // lies over it; its screen point then.
    bool on_scene(const D3DVECTOR& p, i32* x, i32* y) {
        i32 vx = 0, vy = 0;
        float depth = 0;
        if (!city_view.view->project_point(&p, &vx, &vy, &depth) || !city_view.view->to_target_coords(vx, vy, x, y))
            return false;
        const DisplayMode& d = current_display_mode;
        return *x >= d.view_left && *x <= d.view_right && *y >= d.view_top && *y <= d.view_bottom &&
               !panels().covers_scene(*x, *y) && !panels().over_bars(*x, *y);
    }

    // The player's own restaurant double clicked where the city shows its
    // building, a storey up its front.
    void double_click_restaurant() {
        Firm* firm = find_firm_by_name(Tutorial::kTutorialRestaurant);
        ASSERT_NE(firm, nullptr);
        draw_city();
        i32 x = 0, y = 0;
        ASSERT_NO_FATAL_FAILURE(
            screen_point({firm->position.x, firm->position.y, firm->position.z + kBuildingAimHeight}, &x, &y));
        click_at(x, y, 2);
        tick();
    }

    // A press and release at a screen point through the input pass, the
    // window's step after each as the main loop runs it.
    void click_at(i32 x, i32 y, i32 clicks = 1) {
        this->input->press(0, x, y, clicks);
        game_hooks.view_input(GAME_MODE_CITY);
        tutorial_panel.process();
        this->input->release(0, x, y);
        game_hooks.view_input(GAME_MODE_CITY);
        tutorial_panel.process();
        this->input->idle();
    }

    // A reception desk taken from the interior catalogue (its category, its
    // item entry, the first desk on offer) and placed on the first floor
    // cell of the shown storey where the game allows it, clicked where the
    // room shows that cell.
    void place_reception() {
        if (!interior_panel.visible) {
            ASSERT_TRUE(click_named("BInter"));
            tick();
        }
        ASSERT_TRUE(interior_panel.visible);
        ASSERT_NO_FATAL_FAILURE(click_entry(InteriorPanel::CATEGORY_LIST, [](i32 id) { return id == kOtherCategory; }));
        ASSERT_NO_FATAL_FAILURE(click_entry(InteriorPanel::ITEM_LIST, [](i32 id) { return id == kReceptionEntry; }));
        ASSERT_NO_FATAL_FAILURE(click_entry(InteriorPanel::CATALOGUE_LIST, [](i32 id) {
            const ItemInfo* info = item_res.get_info(id);
            return info && info->type == kReceptionType;
        }));
        ASSERT_EQ(city_view.mode, CITY_MODE_ADD_ITEM) << "a catalogue entry is held for placing";
        Floor* floor = city_view.shown_floor();
        ASSERT_NE(floor, nullptr);
        const i32 desk = city_view.held_item, facing = city_view.place_direction;
        draw_city();
        // The spot nearest the storey's middle where the game allows the
        // desk and the player sees that floor cell, clear of the panels.
        i32 cx = -1, cy = -1, x = 0, y = 0, best = 0;
        for (i32 j = 0; j < floor->height; ++j)
            for (i32 i = 0; i < floor->width; ++i) {
                const i32 di = 2 * i - floor->width, dj = 2 * j - floor->height, d = di * di + dj * dj;
                i32 sx = 0, sy = 0;
                if ((cx >= 0 && d >= best) || !floor->can_place_item(desk, facing, i, j) ||
                    !on_scene(floor_cell_point(*floor, i, j), &sx, &sy))
                    continue;
                cx = i, cy = j, x = sx, y = sy, best = d;
            }
        ASSERT_GE(cx, 0) << "the room shows a free spot for the desk";
        hover(x, y);
        EXPECT_EQ(city_view.place_x, cx);
        EXPECT_EQ(city_view.place_y, cy);
        click_at(x, y);
        tick();
    }

    // The cursor brought over a screen point first, as a moving mouse
    // does, so that what is held stands there when the button goes down.
    void hover(i32 x, i32 y) {
        this->input->idle();
        this->input->mouse(x, y);
        input_device.event_is_mouse = 1;
        game_hooks.view_input(GAME_MODE_CITY);
    }

    // The first wall spot of the shown storey where the held picture may
    // hang and the player sees the wall's face from the room (the wall pick
    // under that screen point finds the spot): its cell, facing and screen
    // point; cx stays -1 when there is none.
    struct WallSpot {
        i32 cx = -1, cy = -1, facing = -1, x = 0, y = 0;
    };
    WallSpot find_wall_spot(Floor& floor, i32 picture, i32 storey) {
        draw_city();
        const float cell = float(BaseView::kCellSize);
        WallSpot spot;
        for (i32 j = 0; j < floor.height && spot.cx < 0; ++j)
            for (i32 i = 0; i < floor.width && spot.cx < 0; ++i)
                for (i32 d = 0; d < 8 && spot.cx < 0; d += 2) {
                    if (!floor.can_place_wall_item(picture, d, i, j)) continue;
                    // The face looks at the front cell: direction 0 at -y,
                    // 2 at +x, 4 at +y, 6 at -x.
                    const float fx = d == 2 ? 1.0f : d == 6 ? -1.0f : 0.0f, fy = d == 4 ? 1.0f : d == 0 ? -1.0f : 0.0f;
                    const float out = cell / 2 - kBehindFace;
                    const D3DVECTOR local{(float(i) + 0.5f) * cell + fx * out, (float(j) + 0.5f) * cell + fy * out,
                                          kWallAimHeight};
                    D3DVECTOR world;
                    D3DXVec3TransformCoord(&world, &local, &floor.transform);
                    i32 sx = 0, sy = 0, px = 0, py = 0, pd = 0;
                    if (!on_scene(world, &sx, &sy) ||
                        !city_view.pick_wall_cell(sx, sy, &px, &py, &pd, item_res.get_info(picture)->item_class, storey,
                                                  nullptr) ||
                        px != i || py != j || pd != d)
                        continue;
                    spot = {i, j, d, sx, sy};
                }
        return spot;
    }

    // The wall picture held from the catalogue hung on the first wall spot
    // the player sees, clicked on the face.
    void hang_picture() {
        ASSERT_EQ(city_view.mode, CITY_MODE_ADD_ITEM) << "the catalogue's picture is held for placing";
        Floor* floor = city_view.shown_floor();
        ASSERT_NE(floor, nullptr);
        const i32 picture = city_view.held_item;
        const WallSpot spot = find_wall_spot(*floor, picture, city_view.shown_floor_number());
        ASSERT_GE(spot.cx, 0) << "the room shows a wall's face where the picture may hang";
        const i32 items = floor->all_items.count;
        hover(spot.x, spot.y);
        EXPECT_EQ(city_view.place_x, spot.cx);
        EXPECT_EQ(city_view.place_y, spot.cy);
        EXPECT_EQ(city_view.place_direction, spot.facing);
        click_at(spot.x, spot.y);
        tick();
        ASSERT_EQ(floor->all_items.count, items + 1) << "the picture hangs";
        const Item* hung = floor->get_item(floor->all_items.count);
        ASSERT_NE(hung, nullptr);
        EXPECT_EQ(hung->info, picture);
        EXPECT_EQ(hung->x1, spot.cx);
        EXPECT_EQ(hung->y1, spot.cy);
        EXPECT_EQ(hung->direction, spot.facing);
    }

    // The first entry of an interior list whose code passes, clicked.
    template <class Fits>
    void click_entry(InteriorPanel::EntryList list, Fits fits) {
        frame();
        for (i32 n = 1; n <= interior_panel.list_size(list); ++n)
            if (const Button2D* b = interior_panel.list_entry(list, n); b && b->visible && fits(b->id)) {
                click_control(*b);
                tick();
                return;
            }
        FAIL() << "no entry of list " << list << " fits";
    }

    // One of the job's candidates hired from the staff panel's hire list:
    // its group opened, the first candidate chosen, the hire confirmed.
    void hire(i32 job) {
        SCOPED_TRACE(testing::Message() << "job " << job);
        Firm* firm = city_view.current_firm();
        ASSERT_NE(firm, nullptr);
        const i32 staff = firm->unit_count();
        HireGroup& group = chef_panel.hire_groups[job];
        frame();
        // A hire ends the action: the next one starts at the Hire button.
        if (chef_panel.shown_action() != ChefInfoPanel::HIRE) {
            click_control(chef_panel.hire_button);
            tick();
        }
        if (!group.expanded) {
            click_control(group.header);
            tick();
        }
        ASSERT_GE(group.count, 1) << "no candidate of the job on offer";
        // The player scrolls the list down to the group's candidates.
        if (!group.rows[1].button.visible) {
            chef_panel.hire_slider.set_value(chef_panel.hire_slider.last_value());
            frame();
        }
        ASSERT_TRUE(group.rows[1].button.visible) << "the candidate is on the list's page";
        click_control(group.rows[1].button);
        tick();
        click_control(chef_panel.hire_ok_button);
        tick();
        EXPECT_EQ(firm->unit_count(), staff + 1);
        // The panel says whom it hired; the player reads it and clicks OK.
        ASSERT_TRUE(chef_panel.popup_hire.is_shown());
        frame();
        click_control(chef_panel.popup_hire.ok_button);
        tick();
        EXPECT_FALSE(chef_panel.popup_hire.is_shown());
        // The group is closed again, so that the next one's candidates
        // stand on the list's page.
        frame();
        if (group.expanded) {
            click_control(group.toggle);
            tick();
        }
        EXPECT_FALSE(group.expanded);
    }

    PickableView pickable;

    // The game's script run once, as a city-view frame runs it.
    void script_frame() {
        game.script_step();
        frame();
    }
};

i32 staff_of(Firm* firm) { return firm ? firm->unit_count() : 0; }

TEST_F(TutorialScenarioTest, TheScriptStaffsTheRestaurantsAndStartsLessonOne) {
    Firm* treize = find_firm_by_name(Tutorial::kTutorialRestaurant);
    Firm* cosa = find_firm_by_name(Tutorial::kLesson6Restaurant);
    ASSERT_NE(treize, nullptr) << "the name's a grave is the code page's 0xE0 in the map, table and scenario";
    ASSERT_NE(cosa, nullptr);
    // Lesson 1 shows the city first, then takes the player inside.
    EXPECT_LE(city_view.mode, 0) << "the first view is the city, at street level";
    EXPECT_EQ(tutorial.lesson, 0);

    script_frame();
    EXPECT_EQ(tutorial.lesson, 1);
    EXPECT_EQ(game.tutorial_lesson, 1);
    EXPECT_TRUE(tutorial_panel.visible);
    // The step's text is on the screen, where a script can look for it.
    log.clear();
    frame();
    EXPECT_NE(log.drew_text("Welcome to your"), nullptr);
    EXPECT_EQ(staff_of(treize), 3) << "a chef, a server and Marc, the player's own chef";
    EXPECT_EQ(staff_of(cosa), 2);
    // A second frame neither staffs again nor restarts the lesson.
    tutorial.next_step();
    script_frame();
    EXPECT_EQ(tutorial.current_step(), 1);
    EXPECT_EQ(staff_of(treize), 3);

    // Lesson 2 waits for its hour of the day after lesson 1.
    tutorial.quit_lesson();
    game_clock.minute = float(8 * kMinutesPerHour + 30);
    script_frame();
    EXPECT_EQ(tutorial.lesson, 0);
    game_clock.minute = float(9 * kMinutesPerHour);
    script_frame();
    EXPECT_EQ(tutorial.lesson, 2);
}

// Lessons 7, 9, 10, 11 and 12 teach what the first campaign never offers
// (performers, recipe research budgets, the furniture suppliers' list,
// linked chefs, mysterious items): the script goes from lesson 6 to lesson
// 8 at its hour and ends there, so no lesson waits on a control the player
// cannot see.
TEST_F(TutorialScenarioTest, LessonsOnWhatTheFirstCampaignHidesAreNotGiven) {
    script_frame();
    tutorial.quit_lesson();
    EXPECT_EQ(game.game_type, kTutorialCampaign);
    EXPECT_FALSE(report_management_panel.research_tab_offered());
    EXPECT_FALSE(game.performances_available());
    EXPECT_FALSE(game.stage_6_features_available()) << "links and mysterious items";
    EXPECT_FALSE(game.full_report_list()) << "the furniture suppliers' list";
    const struct {
        const char* reached;
        i32 hour, lesson;
    } cases[] = {{"6", 14, 8}, {"8", 15, 0}, {"8", 17, 0}, {"8", 18, 0}, {"8", 19, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "after lesson " << c.reached << " at " << c.hour);
        if (tutorial.running()) tutorial.quit_lesson();
        campaign_var_list.set("tut_lesson", CAMPAIGN_VAR_INT, c.reached);
        game_clock.minute = float(c.hour * kMinutesPerHour);
        script_frame();
        EXPECT_EQ(tutorial.lesson, c.lesson);
    }
}

// Lesson 5 teaches the contest from its registration on: at its hour the
// script leaves it to the cooking hall, whose registration, opened by a
// double click on the hall, starts it, and only once.
TEST_F(TutorialScenarioTest, TheCookingHallsRegistrationStartsTheContestLesson) {
    script_frame();
    tutorial.quit_lesson();
    campaign_var_list.set("tut_lesson", CAMPAIGN_VAR_INT, "4");
    game.tutorial_lesson = 4;
    game_clock.minute = float(12 * kMinutesPerHour);
    script_frame();
    EXPECT_EQ(tutorial.lesson, 0) << "no lesson 5 without its contest";
    const char* reached = campaign_var_list.get_value("tut_lesson", 0);
    EXPECT_TRUE(reached && std::strcmp(reached, "5") == 0) << (reached ? reached : "none");

    PlaceBuilding* hall = nullptr;
    City* city = city_view.current_city();
    for (i32 n = city ? city->list_count(City::PLACE_BUILDINGS) : 0; n >= 1 && !hall; --n)
        if (PlaceBuilding* b = city->get_place_building(n); b && b->info() && !std::strcmp(b->info()->name, "HALL"))
            hall = b;
    ASSERT_NE(hall, nullptr) << "Lyon has a cooking hall";
    Place* place = hall->get_place();
    ASSERT_TRUE(place && place->has_contest());
    const ContestDef* def = place->contest->get_definition();
    ASSERT_NE(def, nullptr) << place->contest->definition_name;
    ASSERT_GE(def->round_count, 1);
    EXPECT_EQ(def->get_round(1)->recipe, recipe_res.find_recipe("MIXEDCAS")) << "the lesson's dish";

    // The hall double clicked where the city shows it, its roof; the camera
    // closes in at once.
    const u8 camera_animation = game_config.camera_animation;
    game_config.camera_animation = 0;
    city_view.select_occupier(0);
    city_view.set_mode(CITY_MODE_SELECT);
    city_view.focus_on_occupier(hall, true, false);
    draw_city();
    i32 x = 0, y = 0;
    ASSERT_NO_FATAL_FAILURE(
        screen_point({hall->position.x, hall->position.y, hall->position.z + kBuildingAimHeight}, &x, &y));
    click_at(x, y, 2);
    EXPECT_EQ(city_view.contest_pending, 1) << "the hall's building took the double click";
    wait_for_registration();
    game_config.camera_animation = camera_animation;
    ASSERT_TRUE(panels().contest_registration_open());
    EXPECT_EQ(tutorial.lesson, 5);
    EXPECT_EQ(game.tutorial_lesson, 5);
    EXPECT_TRUE(tutorial_panel.visible);

    // Opened again, the registration leaves the lesson reached alone.
    tutorial.quit_lesson();
    panels().close_contest_registration();
    panels().open_contest_registration(place->id, 0);
    EXPECT_TRUE(panels().contest_registration_open());
    EXPECT_EQ(tutorial.lesson, 0);
    panels().close_contest_registration();
}

// Next stays where the player's cursor is: two steps in a row at one place
// keep the window's size, so a click where Next was goes on, in every lesson
// the campaign gives, not only for the lesson walk that clicks Next wherever
// it is drawn. Lesson 1's step 7 has a one-line text after two lines.
TEST_F(TutorialScenarioTest, NextStaysUnderTheCursorFromStepToStep) {
    // Lesson 1, from the street: Next clicked at step 6, then clicked again
    // on the same spot.
    script_frame();
    ASSERT_EQ(tutorial.lesson, 1);
    while (tutorial.current_step() < 6) tutorial.next_step();
    frame();
    const Button2D& next = tutorial_panel.next_button;
    const i32 x = (next.draw_rect[0] + next.draw_rect[2]) / 2, y = (next.draw_rect[1] + next.draw_rect[3]) / 2;
    click_at(x, y);
    tick();
    ASSERT_EQ(tutorial.current_step(), 7);
    EXPECT_STREQ(tutorial.current_step_record()->text, "And this is your profit.");
    click_at(x, y);
    tick();
    EXPECT_EQ(tutorial.current_step(), 8) << "a click where Next was goes on";

    for (i32 lesson : {1, 2, 3, 4, 5, 6, 8}) {
        SCOPED_TRACE(testing::Message() << "lesson " << lesson);
        if (tutorial.running()) tutorial.quit_lesson();
        ASSERT_TRUE(tutorial.start(lesson));
        tutorial_panel.show();
        i32 before[6] = {-1, -1, -1, -1, -1, -1};
        for (i32 step = 0; step < tutorial.step_count; ++step) {
            frame();
            const i32 now[6] = {tutorial_panel.left, tutorial_panel.top, next.draw_rect[0],
                                next.draw_rect[1],   next.draw_rect[2],  next.draw_rect[3]};
            if (now[0] == before[0] && now[1] == before[1]) {
                EXPECT_TRUE(std::equal(now + 2, now + 6, before + 2)) << "step " << step << ": Next moved";
            }
            std::copy(now, now + 6, before);
            tutorial.next_step();
        }
    }
    tutorial.quit_lesson();
}

// A click on the lesson's window is the window's alone. At lesson 1's step
// 16 the player holds the catalogue's picture; Next, lying where the
// picture could hang, moves the lesson on and hangs nothing (the click also
// reached the placing tool, which hung and charged a second picture).
TEST_F(TutorialScenarioTest, NextOverAHeldPictureHangsNothing) {
    script_frame();
    ASSERT_EQ(tutorial.lesson, 1);
    // In by the top bar's arrow, out by Leave, in again by a double click.
    while (tutorial.current_step() < 8) tutorial.next_step();
    ASSERT_NO_FATAL_FAILURE(act({8, CLICK_HELP, "NextRest"}));
    ASSERT_NO_FATAL_FAILURE(act({9, CLICK_HELP, "Leave"}));
    ASSERT_EQ(tutorial.current_step(), 10);
    ASSERT_NO_FATAL_FAILURE(double_click_restaurant());
    ASSERT_EQ(tutorial.current_step(), 11) << "inside the restaurant";
    tutorial.next_step();
    ASSERT_TRUE(click_named("BInter"));
    tick();
    ASSERT_NO_FATAL_FAILURE(
        click_entry(InteriorPanel::CATEGORY_LIST, [](i32 id) { return id == CATEGORY_DECORATION; }));
    ASSERT_EQ(tutorial.current_step(), 14);
    tutorial.next_step();
    ASSERT_NO_FATAL_FAILURE(act({15, CATALOGUE_ENTRY}));
    ASSERT_EQ(tutorial.current_step(), 16);
    ASSERT_EQ(city_view.mode, CITY_MODE_ADD_ITEM);

    Floor* floor = city_view.shown_floor();
    ASSERT_NE(floor, nullptr);
    const WallSpot spot = find_wall_spot(*floor, city_view.held_item, city_view.shown_floor_number());
    ASSERT_GE(spot.cx, 0);
    // The player drags the window so that Next lies over that wall.
    frame();
    const Button2D& next = tutorial_panel.next_button;
    const i32 nx = (next.draw_rect[0] + next.draw_rect[2]) / 2, ny = (next.draw_rect[1] + next.draw_rect[3]) / 2;
    tutorial_panel.set_rect(tutorial_panel.left + spot.x - nx, tutorial_panel.top + spot.y - ny, tutorial_panel.width,
                            tutorial_panel.height);
    frame();
    ASSERT_EQ((next.draw_rect[0] + next.draw_rect[2]) / 2, spot.x);
    ASSERT_EQ((next.draw_rect[1] + next.draw_rect[3]) / 2, spot.y);
    const i32 items = floor->all_items.count;
    const float cash = group_array.player()->get_cash();
    hover(spot.x, spot.y);
    click_at(spot.x, spot.y);
    tick();
    EXPECT_EQ(tutorial.current_step(), 17) << "Next moved the lesson on";
    EXPECT_EQ(floor->all_items.count, items) << "the click on Next hung a picture";
    EXPECT_EQ(group_array.player()->get_cash(), cash);
}

// The player reaches the cooking hall's contest as the README says: Adv on
// the control bar, the hall's row, Go. The script gives the company Marc,
// a chef of its own who can go; the registration opens with him once the
// camera rests.
TEST_F(TutorialScenarioTest, AdventureGoTakesThePlayersChefToTheCookingHallsContest) {
    script_frame();
    tutorial.quit_lesson();
    const u8 camera_animation = game_config.camera_animation;
    game_config.camera_animation = 0;
    ASSERT_TRUE(click_named("BAdvent"));
    tick();
    ASSERT_TRUE(adventure_panel.is_open());
    ASSERT_EQ(adventure_panel.chef_count, 1) << "one chef of the player's own can go";
    ASSERT_EQ(adventure_panel.place_count, 1) << "the cooking hall, in Lyon";
    ASSERT_TRUE(click_named("AdvLocBa"));
    tick();
    EXPECT_NE(adventure_panel.selected_building, 0);
    ASSERT_TRUE(click_named("FlyPlace"));
    EXPECT_EQ(city_view.contest_pending, 1) << "Go set out for the hall's contest";
    Unit* unit = unit_array.get(city_view.contest_chef);
    const UnitChef* marc = unit ? unit->as_chef() : nullptr;
    ASSERT_NE(marc, nullptr);
    EXPECT_STREQ(marc->get_name(), "Marc Duval");
    wait_for_registration();
    game_config.camera_animation = camera_animation;
    EXPECT_TRUE(panels().contest_registration_open());
    if (tutorial.running()) tutorial.quit_lesson();
    panels().close_contest_registration();
}

// A conversation over the month's statement: the statement's Proceed, which
// the conversation does not cover, takes its click, and the conversation
// stays up. Both kinds: the story's dialogue window and a guest's talk.
TEST_F(TutorialScenarioTest, TheMonthsStatementUnderAConversationTakesItsOwnClick) {
    script_frame();
    tutorial.quit_lesson();
    struct Case {
        const char* what;
        void (*open)();
        bool (*shown)();
        void (*close)();
    };
    const Case cases[] = {
        {"the dialogue window", [] { dialog_system.add_entry(0, "A word before the books.", -1, -1, -1, -1); },
         [] { return dialog_system.count() > 0; }, [] { dialog_system.clear(); }},
        {"a guest's conversation",
         [] {
             panels().open_conversation();
             panels().add_speech(0, 0, "A word before the books.");
         },
         [] { return panels().conversation_shown(); }, [] { panels().close_conversation(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panels().month_report();
        c.open();
        tick();
        ASSERT_TRUE(panels().month_report_shown());
        ASSERT_TRUE(c.shown());
        for (i32 k = 0; k < 4 && panels().month_report_shown(); ++k) ASSERT_TRUE(click_named("Proceed"));
        EXPECT_FALSE(panels().month_report_shown()) << "Proceed went through to the statement";
        EXPECT_TRUE(c.shown()) << "the conversation stays";
        c.close();
    }
}

// Per lesson, what a step's text asks of the player where a click in the
// middle of the arrows does not do it: a control it names by its help code
// where the arrows frame a row of them (the top bar's restaurant arrows, a
// category row, a pair of tabs, the speed buttons) or in a box the step
// brings up (the OK of the recipe panel's message that the dish is on the
// menu), a wall picture taken from the interior catalogue (the arrows frame
// the panel's preview of it) and hung by a click on a wall of the 3D room
// before Next, a drink ticked in the drinks list and
// confirmed, the four staff kinds hired from the staff panel's hire list,
// the double click on the restaurant's building in the 3D city and the
// reception desk placed on a floor cell of the 3D room. No step is moved on
// for the player.
struct LessonRow {
    i32 lesson;
    std::vector<StepAct> acts;
    std::vector<i32> moved_on;
};
const LessonRow kLessons[] = {
    {1,
     {{8, CLICK_HELP, "NextRest"},
      {10, DOUBLE_CLICK_RESTAURANT},
      {13, CLICK_HELP, "m_dec_dn"},
      {15, CATALOGUE_ENTRY},
      {16, HANG_PICTURE, nullptr, true}},
     {}},
    {2, {{6, CLICK_HELP, "ToFood"}, {6, CLICK_HELP, "okD"}, {11, TICK_DRINK}, {15, CLICK_HELP, "FdAddRec"}}, {}},
    {3,
     {{1, CLICK_HELP, "HireBut"},
      {2, CLICK_HELP, "WSPane"},
      {3, HIRE_FOUR_KINDS},
      {4, PLACE_RECEPTION},
      {12, CLICK_HELP, "BSp2"},
      {21, CLICK_HELP, "ReGoal"}},
     {}},
};

// A player's walk: Next and Complete clicked by their help codes, then up
// to three clicks where the arrows point; a step still waiting after that
// is moved on for the player and noted.
TEST_F(TutorialScenarioTest, LessonsOneToThreeReachComplete) {
    for (const LessonRow& row : kLessons) {
        SCOPED_TRACE(testing::Message() << "lesson " << row.lesson);
        city_view.close_panels(true, true, true);
        if (tutorial.running()) tutorial.quit_lesson();
        // The script starts lesson 1 on its first frame and each later one
        // at its hour, on the lesson before.
        if (row.lesson > 1) {
            char before[12];
            std::snprintf(before, sizeof before, "%d", row.lesson - 1);
            campaign_var_list.set("tut_lesson", CAMPAIGN_VAR_INT, before);
            game_clock.minute = float((7 + row.lesson) * kMinutesPerHour);
        }
        script_frame();
        ASSERT_EQ(tutorial.lesson, row.lesson);
        const i32 steps = tutorial.step_count;
        ASSERT_GT(steps, 1);
        std::vector<i32> moved_on;
        for (i32 guard = 0; guard < 4 * steps && tutorial.running(); ++guard) {
            tick();
            if (tutorial.finished && click_help("HELPCOMP")) break;
            const i32 step = tutorial.current_step();
            for (const StepAct& a : row.acts)
                if (a.step == step && a.before_next) act(a);
            if (tutorial_panel.next_button.visible) click_help("HELPNEXT");
            for (const StepAct& a : row.acts)
                if (a.step == step && !a.before_next && tutorial.current_step() == step) act(a);
            // What the text asks may first bring Next up (a speed chosen).
            if (tutorial.current_step() == step && tutorial_panel.next_button.visible) click_help("HELPNEXT");
            for (i32 k = 0; k < 3 && tutorial.current_step() == step && follow_arrows(); ++k) tick();
            if (tutorial.current_step() == step) {
                moved_on.push_back(step);
                tutorial.next_step();
            }
        }
        EXPECT_FALSE(tutorial.running()) << "Complete ends the lesson";
        EXPECT_EQ(tutorial.finished, 1);
        EXPECT_FALSE(tutorial_panel.visible);
        EXPECT_EQ(moved_on, row.moved_on);
    }
}

}  // namespace
