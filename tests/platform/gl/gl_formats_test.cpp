// Every texture format the layer reports, sampled through the GL backend
// and compared with what Direct3D 9 reads from the same bytes.
#include <cstdlib>

#include "gl_fixture.h"

namespace {

// Uses a back buffer with real alpha, since an X8 target would read 0xFF there and hide what the
// texture returned.
class GlFormatTest : public gl_test::GlTest {
protected:
    GlFormatTest() : GlTest(D3DFMT_A8R8G8B8) {}
};

struct FormatCase {
    const char* name;
    D3DFORMAT format;
    UINT size;                // square edge: 1, or 4 for block formats
    // Bytes are in memory order, lowest first: {0x10, 0x20, 0x30, 0x40} is the little-endian word
    // 0x40302010.
    std::vector<BYTE> bytes;  // one texel, or one 4x4 block
    DWORD expected;           // A8R8G8B8
};

// Compares the four bytes separately, alpha included, so a difference in one channel cannot carry
// into the next. The casts to int keep the subtraction from wrapping.
bool channels_near(DWORD a, DWORD b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

TEST_F(GlFormatTest, EveryTextureFormatSamplesAsDirect3DReadsIt) {
    // Half floats: 1.0 = 0x3C00, 0.5 = 0x3800. Missing channels read 1;
    // luminance fills red, green and blue; A8 has black colour.
    const FormatCase cases[] = {
        {"A8R8G8B8", D3DFMT_A8R8G8B8, 1, {0x10, 0x20, 0x30, 0x40}, 0x40302010},
        {"X8R8G8B8", D3DFMT_X8R8G8B8, 1, {0x10, 0x20, 0x30, 0x00}, 0xFF302010},
        {"R5G6B5", D3DFMT_R5G6B5, 1, {0x1F, 0xF8}, 0xFFFF00FF},
        {"X1R5G5B5", D3DFMT_X1R5G5B5, 1, {0x00, 0x7C}, 0xFFFF0000},
        {"A1R5G5B5", D3DFMT_A1R5G5B5, 1, {0xE0, 0x03}, 0x0000FF00},
        {"A4R4G4B4", D3DFMT_A4R4G4B4, 1, {0x0F, 0x8F}, 0x88FF00FF},
        {"A8", D3DFMT_A8, 1, {0x80}, 0x80000000},
        {"L8", D3DFMT_L8, 1, {0x60}, 0xFF606060},
        {"A8L8", D3DFMT_A8L8, 1, {0x60, 0x80}, 0x80606060},
        {"L16", D3DFMT_L16, 1, {0xFF, 0xFF}, 0xFFFFFFFF},
        {"G16R16", D3DFMT_G16R16, 1, {0xFF, 0xFF, 0x00, 0x00}, 0xFFFF00FF},
        {"A2R10G10B10", D3DFMT_A2R10G10B10, 1, {0x00, 0x00, 0xF0, 0xFF}, 0xFFFF0000},
        {"R16F", D3DFMT_R16F, 1, {0x00, 0x38}, 0xFF80FFFF},
        {"G16R16F", D3DFMT_G16R16F, 1, {0x00, 0x3C, 0x00, 0x00}, 0xFFFF00FF},
        {"A16B16G16R16F", D3DFMT_A16B16G16R16F, 1, {0x00, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x38}, 0x8000FF00},
        {"R32F", D3DFMT_R32F, 1, {0x00, 0x00, 0x80, 0x3E}, 0xFF40FFFF},
        {"G32R32F", D3DFMT_G32R32F, 1, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F}, 0xFF00FFFF},
        {"A32B32G32R32F",
         D3DFMT_A32B32G32R32F,
         1,
         {0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F},
         0x80FF00FF},
        // Colour 0 red, colour 1 blue, every index 0.
        {"DXT1", D3DFMT_DXT1, 4, {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0}, 0xFFFF0000},
        // Explicit 4-bit alpha 8 everywhere.
        {"DXT3",
         D3DFMT_DXT3,
         4,
         {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0},
         0x88FF0000},
        // Interpolated alpha: endpoint 0 (0x80) at every index.
        {"DXT5", D3DFMT_DXT5, 4, {0x80, 0x00, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0}, 0x80FF0000},
    };
    // The stage and sampler state is the same for every format, so it is set once. Only the
    // texture changes in the loop.
    select_texture();
    for (const FormatCase& c : cases) {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(c.size, c.size, 1, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK)
            << c.name;
        D3DLOCKED_RECT locked = {};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK) << c.name;
        // One copy without regard to Pitch is enough, because each case has a single row: one
        // texel, or one 4x4 block.
        std::memcpy(locked.pBits, c.bytes.data(), c.bytes.size());
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
        textured_quad();
        // Each texture has one colour throughout, block formats included, since all their indices
        // select the same entry. Any pixel would do.
        const DWORD got = pixel(3, 3);
        // One step of tolerance covers values with no exact byte: 0.5 * 255 = 127.5 may come back
        // as 127 or 128. For R16F that is the 0x80 in 0xFF80FFFF, where the missing green and blue
        // read 1.
        EXPECT_TRUE(channels_near(got, c.expected, 1))
            << c.name << ": got " << std::hex << got << ", Direct3D reads " << c.expected;
        ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
        texture->Release();
    }
}

// Works in two passes: it draws into an A8 texture as render target, then samples that texture
// onto the back buffer, where the stored alpha can be read.
TEST_F(GlFormatTest, A8TargetKeepsTheAlphaResult) {
    IDirect3DTexture9* mask = nullptr;
    ASSERT_EQ(device->CreateTexture(gl_test::W, gl_test::H, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8, D3DPOOL_DEFAULT, &mask,
                                    nullptr),
              D3D_OK);
    IDirect3DSurface9* mask_surface = nullptr;
    ASSERT_EQ(mask->GetSurfaceLevel(0, &mask_surface), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    // Keeps the original target so that it can be bound again for the second pass. The call adds a
    // reference, released at the end.
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);

    // Into the mask: vertex alpha 0x60, colour that must not leak in.
    ASSERT_EQ(device->SetRenderTarget(0, mask_surface), D3D_OK);
    // The clear colour is white with alpha 0, so the mask must start at 0. A backend that stored a
    // colour channel instead of alpha would leave 0xFF.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FFFFFF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE), D3D_OK);
    // Covers columns 0-3 only. Columns 4-7 keep the cleared alpha and serve as the comparison.
    screen_quad(-0.5f, -0.5f, 3.5f, gl_test::H - 0.5f, 0x60FF8040);

    // Back on the back buffer, the mask's alpha shows as grey.
    ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, mask), D3D_OK);
    // An A8 texture samples as black, so its colour would show nothing. ALPHAREPLICATE copies
    // alpha into red, green and blue, turning 0x60 into 0x60606060.
    select_texture(D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
    textured_quad();
    EXPECT_TRUE(channels_near(pixel(1, 4), 0x60606060, 1)) << std::hex << pixel(1, 4);
    // The half that was not drawn must show the cleared 0 in all channels, alpha included.
    EXPECT_TRUE(channels_near(pixel(6, 4), 0x00000000, 1)) << std::hex << pixel(6, 4);

    // The mask is unbound before its references are dropped, so the device no longer holds it.
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    back->Release();
    mask_surface->Release();
    mask->Release();
}

}  // namespace
