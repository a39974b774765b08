/*
 * Checks how a mesh with detail levels picks one from the camera distance or from a level forced
 * by the view, falls back to a lower level when the wanted slot is empty, and owns the level
 * meshes it holds. Level n sits in slot n - 1 of the parent, and level 0 means the parent itself.
 * The first fixture works on bare data, with a parent that has one node and no geometry. The
 * second draws on the headless device inside an open scene and reads the drawn vertices back to
 * tell which mesh was used.
 */
#include <gtest/gtest.h>

#include "engine/base/mem.h"
#include "engine/scene/plane.h"
#include "engine/scene/view.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/scene/scene_fixture.h"

using scene_test::Vertex1;

namespace {

class PlaneLodTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.reset();
        view.init();
        mesh.init(1, 0);
        // One node and no geometry: the level meshes have something to borrow, and the parent adds
        // nothing else to the block counts.
        mesh.alloc(0, 0, 0, 1);
    }
    void TearDown() override {
        mesh.free();
        view.free();
    }

    View view;
    Plane mesh;
};

// A kind-1 mesh with one triangle of one material whose first vertex lies at
// x = `x`; a level mesh (`nodes` 0) borrows its parent's nodes.
void fill_triangle(Plane& m, float x, i32 nodes) {
    m.alloc(3, 1, 1, nodes);
    auto* v = static_cast<Vertex1*>(m.get_vertices(nullptr));
    for (i32 i = 0; i < 3; i++) v[i] = Vertex1{x + i, float(i == 2), 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0};
    m.set_triangle(0, 0, 0, 1, 2);
    m.invalidate(-1);
}

}  // namespace

TEST_F(PlaneLodTest, SelectByDistanceFromTheCamera) {
    mesh.set_lod_params(0x104, 10.0f);  // only the low byte counts
    EXPECT_EQ(mesh.lod_count, 4);
    mesh.position = {3, 4, 0};
    struct Case {
        float distance;
        i32 level;
    };
    // Level 1 starts at 10 and each later level at twice the distance before it: 20, 40, 80. A
    // bound belongs to the farther level, so 9.99 gives 0 and 10 gives 1. The result stops at 4;
    // by doubling alone 5000 would be level 9.
    const Case cases[] = {{0, 0}, {9.99f, 0}, {10, 1}, {19.99f, 1}, {20, 2}, {40, 3}, {79.9f, 3}, {80, 4}, {5000, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // The camera differs from the mesh in z only, so z is the distance. Were the mesh position
        // ignored, 9.99 would measure about 11.2 and give level 1.
        view.camera_position = {3, 4, c.distance};
        EXPECT_EQ(mesh.select_lod(&view), c.level);
    }

    // Distance alone would give 4 here, so a 3 can only come from the forced level.
    view.camera_position = {3, 4, 1000};
    view.lod_mode = 1;
    view.lod_level = 3;
    EXPECT_EQ(mesh.select_lod(&view), 3) << "a forced level skips the distance";
    mesh.lod_count = 0;
    EXPECT_EQ(mesh.select_lod(&view), 0) << "a mesh without levels always draws itself";
}

TEST_F(PlaneLodTest, GetLodFallsBackToTheNearestLowerLevel) {
    Plane* one = mesh.set_lod(1, nullptr);
    Plane* two = mesh.set_lod(2, nullptr);
    struct Case {
        i32 asked;
        bool fallback;
        Plane* want;
        i32 level_after;
    };
    // The level is passed in and written back. With fallback it steps down to the nearest filled
    // slot and reports the level found; without it an empty slot gives null and leaves the number
    // as asked.
    const Case cases[] = {
        {2, false, two, 2}, {3, false, nullptr, 3}, {3, true, two, 2},
        {4, true, two, 2},  {1, true, one, 1},      {7, true, two, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        i32 level = c.asked;
        EXPECT_EQ(mesh.get_lod(&level, c.fallback), c.want);
        EXPECT_EQ(level, c.level_after);
    }
    mesh.remove_lod(1);
    mesh.remove_lod(2);
    i32 level = 3;
    EXPECT_EQ(mesh.get_lod(&level, true), nullptr);
    EXPECT_EQ(level, 0);
}

TEST_F(PlaneLodTest, LevelMeshesAreOwnedByTheirParent) {
    const i32 blocks = mem.block_count();
    Plane* level = mesh.set_lod(1, nullptr);
    EXPECT_EQ(level->kind, 1);
    EXPECT_EQ(level->lod_parent, &mesh);
    EXPECT_EQ(mesh.lods[0], level);
    fill_triangle(*level, 0, 0);
    EXPECT_EQ(level->nodes, mesh.nodes) << "a level mesh moves with its parent's nodes";
    EXPECT_EQ(level->owns_nodes, 0);
    EXPECT_GT(mem.block_count(), blocks);

    // Replacing the level frees the old mesh and everything it held: the
    // new, empty level mesh is the one block left.
    Plane* replacement = mesh.set_lod(1, nullptr);
    EXPECT_EQ(mesh.lods[0], replacement);
    EXPECT_EQ(mem.block_count(), blocks + 1);

    // Handing a level mesh to another parent empties the old slot; handing
    // it to the parent it has changes nothing.
    Plane other;
    other.init(1, 0);
    // The mesh already belongs to this parent, so the new level number 3 is ignored and slot 2
    // stays empty.
    replacement->set_lod_parent(&mesh, 3);
    EXPECT_EQ(mesh.lods[0], replacement);
    EXPECT_EQ(mesh.lods[2], nullptr);
    replacement->set_lod_parent(&other, 1);
    EXPECT_EQ(mesh.lods[0], nullptr);
    EXPECT_EQ(other.lods[0], replacement);
    EXPECT_EQ(replacement->lod_parent, &other);

    // This level gets a node of its own, so freeing the parent must also release what a level owns
    // rather than borrows.
    fill_triangle(*other.set_lod(4, nullptr), 0, 1);
    other.set_lod_params(4, 1);
    other.free();
    EXPECT_EQ(other.lods[0], nullptr);
    EXPECT_EQ(other.lods[3], nullptr);
    EXPECT_EQ(other.lod_count, 0);
    EXPECT_EQ(mem.block_count(), blocks) << "freeing the parent destroys its levels";
}

TEST_F(PlaneLodTest, ShareNodesTakesTheSourceBonesWithoutOwningThem) {
    Plane bones;
    bones.init(1, 0);
    bones.alloc(0, 0, 0, 3);
    Plane* level = mesh.set_lod(2, nullptr);
    level->alloc(0, 0, 0, 1);  // nodes of its own, dropped by the share
    EXPECT_EQ(level->share_nodes(&bones), level);
    EXPECT_EQ(level->nodes, bones.nodes);
    EXPECT_EQ(level->scale_nodes, bones.scale_nodes);
    EXPECT_EQ(level->unscale_nodes, bones.unscale_nodes);
    EXPECT_EQ(level->node_count, 3);
    EXPECT_EQ(level->owns_nodes, 0);
    mesh.remove_lod(2);
    // The source's nodes outlive the level mesh (the sanitiser would catch
    // a second delete here).
    bones.nodes[2].update_world(1);
    bones.free();
}

namespace {

class PlaneLodDrawTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        view.reset();
        view.init();
        ASSERT_EQ(sys3d.device->BeginScene(), D3D_OK);
        plat::d3d_reset_log();
    }
    void TearDown() override {
        sys3d.device->EndScene();
        view.free();
        DeviceTest::TearDown();
    }
    View view;
};

}  // namespace

