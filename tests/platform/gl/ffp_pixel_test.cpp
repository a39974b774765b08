// The fixed-function emulation against the Direct3D 9 formulas, on a tiny
// target read back after each draw: texture operations, alpha test, vertex
// fog and lighting of one vertex per light type. Skips without EGL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3d9_gl.h"
#include "platform/d3d9_headless.h"
#include "tests/platform/gl/gl_fixture.h"
#include "tests/support/byte_strings.h"

namespace {

using test_bytes::bits_of;

using gl_test::H;
using gl_test::W;

// Checks fixed-function rendering pixel by pixel: a test sets device state, clears the small
// target, draws a primitive and compares a pixel with the value computed from the same inputs in
// floating point. The device, the draw call and the pixel readback come from the base fixture, and
// FfpPixelTest adds quads, a symmetric triangle, small textures and a colour comparison with
// tolerance. Device state persists within a test, so the loops set just what differs between
// cases, and later steps build on earlier ones. The clear before a draw matters because an undrawn
// pixel keeps the clear colour.
struct Colour {
    float r, g, b, a;
};

// Splits 0xAARRGGBB into channels from 0 to 1. The shifts bind tighter than the masks, and alpha
// needs no mask because it is the top byte of an unsigned value.
Colour from_d3d(D3DCOLOR c) {
    return {static_cast<float>(c >> 16 & 0xFF) / 255.0f, static_cast<float>(c >> 8 & 0xFF) / 255.0f,
            static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
}

// Already transformed: x and y are target pixels, and the vertex skips matrices and lighting. The
// members follow the order that SPECULAR_SCREEN_FVF implies, and sizeof is used as the stride.
struct SpecularScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse;
    D3DCOLOR specular;
    float u, v;
};
constexpr DWORD SPECULAR_SCREEN_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// Goes through the transforms and, when it is enabled, lighting. The layout must match LIT_FVF.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR diffuse;
};
constexpr DWORD LIT_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

class FfpPixelTest : public gl_test::GlTest {
protected:
    // The shared device, without depth testing and culling: every case here
    // draws one primitive and reads its colour.
    void SetUp() override {
        gl_test::GlTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that method, so it has to
        // be tested here before the device is used.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    }

    // Runs before the base teardown because it still needs the device. Only stage 0 is unbound
    // here: a test that binds `texture` to another stage has to unbind it itself, or the count of
    // zero is missed.
    void TearDown() override {
        if (texture) {
            device->SetTexture(0, nullptr);
            EXPECT_EQ(texture->Release(), 0u);
        }
        gl_test::GlTest::TearDown();
    }

    DWORD centre() { return pixel_at(W / 2, H / 2); }

    DWORD pixel_at(UINT x, UINT y) { return pixel(x, y); }

    void clear(D3DCOLOR colour) { ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK); }

    // The whole target in one colour pair.
    void screen_quad(D3DCOLOR diffuse, D3DCOLOR specular = 0, float u = 0.5f, float v = 0.5f) {
        // Direct3D 9 puts pixel centres at whole coordinates, so the edges at -0.5 and W - 0.5
        // enclose whole pixels. The same `b` serves for y, which covers the target as long as it
        // is no taller than wide.
        const float a = -0.5f, b = static_cast<float>(W) - 0.5f;
        // The four corners share colours and texture coordinates, so interpolation changes nothing
        // and the quad is uniform.
        const SpecularScreenVertex q[4] = {{a, a, 0.5f, 1, diffuse, specular, u, v},
                                           {b, a, 0.5f, 1, diffuse, specular, u, v},
                                           {a, b, 0.5f, 1, diffuse, specular, u, v},
                                           {b, b, 0.5f, 1, diffuse, specular, u, v}};
        ASSERT_EQ(device->SetFVF(SPECULAR_SCREEN_FVF), D3D_OK);
        draw(D3DPT_TRIANGLESTRIP, 2, q, sizeof q, sizeof q[0]);
    }

    // A 1x1 texture of one colour on stage 0.
    void one_texel(D3DCOLOR colour) {
        // Stored in the fixture's one texture pointer, which TearDown releases, so it is meant for
        // one call per test.
        texture = make_texture(D3DFMT_A8R8G8B8, 1, &colour, 4);
        ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    }

