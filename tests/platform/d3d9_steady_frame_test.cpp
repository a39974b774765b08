// A frame that repeats (clears, draws, present) allocates nothing once the
// layer has seen it, and the draw log keeps the newest draws while it reuses
// its records.
#include <cstring>
#include <vector>

#include "d3d9_fixture.h"
#include "tests/support/heap_allocations.h"

namespace {

using namespace plat;
using d3d9_test::D3D9Test;

// Field order follows the layout Direct3D fixes for kFvf: position, normal, then diffuse colour.
// The stride is 28 bytes, and a field added or moved here needs a matching change in the flags.
struct Vertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR colour;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

class SteadyFrame : public D3D9Test {
protected:
    void SetUp() override {
        D3D9Test::SetUp();
        ASSERT_EQ(device->CreateVertexBuffer(sizeof(Vertex) * 8, 0, 0, D3DPOOL_MANAGED, &vertices, nullptr), D3D_OK);
        Vertex* v = nullptr;
        ASSERT_EQ(vertices->Lock(0, 0, reinterpret_cast<void**>(&v), 0), D3D_OK);
        // The vertices form a 4 x 2 grid, and the low byte of each colour holds the vertex index,
        // so a logged vertex can be identified by its diffuse value: vertex 5 sits at (1, 1) with
        // 0xFF000005.
        for (int i = 0; i < 8; ++i) v[i] = {float(i % 4), float(i / 4), 0.5f, 0, 0, -1, 0xFF000000u | DWORD(i)};
        ASSERT_EQ(vertices->Unlock(), D3D_OK);
        ASSERT_EQ(device->CreateIndexBuffer(6 * sizeof(WORD), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
                  D3D_OK);
        WORD* index = nullptr;
        ASSERT_EQ(indices->Lock(0, 0, reinterpret_cast<void**>(&index), 0), D3D_OK);
        // Two triangles covering the grid's first square, whose corners are vertices 0, 1, 4 and
        // 5.
        const WORD list[6] = {0, 1, 4, 4, 1, 5};
        std::memcpy(index, list, sizeof list);
        ASSERT_EQ(indices->Unlock(), D3D_OK);
        D3DLIGHT9 light = {};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Direction = {0, 0, 1};
        ASSERT_EQ(device->SetLight(0, &light), D3D_OK);
        ASSERT_EQ(device->LightEnable(0, TRUE), D3D_OK);
        ASSERT_EQ(device->SetFVF(kFvf), D3D_OK);
        ASSERT_EQ(device->SetStreamSource(0, vertices, 0, sizeof(Vertex)), D3D_OK);
        ASSERT_EQ(device->SetIndices(indices), D3D_OK);
    }

    void TearDown() override {
        // A failed assertion in SetUp can leave any of these pointers null. The buffers are
        // unbound and released before the base TearDown, which expects the device's last reference
        // to go and the live object count to be back at its baseline.
        if (device) {
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetIndices(nullptr);
        }
        if (vertices) vertices->Release();
        if (indices) indices->Release();
        D3D9Test::TearDown();
    }

    // Logs two draws per iteration, the indexed one last. Strips start at vertex 0 to 3 and use
    // four vertices, so they end at vertex 6 at the latest, inside the buffer of eight.
    void frame(int draws) {
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0), D3D_OK);
        const D3DRECT corners[2] = {{0, 0, 8, 8}, {56, 40, 64, 48}};
        ASSERT_EQ(device->Clear(2, corners, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        for (int i = 0; i < draws; ++i) {
            ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, UINT(i % 4), 2), D3D_OK);
            ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 2), D3D_OK);
        }
        ASSERT_EQ(device->EndScene(), D3D_OK);
        ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }

    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
};

TEST_F(SteadyFrame, RepeatedFramesAllocateNothing) {
    // Smaller than the 20 draws of one frame(10), so the log already wraps during the first
    // warm-up frame.
    d3d_set_draw_history(16);
    // The log fills up and every list has grown to its size.
    for (int i = 0; i < 3; ++i) frame(10);
    {
        HeapAllocations counted;
        for (int i = 0; i < 5; ++i) frame(10);
        EXPECT_EQ(counted.made(), 0u);
    }
    // The records still describe the draws they were reused for.
    const DrawRecord* last = d3d_last_draw();
    ASSERT_NE(last, nullptr);
    // Numbers count from 0, so the newest draw is one below the count and the strip drawn just
    // before it is two below.
    EXPECT_EQ(last->number, d3d_draw_count() - 1);
    EXPECT_TRUE(last->indexed);
    EXPECT_EQ(last->indices, (std::vector<UINT>{0, 1, 4, 4, 1, 5}));
    ASSERT_EQ(last->lights.size(), 1u);
    const DrawRecord* strip = d3d_draw(d3d_draw_count() - 2);
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->indexed);
    EXPECT_TRUE(strip->indices.empty());
    ASSERT_EQ(strip->vertices.size(), 4u);
    EXPECT_EQ(strip->vertices[0].diffuse, 0xFF000001u);  // draw 9 starts at vertex 1
}

// The draws kept as the log wraps, shrinks, grows and is reset.
TEST_F(SteadyFrame, DrawLogKeepsTheNewestDraws) {
    // The start vertex restarts at 0 with every call: in draw(10) the last draw has i = 9 and
    // starts at vertex 1.
    auto draw = [&](int n) {
        for (int i = 0; i < n; ++i) ASSERT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, UINT(i % 8), 1), D3D_OK);
    };
    // Probes every number handed out so far; a null record means that draw has been dropped.
    auto kept = [] {
        std::vector<unsigned> numbers;
        for (unsigned n = 0; n < d3d_draw_count(); ++n)
            if (const DrawRecord* r = d3d_draw(n)) {
                EXPECT_EQ(r->number, n);
                numbers.push_back(n);
            }
        return numbers;
    };
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    d3d_set_draw_history(4);
    draw(10);
    EXPECT_EQ(kept(), (std::vector<unsigned>{6, 7, 8, 9}));
    EXPECT_EQ(d3d_last_draw()->number, 9u);
    EXPECT_EQ(d3d_draw(9)->start_vertex, 1u);

    d3d_set_draw_history(2);  // shrinking while wrapped keeps the newest
    EXPECT_EQ(kept(), (std::vector<unsigned>{8, 9}));
    // Growing brings no dropped draw back: 8 and 9 plus four new draws make six for five places,
    // so 8 goes.
    d3d_set_draw_history(5);
    draw(4);
    EXPECT_EQ(kept(), (std::vector<unsigned>{9, 10, 11, 12, 13}));
    EXPECT_EQ(d3d_last_draw()->number, 13u);
    draw(1);
    EXPECT_EQ(kept(), (std::vector<unsigned>{10, 11, 12, 13, 14}));

    // With no history the draws are still counted: 10 + 4 + 1 + 1 = 16.
    d3d_set_draw_history(0);
    EXPECT_EQ(d3d_last_draw(), nullptr);
    draw(1);
    EXPECT_EQ(d3d_last_draw(), nullptr);
    EXPECT_EQ(d3d_draw_count(), 16u);

    d3d_set_draw_history(3);
    // The reset also restarts the numbering, so the next two draws are 0 and 1, not 16 and 17.
    d3d_reset_log();
    EXPECT_EQ(d3d_last_draw(), nullptr);
    draw(2);
    EXPECT_EQ(kept(), (std::vector<unsigned>{0, 1}));
    ASSERT_EQ(device->EndScene(), D3D_OK);
}

}  // namespace
