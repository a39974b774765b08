// The city view's selection mode on the whole sample data set with
// campaign 1 running in Paris. Entering a story place: a double
// click on the covered market (a place the campaign opens) closes the
// camera in on it while the view takes no picking, and 3000 ms of the tick
// clock later the place view shows the market with the player's master chef
// at the start cell of its name record; leaving it comes back to the city; a
// place the player may not enter answers nothing. A double click on a
// restaurant shows the player's own and only turns the camera to a
// competitor's.
#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/app/sys_frame_regulator.h"
#include "engine/app/config.h"
#include "engine/audio/sound3d.h"
#include "engine/audio/sound_man.h"
#include "engine/device/surface.h"
#include "engine/device/sys3d.h"
#include "engine/scene/view.h"
#include "game/business/firm.h"
#include "game/city/city.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/res/campaign_vars.h"
#include "game/res/place_names.h"
#include "game/interior/floor.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/placeview/place_view.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "game/units/unit_player.h"
#include "engine/ui2d/canvas.h"
#include "game/contest/contest_registration.h"
#include "game/contest/cook_contest.h"
#include "game/interior/item.h"
#include "game/res/award_res.h"
#include "game/business/group.h"
#include "game/state/panel_hooks.h"
#include "platform/clock.h"
#include "game/res/ingredient_array.h"
#include "game/res/model_res.h"
#include "game/flow/game.h"
#include "game/res/name_tables.h"
#include "game/script/dialog_system.h"
#include "interface/contest/cook_cont_cs_panel.h"
#include "interface/frontend/main_menu.h"
#include "interface/contest/cook_cont_score_broad.h"
#include "interface/contest/cook_cont_win_lose_panel.h"
#include "interface/hud/adventure_panel.h"
#include "interface/staff/purchase_panel.h"
#include "tests/game/flow/title_game_fixture.h"
#include "game/tutorial/tutorial.h"
#include "tests/support/campaign_scenario.h"
#include "tests/support/null_sound.h"
#include "tests/support/pickable_view.h"
#include "tests/support/tick_clocks.h"

namespace {

// Ticks of this many milliseconds on the tick clock.
constexpr u32 kEntryTickMs = 100;
// Height of the market's roof, where the clicks aim.
constexpr float kMarketRoof = 262.0f;
// Just under the cooking hall's flat roof.
constexpr float kHallRoof = 230.0f;

class PlaceEntryTest : public TitleGameTest {
public:
    void SetUp() override {
        TitleGameTest::SetUp();
        if (HasFatalFailure()) return;
        main_menu.hide();
        ASSERT_TRUE(begin_campaign_at(1, kParisScenarioTitle));
        ASSERT_STREQ(city_name(), "Paris");
        market = place_building("MARKET");
        ASSERT_NE(market, nullptr);
        ASSERT_NE(market->get_place(), nullptr);
        // The market runs no script here unless a test gives it back its
        // own, which stocks the grocer and opens the shop.
        market->get_place()->set_script_name("");
        bistro = city_view.current_firm();
        ASSERT_NE(bistro, nullptr);
        saved_clock = frame_regulator.last;
        saved_camera_animation = game_config.camera_animation;
        game_config.camera_animation = 0;
        pickable.enter();
    }
    void TearDown() override {
        pickable.leave();
        frame_regulator.last = saved_clock;
        game_config.camera_animation = saved_camera_animation;
        TitleGameTest::TearDown();
    }

    static PlaceBuilding* place_building(const char* type) {
        City* city = city_view.current_city();
        for (i32 n = city ? city->list_count(City::PLACE_BUILDINGS) : 0; n >= 1; --n)
            if (PlaceBuilding* b = city->get_place_building(n); b && b->info() && !std::strcmp(b->info()->name, type))
                return b;
        return nullptr;
    }
    // The city camera on the occupier (no restaurant shown, so that the
    // camera may leave the bistro), the actors of the scene made, and a
    // double click on the point above its position at that height.
    void double_click_on(Occupier* o, float height) {
        city_view.select_occupier(0);
        city_view.set_mode(CITY_MODE_SELECT);
        city_view.focus_on_occupier(o, true, false);
        double_click_over(o, height);
    }
    void double_click_over(Occupier* o, float height) {
        // Picking finds what the last frame drew.
        city_view.update_actors();
        game_hooks.draw_view(GAME_MODE_CITY);
        D3DVECTOR p{o->position.x, o->position.y, o->position.z + height};
        i32 x = 0, y = 0;
        float depth = 0;
        ASSERT_TRUE(city_view.view->project_point(&p, &x, &y, &depth));
        double_click_at(x, y);
    }
    void double_click_at(i32 x, i32 y) {
        input->press(0, x, y, 2);
        game_hooks.view_input(GAME_MODE_CITY);
        input->release(0, x, y);
        input->idle();
    }
    // A tick of the loop's steps that the entry lives on.
    void tick() {
        frame_regulator.last += kEntryTickMs;
        if (sys.game_mode == GAME_MODE_CITY) game_hooks.view_input(GAME_MODE_CITY);
        game_hooks.cues_and_transitions(sys.game_mode);
    }
    // A left click at the point through the place view's input pass.
    void place_click(i32 x, i32 y) {
        input->press(0, x, y);
        game_hooks.view_input(GAME_MODE_PLACE);
        input->release(0, x, y);
        game_hooks.view_input(GAME_MODE_PLACE);
        input->idle();
    }
    // A tick of the place view: its input pass (the camera's moves) and its
    // logic step (the place's script, units and contest).
    void place_tick() {
        frame_regulator.last += kEntryTickMs;
        advance_tick_clocks(kEntryTickMs);
        game_hooks.view_input(GAME_MODE_PLACE);
        game_hooks.script_and_view_step(GAME_MODE_PLACE);
    }
    // The player's own chef: a master on the bistro's street storey.
    UnitChef* add_master_chef() {
        UnitAppearance look{};
        Floor* street = bistro->get_floor(1);
        Unit* unit = unit_array.get(street->add_unit(UNIT_CHEF, 4, 4, &look, 0, 0, 0));
        UnitChef* chef = unit ? unit->as_chef() : nullptr;
        if (chef) chef->master = 1;
        return chef;
    }

