// A campaign game on the whole sample data set, driven by clicks and keys
// through the game's own input pass: New game opens the campaign selection,
// campaign 2 asks once and starts on its first scenario's city, date, goals
// and speed; the speed keys and the in-game menu work in play; the month's
// end brings the win/lose screen; Main menu goes back to the title world
// without leaving anything behind. The mended faults: a campaign without
// scenarios is refused with the world untouched, a scenario without a first
// view shows its first city, and campaign 1 without an intro place starts at
// once.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <utility>
#include <vector>

#include "engine/app/config.h"
#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"
#include "engine/audio/sound3d.h"
#include "engine/audio/sound_man.h"
#include "engine/base/date_info.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/fx/light_sys.h"
#include "engine/scene/scene.h"
#include "engine/scene/view.h"
#include "engine/texts/text_tables.h"
#include "game/tutorial/tutorial.h"
#include "game/business/company_recipe.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/recipe_res.h"
#include "game/business/firm.h"
#include "game/business/firm_sites.h"
#include "game/res/name_tables.h"
#include "game/business/group.h"
#include "game/state/messages.h"
#include "engine/texts/text_special.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/decor.h"
#include "game/res/city_res.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/res/end_cond_res.h"
#include "game/state/event_registry.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/flow/game_hooks.h"
#include "game/res/campaign_vars.h"
#include "game/res/scenario_res.h"
#include "game/roads/car_array.h"
#include "game/roads/car_res.h"
#include "game/roads/road_network.h"
#include "game/script/dialog_system.h"
#include "game/script/script_statement.h"
#include "interface/business/end_of_month_report.h"
#include "interface/hud/control_bar.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/option_menu.h"
#include "interface/frontend/select_campaign_panel.h"
#include "game/placeview/place_view.h"
#include "interface/frontend/win_lose_screen.h"
#include "platform/d3d9_headless.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/game/flow/title_game_fixture.h"
#include "tests/support/campaign_scenario.h"

namespace {

class CampaignStartTest : public TitleGameTest {
protected:
    void SetUp() override {
        saved_first_campaign = game_config.first_campaign;
        game_config.first_campaign = 1;
        TitleGameTest::SetUp();
    }
    void TearDown() override {
        game_config.first_campaign = saved_first_campaign;
        TitleGameTest::TearDown();
    }
    void draw_panels(i32 pass) override {
        TitleGameTest::draw_panels(pass);
        Frame2D::disp(&option_menu, pass);
        option_menu.disp_popups(pass);
        Frame2D::disp(&win_lose_screen, pass);
    }
    // New game, then campaign 2 (confirmed when asked).
    void start_campaign_2() {
        click_title(MainMenu::NEW_GAME);
        ASSERT_TRUE(select_campaign_panel.visible);
        click(select_campaign_panel.campaign2_button);
        if (select_campaign_panel.confirm_popup.is_shown()) click(select_campaign_panel.confirm_popup.ok_button);
    }

