// Direct3D 9 conventions reproduced by the GL backend, checked on tiny
// targets read back through the back buffer's memory copy.
#include "gl_fixture.h"

namespace {

using gl_test::CLIP_FVF;
using gl_test::ClipVertex;
using gl_test::GlTest;
using gl_test::H;
using gl_test::SCREEN_FVF;
using gl_test::ScreenVertex;
using gl_test::TEXTURED_FVF;
using gl_test::TexturedVertex;
using gl_test::W;

TEST_F(GlTest, ScreenQuadFillsExactlyThePixelsWhoseCentresItCovers) {
    // Direct3D's pixel centres lie on integers: -0.5..1.5 covers columns 0
    // and 1 and rows 0 and 1, and nothing else.
    screen_quad(-0.5f, -0.5f, 1.5f, 1.5f, 0xFFFF0000);
    // The back buffer is read once and compared 64 times, because pixel() locks and copies the
    // whole target on every call.
    const std::vector<DWORD> p = pixels();
    // The mask drops the top byte, so only colour is compared. Pixels outside the quad must still
    // hold the black that SetUp cleared to.
    for (UINT y = 0; y < H; ++y)
        for (UINT x = 0; x < W; ++x)
            EXPECT_EQ(p[y * W + x] & 0xFFFFFF, (x < 2 && y < 2) ? 0xFF0000u : 0u) << "pixel " << x << "," << y;
}

// The quad spans y -0.5 to 0.5, which contains only the centre of row 0. A readback or viewport
// flipped vertically would put the green in row H - 1 and fail both checks.
TEST_F(GlTest, RowZeroIsTheTopOfTheTarget) {
    screen_quad(-0.5f, -0.5f, W - 0.5f, 0.5f, 0xFF00FF00);
    EXPECT_EQ(pixel(3, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixel(3, H - 1) & 0xFFFFFF, 0u);
}

TEST_F(GlTest, X8TargetReadsAlphaOne) {
    // The vertex alpha is 0x00 on purpose. The next check compares all 32 bits, so the top byte
    // must read back as 0xFF although the draw supplied zero.
    screen_quad(-0.5f, -0.5f, W - 0.5f, H - 0.5f, 0x000000FF);
    EXPECT_EQ(pixel(4, 4), 0xFF0000FFu);
    // Blending with the destination's alpha sees 1 as well.
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
    // The blend becomes source * 0 + destination * destination alpha. With alpha read as 1 the
    // blue already there survives unchanged. With the 0x00 that the first quad supplied it would
    // turn black. The red of the second quad must contribute nothing either way.
    ASSERT_EQ(device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_DESTALPHA), D3D_OK);
    screen_quad(-0.5f, -0.5f, W - 0.5f, H - 0.5f, 0x00FF0000);
    EXPECT_EQ(pixel(4, 4) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(GlTest, ClipSpaceDepthRunsFromZeroToOne) {
    // Identity transforms: clip space is what the vertices say. z -0.25 is
    // behind the near plane for Direct3D (GL's -1..1 would keep it).
    struct Case {
        float z;
        bool drawn;
    } const cases[] = {{-0.25f, false}, {0.25f, true}, {0.99f, true}, {1.25f, false}};
    // Depth is cleared along with colour in each pass. Otherwise the 0.25 written by the second
    // case could make the 0.99 case fail the depth test instead of testing the clip range.
    for (const Case& c : cases) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
        const ClipVertex v[4] = {
            {-1, 1, c.z, 0xFFFFFFFF}, {1, 1, c.z, 0xFFFFFFFF}, {-1, -1, c.z, 0xFFFFFFFF}, {1, -1, c.z, 0xFFFFFFFF}};
        // With culling off, a missing quad can only be blamed on its z, not on the winding of the
        // strip.
        ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
        // CLIP_FVF has no rhw, so these vertices pass through the transforms and are clipped.
        // Pre-transformed screen vertices would not exercise the clip volume.
        ASSERT_EQ(device->SetFVF(CLIP_FVF), D3D_OK);
        draw(D3DPT_TRIANGLESTRIP, 2, v, sizeof v, sizeof v[0]);
        EXPECT_EQ(pixel(4, 4) & 0xFFFFFF, c.drawn ? 0xFFFFFFu : 0u) << "z " << c.z;
    }
}

TEST_F(GlTest, DepthTestComparesWithTheClearedDepth) {
    // Only depth is cleared, so the target keeps SetUp's black. The 0.5 is the reference for LESS:
    // 0.25 passes and 0.75 fails.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS), D3D_OK);
    screen_quad(-0.5f, -0.5f, W - 0.5f, 3.5f, 0xFFFF0000, 0.25f);     // rows 0-3 pass
    screen_quad(-0.5f, 3.5f, W - 0.5f, H - 0.5f, 0xFF00FF00, 0.75f);  // rows 4-7 fail
    EXPECT_EQ(pixel(2, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixel(2, 6) & 0xFFFFFF, 0u);
    // The quad that passed wrote its depth: the same z no longer passes LESS.
    screen_quad(-0.5f, -0.5f, W - 0.5f, 3.5f, 0xFF0000FF, 0.25f);
    // The third quad is blue at the stored depth. 0.25 < 0.25 is false, so the red of the first
    // quad must remain.
    EXPECT_EQ(pixel(2, 1) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(GlTest, CullModesFollowScreenWinding) {
    // Clockwise on screen (y down): top-left, top-right, bottom-left.
    const ScreenVertex clockwise[3] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF},
                                       {W - 0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF},
                                       {-0.5f, H - 0.5f, 0.5f, 1, 0xFFFFFFFF}};
    // Swapping the last two vertices reverses the winding but covers the same pixels, so the cases
    // differ only in what culling does.
    const ScreenVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    struct Case {
        DWORD cull;
        const ScreenVertex* triangle;
        bool drawn;
    } const cases[] = {{D3DCULL_CCW, clockwise, true},
                       {D3DCULL_CCW, counter, false},
                       {D3DCULL_CW, clockwise, false},
                       {D3DCULL_CW, counter, true},
                       {D3DCULL_NONE, counter, true}};
    ASSERT_EQ(device->SetFVF(SCREEN_FVF), D3D_OK);
    for (const Case& c : cases) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        // The cull mode names the winding that is thrown away, not the one that is kept:
        // D3DCULL_CCW leaves clockwise triangles visible.
        ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, c.cull), D3D_OK);
        draw(D3DPT_TRIANGLELIST, 1, c.triangle, 3 * sizeof(ScreenVertex), sizeof(ScreenVertex));
        // The triangle's long edge runs along x + y = 7, so pixel (1, 1), with a sum of 2, lies
        // well inside it for both windings.
        EXPECT_EQ(pixel(1, 1) & 0xFFFFFF, c.drawn ? 0xFFFFFFu : 0u)
            << "cull " << c.cull << (c.triangle == clockwise ? " clockwise" : " counter-clockwise");
    }
}

