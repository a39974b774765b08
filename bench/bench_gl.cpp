// The GL backend of the D3D9 layer on a surfaceless EGL context at 640 x 480:
// a steady frame of one clear, many small textured quads and a present, and
// draws that switch between fixed-function states, so each one looks its
// program up in the backend's cache. Reports how many simple textured draws
// fit a 33 ms frame (with the rasteriser's work finished), the same for
// quads written into a dynamic buffer between draws, and counts the whole
// process's heap allocations per frame and per draw, and those the GL
// driver made (all of them in steady state: ours are none). Skips with a
// message when there is no EGL device.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "platform/d3d9.h"
#include "platform/d3d9_gl.h"
#include "platform/d3d9_headless.h"
#include "tests/support/heap_allocations.h"

namespace {

constexpr UINT kWidth = 640, kHeight = 480;
// Quads of kQuadSize pixels on a grid of kQuadStep over the whole target.
constexpr UINT kQuadSize = 16, kQuadStep = 20;
constexpr UINT kColumns = kWidth / kQuadStep, kRows = kHeight / kQuadStep;
constexpr double kFrameSeconds = 0.033;
constexpr int kTextures = 4;
constexpr UINT kTextureSize = 32;

struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

IDirect3D9* d3d = nullptr;
IDirect3DDevice9* device = nullptr;
IDirect3DTexture9* textures[kTextures] = {};
IDirect3DVertexBuffer9* quads = nullptr;
UINT quad_count = 0;

bool check(HRESULT hr, const char* what) {
    if (hr == D3D_OK) return true;
    std::fprintf(stderr, "bench_gl: %s failed (0x%08lX)\n", what, static_cast<unsigned long>(hr));
    return false;
}

// A device with a depth buffer, a few small textures of their own colour and
// one buffer of small quads on a grid.
bool start(UINT quads_wanted) {
    const char* why = "";
    if (!plat::d3d_use_egl_backend(&why)) {
        std::fprintf(stderr, "bench_gl: no EGL device with OpenGL 4.5 core (%s); nothing to measure\n", why);
        return false;
    }
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p = {};
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    if (!d3d || !check(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
                       "CreateDevice"))
        return false;
    for (int t = 0; t < kTextures; ++t) {
        if (!check(device->CreateTexture(kTextureSize, kTextureSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                         &textures[t], nullptr),
                   "CreateTexture"))
            return false;
        D3DLOCKED_RECT locked = {};
        if (!check(textures[t]->LockRect(0, &locked, nullptr, 0), "LockRect")) return false;
        for (UINT y = 0; y < kTextureSize; ++y)
            for (UINT x = 0; x < kTextureSize; ++x) {
                const DWORD argb = 0xFF000000u | (0x40u * t) << 16 | (x * 8) << 8 | (y * 8);
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &argb, 4);
            }
        textures[t]->UnlockRect(0);
    }
    quad_count = quads_wanted;
    const UINT bytes = quad_count * 4 * sizeof(Vertex);
    if (!check(device->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &quads, nullptr), "CreateVertexBuffer"))
        return false;
    Vertex* v = nullptr;
    if (!check(quads->Lock(0, bytes, reinterpret_cast<void**>(&v), 0), "Lock")) return false;
    for (UINT q = 0; q < quad_count; ++q) {
        const float x = float(q % kColumns * kQuadStep) - 0.5f, y = float(q / kColumns % kRows * kQuadStep) - 0.5f;
        const float s = float(kQuadSize);
        const float z = 0.1f + 0.8f * float(q) / float(quad_count);
        Vertex* o = v + q * 4;
        o[0] = {x, y, z, 1, 0xFFFFFFFF, 0, 0};
        o[1] = {x + s, y, z, 1, 0xFFFFFFFF, 1, 0};
        o[2] = {x, y + s, z, 1, 0xFFFFFFFF, 0, 1};
        o[3] = {x + s, y + s, z, 1, 0xFFFFFFFF, 1, 1};
    }
    quads->Unlock();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetFVF(kFvf);
    device->SetStreamSource(0, quads, 0, sizeof(Vertex));
    return true;
}

void stop() {
    if (device) {
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetTexture(0, nullptr);
    }
    if (quads) quads->Release();
    for (IDirect3DTexture9*& t : textures)
        if (t) t->Release();
    if (device) device->Release();
    if (d3d) d3d->Release();
    plat::d3d_use_headless_backend();
}

void frame(UINT draws) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
    device->BeginScene();
    for (UINT q = 0; q < draws; ++q) {
        device->SetTexture(0, textures[q % kTextures]);
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, (q % quad_count) * 4, 2);
    }
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

