// The present path on a real window: an SDL window made through the Win32
// layer, the GL backend rendering in its context, a known frame presented,
// and the window's pixels read back: flipped right side up, scaled to the
// client area, through the gamma ramp. Runs only when VANTRELLO_WINDOW_TEST
// is set (the ctest entry gl.window_screenshot sets it under xvfb-run): the
// window's context stays the process's context afterwards, so it must not
// share a process with the other GL tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/d3d9.h"
#include "platform/d3d9_gl.h"
#include "platform/d3d9_headless.h"
#include "tests/platform/d3d9_fixture.h"
#include "platform/video.h"
#include "platform/win32.h"

// Named: the test sources of this folder are compiled together.
namespace gl_window {

constexpr UINT BACK_W = 80, BACK_H = 60;       // the back buffer
constexpr int CLIENT_W = 160, CLIENT_H = 120;  // the window: twice as large

LRESULT window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

void pump_messages(std::uint32_t ms) {
    const std::uint32_t start = plat::time_ms();
    MSG msg;
    while (plat::time_ms() - start < ms) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
            continue;
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_ALERTABLE);
    }
}

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};

TEST(GlWindowTest, PresentedFrameReachesTheWindowFlippedScaledAndThroughTheRamp) {
    if (!std::getenv("VANTRELLO_WINDOW_TEST")) GTEST_SKIP() << "runs as the ctest entry gl.window_screenshot";
    ASSERT_TRUE(plat::select_video_backend(plat::VideoBackend::gl)) << "no SDL window system on this display";

    WNDCLASSA wc{};
    wc.lpfnWndProc = window_proc;
    wc.lpszClassName = "GLSHOT";
    ASSERT_TRUE(RegisterClassA(&wc));
    const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
    RECT r{100, 100, 100 + CLIENT_W, 100 + CLIENT_H};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    HWND window = CreateWindowExA(0, "GLSHOT", "gl window test", style, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    pump_messages(200);

    plat::d3d_reset_hooks();
    if (!plat::d3d_use_window_gl_backend(window)) {
        DestroyWindow(window);
        GTEST_SKIP() << "no OpenGL 4.5 core context for an SDL window on this display";
    }
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS pp = d3d9_test::windowed_params(BACK_W, BACK_H);
    pp.hDeviceWindow = window;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);

    // Red channel inverted, green and blue as they are.
    D3DGAMMARAMP ramp;
    for (int i = 0; i < 256; ++i) {
        ramp.red[i] = static_cast<WORD>((255 - i) * 257);
        ramp.green[i] = ramp.blue[i] = static_cast<WORD>(i * 257);
    }
    device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);

    // Blue-grey everywhere, a green quad over the top-left quarter.
    const float l = -0.5f, t = -0.5f, rr = BACK_W / 2 - 0.5f, b = BACK_H / 2 - 0.5f;
    const ScreenVertex quad[4] = {{l, t, 0.5f, 1, 0xFF00C000},
                                  {rr, t, 0.5f, 1, 0xFF00C000},
                                  {l, b, 0.5f, 1, 0xFF00C000},
                                  {rr, b, 0.5f, 1, 0xFF00C000}};
    ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof quad, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, sizeof quad, &data, 0), D3D_OK);
    std::memcpy(data, quad, sizeof quad);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, buffer, 0, sizeof quad[0]), D3D_OK);
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204080, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        pump_messages(50);
    }

    std::vector<DWORD> shot;
    UINT w = 0, h = 0;
    ASSERT_TRUE(plat::d3d_gl_window_pixels(&shot, &w, &h));
    ASSERT_EQ(w, static_cast<UINT>(CLIENT_W));
    ASSERT_EQ(h, static_cast<UINT>(CLIENT_H));
    // Well inside each region (the scaling filters across the edges):
    // green stays, red 0 turns 255 and red 0x20 turns 0xDF.
    struct Probe {
        UINT x, y;
        DWORD rgb;
    };
    const Probe probes[] = {
        {4, 4, 0xFFC000},
        {CLIENT_W / 2 - 4, CLIENT_H / 2 - 4, 0xFFC000},
        {CLIENT_W - 4, 4, 0xDF4080},
        {4, CLIENT_H - 4, 0xDF4080},
        {CLIENT_W - 4, CLIENT_H - 4, 0xDF4080},
        {CLIENT_W / 2 + 4, CLIENT_H / 2 + 4, 0xDF4080},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(shot[p.y * w + p.x] & 0xFFFFFF, p.rgb) << "window pixel " << p.x << "," << p.y;

    // A back buffer the window's size without a table is copied to the
    // window: exact to the pixel at the quad's edges, right side up.
    D3DPRESENT_PARAMETERS same = pp;
    same.BackBufferWidth = CLIENT_W;
    same.BackBufferHeight = CLIENT_H;
    ASSERT_EQ(device->Reset(&same), D3D_OK);
    for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>(i * 257);
    device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
    const float r2 = CLIENT_W / 2 - 0.5f, b2 = CLIENT_H / 2 - 0.5f;
    const ScreenVertex full_quad[4] = {{l, t, 0.5f, 1, 0xFF00C000},
                                       {r2, t, 0.5f, 1, 0xFF00C000},
                                       {l, b2, 0.5f, 1, 0xFF00C000},
                                       {r2, b2, 0.5f, 1, 0xFF00C000}};
    ASSERT_EQ(buffer->Lock(0, sizeof full_quad, &data, 0), D3D_OK);
    std::memcpy(data, full_quad, sizeof full_quad);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    ASSERT_EQ(device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE), D3D_OK);
    ASSERT_EQ(device->SetStreamSource(0, buffer, 0, sizeof full_quad[0]), D3D_OK);
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204080, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        pump_messages(50);
    }
    ASSERT_TRUE(plat::d3d_gl_window_pixels(&shot, &w, &h));
    ASSERT_EQ(w, static_cast<UINT>(CLIENT_W));
    ASSERT_EQ(h, static_cast<UINT>(CLIENT_H));
    const Probe exact[] = {
        {0, 0, 0x00C000},
        {CLIENT_W / 2 - 1, CLIENT_H / 2 - 1, 0x00C000},
        {CLIENT_W / 2, CLIENT_H / 2 - 1, 0x204080},
        {CLIENT_W / 2 - 1, CLIENT_H / 2, 0x204080},
        {0, CLIENT_H - 1, 0x204080},
        {CLIENT_W - 1, 0, 0x204080},
    };
    for (const Probe& p : exact)
        EXPECT_EQ(shot[p.y * w + p.x] & 0xFFFFFF, p.rgb) << "unscaled window pixel " << p.x << "," << p.y;

    ASSERT_EQ(device->SetStreamSource(0, nullptr, 0, 0), D3D_OK);
    buffer->Release();
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
    plat::d3d_use_headless_backend();
    DestroyWindow(window);
    pump_messages(50);
    UnregisterClassA("GLSHOT", nullptr);
}

}  // namespace gl_window
