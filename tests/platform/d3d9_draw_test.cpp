// Direct3D 9 layer: vertex layouts, draw records, and the pixels that
// Clear and StretchRect write.
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/platform/d3d9_fixture.h"

namespace {

using namespace plat;
using d3d9_test::D3D9Test;

// ---------------------------------------------------------------------------
// Vertex layouts

TEST(D3D9VertexLayout, FvfCodesOfTheVertexKinds) {
    // Offsets worked out by hand from the FVF bits; -1 is absent.
    struct Row {
        // A Row holds what one code must decode to: the vertex size in bytes, the offset of each
        // component, and one entry per coordinate set. No row has more than five sets, hence the
        // arrays of five.
        DWORD fvf;
        UINT size;
        int normal, psize, diffuse, specular;
        UINT tex_count;
        int tex[5];
        // Entries past tex_count are zero, which is the value of D3DDECLTYPE_FLOAT1, so they mean
        // nothing and the checks below compare only the first tex_count of them.
        BYTE tex_type[5];
        UINT weights;
        bool pretransformed;
    };
    const BYTE F2 = D3DDECLTYPE_FLOAT2, F3 = D3DDECLTYPE_FLOAT3, NA = D3DDECLTYPE_UNUSED;
    // Components follow each other in the fixed FVF order. Code 0x144 is a transformed position of
    // 16 bytes, a colour at 16 and one pair at 20, so 28 bytes. Two size bits per set start at bit
    // 16: in 0x540452 sets 1 to 3 carry the three-float code, which puts the sets at 28, 36, 48
    // and 60 and ends at 72. In 0x156 one blend weight follows the position and pushes the normal
    // from 12 to 16.
    const Row rows[] = {
        {0x144, 28, -1, -1, 16, -1, 1, {20}, {F2}, 0, true},
        {0x152, 36, 12, -1, 24, -1, 1, {28}, {F2}, 0, false},
        {0x552, 68, 12, -1, 24, -1, 5, {28, 36, 44, 52, 60}, {F2, F2, F2, F2, F2}, 0, false},
        {0x10142, 28, -1, -1, 12, -1, 1, {16}, {F3}, 0, false},
        {0x142, 24, -1, -1, 12, -1, 1, {16}, {F2}, 0, false},
        {0x540452, 72, 12, -1, 24, -1, 4, {28, 36, 48, 60}, {F2, F3, F3, F3}, 0, false},
        {0x62, 20, -1, 12, 16, -1, 0, {}, {}, 0, false},
        {0x156, 40, 16, -1, 28, -1, 1, {32}, {F2}, 1, false},
        {0x40252, 48, 12, -1, 24, -1, 2, {28, 36}, {F2, F3}, 0, false},
        {0x1C4, 32, -1, -1, 16, 20, 1, {24}, {F2}, 0, true},
    };
    // The code is streamed in hex on most checks because the rows carry no name, and a failure
    // would otherwise not tell which row it came from.
    for (const Row& r : rows) {
        VertexLayout l;
        ASSERT_TRUE(decode_fvf(r.fvf, &l)) << std::hex << r.fvf;
        EXPECT_EQ(l.size, r.size) << std::hex << r.fvf;
        EXPECT_EQ(fvf_vertex_size(r.fvf), r.size);
        EXPECT_EQ(l.position.offset, 0);
        EXPECT_EQ(l.pretransformed, r.pretransformed);
        EXPECT_EQ(l.normal.offset, r.normal) << std::hex << r.fvf;
        EXPECT_EQ(l.point_size.offset, r.psize) << std::hex << r.fvf;
        EXPECT_EQ(l.diffuse.offset, r.diffuse) << std::hex << r.fvf;
        EXPECT_EQ(l.specular.offset, r.specular) << std::hex << r.fvf;
        EXPECT_EQ(l.blend_weight_count, r.weights);
        ASSERT_EQ(l.tex_count, r.tex_count) << std::hex << r.fvf;
        for (UINT i = 0; i < r.tex_count; ++i) {
            EXPECT_EQ(l.tex[i].offset, r.tex[i]) << std::hex << r.fvf << " set " << i;
            EXPECT_EQ(l.tex[i].type, r.tex_type[i]) << std::hex << r.fvf << " set " << i;
        }
        // Absent sets must say so up to the eighth: a type left at zero would read as a one-float
        // set.
        for (UINT i = r.tex_count; i < 8; ++i) EXPECT_EQ(l.tex[i].type, NA);
    }
    // Codes the runtime refuses: no position, size bits of missing sets,
    // more than eight sets, a packed last beta without betas.
    const DWORD refused[] = {0, 0x40, 0x10142 | 0x40000, 0x902, 0x1002};
    // The coordinate count sits in bits 8 to 11, so 0x902 asks for nine sets. For each refused
    // code the size helper must agree with the decoder and answer 0 instead of a partial size.
    for (DWORD fvf : refused) {
        VertexLayout l;
        EXPECT_FALSE(decode_fvf(fvf, &l)) << std::hex << fvf;
        EXPECT_EQ(fvf_vertex_size(fvf), 0u);
    }
}

// Takes one declaration through both halves of the decoder: first the offsets it yields, then a
// vertex of raw bytes read through those offsets. Only stream 0 feeds the layout, so the element
// on stream 1 adds nothing to the size.
TEST(D3D9VertexLayout, DeclarationsAndDecodedValues) {
    // A skinning-style layout: position, normal, two SHORT2 sets and colour.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_TEXCOORD, 1},
        {0, 28, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        {1, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
        D3DDECL_END(),
    };
    VertexLayout l;
    ASSERT_TRUE(decode_declaration(elements, &l));
    // The last element on stream 0 starts at 28 and takes 4 bytes.
    EXPECT_EQ(l.size, 32u);
    EXPECT_EQ(l.normal.offset, 12);
    EXPECT_EQ(l.tex[1].offset, 24);
    EXPECT_EQ(l.tex[0].offset, -1);  // on stream 1
    // Set 0 has no offset here and the count is still 2, so a reader must look at a set's offset
    // as well as the count before using it.
    EXPECT_EQ(l.tex_count, 2u);

    // The normal is left as zeros; only the position, the short pair and the colour are written,
    // at the offsets declared above.
    BYTE v[32] = {};
    const float pos[3] = {1.5f, -2.0f, 3.25f};
    std::memcpy(v, pos, 12);
    const std::int16_t uv[2] = {-7, 300};
    std::memcpy(v + 24, uv, 4);
    const DWORD colour = 0x80FF4020;
    std::memcpy(v + 28, &colour, 4);
    DecodedVertex d;
    ASSERT_TRUE(decode_vertex(l, v, sizeof v, &d));
    EXPECT_EQ(d.position[1], -2.0f);
    // A three-float position has no w in the stream, so the decoder fills in 1.
    EXPECT_EQ(d.position[3], 1.0f);
    // SHORT2 values become floats of the same value and are not scaled to a unit range: -7 stays
    // -7.
    EXPECT_EQ(d.tex[1][0], -7.0f);
    EXPECT_EQ(d.tex[1][1], 300.0f);
    // A pair fills only the first two components; the fourth takes the default of 1.
    EXPECT_EQ(d.tex[1][3], 1.0f);
    EXPECT_EQ(d.diffuse, colour);
    // The layout has no specular colour, and the decoded vertex then holds 0.
    EXPECT_EQ(d.specular, 0u);
    EXPECT_FALSE(decode_vertex(l, v, 31, &d));  // one byte short

    // The type must be one of the D3DDECLTYPE values, which end at 17 for UNUSED; 99 must fail the
    // whole declaration.
    const D3DVERTEXELEMENT9 bad_type[] = {{0, 0, 99, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    EXPECT_FALSE(decode_declaration(bad_type, &l));
}

// ---------------------------------------------------------------------------
// Draw records

struct ScreenVertex {  // FVF 0x144
    // The members must stay in the order and sizes that code 0x144 fixes: 16 bytes of position, 4
    // of colour, 8 of coordinates. sizeof gives the stream its stride, so an added member would
    // shift every vertex after the first.
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};

// Gives each draw test a bound stream of 16 known vertices and a bound index buffer holding two
// triangles. The limits the tests probe come from here: vertex 15 is the last, and the index
// buffer has room for 16 indices.
class D3D9DrawTest : public D3D9Test {
protected:
    void SetUp() override {
        D3D9Test::SetUp();
        ASSERT_EQ(device->CreateVertexBuffer(16 * sizeof(ScreenVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x144,
                                             D3DPOOL_DEFAULT, &vertices),
                  D3D_OK);
        // The length is in bytes: 32 bytes are 16 indices of 16 bits, of which only the first six
        // are filled below.
        ASSERT_EQ(device->CreateIndexBuffer(32, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT,
                                            &indices),
                  D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(vertices->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
        auto* v = static_cast<ScreenVertex*>(data);
        // Each vertex carries its own number, so a record shows which vertices were read: number i
        // has x = i - 0.5, y = 10i, i in the low bits of its colour and u = 0.25i. Changing these
        // formulas breaks the expected values in the tests below.
        for (int i = 0; i < 16; ++i)
            v[i] = {-0.5f + i, 10.0f * i, 0.5f, 1.0f, 0xFF000000u | static_cast<DWORD>(i), 0.25f * i, 1.0f};
        vertices->Unlock();
        ASSERT_EQ(indices->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
        // Two triangles that share the edge between vertices 1 and 2. The highest index is 3,
        // which the base vertex tests add to.
        const WORD list[] = {0, 1, 2, 2, 1, 3};
        std::memcpy(data, list, sizeof list);
        indices->Unlock();
        device->SetFVF(0x144);
        device->SetStreamSource(0, vertices, 0, sizeof(ScreenVertex));
        device->SetIndices(indices);
        // Comes last so that the counts the tests read start from zero after the setup.
        d3d_reset_log();
    }
    // The buffers are in the default pool and belong to the device, so they go before the base
    // class tears its part down.
    void TearDown() override {
        vertices->Release();
        indices->Release();
        D3D9Test::TearDown();
    }
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
};

// Sets a few states away from their defaults, draws once, and checks that the record holds the
// state and the decoded vertices of that one accepted draw.
TEST_F(D3D9DrawTest, DrawPrimitiveRecordsStateTexturesAndVertices) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    d3d_set_label(texture, "demo3");
    device->SetTexture(1, texture);
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_MAX);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);

    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);  // outside a scene
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // A strip of two triangles reads 2 + 2 vertices, here 3 to 6.
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 3, 2), D3D_OK);
    // Two separate triangles read six vertices, 12 to 17, and the stream ends at 15.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 12, 2), D3DERR_INVALIDCALL);  // past vertex 15
    ASSERT_EQ(device->EndScene(), D3D_OK);

    // One record for three calls: neither the draw outside the scene nor the one past the stream
    // leaves any.
    ASSERT_EQ(d3d_draw_count(), 1u);
    const DrawRecord* r = d3d_last_draw();
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->indexed);
    EXPECT_EQ(r->type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(r->render_states[D3DRS_BLENDOP], static_cast<DWORD>(D3DBLENDOP_MAX));
    EXPECT_EQ(r->stage_states[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_ADD));
    EXPECT_EQ(r->textures[1].texture, texture);
    EXPECT_STREQ(r->textures[1].label, "demo3");
    // A stage with no texture bound is recorded with serial 0.
    EXPECT_EQ(r->textures[0].serial, 0u);
    EXPECT_EQ(r->fvf, 0x144u);
    EXPECT_TRUE(r->layout.pretransformed);
    EXPECT_EQ(r->target_width, 64u);
    ASSERT_EQ(r->vertices.size(), 4u);
    // Record entries count from the start vertex: entry 0 is vertex 3, so x is 3 - 0.5.
    EXPECT_EQ(r->vertices[0].position[0], 2.5f);
    // Entry 3 is vertex 6, so y is 60.
    EXPECT_EQ(r->vertices[3].position[1], 60.0f);
    EXPECT_EQ(r->vertices[3].position[3], 1.0f);
    EXPECT_EQ(r->vertices[1].diffuse, 0xFF000004u);
    // Entry 2 is vertex 5, so u is 5 times 0.25.
    EXPECT_EQ(r->vertices[2].tex[0][0], 1.25f);
    texture->Release();
}

// Marks slots 63 and 64 with their own number as the x translation, then checks that the draw
// carries slot 63 while slot 64 can still be read back from the device.
TEST_F(D3D9DrawTest, DrawsKeepEveryWorldMatrixIndexedBlendingCanReach) {
    D3DMATRIX last = {};
    // Direct3D multiplies row vectors, so the translation lies in the fourth row and m[3][0] is
    // its x part.
    last.m[3][0] = 63;
    D3DMATRIX beyond = {};
    beyond.m[3][0] = 64;
    ASSERT_EQ(device->SetTransform(D3DTS_WORLDMATRIX(63), &last), D3D_OK);
    ASSERT_EQ(device->SetTransform(D3DTS_WORLDMATRIX(64), &beyond), D3D_OK);
    // With indexed blending on, a vertex may pick its matrix from the palette, so the draw has to
    // carry more than the first world matrix.
    ASSERT_EQ(device->SetRenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, TRUE), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const DrawRecord* r = d3d_last_draw();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->world[63].m[3][0], 63.0f);
    EXPECT_EQ(r->render_states[D3DRS_INDEXEDVERTEXBLENDENABLE], DWORD(TRUE));
    D3DMATRIX back = {};
    ASSERT_EQ(device->GetTransform(D3DTS_WORLDMATRIX(64), &back), D3D_OK);
    EXPECT_EQ(back.m[3][0], 64.0f) << "kept by the device, past what a draw can reach";
}

// Runs the same four slots through single SetTransform calls and through one SetWorldMatrices
// call, with and without an injected failure. Answer, call count and resulting matrices must be
// the same either way.
TEST_F(D3D9DrawTest, WorldMatricesSetTogetherAreWhatOneCallEachWouldSet) {
    // Palette entry n moves along x by n + 100; the slots set beforehand by n.
    D3DMATRIX palette[64] = {};
    for (int n = 0; n < 64; ++n) palette[n].m[3][0] = float(n + 100);
    // Bit n selects slot n. The ones are 64 bits wide because slot 40 lies beyond a 32-bit shift.
    const std::uint64_t slots = 1ull << 2 | 1ull << 5 | 1ull << 9 | 1ull << 40;
    struct Case {
        const char* what;
        unsigned skip, failures;  // SetTransform calls that pass, then fail
        bool together;
    };
    const Case cases[] = {
        {"one call each", 0, 0, false},
        {"together", 0, 0, true},
        {"one call each, the second failing", 1, 1, false},
        {"together, the second failing", 1, 1, true},
    };
    // Each round first puts all 64 slots back to their own number, so nothing set in an earlier
    // round can pass for a result of this one.
    for (const Case& c : cases) {
        for (DWORD n = 0; n < 64; ++n) {
            D3DMATRIX before = {};
            before.m[3][0] = float(n);
            ASSERT_EQ(device->SetTransform(D3DTS_WORLDMATRIX(n), &before), D3D_OK);
        }
        // Placed after the loop above, or its 64 calls would be counted with the four under test.
        d3d_reset_log();
        // Letting one call pass and failing the next hits the second listed slot, which is slot 5.
        if (c.failures) d3d_inject_failure(D3DCall::SetTransform, D3DERR_INVALIDCALL, c.skip, c.failures);
        HRESULT answer = D3D_OK;
        if (c.together) {
            answer = device->SetWorldMatrices(slots, palette);
        } else {
            // The slots go in ascending order, so that the second call is for slot 5 here as well.
            for (DWORD slot : {2, 5, 9, 40}) {
                const HRESULT hr = device->SetTransform(D3DTS_WORLDMATRIX(slot), &palette[slot]);
                // The first failure is the answer, but the loop goes on: slots 9 and 40 must still
                // be set after slot 5 fails.
                if (FAILED(hr) && answer == D3D_OK) answer = hr;
            }
        }
        // A count of zero leaves no failure armed for the next round's resets.
        d3d_inject_failure(D3DCall::SetTransform, D3D_OK, 0, 0);
        EXPECT_EQ(answer, c.failures ? D3DERR_INVALIDCALL : D3D_OK) << c.what;
        // Setting the slots together counts as one SetTransform per listed slot, and the failed
        // one counts too.
        EXPECT_EQ(d3d_call_count(D3DCall::SetTransform), 4u) << c.what;
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        const DrawRecord* r = d3d_last_draw();
        ASSERT_NE(r, nullptr);
        for (int n = 0; n < 64; ++n) {
            const bool listed = n == 2 || n == 5 || n == 40 || n == 9;
            const bool failed = c.failures && n == 5;
            // Slot 9 reads 109 in all four rounds. Slot 5 reads 105, or its old 5 where its call
            // failed, and slots outside the mask keep their own number.
            EXPECT_EQ(r->world[n].m[3][0], float(listed && !failed ? n + 100 : n)) << c.what << ", slot " << n;
        }
    }
}

// The device reads a handed-over palette where it needs the matrices, each
// up to the next call that sets its slot: a slot a later palette or a
// SetTransform set since reads that, whatever the first palette holds there
// now, and the others still read the first.
TEST_F(D3D9DrawTest, AHandedOverPaletteIsReadUntilItsSlotsAreSetAgain) {
    // The values tell the sources apart: 100 and up is the first palette, 200 and up the second.
    // Both arrays have to live until the last read, since the device reads them in place.
    D3DMATRIX first[8] = {}, second[8] = {};
    for (int n = 0; n < 8; ++n) {
        first[n].m[3][0] = float(n + 100);
        second[n].m[3][0] = float(n + 200);
    }
    // 0x1E has bits 1 to 4 set, so this hands over slots 1, 2, 3 and 4.
    ASSERT_EQ(device->SetWorldMatrices(0x1E, first), D3D_OK);
    D3DMATRIX own = {};
    own.m[3][0] = 7.0f;
    ASSERT_EQ(device->SetTransform(D3DTS_WORLDMATRIX(3), &own), D3D_OK);
    // 0x4 is bit 2 alone: slot 2 now belongs to the second palette.
    ASSERT_EQ(device->SetWorldMatrices(0x4, second), D3D_OK);
    // Spoils the two entries that were overtaken. A device that still looked at the first palette
    // for slots 2 or 3 would draw with -1.
    first[2].m[3][0] = first[3].m[3][0] = -1.0f;
    // More palettes than the device holds unread: each still reads as set.
    D3DMATRIX more[4][9] = {};
    // Palette k sets only slot 5 + k, so the last one reaches index 8 and needs nine entries.
    for (int k = 0; k < 4; ++k) {
        more[k][5 + k].m[3][0] = float(300 + k);
        ASSERT_EQ(device->SetWorldMatrices(std::uint64_t(1) << (5 + k), more[k]), D3D_OK);
    }
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const DrawRecord* r = d3d_last_draw();
    ASSERT_NE(r, nullptr);
    // Slots 1 to 8 in order: 1 and 4 from the first palette, 2 from the second, 3 from the single
    // call, 5 to 8 from the four later palettes.
    const float expected[] = {101.0f, 202.0f, 7.0f, 104.0f, 300.0f, 301.0f, 302.0f, 303.0f};
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(r->world[n].m[3][0], expected[n - 1]) << "slot " << n;
    D3DMATRIX read = {};
    // Reading a matrix back must find the handed-over value too, not just a draw.
    ASSERT_EQ(device->GetTransform(D3DTS_WORLDMATRIX(1), &read), D3D_OK);
    EXPECT_EQ(read.m[3][0], 101.0f);
}

// The base vertex is added to each index before the stream is read. The test follows that through
// an accepted draw and two refused ones, then reads the same stream through a declaration.
TEST_F(D3D9DrawTest, IndexedDrawsReadFromTheBaseVertex) {
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Indices 0 to 3 with base 10 read vertices 10 to 13.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 10, 0, 4, 0, 2), D3D_OK);
    // Base 13 + index 3 is vertex 16, past the stream: refused, not read.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 13, 0, 4, 0, 2), D3DERR_INVALIDCALL);
    // Indices beyond the index buffer.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 14, 1), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    const DrawRecord* r = d3d_last_draw();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->indexed);
    EXPECT_EQ(r->base_vertex, 10);
    // The record keeps the indices as they stand in the buffer, without the base added.
    ASSERT_EQ(r->indices, (std::vector<UINT>{0, 1, 2, 2, 1, 3}));
    // One vertex is recorded per index, repeats included, so six and not the four different ones.
    ASSERT_EQ(r->vertices.size(), 6u);
    EXPECT_EQ(r->vertices[5].diffuse, 0xFF00000Du);  // vertex 13
    // The two refused draws left no record.
    EXPECT_EQ(d3d_draw_count(), 1u);

    // The same stream read through a declaration instead of the FVF.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
        {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
        D3DDECL_END(),
    };
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    ASSERT_EQ(device->SetVertexDeclaration(declaration), D3D_OK);
    declaration->Release();  // the binding keeps it
    // Starts at a value other than 0, so the check shows that the call wrote the 0.
    DWORD fvf = 1;
    device->GetFVF(&fvf);
    // Setting a declaration replaces the FVF code, and the device then reports none.
    EXPECT_EQ(fvf, 0u);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // One line reads vertices 7 and 8.
    ASSERT_EQ(device->DrawPrimitive(D3DPT_LINELIST, 7, 1), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    r = d3d_last_draw();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->fvf, 0u);
    // The record names either a code or a declaration as its source; the other is zero or null.
    EXPECT_NE(r->declaration, nullptr);
    ASSERT_EQ(r->vertices.size(), 2u);
    EXPECT_EQ(r->vertices[1].diffuse, 0xFF000008u);
    EXPECT_EQ(r->vertices[1].tex[0][0], 0.0f);  // no coordinates in this layout
}

