// The staff panel over the one-restaurant game (Rome staffed, a second
// restaurant in Paris): its layout by display height, opening from the
// control bar and the view's pick, hiring from Rome's job market, firing
// (only a member who is there), the pay buttons' steps, transfers and their
// refusals, the list ranges, the modal pop-ups and the pictures' release.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/config.h"
#include "engine/device/display_mode.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/res/staff_res.h"
#include "game/res/staff_tuning.h"
#include "game/state/mysterious_item.h"
#include "game/units/unit_array.h"
#include "game/units/unit_captain.h"
#include "game/units/unit_chef.h"
#include "game/res/unit_res.h"
#include "game/units/unit_staff.h"
#include "generated/texts/t_chefin.h"
#include "game/units/unit_captain.h"
#include "game/units/unit_server.h"
#include "interface/staff/staff_panel.h"
#include "platform/clock.h"
#include "tests/support/one_restaurant.h"
#include "tests/support/panel_driver.h"

namespace {

using panel_test::PanelDriver;

std::vector<std::string> played;
void record_effect(const char* name) { played.emplace_back(name); }

ChefInfoPanel& panel() { return chef_panel; }

i32 staff_count(const Firm* f) {
    i32 n = 0;
    for (i32 i = 1; i <= f->unit_count(); ++i)
        if (Unit* u = unit_array.get(f->get_unit_id(i)); u && u->as_staff()) ++n;
    return n;
}

i32 count_of(const Firm* f, i16 type) {
    i32 n = 0;
    for (i32 i = 1; i <= f->unit_count(); ++i)
        if (const Unit* u = unit_array.get(f->get_unit_id(i)); u && u->unit_type == type) ++n;
    return n;
}

// The ids of the firm's units of a type, in staff-list order.
std::vector<i16> members(const Firm* f, i16 type) {
    std::vector<i16> ids;
    for (i32 i = 1; i <= f->unit_count(); ++i)
        if (const Unit* u = unit_array.get(f->get_unit_id(i)); u && u->unit_type == type) ids.push_back(u->id);
    return ids;
}

class StaffPanelTest : public OneRestaurantTest {
protected:
    void SetUp() override {
        OneRestaurantTest::SetUp();
        if (HasFatalFailure()) return;
        plat::use_virtual_clock(true);
        played.clear();
        saved_play = ChefInfoPanel::play_effect;
        ChefInfoPanel::play_effect = record_effect;
        driver = std::make_unique<PanelDriver>(
            *input, [this] { frame(); }, [] { game_hooks.view_input(GAME_MODE_CITY); });
    }
    void TearDown() override {
        ChefInfoPanel::play_effect = saved_play;
        plat::use_virtual_clock(false);
        OneRestaurantTest::TearDown();
    }
    // The control bar's Staff button, then the page and action asked for.
    void open_overview() {
        ASSERT_TRUE(driver->click_help("BChef"));
        ASSERT_TRUE(panel().shown);
        ASSERT_EQ(panel().page, ChefInfoPanel::OVERVIEW_PAGE);
        frame();
    }
    void start_hiring() {
        ASSERT_NO_FATAL_FAILURE(open_overview());
        ASSERT_TRUE(driver->click_help("HireBut"));
        ASSERT_EQ(panel().page, ChefInfoPanel::CHEF_PAGE);
        ASSERT_EQ(panel().action, ChefInfoPanel::HIRE);
        frame();
    }
    // The chef page on the firm's first chef, in the action.
    void chef_page_action(i16 action) {
        ASSERT_NO_FATAL_FAILURE(open_overview());
        panel().page = ChefInfoPanel::CHEF_PAGE;
        frame();
        ASSERT_GT(panel().chef_unit_id, 0);
        panel().start_action(action);
        frame();
    }
    static i32 offered_chefs() {
        i32 n = 0;
        for (i32 i = 1; i <= staff_res.count; ++i)
            n += staff_res.get(i)->job == UNIT_CHEF && panel().is_offered(i) &&
                 !ChefInfoPanel::is_candidate_employed(i, ChefInfoPanel::CHEF_JOBS);
        return n;
    }

