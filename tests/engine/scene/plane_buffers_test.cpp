/*
 * Checks how Plane::upload carries a mesh's vertex and index arrays into Direct3D 9 buffers on a
 * headless device. A test makes a mesh with a known byte pattern, uploads it, then locks the
 * buffers and compares them with the arrays. Changes reach the device only after invalidate has
 * marked them and upload has run, and upload returns 1 when it handled such a change and 0 when
 * there was nothing to do. The later tests cover meshes that hold no buffers, device reset,
 * release and device failures.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/device/sys3d.h"
#include "engine/scene/plane.h"
#include "platform/d3d9_headless.h"
#include "platform/d3dx9math.h"
#include "tests/engine/device/device_listeners.h"
#include "tests/engine/device/texture_fixture.h"

namespace {

using plat::D3DCall;

class PlaneBuffersTest : public texture_test::DeviceTest {
protected:
    void TearDown() override {
        // Slots that no test took are freed too, so free has to accept a Plane that was only
        // default constructed.
        for (Plane& p : meshes) p.free();
        DeviceTest::TearDown();
    }
    // A mesh of `vertices` vertices whose bytes count up from `seed`, and
    // `triangles` triangles over them.
    Plane* make(u8 kind, i32 vertices, i32 triangles, u8 seed = 0) {
        // Slots are handed out in order and not given back, so one test can make at most four
        // meshes.
        Plane* p = &meshes[used++];
        p->init(kind, 0);
        p->alloc(vertices, triangles, 1, 1);
        fill(p, seed);
        return p;
    }
    static void fill(Plane* p, u8 seed) {
        i32 size = 0;
        u8* bytes = static_cast<u8*>(p->get_vertices(&size));
        // The values wrap at 256. With seed 10, four vertices of 36 bytes hold 10 to 153, so a
        // shifted or short copy shows up.
        for (i32 i = 0; i < p->vertex_count * size; i++) bytes[i] = u8(seed + i);
        // With four vertices, two triangles and seed 10 the triangles are (0, 1, 1) and (1, 2, 1).
        // The third index needs at least three vertices to stay in range. A mesh without triangles
        // skips the loop, so a vertex count of zero is never used as a divisor.
        for (i32 t = 0; t < p->triangle_count; t++)
            p->set_triangle(t, 0, u16(t % p->vertex_count), u16((t + 1) % p->vertex_count), u16(seed % 3));
        // Writes through the pointer from get_vertices are not noticed by themselves; without this
        // call upload could keep the old buffer contents.
        p->invalidate(Plane::CHANGE_ALL);
    }
    static std::vector<u8> vertex_bytes(IDirect3DVertexBuffer9* vb, UINT bytes) {
        void* data = nullptr;
        // Write-only buffers refuse read-only locks; a plain lock shows the bytes.
        if (vb->Lock(0, bytes, &data, 0) != D3D_OK || !data) {
            ADD_FAILURE() << "lock failed";
            return {};
        }
        // The locked pointer is valid only until Unlock, so the bytes are copied out first.
        std::vector<u8> out(static_cast<u8*>(data), static_cast<u8*>(data) + bytes);
        vb->Unlock();
        return out;
    }
    static std::vector<u8> index_bytes(IDirect3DIndexBuffer9* ib, UINT bytes) {
        void* data = nullptr;
        // Write-only buffers refuse read-only locks; a plain lock shows the bytes.
        if (ib->Lock(0, bytes, &data, 0) != D3D_OK || !data) {
            ADD_FAILURE() << "lock failed";
            return {};
        }
        std::vector<u8> out(static_cast<u8*>(data), static_cast<u8*>(data) + bytes);
        ib->Unlock();
        return out;
    }
    // The buffers hold exactly the mesh's arrays.
    static void expect_contents(Plane* p) {
        i32 size = 0;
        const u8* v = static_cast<const u8*>(p->get_vertices(&size));
        // A triangle takes 6 bytes, three 16-bit indices. Only the part in use is compared,
        // because a buffer may be larger than the mesh's present data.
        UINT vb = UINT(p->vertex_count * size), ib = UINT(p->triangle_count * 6);
        // A failed ASSERT leaves only this helper, which avoids the null buffer, but the calling
        // test goes on.
        ASSERT_NE(p->vertex_buffer, nullptr);
        ASSERT_NE(p->index_buffer, nullptr);
        EXPECT_EQ(vertex_bytes(p->vertex_buffer, vb), std::vector<u8>(v, v + vb));
        const u8* i = reinterpret_cast<const u8*>(p->indices);
        EXPECT_EQ(index_bytes(p->index_buffer, ib), std::vector<u8>(i, i + ib));
    }
    static bool registered(const Plane* p) { return device_listener_registered(&p->listener); }

    // Freed before the device goes, whatever the test did.
    Plane meshes[4];
    int used = 0;
};

}  // namespace

TEST_F(PlaneBuffersTest, FirstUploadBuildsStaticBuffers) {
    Plane* p = make(1, 4, 2, 10);
    EXPECT_FALSE(registered(p));
    EXPECT_EQ(p->upload(), 1);
    EXPECT_EQ(p->dirty, 0u);
    EXPECT_EQ(p->all_opaque, 1);
    // Buffers in the default pool must be released before a Direct3D 9 device can be reset, so the
    // mesh has to be a device listener from its first upload on.
    EXPECT_TRUE(registered(p));

    D3DVERTEXBUFFER_DESC vd{};
    p->vertex_buffer->GetDesc(&vd);
    // The 36 bytes agree with the FVF code: position 12, normal 12, diffuse colour 4 and one pair
    // of texture coordinates 8.
    EXPECT_EQ(vd.Size, 4u * 36);
    EXPECT_EQ(vd.FVF, 0x152u);
    EXPECT_EQ(vd.Format, D3DFMT_VERTEXDATA);
    EXPECT_EQ(vd.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(vd.Usage & D3DUSAGE_DYNAMIC, 0u);
    EXPECT_NE(vd.Usage & D3DUSAGE_WRITEONLY, 0u);
    D3DINDEXBUFFER_DESC id{};
    p->index_buffer->GetDesc(&id);
    EXPECT_EQ(id.Size, 2u * 3 * 2);
    EXPECT_EQ(id.Format, D3DFMT_INDEX16);
    EXPECT_EQ(id.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(id.Usage & D3DUSAGE_DYNAMIC, 0u);
    expect_contents(p);

    EXPECT_EQ(p->upload(), 0) << "nothing changed";
    EXPECT_EQ(plat::d3d_call_count(D3DCall::CreateVertexBuffer), 1u);
}

TEST_F(PlaneBuffersTest, PassTwoMaterialsMakeTheMeshNotAllOpaque) {
    Plane* p = make(1, 3, 1);
    // Set before the first upload, which works out all_opaque; init's pass of 1 gave all_opaque 1
    // in the test above.
    p->materials[0].pass = 2;
    p->upload();
    EXPECT_EQ(p->all_opaque, 0);
}

TEST_F(PlaneBuffersTest, OnlyDeviceChangesRefillAndBuffersOnlyGrow) {
    Plane* p = make(4, 6, 4, 1);
    ASSERT_EQ(p->upload(), 1);
    IDirect3DVertexBuffer9* vb = p->vertex_buffer;
    // The serial identifies the buffer object itself, since a new buffer could be given the
    // address of a freed one.
    unsigned serial = plat::d3d_serial(vb);

    // Material state alone does not reach the buffers.
    static_cast<u8*>(p->get_vertices(nullptr))[0] = 0xAB;
    p->invalidate(Plane::CHANGE_MATERIALS);
    EXPECT_EQ(p->upload(), 0);
    // The buffer still shows seed 1 as its first byte, although the array already holds 0xAB.
    EXPECT_EQ(vertex_bytes(vb, 1)[0], 1);

    p->invalidate(Plane::CHANGE_VERTICES);
    EXPECT_EQ(p->upload(), 1);
    EXPECT_EQ(vertex_bytes(vb, 1)[0], 0xAB);

    // Smaller data refills the same buffers.
    p->clear();
    // Three vertices of 24 bytes need 72 bytes and the buffer has 144 from the first six, so it is
    // kept.
    p->reserve_vertices(3, 0);
    p->reserve_triangles(1, 0);
    p->reserve_materials(1);
    fill(p, 7);
    EXPECT_EQ(p->upload(), 1);
    EXPECT_EQ(plat::d3d_serial(p->vertex_buffer), serial);
    expect_contents(p);

    // More vertices than the buffer holds: a new one.
    p->reserve_vertices(20, 0);
    fill(p, 9);
    EXPECT_EQ(p->upload(), 1);
    EXPECT_NE(plat::d3d_serial(p->vertex_buffer), serial);
    D3DVERTEXBUFFER_DESC vd{};
    p->vertex_buffer->GetDesc(&vd);
    EXPECT_EQ(vd.Size, 23u * 24);
    EXPECT_EQ(vd.FVF, 0x142u);
    expect_contents(p);
}

TEST_F(PlaneBuffersTest, KindsWithTheirOwnUsageOrDeclaration) {
    Plane* points = make(6, 3, 1);
    Plane* tangent = make(5, 3, 1);
    points->upload();
    tangent->upload();
    D3DVERTEXBUFFER_DESC pd{}, td{};
    points->vertex_buffer->GetDesc(&pd);
    tangent->vertex_buffer->GetDesc(&td);
    EXPECT_NE(pd.Usage & D3DUSAGE_POINTS, 0u);
    EXPECT_EQ(pd.FVF, 0x62u);
    EXPECT_EQ(pd.Size, 3u * 20);
    EXPECT_EQ(td.Usage & D3DUSAGE_POINTS, 0u);
    // In Direct3D 9 an FVF of 0 means the layout comes from a vertex declaration instead of a
    // code.
    EXPECT_EQ(td.FVF, 0u);
    EXPECT_EQ(td.Size, 3u * 72);
}

TEST_F(PlaneBuffersTest, DynamicAndSharedMeshesHoldNoBuffers) {
    Plane* dyn = make(4, 4, 2);
    // A dynamic mesh still reports and clears its pending change, but creates no buffers and so
    // needs no device listener.
    dyn->dynamic = 1;
    dyn->dirty = 0x4;
    EXPECT_EQ(dyn->upload(), 1);
    EXPECT_EQ(dyn->dirty, 0u);
    EXPECT_EQ(dyn->upload(), 0);
    EXPECT_EQ(dyn->vertex_buffer, nullptr);
    EXPECT_FALSE(registered(dyn));

    Plane* source = make(4, 4, 2);
    Plane& copy = *make(4, 0, 0);
    copy.shared = 1;
    copy.source = source;
    D3DXMATRIX t;
    D3DXMatrixIdentity(&t);
    t._42 = 5;
    copy.nodes[0].set_local(&t);
    copy.dirty = 0x6;
    EXPECT_EQ(copy.upload(), 0);
    EXPECT_EQ(copy.vertex_buffer, nullptr);
    EXPECT_EQ(copy.nodes[0].world._42, 5.0f) << "a shared copy still brings its nodes up to date";
    // The copy is detached before TearDown, which frees the meshes in slot order and would reach
    // the source first.
    copy.shared = 0;
    copy.source = nullptr;
}

// A mesh holds its scale and unscale nodes only once a bone is scaled.
TEST_F(PlaneBuffersTest, UploadBringsTheSplitChainsUpToDate) {
    Plane* p = make(1, 3, 1);
    EXPECT_EQ(p->scale_nodes, nullptr);
    EXPECT_EQ(p->unscale_nodes, nullptr);
    // The first scale creates both node arrays, so the null checks above have to come before it.
    p->set_node_scale(0, 3, 3, 3, true);
    ASSERT_NE(p->scale_nodes, nullptr);
    EXPECT_EQ(p->scale_nodes[0].mode, TransformNode::MODE_SCALE);
    EXPECT_EQ(p->unscale_nodes[0].mode, TransformNode::MODE_UNSCALE);
    p->upload();
    // Bone 0 hangs from a parentless scale node, which applies its scale twice.
    EXPECT_EQ(p->nodes[0].world._11, 9.0f);
    EXPECT_EQ(p->unscale_nodes[0].dirty, 0);
}

TEST_F(PlaneBuffersTest, DeviceResetRebuildsTheBuffers) {
    Plane& a = *make(1, 5, 3, 3);
    Plane& b = *make(4, 4, 2, 4);
    a.upload();
    b.upload();
    unsigned old_serial = plat::d3d_serial(a.vertex_buffer);

    // The contents come back from the mesh's own arrays, which therefore have to stay in memory
    // after an upload. The direct calls below pass 0 for the release half and 1 for the restore
    // half.
    sys3d.reset();
    EXPECT_NE(a.vertex_buffer, nullptr);
    EXPECT_NE(plat::d3d_serial(a.vertex_buffer), old_serial);
    expect_contents(&a);
    expect_contents(&b);

    // The release half alone leaves the mesh without buffers; a shared copy
    // is not rebuilt by the restore half.
    Plane::on_device_event(&a, 0, 0);
    EXPECT_EQ(a.vertex_buffer, nullptr);
    EXPECT_EQ(a.index_buffer, nullptr);
    a.shared = 1;
    Plane::on_device_event(&a, 1, 0);
    EXPECT_EQ(a.vertex_buffer, nullptr);
    a.shared = 0;
    Plane::on_device_event(&a, 1, 0);
    expect_contents(&a);
}

TEST_F(PlaneBuffersTest, ReleaseDataUnregistersAndFreesTheBuffers) {
    Plane* p = make(1, 3, 1);
    p->upload();
    // Counted after the upload, so the difference of two is the vertex buffer and the index
    // buffer.
    unsigned live = plat::d3d_live_objects();
    p->release_data();
    EXPECT_FALSE(registered(p));
    EXPECT_EQ(p->listener.owner, nullptr);
    EXPECT_EQ(p->vertex_buffer, nullptr);
    EXPECT_EQ(plat::d3d_live_objects(), live - 2);
    sys3d.reset();  // must not call back into the released mesh
}

TEST_F(PlaneBuffersTest, EmptyMeshWaitsUntilFilled) {
    Plane* p = make(1, 0, 0);
    // With no data, upload makes no buffers and returns 0 although everything is marked changed;
    // the mesh can still be filled and uploaded later.
    EXPECT_EQ(p->upload(), 0);
    EXPECT_EQ(p->vertex_buffer, nullptr);
    p->reserve_vertices(3, 0);
    p->reserve_triangles(1, 0);
    fill(p, 0);
    EXPECT_EQ(p->upload(), 1);
    expect_contents(p);
}

TEST_F(PlaneBuffersTest, DeviceFailuresAreFatal) {
    struct Case {
        D3DCall call;
        const char* message;
    };
    // The messages are regular expressions, so their parentheses are escaped. The lock cases are
    // reached only when both creations or the earlier steps succeed, which is why each case makes
    // a single call fail.
    const Case cases[] = {
        {D3DCall::CreateVertexBuffer, "Cannot create vertex buffer \\(D3DERR_OUTOFVIDEOMEMORY\\)"},
        {D3DCall::CreateIndexBuffer, "Cannot create index buffer \\(D3DERR_OUTOFVIDEOMEMORY\\)"},
        {D3DCall::VertexBuffer_Lock, "Cannot lock vertex buffer \\(D3DERR_OUTOFVIDEOMEMORY\\)"},
        {D3DCall::IndexBuffer_Lock, "Cannot lock index buffer \\(D3DERR_OUTOFVIDEOMEMORY\\)"},
    };
    for (const Case& c : cases) {
        // The statement runs in a child process that must end with exit code 254, so neither the
        // injected failure nor the unfinished mesh carries over to the next case.
        EXPECT_EXIT(
            {
                plat::d3d_inject_failure(c.call, D3DERR_OUTOFVIDEOMEMORY);
                Plane p(1, 0);
                p.alloc(3, 1, 1, 1);
                p.upload();
            },
            ::testing::ExitedWithCode(254), c.message);
    }
}
