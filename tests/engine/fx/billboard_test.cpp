// Billboards: how the quad turns for each axis mode, where its centre lies
// with the camera pull and follow factors, its life cycle, and how the
// scene's sky and ordinary passes draw it.
#include "engine/fx/billboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/mem.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform_node.h"
#include "engine/math/vector.h"
#include "engine/scene/view.h"
#include "platform/d3d9_headless.h"
#include "platform/vmath.h"
#include "tests/engine/scene/scene_fixture.h"

namespace {

struct QuadVertex {
    D3DVECTOR position;
    ColorBGRA colour;
    float u, v;
};

constexpr float kEps = 1e-3f;

D3DVECTOR sub(D3DVECTOR a, D3DVECTOR b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(D3DVECTOR a, D3DVECTOR b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(D3DVECTOR a) { return std::sqrt(dot(a, a)); }

BillboardSetup setup_at(D3DVECTOR p, i32 axis_mode) {
    BillboardSetup s;
    s.position = p;
    s.width = 40;
    s.height = 20;
    s.texture = "nothing_here";
    s.axis_mode = axis_mode;
    s.colour = ColorRGBA{10, 20, 30, 40};
    return s;
}

class BillboardTest : public scene_test::UncachedTextureTest {
protected:
    void SetUp() override {
        UncachedTextureTest::SetUp();
        blocks = mem.block_count();
        scene.reset();
        scene.init();
        view.reset();
        view.init();
        aim(0.4f, 0.3f);
    }
    void TearDown() override {
        scene.free();
        view.free();
        EXPECT_EQ(mem.block_count(), blocks) << "billboards left blocks on the tracked heap";
        UncachedTextureTest::TearDown();
    }
    void aim(float heading, float pitch) {
        camera = scene_test::aim_view(&view, &scene, {100, 200, 0}, heading, pitch, 500);
    }
    // The four corners in world space after orienting.
    std::vector<D3DVECTOR> corners(Billboard& b) {
        b.orient(&view);
        TransformNode* node = &b.plane()->nodes[0];
        node->update_world(1);
        auto* v = static_cast<QuadVertex*>(b.plane()->get_vertices(nullptr));
        std::vector<D3DVECTOR> out(4);
        for (int c = 0; c < 4; ++c) point_transform(&out[size_t(c)], &v[c].position, &node->world);
        return out;
    }
    D3DVECTOR centre(Billboard& b) {
        const std::vector<D3DVECTOR> c = corners(b);
        return {(c[0].x + c[3].x) / 2, (c[0].y + c[3].y) / 2, (c[0].z + c[3].z) / 2};
    }

    Scene scene;
    View view;
    scene_test::CameraBasis camera{};
    i32 blocks = 0;
};

TEST_F(BillboardTest, EachAxisModeTurnsTheQuadItsOwnWay) {
    // A camera that looks steeply down.
    aim(0.7f, 1.2f);
    const D3DVECTOR up{0, 0, 1};
    for (i32 mode : {Billboard::AXIS_FULL, Billboard::AXIS_FLAT, Billboard::AXIS_UPRIGHT}) {
        Billboard b;
        b.create(setup_at({100, 200, 50}, mode));
        const std::vector<D3DVECTOR> c = corners(b);
        const D3DVECTOR across = sub(c[2], c[0]), down = sub(c[0], c[1]);
        EXPECT_NEAR(length(across), 40, kEps) << mode;
        EXPECT_NEAR(length(down), 20, kEps) << mode;
        // The width always lies along the camera's right axis.
        EXPECT_NEAR(std::fabs(dot(across, camera.right)), 40, kEps) << mode;
        switch (mode) {
        case Billboard::AXIS_FULL:
            // Square to the viewing axis: the quad faces the camera.
            EXPECT_NEAR(dot(across, camera.axis), 0, kEps);
            EXPECT_NEAR(dot(down, camera.axis), 0, kEps);
            break;
        case Billboard::AXIS_FLAT:
            for (const D3DVECTOR& p : c) EXPECT_NEAR(p.z, 50, kEps) << "lies flat";
            break;
        case Billboard::AXIS_UPRIGHT:
            // Upright whatever the pitch, turned only by the heading.
            EXPECT_NEAR(std::fabs(dot(down, up)), 20, kEps);
            EXPECT_NEAR(across.z, 0, kEps);
            break;
        }
    }
}

TEST_F(BillboardTest, PullAndFollowMoveTheCentre) {
    const D3DVECTOR at{130, 260, 40};
    Billboard fixed;
    fixed.create(setup_at(at, Billboard::AXIS_FULL));
    const D3DVECTOR c0 = centre(fixed);
    EXPECT_NEAR(c0.x, at.x, kEps);
    EXPECT_NEAR(c0.y, at.y, kEps);
    EXPECT_NEAR(c0.z, at.z, kEps);

    BillboardSetup s = setup_at(at, Billboard::AXIS_FULL);
    s.follow = {1, 1, 1};
    Billboard following;
    following.create(s);
    const D3DVECTOR c1 = centre(following);
    EXPECT_NEAR(c1.x, at.x + camera.eye.x, kEps);
    EXPECT_NEAR(c1.y, at.y + camera.eye.y, kEps);
    EXPECT_NEAR(c1.z, at.z + camera.eye.z, kEps);
    // The visibility test follows too, but is not pulled.
    const D3DVECTOR cull = following.cull_center(&view);
    EXPECT_NEAR(cull.z, c1.z, kEps);
    EXPECT_FLOAT_EQ(following.cull_radius(), 20);

    s = setup_at(at, Billboard::AXIS_FULL);
    s.camera_pull = 100;
    Billboard pulled;
    pulled.create(s);
    const D3DVECTOR c2 = centre(pulled);
    EXPECT_NEAR(length(sub(c2, at)), 100, kEps);
    EXPECT_NEAR(length(sub(camera.eye, c2)), length(sub(camera.eye, at)) - 100, kEps);
}

TEST_F(BillboardTest, CreateOnceReleaseKeepsOrDropsTheMesh) {
    Billboard b;
    EXPECT_FALSE(b.is_created());
    b.release(false);  // never created: nothing to do
    BillboardSetup s = setup_at({1, 2, 3}, Billboard::AXIS_UPRIGHT);
    s.shade_mode = 27;
    s.stage_mode = 0x10012;
    s.pass = 2;
    s.render_flags = 0x20;
    b.create(s);
    ASSERT_TRUE(b.is_created());
    Plane* mesh = b.plane();
    EXPECT_EQ(mesh->owner_kind, MESH_OWNER_BILLBOARD);
    EXPECT_EQ(mesh->vertex_count, 4);
    EXPECT_EQ(mesh->triangle_count, 2);
    EXPECT_EQ(mesh->indices[3], 2);
    EXPECT_EQ(mesh->indices[4], 1);
    EXPECT_EQ(mesh->indices[5], 3);
    EXPECT_EQ(mesh->materials[0].shade_mode, 27);
    EXPECT_EQ(mesh->materials[0].stage_mode, 0x10012);
    EXPECT_EQ(mesh->materials[0].pass, 2);
    EXPECT_EQ(mesh->materials[0].flags, 0x20u);
    const ColorRGBA colour = b.get_color();
    EXPECT_EQ(colour.r, 10);
    EXPECT_EQ(colour.a, 40);
    // The vertex holds it as a D3DCOLOR: red and blue swapped.
    EXPECT_EQ(static_cast<QuadVertex*>(mesh->get_vertices(nullptr))[0].colour.r, 10);

    // A second create changes nothing.
    b.create(setup_at({9, 9, 9}, Billboard::AXIS_FLAT));
    EXPECT_EQ(b.plane(), mesh);
    EXPECT_FLOAT_EQ(b.get_position().x, 1);
    EXPECT_EQ(b.axis_mode, Billboard::AXIS_UPRIGHT);

    // Keeping the mesh leaves it intact for whoever shares it.
    b.release(true);
    EXPECT_FALSE(b.is_created());
    EXPECT_EQ(b.plane(), nullptr);
    EXPECT_EQ(mesh->vertex_count, 4);
    b.release(true);
    mesh->release_data();
    mesh->free();
    mem_delete(mesh);

    BillboardSetup clipped = setup_at({1, 2, 3}, Billboard::AXIS_FULL);
    clipped.height_clip_only = true;
    Billboard c;
    c.create(clipped);
    EXPECT_EQ(c.plane()->owner_kind, MESH_OWNER_BILLBOARD_HEIGHT_CLIP);
}

TEST_F(BillboardTest, SetColorOnASharedMeshLeavesTheSourceAlone) {
    Billboard b;
    b.create(setup_at({0, 0, 0}, Billboard::AXIS_FULL));
    Plane* source = b.plane();
    Plane* copy = mem_new<Plane>();
    copy->copy_from(source, 1);
    ASSERT_TRUE(copy->shared);
    b.mesh = copy;
    b.set_color(ColorRGBA{200, 100, 50, 255});
    EXPECT_EQ(b.get_color().r, 200);
    EXPECT_EQ(b.get_color().b, 50);
    auto* original = static_cast<QuadVertex*>(source->get_vertices(nullptr));
    EXPECT_EQ(original[0].colour.r, 10) << "the source mesh kept its colour";
    b.mesh = source;
    copy->release_data();
    copy->free();
    mem_delete(copy);
}

// The world translation of each billboard quad drawn since the log was reset.
std::vector<D3DVECTOR> drawn_quads() {
    std::vector<D3DVECTOR> out;
    for (unsigned i = 0; i < plat::d3d_draw_count(); ++i) {
        const plat::DrawRecord* d = plat::d3d_draw(i);
        if (d && d->vertex_count == 4 && d->primitive_count == 2)
            out.push_back({d->world[0]._41, d->world[0]._42, d->world[0]._43});
    }
    return out;
}

TEST_F(BillboardTest, TheSceneDrawsSkyAndOrdinaryBillboardsInView) {
    auto add = [&](D3DVECTOR at, i32 layer) {
        Billboard* b = new Billboard();
        b->create(setup_at(at, Billboard::AXIS_FULL));
        b->layer = layer;
        EXPECT_EQ(scene.add_billboard(b), scene.billboard_count);
        // Its device buffers come with it, not with the frame that first
        // shows it.
        EXPECT_NE(b->plane()->vertex_buffer, nullptr);
        EXPECT_NE(b->plane()->index_buffer, nullptr);
        return b;
    };
    const D3DVECTOR sky_at = camera.ahead(300, 10), ground_at = camera.ahead(200, -10);
    Billboard* sky = add(sky_at, Billboard::kSkyLayer);
    add(ground_at, 0);
    add(camera.ahead(-300), 0);  // behind the camera: not drawn
    EXPECT_EQ(scene.add_billboard(sky), 1) << "listed once";
    view.set_fog_enabled(1);
    view.set_shadow_use(1);

    IDirect3DVertexBuffer9* const made = sky->plane()->vertex_buffer;
    plat::d3d_reset_log();
    view.render(1);
    EXPECT_EQ(sky->plane()->vertex_buffer, made);
    std::vector<D3DVECTOR> quads = drawn_quads();
    // The sky pass runs before the scene, the ordinary pass after it.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_NEAR(quads[0].x, sky_at.x, kEps);
    EXPECT_NEAR(quads[1].x, ground_at.x, kEps);
    EXPECT_EQ(view.get_fog_enabled(), 1);
    EXPECT_EQ(view.get_shadow_use(), 1);

    // Without the billboard pass only the sky billboard shows; a reflection
    // view leaves out a sky billboard below its mirror.
    plat::d3d_reset_log();
    view.render(0);
    EXPECT_EQ(drawn_quads().size(), 1u);
    view.billboard_flag = 1;
    view.mirror_height = sky_at.z + 1;
    plat::d3d_reset_log();
    view.render(0);
    EXPECT_TRUE(drawn_quads().empty());
    view.billboard_flag = 0;

    // A removed billboard is the caller's again; the rest go with the scene.
    scene.remove_billboard(sky);
    EXPECT_EQ(scene.billboard_count, 2);
    delete sky;
}

}  // namespace
