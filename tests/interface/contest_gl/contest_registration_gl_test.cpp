// The contest registration for real on the GL backend at 1024 x 768, over a
// free game in Paris: step 1 of the sample contest (the dark frame, the
// cream information boxes with their black texts, the title in white) and,
// after a join the fee refuses, the refusal box with its lines on cream over
// the panel. The pictures go to VANTRELLO_IMAGE_DIR. Skipped where no EGL
// device offers OpenGL 4.5 core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/mem.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/cityview/city_view.h"
#include "game/flow/game_hooks.h"
#include "game/interior/place_building.h"
#include "game/placeview/place_view.h"
#include "game/res/model_res.h"
#include "game/res/recipe_res.h"
#include "game/units/unit_chef.h"
#include "game/contest/contest_registration.h"
#include "game/contest/cook_contest.h"
#include "game/interior/place.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "interface/contest/cook_cont_reg_panel.h"
#include "platform/clock.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/interface/build_gl/free_game_gl_fixture.h"
#include "tests/interface/hud_gl/panel_pixels.h"

namespace {

i32 red(u32 c) { return i32((c >> 16) & 0xFF); }
i32 green(u32 c) { return i32((c >> 8) & 0xFF); }
i32 blue(u32 c) { return i32(c & 0xFF); }
bool dark_text(u32 c) { return red(c) < 90 && green(c) < 90 && blue(c) < 90; }
bool white(u32 c) { return red(c) > 220 && green(c) > 220 && blue(c) > 220; }

// The sample pictures' colours (data/src/pictures/contest.txt).
constexpr u32 kFrame = 0x16202E, kFormCream = 0xF3EDDC, kInner = 0x3B4F6B;

class ContestRegistrationGlTest : public PanelPictureTest {
protected:
    void SetUp() override {
        FreeGameGlTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_free_game());
        cook_cont_step1_res.load("CCSTEP1");
        Frame2D::open(&cook_cont_reg_panel, i16(CookContRegPanel::x()), i16(CookContRegPanel::y()),
                      CookContRegPanel::kWidth, CookContRegPanel::kHeight, 0, 1, 0);
        hall = mem_new<Place>();
        floor_array.add(hall);
        ASSERT_TRUE(hall->init(0, 30, 30));
        ASSERT_TRUE(hall->contest->set_definition("SPRING.TXT"));
        cook_cont_reg_panel.open(hall->id, 0);
        ASSERT_TRUE(cook_cont_reg_panel.is_open());
    }
    void TearDown() override {
        if (!on_gl) return;
        cook_cont_reg_panel.close();
        Frame2D::close(&cook_cont_reg_panel);
        cook_cont_step1_res.free();
        FreeGameGlTest::TearDown();
    }

    Place* hall = nullptr;
};

TEST_F(ContestRegistrationGlTest, StepOneShowsTheContestOnItsPanel) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    const std::vector<u32> px = picture("contest_registration_step1");
    const i32 X = CookContRegPanel::x(), Y = CookContRegPanel::y();
    EXPECT_TRUE(near(at(px, X + 60, Y + 200), kFrame)) << std::hex << at(px, X + 60, Y + 200);
    EXPECT_TRUE(near(at(px, X + 124, Y + 285), kInner)) << std::hex << at(px, X + 124, Y + 285);
    // The requirements box: cream with black texts on it.
    const i32 cream = count(px, X + 140, Y + 75, X + 590, Y + 150, [](u32 c) { return near(c, kFormCream); });
    const i32 text = count(px, X + 140, Y + 56, X + 590, Y + 150, dark_text);
    EXPECT_GT(cream, 450 * 75 / 2) << "mostly cream";
    EXPECT_GT(text, 100) << "its texts are drawn in black";
    // The rounds box names the two rounds' dishes.
    EXPECT_GT(count(px, X + 283, Y + 184, X + 590, Y + 220, dark_text), 100);
    // The venue and the first prize in white on the dark frame.
    EXPECT_GT(count(px, X + 16, Y + 308, X + 118, Y + 366, white), 60);
    // The contest's name in white on the frame's top band.
    EXPECT_GT(count(px, X + 200, Y + 15, X + 430, Y + 39, white), 40);
}