    // A one-row texture of `width` texels; the caller releases it.
    IDirect3DTexture9* make_texture(D3DFORMAT format, UINT width, const void* bytes, UINT size) {
        IDirect3DTexture9* made = nullptr;
        EXPECT_EQ(device->CreateTexture(width, 1, 1, 0, format, D3DPOOL_MANAGED, &made, nullptr), D3D_OK);
        if (!made) return nullptr;
        D3DLOCKED_RECT locked = {};
        EXPECT_EQ(made->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // One copy is enough because the texture has a single row; `size` is that row's length in
        // bytes.
        if (locked.pBits) std::memcpy(locked.pBits, bytes, size);
        EXPECT_EQ(made->UnlockRect(0), D3D_OK);
        return made;
    }

    // A triangle around the centre of the view whose three vertices lie at
    // the same depth and distance from the z axis: a light on that axis
    // gives them one colour.
    void lit_triangle(float z, float nx = 0, float ny = 0, float nz = -1) {
        // The vertices sit at 0, 120 and 240 degrees on a circle of radius 3. The nearest edge is
        // then 1.5 from the centre, farther than the corners of the -1..1 view at 1.42, so with
        // identity transforms the triangle fills the target.
        const float r = 3.0f;
        LitVertex v[3];
        for (int i = 0; i < 3; ++i) {
            const float angle = 2.0943951f * static_cast<float>(i);
            v[i] = {r * std::cos(angle), r * std::sin(angle), z, nx, ny, nz, triangle_diffuse};
        }
        ASSERT_EQ(device->SetFVF(LIT_FVF), D3D_OK);
        draw(D3DPT_TRIANGLELIST, 1, v, sizeof v, sizeof v[0]);
    }

    // The expected colour is clamped and rounded to 0..255 before the comparison, so callers may
    // pass sums above 1. The tolerance counts steps of 1/255, and alpha is not compared.
    void expect_rgb(DWORD pixel, Colour expected, const char* what, int tolerance = 2) {
        auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        const int want[3] = {channel(expected.r), channel(expected.g), channel(expected.b)};
        const int got[3] = {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
                            static_cast<int>(pixel & 0xFF)};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[c], tolerance) << what << ", channel "
                                                    << "rgb"[c] << std::hex << ", pixel 0x" << pixel;
    }

    // Owned by the fixture: a test assigns it and leaves the release to TearDown. Null means there
    // is nothing to release.
    IDirect3DTexture9* texture = nullptr;
    // Vertex colour that lit_triangle gives its corners; a test may change it before drawing.
    D3DCOLOR triangle_diffuse = 0xFFFFFFFF;
};

// Clamps to 0..1, as the stages do with their results.
float sat(float v) { return std::clamp(v, 0.0f, 1.0f); }

TEST_F(FfpPixelTest, EveryColourOperationOnKnownInputs) {
    // As fractions, T is (0.8, 0.4, 0.2) with alpha 0.6 and D is (0.2, 0.6, 0.4) with alpha 0.3,
    // while F has alpha 0.5. The alphas differ so that a blend reading the wrong one gives another
    // colour. S must leave no trace, since specular is not enabled here.
    const D3DCOLOR T = 0x99CC6633, D = 0x4D339966, F = 0x808040BF, S = 0x00204060;
    const Colour t = from_d3d(T), d = from_d3d(D), f = from_d3d(F);
    one_texel(T);
    ASSERT_EQ(device->SetRenderState(D3DRS_TEXTUREFACTOR, F), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_TFACTOR), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);

    // arg0 = TFACTOR, arg1 = texture, arg2 = diffuse, per channel.
    using Op = std::function<float(float a0, float a1, float a2, int c)>;
    auto alpha = [&](const Colour& x) { return x.a; };
    struct Case {
        D3DTEXTUREOP op;
        Op formula;
    };
    // The formulas are left unclamped, and the loop applies sat to their results. With red 0.8 and
    // 0.2, MODULATE gives 0.16 and ADD 1.0. SUBTRACT on green gives 0.4 - 0.6, which clamps to 0.
    const Case cases[] = {
        {D3DTOP_SELECTARG1, [](float, float a1, float, int) { return a1; }},
        {D3DTOP_SELECTARG2, [](float, float, float a2, int) { return a2; }},
        {D3DTOP_MODULATE, [](float, float a1, float a2, int) { return a1 * a2; }},
        {D3DTOP_MODULATE2X, [](float, float a1, float a2, int) { return 2 * a1 * a2; }},
        {D3DTOP_MODULATE4X, [](float, float a1, float a2, int) { return 4 * a1 * a2; }},
        {D3DTOP_ADD, [](float, float a1, float a2, int) { return a1 + a2; }},
        {D3DTOP_ADDSIGNED, [](float, float a1, float a2, int) { return a1 + a2 - 0.5f; }},
        {D3DTOP_ADDSIGNED2X, [](float, float a1, float a2, int) { return 2 * (a1 + a2 - 0.5f); }},
        {D3DTOP_SUBTRACT, [](float, float a1, float a2, int) { return a1 - a2; }},
        {D3DTOP_ADDSMOOTH, [](float, float a1, float a2, int) { return a1 + a2 - a1 * a2; }},
        {D3DTOP_BLENDDIFFUSEALPHA, [&](float, float a1, float a2, int) { return a1 * d.a + a2 * (1 - d.a); }},
        {D3DTOP_BLENDTEXTUREALPHA, [&](float, float a1, float a2, int) { return a1 * t.a + a2 * (1 - t.a); }},
        {D3DTOP_BLENDFACTORALPHA, [&](float, float a1, float a2, int) { return a1 * f.a + a2 * (1 - f.a); }},
        {D3DTOP_BLENDTEXTUREALPHAPM, [&](float, float a1, float a2, int) { return a1 + a2 * (1 - t.a); }},
        // current is the diffuse colour on stage 0
        {D3DTOP_BLENDCURRENTALPHA, [&](float, float a1, float a2, int) { return a1 * d.a + a2 * (1 - d.a); }},
        {D3DTOP_MODULATEALPHA_ADDCOLOR, [&](float, float a1, float a2, int) { return a1 + alpha(t) * a2; }},
        {D3DTOP_MODULATECOLOR_ADDALPHA, [&](float, float a1, float a2, int) { return a1 * a2 + alpha(t); }},
        {D3DTOP_MODULATEINVALPHA_ADDCOLOR, [&](float, float a1, float a2, int) { return (1 - t.a) * a2 + a1; }},
        {D3DTOP_MODULATEINVCOLOR_ADDALPHA, [&](float, float a1, float a2, int) { return (1 - a1) * a2 + t.a; }},
        {D3DTOP_DOTPRODUCT3,
         [&](float, float, float, int) {
             // The product sums over three channels, so this formula ignores its per-channel
             // arguments and reads the captured colours. Here it is 4 * (-0.09 - 0.01 + 0.03) =
             // -0.28, which clamps to 0 in every channel.
             return 4 * ((t.r - 0.5f) * (d.r - 0.5f) + (t.g - 0.5f) * (d.g - 0.5f) + (t.b - 0.5f) * (d.b - 0.5f));
         }},
        {D3DTOP_MULTIPLYADD, [](float a0, float a1, float a2, int) { return a0 + a1 * a2; }},
        {D3DTOP_LERP, [](float a0, float a1, float a2, int) { return a0 * a1 + (1 - a0) * a2; }},
    };
    for (const Case& c : cases) {
        // Without the clear, an operation that drew nothing would leave the previous case's colour
        // in place.
        clear(0xFF000000);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, c.op), D3D_OK);
        screen_quad(D, S);
        const float a0[3] = {f.r, f.g, f.b}, a1[3] = {t.r, t.g, t.b}, a2[3] = {d.r, d.g, d.b};
        Colour want;
        want.r = sat(c.formula(a0[0], a1[0], a2[0], 0));
        want.g = sat(c.formula(a0[1], a1[1], a2[1], 1));
        want.b = sat(c.formula(a0[2], a1[2], a2[2], 2));
        char what[32];
        std::snprintf(what, sizeof what, "D3DTOP %d", static_cast<int>(c.op));
        expect_rgb(centre(), want, what);
    }
}

