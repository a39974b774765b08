// Portals: corner order, which side looks through into which group, the
// planes cut by a portal (and the chain that would need more planes than a
// group holds), removing a portal from both groups it links, and the walk
// that collects the visible groups through portals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/scene/portal.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/view.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/scene/scene_fixture.h"

namespace {

// The device is there for the frame drawn with portal planes.
class PortalTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        scene.reset();
        scene.init();
        view.reset();
        view.init();
        a = room(-100, 0);
        b = room(0, 100);
        door = new Portal;
        door->reset();
        const D3DVECTOR c[4] = {{0, -20, 0}, {0, 20, 0}, {0, 20, 80}, {0, -20, 80}};
        door->set_corners(&c[0], &c[1], &c[2], &c[3]);
        ASSERT_TRUE(door->link(a, 1, b, 1));
        look_from(-50);
    }
    void TearDown() override {
        view.free();
        scene.free();
        DeviceTest::TearDown();
    }
    SceneGroup* room(float x0, float x1) {
        SceneGroup* g = scene.add_group();
        const Box3 box = {{x0, -50, 0}, {x1, 50, 100}};
        g->init(&box);
        return g;
    }
    // The camera target at (x, 0, 40), looking along +x.
    void look_from(float x, i32 projection = 0) {
        scene_test::aim_view(&view, &scene, {x, 0, 40}, 0, 0, 100);
        CameraParams cam = view.camera;
        cam.projection = projection;
        view.set_camera(&cam);
        view.update_matrices();
    }

    Scene scene;
    View view;
    SceneGroup* a = nullptr;
    SceneGroup* b = nullptr;
    Portal* door = nullptr;
};