TEST_F(GlTest, BlendFactorsAndOperations) {
    // Destination 0x40 in each channel, source 0xC0 with alpha 0x80.
    struct Case {
        // ADD of ONE and ONE gives 192 + 64 = 256, which clamps to 255. REVSUBTRACT is destination
        // minus source, 64 - 192, which clamps to 0. SUBTRACT gives 192 - 64 = 128. MIN and MAX
        // ignore the factors. BOTHSRCALPHA sets both factors by itself, so the ZERO given as
        // destination factor in its case must have no effect.
        DWORD src, dst, op;
        // The alpha blend works out as (192 * 128 + 64 * 127) / 255 = 128 in integer division, and
        // DESTCOLOR with ZERO as 192 * 64 / 255 = 48.
        int expected;  // per channel
    } const cases[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, (0xC0 * 0x80 + 0x40 * 0x7F) / 255},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xFF},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT, 0x80},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MIN, 0x40},
        {D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_MAX, 0xC0},
        {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xC0 * 0x40 / 255},
        {D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, (0xC0 * 0x80 + 0x40 * 0x7F) / 255},
    };
    // The vertex colour as it is, with no texture stage involved.
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE), D3D_OK);
    for (const Case& c : cases) {
        // Each draw overwrites the destination that the next blend reads, so it is put back to
        // 0x40 for every case.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_SRCBLEND, c.src), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_DESTBLEND, c.dst), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_BLENDOP, c.op), D3D_OK);
        screen_quad(-0.5f, -0.5f, W - 0.5f, H - 0.5f, 0x80C0C0C0);
        // Red, green and blue are equal in both source and destination, so one channel stands for
        // all three.
        const int green = static_cast<int>((pixel(4, 4) >> 8) & 0xFF);
        // A tolerance of 1 allows for the GPU rounding where the table's integer division
        // truncates.
        EXPECT_NEAR(green, c.expected, 1) << "src " << c.src << " dst " << c.dst << " op " << c.op;
    }
}