    PlaceBuilding* market = nullptr;
    Firm* bistro = nullptr;
    u32 saved_clock = 0;
    u8 saved_camera_animation = 0;
    PickableView pickable;
};

// The sample contest in the hall, from the registration on: the master
// chef, skilled in every cuisine, is the one candidate.
constexpr i16 kCookingStageStep = 14, kScoreBoardStep = 21, kFinaleStep = 22, kResultStep = 25;
// A stove: the station of the sample dishes' chopping, boiling and frying.
constexpr i32 kCookerItemType = 20;

struct ContestRun {
    explicit ContestRun(PlaceEntryTest& t) : test(t) {
        // The presentation times its waits on the program's clock: the test moves it.
        plat::use_virtual_clock(true);
    }
    ~ContestRun() {
        sys.elapsed_ms = 0;
        plat::use_virtual_clock(false);
        panels().close_contest_registration();
        // Out of contest mode, as leaving the contest goes, for the next test's registration.
        place_view.set_mode(PlaceView::MODE_PLAY);
    }
    void join_and_enter() {
        PlaceBuilding* hall = PlaceEntryTest::place_building("HALL");
        ASSERT_NE(hall, nullptr);
        place = hall->get_place();
        chef = test.add_master_chef();
        ASSERT_NE(chef, nullptr);
        // Skilled in every cuisine, the contest's French main courses among them.
        for (auto& by_type : chef->cuisine_skills)
            for (float& skill : by_type) skill = 60.0f;
        panels().open_contest_registration(place->id, 0);
        ASSERT_TRUE(panels().contest_registration_open());
        // The registration started the contest lesson, as the first campaign's
        // first contest does; the player leaves it, and the contest runs as
        // without a lesson (its cooking waits while one runs).
        EXPECT_EQ(tutorial.lesson, 5);
        tutorial.quit_lesson();
        contest_registration.candidates.clear(true);
        const i16 id = i16(chef->id);
        contest_registration.candidates.append(&id);
        contest_registration.selection = 1;
        GroupBase* company = group_array.get(1);
        const float cash = company->get_cash();
        ASSERT_TRUE(contest_registration.join());
        // What the Join button does after a successful join.
        place->contest->run_step = 1;
        place_view.enter_floor(i16(place->id));
        sys.set_game_mode(GAME_MODE_PLACE, true);
        ASSERT_EQ(place->contest->team_list.count, 1) << "the one candidate joins alone";
        ASSERT_TRUE(tick_until(ContestRegistration::kTeamRunStep, 200)) << "the opening waits for the team";
        ASSERT_TRUE(contest_registration.enter());
        EXPECT_FLOAT_EQ(company->get_cash(), cash - 1500) << "the fee leaves the cash";
        EXPECT_EQ(place->contest->phase, CookContest::PHASE_CHOOSING);
    }
    bool tick_until(i16 step, i32 ticks) {
        for (i32 n = 0; n < ticks && place->contest->run_step != step; ++n) test.place_tick();
        return place->contest->run_step == step;
    }
    // The company's recipe of the dish the round names.
    i16 round_recipe() const {
        const ContestDef* def = place->contest->get_definition();
        const ContestRound* round = def ? def->get_round(place->contest->round) : nullptr;
        return round ? i16(recipe_array.find_recipe(round->recipe)) : 0;
    }
    // The cooking stage's GO: dish and chef chosen, the cooking started.
    void go(i16 recipe) {
        ASSERT_NE(recipe, 0);
        CookContest& contest = *place->contest;
        contest.chosen_chef = 1;
        contest.chosen_recipe = recipe;
        ASSERT_TRUE(contest.can_start_cooking());
        contest.start_cooking();
        contest.run_step = kCookingStageStep + 1;
    }
    // A frame of the place view's panels, then a left click at the button's
    // centre through the place view's input.
    void draw_panels() {
        for (i32 pass : {1, 2, 4}) {
            panels().draw(PanelHooks::PLACE_PANELS, pass);
            panels().draw(PanelHooks::PLACE_POPUPS, pass);
        }
        canvas.clear_batch();
    }
    void click_at(i32 x, i32 y) {
        draw_panels();
        test.place_click(x, y);
    }
    void click(const Button2D& b) {
        draw_panels();
        click_at((b.draw_rect[0] + b.draw_rect[2]) / 2, (b.draw_rect[1] + b.draw_rect[3]) / 2);
    }
    // The stage shows the round's dish chosen and its GO pressed: the
    // cooking starts and the presentation turns to the cooking view.
    void go_on_stage(i16 recipe) {
        CookContest& contest = *place->contest;
        ASSERT_TRUE(panels().cooking_stage_shown()) << "round " << i32(contest.round);
        EXPECT_EQ(contest.chosen_chef, 1) << "the stage starts on the first member";
        // The recipe panel's contest list chooses the dish; the stage's arrows
        // step through the eligible dishes only when there are two or more.
        contest.chosen_recipe = recipe;
        cook_cont_cs_panel.process();
        click(cook_cont_cs_panel.go_button);
        EXPECT_EQ(contest.run_step, kCookingStageStep + 1);
        EXPECT_EQ(contest.phase, CookContest::PHASE_COOKING);
        contest.mini_game_points = bonus_points;
    }
    // The score board after the round: shown once the camera rests, its
    // button pressed once it has slid in.
    void next_on_board() {
        CookContest& contest = *place->contest;
        for (i32 n = 0; n < 200 && !panels().score_board_shown(); ++n) test.place_tick();
        ASSERT_TRUE(panels().score_board_shown()) << "round " << i32(contest.round);
        for (i32 n = 0; n < 40; ++n) test.place_tick();
        click(cook_cont_score_broad.next_button);
        EXPECT_FALSE(panels().score_board_shown());
    }