// The device keeps the last few codes decoded: codes set in turn, more of
// them than it keeps and some again after others pushed them out, each draw
// must read its own code's layout and never one left from an earlier code.
TEST_F(D3D9DrawTest, EachDrawReadsTheLayoutOfTheCodeSetLast) {
    // What a draw must show after its code is set. Size alone does not tell the layouts apart, so
    // all three values are needed: three different codes below take 28 bytes, and differ in being
    // pretransformed or in their number of sets.
    struct Case {
        DWORD fvf;
        UINT size;
        bool pretransformed;
        UINT tex_count;
    };
    const Case screen = {0x144, 28, true, 1};
    // The order matters: codes come back after others have been set in between, so both a kept and
    // a newly decoded layout get used. Sorting the rows or dropping the repeats would lose that.
    const Case cases[] = {
        screen,
        {D3DFVF_XYZ, 12, false, 0},
        {D3DFVF_XYZ | D3DFVF_NORMAL, 24, false, 0},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 24, false, 1},
        {D3DFVF_XYZ | D3DFVF_TEX2, 28, false, 2},
        {D3DFVF_XYZ | D3DFVF_NORMAL, 24, false, 0},
        screen,
        {D3DFVF_XYZ, 12, false, 0},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE, 28, false, 0},
        screen,
    };
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    for (const Case& c : cases) {
        ASSERT_EQ(device->SetFVF(c.fvf), D3D_OK);
        // The stream stays bound with its stride of 28 bytes. No code in the table needs more, so
        // vertices 0 to 3 can be read under each of them.
        ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
        const DrawRecord* r = d3d_last_draw();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->fvf, c.fvf);
        EXPECT_EQ(r->layout.size, c.size) << "code " << c.fvf;
        EXPECT_EQ(r->layout.pretransformed, c.pretransformed) << "code " << c.fvf;
        EXPECT_EQ(r->layout.tex_count, c.tex_count) << "code " << c.fvf;
    }
    // A code the decoder refuses changes nothing: the last one still draws.
    EXPECT_EQ(device->SetFVF(D3DFVF_XYZ | 0x900), D3DERR_INVALIDCALL);  // nine coordinate sets
    // The last accepted code was the screen one, so its size must show again.
    ASSERT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    EXPECT_EQ(d3d_last_draw()->layout.size, screen.size);
    ASSERT_EQ(device->EndScene(), D3D_OK);
}