TEST_F(GlTest, TextureRowsAndColumnsLandWhereDirect3DPutsThem) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Row 0 is red, green and row 1 is blue, white. With four different texels, a vertical flip, a
    // mirrored row or swapped axes each fail at least one check.
    const DWORD texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    // Rows are copied one at a time, because Pitch may be larger than the 8 bytes that two texels
    // take.
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, texels + 2 * y, 8);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    // Point filtering gives each pixel exactly one texel, so the checks can compare exact colours.
    ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT), D3D_OK);
    ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT), D3D_OK);
    // With the half-pixel shift, the centre of column x samples u = (x + 0.5) / 8. Column 3 gets
    // 0.4375, in texel 0, and column 4 gets 0.5625, in texel 1, so the texture splits exactly at
    // the middle of the target.
    const float l = -0.5f, r = W - 0.5f, t = -0.5f, b = H - 0.5f;
    // White vertices leave the texel colour alone under Direct3D's default stage 0, which
    // multiplies texture by vertex colour.
    const TexturedVertex v[4] = {{l, t, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                 {r, t, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                 {l, b, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                 {r, b, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
    ASSERT_EQ(device->SetFVF(TEXTURED_FVF), D3D_OK);
    draw(D3DPT_TRIANGLESTRIP, 2, v, sizeof v, sizeof v[0]);
    EXPECT_EQ(pixel(1, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixel(6, 1) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixel(1, 6) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixel(6, 6) & 0xFFFFFF, 0xFFFFFFu);

    // A changed texture is uploaded again before the next draw.
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    *static_cast<DWORD*>(locked.pBits) = 0xFF808080;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // The texture stayed bound while it was locked, so the new texel has to show up without
    // another SetTexture call.
    draw(D3DPT_TRIANGLESTRIP, 2, v, sizeof v, sizeof v[0]);
    EXPECT_EQ(pixel(1, 1) & 0xFFFFFF, 0x808080u);

    // In Direct3D 9 the device holds a reference to a bound texture, so it is unbound before the
    // test gives up its own.
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    texture->Release();
}

TEST_F(GlTest, DrawingTheSameStateTwiceBuildsOneProgram) {
    // Other tests of this process may have built either program already, so
    // only repeats are counted: they must build nothing, also after a switch.
    screen_quad(-0.5f, -0.5f, 1.5f, 1.5f, 0xFF123456);
    // This baseline is taken after the first draw, when the program for this state must exist,
    // whoever built it.
    const unsigned after_first = plat::d3d_gl_programs_built();
    screen_quad(2.5f, 2.5f, 4.5f, 4.5f, 0xFF654321);
    // Only position and colour changed, and both are vertex data, so the count must not move.
    EXPECT_EQ(plat::d3d_gl_programs_built(), after_first);
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER), D3D_OK);
    screen_quad(2.5f, 2.5f, 4.5f, 4.5f, 0xFF654321);
    const unsigned after_second = plat::d3d_gl_programs_built();
    // One more program is the most the alpha test may cost. The count stays equal when an earlier
    // test already built that variant.
    EXPECT_LE(after_second, after_first + 1);
    screen_quad(2.5f, 2.5f, 4.5f, 4.5f, 0xFF654321);
    // Switching the alpha test off returns to the state of the first draw, whose program must be
    // found again rather than rebuilt.
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE), D3D_OK);
    screen_quad(2.5f, 2.5f, 4.5f, 4.5f, 0xFF654321);
    EXPECT_EQ(plat::d3d_gl_programs_built(), after_second);
}

}  // namespace