TEST_F(FfpPixelTest, ArgumentModifiersTempAndSpecularAdd) {
    const D3DCOLOR D = 0x40336699, F = 0xC0204080, S = 0x00102030;
    const Colour d = from_d3d(D), f = from_d3d(F), s = from_d3d(S);
    ASSERT_EQ(device->SetRenderState(D3DRS_TEXTUREFACTOR, F), D3D_OK);
    // Stage 0 puts the complemented factor into TEMP; stage 1 adds the
    // diffuse alpha, replicated, to it.
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR | D3DTA_COMPLEMENT), D3D_OK);
    // Sending the result to TEMP leaves CURRENT untouched. At stage 1 CURRENT is therefore still
    // the diffuse colour, and its replicated alpha is the diffuse alpha 0x40.
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEMP), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEMP), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT), D3D_OK);
    clear(0xFF000000);
    screen_quad(D, S);
    // Red is 1 - 0.125 + 0.251, above 1, so it clamps; green comes to exactly 1. Blue stays in
    // range at 1 - 0.502 + 0.251 = 0.749, or 191 of 255.
    expect_rgb(centre(), {sat(1 - f.r + d.a), sat(1 - f.g + d.a), sat(1 - f.b + d.a), 1}, "temp + alpha replicate");

    // The same draw again with specular switched on. Blue rises by 0x30 from 191 to 239, while red
    // and green are at the limit already.
    ASSERT_EQ(device->SetRenderState(D3DRS_SPECULARENABLE, TRUE), D3D_OK);
    clear(0xFF000000);
    screen_quad(D, S);
    expect_rgb(centre(), {sat(1 - f.r + d.a + s.r), sat(1 - f.g + d.a + s.g), sat(1 - f.b + d.a + s.b), 1},
               "specular added after the stages");
}

TEST_F(FfpPixelTest, AlphaTestFunctionsCompareWithTheReference) {
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), D3D_OK);
    // The alpha operation of stage 0 keeps its default, SELECTARG1, so this argument makes the
    // diffuse alpha the value that is tested.
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE), D3D_OK);
    const DWORD alpha = 0x80;
    struct Case {
        D3DCMPFUNC func;
        DWORD ref;
        bool drawn;
    };
    // The references sit at the alpha 0x80 or one step beside it, where a strict and a non-strict
    // comparison part: LESS fails at 0x80 and passes at 0x81, while LESSEQUAL passes at 0x80
    // already.
    const Case cases[] = {
        {D3DCMP_NEVER, 0, false},           {D3DCMP_LESS, 0x80, false},    {D3DCMP_LESS, 0x81, true},
        {D3DCMP_EQUAL, 0x80, true},         {D3DCMP_EQUAL, 0x7F, false},   {D3DCMP_LESSEQUAL, 0x80, true},
        {D3DCMP_LESSEQUAL, 0x7F, false},    {D3DCMP_GREATER, 0x7F, true},  {D3DCMP_GREATER, 0x80, false},
        {D3DCMP_NOTEQUAL, 0x80, false},     {D3DCMP_NOTEQUAL, 0x00, true}, {D3DCMP_GREATEREQUAL, 0x80, true},
        {D3DCMP_GREATEREQUAL, 0x81, false}, {D3DCMP_ALWAYS, 0xFF, true},
    };
    for (const Case& c : cases) {
        clear(0xFF000000);
        ASSERT_EQ(device->SetRenderState(D3DRS_ALPHAFUNC, c.func), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_ALPHAREF, c.ref), D3D_OK);
        // Green with the test alpha in the top byte. A rejected quad leaves the black of the
        // clear.
        screen_quad(alpha << 24 | 0x00FF00);
        EXPECT_EQ(centre() & 0xFFFFFF, c.drawn ? 0x00FF00u : 0u) << "func " << c.func << " ref " << c.ref;
    }
}