// Runs `one_frame` for the benchmark's iterations after three frames of
// warm-up, each waiting until the rasteriser has finished, so the wall time
// is what a frame really takes. Reports how many of its `draws` fit a 33 ms
// frame, the heap allocations per frame (the driver's apart), the buffer
// bytes sent to GL per draw and the programs built meanwhile.
template <typename Frame>
void measure_frames(benchmark::State& state, UINT draws, Frame one_frame) {
    for (int i = 0; i < 3; ++i) one_frame();
    plat::d3d_gl_finish();
    const unsigned programs = plat::d3d_gl_programs_built();
    const unsigned long bytes = plat::d3d_gl_traffic().buffer_bytes_uploaded;
    HeapAllocations::attribute_to_gl_driver();
    HeapAllocations heap;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        one_frame();
        plat::d3d_gl_finish();
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const unsigned long allocations = heap.made(), by_driver = heap.made_by_libraries();
    HeapAllocations::attribute_to_libraries({});
    const double frames = double(state.iterations());
    state.SetItemsProcessed(state.iterations() * draws);
    state.counters["heap_allocs_per_frame"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["driver_allocs_per_frame"] =
        benchmark::Counter(double(by_driver), benchmark::Counter::kAvgIterations);
    state.counters["buffer_bytes_per_draw"] =
        benchmark::Counter(double(plat::d3d_gl_traffic().buffer_bytes_uploaded - bytes) / (frames * draws));
    state.counters["programs_built"] = benchmark::Counter(double(plat::d3d_gl_programs_built() - programs));
    state.counters["draws_per_33ms_frame"] = benchmark::Counter(double(draws) * kFrameSeconds * frames / wall.count());
}

// Arg: quads per frame, drawn from one static buffer.
void BM_Frame(benchmark::State& state) {
    const UINT draws = static_cast<UINT>(state.range(0));
    measure_frames(state, draws, [draws] { frame(draws); });
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg: quads per frame, each written into a dynamic buffer just before its
// draw (appended without overwriting, the buffer discarded when full), as
// the 2D interface draws: the upload of each draw's vertices is measured
// with the draws.
void BM_DynamicFrame(benchmark::State& state) {
    constexpr UINT kBufferQuads = 3072;
    const UINT draws = static_cast<UINT>(state.range(0));
    IDirect3DVertexBuffer9* dynamic = nullptr;
    if (!check(device->CreateVertexBuffer(kBufferQuads * 4 * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                          D3DPOOL_DEFAULT, &dynamic, nullptr),
               "CreateVertexBuffer")) {
        state.SkipWithError("no dynamic buffer");
        return;
    }
    std::vector<Vertex> source(quad_count * 4);
    void* grid = nullptr;
    if (quads->Lock(0, 0, &grid, D3DLOCK_READONLY) == D3D_OK) {
        std::memcpy(source.data(), grid, source.size() * sizeof(Vertex));
        quads->Unlock();
    }
    device->SetStreamSource(0, dynamic, 0, sizeof(Vertex));
    UINT next = 0;
    auto frame_of_appends = [&] {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        device->BeginScene();
        for (UINT q = 0; q < draws; ++q) {
            const DWORD flags = next == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
            Vertex* v = nullptr;
            dynamic->Lock(next * 4 * sizeof(Vertex), 4 * sizeof(Vertex), reinterpret_cast<void**>(&v), flags);
            std::memcpy(v, &source[(q % quad_count) * 4], 4 * sizeof(Vertex));
            dynamic->Unlock();
            device->SetTexture(0, textures[q % kTextures]);
            device->DrawPrimitive(D3DPT_TRIANGLESTRIP, next * 4, 2);
            next = (next + 1) % kBufferQuads;
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    measure_frames(state, draws, frame_of_appends);
    device->SetStreamSource(0, quads, 0, sizeof(Vertex));
    dynamic->Release();
}
BENCHMARK(BM_DynamicFrame)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each draw changes the fixed-function state (alpha test, fog, the stage's
// operation), so each one builds its key and finds its program in the cache.
void BM_ProgramCacheLookup(benchmark::State& state) {
    auto set_state = [](UINT k) {
        device->SetRenderState(D3DRS_ALPHATESTENABLE, k & 1);
        device->SetRenderState(D3DRS_FOGENABLE, (k >> 1) & 1);
        device->SetTextureStageState(0, D3DTSS_COLOROP, (k & 4) ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
    };
    device->BeginScene();
    device->SetTexture(0, textures[0]);
    // The driver compiles its own variants of each state lazily: let it.
    for (UINT k = 0; k < 64; ++k) {
        set_state(k);
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        if (k % 8 == 7) device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    const unsigned programs = plat::d3d_gl_programs_built();
    UINT k = 0;
    HeapAllocations::attribute_to_gl_driver();
    HeapAllocations heap;
    for (auto _ : state) {
        set_state(k++);
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }
    const unsigned long allocations = heap.made(), by_driver = heap.made_by_libraries();
    HeapAllocations::attribute_to_libraries({});
    device->EndScene();
    set_state(0);
    state.SetItemsProcessed(state.iterations());
    state.counters["heap_allocs_per_draw"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["driver_allocs_per_draw"] =
        benchmark::Counter(double(by_driver), benchmark::Counter::kAvgIterations);
    state.counters["programs_built"] = benchmark::Counter(double(plat::d3d_gl_programs_built() - programs));
}
BENCHMARK(BM_ProgramCacheLookup);

}  // namespace

int main(int argc, char** argv) {
    take_bench_flags(&argc, argv);
    start_as_program(false);
    if (!start(400)) {
        stop();
        return 0;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stop();
    return 0;
}
