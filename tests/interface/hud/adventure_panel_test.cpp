// The adventure panel: only places open to visits, and not holding a
// finished contest, are listed; six fit and a seventh makes the list scroll
// by two; choosing a place and Fly starts the city view's three-second
// approach with the place on show, or for a contest place hands the chosen
// chef to the registration that opens once the camera rests; a place whose
// building is gone, or no chef, flies nowhere, and Fly then says why.
#include <gtest/gtest.h>

#include "game/city/occupier_array.h"
#include "game/contest/cook_contest.h"
#include "game/units/unit_array.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/placeview/place_view.h"
#include "interface/hud/adventure_panel.h"
#include "tests/engine/ui2d/widget_input.h"
#include "tests/game/business/firm_fixture.h"
#include "tests/interface/hud/sample_pictures.h"

namespace {

class AdventPanelTest : public FirmFixture {
protected:
    void SetUp() override {
        FirmFixture::SetUp();
        ASSERT_TRUE(load_sample_pictures(adventure_panel_res, "ADVENT"));
        panel().init();
        city_view.city_index = city_id;
    }
    void TearDown() override {
        panel().deinit();
        adventure_panel_res.free();
        city_view.picking_blocked = 0;
        city_view.input_enabled = 1;
        city_view.entering_place_building = nullptr;
        place_view.current_place = 0;
        city_view.city_index = 0;
        FirmFixture::TearDown();
    }
    static AdventPanel& panel() { return adventure_panel; }
    // A place building with its place, open to visits or not.
    PlaceBuilding* add_place(bool visitable, float x) {
        const i32 id = occupier_array.add_place_building(city_id, x, 3500, 0, 0, 0);
        PlaceBuilding* b = occupier_array.get_occupier(id)->as_place_building();
        Place* place = b ? b->create_place(Place::kMapPlaceSize, Place::kMapPlaceSize) : nullptr;
        if (place) place->access = u8(visitable);
        return b;
    }
    static i32 enabled_rows() {
        for (i32 pass : {1, 2, 4}) panel().disp(pass);
        i32 n = 0;
        for (i32 i = 1; i <= panel().places.count; ++i) n += panel().place_entry(i)->button.enabled;
        return n;
    }
};

TEST_F(AdventPanelTest, SixPlacesFitAndASeventhScrollsByTwo) {
    const struct { i32 count, scroll; } cases[] = {{0, 0}, {5, 0}, {6, 0}, {7, 2}, {10, 5}};
    for (const auto& c : cases) EXPECT_EQ(AdventPanel::scroll_max(c.count), c.scroll) << c.count;

    for (i32 k = 0; k < 6; ++k) ASSERT_NE(add_place(true, 300.0f + 250.0f * float(k)), nullptr);
    add_place(false, 2000);  // closed to visits: not listed
    // A contest that is over: not listed either.
    PlaceBuilding* finished = add_place(true, 2100);
    ASSERT_NE(finished, nullptr);
    ASSERT_NE(finished->get_place()->contest, nullptr);
    finished->get_place()->contest->set_definition("SPRING.TXT");
    finished->get_place()->contest->phase = CookContest::PHASE_ENDED;
    panel().open();
    panel().show();
    EXPECT_EQ(panel().place_count, 6);
    EXPECT_EQ(panel().place_slider.last_value(), 0);
    EXPECT_EQ(enabled_rows(), 6);

    add_place(true, 2300);
    panel().open();
    ASSERT_EQ(panel().place_count, 7);
    EXPECT_EQ(panel().place_slider.max, 2);
    panel().place_slider.set_value(2);
    EXPECT_EQ(enabled_rows(), 5) << "at the end one row stays empty";
}

TEST_F(AdventPanelTest, FlyingStartsTheApproachWithThePlaceOnShow) {
    PlaceBuilding* b = add_place(true, 600);
    ASSERT_NE(b, nullptr);
    panel().open();
    panel().show();
    // A chef to fly with: the list holds one entry.
    const AdventChefEntry chef{0, 1, 1};
    panel().chefs.append(&chef);
    panel().chef_count = 1;
    panel().selected_city = city_id;
    panel().selected_building = 1;
    panel().fly_to_place();
    EXPECT_EQ(city_view.picking_blocked, 1) << "the three-second approach runs";
    EXPECT_EQ(city_view.entering_place_building, b);
    EXPECT_EQ(place_view.current_place, b->place);
    EXPECT_EQ(panel().shown, 0);
    EXPECT_EQ(panel().selected_building, 0);
}

TEST_F(AdventPanelTest, AContestPlaceLeavesTheChosenChefToTheRegistration) {
    PlaceBuilding* b = add_place(true, 600);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->get_place()->contest, nullptr);
    b->get_place()->contest->set_definition("SPRING.TXT");
    const i16 chef_id = i16(unit_array.add_unit(UNIT_CHEF));
    ASSERT_NE(unit_array.get(chef_id), nullptr);
    panel().open();
    panel().show();
    const AdventChefEntry chef{chef_id, 1, 1};
    panel().chefs.append(&chef);
    panel().chef_count = 1;
    panel().selected_city = city_id;
    panel().selected_building = 1;
    panel().fly_to_place();
    EXPECT_EQ(city_view.contest_pending, 1) << "the registration waits for the camera";
    EXPECT_EQ(city_view.contest_chef, chef_id);
    EXPECT_EQ(city_view.picking_blocked, 0) << "no approach into the place";
    EXPECT_EQ(panel().shown, 0);
    city_view.contest_pending = 0;
    city_view.contest_chef = 0;
    unit_array.del_unit(chef_id);
}