    // The fixture runs without sound; this opens the device (OpenAL's null
    // output) and starts the sound manager again on it.
    void turn_sound_on() {
        sound3d.init();
        sound_man.deinit();
        sound_man.init();
        sound_on = true;
    }
    // One tick of the place view: its input (with a left click when asked),
    // its place step, the panels' step, then the dialogue window's drawing
    // (which finishes a line shown whole).
    void place_tick(bool with_click) {
        if (with_click) input->press(0, 300, 300);
        game_hooks.view_input(sys.game_mode);
        if (with_click) input->release(0, 300, 300);
        input->idle();
        game_hooks.script_and_view_step(sys.game_mode);
        game_hooks.panels_and_tickers(sys.game_mode);
        for (u8 pass = 1; pass <= 8; pass = u8(pass << 1)) dialog_system.disp(pass);
    }
    // Clicks through campaign 1's intro place (two clicks a line) to the
    // campaign in the city.
    void skip_intro() {
        for (i32 tick = 0; tick < 10 && sys.game_mode == GAME_MODE_PLACE; ++tick) place_tick(true);
    }
    u8 saved_first_campaign = 0;
};

TEST_F(CampaignStartTest, Campaign2StartsOnItsFirstScenario) {
    ASSERT_NO_FATAL_FAILURE(start_campaign_2());
    EXPECT_FALSE(select_campaign_panel.visible);
    EXPECT_FALSE(main_menu.visible);
    EXPECT_EQ(game_config.first_campaign, 0);  // confirmed once, not asked again
    EXPECT_EQ(load_progress.count, LoadingProgress::total_of(LOADING_TYPE_CAMPAIGN_2) + 2);
    EXPECT_EQ(load_progress.type, LOADING_TYPE_NONE);
    EXPECT_EQ(game.game_type, 2);
    EXPECT_EQ(game.scenario_number, 1);
    EXPECT_EQ(sys.game_mode, GAME_MODE_CITY);
    EXPECT_STREQ(city_name(), "Munich");
    ASSERT_NE(city_view.view, nullptr);
    EXPECT_EQ(city_view.view->scene, city_view.current_scene());
    ASSERT_NE(city_view.current_scene(), nullptr);
    EXPECT_EQ(city_view.entered, 1);
    // The first city shown after the world was rebuilt takes its map's day
    // lights (the ambient light and the sun) and its sky.
    EXPECT_NE(city_view.current_scene()->sky_mesh, nullptr);
    EXPECT_EQ(light_sys.scene_light(0), city_view.current_scene()->get_light(0));
    // "Start: 2026, 6, 1, 8, 0" and 24 months.
    EXPECT_EQ(game_clock.day, date_info.julian_date(2026, 6, 1));
    EXPECT_FLOAT_EQ(game_clock.minute, 480.0f);
    EXPECT_EQ(game.months_allowed, 24);
    EXPECT_EQ(game.deadline_day, date_info.add_months(game_clock.day, 24));
    EXPECT_EQ(game.scenario_start_day, game_clock.day);
    // "Monthly Profit=10000,0,,0": the goal table's row, the base as target.
    ASSERT_EQ(game.win_goal_count, 1);
    EXPECT_EQ(game.win_goals[0].row, end_cond_res.find_by_name("Monthly Profit"));
    EXPECT_GT(game.win_goals[0].row, 0);
    EXPECT_FLOAT_EQ(game.win_goals[0].target, 10000.0f);
    EXPECT_EQ(game.bonus_goal_count, 0);
    EXPECT_EQ(sys.speed, 1);
    EXPECT_EQ(sys.running, 1);
    EXPECT_EQ(city_array.count(), 1);
    // The player's company starts a campaign with "GROUP" CASHRPG, beside
    // one computer company.
    ASSERT_EQ(group_array.count(), 2);
    ASSERT_NE(group_array.player(), nullptr);
    EXPECT_FLOAT_EQ(group_array.player()->get_cash(), 250000.0f);
    EXPECT_NE(group_array.get(2)->as_group_ai(), nullptr);
}

TEST_F(CampaignStartTest, SpeedKeysAndThePauseFollowTheSpeedTable) {
    ASSERT_NO_FATAL_FAILURE(start_campaign_2());
    struct Case {
        i32 key;
        i16 speed;
        u8 running;
        u8 lit2, lit3, lit4;
    };
    const Case cases[] = {
        {'2', 2, 1, 1, 0, 0},  {'3', 4, 1, 1, 1, 0}, {'4', 12, 1, 1, 1, 1},
        {'1', 1, 1, 0, 0, 0},  {'p', 0, 0, 0, 0, 0},  // the pause keeps the speed lights of the speed it saved
        {'P', 1, 1, 0, 0, 0},                         // and resumes it
        {'4', 12, 1, 1, 1, 1}, {'0', 0, 0, 1, 1, 1},  // 0 pauses only
        {'0', 0, 0, 1, 1, 1},                         // ... and a paused game stays paused
        {'3', 4, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        key(c.key);
        frame();  // the lights follow the speed when drawn
        EXPECT_EQ(sys.speed, c.speed) << char(c.key);
        EXPECT_EQ(sys.running, c.running) << char(c.key);
        EXPECT_EQ(bot_menu_bar.buttons[ControlBar::SPEED_2].down, c.lit2) << char(c.key);
        EXPECT_EQ(bot_menu_bar.buttons[ControlBar::SPEED_3].down, c.lit3) << char(c.key);
        EXPECT_EQ(bot_menu_bar.buttons[ControlBar::SPEED_4].down, c.lit4) << char(c.key);
    }
    // The speed buttons on the bar do what the keys do.
    click(bot_menu_bar.buttons[ControlBar::SPEED_2]);
    EXPECT_EQ(sys.speed, 2);

    // While the in-game menu is up, a speed changes nothing.
    key(27);
    ASSERT_TRUE(option_menu.visible);
    const i16 under_menu = sys.speed;
    bot_menu_bar.set_speed(4, false);
    EXPECT_EQ(sys.speed, under_menu);
    key(27);
    EXPECT_FALSE(option_menu.visible);
    EXPECT_EQ(sys.speed, 2);  // the menu's pause is undone
}

TEST_F(CampaignStartTest, TheClockTextsShowTheDateAndTwelveHourTime) {
    char text[48];
    struct Case {
        float minute;
        const char* shown;
    };
    const Case cases[] = {
        {750.0f, "12:30 PM"}, {5.0f, "00:05 AM"}, {719.9f, "11:59 AM"}, {1439.0f, "11:59 PM"}, {780.0f, "01:00 PM"}};
    for (const Case& c : cases) {
        ControlBar::time_text(text, sizeof text, c.minute);
        EXPECT_STREQ(text, c.shown) << c.minute;
    }
    ControlBar::date_text(text, sizeof text, 6, 1, 2026);
    EXPECT_STREQ(text, "Jun 1, `26");
    // The bar's spacing spreads the 26 gaps over the width beyond 692.
    EXPECT_FLOAT_EQ(bot_menu_bar.spacing, (1024.0f - 692.0f) / 26.0f);
    EXPECT_EQ(bot_menu_bar.buttons[ControlBar::REPORTS].draw_rect[0], i32(35.0f + 3.0f * bot_menu_bar.spacing));
    EXPECT_EQ(bot_menu_bar.buttons[ControlBar::OPTIONS].draw_rect[1], 768 - 36);
}

TEST_F(CampaignStartTest, TheEventButtonBlinksWhileEventsWaitAndPicksTheFirst) {
    ASSERT_NO_FATAL_FAILURE(start_campaign_2());
    ControlBar& bar = bot_menu_bar;
    frame();
    EXPECT_EQ(bar.buttons[ControlBar::NEW_EVENT].enabled, 0);
    EXPECT_STREQ(bar.buttons[ControlBar::NEW_EVENT].faces[Button2D::NORMAL].name, "neU");
    EXPECT_EQ(bar.pick_event(), nullptr);
    event_registry.add(5, EVENT_TYPE_MESSAGE);
    event_registry.add(6, EVENT_TYPE_MESSAGE);
    std::vector<std::string> faces;
    for (i32 tick = 0; tick < 4; ++tick) {
        sys.last_tick_time += 100;
        frame();
        faces.push_back(bar.buttons[ControlBar::NEW_EVENT].faces[Button2D::NORMAL].name);
    }
    EXPECT_EQ(faces, (std::vector<std::string>{"neD2", "neD1", "neD2", "neD1"}));
    EXPECT_EQ(bar.buttons[ControlBar::NEW_EVENT].enabled, 1);
    ASSERT_NE(bar.pick_event(), nullptr);
    EXPECT_EQ(bar.pick_event()->message_id, 5);
    // The message and tips buttons wait for restaurants and tips.
    EXPECT_EQ(bar.buttons[ControlBar::MESSAGES].enabled, 0);
    EXPECT_EQ(bar.buttons[ControlBar::TIPS].enabled, 0);
}

TEST_F(CampaignStartTest, TheMonthsEndShowsTheProgressAndADeadlineLoses) {
    ASSERT_NO_FATAL_FAILURE(start_campaign_2());
    // A month passes (1 June to 1 July) in one day step of the city view.
    game_clock.minute = 1439.5f;
    sys.set_speed(1, false);
    game_clock.process(1000, true);
    EXPECT_EQ(game_clock.month, 7);
    // The month's report comes first and waits for the restaurants to close;
    // the progress screen waits behind it until it is read.
    EXPECT_TRUE(end_of_month_report.visible);
    end_of_month_report.close();
    EXPECT_TRUE(win_lose_screen.visible);
    EXPECT_EQ(win_lose_screen.result, WinLoseScreen::PROGRESS);
    EXPECT_EQ(win_lose_screen.mode, WinLoseScreen::MONTHLY);
    frame();
    EXPECT_EQ(sys.speed, 0);  // the screen pauses the game under it
    click(win_lose_screen.monthly_frame.ok_button);
    EXPECT_FALSE(win_lose_screen.visible);
    EXPECT_EQ(sys.running, 1);

    // At the deadline the scenario is lost.
    game_clock.day = game.deadline_day;
    game.check_end_conditions(0);
    EXPECT_EQ(game.game_over, -1);
    EXPECT_TRUE(win_lose_screen.visible);
    EXPECT_EQ(win_lose_screen.result, WinLoseScreen::LOST);
    EXPECT_EQ(WinLoseScreen::gauge_width(game.deadline_day, game.scenario_start_day, game.deadline_day), 463);
    EXPECT_EQ(WinLoseScreen::scroll_max(5, 2), 4);
    EXPECT_EQ(WinLoseScreen::scroll_max(2, 2), 1);
    // The monthly goal (10000 profit) can be eased on a retry.
    EXPECT_TRUE(win_lose_screen.can_be_easier());
    frame();
    click(win_lose_screen.main_menu_button);
    EXPECT_FALSE(win_lose_screen.visible);
    EXPECT_TRUE(main_menu.visible);
    EXPECT_STREQ(city_name(), "MainMenu1");
    // The lost campaign's stage stays under the title menu, where a month's
    // end brings no progress screen.
    EXPECT_EQ(game.scenario_number, 1);
    game_clock.minute = 1439.5f;
    game_clock.day = date_info.julian_date(2002, 1, 31);
    game_clock.month = 1;
    game_clock.process(1000, true);
    EXPECT_FALSE(win_lose_screen.visible);
}

// The campaign book is a front-end screen: no city music cue or ambience
// under it, and a month's end neither checks the goals nor opens the
// progress screen over it.
TEST_F(CampaignStartTest, TheCampaignBookHoldsTheMusicAndTheMonthsEnd) {
    ASSERT_NO_FATAL_FAILURE(start_campaign_2());
    EXPECT_FALSE(game_hooks.front_end_screen_open(false));
    select_campaign_panel.open();
    ASSERT_FALSE(main_menu.visible);
    EXPECT_TRUE(game_hooks.front_end_screen_open(false));
    EXPECT_TRUE(game_hooks.front_end_screen_open(true));

    game_clock.minute = 1439.5f;
    sys.set_speed(1, false);
    game_clock.process(1000, true);
    EXPECT_EQ(game_clock.month, 7);
    EXPECT_FALSE(win_lose_screen.visible) << "no progress screen over the book";
    game.free_end_conds();
    game.next_month();
    EXPECT_FALSE(win_lose_screen.visible) << "no goal check under the book";
    select_campaign_panel.hide();
    EXPECT_FALSE(game_hooks.front_end_screen_open(false));
    game.next_month();
    EXPECT_TRUE(win_lose_screen.visible);
}

// New game keeps its own click sounding, and each drawn city frame puts the
// listener on the camera's line of sight at the near plane.
TEST_F(CampaignStartTest, NewGameKeepsItsClickAndTheListenerFollowsTheCamera) {
    turn_sound_on();
    ASSERT_NE(sound3d.listener, nullptr);
    finish_logo();
    i32 x, y;
    MainMenu::button_position(MainMenu::NEW_GAME, current_display_mode.width, current_display_mode.height, &x, &y);
    click(x + 10, y + 10);
    ASSERT_TRUE(select_campaign_panel.visible);
    i32 sounding = 0;
    for (const SoundVoice& v : sound_man.voices) sounding += v.source && v.source->buffers_queued() > 0;
    EXPECT_EQ(sounding, 1) << "the button's click";
    click(select_campaign_panel.campaign2_button);
    if (select_campaign_panel.confirm_popup.is_shown()) click(select_campaign_panel.confirm_popup.ok_button);
    ASSERT_STREQ(city_name(), "Munich");

    View* view = city_view.view;
    CameraParams camera;
    view->get_camera(&camera);
    camera.target.x += 700.0f;
    camera.heading += 0.5f;
    view->set_camera(&camera);
    draw_front_end_frame();
    const float along = camera.distance - view->near_clip;
    const float cp = std::cos(camera.pitch);
    const D3DVECTOR expected{camera.target.x - along * cp * std::cos(camera.heading),
                             camera.target.y - along * cp * std::sin(camera.heading),
                             camera.target.z + along * std::sin(camera.pitch)};
    const D3DVECTOR at = sound3d.listener->position;
    EXPECT_NEAR(at.x, expected.x, 0.5f);
    EXPECT_NEAR(at.y, expected.y, 0.5f);
    EXPECT_NEAR(at.z, expected.z, 0.5f);
}

// The cursor at the screen's edge scrolls the city, but not under the title
// menu or the campaign book.
TEST_F(CampaignStartTest, TheTitleAndTheCampaignBookKeepTheCameraStill) {
    finish_logo();
    input_device.x = 0;
    input_device.y = 300;
    auto scrolls = [] {
        city_view.cam_man->progress = 1.0f;
        city_view.process_input();
        return city_view.cam_man->progress != 1.0f;
    };
    EXPECT_FALSE(scrolls()) << "under the title menu";
    main_menu.hide();
    select_campaign_panel.open();
    EXPECT_FALSE(scrolls()) << "under the campaign book";
    select_campaign_panel.hide();
    EXPECT_TRUE(scrolls()) << "in the city";
}

TEST_F(CampaignStartTest, AnEmptyWinListWinsAndNextMovesToTheFollowingScenario) {
    ASSERT_NO_FATAL_FAILURE(start_campaign_2());
    game.free_end_conds();
    game.next_month();
    ASSERT_TRUE(win_lose_screen.visible);
    EXPECT_EQ(win_lose_screen.result, WinLoseScreen::WON);
    frame();
    click(win_lose_screen.next_button);
    EXPECT_FALSE(win_lose_screen.visible);
    EXPECT_EQ(game.scenario_number, 2);
    // Scenario 2 keeps the date ("Start: -1") and adds Los Angeles.
    EXPECT_STREQ(city_name(), "Los Angeles");
    EXPECT_EQ(city_array.count(), 2);
    // Next on the last scenario completes the campaign without another.
    const i16 last = i16(campaign_res.get(2)->scenario_count);
    ASSERT_GT(last, 2);
    game.scenario_number = last;
    const i16 completed = game_config.game_serial;
    win_lose_screen.show(WinLoseScreen::WON, WinLoseScreen::RESULT);
    win_lose_screen.next();
    EXPECT_EQ(game.scenario_number, last + 1);
    EXPECT_EQ(game_config.game_serial, completed + 1);
    EXPECT_EQ(city_array.count(), 2);
}

TEST_F(CampaignStartTest, MendedFaultsOfTheCampaignStart) {
    // A campaign without scenarios is refused before the world is cleared.
    ScenaRes* campaign2 = campaign_res.get(2);
    const i32 scenarios = campaign2->scenario_count;
    campaign2->scenario_count = 0;
    testing::internal::CaptureStderr();
    finish_logo();
    select_campaign_panel.open();
    select_campaign_panel.choose(2);
    const std::string said = testing::internal::GetCapturedStderr();
    campaign2->scenario_count = scenarios;
    EXPECT_NE(said.find("no scenarios"), std::string::npos) << said;
    EXPECT_TRUE(main_menu.visible);
    EXPECT_STREQ(city_name(), "MainMenu1");
    EXPECT_EQ(game.game_type, 0);

    // A scenario without a first view starts on its first city.
    ScenarioList& views = campaign2->get(1)->lists[ScenarioInfo::FIRST_VIEW];
    const i32 view_count = views.count;
    views.count = 0;
    main_menu.hide();
    EXPECT_TRUE(main_menu.begin_campaign(2));
    views.count = view_count;
    EXPECT_STREQ(city_name(), "Munich");
    EXPECT_EQ(city_view.view->scene, city_view.current_scene());

    // Campaign 1 cannot show its intro place yet, so it starts at once, on
    // its first scenario: a new player's first game is the tutorial.
    select_campaign_panel.open();
    select_campaign_panel.choose(1);
    EXPECT_EQ(select_campaign_panel.pending_campaign, 0);
    EXPECT_EQ(game.game_type, 1);
    EXPECT_EQ(game.scenario_number, scenario_titled(1, kTutorialScenarioTitle));
    EXPECT_EQ(game.scenario_number, 1);
    EXPECT_STREQ(city_name(), "Lyon");
    EXPECT_EQ(sys.game_mode, GAME_MODE_CITY);
}

// After its intro place campaign 1 opens on its tutorial: the city of
// Lyon at street level, where the player's bistro stands.
TEST_F(CampaignStartTest, Campaign1OpensOnTheTutorialsCity) {
    finish_logo();
    main_menu.hide();
    select_campaign_panel.open();
    select_campaign_panel.choose(1);
    skip_intro();
    EXPECT_STREQ(city_name(), "Lyon");
    EXPECT_LE(city_view.mode, 0);
    const Firm* bistro = find_firm_by_name(Tutorial::kTutorialRestaurant);
    ASSERT_NE(bistro, nullptr);
    EXPECT_EQ(bistro->get_group(), group_array.player());
}

// The tutorial's city shows its map's houses and trees: its first view shows
// the city again after the bistro, and that refresh takes the decors' actors
// with the city's groups; the city view makes them again. Before, they
// stayed undrawn for the rest of the game.
TEST_F(CampaignStartTest, TheTutorialsCityKeepsItsHousesAndTreesDrawn) {
    finish_logo();
    main_menu.hide();
    select_campaign_panel.open();
    select_campaign_panel.choose(1);
    skip_intro();
    City* city = city_view.current_city();
    ASSERT_NE(city, nullptr);
    ASSERT_GT(city->list_count(City::DECORS), 0);
    auto undrawn = [city] {
        int n = 0;
        for (i32 i = 1; i <= city->list_count(City::DECORS); ++i)
            n += CityView::world_actor(city->get_decor(i)->actor_index) == nullptr;
        return n;
    };
    EXPECT_EQ(undrawn(), 0);
    // Shown again, as a scenario's first view shows a city.
    city_view.goto_city_by_name("Lyon");
    ASSERT_EQ(city_view.current_city(), city);
    EXPECT_EQ(undrawn(), 0);
}

// The Paris scenario opens on the player's Le Petit Four; opened bare it
// hears what it lacks, and the clock reports its complaints.
TEST_F(CampaignStartTest, TheParisScenarioOpensOnThePlayersBistro) {
    finish_logo();
    main_menu.hide();
    ASSERT_TRUE(begin_campaign_at(1, kParisScenarioTitle));
    ASSERT_STREQ(city_name(), "Paris");
    Firm* bistro = city_view.current_firm();
    ASSERT_NE(bistro, nullptr);
    EXPECT_STREQ(bistro->get_name(), "Le Petit Four");
    EXPECT_EQ(bistro->get_group(), group_array.player());
    EXPECT_EQ(bistro->floor_count(), 2);
    EXPECT_GT(bistro->upgrades.count, 0) << "drawn by its upgrades";
    // The scenario's one recipe, its onions and cream at the qualities it
    // gives (2 and 1 steps of 20); the title game's recipes went with it.
    ASSERT_EQ(recipe_array.size(), 1);
    const Recipe* soup = recipe_array.get(recipe_array.find_recipe(recipe_res.find_recipe("ONIONSP")));
    ASSERT_NE(soup, nullptr);
    for (const auto& [code, quality] : {std::pair{"ONION", 40}, std::pair{"CREAM", 20}}) {
        const IngredientEntry* e = soup->get_ingredient(soup->find_ingredient(ingred_res.find_ingredient(code)));
        ASSERT_NE(e, nullptr) << code;
        EXPECT_EQ(e->quality, quality) << code;
    }
    // Opened bare, in its hours, it is told what it lacks, once each.
    bistro->set_open_switch(FIRM_OPEN_FOR_BUSINESS);
    game_clock.minute = 12 * 60;
    bistro->process();
    bistro->process();
    EXPECT_EQ(i32(bistro->open_state), FIRM_OPEN);
    ASSERT_EQ(bistro->message_count(), 3);
    for (i32 i = 1; i <= 3; ++i) {
        const MessageRecord* m = message_array.get(bistro->get_message_id(i));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->kind, 11 + i);
        EXPECT_STREQ(m->text, t_mess_message(i16(11 + i)));
    }
    EXPECT_STREQ(message_res.get(14)->code, "NORECEPT");
    // Each hour, complaints at or above the row's level (50) are reported by name, once.
    bistro->complaint_level = 49.5f;
    message_tick.mark_generate(MESSAGE_PERIOD);
    message_tick.generate();
    EXPECT_EQ(bistro->message_count(), 3);
    bistro->complaint_level = 50.0f;
    for (i32 hour = 0; hour < 2; ++hour) {
        message_tick.mark_generate(MESSAGE_PERIOD);
        message_tick.generate();
    }
    ASSERT_EQ(bistro->message_count(), 4);
    EXPECT_STREQ(message_array.get(bistro->get_message_id(4))->text, "Complaints are piling up at Le Petit Four.");
}

// Campaign 1's event script speaks in Paris; while its line is up the
// dialogue window takes all of the city view's input, and going back to the
// title ends both the conversation and the script.
// New game, campaign 1: the story place "Intro" plays in the place view.
// Each of its two lines waits for the player: a click shows it whole and
// the next goes on. After the second the script notes a campaign variable
// and leaves for the city, where the campaign starts on the panels' step
// of the same tick (which, as any new game, empties the variables again).
// Campaign 2's Rome scenario keeps the map's computer-run trattoria: the
// player's company has a rival there, with its own script.
TEST_F(CampaignStartTest, Campaign2sRomeScenarioHasAComputerRunRival) {
    finish_logo();
    main_menu.hide();
    ASSERT_TRUE(begin_campaign_at(2, "A Master's Kitchen"));
    ASSERT_STREQ(city_name(), "Rome");
    const Firm* rival = find_firm_by_name("Trattoria Sole");
    ASSERT_NE(rival, nullptr);
    EXPECT_TRUE(rival->is_ai_owned());
    EXPECT_NE(rival->get_group(), nullptr);
    EXPECT_NE(rival->get_group(), group_array.player());
    // The free game's sites of the same map are not this scenario's.
    EXPECT_EQ(find_firm_by_name("Pasta Corner"), nullptr);
}

TEST_F(CampaignStartTest, Campaign1PlaysItsIntroPlaceFromTheTitleMenu) {
    click_title(MainMenu::NEW_GAME);
    ASSERT_TRUE(select_campaign_panel.visible);
    click(select_campaign_panel.campaign1_button);
    ASSERT_EQ(sys.game_mode, GAME_MODE_PLACE);
    EXPECT_EQ(select_campaign_panel.pending_campaign, 1);
    EXPECT_TRUE(place_view.is_intro());
    EXPECT_FALSE(place_view.is_ending());
    EXPECT_EQ(game.game_type, 0);
    const char* const lines[] = {"Spring in Paris. A letter from Odette has found you at last.",
                                 "Her little bistro by the river needs a new chef, and she has chosen you."};
    place_tick(false);
    for (i32 n = 0; n < 2; ++n) {
        const char* line = lines[n];
        // Without a click the line stays up, also past the first ticks.
        for (i32 tick = 0; tick < 3; ++tick) {
            ASSERT_EQ(sys.game_mode, GAME_MODE_PLACE) << line;
            ASSERT_NE(dialog_system.entry(1), nullptr) << line;
            EXPECT_STREQ(dialog_system.entry(1)->text.c_str(), line);
            if (tick < 2) place_tick(false);
        }
        place_tick(true);
        ASSERT_EQ(sys.game_mode, GAME_MODE_PLACE) << "the click that shows the line whole left: " << line;
        ASSERT_NE(dialog_system.entry(1), nullptr);
        EXPECT_STREQ(dialog_system.entry(1)->text.c_str(), line);
        if (n == 0) place_tick(true);
    }
    // The last click: the script's step ends the scene, the panels' step
    // starts the campaign.
    EXPECT_EQ(campaign_var_list.find("intro_seen"), 0);
    input->press(0, 300, 300);
    game_hooks.view_input(sys.game_mode);
    input->release(0, 300, 300);
    input->idle();
    game_hooks.script_and_view_step(sys.game_mode);
    EXPECT_EQ(sys.game_mode, GAME_MODE_CITY);
    EXPECT_STREQ(campaign_var_list.get_value("intro_seen", 0), "1");
    EXPECT_EQ(dialog_system.count(), 0);
    EXPECT_EQ(game.game_type, 0);
    game_hooks.panels_and_tickers(sys.game_mode);
    EXPECT_EQ(game.game_type, 1);
    EXPECT_EQ(game.scenario_number, scenario_titled(1, kTutorialScenarioTitle));
    EXPECT_STREQ(city_name(), "Lyon");
    EXPECT_EQ(select_campaign_panel.pending_campaign, 0);
    // Leaving cleared the intro place for its next showing.
    EXPECT_EQ(place_view.get_current_place(), nullptr);
}

// Escape leaves the intro even while a line is up, but not on the first
// two ticks after entering.
TEST_F(CampaignStartTest, EscapeSkipsCampaign1sIntro) {
    finish_logo();
    main_menu.hide();
    select_campaign_panel.open();
    select_campaign_panel.choose(1);
    ASSERT_EQ(sys.game_mode, GAME_MODE_PLACE);
    auto escape_tick = [this] {
        input->key(PlaceView::kEscape);
        input_device.event_type = InputDevice::KEY_DOWN;
        game_hooks.view_input(sys.game_mode);
        input->key_up();
        input->idle();
        game_hooks.script_and_view_step(sys.game_mode);
        game_hooks.panels_and_tickers(sys.game_mode);
    };
    for (i32 tick = 1; tick <= PlaceView::kSettleTicks; ++tick) {
        escape_tick();
        ASSERT_EQ(sys.game_mode, GAME_MODE_PLACE) << "Escape on tick " << tick << " left the intro";
    }
    ASSERT_NE(dialog_system.entry(1), nullptr) << "the first line is up";
    escape_tick();
    EXPECT_EQ(sys.game_mode, GAME_MODE_CITY);
    EXPECT_EQ(game.game_type, 1);
    EXPECT_STREQ(city_name(), "Lyon");
}

TEST_F(CampaignStartTest, TheParisScriptSpeaksAndEndsWithTheGame) {
    finish_logo();
    main_menu.hide();
    ASSERT_TRUE(begin_campaign_at(1, kParisScenarioTitle));
    ASSERT_STREQ(city_name(), "Paris");
    game_hooks.script_and_view_step(GAME_MODE_CITY);
    ASSERT_NE(game.compiled_script, nullptr);
    ASSERT_NE(dialog_system.entry(1), nullptr);
    EXPECT_STREQ(dialog_system.entry(1)->text.c_str(),
                 "Welcome to Paris! Odette's little bistro by the river is yours now.");
    key('2');
    EXPECT_EQ(sys.speed, 1) << "the speed key went past the dialogue window";
    // A press shows the line whole, the draw finishes it, the next press
    // goes on to the second line (as the extracted table words it). The
    // script's step follows the input of the same tick, as in the loop.
    auto press_tick = [this] {
        input->press(0, 300, 300);
        game_hooks.view_input(GAME_MODE_CITY);
        game_hooks.script_and_view_step(GAME_MODE_CITY);
        input->release(0, 300, 300);
        input->idle();
    };
    press_tick();
    EXPECT_STREQ(dialog_system.entry(1)->text.c_str(),
                 "Welcome to Paris! Odette's little bistro by the river is yours now.");
    dialog_system.disp(4);
    press_tick();
    ASSERT_NE(dialog_system.entry(1), nullptr);
    EXPECT_STREQ(dialog_system.entry(1)->text.c_str(), "Fill its tables, and soon all of Paris will talk about it.");

    option_menu.return_to_main_menu(false);
    EXPECT_EQ(dialog_system.count(), 0);
    EXPECT_EQ(game.compiled_script, nullptr);
}

// The traffic of the title city differs from round to round (its cars, the
// pieces that have listed one, the car models drawn so far): it goes before
// the heap is counted.
void drop_traffic() {
    car_array.clear();
    if (City* city = city_view.current_city(); city && city->road_network)
        for (i32 n = 1; n <= city->road_network->road_count; ++n) city->road_network->get_road(n)->cars.release();
    for (i32 n = 1; n <= car_res.count; ++n) car_res.get(n)->free_def();
}

TEST_F(CampaignStartTest, BackToTheTitleThreeTimesLeavesNothingBehind) {
    ASSERT_NO_FATAL_FAILURE(start_campaign_2());
    i32 blocks = 0;
    unsigned objects = 0;
    for (i32 round = 0; round < 3; ++round) {
        key(27);
        ASSERT_TRUE(option_menu.visible) << round;
        frame();
        click(option_menu.left + 20, option_menu.row_top(4) + 8);  // Main menu, below Restart in a campaign
        ASSERT_TRUE(option_menu.main_menu_popup.is_shown()) << round;
        click(option_menu.main_menu_popup.ok_button);
        EXPECT_FALSE(option_menu.visible);
        EXPECT_TRUE(main_menu.visible);
        EXPECT_EQ(game.game_type, 0);
        EXPECT_EQ(game.scenario_number, 0);
        EXPECT_STREQ(city_name(), "MainMenu1");
        EXPECT_EQ(sys.game_mode, GAME_MODE_CITY);
        EXPECT_EQ(sys.speed, 1);
        drop_traffic();
        texture_manager.purge(0);
        if (round == 0) {
            blocks = mem.block_count();
            objects = plat::d3d_live_objects();
        } else {
            EXPECT_EQ(mem.block_count(), blocks) << "round " << round;
            EXPECT_EQ(plat::d3d_live_objects(), objects) << "round " << round;
        }
        ASSERT_NO_FATAL_FAILURE(start_campaign_2());
    }
}

}  // namespace

