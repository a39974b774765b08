// Clears run on GL when GL holds the newer pixels or the clear replaces
// them all: a steady frame copies nothing between memory and GL, and a
// lock afterwards reads back exactly the bytes a clear in memory writes.
#include "gl_fixture.h"

namespace {

using gl_test::GlTest;
using gl_test::H;
using gl_test::W;

// Adds two helpers to the fixture. One turns a locked surface into tightly packed bytes that can
// be compared by index, the other draws a quad with a chosen stencil reference. The tests combine
// pixel checks with differences between traffic snapshots, so where a snapshot is taken decides
// which transfers it counts.
class GlClearTest : public GlTest {
protected:
    // The bytes of a lockable surface, row by row without padding.
    static std::vector<BYTE> surface_bytes(IDirect3DSurface9* surface, UINT bytes_per_pixel) {
        // The checks here are EXPECT because gtest's ASSERT macros need a function returning void.
        // Both structures start zeroed, so a failed lock leaves pBits null.
        D3DSURFACE_DESC desc = {};
        EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
        // bytes_per_pixel comes from the caller and has to match the surface format, since nothing
        // here derives it from desc.Format.
        std::vector<BYTE> out(static_cast<std::size_t>(desc.Width) * desc.Height * bytes_per_pixel);
        D3DLOCKED_RECT locked = {};
        EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // After a failed lock the caller still gets a full-sized vector of zeros, so indexing it
        // stays in range.
        if (!locked.pBits) return out;
        // Pitch may be larger than the row, so rows are copied one at a time: the source advances
        // by Pitch, the destination by row.
        const UINT row = desc.Width * bytes_per_pixel;
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&out[y * row], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch, row);
        surface->UnlockRect();
        return out;
    }

    // The default corners cover the whole W by H area. Direct3D 9 puts pixel centres at whole
    // coordinates, so edges from -0.5 to W - 0.5 enclose centres 0 to W - 1.
    void stencil_quad(float z, DWORD reference, D3DCOLOR colour, float x0 = -0.5f, float y0 = -0.5f,
                      float x1 = W - 0.5f, float y1 = H - 0.5f) {
        // A failed ASSERT returns from this helper only; the calling test carries on without the
        // quad.
        ASSERT_EQ(device->SetRenderState(D3DRS_STENCILREF, reference), D3D_OK);
        screen_quad(x0, y0, x1, y1, colour, z);
    }
};

TEST_F(GlClearTest, SteadyFrameOfClearDrawPresentCopiesNothing) {
    // Strip order: top left, top right, bottom left, bottom right. Edges at 1.5 and 5.5 enclose
    // pixel centres 2 to 5 on both axes, so pixel 3,3 is inside while 0,0 and 7,7 keep the clear
    // colour.
    const gl_test::ScreenVertex quad[4] = {{1.5f, 1.5f, 0.5f, 1, 0xFFFF0000},
                                           {5.5f, 1.5f, 0.5f, 1, 0xFFFF0000},
                                           {1.5f, 5.5f, 0.5f, 1, 0xFFFF0000},
                                           {5.5f, 5.5f, 0.5f, 1, 0xFFFF0000}};
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof quad, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, sizeof quad, &data, 0), D3D_OK);
    std::memcpy(data, quad, sizeof quad);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    ASSERT_EQ(device->SetFVF(gl_test::SCREEN_FVF), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, buffer, 0, sizeof quad[0]), D3D_OK);

    // Taken after the vertex buffer is filled and unlocked, so the one expected buffer upload has
    // to happen within the first frame.
    const plat::D3dGlTraffic start = plat::d3d_gl_traffic();
    plat::D3dGlTraffic after_first = {};
    for (int frame = 0; frame < 4; ++frame) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        // Reopens the scene for the next pass, and leaves one open when the loop ends.
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        // Separates the first frame, which pays for the vertices, from the three later ones, which
        // must add nothing to any counter.
        if (frame == 0) after_first = plat::d3d_gl_traffic();
    }
    // The first frame uploads the vertices only: every clear ran on GL
    // (the fixture's depth-only clear put the depth-stencil there once),
    // and the target never goes up.
    EXPECT_EQ(after_first.uploads, start.uploads);
    EXPECT_EQ(after_first.buffer_uploads, start.buffer_uploads + 1);
    EXPECT_EQ(after_first.readbacks, start.readbacks);
    // Has to come before pixels(), whose read-back would otherwise count against the steady
    // frames.
    const plat::D3dGlTraffic steady = plat::d3d_gl_traffic();
    EXPECT_EQ(steady.uploads, after_first.uploads);
    EXPECT_EQ(steady.buffer_uploads, after_first.buffer_uploads);
    EXPECT_EQ(steady.readbacks, after_first.readbacks);

    // The last clear and draw reach memory with one read-back.
    const std::vector<DWORD> p = pixels();
    EXPECT_EQ(p[0], 0xFF102030u);
    EXPECT_EQ(p[3 * W + 3], 0xFFFF0000u);
    EXPECT_EQ(p[7 * W + 7], 0xFF102030u);
    EXPECT_EQ(plat::d3d_gl_traffic().readbacks, steady.readbacks + 1);
    EXPECT_EQ(plat::d3d_gl_traffic().uploads, steady.uploads);
    // Unbinds the buffer first, so the device no longer refers to it when the test drops its own
    // reference.
    ASSERT_EQ(device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    buffer->Release();
}