TEST_F(FfpPixelTest, VertexFogBlendsTowardsTheFogColour) {
    // Identity transforms: camera-space depth is the vertex z.
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGENABLE, TRUE), D3D_OK);
    // Blue fog over red vertices puts the factor into the red channel and its complement into
    // blue, so both halves of the blend can be read from one pixel.
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGCOLOR, 0x000000FF), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGSTART, bits_of(0.0f)), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGEND, bits_of(1.0f)), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGDENSITY, bits_of(2.0f)), D3D_OK);
    const float z = 0.25f;
    struct Case {
        D3DFOGMODE mode;
        float factor;
    };
    // Start and end matter to the linear mode, the density to the other two. At z 0.25 the factors
    // are 0.75, exp(-0.5) = 0.607 and exp(-0.25) = 0.779, far enough apart to tell the modes from
    // one another.
    const Case cases[] = {{D3DFOG_LINEAR, 1.0f - z},
                          {D3DFOG_EXP, std::exp(-2.0f * z)},
                          {D3DFOG_EXP2, std::exp(-(2.0f * z) * (2.0f * z))}};
    for (const Case& c : cases) {
        ASSERT_EQ(device->SetRenderState(D3DRS_FOGVERTEXMODE, c.mode), D3D_OK);
        clear(0xFF000000);
        // The three vertices have the same depth, so the factor computed per vertex is constant
        // over the triangle.
        const LitVertex v[3] = {
            {-3, -3, z, 0, 0, -1, 0xFFFF0000}, {3, -3, z, 0, 0, -1, 0xFFFF0000}, {0, 3, z, 0, 0, -1, 0xFFFF0000}};
        ASSERT_EQ(device->SetFVF(LIT_FVF), D3D_OK);
        draw(D3DPT_TRIANGLELIST, 1, v, sizeof v, sizeof v[0]);
        expect_rgb(centre(), {c.factor, 0, 1 - c.factor, 1}, "fog mode");
    }
}

TEST_F(FfpPixelTest, LightingOfOneVertexPerLightType) {
    ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_AMBIENT, 0x00202020), D3D_OK);
    D3DMATERIAL9 material = {};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {0.5f, 0.5f, 0.5f, 1};
    ASSERT_EQ(device->SetMaterial(&material), D3D_OK);
    // Material ambient times global ambient, about 0.063, is added in each case. The light's own
    // ambient stays zero.
    const float global_ambient = 0.5f * (32.0f / 255.0f);

    // The triangle lies at z 0.5, its vertices 3 from the axis; the point
    // and spot lights sit on the axis at z -1.5.
    const float distance = std::sqrt(9.0f + 4.0f);
    // The normal points at the light plane, so the cosine is the depth gap over the distance: 2 /
    // 3.606 = 0.555.
    const float n_dot_l = 2.0f / distance;

    D3DLIGHT9 light = {};
    // Three different channel values show that the factor scales the light's colour and not a
    // grey.
    light.Diffuse = {0.5f, 0.25f, 1.0f, 1};
    light.Range = 100;

    struct Case {
        const char* what;
        D3DLIGHTTYPE type;
        float attenuation1;
        float theta, phi;
        D3DVECTOR direction;
        // The attenuation, cone and cosine terms combined, before they are multiplied by the
        // light's diffuse colour.
        float factor;  // of the light's diffuse colour
    };
    // Half of the theta 1.8 and phi 2.4 used by the falloff case, because the cone is given as
    // full angles and compared as cosines of the half angles.
    const float inner = std::cos(0.9f), outer = std::cos(1.2f);
    // The spot points along the axis, so the cosine between its direction and a vertex equals
    // n_dot_l, 0.555. A theta of 2.0 has cos(1.0) = 0.540 below that, hence full light. In the
    // falloff case the ramp is (0.555 - 0.362) / (0.622 - 0.362) = 0.74. A phi of 0.4 has cos(0.2)
    // = 0.98 above it, hence none.
    const Case cases[] = {
        {"directional", D3DLIGHT_DIRECTIONAL, 0, 0, 0, {0, 0, 1}, 1.0f},
        {"point", D3DLIGHT_POINT, 1.0f, 0, 0, {0, 0, 1}, n_dot_l / (1.0f + distance)},
        {"spot inside the cone", D3DLIGHT_SPOT, 0, 2.0f, 2.4f, {0, 0, 1}, n_dot_l},
        {"spot in the falloff", D3DLIGHT_SPOT, 0, 1.8f, 2.4f, {0, 0, 1}, n_dot_l * (n_dot_l - outer) / (inner - outer)},
        {"spot outside the cone", D3DLIGHT_SPOT, 0, 0.2f, 0.4f, {0, 0, 1}, 0.0f},
    };
    for (const Case& c : cases) {
        light.Type = c.type;
        light.Position = {0, 0, -1.5f};
        light.Direction = c.direction;
        light.Attenuation0 = 1;
        light.Attenuation1 = c.attenuation1;
        light.Theta = c.theta;
        light.Phi = c.phi;
        // An exponent of 1 makes the ramp between the two cones linear, as the expected value
        // above assumes.
        light.Falloff = 1;
        ASSERT_EQ(device->SetLight(0, &light), D3D_OK);
        ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);
        clear(0xFF000000);
        lit_triangle(0.5f);
        expect_rgb(centre(),
                   {global_ambient + 0.5f * c.factor, global_ambient + 0.25f * c.factor, global_ambient + c.factor, 1},
                   c.what);
    }
}

