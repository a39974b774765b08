// A material drawn through the material-state apply with the pixel shader
// the pool chooses, and the same material with the no-pixel-shader flag,
// which the fixed-function stage program draws: a lit, textured quad of
// stage mode 1 on a device whose user clip planes the pixel stage takes over
// (the pool's clip-plane shader), untinted and tinted. The two pictures
// agree pixel for pixel within kTolerance per channel, the rounding of two
// float paths. Pictures: device_gl_material_{shader,fixed}_*.bmp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/device/pixel_shader_pool.h"
#include "platform/d3dx9.h"
#include "tests/engine/device_gl/back_buffer_image.h"
#include "tests/engine/device_gl/gl_device_fixture.h"
#include "tests/support/sample_source.h"
#include "tools/datagen/pso_writer.h"

// Named: the test sources of this folder are compiled together.
namespace pixel_shader_material_gl {

constexpr int kTolerance = 2;
constexpr u32 kNoPixelShader = 0x10000;
constexpr u32 kTint = 0x80;
constexpr u32 kLayerStageMode = 1;
constexpr u32 kOpaqueLitBlend = 0;
constexpr u32 kCullNone = 0x2;
constexpr u8 kLitVertexKind = 1;

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR colour;
    float u, v;
};

class PixelShaderMaterialGlTest : public GlDeviceTest {
protected:
    void prepare_files() override {
        datagen::sample_shaders(shader_source_dir(), tmp.path());
        // A device whose user clip planes the pixel stage takes over: every
        // draw with a clip plane on gets the pool's clip-plane shader.
        D3DCAPS9 caps = plat::d3d_caps_of_version(plat::D3D_CAPS_VERSION_SHADERS);
        caps.MaxUserClipPlanes = 0;
        plat::d3d_set_caps(caps);
    }

    void make_texture() {
        ASSERT_EQ(D3DXCreateTexture(sys3d.device, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        const u32 texels[2][2] = {{0xFFF0E0D0, 0xFF40A0FF}, {0xFFFF8040, 0xFF80FF80}};
        for (int y = 0; y < 2; ++y) std::memcpy(static_cast<u8*>(locked.pBits) + y * locked.Pitch, texels[y], 8);
        texture->UnlockRect(0);
    }

    // The camera, light, material and clip plane both pictures share.
    void set_scene() {
        IDirect3DDevice9* d = sys3d.device;
        look_at_origin();
        D3DMATERIAL9 material{};
        material.Diffuse = {0.9f, 0.8f, 1.0f, 1};
        material.Ambient = {1, 1, 1, 1};
        d->SetMaterial(&material);
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {0.8f, 0.75f, 0.7f, 1};
        light.Direction = {0.3f, -0.4f, 1.0f};
        d->SetLight(0, &light);
        d->LightEnable(0, TRUE);
        d->SetRenderState(D3DRS_AMBIENT, 0xFF303030);
        d->SetTexture(0, texture);
        sys3d.bound_texture[0] = texture;
        // A plane every point lies in front of: it clips nothing, but it is on.
        const float keep_all[4] = {0, 0, 0, 1};
        d->SetClipPlane(0, keep_all);
        sys3d.set_clipplaneenable(1);
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    }

    // The quad through the material-state apply with the given flags.
    void draw_material(u32 flags, u32 tint) {
        sys3d.set_vertex_kind(kLitVertexKind);
        sys3d.set_blend_mode(kOpaqueLitBlend);
        sys3d.set_stage_mode(kLayerStageMode);
        sys3d.select_filter_preset(0);
        sys3d.set_raster_word(kCullNone);
        sys3d.set_tint_color(tint);
        sys3d.set_effect_flags(flags);
        sys3d.apply_material_state();
        // The sheet tilted a little, so that the light shades it unevenly.
        const LitVertex v[4] = {{-1.2f, 1.0f, 0.3f, 0, 0.2f, -1, 0xFFFFFFFF, 0, 0},
                                {1.2f, 1.0f, -0.3f, 0, 0.2f, -1, 0xFFFFFFFF, 2, 0},
                                {-1.2f, -1.0f, 0.3f, 0, -0.2f, -1, 0xFFFFFFFF, 0, 2},
                                {1.2f, -1.0f, -0.3f, 0, -0.2f, -1, 0xFFFFFFFF, 2, 2}};
        const u16 indices[6] = {0, 1, 2, 2, 1, 3};
        ASSERT_EQ(sys3d.device->BeginScene(), D3D_OK);
        sys3d.append_vertices(kLitVertexKind, v, 4);
        sys3d.append_indices(indices, 6, 0);
        sys3d.draw_indexed(4, 0, 2);
        sys3d.device->EndScene();
    }

    IDirect3DTexture9* texture = nullptr;
};

TEST_F(PixelShaderMaterialGlTest, ThePoolsShaderDrawsAsTheFixedFunctionStages) {
    ASSERT_NE(sys3d.pixel_shader_pool, nullptr);
    make_texture();
    const struct {
        const char* name;
        u32 flags;
        u32 tint;
    } cases[] = {{"plain", 0, 0xFFFFFFFF}, {"tinted", kTint, 0xFF60C0F0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_scene();
        draw_material(c.flags, c.tint);
        ASSERT_NE(sys3d.current.pixel_shader_id, -1) << "the pool chose no shader";
        EXPECT_EQ(sys3d.pixel_shader_pool->entries[sys3d.current.pixel_shader_id]->group, PS_GROUP_CLIP);
        const std::vector<u32> shaded = read_back_buffer(width, height, std::string("material_shader_") + c.name);

        set_scene();
        draw_material(c.flags | kNoPixelShader, c.tint);
        ASSERT_EQ(sys3d.current.pixel_shader_id, -1);
        const std::vector<u32> fixed = read_back_buffer(width, height, std::string("material_fixed_") + c.name);

        int covered = 0, worst = 0;
        for (size_t i = 0; i < shaded.size(); ++i) {
            if ((fixed[i] & 0xFFFFFF) == 0) continue;
            ++covered;
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int((shaded[i] >> shift) & 0xFF) - int((fixed[i] >> shift) & 0xFF)));
        }
        EXPECT_GT(covered, width * height / 4) << "the quad should fill a good part of the picture";
        EXPECT_LE(worst, kTolerance);
    }
    sys3d.device->SetTexture(0, nullptr);
    sys3d.bound_texture[0] = nullptr;
    texture->Release();
}

}  // namespace pixel_shader_material_gl