TEST_F(ContestRegistrationGlTest, ARefusedJoinListsWhatIsMissing) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    GroupBase* company = group_array.get(1);
    ASSERT_NE(company, nullptr);
    company->add_cash(10 - company->get_cash());
    ASSERT_FALSE(contest_registration.join());
    cook_cont_reg_panel.ok_button.visible = 1;
    RefusalTexts texts;
    contest_registration.refusal_texts(&texts);
    ASSERT_GE(texts.line_count, 1) << "the fee at least";
    const std::vector<u32> px = picture("contest_registration_refusal");
    // The box is 400 wide and centred: its middle column is cream with
    // black lines of text on it.
    const i32 L = (W - 400) / 2;
    const i32 cream = count(px, L + 30, H / 2 - 30, L + 370, H / 2 + 10, [](u32 c) { return near(c, kFormCream); });
    EXPECT_GT(cream, 340 * 40 / 3);
    EXPECT_GT(count(px, L + 20, 0, L + 380, H - 1, dark_text), 200) << "its texts";
}

// Step 2 in the contest hall once the presentation is ready for it: the
// candidates stand in the panel's own 3D view over the dark frame, with the
// team's box, a slot per place, the arrows and the status line over it;
// a click on the chef brings the camera nearer and shows his skill table
// and recipe list.
class ContestTeamStepGlTest : public PanelPictureTest {
protected:
    void SetUp() override {
        FreeGameGlTest::SetUp();
        if (!on_gl || HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(start_free_game());
        plat::use_virtual_clock(true);
        cook_cont_step1_res.load("CCSTEP1");
        Frame2D::open(&cook_cont_reg_panel, i16(CookContRegPanel::x()), i16(CookContRegPanel::y()),
                      CookContRegPanel::kWidth, CookContRegPanel::kHeight, 0, 1, 0);
        City* city = city_view.current_city();
        for (i32 n = city ? city->list_count(City::PLACE_BUILDINGS) : 0; n >= 1 && !hall; --n)
            if (PlaceBuilding* b = city->get_place_building(n); b && b->info() && !std::strcmp(b->info()->name, "HALL"))
                hall = b->get_place();
        ASSERT_NE(hall, nullptr) << "Paris has its contest hall";
        ASSERT_TRUE(hall->contest->set_definition("SPRING.TXT"));
        place_view.enter_floor(i16(hall->id));
        sys.set_game_mode(GAME_MODE_PLACE, true);
        cook_cont_reg_panel.open(hall->id, 0);
        ASSERT_TRUE(cook_cont_reg_panel.is_open());
    }
    void TearDown() override {
        if (!on_gl) return;
        cook_cont_reg_panel.close();
        Frame2D::close(&cook_cont_reg_panel);
        cook_cont_step1_res.free();
        plat::use_virtual_clock(false);
        FreeGameGlTest::TearDown();
    }
    // Three chefs of whole-body models as the only candidates, the first
    // with a dozen recipes; the team step shown.
    void show_three_chefs() {
        ASSERT_GE(model_res.unique_count, 1) << "the sample data has whole-body chefs";
        contest_registration.candidates.clear(false);
        for (i32 i = 0; i < 3; ++i) {
            const i16 id = i16(unit_array.add_unit(UNIT_CHEF));
            UnitChef* chef = unit_array.get(id)->as_chef();
            chef->look.unique_model = i16(1 + i % model_res.unique_count);
            for (i32 r = 1; i == 0 && r <= std::min<i32>(recipe_res.count, 12); ++r)
                chef->add_recipe(i16(r), 100.0f - 8 * r);
            contest_registration.candidates.append(&id);
        }
        contest_registration.selection = 1;
        ASSERT_TRUE(contest_registration.join());
        hall->contest->run_step = ContestRegistration::kTeamRunStep;
        cook_cont_reg_panel.build_recipe_list(contest_registration.candidate(1));
        cook_cont_reg_panel.place_chef_actors();
    }
    std::vector<u32> place_picture(const char* name) {
        for (int frame = 0; frame < kFrames; ++frame) {
            game_hooks.draw_view(GAME_MODE_PLACE);
            game_hooks.render_scene_step(GAME_MODE_PLACE);
            texture_manager.update_loads(true);
        }
        game_hooks.draw_view(GAME_MODE_PLACE);
        std::vector<u32> px = read_back_buffer(W, H, name);
        for (u32& c : px) c &= 0xFFFFFFu;
        return px;
    }

    Place* hall = nullptr;
};

TEST_F(ContestTeamStepGlTest, TheCandidatesStandInTheChefViewUnderTheTeamSlots) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    ASSERT_NO_FATAL_FAILURE(show_three_chefs());
    const std::vector<u32> px = place_picture("contest_registration_step2");
    const i32 X = CookContRegPanel::x(), Y = CookContRegPanel::y();
    // Two empty team slots (cream) beside the team's box (blue with its white caption).
    for (i32 t = 0; t < 2; ++t)
        EXPECT_TRUE(near(at(px, X + 232 + 40 * t + 16, Y + 320), kFormCream))
            << std::hex << at(px, X + 248 + 40 * t, Y + 320);
    EXPECT_GT(count(px, X + 138, Y + 296, X + 222, Y + 314, white), 20) << "the team box's caption";
    // The two arrows, white marks on blue.
    EXPECT_GT(count(px, X + 139, Y + 316, X + 162, Y + 339, white), 10);
    EXPECT_GT(count(px, X + 203, Y + 316, X + 226, Y + 339, white), 10);
    // The requirements and the status line in white on the dark frame.
    EXPECT_GT(count(px, X + 16, Y + 48, X + 115, Y + 135, white), 60);
    EXPECT_GT(count(px, X + 10, Y + 350, X + 350, Y + 392, white), 60);
    // The selected chef stands in the middle of the view: the frame's
    // colour gives way to his figure there, and without figures it would not.
    const auto figure = [&](u32 c) { return !near(c, kFrame, 24) && !near(c, kInner, 24); };
    const i32 chef = count(px, X + 330, Y + 90, X + 390, Y + 290, figure);
    cook_cont_reg_panel.clear_actors();
    const std::vector<u32> empty = place_picture("contest_registration_step2_empty");
    const i32 none = count(empty, X + 330, Y + 90, X + 390, Y + 290, figure);
    EXPECT_GT(chef, none + 600) << "the chef's figure in the view";
}

