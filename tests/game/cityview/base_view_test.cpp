// The view base against a real scene: world actors made and deleted with
// their owners' kinds, screen points on planes, and picking the nearest
// model under the cursor.
#include "game/cityview/base_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/app/world_object.h"
#include "engine/base/mem.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "game/city/building.h"
#include "game/city/decor.h"
#include "game/interior/item.h"
#include "game/res/animation_res.h"
#include "game/city/occupier.h"
#include "game/cityview/cam_man.h"
#include "game/interior/floor.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "tests/support/top_down_view.h"
#include "tests/game/cityview/scene_view.h"

namespace {

// The model flag that lets its actors' alpha change.
constexpr u8 kModelAlphaSwitch = 0x01;

// A vertex of kind 1: position, normal, colour, one texture coordinate.
struct Vertex1 {
    float x, y, z;
    float nx, ny, nz;
    u32 colour;
    float u, v;
};

// An upward-facing square of side 2s centred on (x, y) at height z, with
// `materials` materials.
void build_square(Plane* mesh, float x, float y, float z, float s, i32 materials) {
    mesh->init(1, 0);
    mesh->alloc(4, 2, materials, 1);
    auto* v = static_cast<Vertex1*>(mesh->get_vertices(nullptr));
    const float corners[4][2] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
    for (i32 i = 0; i < 4; ++i) v[i] = Vertex1{x + corners[i][0], y + corners[i][1], z, 0, 0, 1, 0, 0, 0};
    mesh->set_triangle(0, 0, 0, 1, 2);
    mesh->set_triangle(1, materials - 1, 0, 2, 3);
}

class BaseViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Emptied once here, so that emptying it again at the end leaves the
        // tracked heap as it found it.
        decor_array.clear();
        blocks = mem.block_count();
        BaseView::create_actor_list();
        scene.reset();
        scene.init();
        set_up_top_down_view(&v, 200, 100);
        view.view = &v;
        view.shown = &scene;
    }
    void TearDown() override {
        BaseView::destroy_actor_list();
        decor_array.clear();
        for (ActorDef* def : defs) {
            def->destroy();
            delete def;
        }
        scene.free();
        v.free();
        EXPECT_EQ(mem.block_count(), blocks) << "blocks left on the tracked heap";
    }
    // A definition of a square at height z, bounded by a sphere around it.
    ActorDef* square_def(float x, float y, float z, float s, const std::vector<i32>& shades = {0}) {
        ActorDef* def = new ActorDef;
        def->reset();
        Plane* mesh = mem_new<Plane>(1, 0);
        build_square(mesh, x, y, z, s, i32(shades.size()));
        for (size_t i = 0; i < shades.size(); ++i) mesh->materials[i].shade_mode = shades[i];
        mesh->flags_b |= kModelAlphaSwitch;
        const float sphere[4] = {x, y, z, s * 1.5f};
        def->attach_model(mesh, sphere);
        defs.push_back(def);
        return def;
    }
    // A world actor of the definition standing in a new group of the scene.
    Actor* grouped(ActorDef* def, Object* owner, i32 kind) {
        Actor* actor = view.add_actor(def, kind, owner);
        SceneGroup* group = scene.add_group();
        Box3 box{{-1000, -1000, -1000}, {1000, 1000, 1000}};
        group->init(&box);
        group->add_actor(actor);
        actor->drawn = 1;  // seen in the last drawn frame
        return actor;
    }

    // A decor of the decor array as a world actor standing in a new group, as
    // the city view makes them; the array is emptied after the actors.
    Actor* grouped_decor(ActorDef* def, Decor** decor = nullptr) {
        Decor* d = decor_array.get(decor_array.add(0, 0, nullptr));
        Actor* actor = grouped(def, d, OWNER_DECOR);
        d->actor_index = actor->list_index;
        if (decor) *decor = d;
        return actor;
    }

    i32 blocks = 0;
    Scene scene;
    View v;
    SceneView view;
    std::vector<ActorDef*> defs;
};