// Every scenario of both campaigns, begun on a fresh world: each restaurant
// its restaurant list names and each restaurant its win and lose goals are
// measured at stands on one of its cities, so that no goal waits on a
// restaurant the player can never have.
TEST_F(CampaignStartTest, EveryRestaurantAScenarioNamesStandsInItsCities) {
    finish_logo();
    main_menu.hide();
    for (i32 c = 1; c <= CmpgnRes::kCampaignCount; ++c) {
        const ScenaRes* campaign = campaign_res.get(c);
        ASSERT_NE(campaign, nullptr);
        ASSERT_GT(campaign->scenario_count, 0);
        for (i32 n = 1; n <= campaign->scenario_count; ++n) {
            // The titles first: beginning a scenario builds a new world.
            const std::string title = campaign_res.get(c)->get(n)->title;
            SCOPED_TRACE(testing::Message() << "campaign " << c << ", " << title);
            ASSERT_TRUE(begin_campaign_at(c, title.c_str()));
            const ScenarioInfo* s = campaign_res.get(c)->get(n);
            std::vector<std::string> named;
            const ScenarioList& list = s->lists[ScenarioInfo::RESTAURANTS];
            for (i32 i = 1; i <= list.count; ++i) named.push_back(list.get(i)->key);
            for (const ScenarioConditions* goals : {&s->win, &s->lose})
                for (i32 i = 1; i <= goals->count; ++i)
                    if (const i16 r = goals->get(i)->restaurant) {
                        const RestNameRecord* record = restaurant_name_res.get(r);
                        ASSERT_NE(record, nullptr) << "goal " << i;
                        named.push_back(record->name);
                    }
            for (const std::string& name : named) EXPECT_NE(find_firm_by_name(name.c_str()), nullptr) << name;
        }
    }
}