TEST_F(FfpPixelTest, CameraSpacePositionTexgenThroughATextureMatrix) {
    // A 2x1 texture, black left, white right; the generated coordinate is
    // the camera-space x, which the matrix moves by 0.5 so the centre of
    // the view samples the right texel.
    const DWORD texels[2] = {0xFF000000, 0xFFFFFFFF};
    texture = make_texture(D3DFMT_A8R8G8B8, 2, texels, sizeof texels);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT), D3D_OK);
    ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2), D3D_OK);
    D3DMATRIX m = {};
    // Identity apart from the translation set in the loop. It takes effect because a generated
    // position enters the matrix with a fourth component of 1.
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1;
    // Camera-space x is close to 0 at the centre pixel, so u is about 0.75 or 0.25. Both lie a
    // quarter away from the texel border at 0.5, and the pixel's small offset from the middle
    // cannot change the result.
    for (float shift : {0.75f, 0.25f}) {
        m.m[3][0] = shift;  // row-vector translation
        ASSERT_EQ(device->SetTransform(D3DTS_TEXTURE0, &m), D3D_OK);
        // Green is neither texel's colour, so a triangle that was not drawn fails in both cases.
        clear(0xFF00FF00);
        lit_triangle(0.5f);
        const DWORD want = shift > 0.5f ? 0xFFFFFF : 0x000000;
        EXPECT_EQ(centre() & 0xFFFFFF, want) << "shift " << shift;
    }
}

TEST_F(FfpPixelTest, AlphaOperationsAndTheDotProductInAlpha) {
    // The colour parts are plain white and black, so a grey seen at the end can come only from
    // alpha. The alphas are 0.251 and 0.627.
    const D3DCOLOR D = 0x40FFFFFF, F = 0xA0000000;
    const float d = 0x40 / 255.0f, f = 0xA0 / 255.0f;
    ASSERT_EQ(device->SetRenderState(D3DRS_TEXTUREFACTOR, F), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE), D3D_OK);
    // Stage 1 shows the alpha of stage 0 as grey.
    ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT), D3D_OK);
    struct Case {
        D3DTEXTUREOP op;
        float alpha;
    };
    // In numbers, MODULATE gives 0.157, ADD 0.878, SUBTRACT 0.376, ADDSIGNED 0.378 and ADDSMOOTH
    // 0.721.
    const Case cases[] = {{D3DTOP_SELECTARG1, f},
                          {D3DTOP_SELECTARG2, d},
                          {D3DTOP_MODULATE, f * d},
                          {D3DTOP_MODULATE2X, sat(2 * f * d)},
                          {D3DTOP_ADD, sat(f + d)},
                          {D3DTOP_SUBTRACT, sat(f - d)},
                          {D3DTOP_ADDSIGNED, sat(f + d - 0.5f)},
                          {D3DTOP_ADDSMOOTH, f + d - f * d}};
    for (const Case& c : cases) {
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.op), D3D_OK);
        clear(0xFF000000);
        screen_quad(D);
        expect_rgb(centre(), {c.alpha, c.alpha, c.alpha, 1}, "alpha op");
    }

    // DOTPRODUCT3 as the colour operation writes its result to alpha too.
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2), D3D_OK);
    // The alpha operation just set would deliver the diffuse alpha, 0.251. Seeing the dot product
    // in alpha instead shows that the colour operation overrides it.
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFF8080), D3D_OK);
    clear(0xFF000000);
    screen_quad(D);
    // The factor colour is (1, 0.502, 0.502) against white: 4 * (0.25 + 2 * 0.002 * 0.5) is just
    // above 1 and clamps to 1, well away from 0.251.
    const float dot = sat(4 * ((1.0f - 0.5f) * (1.0f - 0.5f) + 2 * (128 / 255.0f - 0.5f) * (1.0f - 0.5f)));
    expect_rgb(centre(), {dot, dot, dot, 1}, "dot product replicated to alpha");
}