TEST_F(BaseViewTest, WorldActorsTakeTheirOwnersKindAndLeaveEveryList) {
    Decor owner;
    owner.actor_index = 7;  // the id its creator would store
    Actor* actor = view.add_actor(square_def(0, 0, 0, 10), OWNER_DECOR, &owner);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(owner.kind, OWNER_DECOR);
    EXPECT_EQ(actor->owner, &owner);
    EXPECT_EQ(BaseView::actors->get(actor->list_index), actor);
    EXPECT_EQ(scene.actor_count(), 1);
    EXPECT_NE(actor->draw_callback, nullptr);

    // Shading values of world actors: 0 and 1 light as 14, 10 as 15, 13 as
    // 19; any other value stays.
    struct Case {
        i32 model, world;
    } cases[] = {{0, 14}, {1, 14}, {10, 15}, {13, 19}, {12, 12}};
    std::vector<i32> shades;
    for (const Case& c : cases) shades.push_back(c.model);
    Actor* second = view.add_actor(square_def(0, 0, 0, 10, shades), OWNER_NONE, nullptr);
    for (i32 i = 0; i < 5; ++i) EXPECT_EQ(second->mesh->materials[i].shade_mode, cases[i].world) << cases[i].model;

    // Deleting: out of the group, the scene and the list; the slot is reused.
    SceneGroup* group = scene.add_group();
    Box3 box{{-100, -100, -100}, {100, 100, 100}};
    group->init(&box);
    group->add_actor(actor);
    const i32 slot = actor->list_index;
    view.delete_actor(actor);
    EXPECT_EQ(owner.actor_index, 0);  // no owner keeps a stale id
    EXPECT_EQ(group->oldest_actor, nullptr);
    EXPECT_EQ(scene.actor_count(), 1);
    EXPECT_EQ(BaseView::actors->get(slot), nullptr);
    Actor* third = view.add_actor(defs[0], OWNER_NONE, nullptr);
    EXPECT_EQ(third->list_index, slot);
    view.delete_actor(second);
    view.delete_actor(third);
    EXPECT_EQ(scene.actor_count(), 0);
}

TEST_F(BaseViewTest, UpgradeActorsLeaveTheirBuildingsSlots) {
    Building building;
    building.add_upgrade_item(3);
    building.add_upgrade_item(4);
    Actor* roof = view.add_actor(square_def(0, 0, 0, 10), OWNER_BUILDING, &building);
    Actor* ground = view.add_actor(defs[0], OWNER_BUILDING, &building);
    building.upgrade_actors[0] = ground->list_index;
    building.upgrade_actors[1] = roof->list_index;
    const i32 ground_slot = ground->list_index;
    view.delete_actor(roof);
    EXPECT_EQ(building.upgrade_actors[1], 0);
    EXPECT_EQ(building.upgrade_actors[0], ground_slot);
    // The building dropping its upgrade actors deletes those that are still
    // its own, and leaves an id that another owner's actor took.
    Decor other;
    Actor* stranger = view.add_actor(defs[0], OWNER_DECOR, &other);
    building.upgrade_actors[1] = stranger->list_index;
    building.delete_upgrade_actors();
    EXPECT_EQ(BaseView::actors->get(ground_slot), nullptr);
    EXPECT_EQ(BaseView::actors->get(stranger->list_index), stranger);
    EXPECT_EQ(building.upgrade_actors[0], 0);
    EXPECT_EQ(building.upgrade_actors[1], 0);
    view.delete_actor(stranger);
}

TEST_F(BaseViewTest, ItemActorsLeaveTheirItemsAndGoWithThem) {
    Item item;
    Actor* actor = view.add_actor(square_def(0, 0, 0, 10), OWNER_ITEM, &item);
    item.actor = actor->list_index;
    view.delete_actor(actor);
    EXPECT_EQ(item.actor, 0);
    // An item going away deletes its actor.
    Item* gone = mem_new<Item>();
    Actor* own = view.add_actor(defs[0], OWNER_ITEM, gone);
    const i32 slot = own->list_index;
    gone->actor = slot;
    // The actor shows the item's opacity; a hidden type's item stays unseen.
    gone->alpha = 120;
    gone->update_scene_effect();
    EXPECT_EQ(own->get_alpha_factor(0), 120);
    gone->type = ITEM_TYPE_HIDDEN_2;
    gone->update_scene_effect();
    EXPECT_EQ(gone->alpha, 0);
    EXPECT_EQ(own->get_alpha_factor(0), 120);
    // Action 41 plays the animation an item sequence named on the item.
    gone->set_anim_name("Spin");
    EXPECT_STREQ(get_action_anim_name(ITEM_OWN_ANIMATION_ACTION, ACTION_KIND_ITEM, own, nullptr), "Spin");
    EXPECT_STREQ(get_action_anim_name(ITEM_OWN_ANIMATION_ACTION, ACTION_KIND_ITEM, nullptr, nullptr), "idle");
    mem_delete(gone);
    EXPECT_EQ(BaseView::actors->get(slot), nullptr);
}

