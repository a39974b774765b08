// Copies between the memory surfaces and GL happen only when the other
// side needs them: a drawn target reads back when it is locked, memory
// written by an unlock uploads once, buffers upload when an unlock changed
// them.
#include "gl_fixture.h"

namespace {

using gl_test::GlTest;
using gl_test::H;
using gl_test::SCREEN_FVF;
using gl_test::ScreenVertex;
using gl_test::TEXTURED_FVF;
using gl_test::TexturedVertex;
using gl_test::W;

class GlTrafficTest : public GlTest {
protected:
    // A whole-target quad of `colour` in a managed vertex buffer.
    IDirect3DVertexBuffer9* quad_buffer(D3DCOLOR colour) {
        IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_EQ(device->CreateVertexBuffer(sizeof(ScreenVertex) * 4, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr),
                  D3D_OK);
        if (buffer) fill(buffer, colour);
        return buffer;
    }

    static void fill(IDirect3DVertexBuffer9* buffer, D3DCOLOR colour) {
        const float l = -0.5f, r = W - 0.5f, t = -0.5f, b = H - 0.5f;
        const ScreenVertex v[4] = {
            {l, t, 0.5f, 1, colour}, {r, t, 0.5f, 1, colour}, {l, b, 0.5f, 1, colour}, {r, b, 0.5f, 1, colour}};
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, sizeof v, &data, 0), D3D_OK);
        std::memcpy(data, v, sizeof v);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
    }
};