TEST_F(PlaneLodDrawTest, TheChosenLevelDrawsInTheMeshPlace) {
    Plane mesh;
    mesh.init(1, 0);
    fill_triangle(mesh, 0, 1);
    // The first vertex's x tells the meshes apart: 0 is the parent, 100 is level 2. The parent is
    // filled first because the level borrows its node.
    fill_triangle(*mesh.set_lod(2, nullptr), 100, 0);
    mesh.set_lod_params(2, 10);

    struct Case {
        const char* name;
        i16 mode;
        i16 level;
        float distance;
        float drawn_x;
    };
    // A forced level 1 finds an empty slot with nothing below, so the parent draws even at
    // distance 200. Mode 2 neither measures nor forces.
    const Case cases[] = {
        {"near", 0, 0, 5, 0},
        {"far: level 4 falls back to 2", 0, 0, 200, 100},
        {"forced level 3 falls back to 2", 1, 3, 5, 100},
        {"forced level 1 missing, none below", 1, 1, 200, 0},
        {"other modes draw the mesh", 2, 3, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.lod_mode = c.mode;
        view.lod_level = c.level;
        view.camera_position = {0, 0, c.distance};
        plat::d3d_reset_log();
        mesh.draw(&view, 1, 0, nullptr);
        // Exactly one draw: the level replaces the parent instead of being added to it.
        ASSERT_EQ(plat::d3d_draw_count(), 1u);
        const plat::DrawRecord* draw = plat::d3d_draw(0);
        ASSERT_FALSE(draw->vertices.empty());
        EXPECT_EQ(draw->vertices[0].position[0], c.drawn_x);
    }
    mesh.free();
}