// Each index a draw reads must reach one of the stream's 16 vertices. The
// buffer's locks are replayed in order, then one triangle list is drawn.
TEST_F(D3D9DrawTest, IndexedDrawsRefuseIndicesPastTheStream) {
    // One write into the index buffer. The position and the number of values are in indices and
    // are turned into bytes when the lock is made.
    struct Lock {
        UINT first;                 // in indices
        std::vector<DWORD> values;  // written from there
        DWORD flags;
    };
    // One buffer, its writes in order, and a single draw with the answer it must get. Each case
    // makes its own buffer, so cases do not affect each other.
    struct Case {
        const char* what;
        D3DFORMAT format;
        UINT length;  // in indices
        std::vector<Lock> locks;
        INT base_vertex;
        UINT start_index, triangles;
        HRESULT expected;
    };
    const DWORD D = D3DLOCK_DISCARD;
    // What counts is base vertex plus index, which must lie in 0 to 15: 10 + 5 is accepted, 11 + 5
    // and -1 + 0 are refused, and -1 + 1 is vertex 0. The indices themselves must lie in the
    // buffer: of six, a triangle from 3 reads the last three, and one from 4 would need a seventh.
    const Case cases[] = {
        {"16-bit, the last vertex", D3DFMT_INDEX16, 6, {{0, {0, 1, 15}, D}}, 0, 0, 1, D3D_OK},
        {"16-bit, one past it", D3DFMT_INDEX16, 6, {{0, {0, 1, 16}, D}}, 0, 0, 1, D3DERR_INVALIDCALL},
        {"32-bit, the last vertex", D3DFMT_INDEX32, 6, {{0, {15, 0, 1}, D}}, 0, 0, 1, D3D_OK},
        {"32-bit, one past it", D3DFMT_INDEX32, 6, {{0, {16, 0, 1}, D}}, 0, 0, 1, D3DERR_INVALIDCALL},
        {"32-bit, beyond 16 bits", D3DFMT_INDEX32, 3, {{0, {0, 1, 0x10000}, D}}, 0, 0, 1, D3DERR_INVALIDCALL},
        {"base vertex onto the last", D3DFMT_INDEX16, 3, {{0, {0, 1, 5}, D}}, 10, 0, 1, D3D_OK},
        {"base vertex one past it", D3DFMT_INDEX16, 3, {{0, {0, 1, 5}, D}}, 11, 0, 1, D3DERR_INVALIDCALL},
        {"base vertex below the stream", D3DFMT_INDEX16, 3, {{0, {0, 1, 2}, D}}, -1, 0, 1, D3DERR_INVALIDCALL},
        {"base vertex back to vertex 0", D3DFMT_INDEX16, 3, {{0, {1, 2, 3}, D}}, -1, 0, 1, D3D_OK},
        {"start at the buffer's end", D3DFMT_INDEX16, 6, {{0, {0, 1, 2, 3, 4, 5}, D}}, 0, 3, 1, D3D_OK},
        {"start one past it", D3DFMT_INDEX16, 6, {{0, {0, 1, 2, 3, 4, 5}, D}}, 0, 4, 1, D3DERR_INVALIDCALL},
        // One buffer serving streams of other sizes: the far indices
        // elsewhere in it do not refuse this draw.
        {"far indices after the draw", D3DFMT_INDEX16, 6, {{0, {0, 1, 2, 200, 201, 202}, D}}, 0, 0, 1, D3D_OK},
        {"far indices locked apart", D3DFMT_INDEX32, 6, {{0, {3, 4, 5}, D}, {3, {90, 91, 92}, 0}}, 0, 0, 1, D3D_OK},
        {"far indices read", D3DFMT_INDEX16, 6, {{0, {0, 1, 2, 200, 201, 202}, D}}, 0, 1, 1, D3DERR_INVALIDCALL},
        // Relocked: what the last lock wrote counts.
        {"relocked with a bad index",
         D3DFMT_INDEX16,
         6,
         {{0, {0, 1, 2, 3, 4, 5}, D}, {4, {16}, 0}},
         0,
         0,
         2,
         D3DERR_INVALIDCALL},
        {"relocked, bad index mended", D3DFMT_INDEX32, 6, {{0, {0, 1, 2, 3, 4, 99}, D}, {5, {15}, 0}}, 0, 0, 2, D3D_OK},
        {"relocked inside, bad index beside",
         D3DFMT_INDEX16,
         6,
         {{0, {0, 1, 2, 3, 4, 99}, D}, {1, {7}, 0}},
         0,
         0,
         1,
         D3D_OK},
        // A discarding lock leaves the rest of the buffer undefined, and
        // hands it back unfilled: what a draw reads past the lock is still
        // checked against the stream.
        {"discarded, read past the lock",
         D3DFMT_INDEX16,
         6,
         {{0, {0, 1, 2, 3, 4, 99}, D}, {0, {0, 1, 2}, D}},
         0,
         0,
         2,
         D3DERR_INVALIDCALL},
        {"discarded, leftovers in range",
         D3DFMT_INDEX32,
         6,
         {{0, {0, 1, 2, 3, 4, 5}, D}, {0, {0, 1, 2}, D}},
         0,
         0,
         2,
         D3D_OK},
        {"discarded, read inside the lock",
         D3DFMT_INDEX16,
         6,
         {{0, {0, 1, 2, 3, 4, 5}, D}, {0, {0, 1, 2}, D}},
         0,
         0,
         1,
         D3D_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bytes per index. Lengths and lock positions are all scaled by it.
        const UINT size = c.format == D3DFMT_INDEX32 ? 4 : 2;
        IDirect3DIndexBuffer9* buffer = nullptr;
        ASSERT_EQ(device->CreateIndexBuffer(c.length * size, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, c.format,
                                            D3DPOOL_DEFAULT, &buffer),
                  D3D_OK);
        for (const Lock& lock : c.locks) {
            void* data = nullptr;
            // Only the part being written is locked, so the cases with two locks really test what
            // the buffer knows about separate ranges.
            ASSERT_EQ(buffer->Lock(lock.first * size, UINT(lock.values.size()) * size, &data, lock.flags), D3D_OK);
            for (std::size_t i = 0; i < lock.values.size(); ++i) {
                if (size == 4) {
                    static_cast<DWORD*>(data)[i] = lock.values[i];
                } else {
                    // The narrowing loses nothing here: the one value beyond 16 bits is in a
                    // 32-bit case.
                    static_cast<WORD*>(data)[i] = static_cast<WORD>(lock.values[i]);
                }
            }
            ASSERT_EQ(buffer->Unlock(), D3D_OK);
        }
        device->SetIndices(buffer);
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        // The vertex range passed is 0 to 15 in each case, even with base 10, where it would run
        // past the stream. The indices actually read decide the answer, not this range.
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, c.base_vertex, 0, 16, c.start_index, c.triangles),
                  c.expected);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        // A bound buffer is kept alive by the device, so it is unbound first and the Release below
        // can be the last.
        device->SetIndices(nullptr);
        buffer->Release();
    }
}