TEST_F(BaseViewTest, ScreenPointsMeetPlanesInsideTheRayOnly) {
    float x = -1, y = -1;
    ASSERT_TRUE(view.screen_to_ground(100, 50, &x, &y, 0.0f));
    EXPECT_NEAR(x, 100.0f, 1.0f);
    EXPECT_NEAR(y, 50.0f, 1.0f);
    // A point right of the middle lies further along the view's x axis.
    float x2 = 0, y2 = 0;
    ASSERT_TRUE(view.screen_to_ground(150, 50, &x2, &y2, 0.0f));
    EXPECT_GT(std::fabs(x2 - x) + std::fabs(y2 - y), 10.0f);

    struct Case {
        const char* name;
        i32 sx, sy;
        float height;
    } misses[] = {
        {"outside the view", 200, 50, 0.0f},
        {"above the eye", 100, 50, 2000.0f},
        {"beyond the far end", 100, 50, -6000.0f},
    };
    for (const Case& c : misses) {
        float ox = 7, oy = 7;
        EXPECT_FALSE(view.screen_to_ground(c.sx, c.sy, &ox, &oy, c.height)) << c.name;
        EXPECT_EQ(ox, 7.0f) << c.name;
        EXPECT_EQ(oy, 7.0f) << c.name;
    }
    // Looking straight down, the vertical plane through the target is met
    // by the middle ray, and a ground plane given as a plane agrees.
    float py = 0, pz = 0;
    EXPECT_TRUE(view.screen_to_x_plane(100, 50, x, &py, &pz));
    D3DVECTOR p{};
    const D3DXPLANE ground{0, 0, 1, 0};
    ASSERT_TRUE(view.screen_to_plane(100, 50, &p, &ground));
    EXPECT_NEAR(p.x, x, 1e-2f);
    EXPECT_NEAR(p.z, 0.0f, 1e-2f);
}

TEST_F(BaseViewTest, PickingFindsTheNearestModelThatTheMasksAllow) {
    Object low_owner, high_owner, effect_owner;
    Actor* low = grouped(square_def(100, 50, 0, 40), &low_owner, OWNER_DECOR);
    Actor* high = grouped(square_def(100, 50, 100, 40), &high_owner, OWNER_PLACE_BUILDING);
    Actor* effect = grouped(square_def(100, 50, 300, 40), &effect_owner, OWNER_ITEM_LIGHT_EFFECT);
    (void)low;
    (void)effect;
    D3DVECTOR hit{};
    const u32 all = 0xFFFFFFFFu;
    // The light-effect model above both is never picked.
    EXPECT_EQ(view.pick_model(100, 50, &hit, all, all), high->mesh);
    EXPECT_NEAR(hit.z, 100.0f, 0.5f);
    // Without the place building's bit the decor below is the nearest.
    EXPECT_EQ(view.pick_model(100, 50, &hit, all, 1u << (OWNER_DECOR % 32)), low->mesh);
    EXPECT_NEAR(hit.z, 0.0f, 0.5f);
    // A mesh-kind mask without kind 1 finds nothing, and leaves hit alone.
    hit = D3DVECTOR{1, 2, 3};
    EXPECT_EQ(view.pick_model(100, 50, &hit, ~2u, all), nullptr);
    EXPECT_EQ(hit.z, 3.0f);
    EXPECT_EQ(view.pick_model(5, 5, &hit, all, all), nullptr);
}

TEST_F(BaseViewTest, ACameraMoveFadesTheModelsThatHideTheMiddleOfTheScreen) {
    OccupierEmptySpace place;
    place.id = 3;
    // An item's owner is an Item: the view asks it what it is.
    Item item;
    Actor* hiding = grouped_decor(square_def(100, 50, 500, 40));
    Actor* hiding_place = grouped(square_def(100, 50, 400, 40), &place, OWNER_PLACE_BUILDING);
    Actor* not_fadeable = grouped(square_def(100, 50, 600, 40), &item, OWNER_ITEM);
    // More than 1000 units below the eye's near point: beyond the test.
    Actor* far_below = grouped_decor(square_def(100, 50, -200, 40));
    for (Actor* a : {hiding, hiding_place, not_fadeable, far_below}) a->alpha = 255;

    CamMan man;
    man.init();
    CameraParams camera = v.camera;
    man.fade_occluders_in(&scene, &v, camera, 200, 100);
    EXPECT_EQ(hiding->alpha, CamMan::kFadedAlpha);
    EXPECT_EQ(hiding_place->alpha, CamMan::kFadedAlpha);
    EXPECT_EQ(not_fadeable->alpha, 255);
    EXPECT_EQ(far_below->alpha, 255);
    EXPECT_EQ(man.faded_count, 2);
    // The same pass again keeps one node per model.
    man.fade_occluders_in(&scene, &v, camera, 200, 100);
    EXPECT_EQ(man.faded_count, 2);

    // Once the middle of the screen looks elsewhere they are opaque again.
    camera.target.x += 2000.0f;
    v.set_camera(&camera);
    man.fade_occluders_in(&scene, &v, camera, 200, 100);
    EXPECT_EQ(hiding->alpha, 255);
    EXPECT_EQ(hiding_place->alpha, 255);
    EXPECT_EQ(man.faded_count, 0);
    man.deinit();
}