    std::unique_ptr<PanelDriver> driver;
    void (*saved_play)(const char*) = nullptr;
};

TEST(StaffPanelLayout, OnlyTheDisplayHeightSetsTheLayout) {
    struct Case {
        i32 width, height, division_rows, skill_rows, queue_rows, bound_y2;
    };
    const Case cases[] = {{640, 480, 19, 5, 0, 479},
                          {800, 600, 26, 11, 5, 599},
                          {1024, 768, 33, 22, 13, 767},
                          {1366, 768, 33, 22, 13, 767},
                          {1920, 1080, 33, 22, 13, 767}};
    const DisplayMode saved = current_display_mode;
    for (const Case& c : cases) {
        current_display_mode.width = c.width;
        current_display_mode.height = c.height;
        ChefInfoPanel p;
        p.init();
        EXPECT_EQ(p.division_rows, c.division_rows) << c.width << " x " << c.height;
        EXPECT_EQ(p.skill_rows, c.skill_rows) << c.width << " x " << c.height;
        EXPECT_EQ(p.queue_rows, c.queue_rows) << c.width << " x " << c.height;
        EXPECT_EQ(p.bound_y2, c.bound_y2) << c.width << " x " << c.height;
        EXPECT_EQ(p.bottom_bar_y, c.bound_y2 - 63);
        EXPECT_FALSE(p.shown);
        EXPECT_EQ(p.skill_filter, 1);
    }
    current_display_mode = saved;
}

TEST_F(StaffPanelTest, TheStaffButtonAndTheViewsPickOpenThePanel) {
    ASSERT_NO_FATAL_FAILURE(open_overview());
    EXPECT_GT(panel().division_lists[1].count, 0) << "Rome's chefs are listed";
    EXPECT_EQ(panel().division_lists[1].first_row, 0);
    ASSERT_TRUE(driver->click_help("CloseCh"));
    EXPECT_FALSE(panel().shown);
    // The bar's button follows the panel and closes it on a second press.
    ASSERT_TRUE(driver->click_help("BChef"));
    frame();
    EXPECT_TRUE(bot_menu_bar.buttons[ControlBar::STAFF].down);
    ASSERT_TRUE(driver->click_help("BChef"));
    EXPECT_FALSE(panel().shown);

    const i16 server = members(rome, UNIT_SERVER).front();
    panels().open_staff_member(server);
    EXPECT_TRUE(panel().shown);
    EXPECT_EQ(panel().page, ChefInfoPanel::STAFF_PAGE);
    EXPECT_EQ(panel().staff_unit_id, server);
    frame();
    EXPECT_EQ(panel().staff_unit_id, server) << "the drawing keeps the picked member";
}

TEST_F(StaffPanelTest, HiringAChefAddsOneAndNamesHimUntilTheLimitOrTheMarketRunsOut) {
    // Open for business: a new member starts on the restaurant's own floors.
    rome->open_state = FIRM_OPEN;
    ASSERT_NO_FATAL_FAILURE(start_hiring());
    ASSERT_FALSE(panel().no_chef_candidate) << "Rome's market offers chefs of the restaurant's cuisine";
    const i32 before = staff_count(rome);
    const i32 chefs = count_of(rome, UNIT_CHEF);
    const i16 candidate = panel().chef_candidate;
    click(panel().hire_ok_button);
    ASSERT_EQ(staff_count(rome), before + 1);
    EXPECT_EQ(count_of(rome, UNIT_CHEF), chefs + 1);
    Unit* hired = unit_array.get(panel().chef_unit_id);
    ASSERT_NE(hired, nullptr);
    ASSERT_NE(hired->as_chef(), nullptr);
    EXPECT_EQ(staff_res.get(candidate)->employer, hired->id);
    EXPECT_TRUE(panel().popup_hire.is_shown());
    EXPECT_STREQ(panel().popup_hire.text, t_chefin_chefin_22(hired->as_staff()->get_name()));
    EXPECT_EQ(panel().popup_hire.capacity, ChefInfoPanel::kPopupCapacity);
    EXPECT_EQ(city_view.shown_floor(), hired->get_floor()) << "the view shows the new chef's floor";
    EXPECT_EQ(panel().action, ChefInfoPanel::HIRE) << "hiring goes on";

    // The pop-up is modal: a click elsewhere does nothing, Escape is swallowed, Enter closes it.
    click(panel().close_button);
    EXPECT_TRUE(panel().shown);
    EXPECT_TRUE(panel().popup_hire.is_shown());
    key(27);
    EXPECT_TRUE(panel().shown);
    EXPECT_TRUE(panel().popup_hire.is_shown());
    key(13);
    EXPECT_FALSE(panel().popup_hire.is_shown());
    EXPECT_TRUE(panel().shown);

    // At the chef limit: text 21, nobody added.
    UnitJob* job = const_cast<UnitJob*>(unit_res.job(UNIT_CHEF));
    ASSERT_NE(job, nullptr);
    const UnitJob saved = *job;
    for (i16& limit : job->staff_limit) limit = i16(count_of(rome, UNIT_CHEF));
    frame();
    click(panel().hire_ok_button);
    EXPECT_EQ(staff_count(rome), before + 1);
    EXPECT_STREQ(panel().popup_hire.text, t_chefin_chefin_21());
    key(13);
    for (i16& limit : job->staff_limit) limit = 99;

    // The last offered chef: afterwards no chef candidate is left.
    while (offered_chefs() > 1) {
        for (i32 i = 1; i <= staff_res.count; ++i)
            if (staff_res.get(i)->job == UNIT_CHEF && panel().is_offered(i) && i != panel().chef_candidate &&
                !ChefInfoPanel::is_candidate_employed(i, ChefInfoPanel::CHEF_JOBS)) {
                staff_res.get(i)->active = 0;
                if (Group* g = group_array.player(); g && i <= g->staff_flag_count) g->staff_flags[i - 1] = 0;
                break;
            }
    }
    ASSERT_EQ(offered_chefs(), 1);
    frame();
    click(panel().hire_ok_button);
    *job = saved;
    EXPECT_EQ(staff_count(rome), before + 2);
    EXPECT_TRUE(panel().no_chef_candidate);
}

// A chef hired while the view shows none of the restaurant's floors brings
// the view to his floor and the camera, scrolled off onto the grass, back
// over the restaurant.
TEST_F(StaffPanelTest, AChefHiredFromOutsideBringsTheCameraBackOverTheRestaurant) {
    rome->open_state = FIRM_OPEN;
    ASSERT_NO_FATAL_FAILURE(start_hiring());
    const u8 saved_animation = game_config.camera_animation;
    game_config.camera_animation = 0;
    const CameraParams over = city_view.view->camera;
    CameraParams off = over;
    off.target.x += 3000.0f;
    city_view.view->set_camera(&off);
    city_view.floor_id = 0;
    click(panel().hire_ok_button);
    const Unit* hired = unit_array.get(panel().chef_unit_id);
    ASSERT_NE(hired, nullptr);
    EXPECT_EQ(city_view.shown_floor(), hired->get_floor());
    for (int i = 0; i < 3; ++i) {
        frame();
        game_hooks.view_input(GAME_MODE_CITY);
    }
    game_config.camera_animation = saved_animation;
    const float away = std::fabs(city_view.view->camera.target.x - over.target.x);
    EXPECT_LT(away, 1000.0f) << "the camera stands over the restaurant again, not 3000 off";
}

// As a new player goes through it, by help codes: Staff, hire a waiter,
// a raise, a transfer to Paris, a firing, Escape.
TEST_F(StaffPanelTest, APlayersRoundHiresPaysTransfersAndFires) {
    ASSERT_NO_FATAL_FAILURE(open_overview());
    const i32 start = staff_count(rome);
    ASSERT_TRUE(driver->click_help("HireBut"));
    ASSERT_TRUE(driver->click_help("WSPane"));
    ASSERT_EQ(panel().page, ChefInfoPanel::STAFF_PAGE);
    ASSERT_FALSE(panel().no_staff_candidate) << "Rome's market offers staff";
    ASSERT_TRUE(driver->click_help("okD"));
    EXPECT_EQ(staff_count(rome), start + 1) << "hired";
    const i16 hired = panel().staff_unit_id;
    ASSERT_NE(unit_array.get(hired), nullptr);
    driver->key(13);
    ASSERT_TRUE(driver->click_help("HireBut"));
    ASSERT_EQ(panel().action, ChefInfoPanel::NO_ACTION);

    // The hired waiter, as a click on its row of the overview shows it.
    panel().staff_unit_id = hired;
    panel().staff_chosen = 1;
    UnitStaff* member = unit_array.get(hired)->as_staff();
    const i32 wage = member->salary;
    ASSERT_TRUE(driver->click_help("RaiseBut"));
    ASSERT_TRUE(driver->click_help("RaiseSal"));
    ASSERT_TRUE(driver->click_help("okD"));
    EXPECT_EQ(member->salary, wage == ChefInfoPanel::kNoWage ? wage : wage + 10) << "paid more";

    ASSERT_TRUE(driver->click_help("TranBut"));
    ASSERT_EQ(panel().action, ChefInfoPanel::TRANSFER);
    const CityGroup& paris_group = panel().rest_list[paris->city];
    ASSERT_EQ(paris_group.count, 1);
    frame();  // the row takes its place in the list, where the click aims, with its first frame
    click(paris_group.rows[0].button);
    EXPECT_EQ(panel().company_firm(panel().transfer_firm), paris);
    ASSERT_TRUE(driver->click_help("okD"));
    EXPECT_EQ(staff_count(rome), start) << "moved to Paris";
    EXPECT_EQ(unit_array.get(hired)->get_floor()->get_firm(), paris);

    ASSERT_TRUE(driver->click_help("FireBut"));
    ASSERT_GT(panel().staff_unit_id, 0);
    ASSERT_TRUE(driver->click_help("okD"));
    EXPECT_EQ(staff_count(rome), start - 1) << "fired";
    driver->key(13);
    // Escape presses the close button; the next tick's pass lets it go.
    driver->key(27);
    game_hooks.view_input(GAME_MODE_CITY);
    EXPECT_FALSE(panel().shown);
}

// A captain's floor to serve shows as one of the three radios where the
// restaurant has floors to choose, and a click on a radio sets it: 0 every
// floor, then the first and the second. With one floor the radios stay off.
TEST_F(StaffPanelTest, ACaptainsRadiosShowAndSetTheFloorItServes) {
    ASSERT_NO_FATAL_FAILURE(open_overview());
    UnitCaptain* captain = nullptr;
    for (i32 i = rome->unit_count(); i >= 1 && !captain; --i)
        if (Unit* u = unit_array.get(rome->get_unit_id(i))) captain = u->as_captain();
    ASSERT_NE(captain, nullptr) << "the staffed restaurant has a captain";
    panel().page = ChefInfoPanel::STAFF_PAGE;
    panel().staff_unit_id = i16(captain->id);
    panel().staff_chosen = 1;
    Button2D* radios[] = {&panel().assign_radio_1, &panel().assign_radio_2, &panel().assign_radio_3};
    ASSERT_EQ(rome->floor_count(), 1);
    frame();
    for (Button2D* r : radios) EXPECT_FALSE(r->enabled) << "one floor: nothing to choose";

    // A second storey (the street one listed again stands in for it).
    const i16 street = rome->get_floor_id(1);
    rome->floors.append(&street);
    const struct {
        i16 floor;
        i32 down;
    } shown[] = {{0, 0}, {1, 1}, {2, 2}, {7, 0}};
    for (const auto& c : shown) {
        captain->assigned_floor = c.floor;
        frame();
        for (i32 i = 0; i < 3; ++i) {
            EXPECT_TRUE(radios[i]->enabled) << c.floor;
            EXPECT_EQ(radios[i]->down != 0, i == c.down) << c.floor << " radio " << i;
        }
    }
    for (i32 i : {2, 1, 0}) {
        click(*radios[i]);
        EXPECT_EQ(captain->assigned_floor, i);
    }
    rome->floors.remove(rome->floors.count);
}

TEST_F(StaffPanelTest, TheActionButtonsSayWhyTheyAreOff) {
    ASSERT_NO_FATAL_FAILURE(chef_page_action(ChefInfoPanel::NO_ACTION));
    Button2D* six[] = {&panel().raise_button, &panel().transfer_button, &panel().fire_button,
                       &panel().link_button,  &panel().unlink_button,   &panel().mystery_button};
    auto codes = [&] {
        std::string all;
        for (const Button2D* b : six) all += std::string(b->enabled ? "on" : b->disabled_help_key) + " ";
        return all;
    };
    EXPECT_TRUE(panel().fire_button.enabled) << "a chef is shown";
    panel().start_action(ChefInfoPanel::HIRE);
    frame();
    EXPECT_EQ(codes(), "RaisDisH TranDisH FireDisH OAppDisH TAppDisH MysDisH ");
    panel().start_action(ChefInfoPanel::HIRE);
    // A restaurant without chefs: none is shown and the six say so.
    for (i32 i = rome->unit_count(); i >= 1; --i)
        if (Unit* u = unit_array.get(rome->get_unit_id(i)); u && u->unit_type == UNIT_CHEF) {
            Floor* floor = u->get_floor();
            for (i32 k = 1; k <= floor->units.count; ++k)
                if (floor->get_unit(k) == u) floor->remove_unit(k);
        }
    panel().chef_chosen = 0;
    frame();
    EXPECT_EQ(panel().chef_unit_id, 0);
    EXPECT_EQ(codes(), "RaisDisN TranDisN FireDisN OAppDisN TAppDisN MysDisN ");
    panel().switch_button.enabled = 1;
    ASSERT_TRUE(driver->click_help("Switch"));
    frame();
    EXPECT_EQ(codes(), "RaisDisL TranDisL FireDisL OAppDisL TAppDisL MysDisL ") << "the overview";
}

// The assignment radios give a captain and a server the floor they serve
// (Automatic every floor, First and Second floor the firm's first and
// second), clicked as a player clicks them; a porter keeps its duties.
TEST_F(StaffPanelTest, TheRadiosGiveCaptainsAndServersTheFloorTheyServe) {
    // The radios offer floors only in a firm of more than one: first as the
    // sandbox's one-storey Rome restaurant stands, then with its street floor
    // listed a second time in place of a second storey.
    ASSERT_EQ(rome->floor_count(), 1);
    UnitCaptain* captain = nullptr;
    UnitServer* server = nullptr;
    for (i32 i = 1; i <= rome->unit_count(); ++i)
        if (Unit* u = unit_array.get(rome->get_unit_id(i))) {
            if (!captain && u->as_captain()) captain = u->as_captain();
            if (!server && u->as_server()) server = u->as_server();
        }
    ASSERT_TRUE(captain && server);
    ASSERT_NO_FATAL_FAILURE(open_overview());
    panel().page = ChefInfoPanel::STAFF_PAGE;
    panel().staff_unit_id = captain->id;
    frame();
    EXPECT_FALSE(panel().assign_radio_1.enabled) << "one floor: nothing to choose";
    const i16 street = rome->get_floor_id(1);
    rome->floors.append(&street);
    const struct {
        Unit* member;
        const i16* floor;
    } members[] = {{captain, &captain->assigned_floor}, {server, &server->assigned_level}};
    const struct {
        const char* help;
        i16 floor;
    } radios[] = {{"AssnSeco", 2}, {"AssnFirs", 1}, {"AssnAuto", 0}};
    for (const auto& m : members) {
        panel().staff_unit_id = m.member->id;
        frame();
        ASSERT_TRUE(panel().assign_radio_1.enabled) << "a captain or server in a two-floor firm";
        for (const auto& r : radios) {
            ASSERT_TRUE(driver->click_help(r.help)) << r.help;
            frame();
            EXPECT_EQ(*m.floor, r.floor) << r.help;
            const Button2D* shown[] = {&panel().assign_radio_1, &panel().assign_radio_2, &panel().assign_radio_3};
            for (i32 k = 0; k < 3; ++k) EXPECT_EQ(shown[k]->down, u8(k == r.floor)) << r.help << " radio " << k + 1;
        }
    }
    rome->floors.remove(2);
}

TEST_F(StaffPanelTest, ActionsEndEachOtherAndTheViewsCycle) {
    ASSERT_NO_FATAL_FAILURE(chef_page_action(ChefInfoPanel::NO_ACTION));
    ASSERT_TRUE(driver->click_help("FireBut"));
    EXPECT_EQ(panel().action, ChefInfoPanel::FIRE);
    EXPECT_TRUE(panel().fire_button.down);
    ASSERT_TRUE(driver->click_help("RaiseBut"));
    EXPECT_EQ(panel().action, ChefInfoPanel::PAY);
    EXPECT_FALSE(panel().fire_button.down);
    EXPECT_FALSE(panel().fire_ok_button.enabled) << "the fire pair is hidden";
    ASSERT_TRUE(driver->click_help("RaiseBut"));
    EXPECT_EQ(panel().action, ChefInfoPanel::NO_ACTION) << "a second press ends the action";

    // The chef page's views: details, inventory, status, details; the overview keeps a view.
    const i16 cycle[] = {ChefInfoPanel::INVENTORY_VIEW, ChefInfoPanel::STATUS_VIEW, ChefInfoPanel::NO_ACTION};
    const char* helps[] = {"Skill", "Invent", "Status"};
    for (i32 i = 0; i < 3; ++i) {
        ASSERT_TRUE(driver->click_help(helps[i])) << helps[i];
        EXPECT_EQ(panel().action, cycle[i]);
    }
    ASSERT_TRUE(driver->click_help("Skill"));
    ASSERT_TRUE(driver->click_help("Switch"));
    EXPECT_EQ(panel().page, ChefInfoPanel::OVERVIEW_PAGE);
    EXPECT_EQ(panel().action, ChefInfoPanel::INVENTORY_VIEW);
}

// The fire, link, unlink and mystery item confirmations stand on one spot.
// A player runs them one after another on a chef, clicking the OK each time
// where it shows: each click does the shown action, never one whose pair
// stood there before.
TEST_F(StaffPanelTest, OnlyTheShownConfirmationTakesTheClickOnTheSharedSpot) {
    while (members(rome, UNIT_CHEF).size() < 2) ASSERT_GT(staffed_bistro::hire(rome, UNIT_CHEF), 0);
    mysterious_item_array.clear();
    ASSERT_GT(mysterious_item_array.add_by_name("GOLDLADLE", 1), 0);
    ASSERT_NO_FATAL_FAILURE(chef_page_action(ChefInfoPanel::NO_ACTION));
    // The shown chef is an ordinary one (a famous chef is never fired); the
    // master is another.
    UnitChef* shown = nullptr;
    UnitChef* master = nullptr;
    for (i16 id : members(rome, UNIT_CHEF)) {
        UnitChef* chef = unit_array.get(id)->as_chef();
        chef->master = chef->apprentice = 0;
        chef->apprentice_count = 0;
        if (!shown && !chef->is_special())
            shown = chef;
        else if (!master)
            master = chef;
    }
    ASSERT_TRUE(shown && master);
    panel().chef_unit_id = shown->id;
    panel().chef_chosen = 1;
    master->master = 1;
    const i32 start = staff_count(rome);
    const Button2D& fire_ok = panel().fire_ok_button;
    for (const Button2D* ok : {&panel().link_ok_button, &panel().unlink_ok_button, &panel().mystery_ok_button})
        EXPECT_TRUE(ok->draw_rect[0] == fire_ok.draw_rect[0] && ok->draw_rect[1] == fire_ok.draw_rect[1]);

    // The fire pair shown on the spot, then cancelled.
    ASSERT_TRUE(driver->click_help("FireBut"));
    frame();
    ASSERT_TRUE(fire_ok.drawn && fire_ok.enabled);
    click(panel().fire_cancel_button);
    EXPECT_EQ(panel().action, ChefInfoPanel::NO_ACTION);

    // Linked by the OK where the link pair shows; nobody fired.
    ASSERT_TRUE(driver->click_help("OAppBut"));
    ASSERT_EQ(panel().action, ChefInfoPanel::LINK);
    click(panel().link_ok_button);
    EXPECT_EQ(shown->apprentice, 1);
    EXPECT_EQ(master->apprentice_count, 1);
    EXPECT_EQ(staff_count(rome), start);
    EXPECT_TRUE(panel().popup_link.is_shown());
    driver->key(13);

    // Released again by the unlink pair's OK.
    ASSERT_TRUE(driver->click_help("TAppBut"));
    ASSERT_EQ(panel().action, ChefInfoPanel::UNLINK);
    click(panel().unlink_ok_button);
    EXPECT_EQ(shown->apprentice, 0);
    EXPECT_TRUE(panel().popup_unlink.is_shown());
    driver->key(13);
    driver->click_help("TAppBut");  // the action ends by its button's second press
    EXPECT_EQ(panel().action, ChefInfoPanel::NO_ACTION);

    // The ladle chosen and given by the mystery pair's OK: the last item
    // ends the action.
    ASSERT_TRUE(driver->click_help("MysBut"));
    ASSERT_EQ(panel().action, ChefInfoPanel::MYSTERY_ITEM);
    ASSERT_EQ(panel().mystery_row_count, 1);
    // The row takes its place with its first frame, where the click aims.
    frame();
    click(panel().mystery_rows[0].button);
    ASSERT_EQ(panel().mystery_selected, 1);
    click(panel().mystery_ok_button);
    EXPECT_EQ(mysterious_item_array.size(), 0);
    EXPECT_EQ(panel().action, ChefInfoPanel::NO_ACTION);
    EXPECT_EQ(staff_count(rome), start);

    // With the other pairs left behind, the fire pair's OK still fires.
    ASSERT_TRUE(driver->click_help("FireBut"));
    ASSERT_EQ(panel().action, ChefInfoPanel::FIRE);
    const i16 fired = shown->id;
    click(fire_ok);
    EXPECT_EQ(staff_count(rome), start - 1);
    EXPECT_EQ(unit_array.get(fired), nullptr);
    driver->key(13);
    mysterious_item_array.clear();
}

TEST_F(StaffPanelTest, FiringTakesOnlyAMemberWhoIsThereAndWorksHere) {
    ASSERT_NO_FATAL_FAILURE(chef_page_action(ChefInfoPanel::FIRE));
    const std::vector<i16> chefs = members(rome, UNIT_CHEF);
    ASSERT_GE(chefs.size(), 2u);
    const i32 before = staff_count(rome);

    // A special chef, and a master (who has linked chefs), stay.
    UnitChef* first = unit_array.get(chefs[0])->as_chef();
    panel().chef_unit_id = chefs[0];
    first->master = 1;
    panel().fire();
    EXPECT_EQ(staff_count(rome), before);
    first->master = 0;
    StaffInfo* record = staff_res.get(first->staff_id);
    ASSERT_NE(record, nullptr);
    record->special = 1;
    panel().fire();
    EXPECT_EQ(staff_count(rome), before);
    record->special = 0;

    // A member no longer on its floor's list: nothing is removed in its place.
    Floor* floor = first->get_floor();
    ASSERT_NE(floor, nullptr);
    i32 position = 0;
    for (i32 i = 1; i <= floor->units.count; ++i)
        if (floor->get_unit(i) == first) position = i;
    ASSERT_GT(position, 0);
    const i32 on_floor = floor->units.count;
    floor->detach_unit(position, false);
    panel().fire();
    EXPECT_EQ(floor->units.count, on_floor - 1) << "nobody else went";
    EXPECT_TRUE(played.empty());
    floor->attach_unit(first->id, false);

    // A unit id that no longer resolves changes nothing.
    panel().chef_unit_id = i16(unit_array.size() + 5);
    panel().fire();
    EXPECT_EQ(staff_count(rome), before);
    EXPECT_TRUE(played.empty());

    // The chefs go in turn; the restaurant keeps its servers and shows no chef.
    panel().chef_unit_id = chefs[0];
    panel().chef_cursor = 1;
    const std::string name = first->get_name();
    panel().fire();
    EXPECT_EQ(staff_count(rome), before - 1);
    EXPECT_EQ(played, std::vector<std::string>{"I_DELSTF"});
    EXPECT_EQ(panel().chef_unit_id, chefs[1]) << "the next chef is shown";
    EXPECT_STREQ(panel().popup_fire.text, t_chefin_chefin_27(name.c_str())) << "text 27 names the chef";
    for (size_t n = 2; n <= chefs.size(); ++n) {
        panel().popup_fire.hide();
        panel().fire();
    }
    EXPECT_EQ(count_of(rome, UNIT_CHEF), 0);
    EXPECT_GT(count_of(rome, UNIT_SERVER), 0);
    EXPECT_EQ(panel().chef_unit_id, 0);
    EXPECT_EQ(played.size(), chefs.size()) << "one sound a chef";
}

TEST_F(StaffPanelTest, PayStepsGrowTenfoldWhileHeldAndStopAtTheirBounds) {
    ASSERT_NO_FATAL_FAILURE(chef_page_action(ChefInfoPanel::NO_ACTION));
    UnitStaff* chef = unit_array.get(panel().chef_unit_id)->as_staff();
    StaffInfo* record = staff_res.get(chef->staff_id);
    ASSERT_NE(record, nullptr);

    chef->salary = 100;
    panel().wage_up_count = 0;
    panel().wage_up_step = 1;
    panel().start_action(ChefInfoPanel::PAY);
    ASSERT_EQ(panel().new_wage, 100);
    struct Step {
        i32 after, wage;
    };
    const Step steps[] = {{10, 200}, {20, 1200}, {28, 9200}, {29, 10000}, {35, 10000}};
    i32 taken = 0;
    for (const Step& s : steps) {
        while (taken < s.after) {
            panel().step_wage(true);
            ++taken;
        }
        EXPECT_EQ(panel().new_wage, s.wage) << "after " << s.after << " steps";
    }

    // Down to half the base wage and no further.
    record->salary = 1001;
    chef->salary = 1001;
    panel().wage_down_count = 0;
    panel().wage_down_step = 1;
    panel().start_action(ChefInfoPanel::PAY);
    panel().start_action(ChefInfoPanel::PAY);
    ASSERT_EQ(panel().new_wage, 1001);
    for (i32 n = 0; n < 40; ++n) panel().step_wage(false);
    EXPECT_EQ(panel().new_wage, 500);

    // The confirmation applies the wage and the morale of the cut.
    const float morale = chef->morale;
    frame();
    click(panel().raise_ok_button);
    EXPECT_EQ(chef->salary, 500);
    EXPECT_LT(chef->morale, morale);
    EXPECT_EQ(panel().action, ChefInfoPanel::PAY);

    // A member without a wage figure keeps it.
    panel().new_wage = ChefInfoPanel::kNoWage;
    EXPECT_FALSE(panel().step_wage(true));
    EXPECT_FALSE(panel().step_wage(false));
    EXPECT_EQ(panel().new_wage, ChefInfoPanel::kNoWage);
}

TEST_F(StaffPanelTest, TransfersGoOnlyWhereTheTargetTakesThem) {
    ASSERT_NO_FATAL_FAILURE(chef_page_action(ChefInfoPanel::TRANSFER));
    const i16 chef = panel().chef_unit_id;

    // Without a target: text 32.
    click(panel().transfer_ok_button);
    EXPECT_STREQ(panel().popup_hire.text, t_chefin_chefin_32());
    key(13);

    // The list holds Paris and Rome's two restaurants of the chain, never
    // the current restaurant.
    ASSERT_NE(panel().rest_list, nullptr);
    const CityGroup& paris_group = panel().rest_list[paris->city];
    ASSERT_EQ(paris_group.count, 1);
    const CityGroup& rome_group = panel().rest_list[rome->city];
    ASSERT_EQ(rome_group.count, 3);
    i32 rome_rows = 0;
    for (i32 n = 0; n < rome_group.count; ++n) {
        const bool current = panel().company_firm(rome_group.rows[n].firm_number) == rome;
        EXPECT_EQ(bool(rome_group.rows[n].button.visible), !current) << "row " << n;
        rome_rows += !current;
    }
    EXPECT_EQ(rome_rows, 2);
    ASSERT_TRUE(paris_group.rows[0].button.visible);
    click(paris_group.rows[0].button);
    EXPECT_EQ(panel().transfer_city, paris->city);
    ASSERT_GT(panel().transfer_firm, 0);
    EXPECT_EQ(panel().company_firm(panel().transfer_firm), paris);

    // A target at its chef limit: text 28, the chef stays.
    UnitJob* job = const_cast<UnitJob*>(unit_res.job(UNIT_CHEF));
    const UnitJob saved = *job;
    for (i16& limit : job->staff_limit) limit = i16(count_of(paris, UNIT_CHEF));
    click(panel().transfer_ok_button);
    *job = saved;
    EXPECT_STREQ(panel().popup_hire.text, t_chefin_chefin_28());
    EXPECT_EQ(unit_array.get(chef)->get_floor()->get_firm(), rome);
    key(13);

    // To the closed Paris restaurant: a free cell of its layout floor.
    paris->open_state = FIRM_CLOSED;
    const i32 before = staff_count(rome);
    click(panel().transfer_ok_button);
    Unit* moved = unit_array.get(chef);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->get_floor(), paris->get_layout_floor());
    EXPECT_EQ(moved->get_floor()->get_firm(), paris);
    EXPECT_EQ(staff_count(rome), before - 1);
    EXPECT_EQ(panel().transfer_firm, 0) << "the target is cleared after a move";
    EXPECT_EQ(panel().action, ChefInfoPanel::TRANSFER);
}