// Fills a buffer through 40 separate locks and checks that the one bad triangle is still found
// exactly, both alone and inside longer draws.
TEST_F(D3D9DrawTest, IndexedDrawsOfABufferLockedTriangleByTriangle) {
    // More locks than the buffer keeps runs for, as the interface appends
    // all frame long: each triangle on its own, one of them bad.
    constexpr UINT kTriangles = 40, kBad = 17;
    IDirect3DIndexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(kTriangles * 3 * 2, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                        D3DPOOL_DEFAULT, &buffer),
              D3D_OK);
    for (UINT t = 0; t < kTriangles; ++t) {
        void* data = nullptr;
        // A triangle is three 16-bit indices, 6 bytes. Only the first lock discards; the others
        // must keep the triangles already written.
        ASSERT_EQ(buffer->Lock(t * 6, 6, &data, t == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE), D3D_OK);
        // The good triangles end on a vertex from 0 to 15, and triangle 17 ends on 16, one past
        // the stream.
        const WORD last = t == kBad ? WORD(16) : WORD(t % 16);
        const WORD triangle[] = {0, 1, last};
        std::memcpy(data, triangle, sizeof triangle);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
    }
    device->SetIndices(buffer);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    for (UINT t = 0; t < kTriangles; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 16, t * 3, 1),
                  t == kBad ? D3DERR_INVALIDCALL : D3D_OK);
    }
    // All 40 triangles include number 17, so the whole draw is refused.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 16, 0, kTriangles), D3DERR_INVALIDCALL);
    // Seventeen triangles are numbers 0 to 16 and stop just before the bad one.
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 16, 0, kBad), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    device->SetIndices(nullptr);
    buffer->Release();
}