// A faded decor whose actor is deleted (the view leaving, or the decor going)
// is only looked up by its id afterwards: the sanitizers would catch any read
// of the freed actor when the next camera move restores it.
TEST_F(BaseViewTest, AFadedDecorDeletedBeforeTheNextMoveIsForgotten) {
    Decor* decor = nullptr;
    Actor* hiding = grouped_decor(square_def(100, 50, 500, 40), &decor);
    CamMan man;
    man.init();
    CameraParams camera = v.camera;
    man.fade_occluders_in(&scene, &v, camera, 200, 100);
    ASSERT_EQ(man.faded_count, 1);
    ASSERT_EQ(man.faded->owner_id, decor->id);

    hiding->get_node()->set_parent(nullptr);
    BaseView::delete_actor(hiding);
    EXPECT_EQ(decor->actor_index, 0);
    camera.target.x += 2000.0f;
    v.set_camera(&camera);
    man.fade_occluders_in(&scene, &v, camera, 200, 100);
    EXPECT_EQ(man.faded_count, 0);

    // Leaving the view drops the list without touching an actor, and the
    // list takes new nodes afterwards.
    grouped_decor(square_def(100, 50, 500, 40));
    camera.target.x -= 2000.0f;
    v.set_camera(&camera);
    man.fade_occluders_in(&scene, &v, camera, 200, 100);
    ASSERT_EQ(man.faded_count, 1);
    man.forget_faded();
    EXPECT_EQ(man.faded_count, 0);
    ASSERT_NE(man.faded, nullptr);
    EXPECT_EQ(man.faded->next, nullptr);
    man.fade_occluders_in(&scene, &v, camera, 200, 100);
    EXPECT_EQ(man.faded_count, 1);
    man.deinit();
}

TEST_F(BaseViewTest, FollowingNoUnitStopsFollowing) {
    view.followed_unit = 12;
    EXPECT_EQ(view.camera_follow_unit(0, 200.0f, 0.376f), 0);
    EXPECT_EQ(view.followed_unit, 0);
    EXPECT_EQ(view.follow_distance, 200.0f);
}

// The unit array's own list is made before the fixture counts the heap.
class FollowTest : public BaseViewTest {
protected:
    void SetUp() override {
        unit_array.add_unit(UNIT_CUSTOMER);
        unit_array.clear();
        BaseViewTest::SetUp();
    }
};

TEST_F(FollowTest, AFollowedUnitsBodyCarriesTheCameraTargetAboveIt) {
    Floor* floor = mem_new<Floor>();
    const i16 id = unit_array.add_unit(UNIT_CUSTOMER);
    Unit* unit = unit_array.get(id);
    ASSERT_NE(unit, nullptr);
    const CameraParams before = v.camera;

    // Outdoors nothing is followed, though the unit is kept for later.
    EXPECT_EQ(view.camera_follow_unit(id, 150.0f, 0.5f), 0);
    EXPECT_EQ(view.followed_unit, id);
    view.shown_floor = floor;
    // A unit without a body yet is followed with the camera left alone.
    EXPECT_EQ(view.camera_follow_unit(id, 150.0f, 0.5f), 1);
    EXPECT_EQ(std::memcmp(&v.camera, &before, sizeof before), 0);

    Actor* body = grouped(square_def(0, 0, 0, 4), nullptr, 0);
    body->set_position_xyz(40.0f, 70.0f, 5.0f);
    unit->actor_id = body->list_index;
    float point[4];
    body->get_world_point(point, true);
    EXPECT_EQ(view.camera_follow_unit(id, 150.0f, 0.5f), 1);
    EXPECT_FLOAT_EQ(v.camera.target.x, point[0]);
    EXPECT_FLOAT_EQ(v.camera.target.y, point[1]);
    EXPECT_FLOAT_EQ(v.camera.target.z, point[2] + BaseView::kFollowRaise);
    EXPECT_FLOAT_EQ(v.camera.pitch, 0.5f);
    EXPECT_FLOAT_EQ(v.camera.distance, 150.0f);
    EXPECT_FLOAT_EQ(v.camera.heading, before.heading) << "the player may still turn around the unit";

    // A unit gone stops following.
    unit->actor_id = 0;
    unit_array.clear();
    EXPECT_EQ(view.camera_follow_unit(id, 150.0f, 0.5f), 0);
    EXPECT_EQ(view.followed_unit, 0);
    view.delete_actor(body);
    mem_delete(floor);
}

}  // namespace