// Rectangles and the viewport limit a clear on GL exactly as in memory.
TEST_F(GlClearTest, RectanglesAndViewportOnDrawnPixels) {
    struct Case {
        const char* name;
        std::vector<D3DRECT> rects;
        D3DVIEWPORT9 viewport;
    };
    // Rectangles are left, top, right, bottom with right and bottom exclusive; viewports are x, y,
    // width, height, then the depth range. In the third case the rectangle spans x 2 to 7 and y 2
    // to 3, but the viewport ends at x 3, so only four pixels change.
    const Case cases[] = {
        {"two rectangles", {{1, 1, 3, 3}, {5, 0, 8, 2}}, {0, 0, W, H, 0, 1}},
        {"viewport only", {}, {2, 3, 4, 2, 0, 1}},
        {"rectangle cut by the viewport", {{2, 2, 8, 4}}, {0, 0, 4, H, 0, 1}},
        {"rectangle past the target", {{6, 6, 20, 20}}, {0, 0, W, H, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const D3DVIEWPORT9 whole = {0, 0, W, H, 0, 1};
        // The previous case leaves its own viewport set, which would clip the red quad and let old
        // pixels survive into this case.
        ASSERT_EQ(device->SetViewport(&whole), D3D_OK);
        screen_quad(-0.5f, -0.5f, W - 0.5f, H - 0.5f, 0xFFFF0000);
        // Taken after the quad is drawn, so the counters compared below cover only the clear and
        // the read.
        const plat::D3dGlTraffic before = plat::d3d_gl_traffic();
        ASSERT_EQ(device->SetViewport(&c.viewport), D3D_OK);
        // Direct3D 9 wants a null pointer with a count of zero, and data() on an empty vector need
        // not be null.
        ASSERT_EQ(device->Clear(static_cast<DWORD>(c.rects.size()), c.rects.empty() ? nullptr : c.rects.data(),
                                D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0),
                  D3D_OK);
        // On GL: nothing was fetched for it.
        EXPECT_EQ(plat::d3d_gl_traffic().readbacks, before.readbacks);
        const std::vector<DWORD> p = pixels();
        EXPECT_EQ(plat::d3d_gl_traffic().uploads, before.uploads);
        EXPECT_EQ(plat::d3d_gl_traffic().readbacks, before.readbacks + 1);
        for (UINT y = 0; y < H; ++y)
            for (UINT x = 0; x < W; ++x) {
                // D3DRECT holds signed values and the viewport unsigned ones, so everything is
                // compared as LONG.
                const LONG px = static_cast<LONG>(x), py = static_cast<LONG>(y);
                const D3DVIEWPORT9& v = c.viewport;
                // The expected result is worked out per pixel, apart from the device. Both ranges
                // are half open: viewport {2, 3, 4, 2} covers x 2 to 5 and y 3 to 4.
                bool cleared = px >= static_cast<LONG>(v.X) && px < static_cast<LONG>(v.X + v.Width) &&
                               py >= static_cast<LONG>(v.Y) && py < static_cast<LONG>(v.Y + v.Height);
                if (!c.rects.empty()) {
                    bool in_rect = false;
                    // A pixel counts if any rectangle holds it, and it must also lie in the
                    // viewport. With no rectangles the viewport alone decides.
                    for (const D3DRECT& r : c.rects) in_rect |= px >= r.x1 && px < r.x2 && py >= r.y1 && py < r.y2;
                    cleared &= in_rect;
                }
                EXPECT_EQ(p[y * W + x], cleared ? 0xFF0000FFu : 0xFFFF0000u) << "pixel " << x << "," << y;
            }
    }
}

// A whole clear of a render target runs on GL with the bytes memory would
// hold, so the value read back is the format's own encoding.
TEST_F(GlClearTest, RenderTargetFormatsReadBackTheirEncodedClearColour) {
    struct Case {
        const char* name;
        D3DFORMAT format;
        // Bytes are in memory order, lowest first, and their count doubles as the bytes per pixel
        // given to surface_bytes.
        std::vector<BYTE> pixel;  // 0x80FF4020 encoded by hand
    };
    // For R5G6B5, red 0xFF becomes 31, green 0x40 becomes 16 and blue 0x20 becomes 4, giving
    // 0xFA04, stored as 04 FA. In G16R16, 0x40 widens to 0x4040. In the half-float format, green
    // is 64/255, about 0.251, which rounds to 0x3404.
    const Case cases[] = {
        {"A8R8G8B8", D3DFMT_A8R8G8B8, {0x20, 0x40, 0xFF, 0x80}},
        {"R5G6B5", D3DFMT_R5G6B5, {0x04, 0xFA}},
        {"A8 keeps the alpha", D3DFMT_A8, {0x80}},
        {"G16R16", D3DFMT_G16R16, {0xFF, 0xFF, 0x40, 0x40}},
        {"A16B16G16R16F", D3DFMT_A16B16G16R16F, {0x00, 0x3C, 0x04, 0x34, 0x04, 0x30, 0x04, 0x38}},
    };
    constexpr UINT SIZE = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirect3DTexture9* target = nullptr;
        ASSERT_EQ(
            device->CreateTexture(SIZE, SIZE, 1, D3DUSAGE_RENDERTARGET, c.format, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
        IDirect3DSurface9* level = nullptr;
        ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
        // A default-pool render target texture can't be locked, so its pixels go through a plain
        // surface of the same format, which keeps the encoded bytes unconverted.
        IDirect3DSurface9* copy = nullptr;
        ASSERT_EQ(device->CreateOffscreenPlainSurface(SIZE, SIZE, c.format, D3DPOOL_DEFAULT, &copy, nullptr), D3D_OK);
        // Holds a reference to the fixture's target so it can be bound again before this case's
        // texture is released.
        IDirect3DSurface9* back = nullptr;
        ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);

        ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
        const plat::D3dGlTraffic before = plat::d3d_gl_traffic();
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80FF4020, 1.0f, 0), D3D_OK);
        EXPECT_EQ(plat::d3d_gl_traffic().uploads, before.uploads);
        ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
        ASSERT_EQ(device->StretchRect(level, nullptr, copy, nullptr, D3DTEXF_NONE), D3D_OK);

        const std::vector<BYTE> bytes = surface_bytes(copy, static_cast<UINT>(c.pixel.size()));
        for (UINT i = 0; i < SIZE * SIZE; ++i)
            for (std::size_t b = 0; b < c.pixel.size(); ++b)
                ASSERT_EQ(bytes[i * c.pixel.size() + b], c.pixel[b]) << "pixel " << i << " byte " << b;
        back->Release();
        copy->Release();
        level->Release();
        target->Release();
    }
}

