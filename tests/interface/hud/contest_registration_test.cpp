// The contest registration's buttons through the city view's input pass:
// a join the fee refuses puts up the refusal box, whose OK ends the
// registration with an empty team; Escape in step 1 leaves it too. In
// step 2 the candidates stand on a circle in the panel's chef view, the
// arrows turn the camera to the next one, a click on him moves it closer,
// and his recipes are listed under their cuisine types.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/mem.h"
#include "game/business/group.h"
#include "game/cityview/city_view.h"
#include "game/contest/contest_registration.h"
#include "game/contest/cook_contest.h"
#include "game/flow/game.h"
#include "game/state/panel_hooks.h"
#include "game/interior/place.h"
#include "game/res/model_res.h"
#include "game/res/recipe_res.h"
#include "game/tutorial/tutorial.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "game/units/unit_classes.h"
#include "engine/model/actor.h"
#include "engine/scene/view.h"
#include "interface/contest/cook_cont_reg_panel.h"
#include "interface/tutorial/tutorial_panel.h"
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

// In the first campaign the registration teaches itself: it starts the
// contest lesson while no lesson from 5 on has been reached, and raises the
// reached lesson to 5 so that it does so once.
TEST_F(ContestRegistrationTest, TheFirstCampaignStartsTheContestLessonUntilItWasReached) {
    const i16 game_type = game.game_type;
    const struct {
        i16 game_type, reached;
        bool lesson;
        i16 reached_after;
    } cases[] = {{1, 0, true, 5},  {1, 4, true, 5},  {1, 5, false, 5},
                 {1, 8, false, 8}, {2, 0, false, 0}, {0, 0, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "game type " << c.game_type << ", lesson reached " << c.reached);
        panels().close_contest_registration();
        game.game_type = c.game_type;
        game.tutorial_lesson = c.reached;
        panels().open_contest_registration(hall->id, 0);
        EXPECT_TRUE(cook_cont_reg_panel.is_open()) << "the lesson leaves the registration open";
        EXPECT_EQ(tutorial.lesson, c.lesson ? 5 : 0);
        EXPECT_EQ(tutorial_panel.visible != 0, c.lesson);
        EXPECT_EQ(game.tutorial_lesson, c.reached_after);
        if (tutorial.running()) tutorial.quit_lesson();
    }
    game.game_type = game_type;
    game.tutorial_lesson = 0;
}

class ContestTeamStepTest : public ContestRegistrationTest {
protected:
    static constexpr float kPi = 3.14159265f;
    // n chefs of whole-body models as the only candidates, step 2 shown.
    void enter_team_step(i32 n) {
        ASSERT_GE(model_res.unique_count, 1) << "the sample data has whole-body chefs";
        contest_registration.candidates.clear(false);
        for (i32 i = 0; i < n; ++i) {
            const i16 id = i16(unit_array.add_unit(UNIT_CHEF));
            unit_array.get(id)->look.unique_model = i16(1 + i % model_res.unique_count);
            contest_registration.candidates.append(&id);
        }
        contest_registration.selection = 1;
        contest_registration.step = ContestRegistration::STEP_TEAM;
        hall->contest->run_step = ContestRegistration::kTeamRunStep;
        cook_cont_reg_panel.place_chef_actors();
    }
    void click(i32 x, i32 y) {
        input->press(0, x, y, 1);
        game_hooks.view_input(GAME_MODE_CITY);
        input->release(0, x, y);
        game_hooks.view_input(GAME_MODE_CITY);
        input->idle();
    }
    static float angle_gap(float a, float b) {
        float d = std::fmod(std::fabs(a - b), 2.0f * kPi);
        return std::min(d, 2.0f * kPi - d);
    }
};

TEST_F(ContestTeamStepTest, TheCameraLooksAtTheSelectedChefFromOutsideTheCircle) {
    struct Case {
        i32 selection, count;
        float heading;
    };
    // The heading is 360 / count x selection degrees plus half a turn,
    // brought into (-pi, pi].
    for (const Case& c :
         {Case{5, 5, kPi}, Case{1, 1, kPi}, Case{1, 4, -kPi / 2}, Case{2, 4, 0.0f}, Case{1, 5, -0.6f * kPi}})
        EXPECT_NEAR(CookContRegPanel::heading_towards(c.selection, c.count), c.heading, 1e-5f)
            << c.selection << " of " << c.count;
    EXPECT_GT(CookContRegPanel::heading_towards(5, 5), 0.0f) << "pi, not -pi";
}

