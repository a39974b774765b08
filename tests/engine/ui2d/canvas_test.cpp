#include "engine/ui2d/canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app/config.h"
#include "engine/base/async_file.h"
#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/device/texture.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/draw_log.h"
#include "platform/clock.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/ui2d/canvas_batch.h"
#include "tests/support/heap_allocations.h"
#include "tools/datagen/texture_writer.h"

namespace {

using Vtx = CanvasVertex;

// A copy of what the batch holds: vertices, triangles, their materials and
// the materials' textures, to compare two ways of building it.
struct Batch {
    std::vector<u8> vertices;
    std::vector<u16> indices, materials;
    std::vector<const TextureBase*> textures;
};
Batch take(Plane* b) {
    Batch out;
    const u8* v = static_cast<const u8*>(b->get_vertices(nullptr));
    out.vertices.assign(v, v + size_t(b->vertex_count) * sizeof(Vtx));
    out.indices.assign(b->indices, b->indices + 3 * b->triangle_count);
    out.materials.assign(b->triangle_materials, b->triangle_materials + b->triangle_count);
    for (i32 m = 0; m < b->material_count; ++m) out.textures.push_back(b->materials[m].textures[0]);
    return out;
}

constexpr float kPi = 3.14159265f;

// 640 x 480: screen pixel (x, y) is the scene point (x - 320, y - 240).
class CanvasTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        if (HasFatalFailure()) return;
        select_display_mode(0);
        ASSERT_EQ(current_display_mode.width, 640);
        ASSERT_EQ(current_display_mode.height, 480);
        game_config.texture_quality = 1;
        tmp.write("TEXTURE/ITEM/WIDE.TGA", datagen::tga_file(datagen::solid_image(64, 32, 0xFF336699u), 32, false));
        tmp.write("TEXTURE/ITEM/OTHER.TGA", datagen::tga_file(datagen::solid_image(16, 16, 0xFF00FF00u), 32, false));
        texture_directory.init();
        texture_manager.init();
        wide = texture_manager.load("wide", 1, false, false);
        other = texture_manager.load("other", 1, false, false);
        ASSERT_TRUE(wide && wide->is_ready());
        ASSERT_TRUE(other && other->is_ready());
        ASSERT_TRUE(c.recreate());
        plane = c.batch();
        ASSERT_NE(plane, nullptr);
    }

    void TearDown() override {
        c.free();
        set.free();
        if (wide) texture_manager.release(wide);
        if (other) texture_manager.release(other);
        texture_manager.deinit();
        texture_directory.deinit();
        async_file_loader.stop();
        plat::use_virtual_clock(false);
        DeviceTest::TearDown();
    }

    const Vtx* verts() const { return static_cast<const Vtx*>(plane->get_vertices(nullptr)); }

    // Adds bitmaps to the test set: {name, texture, left, top, right, bottom, rotate, width, height}.
    void add_bitmap(const char* name, const char* texture, i16 l, i16 t, i16 r, i16 b, i16 rotate, i16 w, i16 h) {
        set.entries = static_cast<BmpEntry*>(MEM_RESIZE(set.entries, (set.count + 1) * i32(sizeof(BmpEntry))));
        BmpEntry* e = &set.entries[set.count++];
        std::memset(e, 0, sizeof *e);
        std::strcpy(e->name, name);
        std::strcpy(e->texture, texture);
        e->left = l;
        e->top = t;
        e->right = r;
        e->bottom = b;
        e->rotate = rotate;
        e->width = w;
        e->height = h;
        set.loaded = 1;
    }

    bool quad(i16 x1, i16 y1, i16 x2, i16 y2, TextureBase* t = nullptr, u32 colour = 0xFFFFFFFFu) {
        return c.put_texture(x1, y1, x2, y2, t, {.colour = colour}, 3);
    }

    // Screen rectangle of the quad whose first vertex is v (unrotated).
    void expect_quad_covers(i32 v, i32 x1, i32 y1, i32 x2, i32 y2) {
        const Vtx* q = verts() + v;
        EXPECT_FLOAT_EQ(q[0].x, x1 - 0.5f - 320) << "quad at vertex " << v;
        EXPECT_FLOAT_EQ(q[0].y, y1 - 0.5f - 240) << "quad at vertex " << v;
        EXPECT_FLOAT_EQ(q[2].x, x2 + 0.5f - 320) << "quad at vertex " << v;
        EXPECT_FLOAT_EQ(q[2].y, y2 + 0.5f - 240) << "quad at vertex " << v;
    }

    Canvas2D c;
    Plane* plane = nullptr;
    TextureBase* wide = nullptr;   // 64 x 32
    TextureBase* other = nullptr;  // 16 x 16
    BmpRes set;
};

TEST_F(CanvasTest, RecreateBuildsOneOrthographicPixelView) {
    EXPECT_EQ(plane->kind, 4);
    EXPECT_EQ(plane->dynamic, 1);
    EXPECT_EQ(plane->owner_kind, 8);
    EXPECT_EQ(plane->vertex_count, 0);
    ASSERT_EQ(c.own_scene->group_count(), 1);
    const SceneGroup* g = c.own_scene->get_group(1);
    EXPECT_FLOAT_EQ(g->bounds.min.x, -640);
    EXPECT_FLOAT_EQ(g->bounds.min.y, -480);
    EXPECT_FLOAT_EQ(g->bounds.max.x, 640);
    EXPECT_FLOAT_EQ(g->bounds.max.y, 480);
    EXPECT_FLOAT_EQ(g->bounds.max.z, c.far_orthographic);
    EXPECT_EQ(c.scene, c.own_scene);
    EXPECT_EQ(c.camera.projection, 1);
    EXPECT_FLOAT_EQ(c.camera.heading, 1.5707964f);
    EXPECT_FLOAT_EQ(c.camera.pitch, -1.5707964f);
    EXPECT_FLOAT_EQ(c.camera.distance, c.near_clip + 2);
    EXPECT_FLOAT_EQ(c.camera.ortho_scale, 1);
    EXPECT_EQ(c.x2, 639);
    EXPECT_EQ(c.y2, 479);
    EXPECT_EQ(c.clear_target, 0);
    EXPECT_EQ(c.clear_depth, 0);

    // A rebuild for another screen size replaces the group and mesh instead
    // of adding a second one.
    current_display_mode.width = 800;
    current_display_mode.height = 600;
    ASSERT_TRUE(c.recreate());
    EXPECT_EQ(c.own_scene->group_count(), 1);
    EXPECT_FLOAT_EQ(c.own_scene->get_group(1)->bounds.max.x, 800);
    EXPECT_EQ(c.x2, 799);
}

// Where a scene point lands on the target: world, view and projection of
// the draw, then the viewport.
void to_screen(const plat::DrawRecord& d, const float* p, float* sx, float* sy) {
    float v[4] = {p[0], p[1], p[2], 1.0f};
    for (const D3DMATRIX* m : {&d.world[0], &d.view, &d.projection}) {
        float r[4];
        for (int j = 0; j < 4; ++j)
            r[j] = v[0] * m->m[0][j] + v[1] * m->m[1][j] + v[2] * m->m[2][j] + v[3] * m->m[3][j];
        for (int j = 0; j < 4; ++j) v[j] = r[j];
    }
    *sx = d.viewport.X + (v[0] / v[3] + 1.0f) / 2.0f * d.viewport.Width;
    *sy = d.viewport.Y + (1.0f - v[1] / v[3]) / 2.0f * d.viewport.Height;
}