// Without a chef of the player's own Fly is greyed and its help says why;
// a click on it goes nowhere and reaches nothing under the panel.
TEST_F(AdventPanelTest, WithoutAChefFlyIsDisabledWithItsReasonAndTakesTheClick) {
    ASSERT_NE(add_place(true, 600), nullptr);
    panel().open();
    panel().show();
    ASSERT_EQ(panel().chef_count, 0);
    EXPECT_FALSE(panel().fly_button.enabled);
    EXPECT_STREQ(panel().fly_button.disabled_help_key, "FlyNoChf");
    panel().selected_city = city_id;
    panel().selected_building = 1;
    for (i32 pass : {1, 2, 4}) panel().disp(pass);
    WidgetInput input;
    const i16* fly = panel().fly_button.draw_rect;
    input.press(0, (fly[0] + fly[2]) / 2, (fly[1] + fly[3]) / 2);
    EXPECT_TRUE(panel().detect()) << "the disabled Fly takes its click";
    EXPECT_EQ(city_view.entering_place_building, nullptr);
    EXPECT_EQ(panel().shown, 1);

    // A chef of the player's own in the list: Fly is offered again.
    const i16 chef_id = i16(unit_array.add_unit(UNIT_CHEF));
    const AdventChefEntry chef{chef_id, 1, 1};
    panel().chefs.append(&chef);
    panel().chef_count = 1;
    panel().fly_button.enabled = 1;
    for (i32 pass : {1, 2, 4}) panel().disp(pass);
    input.press(0, (fly[0] + fly[2]) / 2, (fly[1] + fly[3]) / 2);
    EXPECT_TRUE(panel().detect());
    EXPECT_NE(city_view.entering_place_building, nullptr) << "Go sets out";
    unit_array.del_unit(chef_id);
}

// The panel opens with no place chosen: Fly is greyed and its help asks for
// a place; a click on a row offers it, and Go then sets out.
TEST_F(AdventPanelTest, WithAChefButNoPlaceChosenFlyAsksForAPlace) {
    ASSERT_NE(add_place(true, 600), nullptr);
    const i16 chef_id = i16(unit_array.add_unit(UNIT_CHEF));
    panel().open();
    panel().show();
    const AdventChefEntry chef{chef_id, 1, 1};
    panel().chefs.append(&chef);
    panel().chef_count = 1;
    for (i32 pass : {1, 2, 4}) panel().disp(pass);
    EXPECT_FALSE(panel().fly_button.enabled);
    EXPECT_STREQ(panel().fly_button.disabled_help_key, "FlyNoPlc");
    WidgetInput input;
    const i16* fly = panel().fly_button.draw_rect;
    input.press(0, (fly[0] + fly[2]) / 2, (fly[1] + fly[3]) / 2);
    EXPECT_TRUE(panel().detect()) << "the disabled Fly takes its click";
    EXPECT_EQ(city_view.entering_place_building, nullptr);

    const i16* row = panel().place_entry(1)->button.draw_rect;
    input.press(0, (row[0] + row[2]) / 2, (row[1] + row[3]) / 2);
    EXPECT_TRUE(panel().detect());
    for (i32 pass : {1, 2, 4}) panel().disp(pass);
    EXPECT_TRUE(panel().fly_button.enabled) << "a place is chosen";
    input.press(0, (fly[0] + fly[2]) / 2, (fly[1] + fly[3]) / 2);
    EXPECT_TRUE(panel().detect());
    EXPECT_NE(city_view.entering_place_building, nullptr) << "Go sets out";
    unit_array.del_unit(chef_id);
}

TEST_F(AdventPanelTest, AGoneBuildingFliesNowhere) {
    add_place(true, 600);
    panel().open();
    panel().show();
    panel().selected_city = city_id;
    panel().selected_building = 5;  // beyond the city's place buildings
    panel().fly_to_place();
    EXPECT_EQ(city_view.picking_blocked, 0);
    EXPECT_EQ(panel().shown, 1);
    panel().selected_city = 99;
    panel().selected_building = 1;
    panel().fly_to_place();
    EXPECT_EQ(city_view.picking_blocked, 0) << "nor does a city that is gone";
}

}  // namespace
