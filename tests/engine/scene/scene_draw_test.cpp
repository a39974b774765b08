/*
 * Renders whole frames and checks which draws reached the device, and in what order. Meshes carry
 * a number for mesh and material in their vertex normals, and the helpers read it back from the
 * draw log. Each frame starts by resetting that log, so the checks speak only of the latest frame.
 * The fixture builds a scene, a view and a camera, and on the way out frees them and compares the
 * tracked heap with its starting count. Some tests also change global switches, which must be back
 * in place before the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/app/config.h"
#include "engine/base/mem.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/scene/scene_fixture.h"

using plat::d3d_draw;
using plat::d3d_draw_count;
using scene_test::Vertex1;

namespace {

// A kind-1 mesh with one triangle per material; the vertices of material m
// carry the tag id * 10 + m in their normal's x, so each draw names its
// mesh and material.
Plane* fill_tagged(Plane* mesh, i32 id, const std::vector<i32>& passes, const D3DVECTOR& at) {
    const i32 n = i32(passes.size());
    // No vertex is shared between materials; a shared one could carry only one tag.
    mesh->alloc(n * 3, n, n, 1);
    auto* v = static_cast<Vertex1*>(mesh->get_vertices(nullptr));
    for (i32 m = 0; m < n; ++m) {
        for (i32 k = 0; k < 3; ++k)
            v[m * 3 + k] = Vertex1{at.x + k, at.y + (k == 2), at.z, float(id * 10 + m), 0, 1, 0xFFFFFFFFu, 0, 0};
        mesh->set_triangle(m, m, u16(m * 3), u16(m * 3 + 1), u16(m * 3 + 2));
        mesh->materials[m].pass = passes[m];
        if (passes[m] == 2) mesh->materials[m].shade_mode = 6;
    }
    mesh->baked = 1;
    // Invalidating all bits drops the sort tables, so it has to come before the sort that builds
    // them.
    mesh->invalidate(-1);
    mesh->sort_triangles_by_material(1);
    return mesh;
}

// The mesh comes from the tracked heap because the group or scene that receives it also frees it.
Plane* tagged_mesh(i32 id, const std::vector<i32>& passes, const D3DVECTOR& at) {
    return fill_tagged(mem_new<Plane>(1, 0), id, passes, at);
}

// The tags of the draws since the log was reset, in draw order.
std::vector<int> drawn_tags() {
    std::vector<int> tags;
    for (unsigned i = 0; i < d3d_draw_count(); ++i) {
        const plat::DrawRecord* d = d3d_draw(i);
        // Draws without recorded vertices are skipped, so there can be fewer tags than draws. One
        // vertex is enough, as all vertices of a material share the tag: mesh 3, material 1 reads
        // as 31.
        if (d && !d->vertices.empty()) tags.push_back(int(d->vertices[0].normal[0]));
    }
    return tags;
}

class SceneDrawTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // Counted before the scene and view are set up, so whatever they allocate must be gone
        // again in TearDown.
        blocks = mem.block_count();
        saved_config = game_config;
        scene.reset();
        scene.init();
        view.reset();
        view.init();
        // The basis is a copy of the starting camera. It stays as it is when a test moves the view
        // later.
        camera = scene_test::aim_view(&view, &scene, {100, 200, 0}, 0.3f, 1.0f, 300);
    }
    void TearDown() override {
        // Put back here as well, so a test that stops early in a glow pass does not affect the
        // next one.
        hdr_pass = 0;
        scene.free();
        view.free();
        game_config = saved_config;
        EXPECT_EQ(mem.block_count(), blocks) << "the scene or its meshes left blocks on the tracked heap";
        DeviceTest::TearDown();
    }

    // A group around a point ahead of the camera with a tagged main mesh.
    SceneGroup* add_group(i32 id, float forward, const std::vector<i32>& passes, float sphere_radius = 0) {
        D3DVECTOR c = camera.ahead(forward);
        Box3 b = {{c.x - 5, c.y - 5, c.z - 5}, {c.x + 5, c.y + 5, c.z + 5}};
        SceneGroup* g = scene.add_group();
        g->init(&b);
        // The default radius of 0 means the mesh is drawn without a frustum test, so tests about
        // order do not depend on the sphere.
        Sphere s = {c, sphere_radius};
        g->set_mesh(tagged_mesh(id, passes, c), &s);
        return g;
    }

    void frame() {
        plat::d3d_reset_log();
        view.render(0);
    }

    Scene scene;
    View view;
    GameConfig saved_config;
    scene_test::CameraBasis camera{};
    i32 blocks = 0;
};

}  // namespace

TEST_F(SceneDrawTest, OpaqueNearestFirstThenTranslucentFarthestFirst) {
    add_group(1, 400, {1, 2});
    add_group(2, 200, {1, 2});
    SceneGroup* urgent = add_group(3, 600, {1, 2});
    add_group(4, 300, {2});
    frame();
    // Pass 1: higher priority first, then nearest first; pass 2 walks the
    // same list backwards, so the farthest translucent group comes first.
    EXPECT_EQ(drawn_tags(), (std::vector<int>{20, 10, 30, 31, 11, 40, 21}));

    // Priority moves group 3 to the head of the list, now 3, 2, 4, 1. As pass 2 walks backwards,
    // its translucent part then comes last although it is the farthest.
    urgent->draw_priority = 1;
    frame();
    EXPECT_EQ(drawn_tags(), (std::vector<int>{30, 20, 10, 11, 40, 21, 31}));
}

TEST_F(SceneDrawTest, GlowPassReusesTheVisibleListAndDrawsNoGroupMesh) {
    // The second material belongs to the glow pass, so the empty result below is not for want of
    // something that glows.
    add_group(1, 200, {1, 3});
    frame();
    ASSERT_EQ(scene.visible_count, 1);
    // A second group would be collected by a main pass, not by the glow pass.
    add_group(2, 300, {1});
    SceneGroup* first = scene.visible[0];
    hdr_pass = 2;
    frame();
    EXPECT_EQ(scene.visible_count, 1);
    EXPECT_EQ(scene.visible[0], first);
    EXPECT_TRUE(drawn_tags().empty()) << "the glow pass draws only the actors of the group chains";
    hdr_pass = 0;
    frame();
    EXPECT_EQ(scene.visible_count, 2);
}

TEST_F(SceneDrawTest, BoundingSphereGatesTheMainMesh) {
    // Both boxes are in view; the spheres decide.
    SceneGroup* off = add_group(1, 200, {1}, 5);
    add_group(2, 300, {1}, 0);
    add_group(3, 400, {1}, 5);
    // Only the sphere moves behind the camera; the box stays in view, so the group is still
    // collected and just its mesh is left out.
    off->bounding_sphere.centre = camera.ahead(-500);
    frame();
    EXPECT_EQ(drawn_tags(), (std::vector<int>{20, 30})) << "radius 0 draws without a frustum test";

    // The sphere already hides the first group, so the third one shows what the switch does: tag
    // 30 disappears.
    owner_kind3_switch = 0;
    off->mesh->owner_kind = MESH_OWNER_SWITCHED_3;
    scene.get_group(3)->mesh->owner_kind = MESH_OWNER_SWITCHED_3;
    frame();
    owner_kind3_switch = 1;
    EXPECT_EQ(drawn_tags(), (std::vector<int>{20}));
}

// A group mesh given without its run table (as one read from a record): its
// runs are drawn as its triangles lie, grouped by material or not, and a
// grouped one gets the table that finds each run at once.
TEST_F(SceneDrawTest, AGroupMeshWithoutARunTableDrawsItsRunsAsTheyLie) {
    struct Case {
        const char* name;
        std::vector<i32> materials;  // of each triangle
        bool tabled;
        std::vector<int> tags;
        std::vector<UINT> primitives;
    };
    const Case cases[] = {
        {"grouped", {0, 0, 1, 1, 1}, true, {10, 11}, {2, 3}},
        {"interleaved", {0, 1, 1, 0}, false, {10, 11, 10}, {1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const D3DVECTOR at = camera.ahead(200);
        Plane* mesh = mem_new<Plane>(1, 0);
        const i32 n = i32(c.materials.size());
        mesh->alloc(n * 3, n, 2, 1);
        auto* v = static_cast<Vertex1*>(mesh->get_vertices(nullptr));
        for (i32 t = 0; t < n; ++t) {
            for (i32 k = 0; k < 3; ++k)
                v[t * 3 + k] = Vertex1{
                    at.x + k, at.y + (k == 2), at.z, float(10 + c.materials[size_t(t)]), 0, 1, 0xFFFFFFFFu, 0, 0};
            mesh->set_triangle(t, c.materials[size_t(t)], u16(t * 3), u16(t * 3 + 1), u16(t * 3 + 2));
        }
        mesh->baked = 1;
        // Unlike the tagged meshes, this one is not sorted afterwards, so it reaches the group
        // without a table.
        mesh->invalidate(-1);
        ASSERT_EQ(mesh->material_ends, nullptr);
        Box3 b = {{at.x - 5, at.y - 5, at.z - 5}, {at.x + 5, at.y + 5, at.z + 5}};
        SceneGroup* g = scene.add_group();
        g->init(&b);
        const Sphere sphere = {at, 0};
        g->set_mesh(mesh, &sphere);
        // Handing over the mesh is what builds the table, and only if each material forms a single
        // run. For 0, 1, 1, 0 one end per material could not describe the two runs of material 0.
        EXPECT_EQ(mesh->material_ends != nullptr, c.tabled);
        frame();
        EXPECT_EQ(drawn_tags(), c.tags);
        std::vector<UINT> primitives;
        for (unsigned i = 0; i < d3d_draw_count(); ++i) primitives.push_back(d3d_draw(i)->primitive_count);
        EXPECT_EQ(primitives, c.primitives);
        // The group and its mesh go with the scene, so the next case draws only its own. The view
        // is then attached to the scene again.
        scene.free();
        scene.init();
        view.set_scene(&scene);
    }
}

TEST_F(SceneDrawTest, DetailMeshFadesWithGroundDistance) {
    struct Case {
        float d;
        bool drawn;
        bool tinted;
        int alpha;
    };
    // The alpha falls in a straight line from 255 at 1450 to 0 at 3072. Halfway, at 2261, it is
    // 255 * 811 / 1622 = 127.5, cut to 127. At exactly 3072 the mesh still counts as drawn; just
    // beyond, it does not.
    const Case cases[] = {{0, true, false, 255},
                          {1450, true, false, 255},
                          {2261, true, true, 127},
                          {3072, true, true, 0},
                          {3072.5f, false, false, 0}};
    for (const Case& c : cases) {
        Plane mesh(1, 0);
        mesh.alloc(3, 1, 2, 1);
        mesh.materials[0].flags = 0xFFFF;
        // The flag starts as the opposite of the expected result, so the call has to set it when
        // fading and clear it when near.
        mesh.flags_a = c.tinted ? 0 : Plane::FLAG_A_TINT;
        EXPECT_EQ(fade_mesh_by_distance(&mesh, c.d), c.drawn) << c.d;
        if (c.drawn) {
            EXPECT_EQ((mesh.flags_a & Plane::FLAG_A_TINT) != 0, c.tinted) << c.d;
            if (c.tinted) {
                EXPECT_EQ(mesh.color.a, c.alpha) << c.d;
                EXPECT_EQ(mesh.color.r, 255);
                // Fading clears bits 8 to 11 of the material flags and leaves the others.
                EXPECT_EQ(mesh.materials[0].flags, 0xF0FFu);
            }
        }
        mesh.free();
    }

    // Through the scene: ground distance from the camera target (x and y only).
    D3DVECTOR c = camera.ahead(200);
    Box3 b = {{c.x - 5, c.y - 5, c.z - 5}, {c.x + 5, c.y + 5, c.z + 5}};
    SceneGroup* g = scene.add_group();
    g->init(&b);
    // The group has no main mesh, so tag 50 can only come from the detail mesh.
    g->detail_mesh = tagged_mesh(5, {1}, c);
    frame();
    float dx = c.x - 100, dy = c.y - 200;
    bool near = dx * dx + dy * dy <= 3072.0f * 3072.0f;
    ASSERT_TRUE(near);
    EXPECT_EQ(drawn_tags(), (std::vector<int>{50}));
    CameraParams cam = view.camera;
    cam.target.x += 4000;
    // The height takes no part in the ground distance; the 4000 along x is what exceeds the limit
    // of 3072.
    cam.target.z += 1e6f;
    view.set_camera(&cam);
    frame();
    EXPECT_TRUE(drawn_tags().empty());
}

TEST_F(SceneDrawTest, SkyFollowsTheCameraBelowIt) {
    SkyPlane* sky = mem_new<SkyPlane>(1, 0);
    sky->alloc(3, 1, 1, 1);
    sky->set_triangle(0, 0, 0, 1, 2);
    sky->invalidate(-1);
    scene.set_mesh(sky);
    frame();
    EXPECT_EQ(d3d_draw_count(), 1u);
    // The fourth row of the node's matrix holds its position. It follows the eye in x and y but
    // takes only 0.9 of its height: an eye at 100 puts the sky at 90.
    EXPECT_FLOAT_EQ(sky->nodes[0].local._41, camera.eye.x);
    EXPECT_FLOAT_EQ(sky->nodes[0].local._42, camera.eye.y);
    EXPECT_FLOAT_EQ(sky->nodes[0].local._43, 0.9f * camera.eye.z);

    // A set height replaces the 0.9 rule and does not depend on the eye.
    view.sky_height_set = 1;
    view.sky_height = -40;
    frame();
    EXPECT_FLOAT_EQ(sky->nodes[0].local._43, -40.0f);

    // Not in the glow pass unless it glows; never with an orthographic camera.
    hdr_pass = 2;
    frame();
    EXPECT_EQ(d3d_draw_count(), 0u);
    hdr_pass = 0;
    sky_switch = 0;
    frame();
    // The switch is on again before the orthographic case, so the projection alone must suppress
    // the sky there.
    sky_switch = 1;
    EXPECT_EQ(d3d_draw_count(), 0u);
    CameraParams cam = view.camera;
    cam.projection = 1;
    view.set_camera(&cam);
    frame();
    EXPECT_EQ(d3d_draw_count(), 0u);
}

TEST_F(SceneDrawTest, StencilMarksSetTheStencilStatesOnce) {
    add_group(1, 200, {1});
    scene.set_stencil_marks(true);
    const u32 saved_bits = sys3d.stencil_bits;
    // The bit count is set by hand so the result does not depend on the depth format of the
    // device.
    sys3d.stencil_bits = 8;
    frame();
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_STENCILFUNC, D3DCMP_ALWAYS), 1u);
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE), 1u);
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_STENCILWRITEMASK, 0xFFFFFFFF), 1u);
    sys3d.stencil_bits = 2;
    frame();
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_STENCILFUNC), 0u) << "too few stencil bits";
    // TearDown does not restore this value, so the test has to.
    sys3d.stencil_bits = saved_bits;
}

TEST_F(SceneDrawTest, OccludersHideGroupsAndTheSceneMeshesFrameThePasses) {
    const D3DMATRIX* m = view.get_camera_matrix();
    D3DVECTOR up = {m->_21, m->_22, m->_23};
    // Places a point by its distance ahead, to the side and along the camera's own up direction,
    // so each quad faces the view squarely despite the tilted camera.
    auto corner = [&](float forward, float side, float height) {
        D3DVECTOR p = camera.ahead(forward, side);
        return D3DVECTOR{p.x + up.x * height, p.y + up.y * height, p.z + up.z * height};
    };
    // One quad behind the eye, which cannot occlude, and one ahead, whose
    // shadow at 400 units is 80 units wide on each side.
    Occluder* behind = scene.get_occluder(scene.add_occluder());
    behind->corners[0] = corner(-100, -20, -20);
    behind->corners[1] = corner(-100, 20, -20);
    behind->corners[2] = corner(-100, 20, 20);
    behind->corners[3] = corner(-100, -20, 20);
    Occluder* front = scene.get_occluder(scene.add_occluder());
    front->corners[0] = corner(100, -20, -20);
    front->corners[1] = corner(100, 20, -20);
    front->corners[2] = corner(100, 20, 20);
    front->corners[3] = corner(100, -20, 20);

    add_group(1, 400, {1, 2});
    SceneGroup* beside = add_group(2, 400, {1, 2});
    D3DVECTOR c = camera.ahead(400, 150);
    // Only the bounds move aside, 145 to 155 units out and so clear of the 80-unit shadow. The
    // mesh's vertices stay behind the quad, yet tag 20 is drawn: occlusion goes by the bounds.
    beside->bounds = {{c.x - 5, c.y - 5, c.z - 5}, {c.x + 5, c.y + 5, c.z + 5}};
    // The bounds were changed after the group was set up, so an index built from the old ones must
    // not be used.
    scene.free_index();

    scene.set_shadow_mesh(tagged_mesh(7, {1, 2}, camera.ahead(300)));
    scene.set_extra_mesh(tagged_mesh(8, {1, 2}, camera.ahead(300)));
    scene.set_occluder_debug(1);

    frame();
    EXPECT_EQ(scene.selected_occluders, 0) << "the selection lasts one draw";
    ASSERT_NE(scene.occluder_mesh, nullptr);
    EXPECT_EQ(scene.occluder_mesh->vertex_count, 4) << "only the quad ahead was selected";
    EXPECT_EQ(scene.occluder_mesh->triangle_count, 4);
    // This quad was added second and had index 1, so an occluder's index does not hold across a
    // draw.
    EXPECT_EQ(scene.get_occluder(0)->corners[0].x, corner(100, -20, -20).x) << "selected records move to the front";
    // Group 1 lies in the quad's shadow; the occluder mesh is tagged 0.
    EXPECT_EQ(drawn_tags(), (std::vector<int>{20, 70, 80, 0, 71, 21, 81}));

    scene.set_occluders_enabled(0);
    frame();
    std::vector<int> tags = drawn_tags();
    EXPECT_NE(std::find(tags.begin(), tags.end(), 10), tags.end()) << "without occluders group 1 shows";
    EXPECT_EQ(scene.occluder_mesh->vertex_count, 4) << "not rebuilt while occluders are off";
}
