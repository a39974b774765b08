// Reflections and stencil shadow volumes on the GL device. A reflective
// floor under a red box: the reflection pre-pass renders the box mirrored
// into the floor's reflection texture and the floor shows it where the
// mirror image of the box lies. A floating square's shadow volume, counted
// into the stencil buffer and darkened, darkens the ground exactly below the
// square. With VANTRELLO_IMAGE_DIR set both pictures are written there.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "engine/base/mem.h"
#include "engine/device/surface.h"
#include "engine/device/texture.h"
#include "engine/device/vertex_format.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/model_gl/scene_gl_fixture.h"

namespace {

class SceneMirrorGlTest : public scene_gl::SceneGlTest {};

TEST_F(SceneMirrorGlTest, AReflectiveFloorShowsTheMirroredBox) {
    if (IsSkipped()) return;
    // The box: four sides and a top, red, floating 20 to 60 above the floor.
    const float lo = 20, hi = 60, h = 20;
    Plane* box = quads(box_faces(h, lo, hi), ColorBGRA{0, 0, 230, 255});
    // Reflection views draw the meshes whose detail reaches the mirror's thresholds.
    box->detail_levels[0] = 1;
    group_of(box, {{-h, -h, lo}, {h, h, hi}});

    TextureRenderTarget* target = texture_manager.create_render_target();
    ASSERT_EQ(target->create(256, 256, 1, 0), 1);
    Plane* floor = quads({square(300, 0)}, ColorBGRA{255, 255, 255, 255});
    floor->materials[0].reflection_amount = 1.0f;
    floor->materials[0].set_texture(0, target);
    texture_manager.release(target);
    floor->reflection_thresholds[0] = 1;
    SceneGroup* floor_group = group_of(floor, {{-300, -300, -1}, {300, 300, 1}});
    floor->set_reflector_group(floor_group);
    floor->register_reflector();
    scene.build_index();

    sys3d.create_depth_surface(256, 256);
    game_config.reflection_level = 2;
    view.set_reflections(1);
    view.render(0);
    const std::vector<u32> image = read_back_buffer(kWidth, kHeight, "reflective_floor");
    sys3d.release_depth_surface();

    const scene_gl::Rgb real = at(image, {0, 0, 40});
    EXPECT_GT(real.r, 150);
    EXPECT_LT(real.g, 40);
    // The mirror image of the box's middle, seen on the floor, is the box's red.
    const scene_gl::Rgb mirrored = at(image, {0, 0, -40});
    EXPECT_GT(mirrored.r, 120) << "the floor shows the mirrored box";
    EXPECT_LT(mirrored.g, 40);
    EXPECT_LT(mirrored.b, 40);
    // Elsewhere the floor shows the reflection's black background.
    const scene_gl::Rgb empty = at(image, {200, -200, 0});
    EXPECT_LT(empty.r, 40);
    EXPECT_LT(empty.g, 40);
}

TEST_F(SceneMirrorGlTest, AShadowVolumeDarkensExactlyTheShadowedGround) {
    if (IsSkipped()) return;
    const float ground_half = 300;
    Plane* ground = quads({square(ground_half, 0)}, ColorBGRA{200, 200, 200, 255});
    group_of(ground, {{-ground_half, -ground_half, -1}, {ground_half, ground_half, 1}});
    scene.build_index();
    view.render(0);

    // A square floating 50 above the ground, lit straight down: its shadow
    // is the square of the same size on the ground.
    const float half = 60;
    Plane* caster = quads({square(half, 50)}, ColorBGRA{0, 0, 0, 255});
    caster->baked = 1;
    SceneLight sun{};
    sun.clear();
    sun.set_kind(SceneLight::KIND_DIRECTIONAL);
    TransformNode node;
    D3DMATRIX down{};
    down._11 = down._22 = down._44 = 1;
    down._33 = -1;
    node.set_local(&down);
    sun.node = &node;
    void* vertices = nullptr;
    u16* indices = nullptr;
    i32 vertex_count = 0, triangle_count = 0;
    u8 flag = 0;
    D3DMATRIX world;
    caster->build_shadow_volume(&sun, &vertices, &vertex_count, &indices, &triangle_count, &flag, &world, 0);
    sun.node = nullptr;
    ASSERT_EQ(triangle_count, 2 + 8);

    // Count the volume into the stencil (front faces up, back faces down),
    // then darken where the count is not 0.
    IDirect3DDevice9* device = sys3d.device;
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    device->SetFVF(vertex_format_info(1)->fvf);
    const struct {
        DWORD cull;
        DWORD op;
    } passes[] = {{D3DCULL_CCW, D3DSTENCILOP_INCR}, {D3DCULL_CW, D3DSTENCILOP_DECR}};
    for (const auto& p : passes) {
        device->SetRenderState(D3DRS_CULLMODE, p.cull);
        device->SetRenderState(D3DRS_STENCILPASS, p.op);
        sys3d.append_vertices(1, vertices, u32(vertex_count));
        sys3d.append_indices(indices, u32(3 * triangle_count), 0);
        device->SetFVF(vertex_format_info(1)->fvf);
        sys3d.draw_indexed(4, 0, u32(triangle_count));
    }
    // Half-dark black over the whole ground where the stencil is marked.
    scene_test::Vertex1 shade[4];
    const auto corners = square(ground_half, 0);
    for (i32 k = 0; k < 4; ++k) shade[k] = {corners[k].x, corners[k].y, 0, 0, 0, 1, 0x80000000u, 0, 0};
    const u16 shade_indices[6] = {0, 1, 2, 0, 2, 3};
    const D3DMATRIX identity = {{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
    device->SetRenderState(D3DRS_STENCILREF, 0);
    device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    sys3d.append_vertices(1, shade, 4);
    sys3d.append_indices(shade_indices, 6, 0);
    device->SetFVF(vertex_format_info(1)->fvf);
    sys3d.draw_indexed(4, 0, 2);
    device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    device->EndScene();
    sys3d.mark_render_states_stale();
    sys3d.mark_stage_states_stale(0);
    const std::vector<u32> image = read_back_buffer(kWidth, kHeight, "shadow_volume");
    caster->free();
    mem_delete(caster);

    const scene_gl::Rgb lit = at(image, {200, 200, 0});
    ASSERT_GT(lit.r, 150) << "the ground outside the shadow keeps its colour";
    // Just inside and just outside each edge of the shadow square.
    const float in = half - 4, out = half + 4;
    const D3DVECTOR inside[] = {{0, 0, 0}, {in, 0, 0}, {-in, 0, 0}, {0, in, 0}, {0, -in, 0}, {in, in, 0}};
    const D3DVECTOR outside[] = {{out, 0, 0}, {-out, 0, 0}, {0, out, 0}, {0, -out, 0}, {out, out, 0}};
    for (const D3DVECTOR& p : inside) {
        const scene_gl::Rgb c = at(image, p);
        EXPECT_NEAR(c.r, lit.r / 2, 6) << "shadowed at " << p.x << ", " << p.y;
    }
    for (const D3DVECTOR& p : outside) {
        const scene_gl::Rgb c = at(image, p);
        EXPECT_NEAR(c.r, lit.r, 3) << "lit at " << p.x << ", " << p.y;
    }
}

}  // namespace