TEST_F(CanvasTest, RenderDrawsTheBatchAndEmptiesIt) {
    Canvas2D fresh;
    EXPECT_FALSE(fresh.can_render());
    EXPECT_EQ(fresh.batch(), nullptr);
    EXPECT_FALSE(fresh.draw_point(1, 1, 0xFFFFFFFFu));

    screen_surface.attach(sys3d.back_buffer);
    ASSERT_TRUE(c.recreate());
    plane = c.batch();
    ASSERT_TRUE(c.can_render());
    ASSERT_TRUE(quad(10, 20, 10, 20, nullptr, 0x80FF0000u));
    ASSERT_TRUE(c.put_texture_image(100, 100, wide, {.colour = 0xFFFFFFFFu}));
    plat::d3d_reset_log();
    ASSERT_TRUE(c.render());

    std::vector<const plat::DrawRecord*> draws;
    for (unsigned i = 0; i < plat::d3d_draw_count(); ++i) draws.push_back(plat::d3d_draw(i));
    ASSERT_EQ(draws.size(), 2u) << "one draw per material run";
    EXPECT_EQ(draws[0]->type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draws[0]->primitive_count, 2u);
    EXPECT_EQ(draws[0]->textures[0].texture, nullptr);
    EXPECT_NE(draws[1]->textures[0].texture, nullptr);
    ASSERT_EQ(draws[0]->vertices.size(), 6u);
    EXPECT_EQ(draws[0]->vertices[0].diffuse, 0x80FF0000u);
    // One scene unit per pixel: the one-pixel quad spans pixel 10 of row 20,
    // whose centre lies at (10, 20) on the target.
    float x, y;
    to_screen(*draws[0], draws[0]->vertices[0].position, &x, &y);  // vertex 0, top-left
    EXPECT_NEAR(x, 9.5f, 1e-3);
    EXPECT_NEAR(y, 19.5f, 1e-3);
    to_screen(*draws[0], draws[0]->vertices[5].position, &x, &y);  // vertex 2, bottom-right
    EXPECT_NEAR(x, 10.5f, 1e-3);
    EXPECT_NEAR(y, 20.5f, 1e-3);

    EXPECT_EQ(plane->vertex_count, 0);
    EXPECT_EQ(plane->triangle_count, 0);
    EXPECT_EQ(plane->material_count, 0);
    // An empty batch draws nothing and leaves the device alone; one point
    // is enough to render the layer.
    plat::d3d_reset_log();
    ASSERT_TRUE(c.batch_is_empty());
    ASSERT_TRUE(c.render());
    EXPECT_EQ(plat::d3d_draw_count(), 0u);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::BeginScene), 0u);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::SetTransform), 0u);
    ASSERT_TRUE(c.draw_point(5, 5, 0xFFFFFFFFu));
    EXPECT_FALSE(c.batch_is_empty());
    ASSERT_TRUE(c.render());
    EXPECT_EQ(plat::d3d_draw_count(), 1u);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::BeginScene), 1u);
    EXPECT_TRUE(c.batch_is_empty());

    ASSERT_TRUE(c.free());
    EXPECT_EQ(c.own_scene, nullptr);
    EXPECT_EQ(c.scene, nullptr);
    EXPECT_FALSE(c.can_render());
    screen_surface.release();
}

// The canvas draws from buffers of its own and writes only what differs
// from what they hold: every frame the device must draw exactly this frame's
// batch, whatever the frames before held, a lost device included.
TEST_F(CanvasTest, TheDeviceDrawsEachFramesBatchThoughOnlyWhatChangedIsWritten) {
    screen_surface.attach(sys3d.back_buffer);
    ASSERT_TRUE(c.recreate());
    plane = c.batch();
    struct Frame {
        const char* what;
        i32 quads;
        u32 colour_of_quad_3;
        bool point;                                   // one more material run, of a point
        bool reset;                                   // the device reset before the frame
        bool elsewhere;                               // another batch drawn through the view alone before the frame
        i32 vertex_first, vertex_count, index_count;  // what the render writes (-1: the whole batch)
    };
    const Frame frames[] = {
        {"the first frame", 6, 0xFF00FF00u, false, false, false, 0, -1, -1},
        {"the same again", 6, 0xFF00FF00u, false, false, false, 0, 0, 0},
        {"one quad's colour", 6, 0xFF0000FFu, false, false, false, 12, 4, 0},
        {"fewer quads", 4, 0xFF0000FFu, false, false, false, 0, 0, -1},
        {"more quads than the buffer held since", 8, 0xFF0000FFu, false, false, false, 16, 16, -1},
        {"a point after them", 8, 0xFF0000FFu, true, false, false, 32, 1, -1},
        {"after another batch drawn through the view alone", 8, 0xFF0000FFu, true, false, true, 0, 0, 0},
        {"the device reset", 8, 0xFF0000FFu, true, true, false, 0, -1, -1},
    };
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.what);
        if (f.reset) {
            // The back buffer the screen holds would keep the device from its reset.
            screen_surface.release();
            sys3d.reset();
            screen_surface.attach(sys3d.back_buffer);
        }
        if (f.elsewhere) {
            ASSERT_TRUE(quad(0, 0, 99, 99, nullptr, 0xFF123456u));
            c.View::render(1);
            c.clear_batch();
        }
        for (i16 q = 0; q < f.quads; ++q) {
            ASSERT_TRUE(quad(i16(10 * q), 5, i16(10 * q + 7), 12, q % 3 == 2 ? wide : nullptr,
                             q == 3 ? f.colour_of_quad_3 : 0xFFFFFFFFu - u32(q)));
        }
        if (f.point) {
            ASSERT_TRUE(c.draw_point(300, 300, 0xFFFF0000u));
        }
        // What the device must show: the batch's vertices in index order.
        const Batch want = take(plane);
        const Vtx* v = verts();
        plat::d3d_reset_log();
        ASSERT_TRUE(c.render());
        std::vector<u32> drawn, wanted;
        for (unsigned d = 0; d < plat::d3d_draw_count(); ++d)
            for (const plat::DecodedVertex& dv : plat::d3d_draw(d)->vertices) {
                drawn.push_back(dv.diffuse);
                drawn.push_back(u32(std::lround(dv.position[0] * 2.0f)));
            }
        for (size_t k = 0; k < want.indices.size(); ++k) {
            if (want.indices[k] == Plane::kNoIndex) continue;
            wanted.push_back(v[want.indices[k]].colour);
            wanted.push_back(u32(std::lround(v[want.indices[k]].x * 2.0f)));
        }
        EXPECT_EQ(drawn, wanted);
        const i32 all_vertices = i32(want.vertices.size() / sizeof(Vtx)), all_indices = i32(want.indices.size());
        EXPECT_EQ(c.last_device_write.vertex_first, f.vertex_first);
        EXPECT_EQ(c.last_device_write.vertex_count, f.vertex_count < 0 ? all_vertices : f.vertex_count);
        EXPECT_EQ(c.last_device_write.index_count, f.index_count < 0 ? all_indices : f.index_count);
    }
    screen_surface.release();
}