TEST(PortalCorners, CrossedMiddleCornersAreSwapped) {
    Portal p;
    p.reset();
    const D3DVECTOR outline[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    p.set_corners(&outline[0], &outline[1], &outline[2], &outline[3]);
    EXPECT_EQ(p.corners[1].x, 1.0f);
    EXPECT_EQ(p.corners[2].y, 1.0f);
    const D3DVECTOR crossed[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    p.set_corners(&crossed[0], &crossed[1], &crossed[2], &crossed[3]);
    EXPECT_TRUE(p.corners[1].x == 0.0f && p.corners[1].y == 1.0f);
    EXPECT_TRUE(p.corners[2].x == 1.0f && p.corners[2].y == 0.0f);
    EXPECT_EQ(p.box.max.x, 1.0f);
    EXPECT_EQ(p.box.max.y, 1.0f);
}

TEST_F(PortalTest, EnterFlagsDecideWhichSideLooksThrough) {
    SceneGroup* front = door->front_group;
    SceneGroup* back = door->back_group;
    ASSERT_TRUE((front == a && back == b) || (front == b && back == a));
    door->enter_front = 1;
    door->enter_back = 0;
    // The target stands in the back group's half and looks at the door.
    const float back_x = back == a ? -50.0f : 50.0f;
    struct Case {
        float x;
        const SceneGroup* from;
        bool sees;
    } cases[] = {
        {back_x, back, true},     // into the front group
        {-back_x, front, false},  // the back group may not be entered
        {0, back, false},         // a target in the door's plane sees neither way
        {0, front, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x);
        scene_test::aim_view(&view, &scene, {c.x, 0, 40}, c.x < 0 ? 0.0f : float(M_PI), 0, 100);
        EXPECT_EQ(door->can_see_through(c.from, &view), c.sees);
    }
}

TEST_F(PortalTest, AChainNeedingMoreThanSixPlanesIsRefused) {
    const SceneGroup* from = a;
    ASSERT_TRUE(door->can_see_through(from, &view));
    // Input planes with the door's two lower corners behind them are kept.
    auto planes_behind_lower_edge = [](i32 n, D3DXPLANE* out) {
        for (i32 i = 0; i < n; ++i) out[i] = D3DXPLANE{0, 0, -1, 10.0f + float(i)};
    };
    const D3DXPLANE sentinel = {7, 7, 7, 7};
    struct Case {
        i32 inputs;
        bool accepted;
        i32 planes;
    } cases[] = {{3, true, 6}, {6, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputs);
        D3DXPLANE in[6];
        planes_behind_lower_edge(c.inputs, in);
        D3DXPLANE out[7];
        for (D3DXPLANE& p : out) p = sentinel;
        i32 count = -1;
        EXPECT_EQ(door->clip_through(from, &view, in, c.inputs, out, &count), c.accepted);
        EXPECT_EQ(count, c.planes);
        EXPECT_EQ(out[6].a, sentinel.a) << "nothing written past the group's six planes";
        if (!c.accepted) {
            EXPECT_EQ(out[0].a, sentinel.a);
        }
    }
}

TEST_F(PortalTest, AnOrthographicCameraCutsNoPlanes) {
    look_from(-50, 1);
    D3DXPLANE out[6];
    i32 count = -1;
    EXPECT_TRUE(door->clip_through(a, &view, nullptr, 0, out, &count));
    EXPECT_EQ(count, 0);
}

TEST_F(PortalTest, RemovingAPortalTakesItOutOfBothGroups) {
    ASSERT_EQ(a->portal_count, 1);
    ASSERT_EQ(b->portal_count, 1);
    b->remove_portal(door);
    EXPECT_EQ(a->portal_count, 0);
    EXPECT_EQ(b->portal_count, 0);
    // A group freed with its portals leaves none behind in the other group.
    Portal* second = new Portal;
    second->reset();
    const D3DVECTOR c[4] = {{0, -20, 0}, {0, 20, 0}, {0, 20, 80}, {0, -20, 80}};
    second->set_corners(&c[0], &c[1], &c[2], &c[3]);
    second->link(a, 1, b, 1);
    a->free();
    EXPECT_EQ(b->portal_count, 0);
}

TEST_F(PortalTest, TheWalkGoesThroughTheDoorTheViewSees) {
    view.use_portals = 1;
    scene.collect_visible(&view);
    ASSERT_EQ(view.portal_start_group, a);
    ASSERT_EQ(scene.visible_count, 2);
    EXPECT_EQ(scene.visible[0], a);
    EXPECT_EQ(scene.visible[1], b);
    EXPECT_EQ(a->portal_plane_count, 0);
    EXPECT_EQ(b->portal_plane_count, 4) << "the door's four edges";
    // Each edge plane keeps the door's middle in front.
    const D3DVECTOR middle = {10, 0, 40};
    for (i32 i = 0; i < b->portal_plane_count; ++i) EXPECT_GT(plane_dot_coord(&b->portal_planes[i], &middle), 0.0f);

    // Drawing the frame uses the planes for the one frame.
    scene.draw(&view);
    EXPECT_EQ(b->portal_plane_count, 0);
    EXPECT_EQ(view.clip_plane_count, 0);

    // Looking away from the door, the eye in the start room, shows that room only.
    scene_test::aim_view(&view, &scene, {-50, 0, 40}, float(M_PI), 0, 10);
    scene.collect_visible(&view);
    EXPECT_EQ(scene.visible_count, 1);
}

TEST_F(PortalTest, AViewThroughTheDoorTakesTheDoorsEdgesAsPlanes) {
    view.set_fog_enabled(1);
    view.set_fog_range(10, 900);
    View through;
    through.reset();
    EXPECT_FALSE(door->set_up_view(b, &view, &through)) << "the target stands in the other room";
    ASSERT_TRUE(door->set_up_view(a, &view, &through));
    EXPECT_EQ(through.clip_plane_count, 4);
    EXPECT_EQ(through.scene, &scene);
    EXPECT_EQ(through.clear_target, 0);
    EXPECT_EQ(through.clear_depth, 0);
    EXPECT_EQ(through.get_fog_enabled(), 1);
    EXPECT_EQ(through.fog_end, 900.0f);
    EXPECT_EQ(std::memcmp(&through.camera, &view.camera, sizeof(CameraParams)), 0);
    // What lies beyond the door's edges is culled by the new view.
    const Box3 beside = {{50, 60, 30}, {60, 70, 40}};
    const Box3 behind_door = {{50, -5, 30}, {60, 5, 40}};
    EXPECT_EQ(through.test_box(&beside), 0);
    EXPECT_NE(through.test_box(&behind_door), 0);
    through.free();
}

TEST_F(PortalTest, ATargetInNoRoomTakesTheSpatialIndex) {
    view.use_portals = 1;
    look_from(-300);
    scene.collect_visible(&view);
    EXPECT_EQ(view.portal_start_group, nullptr);
    EXPECT_EQ(a->portal_entries, 0) << "the portal walk did not run";
    // Two rooms that both hold the target: the later one starts the walk.
    SceneGroup* overlapping = room(-80, -20);
    look_from(-50);
    scene.collect_visible(&view);
    EXPECT_EQ(view.portal_start_group, overlapping);
}

}  // namespace
