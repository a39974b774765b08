// The contest registration's buttons through the city view's input pass:
// a join the fee refuses puts up the refusal box, whose OK ends the
// registration with an empty team; Escape in step 1 leaves it too.
#include <gtest/gtest.h>

#include "engine/base/mem.h"
#include "game/business/group.h"
#include "game/cityview/city_view.h"
#include "game/contest/contest_registration.h"
#include "game/contest/cook_contest.h"
#include "game/flow/panel_hooks.h"
#include "game/interior/place.h"
#include "interface/contest/cook_cont_reg_panel.h"
#include "platform/clock.h"
#include "tests/support/one_restaurant.h"
#include "tests/support/panel_driver.h"

namespace {

using panel_test::PanelDriver;

class ContestRegistrationTest : public OneRestaurantTest {
protected:
    void SetUp() override {
        OneRestaurantTest::SetUp();
        if (HasFatalFailure()) return;
        city_view.change_city(rome->city);
        hall = mem_new<Place>();
        floor_array.add(hall);
        ASSERT_TRUE(hall->init(0, 30, 30));
        ASSERT_TRUE(hall->contest->set_definition("SPRING.TXT"));
        panels().open_contest_registration(hall->id, 0);
        ASSERT_TRUE(cook_cont_reg_panel.is_open());
    }
    void TearDown() override {
        panels().close_contest_registration();
        OneRestaurantTest::TearDown();
    }
    PanelDriver driver() {
        return PanelDriver(
            *input, [this] { frame(); }, [] { game_hooks.view_input(GAME_MODE_CITY); });
    }

    Place* hall = nullptr;
};

TEST_F(ContestRegistrationTest, ARefusedJoinShowsTheBoxWhoseOkEndsTheRegistration) {
    GroupBase* company = group_array.get(1);
    ASSERT_NE(company, nullptr);
    company->add_cash(10 - company->get_cash());
    PanelDriver d = driver();
    ASSERT_TRUE(d.click_help("CCS1Join"));
    EXPECT_EQ(contest_registration.refusal, 1);
    EXPECT_TRUE(cook_cont_reg_panel.ok_button.visible) << "the box's OK";
    d.frame();
    const i16* r = cook_cont_reg_panel.ok_button.draw_rect;
    const i32 x = (r[0] + r[2]) / 2, y = (r[1] + r[3]) / 2;
    input->press(0, x, y, 1);
    game_hooks.view_input(GAME_MODE_CITY);
    input->release(0, x, y);
    game_hooks.view_input(GAME_MODE_CITY);
    input->idle();
    EXPECT_FALSE(cook_cont_reg_panel.is_open());
    EXPECT_EQ(hall->contest->team_list.count, 0);
    EXPECT_EQ(hall->contest->phase, 0) << "nothing was paid or started";
}

TEST_F(ContestRegistrationTest, EscapeInStepOneLeavesTheRegistration) {
    PanelDriver d = driver();
    d.frame();
    d.key(27);
    EXPECT_FALSE(cook_cont_reg_panel.is_open());
    EXPECT_FALSE(contest_registration.is_open());
}

}  // namespace