// Each face of a cube target is its own layer: clearing one leaves the
// others as they were.
TEST_F(GlClearTest, CubeTargetFacesClearApart) {
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device->CreateCubeTexture(4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr),
              D3D_OK);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &back), D3D_OK);
    // The colours differ only in the low byte, so a mismatch shows which face's clear landed in
    // the wrong place.
    const D3DCOLOR colours[6] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006};
    IDirect3DSurface9* faces[6] = {};
    // All six faces are cleared before any is read, so a later clear that spilled onto an earlier
    // face would show up.
    for (DWORD face = 0; face < 6; ++face) {
        ASSERT_EQ(cube->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0, &faces[face]), D3D_OK);
        ASSERT_EQ(device->SetRenderTarget(0, faces[face]), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, colours[face], 1.0f, 0), D3D_OK);
    }
    ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
    IDirect3DSurface9* copy = nullptr;
    ASSERT_EQ(device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &copy, nullptr), D3D_OK);
    for (DWORD face = 0; face < 6; ++face) {
        ASSERT_EQ(device->StretchRect(faces[face], nullptr, copy, nullptr, D3DTEXF_NONE), D3D_OK);
        const std::vector<BYTE> bytes = surface_bytes(copy, 4);
        DWORD first;
        std::memcpy(&first, bytes.data(), 4);
        DWORD last;
        // Checks the last pixel as well as the first, so a clear covering only part of the face
        // fails. For 4 by 4 pixels of 4 bytes, it starts at byte 60.
        std::memcpy(&last, &bytes[bytes.size() - 4], 4);
        EXPECT_EQ(first, colours[face]) << "face " << face;
        EXPECT_EQ(last, colours[face]) << "face " << face;
        faces[face]->Release();
    }
    copy->Release();
    back->Release();
    cube->Release();
}

