/*
 * Checks the vertex format table and the dynamic vertex and index buffers of Sys3d through what
 * the headless device records. append_vertices() and append_indices() return the position where
 * the data was placed, and the draws that follow count their start from the last append. A buffer
 * without enough room left starts again at 0, while an append larger than the whole buffer ends
 * the program. The last tests cover failing device calls and the text log of a frame.
 */
#include <cstring>
#include <vector>

#include "platform/d3d9_vertex.h"
#include "tests/engine/device/sys3d_fixture.h"

using namespace sys3d_test;

TEST(VertexFormat, TableAgreesWithTheFvfCodes) {
    for (i32 kind = 0; kind < kVertexKinds; ++kind) {
        const VertexFormatInfo* info = vertex_format_info(kind);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->kind, kind);
        // A kind without an FVF code has nothing to decode, so it gets no checks beyond those
        // above.
        if (info->fvf == 0) continue;
        plat::VertexLayout layout{};
        ASSERT_TRUE(plat::decode_fvf(info->fvf, &layout)) << kind;
        EXPECT_EQ(layout.pretransformed, info->pretransformed != 0) << kind;
        EXPECT_EQ(layout.normal.offset < 0, info->no_normal != 0) << kind;
        if (!info->no_normal) {
            EXPECT_EQ(static_cast<u32>(layout.normal.offset), info->normal_offset) << kind;
        }
        // Kind 9 steps further than its FVF describes.
        EXPECT_EQ(layout.size, kind == 9 ? 48u : info->size) << kind;
    }
    EXPECT_EQ(vertex_format_info(-1), nullptr);
    EXPECT_EQ(vertex_format_info(10), nullptr);
}

namespace {

std::vector<u8> vertices(i32 kind, u32 count) {
    return std::vector<u8>(size_t(vertex_format_info(kind)->size) * count, 0);
}

}  // namespace

TEST_F(Sys3dTest, DynamicVertexBufferIsARing) {
    start();
    std::vector<u8> big = vertices(1, 12000), small = vertices(1, 300);
    EXPECT_EQ(s->append_vertices(1, big.data(), 12000), 0u);
    // 12000 + 300 does not fit: the buffer wraps with a discard.
    EXPECT_EQ(s->append_vertices(1, small.data(), 300), 0u);
    EXPECT_EQ(s->vertex_positions[1], 300u);
    // 300 + 288 stays well below the 12288 vertices the buffer holds, so this goes right behind
    // the last append.
    EXPECT_EQ(s->append_vertices(1, small.data(), 288), 300u);

    std::vector<u8> rest = vertices(4, 12288);
    // Kind 4 starts at 0 although kind 1 has moved on: positions are kept per kind.
    EXPECT_EQ(s->append_vertices(4, rest.data(), 1), 0u);
    EXPECT_EQ(s->append_vertices(4, rest.data(), 12287), 1u);  // exactly full: no wrap
    EXPECT_EQ(s->append_vertices(4, rest.data(), 1), 0u);      // one more wraps
    EXPECT_EQ(s->last_kind, 4);
    EXPECT_EQ(s->last_stride, 24u);
    EXPECT_EQ(s->pending_state().vertex_kind, 4);
    EXPECT_EQ(plat::d3d_call_count(plat::D3DCall::VertexBuffer_Lock), 6u);

    // A reset starts every kind at 0 again.
    s->reset();
    EXPECT_EQ(s->append_vertices(1, small.data(), 10), 0u);
    EXPECT_EQ(s->append_vertices(1, small.data(), 10), 10u);
}