// Changes an index between two draws under a single lock. The first must be refused and the second
// accepted, so a result remembered from the first draw or from an earlier unlock would fail here.
TEST_F(D3D9DrawTest, IndexedDrawsReadTheBytesOfABufferStillLocked) {
    // Locked, the buffer's bytes may change under the draw: they are read.
    void* data = nullptr;
    // The lock covers the first triangle, and not discarding keeps its first two indices at 0 and
    // 1.
    ASSERT_EQ(indices->Lock(0, 6, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    static_cast<WORD*>(data)[2] = 16;
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 16, 0, 1), D3DERR_INVALIDCALL);
    // No unlock lies in between; the next draw has to see this write by itself.
    static_cast<WORD*>(data)[2] = 15;
    EXPECT_EQ(device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 16, 0, 1), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    ASSERT_EQ(indices->Unlock(), D3D_OK);
    const DrawRecord* r = d3d_last_draw();
    ASSERT_NE(r, nullptr);
    // The last record is from the accepted draw and holds the indices as they were then.
    EXPECT_EQ(r->indices, (std::vector<UINT>{0, 1, 15}));
}

// Separates three things: the number of draws recorded, the records still held, and the calls
// made. Their values drift apart once the history is full or the device is lost.
TEST_F(D3D9DrawTest, DrawsWhileLostAndOldRecordsAreNotKept) {
    d3d_set_draw_history(2);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // Each point draw starts at its own number, so a record can be recognised by its start vertex.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, i, 1), D3D_OK);
    d3d_lose_device();
    EXPECT_EQ(device->DrawPrimitive(D3DPT_POINTLIST, 0, 1), D3D_OK);  // succeeds and draws nothing
    ASSERT_EQ(device->EndScene(), D3D_OK);
    // The draw on the lost device is not counted as drawn.
    EXPECT_EQ(d3d_draw_count(), 3u);
    // Draws are looked up by their number since the log was reset, not by their place in the
    // history. With room for two, number 0 has gone and number 2 is still found under 2.
    EXPECT_EQ(d3d_draw(0), nullptr);
    ASSERT_NE(d3d_draw(2), nullptr);
    EXPECT_EQ(d3d_draw(2)->start_vertex, 2u);
    // Calls are counted even when nothing is drawn: three before the loss and one after.
    EXPECT_EQ(d3d_call_count(D3DCall::DrawPrimitive), 4u);
    d3d_allow_reset();
}

