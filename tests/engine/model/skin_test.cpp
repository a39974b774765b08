/*
 * Checks the processor's skinning against numbers worked by hand, then checks the device's vertex
 * blend against the processor. A skin keeps bone influences for its vertices, with the offset and
 * normal given in the bone's own space, and deforming sums them through the nodes' world matrices
 * into the mesh. The tests therefore pose nodes, add vertices, add influences and then deform. The
 * device form needs one rest position per vertex instead, so its test first rebuilds that position
 * from the influences and then moves the bones to see that both routes still agree.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "engine/model/skin.h"
#include "engine/scene/plane.h"
#include "engine/scene/plane_blend.h"
#include "engine/scene/transform_node.h"
#include "tests/engine/model/model_fixture.h"

namespace {

class SkinTest : public model_test::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        skin.reset();
    }
    void TearDown() override {
        // Skin and mesh go before the base teardown, while what the model fixture set up still
        // stands.
        skin.destroy();
        mesh.free();
        ModelTest::TearDown();
    }
    // Sets a bone's local matrix and marks the node dirty, since the world matrix is worked out
    // again from that flag. The bone must be below the node count given to the mesh's alloc.
    void pose(i32 bone, const D3DMATRIX& m) {
        mesh.nodes[bone].local = m;
        mesh.nodes[bone].dirty = 1;
    }
    Skin skin;
    Plane mesh{1, 0};
};

// Vectors are rows here, so the translation sits in the fourth row.
D3DMATRIX translation(float x, float y, float z) {
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1;
    m._41 = x, m._42 = y, m._43 = z;
    return m;
}

TEST_F(SkinTest, ArraysGrowWithSlack) {
    EXPECT_EQ(skin.add_vertices(10), 0);
    // The 10 vertices asked for get 32 spare places: 10 + 32 = 42.
    EXPECT_EQ(skin.main.capacity, 42);
    SkinVertex* before = skin.main.records;
    EXPECT_EQ(skin.add_vertices(5), 10);
    // 10 + 5 = 15 still fits in 42, so the records stay where they are and pointers to them hold.
    // The return value is the index of the first new vertex.
    EXPECT_EQ(skin.main.records, before);
    // Record 12 belongs to the second batch, 10 to 14, and starts without influences.
    EXPECT_EQ(skin.main.records[12].count, 0);
}

TEST_F(SkinTest, DeformBlendsTwoBonesByWeight) {
    mesh.alloc(1, 0, 0, 2);
    pose(0, translation(10, 0, 0));
    D3DMATRIX scaled = translation(0, 0, 5);
    scaled._11 = scaled._22 = scaled._33 = 2;
    pose(1, scaled);
    skin.add_vertices(1);
    const D3DVECTOR o0{1, 0, 0}, n0{0, 1, 0}, o1{0, 1, 0}, n1{1, 0, 0};
    skin.add_bone(0, 0, &o0, &n0, 1);
    skin.add_bone(0, 1, &o1, &n1, 3);
    skin.normalize(0);  // weights 0.25 and 0.75
    // Cleared first, so that the check after the deform can tell whether the flag was left set.
    mesh.changed = 0;
    skin.deform(&mesh);
    const float* v = static_cast<const float*>(mesh.vertices[0]);
    // 0.25 x (1 + 10, 0, 0) + 0.75 x (0, 2, 5)
    EXPECT_FLOAT_EQ(v[0], 2.75f);
    EXPECT_FLOAT_EQ(v[1], 1.5f);
    EXPECT_FLOAT_EQ(v[2], 3.75f);
    // 0.25 x (0, 1, 0) + 0.75 x (2, 0, 0): directions ignore the translation.
    EXPECT_FLOAT_EQ(v[3], 1.5f);
    // The blended normal (1.5, 0.25, 0) is longer than 1: bone 1's scale goes into it, and the
    // deform does not bring it back to unit length.
    EXPECT_FLOAT_EQ(v[4], 0.25f);
    EXPECT_FLOAT_EQ(v[5], 0);
    EXPECT_EQ(mesh.changed, 0) << "the rebuild flag is put back";
    EXPECT_EQ(mesh.baked, 1) << "drawn without a world transform of its own";
    EXPECT_NE(mesh.dirty & Plane::CHANGE_VERTICES, 0u);
}

TEST_F(SkinTest, LayoutsWithoutNormalsAndDeviceSkinnedMeshes) {
    const D3DVECTOR o{1, 2, 3}, n{0, 0, 1};
    skin.add_vertices(1);
    skin.add_bone(0, 0, &o, &n, 1);
    for (u8 kind : {u8(6), u8(7)}) {
        SCOPED_TRACE(int(kind));
        Plane m(kind, 0);
        m.alloc(1, 0, 0, 1);
        m.convert_vertex_format(kind, nullptr);
        // The count goes back to zero so that the reserve starts from an empty mesh in the
        // converted layout.
        m.vertex_count = 0;
        m.reserve_vertices(1, 0);
        u8* bytes = static_cast<u8*>(m.get_vertices(nullptr));
        const i32 size = i32(m.kind == 7 ? 72 : 20);
        // A known pattern tells untouched bytes from written ones.
        std::memset(bytes, 0xAB, size_t(size));
        m.nodes[0].dirty = 1;
        skin.deform(&m);
        const float* p = reinterpret_cast<const float*>(bytes);
        if (kind == 7) {
            EXPECT_EQ(bytes[0], 0xAB) << "the device skins kind 7; its vertices are not written";
        } else {
            // The node was not given a pose, so the vertex comes out at its own offset (1, 2, 3).
            // Three floats fill bytes 0 to 11, which makes byte 12 the first one past the
            // position.
            EXPECT_FLOAT_EQ(p[0], 1);
            EXPECT_FLOAT_EQ(p[2], 3);
            EXPECT_EQ(bytes[12], 0xAB) << "no normal is written into a layout without one";
        }
        EXPECT_EQ(m.nodes[0].dirty, 0) << "the bones are brought up to date";
        m.free();
    }
}

TEST_F(SkinTest, LevelAndPartnerSkinsBelongToTheirOwner) {
    Skin* level1 = skin.set_level_skin(1, nullptr);
    Skin* level3 = skin.set_level_skin(3, nullptr);
    EXPECT_EQ(level1->owner, &skin);
    // Releasing level 1 leaves level 3 in its own slot; the slots do not close up.
    skin.release_level_skin(1);
    EXPECT_EQ(skin.get_level_skin(1), nullptr);
    EXPECT_EQ(skin.get_level_skin(3), level3);
    Skin* first = skin_new();
    Skin* second = skin_new();
    skin.set_partner(first);
    skin.set_partner(second);
    EXPECT_EQ(first->partner_of, nullptr) << "the old partner loses its back link";
    EXPECT_EQ(second->partner_of, &skin);
    // Replacing a partner does not free it, so the first is deleted by hand. The second is still
    // attached and is left to the owner's destroy.
    skin_delete(first);
    skin.destroy();
    EXPECT_EQ(skin.get_level_skin(3), nullptr);
    EXPECT_EQ(skin.partner, nullptr);
}

TEST_F(SkinTest, BoundsSpanTheBonesAndTheLongestOffset) {
    const D3DVECTOR near{0, 3, 4}, far{0, 0, 8}, n{0, 0, 1};
    skin.add_vertices(2);
    // This offset has length 5 (3, 4, 5), yet the radius is 0 because the logarithm of one bone is
    // the other factor.
    skin.add_bone(0, 0, &near, &n, 1);
    skin.compute_bounds();
    EXPECT_EQ(skin.bound_radius, 0) << "one bone only: log2(1) = 0";
    skin.add_bone(1, 3, &far, &n, 1);
    skin.add_bone(1, 7, &far, &n, 0);  // no weight: not counted
    skin.compute_bounds();
    // The highest bone with weight is 3, so four bones are spanned and the result is 16. Counting
    // the weightless bone 7 would give log2(8) x 8 = 24.
    EXPECT_FLOAT_EQ(skin.bound_radius, 2 * 8);  // log2(4) x 8
    // The counts, unlike the radius, do include the influence without weight: bone 7 makes eight
    // bones, and vertex 1 holds two influences.
    EXPECT_EQ(skin.bone_count(), 8);
    EXPECT_EQ(skin.max_influences(), 2);
}

// The device's blend of the rest vertex (the last matrix taking what the
// weights leave) must land where the processor deforms the vertex, and
// influences that cannot share one rest vertex are refused.
TEST_F(SkinTest, TheDeviceBlendRestsOnOnePositionPerVertex) {
    mesh.alloc(1, 0, 0, 3);
    pose(0, translation(10, 0, 0));
    D3DMATRIX turned = translation(0, 2, 0);
    turned._11 = turned._22 = 0;  // a quarter turn about z
    turned._12 = 1, turned._21 = -1;
    pose(1, turned);
    pose(2, translation(0, 0, 5));
    // The rest position is found through the world matrices, so these must be current before the
    // fill.
    for (i32 b = 0; b < 3; b++) mesh.nodes[b].update_world(1);
    // One world point (11, 1, 0) seen from bones 0 and 1; normal (0, 0, 1).
    const D3DVECTOR p0{1, 1, 0}, p1{-1, -11, 0}, n{0, 0, 1};
    // Bone 0 takes p0 to (1 + 10, 1, 0). Bone 1 turns p1 to (11, -1, 0) and adds 2 to y, which
    // gives (11, 1, 0) again. The origin seen from bone 1 lands at (0, 2, 0) instead, so that pair
    // has no common rest vertex.
    const D3DVECTOR elsewhere{0, 0, 0};
    struct Case {
        const char* what;
        const D3DVECTOR* second;
        float w0, w1;
        // The mesh has nodes 0 to 2, so bone 3 is the first number past its end.
        i32 second_bone;
        bool blends;
    };
    const Case cases[] = {
        {"two bones agreeing", &p1, 0.25f, 0.75f, 1, true},
        {"offsets of two different points", &elsewhere, 0.25f, 0.75f, 1, false},
        {"weights not summing to one", &p1, 0.25f, 0.25f, 1, false},
        {"a bone the mesh does not have", &p1, 0.25f, 0.75f, 3, false},
    };
    u8 colour_and_texcoord[36] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkinVertex r;
        r.init();
        r.add_bone(0, &p0, &n, c.w0);
        r.add_bone(c.second_bone, c.second, &n, c.w1);
        PlaneBlend::Vertex out{};
        D3DMATRIX inverse[PlaneBlend::kMaxBones];
        i32 bones = 0, weights = 0;
        // The nodes' present pose is taken as the bind pose, so the fill has to run before the
        // bones are moved below.
        const bool blends = PlaneBlend::fill(&r, 1, colour_and_texcoord, 36, mesh.nodes, mesh.node_count, &out, inverse,
                                             &bones, &weights);
        ASSERT_EQ(blends, c.blends);
        if (!blends) continue;
        EXPECT_EQ(bones, 2);
        EXPECT_EQ(out.index[0], 0);
        EXPECT_EQ(weights, 1) << "two influences: one weight, the second matrix takes the rest";
        EXPECT_EQ(out.index[1], 1) << "the last influence takes the weight left over";
        EXPECT_FLOAT_EQ(out.weight[0], 0.25f);

        // A new pose: the blend of the rest vertex by the bone matrices is
        // the processor's deformation.
        pose(0, translation(-3, 4, 1));
        pose(1, translation(7, 0, 2));
        // Both routes read world matrices, so the new pose must reach them before either runs.
        for (i32 b = 0; b < 3; b++) mesh.nodes[b].update_world(1);
        PlaneBlend blend{};
        blend.bone_count = bones;
        blend.inverse_bind = inverse;
        D3DMATRIX m[PlaneBlend::kMaxBones];
        blend.bone_matrices(mesh.nodes, m);
        D3DVECTOR a, b, cpu, cpu_normal;
        point_transform(&a, &out.position, &m[out.index[0]]);
        point_transform(&b, &out.position, &m[out.index[1]]);
        const float last = 1 - out.weight[0];
        // The matrices lie inside the nodes, so the step from one to the next is a whole node. The
        // result here is 0.25 x (-2, 5, 1) + 0.75 x (6, -11, 2) = (4, -7, 1.75).
        skin_deform(1, &cpu, 0, &cpu_normal, 0, &r, sizeof r, &mesh.nodes[0].world, sizeof(TransformNode));
        EXPECT_NEAR(out.weight[0] * a.x + last * b.x, cpu.x, 1e-4f);
        EXPECT_NEAR(out.weight[0] * a.y + last * b.y, cpu.y, 1e-4f);
        EXPECT_NEAR(out.weight[0] * a.z + last * b.z, cpu.z, 1e-4f);
    }
}

// The bones a blended draw hands the device are those its vertices read:
// every index up to the last one the blend uses, a slot of weight 0 of a
// vertex with fewer influences than the most among them (the device reads
// its matrix all the same), and none past it.
TEST(PlaneBlendBones, TheBonesReadAreEveryIndexUpToTheLastBlended) {
    struct Case {
        const char* what;
        std::vector<std::array<u8, 4>> indices;  // as fill writes them
        // The number of weights stored per vertex. One more index than this is read, since the
        // last matrix takes the remainder: 0 weights read one index, 2 weights read three.
        i32 weights;
        // Bit n stands for bone n. Bone 63 is the top bit of the mask, which is why its row shifts
        // a 64-bit one.
        u64 read;
    };
    const Case cases[] = {
        {"one matrix a vertex", {{3, 0, 0, 0}, {5, 0, 0, 0}}, 0, (1u << 3) | (1u << 5)},
        {"a vertex of one influence among two",
         {{2, 4, 0, 0}, {0, 6, 0, 0}},
         1,
         (1u << 0) | (1u << 2) | (1u << 4) | (1u << 6)},
        {"three matrices", {{7, 8, 9, 0}}, 2, (1u << 7) | (1u << 8) | (1u << 9)},
        {"the highest bone", {{63, 1, 0, 0}}, 1, (u64(1) << 63) | 2u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PlaneBlend::Vertex> vertices(c.indices.size());
        // Only the index bytes are filled in, so the expected mask has to follow from them and the
        // weight count.
        for (std::size_t v = 0; v < vertices.size(); v++) std::memcpy(vertices[v].index, c.indices[v].data(), 4);
        EXPECT_EQ(PlaneBlend::bones_read(vertices.data(), i32(vertices.size()), c.weights), c.read);
    }
}

}  // namespace
