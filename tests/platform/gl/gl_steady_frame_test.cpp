// On GL, a frame that repeats (clear, textured draws switching between two
// states and two textures, quads appended to a dynamic buffer, present)
// finds its programs in the cache, copies nothing between memory and GL but
// the appended vertices, and allocates nothing of ours once it has been
// seen. The GL driver does allocate inside its draw calls (the software
// rasteriser's per-draw vertex store and its scene memory): those are told
// apart by their caller and left out of the count.
#include <cstdlib>

#include "gl_fixture.h"
#include "tests/support/heap_allocations.h"

namespace {

using gl_test::GlTest;
using gl_test::H;
using gl_test::TEXTURED_FVF;
using gl_test::TexturedVertex;
using gl_test::W;

class GlSteadyFrame : public GlTest {
protected:
    void SetUp() override {
        // The driver's shader disk cache writes each new program from a
        // thread of its own, through the C library (file names, streams):
        // on a loaded machine with an empty cache those writes land in the
        // counted frames and cannot be told from ours by their caller. The
        // suite has its own process, so switching the cache off before the
        // device is made touches no other test.
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        GlTest::SetUp();
    }

    void TearDown() override {
        if (device) {
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetTexture(0, nullptr);
        }
        if (quad) quad->Release();
        if (dynamic) dynamic->Release();
        for (IDirect3DTexture9* t : textures)
            if (t) t->Release();
        GlTest::TearDown();
    }

    void frame() {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
        for (int i = 0; i < 20; ++i) {
            ASSERT_EQ(device->SetRenderState(D3DRS_ALPHATESTENABLE, i % 2), D3D_OK);
            ASSERT_EQ(device->SetTexture(0, textures[i / 2 % 2]), D3D_OK);
            ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        }
        // As the 2D interface draws: each quad appended to a dynamic buffer
        // just before its draw, the buffer discarded when it is full.
        ASSERT_EQ(device->SetStreamSource(0, dynamic, 0, sizeof(TexturedVertex)), D3D_OK);
        for (int i = 0; i < 20; ++i) {
            void* data = nullptr;
            const DWORD flags = next_quad == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
            ASSERT_EQ(dynamic->Lock(next_quad * sizeof quad_vertices, sizeof quad_vertices, &data, flags), D3D_OK);
            std::memcpy(data, quad_vertices, sizeof quad_vertices);
            ASSERT_EQ(dynamic->Unlock(), D3D_OK);
            ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, next_quad * 4, 2), D3D_OK);
            next_quad = (next_quad + 1) % kDynamicQuads;
        }
        ASSERT_EQ(device->SetStreamSource(0, quad, 0, sizeof(TexturedVertex)), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }

    static constexpr UINT kDynamicQuads = 32;  // wraps within the counted frames
    IDirect3DTexture9* textures[2] = {};
    IDirect3DVertexBuffer9* quad = nullptr;
    IDirect3DVertexBuffer9* dynamic = nullptr;
    TexturedVertex quad_vertices[4] = {};
    UINT next_quad = 0;
};

TEST_F(GlSteadyFrame, RepeatedFramesBuildCopyAndAllocateNothing) {
    // As in the program: the layer keeps no record of past draws.
    plat::d3d_set_draw_history(0);
    for (IDirect3DTexture9*& texture : textures) {
        ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked = {};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < 2; ++y) std::memset(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, 0xFF, 8);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    }
    select_texture();

    const float l = -0.5f, r = W - 0.5f, t = -0.5f, b = H - 0.5f;
    const TexturedVertex v[4] = {{l, t, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                 {r, t, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                 {l, b, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                 {r, b, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
    ASSERT_EQ(device->CreateVertexBuffer(sizeof v, 0, 0, D3DPOOL_MANAGED, &quad, nullptr), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(quad->Lock(0, sizeof v, &data, 0), D3D_OK);
    std::memcpy(data, v, sizeof v);
    ASSERT_EQ(quad->Unlock(), D3D_OK);
    std::memcpy(quad_vertices, v, sizeof v);
    ASSERT_EQ(device->CreateVertexBuffer(kDynamicQuads * sizeof v, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                         D3DPOOL_DEFAULT, &dynamic, nullptr),
              D3D_OK);
    ASSERT_EQ(device->SetFVF(TEXTURED_FVF), D3D_OK);
    // Alpha test on and off are two programs (the texture passes either).
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_ALPHAREF, 0), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, quad, 0, sizeof v[0]), D3D_OK);

    // Until the dynamic buffer has been through every generation the GL
    // copy keeps (the driver builds its own variants of a program for each
    // new way of fetching it).
    for (int i = 0; i < 6; ++i) frame();
    const unsigned programs = plat::d3d_gl_programs_built();
    const plat::D3dGlTraffic before = plat::d3d_gl_traffic();
    HeapAllocations::attribute_to_gl_driver();
    HeapAllocations heap;
    for (int i = 0; i < 5; ++i) frame();
    const unsigned long made = heap.made(), by_driver = heap.made_by_libraries();
    HeapAllocations::attribute_to_libraries({});
    EXPECT_EQ(made - by_driver, 0u) << by_driver << " of " << made << " allocations were the driver's";
    // The count sees the driver's own allocations, so it would see ours.
    EXPECT_GT(by_driver, 0u);
    EXPECT_EQ(plat::d3d_gl_programs_built(), programs);
    const plat::D3dGlTraffic after = plat::d3d_gl_traffic();
    EXPECT_EQ(after.uploads, before.uploads);
    EXPECT_EQ(after.readbacks, before.readbacks);
    // Only the appended quads went up, and the whole buffer after each of
    // each of its three discards among the 100 counted quads.
    EXPECT_EQ(after.buffer_uploads, before.buffer_uploads + 100);
    EXPECT_EQ(after.buffer_bytes_uploaded - before.buffer_bytes_uploaded, 97 * sizeof v + 3 * kDynamicQuads * sizeof v);
    EXPECT_EQ(pixel(4, 4), 0xFFFFFFFFu);  // the frames were drawn
}

}  // namespace
