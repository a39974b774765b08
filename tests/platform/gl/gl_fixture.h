/*
 * Creates a fresh device for each test, gives the test helpers for drawing and reading pixels, and
 * checks on the way out that the device and its parent are fully released. The vertex structs pair
 * with the FVF constants beside them, and a draw needs the matching SetFVF first. The quad helpers
 * do that and pass their vertices to draw(), which uploads them to a temporary buffer. Results
 * come back through pixels(), which locks the back buffer. An ASSERT that fails inside a helper
 * returns only from that helper, so the test body goes on.
 */
#pragma once
// A Direct3D 9 device on the GL backend for pixel tests: a tiny back buffer
// (X8R8G8B8 unless the test says otherwise) with a D24S8 depth buffer,
// inside a scene, lighting off. Skips when no EGL device offers OpenGL 4.5
// core.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d9.h"
#include "platform/d3d9_gl.h"
#include "platform/d3d9_headless.h"
#include "tests/platform/d3d9_fixture.h"

namespace gl_test {

constexpr UINT W = 8, H = 8;

// The members must follow the order the FVF implies, with no padding: four floats and a colour, 20
// bytes. Positions are already in pixels, so no transform applies.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};
constexpr DWORD SCREEN_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

struct TexturedVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD TEXTURED_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Without rhw the position goes through the transforms and clipping, which are identity unless a
// test sets them.
struct ClipVertex {
    float x, y, z;
    D3DCOLOR colour;
};
constexpr DWORD CLIP_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

class GlTest : public ::testing::Test {
protected:
    // The format is fixed at construction because SetUp reads it when it creates the device.
    explicit GlTest(D3DFORMAT format = D3DFMT_X8R8G8B8) : back_buffer_format(format) {}

    void SetUp() override {
        plat::d3d_reset_hooks();
        const char* why = "";
        // A skip returns from SetUp with d3d and device still null. GoogleTest runs TearDown
        // anyway.
        if (!plat::d3d_use_egl_backend(&why)) GTEST_SKIP() << "no EGL device with OpenGL 4.5 core: " << why;
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DPRESENT_PARAMETERS p = d3d9_test::windowed_params(W, H, back_buffer_format);
        p.Windowed = full_screen ? FALSE : TRUE;
        HWND window = nullptr;
        if (full_screen) {
            const D3DDISPLAYMODE mode = {W, H, 0, back_buffer_format};
            plat::d3d_set_adapter_modes(&mode, 1);
            window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(1));  // never dereferenced
        }
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
                  D3D_OK);
        // With lighting on, Direct3D would compute colours for untransformed vertices from lights
        // and materials instead of taking the vertex colour.
        ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }

    void TearDown() override {
        // Both pointers may be null after a skip or a failed SetUp.
        if (device) {
            EXPECT_EQ(device->EndScene(), D3D_OK);
            // A count above zero means something still holds the device, such as a resource that a
            // test forgot to release.
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
        // Done even after a skip, so that later tests in the process do not inherit the GL
        // backend.
        plat::d3d_use_headless_backend();
        plat::d3d_reset_hooks();
    }

    // The back buffer as A8R8G8B8 words, row 0 on top.
    std::vector<DWORD> pixels() {
        // The fill pattern makes a failed readback differ from a target that is really black.
        std::vector<DWORD> out(W * H, 0xDEADBEEF);
        IDirect3DSurface9* back = nullptr;
        EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        if (!back) return out;
        D3DLOCKED_RECT locked = {};
        EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        if (locked.pBits) {
            // Pitch may exceed W * 4, so each row is copied separately into the tightly packed
            // result.
            for (UINT y = 0; y < H; ++y)
                std::memcpy(&out[y * W], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch, W * 4);
            back->UnlockRect();
        }
        back->Release();
        return out;
    }

    // Reads back the whole target for one pixel. x and y must be below W and H, as they are not
    // checked.
    DWORD pixel(UINT x, UINT y) { return pixels()[y * W + x]; }

    // Draws `count` primitives from a vertex buffer holding `vertices`.
    void draw(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT bytes, UINT stride) {
        IDirect3DVertexBuffer9* buffer = nullptr;
        // The buffer is created with FVF 0, so the vertex layout comes from the caller's SetFVF
        // and stride alone.
        ASSERT_EQ(device->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(0, bytes, &data, 0), D3D_OK);
        std::memcpy(data, vertices, bytes);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
        ASSERT_EQ(device->SetStreamSource(0, buffer, 0, stride), D3D_OK);
        EXPECT_EQ(device->DrawPrimitive(type, 0, count), D3D_OK);
        // Unbinding drops the device's reference, leaving Release to give up the last one.
        ASSERT_EQ(device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
        buffer->Release();
    }

    // A screen-space rectangle from (x0, y0) to (x1, y1) as a two-triangle strip.
    void screen_quad(float x0, float y0, float x1, float y1, D3DCOLOR colour, float z = 0.5f) {
        // The order top-left, top-right, bottom-left makes the first triangle clockwise, so the
        // quad survives Direct3D's default culling.
        const ScreenVertex v[4] = {
            {x0, y0, z, 1, colour}, {x1, y0, z, 1, colour}, {x0, y1, z, 1, colour}, {x1, y1, z, 1, colour}};
        ASSERT_EQ(device->SetFVF(SCREEN_FVF), D3D_OK);
        draw(D3DPT_TRIANGLESTRIP, 2, v, sizeof v, sizeof v[0]);
    }

    // The whole target, texture coordinates 0..1 from the top left.
    void textured_quad(D3DCOLOR colour = 0xFFFFFFFF) {
        const float l = -0.5f, r = W - 0.5f, t = -0.5f, b = H - 0.5f;
        const TexturedVertex v[4] = {{l, t, 0.5f, 1, colour, 0, 0},
                                     {r, t, 0.5f, 1, colour, 1, 0},
                                     {l, b, 0.5f, 1, colour, 0, 1},
                                     {r, b, 0.5f, 1, colour, 1, 1}};
        ASSERT_EQ(device->SetFVF(TEXTURED_FVF), D3D_OK);
        draw(D3DPT_TRIANGLESTRIP, 2, v, sizeof v, sizeof v[0]);
    }

    // Stage 0 passes the texture through unchanged, point-sampled.
    void select_texture(DWORD color_arg = D3DTA_TEXTURE) {
        // SELECTARG1 ignores the second argument, so the vertex colour has no influence on the
        // result.
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
        // Callers may add a modifier such as D3DTA_ALPHAREPLICATE for colour. Alpha reads the
        // plain texture in either case.
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLORARG1, color_arg), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE), D3D_OK);
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT), D3D_OK);
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT), D3D_OK);
        ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE), D3D_OK);
    }

    D3DFORMAT back_buffer_format;
    // Read by SetUp, so it must be set before that runs, for example in a derived constructor.
    bool full_screen = false;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

}  // namespace gl_test
