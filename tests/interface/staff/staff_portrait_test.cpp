// The staff panel's portrait on Rome's staff: a whole-body chef is one
// actor, a chef of body and head two with the head on the body's head bone
// (or on the table's fallback node when the body's tree lacks the bone);
// builds in a row and builds for other members reuse the actor list's
// slots; the overview and a hire without a candidate show nobody.
#include <gtest/gtest.h>

#include <vector>

#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/model/bone_tree.h"
#include "engine/model/model3d.h"
#include "engine/scene/plane.h"
#include "engine/scene/transform_node.h"
#include "engine/ui2d/actor_list.h"
#include "game/res/unit_constants.h"
#include "game/units/unit_array.h"
#include "interface/staff/staff_panel.h"
#include "platform/clock.h"
#include "tests/support/one_restaurant.h"
#include "tests/support/panel_driver.h"

namespace {

using panel_test::PanelDriver;

class StaffPortraitTest : public OneRestaurantTest {
protected:
    void SetUp() override {
        OneRestaurantTest::SetUp();
        if (HasFatalFailure()) return;
        plat::use_virtual_clock(true);
        PanelDriver driver(
            *input, [this] { frame(); }, [] { game_hooks.view_input(GAME_MODE_CITY); });
        ASSERT_TRUE(driver.click_help("BChef"));
        frame();
        for (i32 i = 1; i <= rome->unit_count(); ++i)
            if (Unit* u = unit_array.get(rome->get_unit_id(i)); u && u->as_chef())
                (u->is_unique_model_chef() ? unique_chef : body_chef) = u->id;
        ASSERT_GT(unique_chef, 0) << "Rome has a chef of a whole-body model";
        ASSERT_GT(body_chef, 0) << "and one of body and head";
    }
    void TearDown() override {
        plat::use_virtual_clock(false);
        OneRestaurantTest::TearDown();
    }
    void show_chef(i16 id) {
        p.page = ChefInfoPanel::CHEF_PAGE;
        p.chef_unit_id = id;
        p.chef_chosen = 1;
        p.build_portrait();
        frame();
    }
    // The body node the head hangs on, by its index in the body's mesh.
    i32 head_node() const {
        const Plane* mesh = p.portrait_actor ? p.portrait_actor->mesh : nullptr;
        const TransformNode* parent = p.portrait_actor_2 ? p.portrait_actor_2->get_node()->parent : nullptr;
        if (!mesh || !parent) return -1;
        return i32(parent - mesh->nodes);
    }
    ChefInfoPanel& p = chef_panel;
    i16 unique_chef = 0, body_chef = 0;
};

TEST_F(StaffPortraitTest, OneActorForAWholeBodyTwoForABodyWithItsHeadOnBoneOne) {
    show_chef(unique_chef);
    ASSERT_NE(p.portrait_actor, nullptr);
    EXPECT_EQ(p.portrait_actor_2, nullptr);
    EXPECT_EQ(p.portrait_scene.actor_count(), 1);
    EXPECT_NE(p.portrait_actor->anim, nullptr) << "the figure gets its class's animations";

    show_chef(body_chef);
    ASSERT_NE(p.portrait_actor, nullptr);
    ASSERT_NE(p.portrait_actor_2, nullptr);
    EXPECT_EQ(p.portrait_scene.actor_count(), 2);
    const BoneTree* tree = p.portrait_actor->def->model->bone_tree;
    ASSERT_NE(tree, nullptr);
    const i32 bone = tree->find_bone(1);
    ASSERT_NE(bone, BoneTree::kNone);
    EXPECT_EQ(head_node(), bone);
}

TEST_F(StaffPortraitTest, BuildsInARowAndForOtherMembersReuseTheSlots) {
    show_chef(body_chef);
    const i32 slots = p.portrait_actors->count();
    for (i16 id : {body_chef, body_chef, unique_chef, body_chef, unique_chef}) {
        show_chef(id);
        EXPECT_EQ(p.portrait_scene.actor_count(), id == body_chef ? 2 : 1) << id;
        EXPECT_EQ(p.portrait_actors->count(), slots) << "the list never grows";
    }
    // The staff page shows its member; the overview and closing keep nobody.
    p.page = ChefInfoPanel::STAFF_PAGE;
    frame();
    EXPECT_GE(p.portrait_scene.actor_count(), 1) << "Rome's other staff are bodies with heads";
    p.page = ChefInfoPanel::OVERVIEW_PAGE;
    p.reset_portrait();
    p.build_portrait();
    frame();
    EXPECT_EQ(p.portrait_scene.actor_count(), 0);
    EXPECT_EQ(p.portrait_actor, nullptr);
    show_chef(body_chef);
    p.close();
    EXPECT_EQ(p.portrait_scene.actor_count(), 0);
    EXPECT_EQ(p.portrait_actor_2, nullptr);
}

TEST_F(StaffPortraitTest, AHireWithoutACandidateShowsNobody) {
    p.page = ChefInfoPanel::CHEF_PAGE;
    p.start_action(ChefInfoPanel::HIRE);
    frame();
    p.no_chef_candidate = 1;
    p.build_portrait();
    EXPECT_EQ(p.portrait_scene.actor_count(), 0);
    p.no_chef_candidate = 0;
    p.build_portrait();
    EXPECT_GE(p.portrait_scene.actor_count(), 1) << "the offered candidate shows";
}

TEST_F(StaffPortraitTest, ABodyWithoutBoneOneCarriesTheHeadOnTheTablesNode) {
    show_chef(body_chef);
    ASSERT_NE(p.portrait_actor, nullptr);
    Model3d* model = p.portrait_actor->def->model;
    BoneTree* tree = model->bone_tree;
    UnitConstants& c = unit_constants;
    const i16 saved_chef = c.chef_head_bone, saved_other = c.customer_head_bone;
    c.chef_head_bone = 3;
    c.customer_head_bone = 4;
    model->bone_tree = nullptr;
    struct Case {
        i16 page;
        i32 node;
    };
    for (const Case& k : {Case{ChefInfoPanel::CHEF_PAGE, 3}, Case{ChefInfoPanel::STAFF_PAGE, 4}}) {
        p.page = k.page;
        (k.page == ChefInfoPanel::CHEF_PAGE ? p.chef_unit_id : p.staff_unit_id) = body_chef;
        p.build_portrait();
        EXPECT_EQ(head_node(), k.node) << k.page;
    }
    // A fallback beyond the body's nodes leaves the head unlinked.
    c.customer_head_bone = 999;
    p.build_portrait();
    ASSERT_NE(p.portrait_actor_2, nullptr);
    EXPECT_EQ(p.portrait_actor_2->get_node()->parent, nullptr);
    model->bone_tree = tree;
    c.chef_head_bone = saved_chef;
    c.customer_head_bone = saved_other;
}

}  // namespace