TEST_F(FfpPixelTest, BumpEnvironmentMapOffsetsTheNextStagesCoordinates) {
    // Stage 0: a V8U8 bump map with du = 64/127; stage 1: black left,
    // white right, sampled at u 0.25 unless the bump moves it.
    const BYTE bump[2] = {64, 0};  // U, V
    IDirect3DTexture9* bump_map = make_texture(D3DFMT_V8U8, 1, bump, sizeof bump);
    ASSERT_NE(bump_map, nullptr);
    const DWORD texels[2] = {0xFF000000, 0xFFFFFFFF};
    texture = make_texture(D3DFMT_A8R8G8B8, 2, texels, sizeof texels);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(device->SetTexture(0, bump_map), D3D_OK);
    ASSERT_EQ(device->SetTexture(1, texture), D3D_OK);
    for (UINT s = 0; s < 2; ++s) {
        ASSERT_EQ(device->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_POINT), D3D_OK);
        ASSERT_EQ(device->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_POINT), D3D_OK);
    }
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE), D3D_OK);
    // The vertices carry one texture set, so stage 1 has to be pointed at set 0.
    ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0), D3D_OK);
    // With the matrix entry at 0 the lookup stays at u 0.25, the black texel. With 1 it moves by
    // 64 / 127 to about 0.75, the white one.
    for (float m00 : {0.0f, 1.0f}) {
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, bits_of(m00)), D3D_OK);
        clear(0xFF00FF00);
        screen_quad(0xFFFF0000, 0, 0.25f, 0.5f);
        EXPECT_EQ(centre() & 0xFFFFFF, m00 > 0 ? 0xFFFFFFu : 0u) << "BUMPENVMAT00 " << m00;
    }
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    // TearDown clears stage 0 only, and `texture` sits on stage 1 here, so it is unbound now to
    // let the later release reach zero.
    ASSERT_EQ(device->SetTexture(1, nullptr), D3D_OK);
    EXPECT_EQ(bump_map->Release(), 0u);
}

TEST_F(FfpPixelTest, UserClipPlaneCutsInWorldSpace) {
    // The world moves everything right by 0.5; the plane x >= 0.5 in world
    // space then keeps the right half of the (untransformed) view.
    D3DMATRIX world = {};
    world.m[0][0] = world.m[1][1] = world.m[2][2] = world.m[3][3] = 1;
    world.m[3][0] = 0.5f;
    ASSERT_EQ(device->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    // The view undoes the world's shift, so the triangle covers the target as before, while its
    // world x is 0.5 larger than its camera x. A plane taken in camera space would cut at a
    // different place.
    D3DMATRIX view = world;
    view.m[3][0] = -0.5f;
    ASSERT_EQ(device->SetTransform(D3DTS_VIEW, &view), D3D_OK);
    // Keeps points with 1 * x - 0.5 >= 0. World x 0.5 is camera x 0, the middle of the view.
    const float plane[4] = {1, 0, 0, -0.5f};
    ASSERT_EQ(device->SetClipPlane(0, plane), D3D_OK);
    clear(0xFF000000);
    lit_triangle(0.5f);
    // A first draw with the plane set but not enabled shows that the later black pixel is due to
    // the clipping.
    EXPECT_EQ(pixel_at(1, 4) & 0xFFFFFF, 0xFFFFFFu) << "no plane enabled yet";
    // A bit mask; bit 0 stands for plane 0.
    ASSERT_EQ(device->SetRenderState(D3DRS_CLIPPLANEENABLE, 1), D3D_OK);
    clear(0xFF000000);
    lit_triangle(0.5f);
    EXPECT_EQ(pixel_at(1, 4) & 0xFFFFFF, 0u) << "left half clipped";
    EXPECT_EQ(pixel_at(5, 4) & 0xFFFFFF, 0xFFFFFFu) << "right half kept";
}

TEST_F(FfpPixelTest, VertexBlendingWithOneWeight) {
    // Position, one weight, then colour, the layout of D3DFVF_XYZB1 with a diffuse colour.
    struct BlendVertex {
        float x, y, z, weight;
        D3DCOLOR diffuse;
    };
    D3DMATRIX moved = {};
    moved.m[0][0] = moved.m[1][1] = moved.m[2][2] = moved.m[3][3] = 1;
    moved.m[3][0] = 1.6f;
    ASSERT_EQ(device->SetTransform(D3DTS_WORLDMATRIX(1), &moved), D3D_OK);
    // One stored weight blends two matrices: world 0 gets w and world 1 gets the remainder, 1 - w.
    ASSERT_EQ(device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_1WEIGHTS), D3D_OK);
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZB1 | D3DFVF_DIFFUSE), D3D_OK);
    // A band x -0.5..0.5: weight w on world 0 moves it by (1 - w) * 1.6.
    struct Case {
        float weight;
        bool covers_centre;
    };
    // At weight 0.75 the band moves by 0.4 to -0.1..0.9 and still covers the centre. At 0.25 it
    // moves by 1.2 to 0.7..1.7 and misses it, and at 0 it leaves the view altogether.
    for (const Case& c : {Case{1.0f, true}, Case{0.0f, false}, Case{0.75f, true}, Case{0.25f, false}}) {
        const BlendVertex v[4] = {{-0.5f, -2, 0.5f, c.weight, 0xFFFFFFFF},
                                  {0.5f, -2, 0.5f, c.weight, 0xFFFFFFFF},
                                  {-0.5f, 2, 0.5f, c.weight, 0xFFFFFFFF},
                                  {0.5f, 2, 0.5f, c.weight, 0xFFFFFFFF}};
        clear(0xFF000000);
        draw(D3DPT_TRIANGLESTRIP, 2, v, sizeof v, sizeof v[0]);
        EXPECT_EQ(centre() & 0xFFFFFF, c.covers_centre ? 0xFFFFFFu : 0u) << "weight " << c.weight;
    }
}