TEST_F(ContestTeamStepTest, FiveChefsStand72DegreesApartAndTheArrowsAndTheCloseUpMoveTheCamera) {
    ASSERT_NO_FATAL_FAILURE(enter_team_step(5));
    CookContRegPanel& p = cook_cont_reg_panel;
    ASSERT_EQ(p.chef_figures.count, 5);
    for (i32 i = 1; i <= 5; ++i) {
        const auto* f = static_cast<const CookContRegPanel::ChefFigure*>(p.chef_figures.get(i));
        ASSERT_NE(f->body, nullptr) << "candidate " << i;
        const D3DVECTOR at = f->body->get_position();
        EXPECT_NEAR(std::hypot(at.x, at.y), CookContRegPanel::kCircleRadius, 1e-3f);
        EXPECT_LT(angle_gap(std::atan2(at.y, at.x), 2.0f * kPi / 5.0f * float(i)), 1e-4f) << "candidate " << i;
    }
    ASSERT_NE(p.chef_view, nullptr);
    EXPECT_NEAR(p.chef_view->camera.heading, CookContRegPanel::heading_towards(1, 5), 1e-5f);

    // The left arrow selects the next chef and turns the camera to him in 1.5 s.
    // As the place view draws step 2: the arrows lie over the chef view.
    frame();
    p.show_step2_buttons();
    for (i32 pass : {1, 2, 4}) p.disp_step2_overlay(pass);
    click(CookContRegPanel::x() + 150, CookContRegPanel::y() + 327);
    EXPECT_EQ(contest_registration.selection, 2);
    EXPECT_TRUE(p.chef_cam.moving());
    EXPECT_EQ(p.chef_cam.duration, CookContRegPanel::kTurnMs);
    EXPECT_NEAR(p.chef_cam.to.heading, CookContRegPanel::heading_towards(2, 5), 1e-5f);

    // While the camera turns, a click on the chef does nothing.
    const i32 cx = CookContRegPanel::x() + 360, cy = CookContRegPanel::y() + 200;
    click(cx, cy);
    EXPECT_EQ(p.close_up, 0);
    // Once it stands, the click brings it 25 nearer and tilts it down; a
    // second click takes it back.
    p.chef_cam.progress = 1.0f;
    const CameraParams before = p.chef_view->camera;
    click(cx, cy);
    EXPECT_EQ(p.close_up, 1);
    EXPECT_NEAR(p.chef_cam.to.distance, before.distance - CookContRegPanel::kCloseUpStep, 1e-4f);
    EXPECT_NEAR(p.chef_cam.to.pitch, CookContRegPanel::kCloseUpPitch, 1e-6f);
    p.chef_cam.progress = 1.0f;
    p.chef_view->set_camera(&p.chef_cam.to);
    click(cx, cy);
    EXPECT_EQ(p.close_up, 0);
    EXPECT_NEAR(p.chef_cam.to.distance, before.distance, 1e-4f);
    EXPECT_EQ(p.chef_cam.to.pitch, 0.0f);

    // Closing the registration takes every figure out of the view.
    panels().close_contest_registration();
    EXPECT_EQ(p.chef_figures.count, 0);
}

TEST_F(ContestTeamStepTest, TheRecipeListGroupsTheChefsRecipesUnderTheirCuisineTypes) {
    ASSERT_NO_FATAL_FAILURE(enter_team_step(2));
    CookContRegPanel& p = cook_cont_reg_panel;
    UnitChef* chef = unit_array.get(contest_registration.candidate(1))->as_chef();
    // Recipes of several types, added out of type order.
    for (i32 r = std::min<i32>(recipe_res.count, 12); r >= 1; --r) chef->add_recipe(i16(r), 50.0f);
    p.build_recipe_list(chef->id);
    std::vector<i32> listed(size_t(chef->recipe_count()) + 1, 0);
    i32 type = 0, headers = 0;
    for (i32 i = 1; i <= p.recipe_row_count(); ++i) {
        const CookContRegPanel::RecipeRow* row = p.recipe_row(i);
        if (row->kind == CookContRegPanel::ROW_HEADER) {
            EXPECT_GT(row->id, type) << "types in ascending order, each once";
            type = row->id;
            ++headers;
            const CookContRegPanel::RecipeRow* next = p.recipe_row(i + 1);
            EXPECT_TRUE(next && next->kind == CookContRegPanel::ROW_RECIPE) << "no header without recipes";
            continue;
        }
        ASSERT_GE(row->id, 1);
        ASSERT_LE(row->id, chef->recipe_count());
        ++listed[size_t(row->id)];
        EXPECT_EQ(recipe_res.get_recipe(chef->get_recipe(row->id)->recipe)->default_cuisine_type(), type);
    }
    EXPECT_GE(headers, 2) << "the sample recipes span several types";
    for (i32 k = 1; k <= chef->recipe_count(); ++k) EXPECT_EQ(listed[size_t(k)], 1) << "recipe " << k << " once";
    EXPECT_EQ(p.recipe_slider.max, p.recipe_row_count());

    // A chef without recipes lists nothing.
    p.build_recipe_list(contest_registration.candidate(2));
    EXPECT_EQ(p.recipe_row_count(), 0);
    EXPECT_EQ(p.recipe_slider.max, 0);
}

}  // namespace