namespace {

TEST_F(GlTest, TransformedVerticesUseDirect3DPixelCentres) {
    // Screen x 0.25..2.25: Direct3D's centres 1 and 2 are inside; GL's
    // own centres (0.5, 1.5, 2.5) would give column 1 alone.
    const float x0 = 0.25f / W * 2 - 1, x1 = 2.25f / W * 2 - 1;
    // The edges come out as 0.25 / 8 * 2 - 1 = -0.9375 and 2.25 / 8 * 2 - 1 = -0.4375. The
    // viewport maps them back to 0.25 and 2.25. In y the quad spans the full height, so only the
    // columns are under test.
    const ClipVertex v[4] = {
        {x0, 1, 0.5f, 0xFFFFFFFF}, {x1, 1, 0.5f, 0xFFFFFFFF}, {x0, -1, 0.5f, 0xFFFFFFFF}, {x1, -1, 0.5f, 0xFFFFFFFF}};
    ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(device->SetFVF(CLIP_FVF), D3D_OK);
    draw(D3DPT_TRIANGLESTRIP, 2, v, sizeof v, sizeof v[0]);
    const std::vector<DWORD> p = pixels();
    for (UINT x = 0; x < W; ++x)
        EXPECT_EQ(p[4 * W + x] & 0xFFFFFF, (x == 1 || x == 2) ? 0xFFFFFFu : 0u) << "column " << x;
}

TEST_F(GlTest, DepthBiasIsAddedToDepth) {
    // Against a cleared depth of 0.5 with LESS, 0.5 alone fails, 0.5 - 0.01 = 0.49 passes, 0.45
    // passes and 0.45 + 0.1 = 0.55 fails. The cases cover both signs of the bias and show that it
    // can turn the result either way.
    struct Case {
        float z, bias;
        bool drawn;
    } const cases[] = {{0.5f, 0.0f, false}, {0.5f, -0.01f, true}, {0.45f, 0.0f, true}, {0.45f, 0.1f, false}};
    ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS), D3D_OK);
    for (const Case& c : cases) {
        // A case that passes writes its own depth, so 0.5 has to be restored before the next one.
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 0.5f, 0), D3D_OK);
        DWORD bits;
        // Render states are DWORDs, and D3DRS_DEPTHBIAS expects the bit pattern of a float. A
        // numeric cast would convert the value instead and lose a fraction such as 0.01.
        std::memcpy(&bits, &c.bias, 4);
        ASSERT_EQ(device->SetRenderState(D3DRS_DEPTHBIAS, bits), D3D_OK);
        screen_quad(-0.5f, -0.5f, W - 0.5f, H - 0.5f, 0xFFFFFFFF, c.z);
        EXPECT_EQ(pixel(4, 4) & 0xFFFFFF, c.drawn ? 0xFFFFFFu : 0u) << "z " << c.z << " bias " << c.bias;
    }
}