TEST_F(GlTrafficTest, DrawsReadBackOnlyWhenTheTargetIsLocked) {
    IDirect3DVertexBuffer9* buffer = quad_buffer(0xFFFF0000);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(device->SetFVF(SCREEN_FVF), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex)), D3D_OK);
    const plat::D3dGlTraffic before = plat::d3d_gl_traffic();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    const plat::D3dGlTraffic drawn = plat::d3d_gl_traffic();
    EXPECT_EQ(drawn.readbacks, before.readbacks);
    // The target and the depth-stencil were cleared on GL (the depth alone:
    // the depth-stencil went up once for that clear, before the draws);
    // the vertices upload once.
    EXPECT_EQ(drawn.uploads, before.uploads);
    EXPECT_EQ(drawn.buffer_uploads, before.buffer_uploads + 1);

    EXPECT_EQ(pixel(3, 3), 0xFFFF0000u);
    EXPECT_EQ(plat::d3d_gl_traffic().readbacks, before.readbacks + 1);
    // Memory is current now: another lock copies nothing.
    EXPECT_EQ(pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(plat::d3d_gl_traffic().readbacks, before.readbacks + 1);
    // A read-only lock changed nothing, so drawing again uploads nothing.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(plat::d3d_gl_traffic().uploads, drawn.uploads);

    // New vertices reach GL after their unlock.
    fill(buffer, 0xFF00FF00);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(plat::d3d_gl_traffic().buffer_uploads, drawn.buffer_uploads + 1);
    EXPECT_EQ(pixel(3, 3), 0xFF00FF00u);
    ASSERT_EQ(device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    buffer->Release();
}

// A dynamic buffer filled a quad at a time between draws, as the 2D
// interface fills its buffer, uploads each quad's bytes alone; a discarding
// lock sends the whole buffer again; bytes written while a draw used the
// locked buffer still reach GL at its unlock.
TEST_F(GlTrafficTest, DynamicBufferUploadsOnlyWhatLocksChanged) {
    constexpr UINT kQuads = 64, kQuadBytes = 4 * sizeof(ScreenVertex);
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(kQuads * kQuadBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                         &buffer, nullptr),
              D3D_OK);
    ASSERT_EQ(device->SetFVF(SCREEN_FVF), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex)), D3D_OK);
    // Quad k covers column k of the target in its own colour.
    auto write_quad = [&](UINT k, DWORD flags) {
        const float l = float(k % W) - 0.5f, r = l + 1, t = -0.5f, b = H - 0.5f;
        const D3DCOLOR c = 0xFF000000u | (0x10u * (k + 1));
        const ScreenVertex v[4] = {{l, t, 0.5f, 1, c}, {r, t, 0.5f, 1, c}, {l, b, 0.5f, 1, c}, {r, b, 0.5f, 1, c}};
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(k * kQuadBytes, kQuadBytes, &data, flags), D3D_OK);
        std::memcpy(data, v, sizeof v);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
    };
    auto bytes_uploaded = [] { return plat::d3d_gl_traffic().buffer_bytes_uploaded; };

    write_quad(0, D3DLOCK_DISCARD);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    const unsigned long first = bytes_uploaded();
    for (UINT k = 1; k < W; ++k) {
        write_quad(k, D3DLOCK_NOOVERWRITE);
        EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, k * 4, 2), D3D_OK);
    }
    EXPECT_EQ(bytes_uploaded() - first, (W - 1) * kQuadBytes);
    for (UINT k = 0; k < W; ++k) EXPECT_EQ(pixel(k, 4), 0xFF000000u | (0x10u * (k + 1))) << "column " << k;

    // Discarding: everything goes up again, and the new quad is drawn.
    const unsigned long before_discard = bytes_uploaded();
    write_quad(W + 2, D3DLOCK_DISCARD);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, (W + 2) * 4, 2), D3D_OK);
    EXPECT_EQ(bytes_uploaded() - before_discard, kQuads * kQuadBytes);
    EXPECT_EQ(pixel(2, 4), 0xFF000000u | (0x10u * (W + 3)));

    // Drawn while still locked, then changed through the same lock: the
    // bytes at its unlock are what the next draw uses.
    ScreenVertex* v = nullptr;
    ASSERT_EQ(buffer->Lock((W + 3) * kQuadBytes, kQuadBytes, reinterpret_cast<void**>(&v), D3DLOCK_NOOVERWRITE),
              D3D_OK);
    const float l = 3 - 0.5f, r = l + 1, t = -0.5f, b = H - 0.5f;
    v[0] = {l, t, 0.5f, 1, 0xFF123456};
    v[1] = {r, t, 0.5f, 1, 0xFF123456};
    v[2] = {l, b, 0.5f, 1, 0xFF123456};
    v[3] = {r, b, 0.5f, 1, 0xFF123456};
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, (W + 3) * 4, 2), D3D_OK);
    for (int i = 0; i < 4; ++i) v[i].colour = 0xFFABCDEF;
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, (W + 3) * 4, 2), D3D_OK);
    EXPECT_EQ(pixel(3, 4), 0xFFABCDEFu);

    ASSERT_EQ(device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    buffer->Release();
}