TEST_F(StaffPanelTest, ACompanyWithOneRestaurantOffersNoTransfer) {
    ASSERT_NO_FATAL_FAILURE(chef_page_action(ChefInfoPanel::TRANSFER));
    // Rome's three and Paris's: all but the first leave the company's list.
    Group* company = group_array.player();
    ASSERT_EQ(company->firm_count(), 4);
    std::vector<i16> others;
    while (company->firm_count() > 1) {
        others.insert(others.begin(), company->get_firm_id(company->firm_count()));
        company->remove_firm(company->firm_count());
    }
    driver->frame();
    // Text 18 takes the list's place (a paragraph, which the log does not keep line by line).
    EXPECT_EQ(driver->log.button_with_help("okD"), nullptr) << "no confirmation without a second restaurant";
    for (i32 c = 1; c <= panel().rest_list_count; ++c)
        for (i32 n = 0; n < panel().rest_list[c].count; ++n)
            EXPECT_FALSE(panel().rest_list[c].rows[n].button.visible) << "a row takes no click";
    for (i16 id : others) company->add_firm(id);
}

TEST_F(StaffPanelTest, ListRangesFollowTheirLines) {
    select_display_mode(0);  // 640 x 480: 19 overview rows
    panels().recreate();
    ASSERT_EQ(panel().division_rows, 19);
    // Servers fill the overview up to its 19 lines, then one more.
    struct Case {
        i32 lines, max;
    };
    const Case overview[] = {{19, 0}, {20, 2}};
    for (const Case& c : overview) {
        panel().open();
        while (panel().division_total() < c.lines) {
            ASSERT_GT(staffed_bistro::hire(rome, UNIT_SERVER), 0);
            panel().open();
        }
        panel().show();
        ASSERT_EQ(panel().division_total(), c.lines);
        EXPECT_EQ(panel().division_slider.max, c.max) << c.lines << " lines";
    }

    // The hire list: chef candidates of Rome's market only, one title line over them.
    panel().current_firm = rome;
    for (i32 i = 1; i <= staff_res.count; ++i)
        if (staff_res.get(i)->job != UNIT_CHEF) staff_res.get(i)->employer = 1;
    auto chef_lines = [] {
        panel().build_hire_list();
        return panel().hire_rows_total;
    };
    while (chef_lines() < 13) {
        const i32 id = staff_res.append();
        StaffInfo* s = staff_res.get(id);
        s->job = UNIT_CHEF;
        s->city = rome->city;
        s->cuisine_class = rome->cuisine_class;
        s->active = 1;
        std::strcpy(s->full_name, "Anna Rossi");
        if (chef_lines() == 12) {
            EXPECT_EQ(panel().hire_slider.max, 0) << "12 lines fit";
        }
    }
    EXPECT_EQ(panel().hire_slider.max, 2) << "13 lines scroll by 2";

    // Employed elsewhere, or of another city: not offered.
    const i32 last = staff_res.count;
    staff_res.get(last)->employer = 1;
    EXPECT_FALSE(panel().is_offered(last) && !ChefInfoPanel::is_candidate_employed(last, ChefInfoPanel::CHEF_JOBS));
    staff_res.get(last)->employer = 0;
    staff_res.get(last)->city = paris->city;
    EXPECT_FALSE(panel().is_offered(last));
    EXPECT_EQ(chef_lines(), 12);

    // The displayed skill is capped at 100.
    panel().action = ChefInfoPanel::HIRE;
    const float saved = staff_tuning.display_skill;
    staff_tuning.display_skill = 1.0e6f;
    i32 skilled = 0;
    for (i32 i = 1; i <= staff_res.count && !skilled; ++i)
        if (staff_res.get(i)->job == UNIT_CHEF && staff_res.get(i)->recipes[0].recipe > 0) skilled = i;
    ASSERT_GT(skilled, 0);
    EXPECT_FLOAT_EQ(panel().displayed_skill(skilled), 100.0f);
    staff_tuning.display_skill = saved;
    panel().action = ChefInfoPanel::NO_ACTION;
}

TEST_F(StaffPanelTest, FivePicturesGoTenSecondsAfterClosingAndTwoStay) {
    ASSERT_NO_FATAL_FAILURE(open_overview());
    ASSERT_NE(panel().pic_chef, nullptr);
    ASSERT_NE(panel().pic_itemprev, nullptr);
    ASSERT_TRUE(driver->click_help("CloseCh"));
    panel_test::DrivenClock clock([] { game_hooks.panels_and_tickers(GAME_MODE_CITY); });
    clock.run(5000);
    EXPECT_NE(panel().pic_chef, nullptr) << "still held within 10 s";
    ASSERT_NO_FATAL_FAILURE(open_overview());
    ASSERT_TRUE(driver->click_help("CloseCh"));
    clock.run(10100);
    EXPECT_EQ(panel().pic_chef, nullptr);
    EXPECT_EQ(panel().pic_chefhlst, nullptr);
    EXPECT_NE(panel().pic_itemprev, nullptr) << "ITEMPREV stays";
    EXPECT_EQ(panel().hide_time, 0u);
}

}  // namespace