TEST_F(GlTest, StencilMarksAndMasks) {
    // SetUp clears colour and depth but not stencil, so the starting value of 0 is set here.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_STENCILENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_STENCILREF, 5), D3D_OK);
    // With colour writes off, the marking quad changes the stencil but leaves the target black.
    // Any colour seen later must come from the second quad.
    ASSERT_EQ(device->SetRenderState(D3DRS_COLORWRITEENABLE, 0), D3D_OK);
    screen_quad(-0.5f, -0.5f, 3.5f, H - 0.5f, 0xFFFFFFFF);  // marks columns 0-3
    ASSERT_EQ(device->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF), D3D_OK);
    // The reference is still 5, so the full-size quad passes only where the first one wrote 5.
    // Columns 4-7 hold 0 and reject it.
    ASSERT_EQ(device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP), D3D_OK);
    screen_quad(-0.5f, -0.5f, W - 0.5f, H - 0.5f, 0xFF00FF00);
    EXPECT_EQ(pixel(1, 2) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(pixel(6, 2) & 0xFFFFFF, 0u);
}

TEST_F(GlTest, ColourWriteEnableMasksChannels) {
    // Green is left out of the mask, so a white quad over black must come out as 0xFF00FF, with
    // green keeping its old 0.
    ASSERT_EQ(device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_BLUE),
              D3D_OK);
    screen_quad(-0.5f, -0.5f, W - 0.5f, H - 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(pixel(4, 4) & 0xFFFFFF, 0xFF00FFu);
}

}  // namespace

namespace {

TEST_F(GlTest, IndexedDrawsHonourBaseVertexAndStartIndex) {
    // The halves meet at 4 - 0.5 = 3.5, between the centres of columns 3 and 4, so no pixel centre
    // lies on the shared edge.
    const float m = W / 2 - 0.5f;
    // Vertices 0-3: left half red; 4-7: right half green.
    const ScreenVertex v[8] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFF0000},    {m, -0.5f, 0.5f, 1, 0xFFFF0000},
                               {-0.5f, H - 0.5f, 0.5f, 1, 0xFFFF0000}, {m, H - 0.5f, 0.5f, 1, 0xFFFF0000},
                               {m, -0.5f, 0.5f, 1, 0xFF00FF00},        {W - 0.5f, -0.5f, 0.5f, 1, 0xFF00FF00},
                               {m, H - 0.5f, 0.5f, 1, 0xFF00FF00},     {W - 0.5f, H - 0.5f, 0.5f, 1, 0xFF00FF00}};
    // Two unused indices first; then a quad of vertices 1-4 relative to the base.
    const WORD indices[8] = {7, 7, 1, 2, 3, 3, 2, 4};
    IDirect3DVertexBuffer9* vb = nullptr;
    IDirect3DIndexBuffer9* ib = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof v, 0, SCREEN_FVF, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
    void* data = nullptr;
    // A size of 0 locks the whole buffer in Direct3D 9.
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, v, sizeof v);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, indices, sizeof indices);
    ASSERT_EQ(ib->Unlock(), D3D_OK);
    ASSERT_EQ(device->SetFVF(SCREEN_FVF), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, vb, 0, sizeof v[0]), D3D_OK);
    ASSERT_EQ(device->SetIndices(ib), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    // Base vertex 3: indices 1-4 are vertices 4-7.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 3, 1, 4, 2, 2), D3D_OK);
    // Starting at index 2 the draw reads 1, 2, 3 and 3, 2, 4. Adding base 3 gives vertices 4, 5, 6
    // and 6, 5, 7, which cover the right half only, so the left must still be black.
    EXPECT_EQ(pixel(1, 4) & 0xFFFFFF, 0u);
    EXPECT_EQ(pixel(6, 4) & 0xFFFFFF, 0x00FF00u);
    // Base 0 with the same indices reads vertices 1-4: both triangles span
    // (3.5, -0.5) (-0.5, 7.5) (3.5, 7.5), red but for green vertex 4 on top,
    // so (3, 6) near the bottom is mostly red.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 1, 4, 2, 2), D3D_OK);
    // At row 6 the green vertex 4 weighs (7.5 - 6) / 8 = 0.1875, which leaves red at about 0.81,
    // or 207.
    EXPECT_GT((pixel(3, 6) >> 16) & 0xFF, 0x80u);
    // The second draw ends at x = 3.5, so the green half from the first must be untouched.
    EXPECT_EQ(pixel(6, 4) & 0xFFFFFF, 0x00FF00u);
    // At row 1 the slanted edge lies at x = 2.75, so column 0 is outside both triangles.
    EXPECT_EQ(pixel(0, 1) & 0xFFFFFF, 0u);
    // The device lets go of both buffers before the test drops its own references.
    ASSERT_EQ(device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    ASSERT_EQ(device->SetIndices(nullptr), D3D_OK);
    vb->Release();
    ib->Release();
}

}  // namespace