    // One round from the cooking stage's turn to the score board's: GO with
    // the recipe, each team's cook at a station of its own area, the round
    // scored within the competitors' ranges and every team's dish shown.
    void play_round(i16 recipe) {
        CookContest& contest = *place->contest;
        const i32 r = contest.round;
        ASSERT_TRUE(tick_until(kCookingStageStep, 3000)) << "round " << r << " stuck at " << contest.run_step;
        if (on_stage) {
            test.place_tick();
            ASSERT_NO_FATAL_FAILURE(go_on_stage(recipe));
        } else {
            ASSERT_NO_FATAL_FAILURE(go(recipe));
        }
        std::set<i32> cooked;
        // The stage's progress bar while a cook works: it moves, and stops short of full.
        float cooking_share = 0.0f;
        for (i32 n = 0; n < 6000 && contest.run_step != kScoreBoardStep; ++n) {
            test.place_tick();
            for (i32 i = place->units.count; i >= 1; --i) {
                UnitPlayer* p = place->get_unit(i) ? place->get_unit(i)->as_player() : nullptr;
                const Item* work = p ? item_array.get(p->target_items[Unit::kWorkItem]) : nullptr;
                if (work && work->id == contest.find_station(p->id, work->type)) cooked.insert(p->team);
            }
            if (on_stage && panels().cooking_stage_shown() && contest.phase == CookContest::PHASE_COOKING) {
                cook_cont_cs_panel.process();
                bool cooking = false;
                for (i32 i = place->units.count; i >= 1; --i) {
                    const UnitPlayer* p = place->get_unit(i) ? place->get_unit(i)->as_player() : nullptr;
                    cooking |= p && p->task.id == UnitPlayer::TASK_PREPARE_FOOD;
                }
                if (cooking) cooking_share = std::max(cooking_share, cook_cont_cs_panel.progress_share());
            }
        }
        if (on_stage) {
            EXPECT_GT(cooking_share, 0.2f) << "round " << r << ": the bar moves while they cook";
            EXPECT_LE(cooking_share, 0.95f) << "round " << r;
        }
        ASSERT_EQ(contest.run_step, kScoreBoardStep) << "round " << r << " ends with the score board's turn";
        EXPECT_EQ(cooked, (std::set<i32>{-1, 0, 1})) << "round " << r;
        EXPECT_EQ(contest.phase, CookContest::PHASE_JUDGING);
        const ContestDef* def = contest.get_definition();
        ASSERT_EQ(contest.score_table.row_count, 3);
        i32 player_score = 0;
        for (i32 i = 0; i < contest.score_table.row_count; ++i)
            if (contest.score_table.rows[i].team == -1) player_score = contest.score_table.rows[i].scores[r - 1];
        for (i32 i = 0; i < contest.score_table.row_count; ++i) {
            const ScoreRow& row = contest.score_table.rows[i];
            ASSERT_GE(row.score_count, r);
            if (row.team == -1) {
                EXPECT_GT(row.scores[r - 1], 0) << "the player's dish is rated in round " << r;
                continue;
            }
            const ContestTeam* team = def->get_team(row.team);
            const ContestCompetitor& cook = team->competitors[contest.round_cook_of_team(row.team)];
            EXPECT_GE(row.scores[r - 1], cook.score_min) << "team " << i32(row.team) << " round " << r;
            // A competitor with a bonus answers a better dish by 1 up to its bonus.
            EXPECT_LE(row.scores[r - 1],
                      std::max<i32>(cook.score_max, cook.score_bonus ? player_score : 0) + cook.score_bonus)
                << "team " << i32(row.team) << " round " << r;
            EXPECT_NE(team->dish_item, 0) << "team " << i32(row.team) << "'s dish is shown in round " << r;
        }
        EXPECT_NE(def->dish_item, 0) << "the player's dish is shown in round " << r;
    }