// Once the batch has grown to a frame's size, drawing and rendering the same
// frame again allocates nothing, on the heap or the tracked heap.
TEST_F(CanvasTest, SteadyFramesAllocateNothing) {
    plat::d3d_set_draw_history(0);
    screen_surface.attach(sys3d.back_buffer);
    ASSERT_TRUE(c.recreate());
    auto frame = [this] {
        for (i16 i = 0; i < 40; ++i) {
            quad(i16(i * 10), 0, i16(i * 10 + 8), 8, nullptr, 0xCC666666u);
            quad(i16(i * 10), 20, i16(i * 10 + 8), 28, i % 2 ? wide : other);
        }
        c.draw_line(0, 100, 200, 100, 0xFFFFFFFFu, 0xFF000000u);
        c.draw_triangle(0, 200, 50, 250, 0, 250, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu);
        ASSERT_TRUE(c.render());
    };
    frame();
    frame();
    const u64 blocks = mem.blocks_made();
    {
        HeapAllocations heap;
        for (int i = 0; i < 5; ++i) frame();
        EXPECT_EQ(heap.made(), 0u);
    }
    EXPECT_EQ(mem.blocks_made(), blocks);
    plat::d3d_set_draw_history(256);
    screen_surface.release();
}

TEST_F(CanvasTest, OnePixelQuadReachesHalfAPixelBeyondIt) {
    ASSERT_TRUE(quad(10, 20, 10, 20, nullptr, 0x80112233u));
    ASSERT_EQ(plane->vertex_count, 4);
    ASSERT_EQ(plane->triangle_count, 2);
    // Top-left, top-right, bottom-right, bottom-left.
    const float xs[4] = {-310.5f, -309.5f, -309.5f, -310.5f};
    const float ys[4] = {-220.5f, -220.5f, -219.5f, -219.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(verts()[i].x, xs[i]) << i;
        EXPECT_FLOAT_EQ(verts()[i].y, ys[i]) << i;
        EXPECT_EQ(verts()[i].z, 0.0f);
        EXPECT_EQ(verts()[i].colour, 0x80112233u);
        EXPECT_EQ(verts()[i].u, 0.0f);
        EXPECT_EQ(verts()[i].v, 0.0f);
    }
    const u16 expected[6] = {0, 3, 1, 1, 3, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(plane->indices[i], expected[i]) << i;
    // The bytes in memory are those of a D3DCOLOR: blue, green, red, alpha.
    const u8* bytes = reinterpret_cast<const u8*>(&verts()[0].colour);
    EXPECT_EQ(bytes[0], 0x33);
    EXPECT_EQ(bytes[3], 0x80);

    ASSERT_EQ(plane->material_count, 1);
    const Material& m = plane->materials[0];
    EXPECT_EQ(m.textures[0], nullptr);
    EXPECT_EQ(m.stage_mode, 0x10000);
    EXPECT_EQ(m.shade_mode, 3);
    EXPECT_EQ(m.filter_mode, 2);
    EXPECT_EQ(m.pass, 2);
}

TEST_F(CanvasTest, TexturedMaterialFollowsTheModes) {
    struct Case {
        i32 a, b, c, blend;
        i32 stage_mode, filter_mode;
    } cases[] = {
        {0, 0, 0, 3, 0x10002 | 0x20, 2},  // most pictures
        {0, 2, 0, 3, 0x10002, 2},         // fades
        {1, 2, 0, 3, 0x10001, 2},         // text
        {0, 0, 1, 3, 0x10022, 1},        {4, 4, 2, 10, 0x10044, 0},
    };
    for (const Case& k : cases) {
        c.clear_batch();
        ASSERT_TRUE(c.put_texture(0, 0, 3, 3, wide, {.colour = 0xFFFFFFFFu, .modes = {k.a, k.b, k.c}}, k.blend));
        const Material& m = plane->materials[0];
        EXPECT_EQ(m.textures[0], wide);
        EXPECT_EQ(m.stage_mode, k.stage_mode) << k.a << k.b << k.c;
        EXPECT_EQ(m.filter_mode, k.filter_mode) << k.a << k.b << k.c;
        EXPECT_EQ(m.shade_mode, k.blend);
        EXPECT_EQ(m.pass, 2);
    }
    // Without a texture the modes change nothing.
    c.clear_batch();
    ASSERT_TRUE(c.put_texture(0, 0, 3, 3, nullptr, {.colour = 0xFFFFFFFFu, .modes = {1, 2, 1}}, 3));
    EXPECT_EQ(plane->materials[0].stage_mode, 0x10000);
    EXPECT_EQ(plane->materials[0].filter_mode, 2);
}

TEST_F(CanvasTest, TextureCoordinatesStopHalfATexelShortOfTheFarEdges) {
    struct Case {
        i32 sx1, sy1, sx2, sy2;
        float u1, v1, u2, v2;
    } cases[] = {
        {-1, -1, -1, -1, 0.0f, 0.0f, 1.0f - 0.5f / 64, 1.0f - 0.5f / 32},
        {8, 4, 15, 11, 8.0f / 64, 4.0f / 32, 16.0f / 64 - 0.5f / 64, 12.0f / 32 - 0.5f / 32},
        {-1, 4, 15, -1, 0.0f, 4.0f / 32, 16.0f / 64 - 0.5f / 64, 1.0f - 0.5f / 32},
    };
    for (const Case& k : cases) {
        c.clear_batch();
        ASSERT_TRUE(c.put_texture(
            0, 0, 9, 9, wide,
            {.colour = 0xFFFFFFFFu, .src_x1 = k.sx1, .src_y1 = k.sy1, .src_x2 = k.sx2, .src_y2 = k.sy2}, 3));
        const Vtx* q = verts();
        const float us[4] = {k.u1, k.u2, k.u2, k.u1};
        const float vs[4] = {k.v1, k.v1, k.v2, k.v2};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(q[i].u, us[i]) << k.sx1 << "," << k.sy1 << " corner " << i;
            EXPECT_FLOAT_EQ(q[i].v, vs[i]) << k.sx1 << "," << k.sy1 << " corner " << i;
        }
    }
}

TEST_F(CanvasTest, QuarterTurnsShiftTheTextureCorners) {
    const float u2 = 1.0f - 0.5f / 64, v2 = 1.0f - 0.5f / 32;
    // Texture corners: 0 (0,0), 1 (u2,0), 2 (u2,v2), 3 (0,v2).
    const float cu[4] = {0, u2, u2, 0};
    const float cv[4] = {0, 0, v2, v2};
    for (i32 rotation : {1, 2, 3, 5, -1}) {
        c.clear_batch();
        ASSERT_TRUE(c.put_texture(0, 0, 9, 9, wide, {.colour = 0xFFFFFFFFu, .rotation = rotation}, 3));
        for (int i = 0; i < 4; ++i) {
            const int corner = ((i + rotation) % 4 + 4) % 4;
            EXPECT_FLOAT_EQ(verts()[i].u, cu[corner]) << "rotation " << rotation << " vertex " << i;
            EXPECT_FLOAT_EQ(verts()[i].v, cv[corner]) << "rotation " << rotation << " vertex " << i;
        }
    }
}

TEST_F(CanvasTest, PositiveAngleTurnsTheQuadClockwiseAboutItsTruncatedCentre) {
    // Pixels 0..9: left -320.5, right -310.5, top -240.5, bottom -230.5; the
    // centre (-315.5, -235.5) truncates to (-315, -235).
    ASSERT_TRUE(c.put_texture(0, 0, 9, 9, nullptr, {.colour = 0xFFFFFFFFu, .angle = kPi / 2}, 3));
    const float xs[4] = {-309.5f, -309.5f, -319.5f, -319.5f};
    const float ys[4] = {-240.5f, -230.5f, -230.5f, -240.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(verts()[i].x, xs[i], 1e-3) << i;
        EXPECT_NEAR(verts()[i].y, ys[i], 1e-3) << i;
    }
    // Zero and negative angles leave the quad as it is.
    for (float angle : {0.0f, -1.0f}) {
        c.clear_batch();
        ASSERT_TRUE(c.put_texture(0, 0, 9, 9, nullptr, {.colour = 0xFFFFFFFFu, .angle = angle}, 3));
        expect_quad_covers(0, 0, 0, 9, 9);
    }
}