namespace {

TEST_F(GlTest, StretchRectFiltersOnTheGpuAndKeepsRowsTopDown) {
    // Row 0: red then blue; the rest black.
    const D3DRECT red = {0, 0, 1, 1}, blue = {1, 0, 2, 1};
    // The right and bottom edges of a clear rectangle are exclusive, so {0, 0, 1, 1} paints the
    // single pixel (0, 0).
    ASSERT_EQ(device->Clear(1, &red, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Clear(1, &blue, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 1, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);

    // Texel 0 averages red and blue; texel 1 takes the top-left pixel as is.
    const RECT pair = {0, 0, 2, 1}, left_texel = {0, 0, 1, 1}, top_left = {0, 0, 1, 1}, right_texel = {1, 0, 2, 1};
    // Shrinking two pixels into one texel samples halfway between them, so linear filtering must
    // weigh red and blue equally, about 0x80 each.
    ASSERT_EQ(device->StretchRect(back, &pair, surface, &left_texel, D3DTEXF_LINEAR), D3D_OK);
    // Only the top row holds colour. A copy that counted rows from the bottom would fetch black
    // here.
    ASSERT_EQ(device->StretchRect(back, &top_left, surface, &right_texel, D3DTEXF_POINT), D3D_OK);

    ASSERT_EQ(device->SetTexture(0, target), D3D_OK);
    select_texture();
    textured_quad();
    // The 2x1 texture is stretched over the target, so column 1 shows texel 0 and column 6 shows
    // texel 1, at any row.
    const DWORD mixed = pixel(1, 4), copied = pixel(6, 4);
    EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xFF), 0x80, 1) << std::hex << mixed;
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 0x80, 1) << std::hex << mixed;
    EXPECT_EQ(copied & 0xFFFFFF, 0xFF0000u);

    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    back->Release();
    surface->Release();
    target->Release();
}

}  // namespace

namespace {

TEST_F(GlTest, PartialDepthClearKeepsTheDrawnDepthElsewhere) {
    ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS), D3D_OK);
    screen_quad(-0.5f, -0.5f, W - 0.5f, H - 0.5f, 0xFF000080, 0.25f);  // depth 0.25 everywhere
    const D3DRECT left = {0, 0, W / 2, H};
    // Only the depth of columns 0-3 goes back to 1, and the colour stays. If the clear ignored its
    // rectangle, the white quad would also pass on the right. If it did nothing, the quad would
    // fail on the left.
    ASSERT_EQ(device->Clear(1, &left, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    screen_quad(-0.5f, -0.5f, W - 0.5f, H - 0.5f, 0xFFFFFFFF, 0.5f);
    EXPECT_EQ(pixel(1, 3) & 0xFFFFFF, 0xFFFFFFu);  // cleared to 1: passes
    EXPECT_EQ(pixel(6, 3) & 0xFFFFFF, 0x000080u);  // still 0.25: fails
}

}  // namespace