    PlaceEntryTest& test;
    Place* place = nullptr;
    UnitChef* chef = nullptr;
    // Rounds are played through the cooking stage's GO rather than directly,
    // with these points as the round's bonus games would have won them.
    bool on_stage = false;
    i16 bonus_points = 0;
};

TEST_F(PlaceEntryTest, TheMarketOpensInThePlaceViewAfterTheCameraClosesIn) {
    UnitChef* chef = add_master_chef();
    ASSERT_NE(chef, nullptr);
    Place* place = market->get_place();
    ASSERT_NO_FATAL_FAILURE(double_click_on(market, kMarketRoof));
    const u32 clicked = frame_regulator.last;
    CameraParams aimed;
    city_view.view->get_camera(&aimed);
    EXPECT_EQ(city_view.picking_blocked, 1);
    EXPECT_EQ(city_view.input_enabled, 0);
    EXPECT_EQ(city_view.request_time, clicked);
    // The place is shown at once, with the chef standing in for the player
    // where the market's name record starts (cell 20, 12, facing 2).
    EXPECT_EQ(place_view.get_current_place(), place);
    Unit* avatar = unit_array.get(place->player_unit);
    ASSERT_NE(avatar, nullptr);
    ASSERT_NE(avatar->as_player(), nullptr);
    EXPECT_EQ(avatar->as_player()->represented_unit, chef->id);
    EXPECT_STREQ(avatar->as_player()->display_name, chef->get_name());
    const PlaceNameInfo* start = place_name_res.get(place->place_name);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(avatar->cell_x(), start->value_1);
    EXPECT_EQ(avatar->cell_y(), start->value_2);

    // Until 3000 ms have passed the city stays and the camera closes in on
    // the market, by one step as camera moves are instant; a double click
    // meanwhile picks nothing (a second choice would have put the entry off).
    tick();
    ASSERT_NO_FATAL_FAILURE(double_click_over(market, kMarketRoof));
    EXPECT_EQ(city_view.request_time, clicked);
    while (frame_regulator.last - clicked < 3000) {
        ASSERT_EQ(sys.game_mode, GAME_MODE_CITY) << (frame_regulator.last - clicked) << " ms after the click";
        tick();
    }
    EXPECT_FLOAT_EQ(city_view.view->camera.distance, aimed.distance - 300.0f);
    for (i32 n = 0; n < 40 && sys.game_mode == GAME_MODE_CITY; ++n) tick();
    ASSERT_EQ(sys.game_mode, GAME_MODE_PLACE);
    EXPECT_GT(frame_regulator.last - clicked, 3000u);
    EXPECT_EQ(place_view.get_current_place(), place);
    EXPECT_EQ(city_view.picking_blocked, 0);
    EXPECT_EQ(city_view.input_enabled, 1);

    // Leaving the place gives the city back.
    place_view.leave_place();
    EXPECT_EQ(sys.game_mode, GAME_MODE_CITY);
    EXPECT_STREQ(city_name(), "Paris");
    EXPECT_EQ(city_view.entered, 1);
}

TEST_F(PlaceEntryTest, APlaceThePlayerMayNotEnterAnswersNothing) {
    Place* place = market->get_place();
    place->access = 0;
    const i16 shown = place_view.current_place;
    ASSERT_NO_FATAL_FAILURE(double_click_on(market, kMarketRoof));
    EXPECT_EQ(city_view.picking_blocked, 0);
    EXPECT_EQ(city_view.contest_pending, 0);
    EXPECT_EQ(city_view.input_enabled, 1);
    EXPECT_EQ(place_view.current_place, shown);
    for (i32 n = 0; n < 40; ++n) tick();
    EXPECT_EQ(sys.game_mode, GAME_MODE_CITY);
}

// The campaign gives the cooking hall its contest: a double click on it
// opens the contest's registration once the camera has come close, instead
// of entering the hall.
TEST_F(PlaceEntryTest, TheCookingHallOpensItsContestsRegistration) {
    PlaceBuilding* hall = place_building("HALL");
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(hall->get_place(), nullptr);
    ASSERT_TRUE(hall->get_place()->has_contest());
    EXPECT_STREQ(hall->get_place()->contest->definition_name, "SPRING.TXT");
    ASSERT_NO_FATAL_FAILURE(double_click_on(hall, kHallRoof));
    EXPECT_EQ(city_view.contest_pending, 1);
    for (i32 n = 0; n < 40 && !panels().contest_registration_open(); ++n) tick();
    EXPECT_TRUE(panels().contest_registration_open());
    EXPECT_EQ(city_view.contest_pending, 0);
    EXPECT_EQ(sys.game_mode, GAME_MODE_CITY) << "the hall is entered only by joining";
    // The first campaign's first contest teaches itself.
    EXPECT_EQ(tutorial.lesson, 5);
    EXPECT_EQ(game.tutorial_lesson, 5);
    tutorial.quit_lesson();
    panels().close_contest_registration();
}

// The player's road into the contest: the registration opened on the
// hall, a chef of the player's as the one candidate, Join enters the hall
// and, once the presentation is ready, Enter pays the fee and opens the
// contest; the player's chef then walks in as a contestant.
TEST_F(PlaceEntryTest, JoiningAndEnteringPaysTheFeeAndBringsTheTeamIn) {
    ContestRun run(*this);
    ASSERT_NO_FATAL_FAILURE(run.join_and_enter());
    Place* place = run.place;
    bool walked_in = false;
    for (i32 n = 0; n < 600 && !walked_in; ++n) {
        place_tick();
        for (i32 i = place->units.count; i >= 1 && !walked_in; --i) {
            const Unit* u = place->get_unit(i);
            const UnitPlayer* p = u ? const_cast<Unit*>(u)->as_player() : nullptr;
            walked_in = p && p->team == UnitPlayer::kNoTeam && p->represented_unit == run.chef->id;
        }
    }
    EXPECT_TRUE(walked_in) << "the player's chef comes in as a contestant, run step " << place->contest->run_step;
}

// In the contest place the place view's sound step runs with its frame:
// the listener stands on the place camera's line of sight at its near
// plane, and the hall's crowd (the contest ambience, a loop) plays.
TEST_F(PlaceEntryTest, TheHallsCrowdIsHeardWhereThePlaceCameraStands) {
    ASSERT_TRUE(null_sound_output());
    sound3d.init();
    sound_man.deinit();
    sound_man.init();
    sound_on = true;
    ContestRun run(*this);
    ASSERT_NO_FATAL_FAILURE(run.join_and_enter());
    SoundSource* crowd = sound_man.slots[SoundMan::CONTEST_AMBIENCE];
    ASSERT_NE(crowd, nullptr);
    ASSERT_NE(sound3d.listener, nullptr);
    EXPECT_EQ(crowd->buffers_queued(), 0) << "silent before the place's frame";
    game_hooks.draw_view(GAME_MODE_PLACE);
    EXPECT_GT(crowd->buffers_queued(), 0) << "the crowd plays";
    EXPECT_TRUE(crowd->looping);
    CameraParams camera;
    place_view.view->get_camera(&camera);
    const D3DVECTOR& at = sound3d.listener->position;
    const float dx = at.x - camera.target.x, dy = at.y - camera.target.y, dz = at.z - camera.target.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), camera.distance - place_view.view->near_clip, 1.0f);
}