TEST_F(CanvasTest, MaterialRunsKeepTheOrderOfTheCalls) {
    add_bitmap("pic", "wide", -1, -1, -1, -1, 0, 64, 32);
    const u32 white = 0xFFFFFFFFu;
    ASSERT_TRUE(c.put_bitmap(0, 0, "pic", &set, {.colour = white}));
    ASSERT_TRUE(c.put_bitmap(0, 40, "pic", &set, {.colour = white}));
    ASSERT_TRUE(c.put_texture_image(10, 10, other, {.colour = white}));
    ASSERT_TRUE(c.put_bitmap(5, 5, "pic", &set, {.colour = white}));
    // Equal to an earlier material but not to the last one: a new material.
    ASSERT_EQ(plane->material_count, 3);
    EXPECT_EQ(plane->materials[0].textures[0], wide);
    EXPECT_EQ(plane->materials[1].textures[0], other);
    EXPECT_EQ(plane->materials[2].textures[0], wide);
    const u16 expected[8] = {0, 0, 0, 0, 1, 1, 2, 2};
    ASSERT_EQ(plane->triangle_count, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(plane->triangle_materials[i], expected[i]) << i;

    // Each appended material holds one reference, which the clear gives back.
    const i32 wide_refs = wide->ref_count;
    c.clear_batch();
    EXPECT_EQ(wide->ref_count, wide_refs - 2);
    EXPECT_EQ(plane->material_count, 0);
    EXPECT_EQ(plane->vertex_count, 0);
    EXPECT_EQ(plane->triangle_count, 0);
}

// Kept quads put one after another with one texture follow the last one
// straight into the arrays. Whatever comes between (another texture, other
// modes, another kind of call, an emptied batch, a batch that must grow,
// the limit) must leave the batch as put_texture of the same quads builds
// it: the same vertices, triangles, materials and references.
TEST_F(CanvasTest, KeptQuadsInARowBuildTheBatchPutTextureBuilds) {
    struct Put {
        const char* what;
        TextureBase* texture;
        i16 x;
        u8 mode_a;
        bool kept;  // put again from its laid-out vertices, else by put_texture
    };
    std::vector<Put> puts = {{"first", wide, 0, 0, true},
                             {"in a row", wide, 10, 0, true},
                             {"in a row again", wide, 20, 0, true},
                             {"another texture", other, 30, 0, true},
                             {"back", wide, 40, 0, true},
                             {"other modes", wide, 50, 2, true},
                             {"a fresh quad between", wide, 60, 2, false},
                             {"after it", wide, 70, 2, true}};
    // Past a new batch's first rooms, one texture all along.
    for (i16 i = 0; i < 2400; ++i) puts.push_back({"a long run", other, i16(i % 600), 0, true});
    auto image_of = [](const Put& p) { return ImageOptions{.colour = 0xFFFFFFFFu, .modes = {.a = p.mode_a}}; };
    // The quads laid out on a canvas of their own; `c` is new, its arrays
    // at their first room.
    Canvas2D layout;
    ASSERT_TRUE(layout.recreate());
    std::vector<CanvasQuadVertices> laid(puts.size());
    for (size_t i = 0; i < puts.size(); ++i) {
        const Put& p = puts[i];
        if (i % 2000 == 0) layout.clear_batch();
        ASSERT_TRUE(layout.put_texture(p.x, 0, i16(p.x + 7), 7, p.texture, image_of(p), 3, &laid[i])) << p.what;
    }
    layout.free();
    const i32 wide_refs = wide->ref_count;
    for (size_t i = 0; i < puts.size(); ++i) {
        const Put& p = puts[i];
        if (p.kept)
            ASSERT_TRUE(c.put_quads_again(p.texture, &laid[i], 1, image_of(p).modes, 3)) << p.what;
        else
            ASSERT_TRUE(c.put_texture(p.x, 0, i16(p.x + 7), 7, p.texture, image_of(p), 3)) << p.what;
    }
    const Batch kept = take(plane);
    const i32 kept_refs = wide->ref_count - wide_refs;
    c.clear_batch();
    for (const Put& p : puts) ASSERT_TRUE(c.put_texture(p.x, 0, i16(p.x + 7), 7, p.texture, image_of(p), 3));
    const Batch fresh = take(plane);
    EXPECT_EQ(kept.vertices, fresh.vertices);
    EXPECT_EQ(kept.indices, fresh.indices);
    EXPECT_EQ(kept.materials, fresh.materials);
    EXPECT_EQ(kept.textures, fresh.textures);
    EXPECT_EQ(kept_refs, wide->ref_count - wide_refs);
    EXPECT_EQ(fresh.textures.size(), 5u) << "wide, other, wide, wide in mode 2, other";

    // An emptied batch whose first material is another texture: as many
    // materials as before, but not the run's.
    c.clear_batch();
    ASSERT_TRUE(c.put_quads_again(wide, &laid[0], 1, {}, 3));
    c.clear_batch();
    ASSERT_TRUE(c.put_texture(0, 0, 7, 7, other, {.colour = 0xFFFFFFFFu}, 3));
    ASSERT_TRUE(c.put_quads_again(wide, &laid[0], 1, {}, 3));
    ASSERT_EQ(plane->material_count, 2);
    EXPECT_EQ(plane->triangle_materials[2], 1);
    EXPECT_EQ(plane->materials[1].textures[0], wide);

    // At the limit the next kept quad of a run is refused as put_texture's.
    c.clear_batch();
    for (int i = 0; i < 2730; ++i) ASSERT_TRUE(c.put_quads_again(wide, &laid[0], 1, {}, 3)) << i;
    EXPECT_FALSE(c.put_quads_again(wide, &laid[0], 1, {}, 3));
    EXPECT_EQ(plane->triangle_count, 5460);
    EXPECT_EQ(plane->material_count, 1);
}

TEST_F(CanvasTest, PrimitiveLimitRefusesThe2731stQuad) {
    for (int i = 0; i < 2730; ++i) ASSERT_TRUE(quad(0, 0, 1, 1)) << i;
    EXPECT_EQ(plane->triangle_count, 5460);
    EXPECT_FALSE(quad(0, 0, 1, 1));
    EXPECT_EQ(plane->triangle_count, 5460);
    EXPECT_EQ(plane->vertex_count, 10920);
    // One primitive still fits, then nothing.
    EXPECT_TRUE(c.draw_point(1, 1, 0xFFFFFFFFu));
    EXPECT_FALSE(c.draw_point(1, 1, 0xFFFFFFFFu));
    EXPECT_FALSE(c.draw_triangle(0, 0, 5, 0, 0, 5, 1, 2, 3));
    EXPECT_EQ(plane->triangle_count, 5461);
}

TEST_F(CanvasTest, VertexLimitRefusesWhatWouldPass12288) {
    for (int i = 0; i < 4095; ++i) ASSERT_TRUE(c.draw_triangle(0, 0, 5, 0, 0, 5, 1, 2, 3)) << i;
    ASSERT_EQ(plane->vertex_count, 12285);
    EXPECT_FALSE(quad(0, 0, 1, 1));
    EXPECT_EQ(plane->vertex_count, 12285);
    ASSERT_TRUE(c.draw_point(3, 3, 0xFFFFFFFFu));
    ASSERT_TRUE(c.draw_point(3, 3, 0xFFFFFFFFu));
    // The line's end point still fits; the line does not.
    EXPECT_FALSE(c.draw_line(0, 0, 9, 9, 1, 2));
    EXPECT_EQ(plane->vertex_count, 12288);
    EXPECT_FALSE(c.draw_point(3, 3, 0xFFFFFFFFu));
    EXPECT_EQ(plane->triangle_count, 4095 + 3);
}

// A new batch holds a conversation's busy frame (about 1,700 vertices in
// some 30 runs of one texture) without growing; past its first room it
// doubles, so that filling it to the limits grows each array a few times,
// and its materials keep their order and textures across a growth.
TEST_F(CanvasTest, BatchStartsRoomyAndDoublesToItsLimits) {
    {
        HeapAllocations heap;
        for (i16 i = 0; i < 420; ++i) ASSERT_TRUE(quad(i, 0, i16(i + 4), 4, (i / 15) % 2 ? wide : other)) << i;
        EXPECT_EQ(heap.made(), 0u);
    }
    EXPECT_EQ(plane->vertex_count, 1680);
    EXPECT_EQ(plane->material_count, 28);
    ASSERT_TRUE(c.clear_batch());

    // Every quad with another texture than the last: a material each.
    constexpr int kQuads = 300;
    HeapAllocations heap;
    for (int i = 0; i < kQuads; ++i) ASSERT_TRUE(quad(0, 0, 1, 1, i % 2 ? wide : other)) << i;
    // Three arrays (and their draw-order slots) a growth, a few growths.
    EXPECT_LE(heap.made(), 16u);
    ASSERT_EQ(plane->material_count, kQuads);
    for (int i = 0; i < kQuads; ++i) {
        ASSERT_EQ(plane->materials[i].textures[0], i % 2 ? wide : other) << i;
        ASSERT_EQ(plane->triangle_materials[2 * i + 1], u16(i)) << i;
    }
    ASSERT_TRUE(c.clear_batch());

    heap.restart();
    for (int i = 0; i < 4095; ++i) ASSERT_TRUE(c.draw_triangle(0, 0, 5, 0, 0, 5, 1, 2, 3)) << i;
    while (c.draw_point(1, 1, 0xFFFFFFFFu)) {
    }
    EXPECT_EQ(plane->vertex_count, Canvas2D::kMaxVertices);
    EXPECT_EQ(plane->vertex_capacity, Canvas2D::kMaxVertices);
    EXPECT_LE(plane->triangle_capacity, Canvas2D::kMaxPrimitives);
    EXPECT_LE(heap.made(), 8u);
}
TEST_F(CanvasTest, PointsLinesAndTrianglesSitOnThePixelsWithoutTheHalfPixel) {
    ASSERT_TRUE(c.draw_line(10, 20, 30, 40, 0xFF0000FFu, 0xFF00FF00u));
    ASSERT_EQ(plane->vertex_count, 3);
    ASSERT_EQ(plane->triangle_count, 2);
    EXPECT_EQ(plane->has_lines, 1);
    // The end point first, then the line.
    const u16 ends[6] = {0, 0xFFFF, 0xFFFF, 1, 2, 0xFFFF};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(plane->indices[i], ends[i]) << i;
    const Vtx* v = verts();
    EXPECT_FLOAT_EQ(v[0].x, 30 - 320);
    EXPECT_FLOAT_EQ(v[0].y, 40 - 240);
    EXPECT_EQ(v[0].colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(v[1].x, 10 - 320);
    EXPECT_FLOAT_EQ(v[1].y, 20 - 240);
    EXPECT_EQ(v[1].colour, 0xFF0000FFu);
    EXPECT_EQ(v[1].u, 0.0f);
    EXPECT_FLOAT_EQ(v[2].x, 30 - 320);
    EXPECT_EQ(v[2].colour, 0xFF00FF00u);
    EXPECT_EQ(v[2].u, 1.0f);
    EXPECT_EQ(v[2].v, 0.0f);
    // All untextured primitives share one material.
    EXPECT_EQ(plane->material_count, 1);
    EXPECT_EQ(plane->materials[0].shade_mode, 3);

    c.clear_batch();
    ASSERT_TRUE(c.draw_triangle(10, 10, 20, 10, 15, 20, 1, 2, 3));
    v = verts();
    // Corners on the bounding box move half a pixel outwards; x = 15 lies
    // inside it and stays.
    EXPECT_FLOAT_EQ(v[0].x, 9.5f - 320);
    EXPECT_FLOAT_EQ(v[0].y, 9.5f - 240);
    EXPECT_FLOAT_EQ(v[1].x, 20.5f - 320);
    EXPECT_FLOAT_EQ(v[1].y, 9.5f - 240);
    EXPECT_FLOAT_EQ(v[2].x, 15.0f - 320);
    EXPECT_FLOAT_EQ(v[2].y, 20.5f - 240);
    EXPECT_EQ(v[2].colour, 3u);
    EXPECT_EQ(v[1].u, 1.0f);
    EXPECT_EQ(v[2].v, 1.0f);
    const u16 tri[3] = {0, 2, 1};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(plane->indices[i], tri[i]) << i;
}

TEST_F(CanvasTest, TextureNotReadyDrawsNothing) {
    Texture2DImage* empty = texture_manager.create_texture_2d();
    ASSERT_FALSE(empty->is_ready());
    EXPECT_FALSE(quad(0, 0, 9, 9, empty));
    EXPECT_FALSE(c.put_texture_image(0, 0, empty, {.colour = 0xFFFFFFFFu}));
    EXPECT_FALSE(c.put_texture_image(0, 0, nullptr, {.colour = 0xFFFFFFFFu}));
    EXPECT_EQ(plane->vertex_count, 0);
    EXPECT_EQ(plane->material_count, 0);
    texture_manager.release(empty);
}

TEST_F(CanvasTest, TextureImageSizesFromItsSourceAndRotation) {
    struct Case {
        i32 sx1, sy1, sx2, sy2, rotation;
        i16 right, bottom;
        i32 want_right, want_bottom;
    } cases[] = {
        {-1, -1, -1, -1, 0, -1, -1, 5 + 63, 6 + 31}, {8, 4, 23, 11, 0, -1, -1, 5 + 15, 6 + 7},
        {8, 4, 23, 11, 1, -1, -1, 5 + 7, 6 + 15},    {-1, -1, -1, -1, 0, 100, -1, 100, 6 + 31},
        {-1, -1, -1, -1, 2, -1, 50, 5 + 63, 50},
    };
    for (const Case& k : cases) {
        c.clear_batch();
        ASSERT_TRUE(c.put_texture_image(5, 6, wide,
                                        {.colour = 0xFFFFFFFFu,
                                         .src_x1 = k.sx1,
                                         .src_y1 = k.sy1,
                                         .src_x2 = k.sx2,
                                         .src_y2 = k.sy2,
                                         .rotation = k.rotation,
                                         .right = k.right,
                                         .bottom = k.bottom}));
        expect_quad_covers(0, 5, 6, k.want_right, k.want_bottom);
        EXPECT_EQ(plane->materials[0].shade_mode, 3);
    }
}

TEST_F(CanvasTest, BitmapSourceIsRelativeToTheBitmap) {
    // A 30 x 10 bitmap at (10, 2) of the 64 x 32 texture, and one that is
    // the whole texture turned a quarter.
    add_bitmap("bar", "WIDE", 10, 2, 39, 11, 0, 30, 10);
    add_bitmap("turned", "wide", 10, 2, 39, 11, 1, 30, 10);
    add_bitmap("all", "wide", -1, -1, -1, -1, 0, 64, 32);
    const u32 white = 0xFFFFFFFFu;

    ASSERT_TRUE(c.put_bitmap(100, 50, "BAR", &set, {.colour = white}));
    expect_quad_covers(0, 100, 50, 129, 59);
    EXPECT_FLOAT_EQ(verts()[0].u, 10.0f / 64);
    EXPECT_FLOAT_EQ(verts()[0].v, 2.0f / 32);
    EXPECT_FLOAT_EQ(verts()[2].u, 40.0f / 64 - 0.5f / 64);
    EXPECT_FLOAT_EQ(verts()[2].v, 12.0f / 32 - 0.5f / 32);

    // With rotation 1 the 30 x 10 bitmap is 10 wide and 30 high.
    c.clear_batch();
    ASSERT_TRUE(c.put_bitmap(100, 50, "turned", &set, {.colour = white}));
    expect_quad_covers(0, 100, 50, 109, 79);
    EXPECT_FLOAT_EQ(verts()[0].u, 40.0f / 64 - 0.5f / 64);  // vertex 0 shows texture corner 1
    EXPECT_FLOAT_EQ(verts()[0].v, 2.0f / 32);

    // A given source: x1, y1 and x2, y2 from the bitmap's left and top; the
    // -1 bottom is the bitmap's (texture rows 3..11).
    c.clear_batch();
    ASSERT_TRUE(c.put_bitmap(0, 0, "bar", &set, {.colour = white, .src_x1 = 2, .src_y1 = 1, .src_x2 = 11}));
    expect_quad_covers(0, 0, 0, 9, 8);
    EXPECT_FLOAT_EQ(verts()[0].u, 12.0f / 64);
    EXPECT_FLOAT_EQ(verts()[0].v, 3.0f / 32);
    EXPECT_FLOAT_EQ(verts()[2].u, 22.0f / 64 - 0.5f / 64);

    // Right and bottom stretch; -1 edges are the texture's.
    c.clear_batch();
    ASSERT_TRUE(c.put_bitmap(0, 0, "all", &set, {.colour = white, .right = 199}));
    expect_quad_covers(0, 0, 0, 199, 31);

    // An extra turn given by the caller adds to the bitmap's.
    c.clear_batch();
    ASSERT_TRUE(c.put_bitmap(0, 0, "turned", &set, {.colour = white, .rotation = 1}));
    expect_quad_covers(0, 0, 0, 29, 9);
}

TEST_F(CanvasTest, BitmapFailuresDrawNothing) {
    add_bitmap("pic", "wide", -1, -1, -1, -1, 0, 64, 32);
    add_bitmap("gone", "missing", -1, -1, -1, -1, 0, 8, 8);
    const u32 white = 0xFFFFFFFFu;
    EXPECT_FALSE(c.put_bitmap(0, 0, nullptr, &set, {.colour = white}));
    EXPECT_FALSE(c.put_bitmap(0, 0, "pic", nullptr, {.colour = white}));
    EXPECT_FALSE(c.put_bitmap(0, 0, "nothing", &set, {.colour = white}));
    // Its texture was never loaded: the canvas does not load it.
    EXPECT_FALSE(c.put_bitmap(0, 0, "gone", &set, {.colour = white}));
    EXPECT_EQ(texture_manager.find("missing"), nullptr);
    set.loaded = 0;
    EXPECT_FALSE(c.put_bitmap(0, 0, "pic", &set, {.colour = white}));
    EXPECT_EQ(plane->vertex_count, 0);
}

TEST_F(CanvasTest, AHandlesTextureFollowsTheTexturesAndTheSet) {
    add_bitmap("pic", "wide", -1, -1, -1, -1, 0, 64, 32);
    set.entries_changed();
    BmpHandle handle;
    auto draw = [&] {
        c.clear_batch();
        return c.put_bitmap(10, 20, handle, "pic", &set, {.colour = 0xFFFFFFFFu});
    };
    ASSERT_TRUE(draw());
    expect_quad_covers(0, 10, 20, 73, 51);

    // Released (and not kept for later), the texture is not drawn (nor read
    // after it was freed); loaded anew, the new one is.
    texture_manager.caching = 0;
    texture_manager.release(wide);
    wide = nullptr;
    EXPECT_FALSE(draw());
    wide = texture_manager.load("wide", 1, false, false);
    ASSERT_TRUE(wide && wide->is_ready());
    ASSERT_TRUE(draw());
    expect_quad_covers(0, 10, 20, 73, 51);

    // The set read anew names another texture for the picture.
    std::strcpy(set.entries[0].texture, "other");
    set.entries_changed();
    ASSERT_TRUE(draw());
    expect_quad_covers(0, 10, 20, 25, 35);
}

// A picture put through a handle is kept with what it came to and put
// again from there. Each change below must lay it out afresh: the kept
// quad, drawn first, must equal the quad of the same call by name (never
// kept), drawn after it.
TEST_F(CanvasTest, AKeptPictureIsLaidOutAfreshWhenAnythingItCameFromChanges) {
    add_bitmap("pic", "wide", 4, 2, 35, 17, 0, 32, 16);
    set.entries_changed();
    BmpHandle handle;
    auto same_as_by_name = [&](const char* what, i16 x, i16 y, const ImageOptions& image) {
        SCOPED_TRACE(what);
        for (int frame = 0; frame < 2; ++frame) {
            c.clear_batch();
            ASSERT_TRUE(c.put_bitmap(x, y, handle, "pic", &set, image));
            ASSERT_TRUE(c.put_bitmap(x, y, "pic", &set, image));
            ASSERT_EQ(plane->vertex_count, 8);
            EXPECT_EQ(std::memcmp(verts(), verts() + 4, 4 * sizeof(Vtx)), 0) << "frame " << frame;
            EXPECT_EQ(plane->material_count, 1) << "frame " << frame;
        }
    };
    same_as_by_name("first", 10, 20, {});
    same_as_by_name("moved", 11, 20, {});
    same_as_by_name("moved down", 11, 24, {});
    same_as_by_name("another colour", 11, 24, {.colour = 0x80FF0000u});
    same_as_by_name("other modes", 11, 24, {.modes = {1, 0, 2}});
    same_as_by_name("a part of it", 11, 24, {.src_x1 = 2, .src_y1 = 1, .src_x2 = 9, .src_y2 = 7});
    same_as_by_name("turned", 11, 24, {.rotation = 1});
    same_as_by_name("stretched", 11, 24, {.right = 200, .bottom = 90});
    same_as_by_name("at an angle", 11, 24, {.angle = 0.5f});

    set.entries[0].left = 8;
    set.entries[0].rotate = 2;
    set.entries_changed();
    same_as_by_name("its place in the texture", 11, 24, {});
    std::strcpy(set.entries[0].texture, "other");
    set.entries_changed();
    same_as_by_name("another texture", 11, 24, {});

    select_display_mode(1);
    ASSERT_TRUE(c.recreate());
    plane = c.batch();
    same_as_by_name("another screen size", 11, 24, {});
}

// A kept stretch put again must leave the batch as the calls that drew it
// would have, whatever the batch held before it (nothing, a last material
// it shares, another one) and after: the same vertices, triangles,
// materials and texture references.
TEST_F(CanvasTest, AKeptStretchPutAgainBuildsTheBatchItsCallsBuild) {
    auto stretch = [&] {
        ASSERT_TRUE(c.put_texture(0, 0, 7, 7, wide, {.colour = 0xFFFFFFFFu}, 3));
        ASSERT_TRUE(c.put_texture(8, 0, 15, 7, wide, {.colour = 0xFFFFFFFFu}, 3));
        ASSERT_TRUE(c.put_texture(16, 0, 23, 7, other, {.colour = 0xFFFFFFFFu}, 3));
        ASSERT_TRUE(c.put_texture(24, 0, 31, 7, wide, {.colour = 0xFFFFFFFFu, .modes = {.a = 2}}, 3));
        ASSERT_TRUE(c.put_texture(32, 0, 39, 7, nullptr, {.colour = 0xFF000000u}, 3));
    };
    CanvasKeptRun run;
    c.clear_batch();
    c.begin_keep(&run);
    stretch();
    ASSERT_TRUE(c.end_keep(&run));
    ASSERT_EQ(run.vertex_count, 20);

    struct Case {
        const char* what;
        TextureBase* before;  // the quad drawn before the stretch, if any
    };
    for (const Case& k : {Case{"an empty batch", nullptr}, Case{"after its first texture", wide},
                          Case{"after another texture", other}}) {
        SCOPED_TRACE(k.what);
        c.clear_batch();
        const i32 refs = wide->ref_count;
        auto frame = [&](bool kept) {
            c.clear_batch();
            if (k.before) {
                ASSERT_TRUE(c.put_texture(50, 50, 57, 57, k.before, {.colour = 0xFFFFFFFFu}, 3));
            }
            if (kept)
                ASSERT_TRUE(c.put_kept(run));
            else
                stretch();
            ASSERT_TRUE(c.put_texture(60, 50, 67, 57, other, {.colour = 0xFFFFFFFFu}, 3));
        };
        frame(false);
        const Batch fresh = take(plane);
        const i32 fresh_refs = wide->ref_count;
        frame(true);
        const Batch kept = take(plane);
        EXPECT_EQ(kept.vertices, fresh.vertices);
        EXPECT_EQ(kept.indices, fresh.indices);
        EXPECT_EQ(kept.materials, fresh.materials);
        EXPECT_EQ(kept.textures, fresh.textures);
        EXPECT_EQ(wide->ref_count, fresh_refs);
        c.clear_batch();
        EXPECT_EQ(wide->ref_count, refs) << "the kept stretch holds no reference";
    }

    // What is not kept: a stretch the batch was emptied in, one with a
    // line, one where a picture could not be drawn (kept, the gap would
    // stay after the picture comes).
    c.clear_batch();
    c.begin_keep(&run);
    stretch();
    c.clear_batch();
    EXPECT_FALSE(c.end_keep(&run));
    EXPECT_FALSE(run.filled);
    EXPECT_FALSE(c.put_kept(run));
    c.begin_keep(&run);
    ASSERT_TRUE(c.draw_line(0, 0, 10, 10, 0xFFFFFFFFu, 0xFFFFFFFFu));
    EXPECT_FALSE(c.end_keep(&run));
    c.begin_keep(&run);
    stretch();
    EXPECT_FALSE(c.put_bitmap(0, 0, "missing", &set, {}));
    EXPECT_FALSE(c.end_keep(&run));
}

TEST_F(CanvasTest, ScaledBitmapScalesItsSettledRectangle) {
    add_bitmap("bar", "wide", 10, 2, 39, 11, 0, 30, 10);
    select_display_mode(1);  // 800 x 600, scaled from 640 x 480 by 1.25
    ASSERT_EQ(current_display_mode.width, 800);
    ASSERT_TRUE(c.recreate());
    plane = c.batch();
    ASSERT_TRUE(c.put_bitmap_scaled(64, 48, "bar", &set, {.colour = 0xFFFFFFFFu}));
    const Vtx* v = verts();
    // Pixels 64..93 x 48..57 become 80..117 x 60..72.
    EXPECT_FLOAT_EQ(v[0].x, 79.5f - 400);
    EXPECT_FLOAT_EQ(v[0].y, 59.5f - 300);
    EXPECT_FLOAT_EQ(v[2].x, 117.5f - 400);
    EXPECT_FLOAT_EQ(v[2].y, 72.5f - 300);
}

TEST_F(CanvasTest, DrawFrameAddsFourSides) {
    ASSERT_TRUE(c.draw_frame(10, 10, 29, 19, 2, nullptr, {.colour = 0xFF00FF00u}));
    ASSERT_EQ(plane->vertex_count, 16);
    expect_quad_covers(0, 10, 10, 27, 11);   // top
    expect_quad_covers(4, 10, 12, 11, 19);   // left
    expect_quad_covers(8, 12, 18, 29, 19);   // bottom
    expect_quad_covers(12, 28, 10, 29, 17);  // right

    // A full batch stops it at the first side.
    c.clear_batch();
    for (int i = 0; i < 2730; ++i) ASSERT_TRUE(quad(0, 0, 1, 1));
    EXPECT_FALSE(c.draw_frame(10, 10, 29, 19, 2, nullptr, {.colour = 0xFF00FF00u}));
    EXPECT_EQ(plane->vertex_count, 10920);
}

TEST_F(CanvasTest, PutTextureAltReordersItsArguments) {
    ASSERT_TRUE(c.put_texture_alt(1, 2, 3, 4, 10, wide, 7,
                                  {.colour = 0x12345678u,
                                   .modes = {0, 2, 0},
                                   .src_x1 = 8,
                                   .src_y1 = 4,
                                   .src_x2 = 23,
                                   .src_y2 = 11,
                                   .rotation = 1}));
    expect_quad_covers(0, 1, 2, 3, 4);
    EXPECT_EQ(verts()[0].colour, 0x12345678u);
    EXPECT_EQ(plane->materials[0].shade_mode, 7);
    EXPECT_EQ(plane->materials[0].stage_mode, 0x10002);
    EXPECT_FLOAT_EQ(verts()[3].u, 8.0f / 64);  // rotation 1: vertex 3 shows corner 0
    EXPECT_FLOAT_EQ(verts()[3].v, 4.0f / 32);
}

class CanvasBoxTest : public CanvasTest {
protected:
    // Corners 8 x 6, edges and centre 4 x 4.
    void add_box(bool edges) {
        const char* corners[4] = {"box0", "box2", "box6", "box8"};
        for (const char* n : corners) add_bitmap(n, "wide", 0, 0, 7, 5, 0, 8, 6);
        if (!edges) return;
        const char* rest[5] = {"box1", "box3", "box4", "box5", "box7"};
        for (const char* n : rest) add_bitmap(n, "other", 0, 0, 3, 3, 0, 4, 4);
    }
    i32 box(i16 x1, i16 y1, i16 x2, i16 y2) { return c.put_box(x1, y1, x2, y2, "box", &set, 0xFFFFFFFFu, {}, 0.0f); }
};

TEST_F(CanvasBoxTest, NinePiecesStretchBetweenTheCorners) {
    add_box(true);
    ASSERT_EQ(box(100, 200, 149, 229), 9);
    expect_quad_covers(0, 100, 200, 107, 205);   // 0
    expect_quad_covers(4, 108, 200, 141, 205);   // 1
    expect_quad_covers(8, 142, 200, 149, 205);   // 2
    expect_quad_covers(12, 100, 206, 107, 223);  // 3
    expect_quad_covers(16, 108, 206, 141, 223);  // 4
    expect_quad_covers(20, 142, 206, 149, 223);  // 5
    expect_quad_covers(24, 100, 224, 107, 229);  // 6
    expect_quad_covers(28, 108, 224, 141, 229);  // 7
    expect_quad_covers(32, 142, 224, 149, 229);  // 8
}

TEST_F(CanvasBoxTest, OnlyCornersDrawFourPieces) {
    add_box(false);
    EXPECT_EQ(box(100, 200, 149, 229), 4);
    EXPECT_EQ(plane->vertex_count, 16);
    expect_quad_covers(12, 142, 224, 149, 229);
}

TEST_F(CanvasBoxTest, NarrowBoxDrawsNoTopEdge) {
    add_box(true);
    // 12 wide: the two 8-wide corners overlap, so pieces 1, 4 and 7 have no width.
    EXPECT_EQ(box(0, 0, 11, 29), 6);
    // Neither wide nor high enough: corners only.
    c.clear_batch();
    EXPECT_EQ(box(0, 0, 11, 9), 4);
    EXPECT_EQ(c.put_box(0, 0, 11, 9, nullptr, &set, 0xFFFFFFFFu, {}, 0.0f), 0);
}

// Through handles, and by name through the canvas's own, the nine pieces
// are found by name once: a draw after that takes them by place, until the
// set's entries change.
TEST_F(CanvasBoxTest, BoxPiecesAreLookedUpOnceUntilTheSetChanges) {
    for (const bool by_name : {false, true}) {
        SCOPED_TRACE(by_name ? "by name" : "through handles");
        set.count = 0;
        add_box(true);
        set.entries_changed();
        BmpBoxHandle pieces;
        auto draw = [&] {
            c.clear_batch();
            return by_name ? box(100, 200, 149, 229)
                           : c.put_box(100, 200, 149, 229, pieces, "box", &set, 0xFFFFFFFFu, {}, 0.0f);
        };
        ASSERT_EQ(draw(), 9);
        expect_quad_covers(16, 108, 206, 141, 223);
        for (i32 k = 0; k < set.count; ++k) set.entries[k].name[0] = 'x';
        EXPECT_EQ(draw(), 9) << "the pieces were not looked up again";
        expect_quad_covers(16, 108, 206, 141, 223);
        set.entries_changed();
        EXPECT_EQ(draw(), 0) << "a changed set is searched again, and has no box now";
    }
}

// A box's pieces reach the draw log under names spelled for the call alone:
// a stretch kept while a log listens could not hand them to it again, so it
// is not kept. With no log listening a box keeps as other pictures do.
TEST_F(CanvasBoxTest, AStretchWithABoxIsNotKeptWhileADrawLogListens) {
    // Nine pieces of one texture: one material, a stretch short enough to keep.
    for (const char* n : {"box0", "box1", "box2", "box3", "box4", "box5", "box6", "box7", "box8"})
        add_bitmap(n, "wide", 0, 0, 7, 5, 0, 8, 6);
    struct Names final : DrawLog {
        std::vector<std::string> pictures;
        void picture(const BmpRes*, const char* name, i32, i32, i32, i32, u32, bool) override {
            pictures.emplace_back(name ? name : "");
        }
        void text(const Font2D*, const char*, i32, i32, i32, i32, u32, i32) override {}
        void button(i32, const char*, i32, i32, i32, i32, bool) override {}
    } log;
    CanvasKeptRun run;
    c.clear_batch();
    c.begin_keep(&run);
    ASSERT_EQ(box(100, 200, 149, 229), 9);
    EXPECT_TRUE(c.end_keep(&run)) << "no log listens";

    DrawLog* const saved = draw_log;
    draw_log = &log;
    c.clear_batch();
    c.begin_keep(&run);
    const i32 drawn = box(100, 200, 149, 229);
    const bool kept = c.end_keep(&run);
    const bool put_again = c.put_kept(run);
    draw_log = saved;
    EXPECT_EQ(drawn, 9);
    EXPECT_FALSE(kept);
    EXPECT_FALSE(put_again);
    ASSERT_EQ(log.pictures.size(), 9u);
    EXPECT_EQ(log.pictures[4], "box4");
}

class CanvasTimeTest : public CanvasBoxTest {
protected:
    void SetUp() override {
        CanvasBoxTest::SetUp();
        if (HasFatalFailure()) return;
        plat::use_virtual_clock(true);
        plat::set_virtual_time(10000);
        add_bitmap("pic", "wide", 0, 0, 9, 9, 0, 10, 10);
    }
    u32 last_alpha() const { return verts()[plane->vertex_count - 1].colour >> 24; }
};

TEST_F(CanvasTimeTest, FadesReplaceTheAlpha) {
    struct Case {
        u32 start, duration;
        u32 in_alpha, out_alpha;
    } cases[] = {
        {10000, 0, 255, 0},  // no duration: at once
        {10000 - 250, 1000, 63, 191},
        {10000 - 1000, 1000, 255, 0},  // just run out
        {10000 - 5000, 1000, 255, 0},
        {10000, 1000, 0, 255},
        {0xFFFFFF00u, 20000, 130, 124},  // the clock wrapped since the start: 10256 ms elapsed
    };
    for (const Case& k : cases) {
        c.clear_batch();
        ASSERT_TRUE(
            c.put_box_fade_in(k.start, k.duration, 0, 0, "pic", &set, {.colour = 0x80FFFFFFu, .modes = {0, 2, 0}}, 0));
        EXPECT_EQ(last_alpha(), k.in_alpha) << k.start << " " << k.duration;
        EXPECT_EQ(verts()[0].colour & 0xFFFFFF, 0xFFFFFFu);
        c.put_box_fade_out(k.start, k.duration, 0, 0, "pic", &set, {.colour = 0x80FFFFFFu, .modes = {0, 2, 0}}, 0);
        EXPECT_EQ(last_alpha(), k.out_alpha) << k.start << " " << k.duration;
    }
    // With the box flag the position and right/bottom are the box.
    add_box(false);
    c.clear_batch();
    ASSERT_TRUE(c.put_box_fade_in(10000, 0, 100, 200, "box", &set,
                                  {.colour = 0xFFFFFFFFu, .modes = {0, 2, 0}, .right = 149, .bottom = 229}, 1));
    EXPECT_EQ(plane->vertex_count, 16);
    expect_quad_covers(12, 142, 224, 149, 229);
}

TEST_F(CanvasTimeTest, SlideAndStretchMoveOverTheDuration) {
    const u32 white = 0xFFFFFFFFu;
    // Half way: (0, 0) to (100, -50) is at (50, -25).
    ASSERT_TRUE(c.put_bitmap_slide(9500, 1000, 0, 0, 100, -50, "pic", &set, {.colour = white}));
    expect_quad_covers(0, 50, -25, 59, -16);
    // A third of the way from 0 to 10 truncates 3.33 to 3.
    c.clear_batch();
    ASSERT_TRUE(c.put_bitmap_slide(9000, 3000, 0, 0, 10, 10, "pic", &set, {.colour = white}));
    expect_quad_covers(0, 3, 3, 12, 12);
    c.clear_batch();
    ASSERT_TRUE(c.put_bitmap_slide(8000, 1000, 0, 0, 100, -50, "pic", &set, {.colour = white}));
    expect_quad_covers(0, 100, -50, 109, -41);

    // The right edge from 10 to 110, bottom at natural size.
    c.clear_batch();
    ASSERT_TRUE(c.put_bitmap_stretch(9750, 1000, 10, 110, 5, 6, "pic", &set, {.colour = white}));
    expect_quad_covers(0, 5, 6, 35, 15);
    c.clear_batch();
    ASSERT_TRUE(c.put_bitmap_stretch(10000, 0, 10, 110, 5, 6, "pic", &set, {.colour = white}));
    expect_quad_covers(0, 5, 6, 110, 15);
}

}  // namespace