// ---------------------------------------------------------------------------
// Clear and StretchRect

DWORD pixel32(IDirect3DSurface9* surface, int x, int y) {
    // Reads one pixel as it is stored. The caller must pass a surface that can be locked and has 4
    // bytes per pixel, since x is scaled by 4.
    D3DLOCKED_RECT locked;
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    DWORD value;
    // Rows lie Pitch bytes apart, which may be more than the width times 4.
    std::memcpy(&value, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    surface->UnlockRect();
    return value;
}

// Checks colour first, pixel by pixel at the edges of the cleared areas, then depth and stencil on
// two surfaces. The refused calls between them cover arguments that do not fit together.
TEST_F(D3D9Test, ClearWritesTheViewportAndRectangles) {
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x11223344, 1.0f, 0), D3D_OK);
    // The target is 64 by 48, so this is its last pixel and the clear reached the far corner.
    EXPECT_EQ(pixel32(back, 63, 47), 0xFF223344u);  // X8: the unused byte reads opaque

    // Covers x 8 to 23 and y 4 to 11.
    const D3DVIEWPORT9 vp = {8, 4, 16, 8, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
    // Rectangles are in target coordinates with the right and bottom edges left out, and are cut
    // to the viewport. The first leaves x 8 to 11, y 4 to 5; the second x 20 to 23, y 10 to 11.
    const D3DRECT rects[] = {{0, 0, 12, 6}, {20, 10, 40, 40}};
    ASSERT_EQ(device->Clear(2, rects, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    EXPECT_EQ(pixel32(back, 8, 4), 0xFF0000FFu);  // first rectangle inside the viewport
    EXPECT_EQ(pixel32(back, 11, 5), 0xFF0000FFu);
    EXPECT_EQ(pixel32(back, 7, 4), 0xFF223344u);    // left of the viewport
    EXPECT_EQ(pixel32(back, 12, 5), 0xFF223344u);   // right of the rectangle
    EXPECT_EQ(pixel32(back, 23, 11), 0xFF0000FFu);  // second rectangle, cut at the viewport
    EXPECT_EQ(pixel32(back, 24, 11), 0xFF223344u);
    EXPECT_EQ(pixel32(back, 20, 12), 0xFF223344u);

    // A count of one needs an array of rectangles.
    EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // At least one of target, depth and stencil has to be asked for.
    EXPECT_EQ(device->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    // A depth to clear to must lie between 0 and 1.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 2.0f, 0), D3DERR_INVALIDCALL);
    back->Release();

    // Depth and stencil: D24S8 keeps depth in the upper 24 bits.
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->CreateDepthStencilSurface(4, 4, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, TRUE, &depth), D3D_OK);
    EXPECT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
    // The viewport set above starts at x 8 and would miss the 4 by 4 depth surface altogether, so
    // without this the depth clears below would write nothing.
    const D3DVIEWPORT9 full = {0, 0, 64, 48, 0.0f, 1.0f};
    device->SetViewport(&full);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0x5A), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0x77), D3D_OK);  // stencil stays
    D3DLOCKED_RECT locked;
    EXPECT_EQ(depth->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);  // D24S8 is not lockable
    device->SetDepthStencilSurface(nullptr);
    // Clearing depth with no depth surface bound is an error and not a silent success.
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    depth->Release();

    IDirect3DSurface9* lockable = nullptr;
    // This format can be locked, so the depth a clear wrote can be read back.
    ASSERT_EQ(device->CreateDepthStencilSurface(4, 4, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE, 0, FALSE, &lockable),
              D3D_OK);
    device->SetDepthStencilSurface(lockable);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
    EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0.5f, 0), D3DERR_INVALIDCALL);  // no stencil bits
    ASSERT_EQ(lockable->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    WORD z;
    // Second pixel of the second row, at 2 bytes per pixel.
    std::memcpy(&z, static_cast<BYTE*>(locked.pBits) + locked.Pitch + 2, 2);
    // Half of 65535 is 32767.5, which is rounded up.
    EXPECT_EQ(z, 32768);
    lockable->UnlockRect();
    device->SetDepthStencilSurface(nullptr);
    lockable->Release();
}

