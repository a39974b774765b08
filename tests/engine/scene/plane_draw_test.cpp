/*
 * Draws small meshes through Plane's drawing methods and checks what reached Direct3D 9, using a
 * log of device calls and a record of each draw. A test builds a mesh, usually sorts its triangles
 * by material so that each material is one run, draws it for a pass, then reads the records: index
 * range, vertices, textures and render states. Positions and red values act as labels that tell
 * which triangles and which material a draw used. Calls are counted too, since the cached state in
 * `sys3d` should keep unchanged settings from being sent again. The fixture opens a scene around
 * each test and resets the log after its own set-up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/app/config.h"
#include "engine/device/texture.h"
#include "engine/scene/plane.h"
#include "engine/scene/view.h"
#include "engine/ui2d/canvas.h"
#include "tests/engine/device/texture_fixture.h"
#include "tests/engine/scene/scene_fixture.h"

using plat::d3d_call_count;
using plat::d3d_draw;
using plat::d3d_draw_count;
using plat::D3DCall;
using scene_test::Vertex1;

namespace {

// A kind-1 mesh with one triangle per entry of `tri_materials`, each on
// three vertices of its own; vertex i lies at x = i.
void build_mesh(Plane& mesh, const std::vector<u16>& tri_materials, i32 material_total, u8 dynamic = 0) {
    // The material numbers are not checked against `material_total`; some tests name materials
    // beyond it on purpose.
    const i32 n = static_cast<i32>(tri_materials.size());
    mesh.init(1, dynamic);
    mesh.alloc(n * 3, n, material_total, 1);
    auto* v = static_cast<Vertex1*>(mesh.get_vertices(nullptr));
    // The normal points along z and the colour is opaque white, the same for all vertices, so only
    // x tells them apart.
    for (i32 i = 0; i < n * 3; ++i) v[i] = Vertex1{float(i), 0, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0};
    for (i32 t = 0; t < n; ++t) mesh.set_triangle(t, tri_materials[t], u16(t * 3), u16(t * 3 + 1), u16(t * 3 + 2));
    mesh.invalidate(-1);
}

class PlaneDrawTest : public texture_test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // Some tests change the global configuration, so it is saved here and put back in
        // TearDown.
        saved_config = game_config;
        view.reset();
        view.init();
        // Draws count only inside a scene, as the views make them.
        ASSERT_EQ(sys3d.device->BeginScene(), D3D_OK);
        // Comes last, so that the calls made while setting up are not counted in a test.
        plat::d3d_reset_log();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the scene and the view still need the device, which belongs to
        // the base fixture.
        sys3d.device->EndScene();
        view.free();
        game_config = saved_config;
        DeviceTest::TearDown();
    }

    View view;
    GameConfig saved_config;
};

// Materials in these tests differ in their red byte, so this value names the one used: 0x33 reads
// back as 0x33 / 255 = 0.2.
float diffuse_red(const plat::DrawRecord* draw) { return draw->material.Diffuse.r; }

}  // namespace

TEST_F(PlaneDrawTest, EachMaterialRunIsOneDrawWithItsOwnState) {
    Plane mesh;
    build_mesh(mesh, {0, 1, 0, 1}, 2);
    mesh.materials[0].shade_mode = 6;  // additive blending
    mesh.materials[0].diffuse.color_bgra_from_argb(0xFF330000u);
    mesh.materials[1].shade_mode = 0;  // opaque
    mesh.materials[1].diffuse.color_bgra_from_argb(0xFF990000u);
    IDirect3DTexture9* device_texture = nullptr;
    ASSERT_EQ(sys3d.device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &device_texture, nullptr),
              D3D_OK);
    TextureBase texture;
    texture.set_device_texture(device_texture, 4, 4, 1, 1);
    // Drops the test's own reference. From here `texture` keeps the device texture alive.
    device_texture->Release();
    mesh.materials[1].textures[0] = &texture;
    // Gathers the alternating materials into two runs; without it the list would change material
    // at each triangle.
    mesh.sort_triangles_by_material(1);

    mesh.draw(&view, 1, 0, nullptr);

    ASSERT_EQ(d3d_draw_count(), 2u);
    const plat::DrawRecord* first = d3d_draw(0);
    const plat::DrawRecord* second = d3d_draw(1);
    EXPECT_TRUE(first->indexed);
    EXPECT_EQ(first->type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(first->start_index, 0u);
    EXPECT_EQ(first->primitive_count, 2u);
    EXPECT_NEAR(diffuse_red(first), 0x33 / 255.0f, 1e-6);
    EXPECT_EQ(first->render_states[D3DRS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(first->render_states[D3DRS_SRCBLEND], DWORD(D3DBLEND_ONE));
    EXPECT_EQ(first->textures[0].texture, nullptr);
    // Sorted: material 0 holds the first two triangles (vertices 0-2, 6-8),
    // material 1 the others; each draw names only its own vertices.
    EXPECT_EQ(first->min_index, 0u);
    // The range covers the lowest to the highest index, 0 to 8, so it counts nine vertices
    // although the two triangles use six.
    EXPECT_EQ(first->vertex_count, 9u);
    ASSERT_EQ(first->vertices.size(), 6u);
    // The record lists vertices in index order, so entry 3 is the first corner of the run's second
    // triangle, vertex 6.
    EXPECT_EQ(first->vertices[3].position[0], 6.0f);

    EXPECT_EQ(second->start_index, 6u);
    EXPECT_EQ(second->primitive_count, 2u);
    // Material 1 has the triangles on vertices 3-5 and 9-11: lowest 3, highest 11, nine in all.
    EXPECT_EQ(second->min_index, 3u);
    EXPECT_EQ(second->vertex_count, 9u);
    EXPECT_NEAR(diffuse_red(second), 0x99 / 255.0f, 1e-6);
    EXPECT_EQ(second->render_states[D3DRS_ALPHABLENDENABLE], 0u);
    EXPECT_EQ(second->textures[0].texture, device_texture);
    EXPECT_EQ(sys3d.bound_texture[0], device_texture);

    // The texture is a local of this test and not the mesh's to give up, so it is taken out before
    // free().
    mesh.materials[1].textures[0] = nullptr;
    mesh.free();
    // The device and the cached binding are cleared together. If only one were, the cache would
    // misreport what is bound.
    sys3d.device->SetTexture(0, nullptr);
    sys3d.bound_texture[0] = nullptr;
}

// Runs in a row whose materials light alike set the device's material once;
// one set another way (a view's start) is not taken for the mesh's.
TEST_F(PlaneDrawTest, MaterialColoursReachTheDeviceOnlyWhenTheyChange) {
    Plane mesh;
    build_mesh(mesh, {0, 1, 2}, 3);
    mesh.materials[0].diffuse.color_bgra_from_argb(0xFF330000u);
    // Copies the whole material first, so that only the shade mode set next differs.
    mesh.materials[1] = mesh.materials[0];
    mesh.materials[1].shade_mode = 6;  // another state, the same colours
    mesh.materials[2].diffuse.color_bgra_from_argb(0xFF990000u);

    mesh.draw(&view, 1, 0, nullptr);
    ASSERT_EQ(d3d_draw_count(), 3u);
    // Run 0 sends its colours, run 1 has the same ones and sends nothing, run 2 differs: two calls
    // for three draws.
    EXPECT_EQ(d3d_call_count(D3DCall::SetMaterial), 2u);
    const float reds[] = {0x33 / 255.0f, 0x33 / 255.0f, 0x99 / 255.0f};
    for (u32 i = 0; i < 3; ++i) EXPECT_NEAR(diffuse_red(d3d_draw(i)), reds[i], 1e-6) << i;

    Plane second;
    build_mesh(second, {0}, 1);
    // Has the colours of the last material drawn. A check against that alone would skip the call
    // and leave the view's white in place.
    second.materials[0] = mesh.materials[2];
    view.free();
    view.init();  // sets a white material of its own
    plat::d3d_reset_log();
    second.draw(&view, 1, 0, nullptr);
    ASSERT_EQ(d3d_draw_count(), 1u);
    EXPECT_NEAR(diffuse_red(d3d_draw(0)), 0x99 / 255.0f, 1e-6);
    mesh.free();
    second.free();
}

TEST_F(PlaneDrawTest, EachPassDrawsOnlyItsMaterials) {
    // Material 0 opaque, 1 alpha blended, 2 opaque but translucent (glow
    // pass too), 3 glow only.
    struct Case {
        // Triangle n starts at index 3n. In pass 1 materials 0 and 2 are drawn, at 0 and 6, as two
        // draws because material 1's triangle lies between them.
        i32 pass;
        std::vector<u32> starts;  // start index of each draw
    };
    const Case cases[] = {
        {1, {0, 6}},
        {2, {3}},
        {3, {6, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass);
        Plane mesh;
        build_mesh(mesh, {0, 1, 2, 3}, 4);
        mesh.materials[1].pass = 2;
        mesh.materials[2].material_flags = Material::MATERIAL_TRANSLUCENT;
        mesh.materials[3].pass = 3;
        mesh.sort_triangles_by_material(1);
        // Reset inside the loop so that each case counts only its own draws.
        plat::d3d_reset_log();

        mesh.draw(&view, c.pass, 0, nullptr);

        ASSERT_EQ(d3d_draw_count(), c.starts.size());
        for (size_t i = 0; i < c.starts.size(); ++i) {
            EXPECT_EQ(d3d_draw(unsigned(i))->start_index, c.starts[i]);
            EXPECT_EQ(d3d_draw(unsigned(i))->primitive_count, 1u);
        }
        mesh.free();
    }
}

TEST_F(PlaneDrawTest, NothingToDrawInThePassTouchesNothing) {
    Plane mesh;
    build_mesh(mesh, {0, 0}, 1);
    mesh.flags_b = Plane::FLAG_B_GLOW;
    mesh.draw(&view, 1, 0, nullptr);  // uploads, learns the mesh is all opaque
    ASSERT_EQ(mesh.all_opaque, 1);
    // The glow flag makes the pass 1 draw count this mesh in the view. The empty passes below must
    // leave that count alone.
    EXPECT_EQ(view.glow_mesh_count, 1);

    plat::d3d_reset_log();
    mesh.draw(&view, 2, 0, nullptr);
    mesh.draw(&view, 3, 0, nullptr);
    // No material and no vertex stream are set: the mesh is dropped before any device work, not
    // merely drawn with zero triangles.
    EXPECT_EQ(plat::d3d_call_count(D3DCall::SetMaterial), 0u);
    EXPECT_EQ(plat::d3d_call_count(D3DCall::SetStreamSource), 0u);
    EXPECT_EQ(d3d_draw_count(), 0u);
    EXPECT_EQ(view.glow_mesh_count, 1);
    mesh.free();
}

TEST_F(PlaneDrawTest, TrianglesBeyondTheMaterialsDrawWithTheDefaultMaterialInPassOne) {
    Plane mesh;
    // With no materials at all, 0, 3 and 5 are equally out of range, so the three triangles form
    // one run despite their different numbers.
    build_mesh(mesh, {0, 3, 5}, 0);
    mesh.draw(&view, 3, 0, nullptr);
    EXPECT_EQ(d3d_draw_count(), 0u);

    mesh.draw(&view, 1, 0, nullptr);
    ASSERT_EQ(d3d_draw_count(), 1u);
    EXPECT_EQ(d3d_draw(0)->primitive_count, 3u);
    // 240 is the red of the default material's diffuse colour.
    EXPECT_NEAR(diffuse_red(d3d_draw(0)), 240 / 255.0f, 1e-6);
    mesh.free();
}

TEST_F(PlaneDrawTest, OneMaterialDrawsEveryTriangleInOneRun) {
    Plane mesh;
    // Indices beyond the one material would be the default material's; with
    // one material the whole list is one run of triangle 0's material.
    build_mesh(mesh, {0, 4, 0}, 1);
    mesh.materials[0].diffuse.color_bgra_from_argb(0xFF110000u);
    mesh.draw(&view, 1, 0, nullptr);
    ASSERT_EQ(d3d_draw_count(), 1u);
    // Triangle 1 names material 4 but does not split the run or fall back to the default material.
    EXPECT_EQ(d3d_draw(0)->primitive_count, 3u);
    EXPECT_NEAR(diffuse_red(d3d_draw(0)), 0x11 / 255.0f, 1e-6);
    mesh.free();
}

TEST_F(PlaneDrawTest, MaterialEndsBehindTheCursorStillMoveOn) {
    Plane mesh;
    build_mesh(mesh, {0, 1, 1}, 2);
    mesh.sort_triangles_by_material(0);
    // The true end is 1. With 0 the end is not ahead of the cursor, so a draw loop trusting it
    // would not get past the first triangle. The run is measured from the triangles instead: one
    // of material 0, then two of material 1.
    mesh.material_ends[0] = 0;  // a table that does not match the list
    mesh.draw(&view, 1, 0, nullptr);
    ASSERT_EQ(d3d_draw_count(), 2u);
    EXPECT_EQ(d3d_draw(0)->primitive_count, 1u);
    EXPECT_EQ(d3d_draw(1)->start_index, 3u);
    EXPECT_EQ(d3d_draw(1)->primitive_count, 2u);
    mesh.free();
}

TEST_F(PlaneDrawTest, BuffersAreUploadedOnceAndRefilledOnlyForVertexChanges) {
    Plane mesh;
    build_mesh(mesh, {0, 0}, 1);
    mesh.draw(&view, 1, 0, nullptr);
    mesh.draw(&view, 1, 0, nullptr);
    // Two draws, one buffer, one fill: the second draw finds nothing changed.
    EXPECT_EQ(d3d_call_count(D3DCall::CreateVertexBuffer), 1u);
    EXPECT_EQ(d3d_call_count(D3DCall::VertexBuffer_Lock), 1u);
    EXPECT_EQ(d3d_draw_count(), 2u);

    // A material change alone must not refill the vertex buffer, so the lock count stays at 1.
    mesh.invalidate(Plane::CHANGE_MATERIALS);
    mesh.draw(&view, 1, 0, nullptr);
    EXPECT_EQ(d3d_call_count(D3DCall::VertexBuffer_Lock), 1u);

    auto* v = static_cast<Vertex1*>(mesh.get_vertices(nullptr));
    v[0].x = 42.0f;
    // Writing through the pointer is not noticed by the mesh, so the change has to be announced.
    // The same buffer is then filled again, not created anew.
    mesh.invalidate(Plane::CHANGE_VERTICES);
    mesh.draw(&view, 1, 0, nullptr);
    EXPECT_EQ(d3d_call_count(D3DCall::CreateVertexBuffer), 1u);
    EXPECT_EQ(d3d_call_count(D3DCall::VertexBuffer_Lock), 2u);
    EXPECT_EQ(plat::d3d_last_draw()->vertices[0].position[0], 42.0f);
    mesh.free();
}

TEST_F(PlaneDrawTest, BakedMeshesDrawWithAnIdentityWorldSetOnce) {
    Plane mesh;
    build_mesh(mesh, {0}, 1);
    // Translation sits in the last row, so the 5 is `_41`, an offset along x.
    D3DMATRIX moved = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1}}};
    mesh.nodes[0].set_local(&moved);

    mesh.draw(&view, 1, 0, nullptr);
    EXPECT_EQ(d3d_draw(0)->world[0]._41, 5.0f);
    EXPECT_EQ(sys3d.world_mode, 2u);

    // A baked mesh's vertices are already in world space; applying the node's matrix would move
    // them a second time.
    mesh.baked = 1;
    plat::d3d_reset_log();
    mesh.draw(&view, 1, 0, nullptr);
    EXPECT_EQ(d3d_draw(0)->world[0]._41, 0.0f);
    EXPECT_EQ(sys3d.world_mode, 1u);
    // The vertex shaders still learn where the mesh is.
    EXPECT_EQ(sys3d.object_matrix._41, 5.0f);

    // `world_mode` still says that the identity is set, so drawing another baked mesh needs no
    // transform call at all.
    plat::d3d_reset_log();
    mesh.draw(&view, 1, 0, nullptr);
    EXPECT_EQ(d3d_call_count(D3DCall::SetTransform), 0u);
    mesh.free();
}

TEST_F(PlaneDrawTest, BindingTheBuffersFailsFatally) {
    struct Case {
        D3DCall call;
        const char* message;
    };
    const Case cases[] = {
        {D3DCall::SetStreamSource, "Cannot set vertex buffer \\(D3DERR_INVALIDCALL\\)"},
        {D3DCall::SetIndices, "Cannot set index buffer \\(D3DERR_INVALIDCALL\\)"},
    };
    Plane mesh;
    build_mesh(mesh, {0}, 1);
    for (const Case& c : cases) {
        // Each case runs in a child process, so neither the injected failure nor the exit carries
        // over to the next. The message is a regular expression, hence the escaped brackets.
        EXPECT_EXIT(
            {
                plat::d3d_inject_failure(c.call, D3DERR_INVALIDCALL);
                mesh.draw(&view, 1, 0, nullptr);
            },
            testing::ExitedWithCode(254), c.message);
    }
    mesh.free();
}

TEST_F(PlaneDrawTest, DrawsAgainAfterADeviceReset) {
    Plane mesh;
    build_mesh(mesh, {0, 0}, 1);
    mesh.draw(&view, 1, 0, nullptr);
    // A serial number is compared because a new buffer could come back at the old one's address.
    const unsigned before = plat::d3d_serial(mesh.vertex_buffer);

    // A reset has to happen outside a scene. The scene is opened again afterwards for the draw and
    // for TearDown's EndScene.
    sys3d.device->EndScene();
    sys3d.reset();
    ASSERT_EQ(sys3d.device->BeginScene(), D3D_OK);
    // The buffer exists before any draw, so the reset itself recreated it.
    ASSERT_NE(mesh.vertex_buffer, nullptr);
    EXPECT_NE(plat::d3d_serial(mesh.vertex_buffer), before);
    plat::d3d_reset_log();

    mesh.draw(&view, 1, 0, nullptr);
    ASSERT_EQ(d3d_draw_count(), 1u);
    ASSERT_EQ(plat::d3d_last_draw()->vertices.size(), 6u);
    // The recreated buffer has its contents again: vertex 5 lies at x = 5.
    EXPECT_EQ(plat::d3d_last_draw()->vertices[5].position[0], 5.0f);
    mesh.free();
}

TEST_F(PlaneDrawTest, SharedCopyBorrowsItsSourceForTheDrawOnly) {
    Plane source;
    build_mesh(source, {0, 0}, 1);
    Plane copy;
    copy.init(1, 0);
    // No vertices or triangles of its own, just one material and one node, which is how a shared
    // copy stands between draws.
    copy.alloc(0, 0, 1, 1);
    copy.shared = 1;
    copy.source = &source;
    copy.materials[0].diffuse.color_bgra_from_argb(0xFF660000u);

    // The source was never drawn: the copy still draws from its data.
    copy.draw(&view, 1, 0, nullptr);
    ASSERT_EQ(d3d_draw_count(), 1u);
    // Both triangles are the source's, while the red value checked next is the copy's own
    // material.
    EXPECT_EQ(d3d_draw(0)->primitive_count, 2u);
    EXPECT_NEAR(diffuse_red(d3d_draw(0)), 0x66 / 255.0f, 1e-6);
    EXPECT_EQ(copy.vertex_buffer, source.vertex_buffer);
    // The arrays and counts borrowed for the draw are taken back out. If they stayed, the copy
    // would seem to own data that its source frees.
    EXPECT_EQ(copy.triangle_count, 0);
    EXPECT_EQ(copy.vertex_count, 0);
    EXPECT_EQ(copy.indices, nullptr);
    EXPECT_EQ(copy.triangle_materials, nullptr);

    // The copy still points at the source's vertex buffer, so it goes first.
    copy.free();
    source.free();
}

TEST_F(PlaneDrawTest, PointsLinesAndTrianglesDrawEachAsTheirKind) {
    // Own buffers as well as the shared dynamic ones: the unused 0xFFFF
    // indices of lines and points never reach a triangle list.
    for (u8 dynamic : {1, 0}) {
        SCOPED_TRACE(int(dynamic));
        Plane mesh;
        mesh.init(1, dynamic);
        // Nine primitives share the triangle list: three points, two lines and four triangles. All
        // have material 0, so any split between draws comes from their type.
        mesh.alloc(16, 9, 1, 1);
        auto* v = static_cast<Vertex1*>(mesh.get_vertices(nullptr));
        for (i32 i = 0; i < 16; ++i) v[i] = Vertex1{float(i), 0, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0};
        mesh.set_point(0, 0, 0);
        mesh.set_point(1, 0, 1);
        mesh.set_point(2, 0, 2);
        mesh.set_line(3, 0, 3, 4);
        mesh.set_line(4, 0, 4, 5);
        for (i32 t = 0; t < 4; ++t) mesh.set_triangle(5 + t, 0, u16(6 + t), u16(7 + t), u16(8 + t));
        mesh.invalidate(-1);
        plat::d3d_reset_log();

        mesh.draw(&view, 1, 0, nullptr);

        // The three points go out as one draw, each line as its own and the four triangles as one:
        // 1 + 2 + 1.
        ASSERT_EQ(d3d_draw_count(), 4u);
        EXPECT_EQ(d3d_draw(0)->type, D3DPT_POINTLIST);
        // The points name consecutive vertices 0 to 2 and are drawn straight from the buffer
        // without indices.
        EXPECT_FALSE(d3d_draw(0)->indexed);
        EXPECT_EQ(d3d_draw(0)->primitive_count, 3u);
        EXPECT_EQ(d3d_draw(0)->vertices[2].position[0], 2.0f);
        for (unsigned i : {1u, 2u}) {
            EXPECT_EQ(d3d_draw(i)->type, D3DPT_LINELIST);
            EXPECT_EQ(d3d_draw(i)->primitive_count, 1u);
        }
        // Draw 2 is the second line, from vertex 4 to vertex 5.
        EXPECT_EQ(d3d_draw(2)->vertices[1].position[0], 5.0f);
        EXPECT_EQ(d3d_draw(3)->type, D3DPT_TRIANGLELIST);
        EXPECT_EQ(d3d_draw(3)->primitive_count, 4u);
        EXPECT_EQ(d3d_draw(3)->vertices[0].position[0], 6.0f);
        // A dynamic mesh draws from shared buffers and creates none. The other kind creates its
        // own once.
        EXPECT_EQ(d3d_call_count(D3DCall::CreateVertexBuffer), dynamic ? 0u : 1u);
        mesh.free();
    }
}

TEST_F(PlaneDrawTest, ShadowMapPassDrawsOnlyCastersOfTheConfiguredLevel) {
    struct Case {
        i8 caster_level;
        i32 quality;
        unsigned draws;
    };
    // Level 0 casts no shadow even at the highest quality used here. Level 25 is drawn at quality
    // 3 and 4 but not at 2.
    const Case cases[] = {{0, 4, 0}, {25, 3, 1}, {25, 4, 1}, {25, 2, 0}};
    // Set on the view and not on the mesh: the same draw call then acts as a shadow map pass.
    view.shadow_pass = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.caster_level) << " at quality " << c.quality);
        game_config.quality_cap = -1;
        game_config.set_quality_level(c.quality);
        Plane mesh;
        build_mesh(mesh, {0}, 1);
        mesh.caster_level = c.caster_level;
        plat::d3d_reset_log();
        mesh.draw(&view, 1, 0, nullptr);
        EXPECT_EQ(d3d_draw_count(), c.draws);
        mesh.free();
    }
}

TEST_F(PlaneDrawTest, TintMultipliesMeshAndMaterialColourBytes) {
    ColorBGRA mesh_colour{}, material_colour{};
    mesh_colour.color_bgra_from_argb(0xC8FF0000u);      // a 200, r 255
    material_colour.color_bgra_from_argb(0x64400000u);  // a 100, r 64
    // Each channel is the product divided by 255: alpha 200 * 100 / 255 = 78 = 0x4E with the
    // fraction dropped, red 255 * 64 / 255 = 64 = 0x40. Green and blue are 0 on both sides.
    EXPECT_EQ(Plane::tint_of(mesh_colour, material_colour), 0x4E400000u);

    Plane mesh;
    build_mesh(mesh, {0}, 1);
    // The flag has to be set for the draw to pass on the tint.
    mesh.flags_a = Plane::FLAG_A_TINT;
    mesh.color = mesh_colour;
    mesh.materials[0].color = material_colour;
    mesh.draw(&view, 1, 0, nullptr);
    EXPECT_EQ(sys3d.pending_state().tint_color, 0x4E400000u);
    mesh.free();
}

TEST_F(PlaneDrawTest, FeatureMaskFollowsShadowLevelsAndMeshFlags) {
    // In a shadow pass only the caster level counts: at quality 1, level 3 gives 0x2000 and level
    // 11 gives nothing. Outside it the caster level is ignored, and the receiver level counts when
    // the view receives shadows: 15 is too high for quality 2 but passes at 3. The last case turns
    // on four mesh flags together and expects four bits.
    struct Case {
        u8 shadow_pass, shadow_receive;
        i8 caster, receiver;
        i32 quality;
        u8 flags_a;
        u32 mask;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 4, 0, 0},       {1, 0, 3, 0, 1, 0, 0x2000},     // caster level 10 at quality 1
        {1, 0, 11, 0, 1, 0, 0},      {1, 0, 3, 0, 4, 0x10, 0x2000},  // no tint bit for a caster
        {0, 0, 3, 0, 4, 0x10, 0x80}, {0, 1, 0, 15, 2, 0, 0},         // receiver level 10 at quality 2
        {0, 1, 0, 15, 3, 0, 0x4000}, {0, 0, 0, 0, 0, 0x04 | 0x08 | 0x20 | 0x40, 0x1 | 0x40 | 0x200 | 0x800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case mask " << c.mask);
        game_config.quality_cap = -1;
        game_config.set_quality_level(c.quality);
        view.shadow_pass = c.shadow_pass;
        view.shadow_receive = c.shadow_receive;
        Plane mesh;
        // The mask depends on levels, flags and the view alone, so the mesh needs no geometry.
        mesh.init(1, 0);
        mesh.caster_level = c.caster;
        mesh.receiver_level = c.receiver;
        mesh.flags_a = c.flags_a;
        // Compares the whole mask, so a bit too many fails as well as one missing.
        EXPECT_EQ(mesh.feature_mask(&view), c.mask);
    }
}

TEST_F(PlaneDrawTest, TextureAnimationLookupAndStagesAreCleared) {
    Plane mesh;
    build_mesh(mesh, {0}, 1);
    mesh.bind_texture_animation("", 0);
    EXPECT_EQ(mesh.effect_index, 0);
    mesh.bind_texture_animation("CHAIR", 1);
    EXPECT_EQ(mesh.effect_index, -1);

    // A value other than 0 is put in first, so that the 0 below must come from the call.
    sys3d.animation_time = 1234;
    mesh.apply_texture_animation(-1);
    EXPECT_EQ(sys3d.animation_time, 0u);
    // Each stage is looked at, as an entry left behind would animate the texture of whatever is
    // drawn next.
    for (i32 stage = 0; stage < Sys3d::kStages; ++stage)
        EXPECT_EQ(sys3d.pending_state().texture_animation[stage], nullptr);
    mesh.free();
}

TEST_F(PlaneDrawTest, CachedSettersSendOnlyChanges) {
    // Each setter gets a value its cache does not hold yet, twice.
    const u32 cull = sys3d.render_states[RS_cullmode] == D3DCULL_CW ? D3DCULL_CCW : D3DCULL_CW;
    // Picks whichever value the cache does not have now, so the test does not depend on the state
    // earlier code left.
    const u32 z = sys3d.render_states[RS_zenable] ? 0 : 1;
    const u32 z_write = sys3d.render_states[RS_zwriteenable] ? 0 : 1;
    const u32 texcoord = sys3d.stage_states[2][SS_texcoordindex] == 1 ? 2 : 1;
    // The first round changes the cache and reaches the device; the second finds the value already
    // there. Each setting is therefore logged once.
    for (int twice = 0; twice < 2; ++twice) {
        sys3d.set_cull_mode(cull);
        sys3d.set_z_enable(z);
        sys3d.set_z_write_enable(z_write);
        sys3d.set_texcoord_index(2, texcoord);
    }
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_CULLMODE, cull), 1u);
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_ZENABLE, z), 1u);
    EXPECT_EQ(plat::d3d_render_state_count(D3DRS_ZWRITEENABLE, z_write), 1u);
    EXPECT_EQ(plat::d3d_stage_state_count(2, D3DTSS_TEXCOORDINDEX, texcoord), 1u);
}

TEST_F(PlaneDrawTest, LightMapNeedsTheDeviceSwitchAndTheMaterial) {
    // The layer is used only if both the device switch and the material allow it; either one at 0
    // makes `effective` 0.
    struct Case {
        u8 device_switch, allowed;
        i32 effective;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{0, 1, 0}, Case{1, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << int(c.device_switch) << int(c.allowed));
        sys3d.light_maps_enabled = c.device_switch;
        // Applied the other value: the commit must choose again.
        sys3d.current.light_map_layer = 1 - c.effective;
        sys3d.changed = 0;
        sys3d.set_light_map_allowed(c.allowed);
        // The setter writes the pending state only. `changed` is raised when that differs from the
        // state last applied, held in `current`.
        EXPECT_EQ(sys3d.pending_state().light_map_layer, c.effective);
        EXPECT_EQ(sys3d.changed, 1u);
        // Applied the same value: nothing to redo.
        sys3d.current.light_map_layer = c.effective;
        sys3d.changed = 0;
        sys3d.set_light_map_allowed(c.allowed);
        EXPECT_EQ(sys3d.changed, 0u);
    }
    // `sys3d` outlives the test, so the switch is turned off again.
    sys3d.light_maps_enabled = 0;
}

TEST_F(PlaneDrawTest, OverlayBillboardTakesTheCanvasDepthScaleAndPutsTheCanvasBack) {
    // The qualified name runs View's own init on the canvas, even if the canvas has one of its
    // own. The free at the end is qualified to match.
    canvas.View::init();
    canvas.set_depth_params(2.0f, 500.0f, 0.0f);
    // Copied by value, because the getters return pointers to matrices and the check after the
    // draw needs the state from before it.
    const D3DMATRIX canvas_projection = *canvas.get_projection();
    const D3DMATRIX canvas_view = *canvas.get_device_view_matrix();
    Plane mesh;
    build_mesh(mesh, {0}, 1);
    mesh.owner_kind = MESH_OWNER_BILLBOARD_HEIGHT_CLIP;

    mesh.draw(&view, 1, 0, nullptr);

    ASSERT_EQ(d3d_draw_count(), 1u);
    const plat::DrawRecord* draw = d3d_draw(0);
    // The matrix is a mix: the canvas supplies `_22` and `_33`, while `_11` is 1 and the depth
    // offset `_43` is 0.
    EXPECT_EQ(draw->projection._11, 1.0f);
    EXPECT_EQ(draw->projection._22, canvas_projection._22);
    EXPECT_EQ(draw->projection._33, canvas_projection._33);
    EXPECT_EQ(draw->projection._43, 0.0f);
    EXPECT_EQ(draw->view._33, canvas_view._33);
    EXPECT_EQ(draw->view._22, 1.0f);
    EXPECT_EQ(draw->render_states[D3DRS_ZENABLE], 1u);
    EXPECT_EQ(draw->render_states[D3DRS_ZWRITEENABLE], 1u);
    // After the draw the cached matrices are the canvas's again, byte for byte, so what is drawn
    // next on the canvas is not placed by the billboard's.
    EXPECT_EQ(std::memcmp(&sys3d.projection_matrix, &canvas_projection, sizeof(D3DMATRIX)), 0);
    EXPECT_EQ(std::memcmp(&sys3d.view_matrix, &canvas_view, sizeof(D3DMATRIX)), 0);

    // A view that draws billboards itself keeps its own transforms.
    view.billboard_flag = 1;
    plat::d3d_reset_log();
    mesh.draw(&view, 1, 0, nullptr);
    // One transform call leaves no room for swapping projection and view and putting them back.
    EXPECT_EQ(d3d_call_count(D3DCall::SetTransform), 1u);
    mesh.free();
    canvas.View::free();
}

// ---------------------------------------------------------------------------
// The variants

TEST_F(PlaneDrawTest, DrawMaterialDrawsOnlyThatMaterialsRun) {
    Plane mesh;
    build_mesh(mesh, {0, 0, 0, 0, 1, 1, 1, 1, 1}, 2);
    mesh.materials[1].diffuse.color_bgra_from_argb(0xFF770000u);
    mesh.sort_triangles_by_material(1);
    // The table holds running triangle totals and not counts: material 0 ends at 4, material 1 at
    // 4 + 5 = 9.
    ASSERT_EQ(mesh.material_ends[0], 4);
    ASSERT_EQ(mesh.material_ends[1], 9);

    mesh.draw_material(&view, 1, 1, nullptr, 1);
    ASSERT_EQ(d3d_draw_count(), 1u);
    // The run starts at triangle 4, and with three indices each that is index 12.
    EXPECT_EQ(d3d_draw(0)->start_index, 12u);
    EXPECT_EQ(d3d_draw(0)->primitive_count, 5u);
    EXPECT_NEAR(diffuse_red(d3d_draw(0)), 0x77 / 255.0f, 1e-6);

    // A material without triangles at the start of the table draws nothing.
    mesh.material_ends[0] = 0;
    plat::d3d_reset_log();
    mesh.draw_material(&view, 1, 0, nullptr, 1);
    EXPECT_EQ(d3d_draw_count(), 0u);
    mesh.free();
}

TEST_F(PlaneDrawTest, DrawMaterialSetsTheWorldOnlyForTheFirstDraw) {
    Plane mesh;
    build_mesh(mesh, {0, 1}, 2);
    mesh.sort_triangles_by_material(1);
    // A material from outside the mesh, passed in to take the place of the mesh's own for these
    // draws.
    Material instance;
    instance.init();
    instance.diffuse.color_bgra_from_argb(0xFF220000u);

    mesh.draw_material(&view, 1, 0, &instance, 1);
    EXPECT_GE(d3d_call_count(D3DCall::SetTransform), 1u);
    plat::d3d_reset_log();
    // The last argument is 0, so the world set by the first call stays in force. A caller drawing
    // several runs of a mesh has to pass 1 for the first.
    mesh.draw_material(&view, 1, 1, &instance, 0);
    EXPECT_EQ(d3d_call_count(D3DCall::SetTransform), 0u);
    ASSERT_EQ(d3d_draw_count(), 1u);
    EXPECT_EQ(d3d_draw(0)->start_index, 3u);
    // The red is the instance's 0x22 and not that of the mesh's material 1.
    EXPECT_NEAR(diffuse_red(d3d_draw(0)), 0x22 / 255.0f, 1e-6);
    // The mesh does not own this material, so mesh.free() will not let go of its textures.
    instance.release_textures();
    mesh.free();
}

TEST_F(PlaneDrawTest, SameStateAndRedrawsSetNoMaterialOfTheirOwn) {
    Plane mesh;
    build_mesh(mesh, {0, 0, 1}, 2);
    mesh.sort_triangles_by_material(1);
    mesh.flags_b = Plane::FLAG_B_GLOW;
    // The full draw has to come first: the calls below bind no vertex stream, so they rely on the
    // buffers and state it leaves on the device.
    mesh.draw(&view, 1, 0, nullptr);
    const i32 glow_after_full_draw = view.glow_mesh_count;
    plat::d3d_reset_log();

    mesh.draw_material_same_state(&view, 1, 1, 0);
    ASSERT_EQ(d3d_draw_count(), 1u);
    EXPECT_EQ(d3d_draw(0)->start_index, 6u);
    EXPECT_EQ(d3d_draw(0)->primitive_count, 1u);
    EXPECT_EQ(d3d_call_count(D3DCall::SetMaterial), 0u);
    EXPECT_EQ(d3d_call_count(D3DCall::SetStreamSource), 0u);
    // This variant counts the mesh as glowing again. The two redraws further down do not, as the
    // last check shows.
    EXPECT_EQ(view.glow_mesh_count, glow_after_full_draw + 1);

    plat::d3d_reset_log();
    mesh.redraw(&view, 1, 0);
    mesh.redraw_material(&view, 1, 0, nullptr, 0);
    ASSERT_EQ(d3d_draw_count(), 2u);
    // redraw sends all three triangles in one draw, although they belong to two materials.
    EXPECT_EQ(d3d_draw(0)->primitive_count, 3u);
    EXPECT_EQ(d3d_draw(1)->start_index, 0u);
    EXPECT_EQ(d3d_draw(1)->primitive_count, 2u);
    // redraw sets no material; redraw_material only its D3DMATERIAL9.
    EXPECT_EQ(d3d_call_count(D3DCall::SetMaterial), 1u);
    EXPECT_EQ(view.glow_mesh_count, glow_after_full_draw + 1);
    mesh.free();
}

// One past the last material names no run, even where triangles of an
// unknown material follow the last run: nothing is drawn and the end table
// is not read beyond its last entry.
TEST_F(PlaneDrawTest, SameStateDrawOfAMaterialPastTheLastDrawsNothing) {
    Plane mesh;
    // Triangle 2 names material 2, which the mesh does not have, so one triangle is left over
    // behind the last known run.
    build_mesh(mesh, {0, 1, 2}, 2);
    mesh.sort_triangles_by_material(1);
    mesh.draw(&view, 1, 0, nullptr);
    plat::d3d_reset_log();
    mesh.draw_material_same_state(&view, 1, 2, 0);
    EXPECT_EQ(d3d_draw_count(), 0u);
    mesh.free();
}

TEST_F(PlaneDrawTest, DrawFilteredDrawsTheRunsWhoseStageModePasses) {
    // Filters 12 and 0x10000 each match the material with that stage mode. 0 and 0x3000001 let all
    // three runs through, and 5 matches none.
    struct Case {
        u32 filter;
        std::vector<u32> starts;
    };
    const Case cases[] = {
        {12, {3}}, {0x10000, {6}}, {0, {0, 3, 6}}, {0x3000001, {0, 3, 6}}, {5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.filter);
        Plane mesh;
        build_mesh(mesh, {0, 1, 2}, 3);
        mesh.materials[0].stage_mode = 1;
        mesh.materials[1].stage_mode = 12;
        mesh.materials[2].stage_mode = 0x10000;
        mesh.flags_b = Plane::FLAG_B_GLOW;
        mesh.sort_triangles_by_material(1);
        plat::d3d_reset_log();
        view.glow_mesh_count = 0;

        mesh.draw_filtered(&view, 1, static_cast<i32>(c.filter), 0);

        ASSERT_EQ(d3d_draw_count(), c.starts.size());
        for (size_t i = 0; i < c.starts.size(); ++i) EXPECT_EQ(d3d_draw(unsigned(i))->start_index, c.starts[i]);
        // The glow flag is set, yet a filtered draw does not count the mesh in the view.
        EXPECT_EQ(view.glow_mesh_count, 0);
        if (c.starts.empty()) {
            // The check for a matching material comes before the upload, so a skipped mesh does
            // not even get a buffer.
            EXPECT_EQ(d3d_call_count(D3DCall::CreateVertexBuffer), 0u)
                << "a mesh no material of which passes is skipped";
        }
        mesh.free();
    }
}

TEST_F(PlaneDrawTest, ReflectionProjectionHoldsForItsRunOnly) {
    // Run 0's stage mode 12 gives stages 0 to 3 their own coordinate index
    // back when the next commit replaces it, which undoes the reflection's
    // index on stage 1: Plane::draw sets it again after the commit, the
    // filtered and per-material paths keep what the commit left.
    game_config.reflection_level = 2;
    // One entry for each way of drawing the two runs in order. The lambdas capture nothing, so
    // they convert to plain function pointers.
    struct Case {
        const char* path;
        void (*draw_both_runs)(Plane* mesh, View* view);
        u32 index_at_draw;
    };
    const Case cases[] = {
        {"draw", [](Plane* mesh, View* v) { mesh->draw(v, 1, 0, nullptr); }, 1 | D3DTSS_TCI_CAMERASPACEPOSITION},
        {"draw_filtered", [](Plane* mesh, View* v) { mesh->draw_filtered(v, 1, 0x3000001, 0); }, 1},
        {"draw_material",
         [](Plane* mesh, View* v) {
             mesh->draw_material(v, 1, 0, nullptr, 1);
             mesh->draw_material(v, 1, 1, nullptr, 0);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Plane mesh;
        build_mesh(mesh, {0, 1}, 2);
        mesh.materials[0].stage_mode = 12;
        mesh.materials[1].reflection_amount = 0.5f;
        mesh.reflection_stages[1] = 1;
        // An offset that no other matrix here has, so finding 0.25 on stage 1 shows that material
        // 1's matrix was the one sent.
        mesh.material_matrices[1]._41 = 0.25f;
        mesh.sort_triangles_by_material(1);

        c.draw_both_runs(&mesh, &view);

        ASSERT_GE(d3d_draw_count(), 2u);
        // Counted from the end of the log: the last two draws are the plain run and then the
        // reflecting one.
        const plat::DrawRecord* plain = d3d_draw(d3d_draw_count() - 2);
        const plat::DrawRecord* reflecting = d3d_draw(d3d_draw_count() - 1);
        EXPECT_EQ(plain->stage_states[1][D3DTSS_TEXCOORDINDEX], 1u);
        // The plain run comes first and must not see the reflection matrix of the run after it.
        EXPECT_EQ(plain->texture_transforms[1]._41, 0.0f);
        EXPECT_EQ(reflecting->texture_transforms[1]._41, 0.25f);
        EXPECT_EQ(reflecting->stage_states[1][D3DTSS_TEXTURETRANSFORMFLAGS],
                  static_cast<DWORD>(D3DTTFF_COUNT4 | D3DTTFF_PROJECTED));
        EXPECT_EQ(reflecting->stage_states[1][D3DTSS_TEXCOORDINDEX], c.index_at_draw);

        // Undone after the run.
        D3DMATRIX after;
        // Asks the device itself, since the cached values checked next could be right while the
        // device still had the old matrix.
        sys3d.device->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + 1), &after);
        EXPECT_EQ(after._41, 0.0f);
        EXPECT_EQ(sys3d.stage_states[1][SS_texcoordindex], 1u);
        EXPECT_EQ(sys3d.texture_transform_requests[1], 0u);
        mesh.free();
        // Cleared for the next path, so its last two draws are its own.
        plat::d3d_reset_log();
    }
}
