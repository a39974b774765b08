// The shadow-map setup on the headless device: the mode and map size the
// device's shader versions and formats give, the textures each mode makes
// and the ramp of the 8-bit mode; and the effect holder's load. Nothing in
// the game calls either; these tests are their only users.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/base/async_file.h"
#include "engine/device/shadow_map_setup.h"
#include "engine/device/texture.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "platform/d3dx9effect.h"
#include "tests/engine/device/texture_fixture.h"

namespace {

constexpr DWORD kShaderCaps = 2;
constexpr unsigned kDepthTextureCandidates = 9;
constexpr unsigned kHighPrecisionCandidates = 2;

class ShadowMapSetupTest : public texture_test::DeviceTest {
protected:
    // Starts the device again on the shader set with the given versions;
    // the next `refused` format checks of the setup are refused.
    void start(DWORD ps_version, DWORD vs_version, unsigned refused) {
        sys3d.shutdown();
        D3DCAPS9 caps = plat::d3d_caps_of_version(kShaderCaps);
        caps.PixelShaderVersion = ps_version;
        caps.VertexShaderVersion = vs_version;
        plat::d3d_set_caps(caps);
        ASSERT_TRUE(sys3d.init());
        texture_directory.init();
        texture_manager.init();
        started = true;
        if (refused) plat::d3d_inject_failure(plat::D3DCall::D3D_CheckDeviceFormat, D3DERR_NOTAVAILABLE, 0, refused);
    }
    void TearDown() override {
        shadow_map_setup.release();
        if (started) {
            texture_manager.deinit();
            texture_directory.deinit();
            async_file_loader.stop();
        }
        DeviceTest::TearDown();
    }

    static D3DFORMAT format_of(TextureBase* t) {
        D3DSURFACE_DESC desc{};
        static_cast<IDirect3DTexture9*>(t->device_texture)->GetLevelDesc(0, &desc);
        return desc.Format;
    }