// Dynamic index and vertex buffers discarded again and again (each discard
// moves GL's copy to another generation of the buffer) draw what their
// latest locks wrote.
TEST_F(GlTrafficTest, DiscardedDynamicBuffersDrawTheirLatestBytes) {
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(8 * sizeof(ScreenVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                         D3DPOOL_DEFAULT, &vertices, nullptr),
              D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(12 * sizeof(WORD), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                        D3DPOOL_DEFAULT, &indices, nullptr),
              D3D_OK);
    ASSERT_EQ(device->SetFVF(SCREEN_FVF), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, vertices, 0, sizeof(ScreenVertex)), D3D_OK);
    ASSERT_EQ(device->SetIndices(indices), D3D_OK);
    const float l = -0.5f, r = W - 0.5f, t = -0.5f, b = H - 0.5f;
    for (DWORD round = 0; round < 5; ++round) {
        // Each round's quad sits in the other half of the vertex buffer from
        // the round before, which holds a red decoy; the indices drawn (the
        // second half of the index buffer) follow it. Bytes of a stale
        // generation of either buffer would draw the decoy.
        const UINT slot = round % 2, decoy = 1 - slot;
        const D3DCOLOR c = 0xFF000000u | (0x30u * (round + 1)) << 8;
        ScreenVertex* v = nullptr;
        ASSERT_EQ(vertices->Lock(0, 0, reinterpret_cast<void**>(&v), D3DLOCK_DISCARD), D3D_OK);
        const float corners[4][2] = {{l, t}, {r, t}, {l, b}, {r, b}};
        for (UINT i = 0; i < 4; ++i) {
            v[slot * 4 + i] = {corners[i][0], corners[i][1], 0.5f, 1, c};
            v[decoy * 4 + i] = {corners[i][0], corners[i][1], 0.5f, 1, 0xFFFF0000};
        }
        ASSERT_EQ(vertices->Unlock(), D3D_OK);
        WORD* index = nullptr;
        ASSERT_EQ(indices->Lock(0, 0, reinterpret_cast<void**>(&index), D3DLOCK_DISCARD), D3D_OK);
        const WORD quad[6] = {0, 1, 2, 2, 1, 3};
        for (UINT i = 0; i < 6; ++i) {
            index[i] = WORD(quad[i] + decoy * 4);
            index[6 + i] = WORD(quad[i] + slot * 4);
        }
        ASSERT_EQ(indices->Unlock(), D3D_OK);
        ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 6, 2), D3D_OK);
        EXPECT_EQ(pixel(4, 4), c) << "round " << round;
    }
    ASSERT_EQ(device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    ASSERT_EQ(device->SetIndices(nullptr), D3D_OK);
    vertices->Release();
    indices->Release();
}

TEST_F(GlTrafficTest, TextureUploadsOncePerUnlock) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    auto paint = [&](DWORD argb) {
        D3DLOCKED_RECT locked = {};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < 2; ++y)
            for (UINT x = 0; x < 2; ++x)
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &argb, 4);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    };
    paint(0xFF0000FF);
    select_texture();
    ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
    const plat::D3dGlTraffic before = plat::d3d_gl_traffic();
    for (int i = 0; i < 3; ++i) textured_quad();
    // The texture once (the depth-stencil went up for the fixture's clear).
    EXPECT_EQ(plat::d3d_gl_traffic().uploads, before.uploads + 1);
    EXPECT_EQ(pixel(1, 6), 0xFF0000FFu);

    paint(0xFFFFFF00);
    textured_quad();
    EXPECT_EQ(plat::d3d_gl_traffic().uploads, before.uploads + 2);
    EXPECT_EQ(pixel(6, 1), 0xFFFFFF00u);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    texture->Release();
}

TEST_F(GlTrafficTest, MemoryChangesMeetDrawnPixels) {
    // A partial clear after a draw keeps what GL drew elsewhere.
    screen_quad(-0.5f, -0.5f, W - 0.5f, H - 0.5f, 0xFFFF0000);
    const D3DRECT corner = {0, 0, 2, 2};
    ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    // A pixel written through a lock survives the next draw next to it.
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
    const DWORD white = 0xFFFFFFFF;
    std::memcpy(static_cast<BYTE*>(locked.pBits) + 7 * locked.Pitch + 7 * 4, &white, 4);
    ASSERT_EQ(back->UnlockRect(), D3D_OK);
    back->Release();
    screen_quad(-0.5f, 3.5f, 3.5f, H - 0.5f, 0xFF00FF00);

    const std::vector<DWORD> p = pixels();
    for (UINT y = 0; y < H; ++y)
        for (UINT x = 0; x < W; ++x) {
            DWORD expected = 0xFFFF0000;
            if (x < 2 && y < 2) expected = 0xFF0000FF;
            if (x < 4 && y >= 4) expected = 0xFF00FF00;
            if (x == 7 && y == 7) expected = white;
            EXPECT_EQ(p[y * W + x], expected) << "pixel " << x << "," << y;
        }
}

}  // namespace