TEST_F(Sys3dTest, DrawsUseTheLastAppendsAndCountTriangles) {
    start();
    float quad[4][6];  // kind 4: position, diffuse, one 2D coordinate
    for (int i = 0; i < 4; ++i) {
        quad[i][0] = static_cast<float>(i);
        quad[i][1] = 10.0f * static_cast<float>(i);
        quad[i][2] = 0.5f;
        u32 colour = 0xFF000000u | static_cast<u32>(i);
        // The colour's bits are copied into the float slot as they are; an assignment would
        // convert the number.
        std::memcpy(&quad[i][3], &colour, 4);
        quad[i][4] = quad[i][5] = 0.0f;
    }
    // Seven vertices and five indices go in first, so that the quad does not start at 0 and a
    // missing offset would show.
    std::vector<u8> pad = vertices(4, 7);
    s->append_vertices(4, pad.data(), 7);
    EXPECT_EQ(s->append_vertices(4, quad, 4), 7u);
    const u16 pad_indices[5] = {};
    s->append_indices(pad_indices, 5, 0);
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_EQ(s->append_indices(indices, 6, 0), 5u);
    s->apply_material_state();
    s->device->BeginScene();

    s->begin_frame_stats();
    // Starts at index 3 of the last append, which is 5 + 3 = 8 in the buffer. The indices there
    // are 0, 2, 3, so the triangle takes y = 20 from vertex 2 and the colour 0xFF000003 from
    // vertex 3.
    s->draw_indexed(4, 3, 1);
    const plat::DrawRecord* draw = plat::d3d_last_draw();
    ASSERT_NE(draw, nullptr);
    EXPECT_TRUE(draw->indexed);
    EXPECT_EQ(draw->type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draw->base_vertex, 7);
    EXPECT_EQ(draw->vertex_count, 4u);
    EXPECT_EQ(draw->start_index, 8u);
    ASSERT_EQ(draw->vertices.size(), 3u);
    EXPECT_EQ(draw->vertices[0].position[0], 0.0f);
    EXPECT_EQ(draw->vertices[1].position[1], 20.0f);
    EXPECT_EQ(draw->vertices[2].diffuse, 0xFF000003u);
    EXPECT_EQ(s->stats[0], 1u);

    s->draw_primitive(6, 0, 2);  // a fan does not count
    EXPECT_EQ(plat::d3d_last_draw()->type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(plat::d3d_last_draw()->start_vertex, 7u);
    EXPECT_EQ(s->stats[0], 1u);
    s->draw_primitive(5, 0, 2);
    EXPECT_EQ(s->stats[0], 3u);
    for (i32 kind : {0, 7, 9}) {
        s->draw_primitive(kind, 0, 1);
        EXPECT_EQ(plat::d3d_last_draw()->type, D3DPT_TRIANGLELIST) << kind;
    }
    s->draw_primitive(1, 0, 4);
    EXPECT_EQ(plat::d3d_last_draw()->type, D3DPT_POINTLIST);
    s->draw_primitive(3, 0, 3);
    EXPECT_EQ(plat::d3d_last_draw()->type, D3DPT_LINESTRIP);
    // 1 from the indexed list, 2 from the strip and 3 from kinds 0, 7 and 9; the fan, the points
    // and the lines add nothing.
    EXPECT_EQ(s->stats[0], 6u);

    s->end_frame_stats();
    EXPECT_EQ(s->last_stats[0], 6u);
    s->begin_frame_stats();
    EXPECT_EQ(s->stats[0], 0u);
    s->device->EndScene();
}

TEST_F(Sys3dTest, IndicesAreOffsetByTheBase) {
    start();
    std::vector<u8> mesh = vertices(1, 103);
    s->append_vertices(1, mesh.data(), 103);
    const u16 indices[3] = {0, 1, 2};
    // The base is added to the stored indices, so 0, 1, 2 become 100, 101, 102; with 103 vertices,
    // 102 is the last valid one.
    EXPECT_EQ(s->append_indices(indices, 3, 100), 0u);
    s->apply_material_state();
    s->device->BeginScene();
    s->draw_indexed(4, 0, 1);
    s->device->EndScene();
    ASSERT_NE(plat::d3d_last_draw(), nullptr);
    EXPECT_EQ(plat::d3d_last_draw()->indices, (std::vector<UINT>{100, 101, 102}));

    std::vector<u16> many(16384, 0);
    EXPECT_EQ(s->append_indices(many.data(), 16381, 0), 3u);  // exactly full
    EXPECT_EQ(s->append_indices(many.data(), 1, 0), 0u);      // wraps
}

TEST_F(Sys3dTest, OversizedAppendsAreFatal) {
    start();
    // One more than the 12288 the buffer holds, so wrapping cannot make room either; the index
    // case is one above 16384.
    std::vector<u8> too_many = vertices(0, 12289);
    EXPECT_EXIT(s->append_vertices(0, too_many.data(), 12289), ::testing::ExitedWithCode(254),
                "Cannot lock vertex buffer \\(D3DERR_INVALIDCALL\\)");
    std::vector<u16> indices(16385, 0);
    EXPECT_EXIT(s->append_indices(indices.data(), 16385, 0), ::testing::ExitedWithCode(254),
                "Cannot lock index buffer \\(D3DERR_INVALIDCALL\\)");
}

TEST_F(Sys3dTest, BufferFailuresAreFatalWithTheResultName) {
    plat::d3d_inject_failure(plat::D3DCall::CreateVertexBuffer, D3DERR_OUTOFVIDEOMEMORY, 3);
    EXPECT_EXIT(s->init(), ::testing::ExitedWithCode(254), "Cannot create vertex buffer \\(D3DERR_OUTOFVIDEOMEMORY\\)");
    // init() failed in a child process, and the injected failure is still set in this one. It has
    // to be cleared before the next case, and again before the real start() below.
    plat::d3d_reset_hooks();
    plat::d3d_inject_failure(plat::D3DCall::CreateIndexBuffer, E_OUTOFMEMORY);
    EXPECT_EXIT(s->init(), ::testing::ExitedWithCode(254), "Cannot create index buffer \\(E_OUTOFMEMORY\\)");
    plat::d3d_reset_hooks();
    start();
    plat::d3d_inject_failure(plat::D3DCall::VertexBuffer_Lock, D3DERR_WASSTILLDRAWING);
    std::vector<u8> one = vertices(2, 1);
    EXPECT_EXIT(s->append_vertices(2, one.data(), 1), ::testing::ExitedWithCode(254),
                "Cannot lock vertex buffer \\(D3DERR_WASSTILLDRAWING\\)");
}

TEST_F(Sys3dTest, CommandLogOfTheLastFrame) {
    start();
    s->begin_frame_stats();
    // A null name and an empty name are logged differently, and a long name is cut to its first 32
    // characters.
    s->log_texture(nullptr);
    s->log_texture("");
    s->log_texture("a_texture_name_longer_than_thirty_two_chars");
    s->log_draw(12);
    s->end_frame_stats();
    std::string path = dir.file("frame.log");
    ASSERT_TRUE(s->write_command_log(path.c_str()));
    EXPECT_EQ(TempDir::read(path),
              "SetTexture :NULL\r\nSetTexture :(unnamed)\r\nSetTexture :a_texture_name_longer_than_thirt\r\n"
              "DrawPrimitive :12\r\n\r\n");
}