    bool started = false;
};

TEST_F(ShadowMapSetupTest, ModeAndSizeFollowTheShaderVersionsAndFormats) {
    const struct {
        const char* what;
        DWORD ps, vs;
        unsigned refused;
        i32 mode, size;
        D3DFORMAT colour, depth;  // the own textures' formats, UNKNOWN for none
    } cases[] = {
        {"ps 2.0, D32 refused, D24S8 depth textures", D3DPS_VERSION(2, 0), D3DVS_VERSION(2, 0), 1,
         SHADOW_MAP_DEPTH_TEXTURE, 1536, D3DFMT_UNKNOWN, D3DFMT_D24S8},
        {"ps 3.0", D3DPS_VERSION(3, 0), D3DVS_VERSION(3, 0), 0, SHADOW_MAP_DEPTH_TEXTURE, 2048, D3DFMT_UNKNOWN,
         D3DFMT_D32},
        {"ps 1.4 without depth textures, G16R16 targets", D3DPS_VERSION(1, 4), D3DVS_VERSION(1, 1),
         kDepthTextureCandidates, SHADOW_MAP_HIGH_PRECISION, 1024, D3DFMT_G16R16, D3DFMT_UNKNOWN},
        {"ps 1.4 with 8-bit targets only", D3DPS_VERSION(1, 4), D3DVS_VERSION(1, 1),
         kDepthTextureCandidates + kHighPrecisionCandidates, SHADOW_MAP_COLOUR_RAMP, 1024, D3DFMT_A8R8G8B8,
         D3DFMT_UNKNOWN},
        {"ps 1.3 without depth textures", D3DPS_VERSION(1, 3), D3DVS_VERSION(1, 1), kDepthTextureCandidates,
         SHADOW_MAP_NONE, 1024, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN},
        {"ps 1.0", D3DPS_VERSION(1, 0), D3DVS_VERSION(1, 1), 0, SHADOW_MAP_NONE, 0, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.ps, c.vs, c.refused);
        shadow_map_setup.setup();
        EXPECT_EQ(shadow_map_setup.mode, c.mode);
        EXPECT_EQ(shadow_map_setup.size, c.size);
        if (c.colour == D3DFMT_UNKNOWN) {
            EXPECT_EQ(shadow_map_setup.colour_target, nullptr);
        } else {
            ASSERT_NE(shadow_map_setup.colour_target, nullptr);
            EXPECT_EQ(format_of(shadow_map_setup.colour_target), c.colour);
            EXPECT_EQ(shadow_map_setup.colour_target->width, c.size);
            EXPECT_EQ(shadow_map_setup.shadow_texture, shadow_map_setup.colour_target);
            // The device's own depth surface serves, at least as large as the map.
            ASSERT_NE(sys3d.extra_depth_surface, nullptr);
            EXPECT_GE(sys3d.extra_depth_width, u32(c.size));
        }
        if (c.depth == D3DFMT_UNKNOWN) {
            EXPECT_EQ(shadow_map_setup.depth_texture, nullptr);
        } else {
            ASSERT_NE(shadow_map_setup.depth_texture, nullptr);
            EXPECT_EQ(format_of(shadow_map_setup.depth_texture), c.depth);
            EXPECT_EQ(shadow_map_setup.shadow_texture, shadow_map_setup.depth_texture);
            // The device layer's render texture is the colour target, at the map's size.
            ASSERT_NE(sys3d.render_texture, nullptr);
            EXPECT_EQ(sys3d.render_texture_width, u32(c.size));
        }
        if (c.mode == SHADOW_MAP_NONE) {
            EXPECT_EQ(shadow_map_setup.shadow_texture, nullptr);
        }
        if (c.mode != SHADOW_MAP_NONE) {
            // The surfaces a map is drawn into come with a reference each.
            IDirect3DSurface9* colour = shadow_map_setup.colour_surface();
            IDirect3DSurface9* depth = shadow_map_setup.depth_surface();
            EXPECT_NE(colour, nullptr);
            EXPECT_NE(depth, nullptr);
            if (colour) colour->Release();
            if (depth) depth->Release();
        }
        // A release gives everything back; the texture references the
        // manager held for the setup are gone with it.
        shadow_map_setup.release();
        EXPECT_EQ(shadow_map_setup.mode, SHADOW_MAP_NONE);
        EXPECT_EQ(shadow_map_setup.shadow_texture, nullptr);
        texture_manager.deinit();
        texture_directory.deinit();
        started = false;
        sys3d.release_render_texture();
        sys3d.release_depth_surface();
        plat::d3d_inject_failure(plat::D3DCall::D3D_CheckDeviceFormat, D3DERR_NOTAVAILABLE, 0, 0);
    }
}

TEST_F(ShadowMapSetupTest, TheRampHoldsEachTexelsFractionInRedAndGreen) {
    start(D3DPS_VERSION(1, 4), D3DVS_VERSION(1, 1), kDepthTextureCandidates + kHighPrecisionCandidates);
    shadow_map_setup.setup();
    ASSERT_EQ(shadow_map_setup.mode, SHADOW_MAP_COLOUR_RAMP);
    TextureBase* ramp = shadow_map_setup.ramp_texture;
    ASSERT_NE(ramp, nullptr);
    // The headless device allows an aspect ratio of 4096: 12 bits.
    ASSERT_EQ(ramp->width, 4096);
    EXPECT_EQ(ramp->height, 1);
    auto* texture = static_cast<IDirect3DTexture9*>(ramp->device_texture);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* texels = static_cast<const u32*>(locked.pBits);
    // Texel i is i / 4096 as a 16-bit fraction: red its high byte, green its low.
    const struct {
        i32 i;
        u32 argb;
    } expected[] = {{0, 0xFF000000}, {1, 0xFF001000}, {17, 0xFF011000}, {2048, 0xFF800000}, {4095, 0xFFFFF000}};
    for (const auto& e : expected) EXPECT_EQ(texels[e.i], e.argb) << "texel " << e.i;
    texture->UnlockRect(0);
}

TEST_F(ShadowMapSetupTest, TheEffectHolderLoadsItsOneFileOnlyWithADeviceAndAName) {
    EffectHolder holder;
    EXPECT_EQ(holder.load("anything"), 0) << "no device yet";
    holder.set_device(sys3d.device);
    EXPECT_EQ(holder.load(""), 0);
    EXPECT_EQ(holder.load(nullptr), 0);
    EXPECT_EQ(holder.effect, nullptr);

    // Without its file the load gives the library's failure, negative.
    const i32 missing = holder.load("BasicHLSL");
    EXPECT_LT(missing, 0);
    EXPECT_EQ(missing, i32(D3DXERR_INVALIDDATA));
    EXPECT_EQ(holder.effect, nullptr);

    // The holder reads its one file whatever the name says.
    std::filesystem::create_directories("d:");
    std::ofstream("d:/BasicHLSL.fx") << "technique t { }";
    EXPECT_EQ(holder.load("some other name"), 1);
    ASSERT_NE(holder.effect, nullptr);
    EXPECT_STREQ(holder.effect->source_text(), "technique t { }");
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(holder.effect->GetDevice(&device), D3D_OK);
    EXPECT_EQ(device, sys3d.device);
    device->Release();

    holder.release();
    EXPECT_EQ(holder.effect, nullptr);
    EXPECT_EQ(holder.device, nullptr);
}

}  // namespace