// An entered chef's small face fills his team slot; the next slot stays empty.
TEST_F(ContestTeamStepGlTest, AnEnteredChefsSmallFaceFillsHisTeamSlot) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    ASSERT_NO_FATAL_FAILURE(show_three_chefs());
    const i16 first = contest_registration.candidate(1);
    if (hall->contest->team_list.count == 0) hall->contest->team_list.append(&first);
    const UnitChef* entered = hall->contest->team_member(1);
    ASSERT_NE(entered, nullptr);
    ASSERT_TRUE(entered->has_unique_model());
    const std::vector<u32> px = place_picture("contest_registration_team_face");
    const i32 X = CookContRegPanel::x(), Y = CookContRegPanel::y();
    // The face's dark ground and white jacket in the first slot, not its cream frame.
    EXPECT_GT(count(px, X + 232, Y + 304, X + 263, Y + 335, [&](u32 c) { return near(c, 0x0C1018u, 24); }), 100)
        << "the face's ground";
    EXPECT_FALSE(near(at(px, X + 232 + 16, Y + 320), kFormCream)) << std::hex << at(px, X + 248, Y + 320);
    EXPECT_TRUE(near(at(px, X + 272 + 16, Y + 320), kFormCream)) << "the next slot stays empty";
}

TEST_F(ContestTeamStepGlTest, TheCloseUpShowsTheChefsSkillsAndRecipes) {
    if (!on_gl) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core";
    ASSERT_NO_FATAL_FAILURE(show_three_chefs());
    ASSERT_GT(cook_cont_reg_panel.recipe_row_count(), 2) << "headers and recipes";
    const std::vector<u32> far = place_picture("contest_registration_step2_far");
    cook_cont_reg_panel.close_up = 1;
    cook_cont_reg_panel.chef_cam.progress = 1.0f;
    const std::vector<u32> px = place_picture("contest_registration_step2_close_up");
    const i32 X = CookContRegPanel::x(), Y = CookContRegPanel::y();
    // The skill table at the left of the view and the recipe list at its
    // right appear; the recipe names are white.
    const auto differ = [&](i32 x1, i32 y1, i32 x2, i32 y2) {
        i32 n = 0;
        for (i32 y = y1; y <= y2; ++y)
            for (i32 x = x1; x <= x2; ++x) n += !near(at(px, x, y), at(far, x, y), 12);
        return n;
    };
    EXPECT_GT(differ(X + 140, Y + 98, X + 280, Y + 160), 800) << "the skill table";
    EXPECT_GT(differ(X + 456, Y + 96, X + 584, Y + 150), 800) << "the recipe list";
    EXPECT_GT(count(px, X + 471, Y + 98, X + 581, Y + 150, white), 40) << "the recipes' names";
}

}  // namespace