TEST_F(FfpPixelTest, ReflectionVectorTexgenPicksTheCubeFace) {
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    // One distinct colour per face in the order of D3DCUBEMAP_FACES, so the colour read back names
    // the face that was sampled.
    const D3DCOLOR faces[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    for (DWORD face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked = {};
        ASSERT_EQ(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0), D3D_OK);
        std::memcpy(locked.pBits, &faces[face], 4);
        ASSERT_EQ(cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0), D3D_OK);
    }
    ASSERT_EQ(device->SetTexture(0, cube), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR), D3D_OK);
    // Facing the viewer, the view reflects straight back (-z); a normal
    // tilted 45 degrees towards +x sends it along +x.
    clear(0xFF000000);
    lit_triangle(0.5f, 0, 0, -1);
    EXPECT_EQ(centre() & 0xFFFFFF, faces[D3DCUBEMAP_FACE_NEGATIVE_Z] & 0xFFFFFF);
    clear(0xFF000000);
    // On the axis the view direction is d = (0, 0, 1). With n = (0.707, 0, -0.707), d.n is -0.707
    // and d - 2(d.n)n = (1, 0, 0).
    lit_triangle(0.5f, 0.70710678f, 0, -0.70710678f);
    EXPECT_EQ(centre() & 0xFFFFFF, faces[D3DCUBEMAP_FACE_POSITIVE_X] & 0xFFFFFF);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    // The cube is not held in `texture`, so TearDown does not release it; this has to happen here,
    // after the unbinding.
    EXPECT_EQ(cube->Release(), 0u);
}

TEST_F(FfpPixelTest, TableFogUsesTheDepthPerPixel) {
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGCOLOR, 0x000000FF), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGSTART, bits_of(0.0f)), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGEND, bits_of(1.0f)), D3D_OK);
    clear(0xFF000000);
    // With start 0 and end 1, depth 0.75 leaves a factor of (1 - 0.75) / 1 = 0.25, which is the
    // red channel.
    const LitVertex v[3] = {{-3, -3, 0.75f, 0, 0, -1, 0xFFFF0000},
                            {3, -3, 0.75f, 0, 0, -1, 0xFFFF0000},
                            {0, 3, 0.75f, 0, 0, -1, 0xFFFF0000}};
    ASSERT_EQ(device->SetFVF(LIT_FVF), D3D_OK);
    draw(D3DPT_TRIANGLELIST, 1, v, sizeof v, sizeof v[0]);
    expect_rgb(centre(), {0.25f, 0, 0.75f, 1}, "linear table fog at depth 0.75");
}

TEST_F(FfpPixelTest, PointSizeFromTheRenderStateAndScaled) {
    // Sixteen pixels around the middle reach past the corners of the target, and the maximum of 64
    // set next does not cut the size down.
    ASSERT_EQ(device->SetRenderState(D3DRS_POINTSIZE, bits_of(16.0f)), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_POINTSIZE_MAX, bits_of(64.0f)), D3D_OK);
    const LitVertex v = {0, 0, 0.5f, 0, 0, -1, 0xFF00FF00};
    ASSERT_EQ(device->SetFVF(LIT_FVF), D3D_OK);
    clear(0xFF000000);
    draw(D3DPT_POINTLIST, 1, &v, sizeof v, sizeof v);
    EXPECT_EQ(pixel_at(0, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixel_at(7, 7) & 0xFFFFFF, 0x00FF00u);

    ASSERT_EQ(device->SetRenderState(D3DRS_POINTSIZE, bits_of(2.0f)), D3D_OK);
    clear(0xFF000000);
    draw(D3DPT_POINTLIST, 1, &v, sizeof v, sizeof v);
    EXPECT_EQ(pixel_at(0, 0) & 0xFFFFFF, 0u) << "a 2-pixel point stays in the middle";

    // Scaled: viewport height x size x sqrt(1 / A) = 8 x 2 x 1.
    ASSERT_EQ(device->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_POINTSCALE_A, bits_of(1.0f)), D3D_OK);
    // B and C multiply the distance and its square. At zero they drop out, so the scaled size does
    // not depend on the vertex depth.
    ASSERT_EQ(device->SetRenderState(D3DRS_POINTSCALE_B, bits_of(0.0f)), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_POINTSCALE_C, bits_of(0.0f)), D3D_OK);
    clear(0xFF000000);
    draw(D3DPT_POINTLIST, 1, &v, sizeof v, sizeof v);
    EXPECT_EQ(pixel_at(0, 0) & 0xFFFFFF, 0x00FF00u) << "scaled to 16 pixels";
}