// The sample contest as the hall stages it: every team walks in to its own
// cooking place; in each of the two rounds the cooks prepare their dishes
// at the stations of their areas and the round is scored against the
// computer teams within their competitors' ranges; the finale shows the
// result and the player's place brings its prize and award.
TEST_F(PlaceEntryTest, TheContestRunsFromTheEntrancesToThePrizes) {
    ContestRun run(*this);
    ASSERT_NO_FATAL_FAILURE(run.join_and_enter());
    Place* place = run.place;
    CookContest& contest = *place->contest;
    ASSERT_TRUE(run.tick_until(kCookingStageStep, 6000)) << "stuck at run step " << contest.run_step;
    // Everyone stands at its own cooking place, waiting.
    i32 contestants = 0;
    for (i32 i = place->units.count; i >= 1; --i) {
        UnitPlayer* p = place->get_unit(i) ? place->get_unit(i)->as_player() : nullptr;
        if (!p || p->task.id != UnitPlayer::TASK_COOK_CONT) continue;
        ++contestants;
        i32 x = 0, y = 0, dir = 0;
        ASSERT_TRUE(contest.cook_position(p->id, &x, &y, &dir));
        EXPECT_EQ(p->cell_x(), x) << "team " << p->team << " member " << p->slot;
        EXPECT_EQ(p->cell_y(), y) << "team " << p->team << " member " << p->slot;
        EXPECT_EQ(p->task.state, UnitPlayer::CONT_WAIT);
    }
    EXPECT_EQ(contestants, 5) << "the player's chef and two teams of two";
    // Each team's area holds the stations its cooks need.
    for (i32 i = place->units.count; i >= 1; --i) {
        UnitPlayer* p = place->get_unit(i) ? place->get_unit(i)->as_player() : nullptr;
        if (p && p->task.id == UnitPlayer::TASK_COOK_CONT) {
            EXPECT_NE(contest.find_station(p->id, kCookerItemType), 0) << "team " << p->team;
        }
    }
    // Round 1: the player's chef cooks the round's onion soup.
    const i16 soup = run.round_recipe();
    ASSERT_NO_FATAL_FAILURE(run.play_round(soup));
    // The score board's next round: back to the cooking stage.
    contest.next_round();
    EXPECT_EQ(contest.get_definition()->dish_item, 0) << "the dishes of round 1 are cleared";
    EXPECT_EQ(contest.get_definition()->get_team(0)->dish_item, 0) << "the dishes of round 1 are cleared";
    // Round 2 names only a cuisine: the soup again.
    ASSERT_NO_FATAL_FAILURE(run.play_round(soup));
    // After the last round the score board turns to the finale: the
    // player's chef goes to its finishing place and shows the result.
    contest.run_step = kFinaleStep;
    ASSERT_TRUE(run.tick_until(kResultStep, 3000)) << "stuck at run step " << contest.run_step;
    const i32 place_won = contest.score_table.player_place();
    const ScoreRow* first = contest.score_table.get(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(place_won == 0, first->team == -1);
    for (i32 i = 1; i < contest.score_table.row_count; ++i)
        EXPECT_GE(contest.score_table.get(i - 1)->total(), contest.score_table.get(i)->total()) << "sorted by total";
    // What the result panel does: the prizes of the player's place, then
    // the end of the contest with its continuation.
    GroupBase* company = group_array.get(1);
    const float cash = company->get_cash();
    static constexpr float kPrizeCash[] = {8000, 3000, 1000};
    static constexpr const char* kAwards[] = {"SPRING_CUP1", "SPRING_CUP2", "SPRING_CUP3"};
    contest.award_prizes();
    EXPECT_FLOAT_EQ(company->get_cash(), cash + kPrizeCash[place_won]) << "place " << place_won + 1;
    EXPECT_NE(award_array.find(kAwards[place_won]), 0) << "place " << place_won + 1;
    contest.finish(place_won == 0);
    EXPECT_STREQ(place->script_name, place_won == 0 ? "SPRING_WON.txt" : "SPRING_LOST.txt");
    EXPECT_EQ(contest.get_definition(), nullptr) << "no next contest: the state is empty";
    EXPECT_EQ(sys.game_mode, GAME_MODE_CITY) << "the hall is left";
    for (i32 i = place->units.count; i >= 1; --i) {
        UnitPlayer* p = place->get_unit(i) ? place->get_unit(i)->as_player() : nullptr;
        EXPECT_TRUE(!p || p->task.id != UnitPlayer::TASK_COOK_CONT) << "no contestant stays";
    }
}

// Winning a campaign's final contest ends the campaign: the campaign
// counts as completed, the title world and its menu come back, and the
// story place plays the campaign's ending, whose first line waits for the
// player.
struct CampaignEnd {
    i32 game_type;
    const char* final_code;
    const char* script;
    const char* first_line;
};

void win_the_final(const CampaignEnd& c) {
    PlaceBuilding* hall = PlaceEntryTest::place_building("HALL");
    ASSERT_NE(hall, nullptr);
    Place* place = hall->get_place();
    CookContest& contest = *place->contest;
    ASSERT_TRUE(contest.set_definition("SPRING.TXT"));
    ContestDef* def = contest.get_definition();
    def->contest_id = i16(cook_cont_name_res.find(c.final_code));
    game.game_type = c.game_type;
    ASSERT_TRUE(c.game_type == 1 ? def->is_campaign_final() : def->is_campaign2_final());
    contest.score_table.create(def->team_count, def->round_count);
    contest.phase = CookContest::PHASE_CHOOSING;
    place_view.enter_floor(i16(place->id));
    sys.set_game_mode(GAME_MODE_PLACE, true);
    const i16 serial = game_config.game_serial;
    contest.finish(true);
    EXPECT_EQ(game_config.game_serial, serial + 1) << "one more completed campaign";
    EXPECT_EQ(game.game_type, 0);
    EXPECT_EQ(game.scenario_number, 0);
    EXPECT_TRUE(main_menu.visible) << "the title menu behind the ending";
    ASSERT_EQ(sys.game_mode, GAME_MODE_PLACE);
    Place* intro = place_view.get_current_place();
    ASSERT_NE(intro, nullptr);
    EXPECT_STREQ(intro->script_name, c.script);
    EXPECT_EQ(place_view.is_ending(), c.game_type == 1);
    place_view.place_step();
    ASSERT_NE(dialog_system.entry(1), nullptr) << "the ending's first line";
    EXPECT_STREQ(dialog_system.entry(1)->text.c_str(), c.first_line);
}

TEST_F(PlaceEntryTest, AWonCampaignFinalPlaysTheEndingOverTheTitleMenu) {
    win_the_final({1, "FINAL", "Ending.txt", "The final is won. All of Paris is talking about your cooking."});
}

TEST_F(PlaceEntryTest, AWonSecondCampaignFinalPlaysItsCelebration) {
    win_the_final(
        {2, "KQ2HF1", "S2_016-Celebrate.txt", "Your restaurants are famous the world over. Time to celebrate!"});
}

// The sample contest as a player plays it through its panels: each round's
// dish chosen on the cooking stage and GO pressed, the score board's button
// after each round (the next round, then the finale), and the result's
// screens clicked through: the prize of the player's place reaches the
// company and the contest takes its continuation.
TEST_F(PlaceEntryTest, TheStageTheBoardAndTheResultCarryTheContestToItsEnd) {
    ContestRun run(*this);
    run.on_stage = true;
    // Bonus games won in both rounds make the dish a full 100: the
    // competitor who answers a better dish with a bonus beats it in round 2
    // by at most 3, not enough to catch up on round 1.
    run.bonus_points = 100;
    ASSERT_NO_FATAL_FAILURE(run.join_and_enter());
    Place* place = run.place;
    CookContest& contest = *place->contest;
    const i16 soup = run.round_recipe();
    ASSERT_NO_FATAL_FAILURE(run.play_round(soup));
    EXPECT_FALSE(panels().cooking_stage_shown()) << "the round's end hides the stage";
    ASSERT_NO_FATAL_FAILURE(run.next_on_board());
    EXPECT_EQ(contest.round, 2);
    ASSERT_NO_FATAL_FAILURE(run.play_round(soup));
    ASSERT_NO_FATAL_FAILURE(run.next_on_board());
    EXPECT_EQ(contest.run_step, kFinaleStep) << "after the last round the board turns to the finale";
    // The result shows once the player's chef has reached its finishing
    // place; showing it pays the prize of the player's place.
    GroupBase* company = group_array.get(1);
    const float cash = company->get_cash();
    ASSERT_TRUE(run.tick_until(kResultStep, 3000)) << "stuck at run step " << contest.run_step;
    ASSERT_TRUE(cook_cont_win_lose_panel.visible);
    ASSERT_EQ(contest.score_table.player_place(), 0) << "the player won";
    EXPECT_FLOAT_EQ(company->get_cash(), cash + 8000) << "the first prize's cash";
    EXPECT_EQ(cook_cont_win_lose_panel.screen, CookContWinLosePanel::SCREEN_INTRO);
    // The sample's first prize holds a skill level, a recipe, an ingredient
    // and cash: the winner's screens after the award show each of them.
    std::vector<i16> screens;
    for (i32 n = 0; n < 12 && cook_cont_win_lose_panel.visible; ++n) {
        run.click_at(20, 20);
        screens.push_back(cook_cont_win_lose_panel.screen);
    }
    // A chef whose popularity rank the prize raised adds the chef-rank screen before the end.
    std::erase(screens, i16(CookContWinLosePanel::SCREEN_CHEF_RANK));
    EXPECT_EQ(screens, (std::vector<i16>{1, 2, 3, 4, 5, 6, 7, CookContWinLosePanel::SCREEN_END}));
    EXPECT_FALSE(cook_cont_win_lose_panel.visible);
    EXPECT_STREQ(place->script_name, "SPRING_WON.txt") << "the win continuation";
    EXPECT_EQ(sys.game_mode, GAME_MODE_CITY) << "the hall is left";
}

// The campaign's market with its own script: the grocer it puts behind the
// middle stall shows the seven ingredients it was stocked with as the chef
// arrives, and buying two of them puts them into the chef's inventory and
// takes their total from the company's cash.
TEST_F(PlaceEntryTest, TheMarketsGrocerSellsSevenIngredientsToTheChef) {
    UnitChef* chef = add_master_chef();
    ASSERT_NE(chef, nullptr);
    market->get_place()->set_script_name("MARKET.SCR");
    // The market's tile game, which comes first once a campaign, was played.
    campaign_var_list.add("market_tiles");
    ASSERT_NO_FATAL_FAILURE(double_click_on(market, kMarketRoof));
    for (i32 n = 0; n < 60 && sys.game_mode == GAME_MODE_CITY; ++n) tick();
    ASSERT_EQ(sys.game_mode, GAME_MODE_PLACE);
    for (i32 n = 0; n < 10 && !panels().ingredients_shown(); ++n) place_tick();
    ASSERT_TRUE(panels().ingredients_shown()) << "the grocer's script shows the wares";
    BuyIngredPanel& shop = buy_ingredients_panel;
    Unit* grocer = unit_array.get(shop.seller_unit);
    ASSERT_NE(grocer, nullptr);
    ASSERT_NE(grocer->as_player(), nullptr);
    EXPECT_STREQ(grocer->as_player()->script_name, "SELL_INGREDIENT_1.txt");
    EXPECT_EQ(grocer->get_floor(), static_cast<Floor*>(market->get_place()));
    EXPECT_EQ(shop.buyer_unit, chef->id) << "the chef who entered buys";
    shop.rebuild_list();
    ASSERT_EQ(shop.entry_count, 7);
    // Two kilograms of the first and three of the last.
    shop.entries[0].amount = 2;
    shop.entries[6].amount = 3;
    shop.total_cost = shop.compute_total();
    const InventoryEntry* first = shop.record_of(shop.entries[0]);
    const InventoryEntry* last = shop.record_of(shop.entries[6]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(shop.total_cost, 2 * first->mean_value + 3 * last->mean_value, 0.005f);
    GroupBase* company = group_array.get(bistro->group_id);
    ASSERT_NE(company, nullptr);
    const float cash = company->get_cash();
    ASSERT_TRUE(shop.buy());
    EXPECT_NEAR(company->get_cash(), cash - shop.total_cost, 0.01f);
    ASSERT_EQ(chef->inventory.count, 2);
    for (const InventoryEntry* sold : {first, last}) {
        const i32 own = chef->find_inventory(InventoryEntry::KIND_INGREDIENT, sold->second_id);
        const InventoryEntry* bought = inventory_array.get(own);
        ASSERT_NE(bought, nullptr);
        EXPECT_FLOAT_EQ(bought->quantity, sold == first ? 2.0f : 3.0f);
        EXPECT_EQ(bought->quality, sold->quality);
    }
    shop.done_popup.hide();
    shop.close();
    place_view.leave_place();
}

// The Adventure button's road: the bistro's chef of her own model is
// listed, flown to the market, and the grocer's wares are offered to her.
TEST_F(PlaceEntryTest, TheAdventureChefFliesToTheMarketAndBuysThere) {
    UnitAppearance look{};
    const i16 model = i16(model_res.find_unique("ChefRosa", 0));
    ASSERT_GT(model, 0);
    look.unique_model = model;
    Unit* unit = unit_array.get(bistro->get_floor(1)->add_unit(UNIT_CHEF, 4, 4, &look, 0, 0, 0));
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(unit->is_unique_model_chef());
    market->get_place()->set_script_name("MARKET.SCR");
    // The market's tile game, which comes first once a campaign, was played.
    campaign_var_list.add("market_tiles");
    adventure_panel.open();
    ASSERT_EQ(adventure_panel.chef_count, 1);
    adventure_panel.selected_chef_index = 0;
    i32 row = 0;
    for (i32 i = 1; i <= adventure_panel.place_count && !row; ++i)
        if (AdventPanel::building_of(*adventure_panel.place_entry(i)) == market) row = i;
    ASSERT_GT(row, 0) << "the market is listed";
    adventure_panel.selected_city = adventure_panel.place_entry(row)->city;
    adventure_panel.selected_building = adventure_panel.place_entry(row)->building_index;
    adventure_panel.fly_to_place();
    for (i32 n = 0; n < 60 && sys.game_mode == GAME_MODE_CITY; ++n) tick();
    ASSERT_EQ(sys.game_mode, GAME_MODE_PLACE);
    for (i32 n = 0; n < 10 && !panels().ingredients_shown(); ++n) place_tick();
    ASSERT_TRUE(panels().ingredients_shown());
    EXPECT_EQ(buy_ingredients_panel.buyer_unit, unit->id);
    buy_ingredients_panel.rebuild_list();
    EXPECT_EQ(buy_ingredients_panel.entry_count, 7);
    buy_ingredients_panel.close();
    place_view.leave_place();
}

TEST_F(PlaceEntryTest, WithoutAMasterChefThePlaceIsEnteredWithoutAnAvatar) {
    ASSERT_NO_FATAL_FAILURE(double_click_on(market, kMarketRoof));
    EXPECT_EQ(place_view.get_current_place(), market->get_place());
    EXPECT_EQ(market->get_place()->player_unit, 0);
    for (i32 n = 0; n < 40 && sys.game_mode == GAME_MODE_CITY; ++n) tick();
    EXPECT_EQ(sys.game_mode, GAME_MODE_PLACE);
}

// The bistro wears the market's hall as its exterior, so that a double click
// over its middle finds the building.
TEST_F(PlaceEntryTest, ARestaurantShowsItsStreetStoreyOnlyToItsOwner) {
    ActorDef* hall = market->info()->get_model();
    ASSERT_NE(hall, nullptr);
    struct Case {
        i16 company;
        bool shown;
    };
    for (const Case c : {Case{2, false}, Case{1, true}}) {
        bistro->group_id = c.company;
        // On the hall, then a little aside, so that the turn shows.
        city_view.select_occupier(0);
        city_view.set_mode(CITY_MODE_SELECT);
        city_view.focus_on_occupier(bistro, true, false);
        CameraParams aside;
        city_view.view->get_camera(&aside);
        aside.target.x += 200.0f;
        city_view.view->set_camera(&aside);
        city_view.create_upgrade_actor(hall, bistro, 1, false);
        ASSERT_NO_FATAL_FAILURE(double_click_over(bistro, kMarketRoof));
        EXPECT_TRUE(city_view.cam_man->moving()) << "company " << c.company;
        EXPECT_NEAR(city_view.cam_man->to.target.x, bistro->position.x, 1.0f) << "company " << c.company;
        EXPECT_EQ(city_view.selected_occupier, c.shown ? bistro->id : 0) << "company " << c.company;
        EXPECT_EQ(city_view.floor_id, c.shown ? bistro->get_floor(bistro->get_main_floor_index())->id : 0);
        city_view.cam_man->progress = 1.0f;
    }
    bistro->group_id = 1;
}

}  // namespace