// This format can be locked directly, so no copy is needed. The full clear replaces every value
// and the corner clear then changes part of it, both without an upload; the lock accounts for the
// single read-back.
TEST_F(GlClearTest, LockableDepthReadsTheClearedDepth) {
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(
        device->CreateDepthStencilSurface(W, H, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE, 0, FALSE, &depth, nullptr),
        D3D_OK);
    ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    const plat::D3dGlTraffic before = plat::d3d_gl_traffic();
    // round(0.25 * 65535) and round(0.75 * 65535)
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0), D3D_OK);
    const D3DRECT corner = {4, 4, 8, 8};
    ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_ZBUFFER, 0, 0.75f, 0), D3D_OK);
    EXPECT_EQ(plat::d3d_gl_traffic().uploads, before.uploads);
    const std::vector<BYTE> bytes = surface_bytes(depth, 2);
    EXPECT_EQ(plat::d3d_gl_traffic().readbacks, before.readbacks + 1);
    for (UINT y = 0; y < H; ++y)
        for (UINT x = 0; x < W; ++x) {
            // Joins two bytes, low one first: 00 40 gives 0x4000, which is 16384, the rounded
            // value of 16383.75.
            const unsigned value = bytes[(y * W + x) * 2] | bytes[(y * W + x) * 2 + 1] << 8;
            EXPECT_EQ(value, x >= 4 && y >= 4 ? 49151u : 16384u) << "pixel " << x << "," << y;
        }
    ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
    depth->Release();
}

// Clearing one plane of a depth-stencil surface on GL keeps the other.
TEST_F(GlClearTest, DepthAndStencilPlanesClearApart) {
    // Gives both planes known values everywhere; the two partial clears that follow each name a
    // single plane, and the quads then reveal what each pixel holds.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 0.5f, 3),
              D3D_OK);
    const D3DRECT left = {0, 0, 4, 8}, bottom = {0, 4, 8, 8};
    ASSERT_EQ(device->Clear(1, &left, D3DCLEAR_STENCIL, 0, 1.0f, 7), D3D_OK);
    ASSERT_EQ(device->Clear(1, &bottom, D3DCLEAR_ZBUFFER, 0, 0.25f, 0), D3D_OK);
    // Depth: 0.5 on top, 0.25 below; stencil: 7 left, 3 right.
    ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
    // With depth writes off, each quad is tested against the cleared depth and not against an
    // earlier quad.
    ASSERT_EQ(device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_STENCILENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL), D3D_OK);
    // Depth 0.4 passes against 0.5 but not against 0.25, which rules out the bottom half;
    // reference 7 rules out the right half.
    stencil_quad(0.4f, 7, 0xFF00FF00);                               // left top only
    // Depth 0.1 passes against both cleared depths, so stencil alone selects the pixels.
    stencil_quad(0.1f, 3, 0xFF0000FF);                               // the right half
    // Limited to x 0 to 3 from y 4 down, because at depth 0.1 with reference 7 a full quad would
    // also paint over the green top left.
    stencil_quad(0.1f, 7, 0xFFFF0000, -0.5f, 3.5f, 3.5f, H - 0.5f);  // left bottom
    const std::vector<DWORD> p = pixels();
    for (UINT y = 0; y < H; ++y)
        for (UINT x = 0; x < W; ++x) {
            // Every pixel should be covered by exactly one quad, so black left from the first
            // clear means a plane lost its value.
            const DWORD expected = x >= 4 ? 0xFF0000FF : y < 4 ? 0xFF00FF00 : 0xFFFF0000;
            EXPECT_EQ(p[y * W + x], expected) << "pixel " << x << "," << y;
        }
}

}  // namespace
