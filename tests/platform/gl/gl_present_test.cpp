// The present pass without a display: the back buffer scaled into an
// offscreen window, through the gamma ramp, with the device cursor: where the
// game puts it in full screen, at the pointer when windowed.
#include "gl_fixture.h"

namespace {

using gl_test::H;
using gl_test::W;

class GlPresentTest : public gl_test::GlTest {
protected:
    void TearDown() override {
        plat::d3d_gl_set_window_size(0, 0);
        plat::d3d_gl_set_window_pointer(false, 0, 0);
        GlTest::TearDown();
    }

    // A 2 x 2 cursor whose left column is opaque green, its hot spot (1, 0),
    // shown.
    void show_green_cursor() {
        IDirect3DSurface9* image = nullptr;
        ASSERT_EQ(device->CreateOffscreenPlainSurface(2, 2, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &image, nullptr), D3D_OK);
        D3DLOCKED_RECT locked = {};
        ASSERT_EQ(image->LockRect(&locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 2; ++y) {
            DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
            row[0] = 0xFF00FF00;
            row[1] = 0x0000FF00;  // transparent
        }
        ASSERT_EQ(image->UnlockRect(), D3D_OK);
        ASSERT_EQ(device->SetCursorProperties(1, 0, image), D3D_OK);
        device->ShowCursor(TRUE);
        image->Release();
    }

    // Left half red, right half blue, then Present.
    void present_halves() {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
        const D3DRECT left = {0, 0, W / 2, H};
        ASSERT_EQ(device->Clear(1, &left, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
    }

    std::vector<DWORD> window(UINT* width, UINT* height) {
        std::vector<DWORD> out;
        EXPECT_TRUE(plat::d3d_gl_window_pixels(&out, width, height));
        return out;
    }
};

TEST_F(GlPresentTest, BackBufferIsScaledToTheWindowTopDown) {
    plat::d3d_gl_set_window_size(4 * W, 2 * H);
    present_halves();
    UINT w = 0, h = 0;
    const std::vector<DWORD> p = window(&w, &h);
    ASSERT_EQ(w, 4 * W);
    ASSERT_EQ(h, 2 * H);
    // Away from the seam, where filtering mixes the halves.
    EXPECT_EQ(p[1 * w + 2] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(p[(h - 2) * w + 2] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(p[1 * w + (w - 3)] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(p[(h / 2) * w + (w / 4)] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(p[(h / 2) * w + (3 * w / 4)] & 0xFFFFFF, 0x0000FFu);
}

TEST_F(GlPresentTest, UnscaledPresentCopiesEveryPixelUnchanged) {
    // A different colour in every pixel, so that a neighbour taken or mixed in
    // shows.
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
    auto colour = [](UINT x, UINT y) { return DWORD(0xFF000000u | (x * 37u) << 16 | (y * 29u) << 8 | (x ^ y) * 31u); };
    for (UINT y = 0; y < H; ++y)
        for (UINT x = 0; x < W; ++x)
            reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = colour(x, y);
    ASSERT_EQ(back->UnlockRect(), D3D_OK);
    back->Release();
    ASSERT_EQ(device->EndScene(), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);

    UINT w = 0, h = 0;
    const std::vector<DWORD> p = window(&w, &h);
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);
    for (UINT y = 0; y < H; ++y)
        for (UINT x = 0; x < W; ++x) EXPECT_EQ(p[y * w + x] & 0xFFFFFF, colour(x, y) & 0xFFFFFF) << x << ", " << y;
}

TEST_F(GlPresentTest, GammaRampIsAppliedAsALookup) {
    D3DGAMMARAMP ramp;
    for (int i = 0; i < 256; ++i) {
        ramp.red[i] = static_cast<WORD>((255 - i) * 257);  // inverts red
        ramp.green[i] = static_cast<WORD>(0x4000);         // constant 0x40
        ramp.blue[i] = static_cast<WORD>(i * 257);         // identity
    }
    device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
    present_halves();
    UINT w = 0, h = 0;
    const std::vector<DWORD> p = window(&w, &h);
    ASSERT_EQ(w, W);
    EXPECT_EQ(p[3 * w + 1] & 0xFFFFFF, 0x004000u);  // red 255 -> 0, green 0 -> 0x40, blue 0
    EXPECT_EQ(p[3 * w + 6] & 0xFFFFFF, 0xFF40FFu);  // red 0 -> 255, blue 255 stays
    // The back buffer itself is untouched: the ramp acts at present only.
    EXPECT_EQ(pixel(1, 3) & 0xFFFFFF, 0xFF0000u);
}

class GlFullScreenPresentTest : public GlPresentTest {
protected:
    GlFullScreenPresentTest() { full_screen = true; }
};

TEST_F(GlFullScreenPresentTest, DeviceCursorIsDrawnOverTheImage) {
    ASSERT_NO_FATAL_FAILURE(show_green_cursor());
    device->SetCursorPosition(3, 5, 0);
    present_halves();
    UINT w = 0, h = 0;
    const std::vector<DWORD> p = window(&w, &h);
    ASSERT_EQ(w, W);
    // Hot spot (1, 0) at (3, 5): the opaque column lands on x 2, rows 5-6.
    EXPECT_EQ(p[5 * w + 2] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(p[6 * w + 2] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(p[5 * w + 3] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(p[4 * w + 2] & 0xFFFFFF, 0xFF0000u);
}

// Windowed, the game never places the device cursor (the window system
// moves its pointer): the cursor is drawn where the pointer stands over the
// window, scaled to the back buffer, and not at all while the pointer is off
// the window.
TEST_F(GlPresentTest, WindowedTheDeviceCursorFollowsThePointer) {
    ASSERT_NO_FATAL_FAILURE(show_green_cursor());
    device->SetCursorPosition(1, 1, 0);  // not where it is drawn
    plat::d3d_gl_set_window_size(4 * W, 4 * H);
    plat::d3d_gl_set_window_pointer(true, 8, 16);
    present_halves();
    UINT w = 0, h = 0;
    std::vector<DWORD> p = window(&w, &h);
    ASSERT_EQ(w, 4 * W);
    // The pointer at window (8, 16) is back-buffer (2, 4); hot spot (1, 0)
    // puts the opaque column at back-buffer x 1, window x 4-7 and rows
    // 16-23 (scaling blends its right edge into the next column).
    for (UINT y : {16u, 23u})
        for (UINT x : {4u, 5u}) EXPECT_EQ(p[y * w + x] & 0xFFFFFF, 0x00FF00u) << x << "," << y;
    EXPECT_EQ(p[18 * w + 10] & 0xFFFFFF, 0xFF0000u) << "the transparent column";
    EXPECT_EQ(p[3 * w + 1] & 0xFFFFFF, 0xFF0000u) << "nothing where the game last placed it";

    plat::d3d_gl_set_window_pointer(false, 0, 0);
    present_halves();
    p = window(&w, &h);
    int green = 0;
    for (DWORD c : p) green += (c & 0xFFFFFF) == 0x00FF00u;
    EXPECT_EQ(green, 0) << "no cursor while the pointer is off the window";
}

}  // namespace
