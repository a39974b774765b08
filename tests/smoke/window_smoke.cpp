// Opens the real SDL window on a display, checks that messages reach the
// window procedure, that a device made on the window presents frames, and
// that a close request ends in a clean destruction.
#include <cstdio>
#include <vector>

#include "platform/clock.h"
#include "platform/d3d9.h"
#include "platform/d3d9_headless.h"
#include "platform/video.h"
#include "platform/win32.h"

namespace {

// Filled by smoke_proc in order of arrival and never cleared, so saw() answers for the whole run,
// and main prints the list at the end.
std::vector<UINT> seen;

LRESULT smoke_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    seen.push_back(message);
    // The quit message posted here is what makes GetMessageA return 0 in main; without it the
    // closing loop would go on waiting.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    // The default handling answers WM_CLOSE by destroying the window, which brings the WM_DESTROY
    // handled above.
    return DefWindowProcA(window, message, wparam, lparam);
}

bool saw(UINT message) {
    for (UINT m : seen)
        if (m == message) return true;
    return false;
}

int fail(const char* what) {
    std::fprintf(stderr, "window smoke: %s\n", what);
    return 1;
}

}  // namespace

int main() {
    if (plat::choose_video_backend() != plat::VideoBackend::gl) return fail("no SDL window system");

    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = smoke_proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(std::intptr_t(4));
    wc.lpszClassName = "KQ";
    if (!RegisterClassA(&wc)) return fail("class not registered");

    DWORD style = WS_VISIBLE | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    int desktop_w = GetSystemMetrics(SM_CXSCREEN), desktop_h = GetSystemMetrics(SM_CYSCREEN);
    if (desktop_w <= 0 || desktop_h <= 0) return fail("no desktop size");
    // Centres a 640 by 480 client area: a 1920 by 1080 desktop gives 640..1280 across and 300..780
    // down. AdjustWindowRectEx then grows the rectangle by the frame and caption, so the client
    // area still matches the back buffer's size.
    RECT r{(desktop_w - 640) / 2, (desktop_h - 480) / 2, (desktop_w + 640) / 2, (desktop_h + 480) / 2};
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_APPWINDOW);
    HWND window = CreateWindowExA(WS_EX_APPWINDOW, "KQ", "Vantrello 2", style, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    if (!window) return fail("window not created");
    if (!plat::native_window(window)) return fail("no SDL window behind the window");
    // WM_CREATE is sent from inside CreateWindowExA, so it must be in the list before any message
    // is pumped.
    if (!saw(WM_CREATE)) return fail("WM_CREATE did not arrive");
    UpdateWindow(window);
    SetFocus(window);

    // Let the window system settle and paint; then ask it to close.
    std::uint32_t start = plat::time_ms();
    MSG msg;
    // Runs for at least half a second and then until a WM_PAINT has been seen, giving up after ten
    // seconds. The unsigned difference stays right even if the millisecond counter wraps.
    while (plat::time_ms() - start < 500 || !saw(WM_PAINT)) {
        if (plat::time_ms() - start > 10000) return fail("WM_PAINT did not arrive");
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
            continue;
        }
        // Waits at most 10 ms, so the time limits above are checked again even when no message
        // comes.
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_ALERTABLE);
    }
    // A device on the window clears and presents a few frames.
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!d3d) return fail("no Direct3D object");
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 640;
    pp.BackBufferHeight = 480;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window;
    pp.Windowed = TRUE;
    // The D3DCLEAR_ZBUFFER in the frame loop needs this depth buffer.
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24X8;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device)))
        return fail("device not created on the window");
    // Taken before the loop, so that only the three presents made here are counted.
    unsigned presents_before = plat::d3d_call_count(plat::D3DCall::Present);
    for (int frame = 0; frame < 3; ++frame) {
        if (FAILED(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0)))
            return fail("clear failed");
        if (FAILED(device->BeginScene()) || FAILED(device->EndScene())) return fail("scene failed");
        if (FAILED(device->Present(nullptr, nullptr, nullptr, nullptr))) return fail("present failed");
    }
    if (plat::d3d_call_count(plat::D3DCall::Present) != presents_before + 3) return fail("presents not counted");
    device->Release();
    d3d->Release();

    // Posted, not sent: the request goes through the queue and reaches the window procedure by the
    // loop below.
    if (!PostMessageA(window, WM_CLOSE, 0, 0)) return fail("WM_CLOSE not posted");
    BOOL r2;
    while ((r2 = GetMessageA(&msg, nullptr, 0, 0)) > 0) DispatchMessageA(&msg);
    // GetMessageA gives 0 for the quit message and -1 for an error, and both end the loop.
    if (r2 != 0) return fail("GetMessageA failed");
    if (!saw(WM_CLOSE) || !saw(WM_DESTROY)) return fail("the close did not reach the window procedure");
    if (IsWindow(window)) return fail("the window is still there");
    // A class can be unregistered only when no window of it is left, hence after the IsWindow
    // check.
    UnregisterClassA("KQ", nullptr);
    plat::release_video_backend();
    std::printf("window smoke: closed cleanly after messages");
    for (UINT m : seen) std::printf(" 0x%04X", m);
    std::printf("\n");
    return 0;
}