// Passes marked colours from surface to surface, ending in the back buffer where they can be read.
// The order of copies matters: each surface is reused, and a later step relies on what an earlier
// one left in it.
TEST_F(D3D9Test, StretchRectCopiesWithPointSamplingAndConverts) {
    IDirect3DTexture9* source = nullptr;
    IDirect3DTexture9* small = nullptr;
    IDirect3DTexture9* mask = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &source), D3D_OK);
    ASSERT_EQ(device->CreateTexture(2, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &small), D3D_OK);
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8, D3DPOOL_DEFAULT, &mask), D3D_OK);
    IDirect3DSurface9 *s = nullptr, *d = nullptr, *m = nullptr, *back = nullptr;
    // Each of these calls hands out a reference of its own, released at the end together with the
    // textures.
    source->GetSurfaceLevel(0, &s);
    small->GetSurfaceLevel(0, &d);
    mask->GetSurfaceLevel(0, &m);
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);

    // Paint the source's four quadrants through clears.
    device->SetRenderTarget(0, s);
    const D3DRECT quadrant[] = {{0, 0, 2, 2}, {2, 0, 4, 2}, {0, 2, 2, 4}, {2, 2, 4, 4}};
    // The low byte names the quadrant, and the alphas differ so that the copy into the back buffer
    // shows what becomes of them.
    const D3DCOLOR colours[] = {0xFF000001, 0x80000002, 0x40000003, 0x00000004};
    for (int i = 0; i < 4; ++i) device->Clear(1, &quadrant[i], D3DCLEAR_TARGET, colours[i], 1.0f, 0);

    // Render-target levels are not lockable; read them back through the back buffer.
    ASSERT_EQ(device->StretchRect(s, nullptr, d, nullptr, D3DTEXF_LINEAR), D3D_OK);
    const RECT corner = {0, 0, 2, 2};
    ASSERT_EQ(device->StretchRect(d, nullptr, back, &corner, D3DTEXF_POINT), D3D_OK);
    EXPECT_EQ(pixel32(back, 0, 0), 0xFF000001u);
    // The back buffer has no alpha, so the 0x80 of this colour reads back as 0xFF.
    EXPECT_EQ(pixel32(back, 1, 0), 0xFF000002u);
    EXPECT_EQ(pixel32(back, 0, 1), 0xFF000003u);
    EXPECT_EQ(pixel32(back, 1, 1), 0xFF000004u);

    // Stretching up repeats pixels; alpha-only A8 converts with black colour.
    device->SetRenderTarget(0, m);
    // A8 stores only the 0x80; the white is dropped.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80FFFFFF, 1.0f, 0);
    // Overwrites the painted quadrants in s. The small surface d still has their colours, and the
    // stretch below uses those.
    ASSERT_EQ(device->StretchRect(m, nullptr, s, nullptr, D3DTEXF_NONE), D3D_OK);
    // Two pixels stretched over eight give four columns each: x 10 to 13 show the first and 14 to
    // 17 the second, which is why 13 and 14 are checked.
    const RECT wide = {10, 10, 18, 12};
    ASSERT_EQ(device->StretchRect(d, nullptr, back, &wide, D3DTEXF_NONE), D3D_OK);
    EXPECT_EQ(pixel32(back, 13, 10), 0xFF000001u);
    EXPECT_EQ(pixel32(back, 14, 10), 0xFF000002u);
    // Replaces the colours in d, so it has to come after the wide stretch has read them.
    ASSERT_EQ(device->StretchRect(s, nullptr, d, nullptr, D3DTEXF_NONE), D3D_OK);
    ASSERT_EQ(device->StretchRect(d, nullptr, back, &corner, D3DTEXF_NONE), D3D_OK);
    EXPECT_EQ(pixel32(back, 1, 1), 0xFF000000u);  // through X8: colour 0, opaque

    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed), D3D_OK);
    IDirect3DSurface9* plain = nullptr;
    managed->GetSurfaceLevel(0, &plain);
    // The source is a level of a managed texture that is no render target, and the copy is
    // refused.
    EXPECT_EQ(device->StretchRect(plain, nullptr, d, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    // A surface cannot be stretched onto itself.
    EXPECT_EQ(device->StretchRect(s, nullptr, s, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    // Five columns from a surface four wide: a rectangle past the edge is refused, not cut.
    const RECT outside = {0, 0, 5, 4};
    EXPECT_EQ(device->StretchRect(s, &outside, d, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->StretchRect(s, nullptr, d, nullptr, D3DTEXF_ANISOTROPIC), D3DERR_INVALIDCALL);

    // The mask's surface is still the render target; binding the back buffer makes the device let
    // go of it before the releases.
    device->SetRenderTarget(0, back);
    for (IDirect3DSurface9* surface : {s, d, m, back, plain}) surface->Release();
    for (IDirect3DTexture9* texture : {source, small, mask, managed}) texture->Release();
}

}  // namespace