TEST_F(FfpPixelTest, SpecularWithInfiniteAndLocalViewerAndMaterialSources) {
    ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_SPECULARENABLE, TRUE), D3D_OK);
    // Diffuse and ambient stay zero, so what reaches the target is the specular term alone.
    D3DMATERIAL9 material = {};
    material.Specular = {1, 1, 1, 1};
    material.Power = 10;
    ASSERT_EQ(device->SetMaterial(&material), D3D_OK);
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0, 0, 1};
    light.Specular = {0.25f, 0.5f, 0.75f, 1};
    ASSERT_EQ(device->SetLight(0, &light), D3D_OK);
    ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);

    // Infinite viewer: the half vector is the normal.
    ASSERT_EQ(device->SetRenderState(D3DRS_LOCALVIEWER, FALSE), D3D_OK);
    clear(0xFF000000);
    // Normal, direction to the light and direction to the viewer are all (0, 0, -1), so N.H is 1
    // and the power leaves the light's specular colour unchanged.
    lit_triangle(0.5f);
    expect_rgb(centre(), {0.25f, 0.5f, 0.75f, 1}, "infinite viewer");

    // Local viewer: the vertices lie 3 off the axis at depth 0.5.
    ASSERT_EQ(device->SetRenderState(D3DRS_LOCALVIEWER, TRUE), D3D_OK);
    // Distance from the eye to a vertex, sqrt(3 * 3 + 0.5 * 0.5) = 3.04.
    const float length = std::sqrt(9.25f);
    const float hz = 1.0f + 0.5f / length;
    // The half vector is the unit vector to the viewer plus the one to the light: 3 / 3.04
    // sideways and 1 + 0.5 / 3.04 = 1.164 along the normal. Normalised, that gives N.H = 0.763,
    // and its tenth power is about 0.067. The three vertices share this value, so the centre does
    // too.
    const float n_dot_h = hz / std::sqrt(9.0f / 9.25f + hz * hz);
    const float power = std::pow(n_dot_h, 10.0f);
    clear(0xFF000000);
    lit_triangle(0.5f);
    expect_rgb(centre(), {0.25f * power, 0.5f * power, 0.75f * power, 1}, "local viewer");

    // Diffuse from the material, or from the vertex colour (the default).
    ASSERT_EQ(device->SetRenderState(D3DRS_SPECULARENABLE, FALSE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL), D3D_OK);
    light.Diffuse = {1, 1, 1, 1};
    ASSERT_EQ(device->SetLight(0, &light), D3D_OK);
    material.Diffuse = {0, 0.5f, 0, 1};
    ASSERT_EQ(device->SetMaterial(&material), D3D_OK);
    // Red vertices against a green material make it plain which of the two sources the lighting
    // used.
    triangle_diffuse = 0xFFFF0000;
    clear(0xFF000000);
    lit_triangle(0.5f);
    expect_rgb(centre(), {0, 0.5f, 0, 1}, "material diffuse");
    ASSERT_EQ(device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1), D3D_OK);
    clear(0xFF000000);
    lit_triangle(0.5f);
    expect_rgb(centre(), {1, 0, 0, 1}, "vertex diffuse as material");
}

TEST_F(FfpPixelTest, ProjectedTextureCoordinatesDivideByTheLastComponent) {
    const DWORD texels[2] = {0xFF000000, 0xFFFFFFFF};
    texture = make_texture(D3DFMT_A8R8G8B8, 2, texels, sizeof texels);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT), D3D_OK);
    ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION), D3D_OK);
    D3DMATRIX m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1;
    // The shift places u at 0.3, left of the texel border at 0.5. Dividing by the third component,
    // the depth 0.5 from lit_triangle, doubles it to 0.6, right of the border.
    m.m[3][0] = 0.3f;
    ASSERT_EQ(device->SetTransform(D3DTS_TEXTURE0, &m), D3D_OK);
    // (x + 0.3, y, z) at the centre: u 0.3 (black), projected 0.3 / 0.5 (white).
    struct Case {
        DWORD flags;
        DWORD want;
    };
    // The two cases differ in the PROJECTED flag alone; with a count of 3 the divisor is the third
    // component.
    for (const Case& c : {Case{D3DTTFF_COUNT3, 0x000000u}, Case{D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, 0xFFFFFFu}}) {
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags), D3D_OK);
        clear(0xFF00FF00);
        lit_triangle(0.5f);
        EXPECT_EQ(centre() & 0xFFFFFF, c.want) << "flags 0x" << std::hex << c.flags;
    }
}

TEST_F(FfpPixelTest, ScreenVerticesTakeTheirFogFromTheSpecularAlpha) {
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGCOLOR, 0x000000FF), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR), D3D_OK);
    clear(0xFF000000);
    // The specular colour part is zero and its alpha is 0x40. Transformed vertices have no camera
    // depth to compute fog from, so this alpha is the factor: 64 / 255 = 0.251 of red remains and
    // the rest is blue.
    screen_quad(0xFFFF0000, 0x40000000);
    const float f = 0x40 / 255.0f;
    expect_rgb(centre(), {f, 0, 1 - f, 1}, "fog factor 0x40");
}

}  // namespace
