/*
 * Checks reading skinned mesh files into a mesh and its skin, both whole in one call and in slices
 * under a time budget. The files are made in memory from a one-triangle model, which the tests
 * alter to reach the file versions, device skinning, extension blocks and damage. A read returns 1
 * when done and 0 when refused; the sliced read also returns -1 while work remains, and its load
 * state carries the position to go on from. The sliced result is checked against a whole read of
 * the same bytes, and one known difference between the two is pinned by a pair of tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/device/sys3d.h"
#include "engine/model/skin.h"
#include "engine/scene/mesh_load_state.h"
#include "tests/engine/scene/mesh_file_fixture.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/model_writer.h"

using namespace mesh_test;
using datagen::SkinnedMesh;
using datagen::SkinnedVertex;
using datagen::SkinWeight;

namespace {

// One material, one triangle, two bones: vertex 0 on bone 0, vertex 1 on
// bone 1, vertex 2 shared 1:3 (weights as written, normalised on reading).
SkinnedMesh triangle_mesh(std::int32_t version) {
    SkinnedMesh m;
    m.version = version;
    m.bones = 2;
    // The centre, then a diameter: the reader halves the 10 to a radius of 5.
    m.sphere = {1, 2, 3, 10};
    datagen::SkinnedMaterial mat;
    // The same triangle is given as a list and as a strip because the versions differ in which one
    // they read. The damage cases below spoil the list for versions 0 and 50 and the strip for
    // 501.
    mat.triangles = {0, 1, 2};
    mat.strip = {0, 1, 2};
    SkinnedVertex a, b, c;
    a.uv = {0.25f, 0.5f};
    a.influences = {SkinWeight{0, 1, {1, 0, 0}, {0, 1, 0}}};
    b.influences = {SkinWeight{1, 1, {0, 2, 0}, {0, 1, 0}}};
    // Weights 1 and 3 add up to 4, so normalising makes them 0.25 and 0.75.
    c.influences = {SkinWeight{0, 1, {4, 0, 0}, {0, 1, 0}}, SkinWeight{1, 3, {0, 0, 4}, {0, 1, 0}}};
    mat.vertices = {a, b, c};
    m.materials = {mat};
    return m;
}

// Holds what one read fills and releases it on every way out, including a failed ASSERT and a
// refused file that left the mesh partly set up.
struct Read {
    Plane mesh{1, 0};
    Skin skin{};
    Read() { skin.reset(); }
    ~Read() {
        skin.destroy();
        mesh.free();
    }
    i32 run(const std::string& bytes, u8 hardware = 0) {
        // The log line of a damaged file quotes this name, so the two must stay in step.
        Image img(bytes, "MODEL\\MAN.AM1");
        return mesh.read_skinned(img.file, &skin, hardware, 0);
    }
};

class PlaneReadSkinned : public MeshFileTest {
protected:
    // These settings live in the global device object, so a test that left them changed would
    // alter the mesh kind chosen in later tests.
    void TearDown() override {
        sys3d.gpu_skinning = 0;
        sys3d.max_shader_bones = 0;
        sys3d.cube_maps = 0;
        MeshFileTest::TearDown();
    }
};

TEST_F(PlaneReadSkinned, EveryVersionReadsTheSameTriangleAndSkin) {
    for (std::int32_t version : {0, 50, 500, 501}) {
        SCOPED_TRACE(version);
        Read r;
        ASSERT_EQ(r.run(datagen::write_skinned_mesh(triangle_mesh(version))), 1);
        EXPECT_EQ(r.mesh.kind, 1);
        EXPECT_EQ(r.mesh.node_count, 2);
        EXPECT_EQ(r.mesh.owner_kind, 4);
        ASSERT_EQ(r.mesh.vertex_count, 3);
        ASSERT_EQ(r.mesh.triangle_count, 1);
        EXPECT_EQ(r.mesh.indices[0], 0);
        EXPECT_EQ(r.mesh.indices[1], 1);
        EXPECT_EQ(r.mesh.indices[2], 2);
        ASSERT_EQ(r.skin.main.count, 3);
        const SkinVertex& shared = r.skin.main.records[2];
        ASSERT_EQ(shared.count, 2);
        EXPECT_FLOAT_EQ(shared.influences[0].weight, 0.25f);
        EXPECT_FLOAT_EQ(shared.influences[1].weight, 0.75f);
        EXPECT_EQ(shared.influences[1].bone, 1);
        // The vertex buffers are indexed by kind minus one: kind 1 is in slot 0, and kind 7 in
        // slot 6 further down.
        const scene_test::Vertex1* v = static_cast<const scene_test::Vertex1*>(r.mesh.vertices[0]);
        EXPECT_FLOAT_EQ(v[0].u, 0.25f);
        EXPECT_FLOAT_EQ(v[0].v, 0.5f);
        // From version 500 on, the sphere stored in the file is used. Older versions get a
        // computed radius: the longest offset is 4, and log2 of two bones is 1, which gives 4.
        if (version >= 500) {
            EXPECT_EQ(r.skin.bounds_from_file, 1);
            EXPECT_FLOAT_EQ(r.skin.bound_radius, 5) << "half the file's diameter";
            EXPECT_FLOAT_EQ(r.skin.bound_center.z, 3);
        } else {
            EXPECT_FLOAT_EQ(r.skin.bound_radius, 4) << "log2(2) x the longest offset";
        }
        // Vertex 2 has 0.25 x 4 = 1 in x from bone 0 and 0.75 x 4 = 3 in z from bone 1.
        if (version != 0) {
            // Skinned once on reading, the bones at rest: the weighted offsets.
            EXPECT_FLOAT_EQ(v[2].x, 1);
            EXPECT_FLOAT_EQ(v[2].z, 3);
        }
    }
}

TEST_F(PlaneReadSkinned, DeviceSkinningNeedsTheDeviceAndABoneCountItCanHold) {
    sys3d.gpu_skinning = 1;
    sys3d.max_shader_bones = 40;  // what a shader model 2 vertex-shader set allows
    struct Case {
        std::int32_t bones;
        u8 wish;
        // Kind 7 needs the caller's wish, at least one bone and no more bones than the shader
        // holds. Each case after the first breaks one of these, 41 being one over the limit of 40,
        // and falls back to kind 1 instead of failing.
        u8 kind;
    } cases[] = {{2, 1, 7}, {2, 0, 1}, {0, 1, 1}, {41, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bones);
        SkinnedMesh m = triangle_mesh(501);
        m.bones = c.bones;
        // With no bones, an influence would name a bone that does not exist and the file would be
        // refused as damaged.
        if (c.bones == 0)
            for (auto& v : m.materials[0].vertices) v.influences.clear();
        Read r;
        ASSERT_EQ(r.run(datagen::write_skinned_mesh(m), c.wish), 1);
        EXPECT_EQ(r.mesh.kind, c.kind);
        if (c.kind != 7) continue;
        // Mirrors the kind-7 vertex as the reader writes it: 24 + 24 + 4 + 8 + 4 + 8 = 72 bytes. A
        // field moved here would make the checks below read the wrong values.
        struct V7 {
            float offset[2][3];
            float normal[2][3];
            u16 bone3[2];
            float weight[2];
            u32 colour;
            float u, v;
        };
        const V7* v = static_cast<const V7*>(r.mesh.vertices[6]);
        // The offsets of the two bones stay separate in the vertex, since the blending is left to
        // the device. For kind 1 the same vertex holds the already blended position.
        EXPECT_FLOAT_EQ(v[2].offset[0][0], 4);
        EXPECT_FLOAT_EQ(v[2].offset[1][2], 4);
        EXPECT_EQ(v[2].bone3[1], 3) << "bone numbers times three";
        EXPECT_FLOAT_EQ(v[2].weight[1], 3) << "the file's weights go into the vertex";
        EXPECT_EQ(v[0].bone3[1], 0) << "a missing second influence is bone 0";
        EXPECT_FLOAT_EQ(v[0].weight[1], 0);
        EXPECT_FLOAT_EQ(v[0].u, 0.25f);
    }
}

TEST_F(PlaneReadSkinned, UnreadVersionsAreRefusedAfterTheReset) {
    // Only a version and a bone count are written. The count is applied before the version is
    // refused, so a caller that gets 0 back finds the mesh already reset to three nodes, not as it
    // was before.
    for (std::int32_t version : {100, 7}) {
        SCOPED_TRACE(version);
        std::string bytes;
        datagen::put_u32(bytes, std::uint32_t(version));
        datagen::put_u32(bytes, 3);
        Read r;
        EXPECT_EQ(r.run(bytes), 0);
        EXPECT_EQ(r.mesh.node_count, 3);
        EXPECT_EQ(r.mesh.kind, 1);
    }
}

TEST_F(PlaneReadSkinned, ProcessorSkinnedStripFormsKeepTwoInfluences) {
    SkinnedMesh m = triangle_mesh(500);
    // The third influence names bone 2, which is valid only with three bones; with two the file
    // would count as damaged.
    m.bones = 3;
    m.materials[0].vertices[2].influences.push_back(SkinWeight{2, 1, {0, 0, 0}, {0, 1, 0}});
    Read r;
    ASSERT_EQ(r.run(datagen::write_skinned_mesh(m)), 1);
    // The whole-file read drops the third influence. The sliced read of the same model keeps all
    // three, as a later test shows.
    EXPECT_EQ(r.skin.main.records[2].count, 2);
}

TEST_F(PlaneReadSkinned, StripsVertexColoursAndExtensionBlocks) {
    SkinnedMesh m = triangle_mesh(501);
    // Each three neighbours in the strip form a triangle: 0 1 2, then 1 2 2 and 2 2 1, which
    // repeat a vertex and are dropped, then 2 1 0. That makes two here, and the second material
    // adds the third.
    m.materials[0].strip = {0, 1, 2, 2, 1, 0};  // the repeats make no triangle
    datagen::SkinnedMaterial white = m.materials[0];
    white.strip = {0, 1, 2};
    // Set after the copy was taken, so material 0 alone has a coloured vertex and the second
    // material shows the default.
    m.materials[0].vertices[1].rgb = {1, 0, 0};
    m.materials.push_back(white);
    std::string detail;  // tag 3: detail texture none, a reflection name
    for (int i = 0; i < 2; i++) {
        datagen::put_u16(detail, 0xFFFF);
        datagen::put_u16(detail, 1);
        // The name is padded with zeros to a fixed 20 bytes, 9 characters and 11 zeros. A
        // different length would put the second material's record out of step.
        detail += std::string("shiny.tga").append(11, '\0');
    }
    std::string glow;  // tag 7: both switches on for every material
    for (int i = 0; i < 2; i++) {
        datagen::put_u32(glow, 1);
        datagen::put_u16(glow, 1);
    }
    // Tag 7 follows tag 3 so that a wrong record length in the first would spoil the second. The
    // last block holds text instead of switch records, and the read succeeds because it never gets
    // that far.
    m.extensions = {{3, detail}, {7, glow}, {4, ""}, {7, "never read"}};
    Read r;
    ASSERT_EQ(r.run(datagen::write_skinned_mesh(m)), 1);
    EXPECT_EQ(r.mesh.triangle_count, 3);
    EXPECT_NE(r.mesh.materials[0].flags & 0x1000, 0u) << "a coloured vertex after the first";
    EXPECT_EQ(r.mesh.materials[1].flags & 0x1000, 0u);
    EXPECT_EQ(r.mesh.materials[1].ambient.r, default_material_color.r);
    EXPECT_EQ(r.mesh.materials[0].material_flags & Material::MATERIAL_FLAG_SKIN_B, Material::MATERIAL_FLAG_SKIN_B);
    EXPECT_EQ(r.mesh.materials[1].pass, 3) << "the block after a reflection name is read in step";
    EXPECT_EQ(r.mesh.use_strips, 1);
}

TEST_F(PlaneReadSkinned, DamagedFilesAreRefusedWithALogLineNamingTheFile) {
    // Starts from a mesh that reads without error and makes one change, so a refusal can only be
    // due to that change.
    auto with = [](auto change) {
        SkinnedMesh m = triangle_mesh(501);
        change(m);
        return datagen::write_skinned_mesh(m);
    };
    const std::string whole = datagen::write_skinned_mesh(triangle_mesh(501));
    // The bad values sit at the edge where they can: with two bones, 2 is the first wrong bone
    // number, and with three vertices, 3 is the first wrong strip index. Six bytes end in the
    // middle of the bone count, the second 32-bit number of the file.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"influence past the bones", with([](SkinnedMesh& m) { m.materials[0].vertices[0].influences[0].bone = 2; })},
        {"negative influence bone", with([](SkinnedMesh& m) { m.materials[0].vertices[0].influences[0].bone = -1; })},
        {"strip index past the material", with([](SkinnedMesh& m) {
             m.materials[0].strip = {0, 1, 3};
         })},
        {"triangle vertex past the table",
         [] {
             SkinnedMesh m = triangle_mesh(50);
             m.materials[0].triangles = {0, 1, 5};
             return datagen::write_skinned_mesh(m);
         }()},
        {"version 0 corner past the vertices",
         [] {
             SkinnedMesh m = triangle_mesh(0);
             m.materials[0].triangles = {0, 1, 9};
             return datagen::write_skinned_mesh(m);
         }()},
        {"cut in the vertices", whole.substr(0, whole.size() - 30)},
        {"cut in the header", whole.substr(0, 6)},
        {"bone count past a mesh's nodes", with([](SkinnedMesh& m) { m.bones = 300; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Read r;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(r.run(c.bytes), 0);
        // The whole error output is compared, so the damage must be reported once and nothing else
        // may be printed.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Mesh file \"MODEL\\MAN.AM1\" is damaged or cut short\n");
    }
}

// A read in slices, each call on a fresh image moved to the resume
// position, as the per-frame loader does it.
struct StepRead {
    Plane mesh{1, 0};
    Skin skin{};
    SkinnedLoadState state{};
    std::vector<std::pair<int, int>> stops;  // stage and material of every stop
    StepRead() {
        skin.reset();
        state.init();
    }
    ~StepRead() {
        state.free();
        skin.destroy();
        mesh.free();
    }
    i32 run(const std::string& bytes, u8 hardware = 0) {
        i32 result = -1;
        // A result of -1 asks for another call. The limit of 100 turns a read that never finishes
        // into a failed check rather than a hang.
        for (i32 calls = 0; result == -1 && calls < 100; calls++) {
            Image img(bytes, "MODEL\\MAN.AM1");
            // The new image starts at the beginning, so the position kept in the state is the only
            // link to the previous call. Nothing may depend on the file object surviving between
            // calls.
            img.file.seek(state.resume_position);
            result = mesh.read_skinned_step(img.file, &skin, &state, hardware, 0);
            if (result == -1) stops.push_back({state.stage, state.current_material});
        }
        return result;
    }
};

// Three materials, the middle one coloured, and an extension block.
SkinnedMesh three_materials(std::int32_t version) {
    SkinnedMesh m = triangle_mesh(version);
    m.materials.push_back(m.materials[0]);
    m.materials.push_back(m.materials[0]);
    // One coloured material between two plain ones makes the flags differ, so a sliced read that
    // mixed up its materials would show in the comparison.
    m.materials[1].vertices[1].rgb = {1, 0, 0};
    std::string glow;
    // One record for each of the three materials, as the block carries no count of its own here.
    for (int i = 0; i < 3; i++) {
        datagen::put_u32(glow, 1);
        datagen::put_u16(glow, 1);
    }
    m.extensions = {{7, glow}};
    return m;
}

TEST_F(PlaneReadSkinned, StepReadSlicesAtStageBoundariesAndEndsWithTheWholeRead) {
    sys3d.gpu_skinning = 1;
    sys3d.max_shader_bones = 40;  // what a shader model 2 vertex-shader set allows
    struct Case {
        std::int32_t version;
        u8 hardware;
        bool sliced;
    } cases[] = {{0, 0, false}, {50, 0, false}, {500, 0, true}, {501, 0, true}, {501, 1, true}};
    // Versions 0 and 50 are read in a single call even when the budget is spent; from 500 on the
    // read may stop between stages.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " device " << int(c.hardware));
        const std::string bytes = datagen::write_skinned_mesh(three_materials(c.version));
        Read whole;
        ASSERT_EQ(whole.run(bytes, c.hardware), 1);
        VirtualClock clock(2);  // three checks spend the 5 ms budget
        StepRead step;
        ASSERT_EQ(step.run(bytes, c.hardware), 1);
        // A finished read goes back to stage 0, gives up its texture table and keeps only the
        // result. The resume position at the end of the file shows that the extension block was
        // consumed too.
        EXPECT_EQ(step.state.stage, 0);
        EXPECT_EQ(step.state.result, 1);
        EXPECT_EQ(step.state.resume_position, i32(bytes.size()));
        EXPECT_EQ(step.state.texture_table, nullptr);
        if (c.sliced) {
            ASSERT_GE(step.stops.size(), 2u);
            // Three checks per call: before material 0's vertices, then
            // after material 1's header.
            EXPECT_EQ(step.stops[0], (std::pair<int, int>{3, 0}));
            EXPECT_EQ(step.stops[1], (std::pair<int, int>{2, 1}));
        } else {
            EXPECT_TRUE(step.stops.empty());
        }
        EXPECT_EQ(step.mesh.kind, whole.mesh.kind);
        EXPECT_EQ(step.mesh.node_count, whole.mesh.node_count);
        EXPECT_EQ(step.mesh.owner_kind, 4);
        ASSERT_EQ(step.mesh.vertex_count, whole.mesh.vertex_count);
        ASSERT_EQ(step.mesh.triangle_count, whole.mesh.triangle_count);
        // Kind 7 has 72 bytes per vertex and kind 1 has 36. Comparing with the smaller size would
        // leave half of a kind-7 buffer unchecked.
        const size_t vertex_bytes = step.mesh.kind == 7 ? 72 : 36;
        EXPECT_EQ(0, std::memcmp(step.mesh.vertices[step.mesh.kind - 1], whole.mesh.vertices[whole.mesh.kind - 1],
                                 size_t(whole.mesh.vertex_count) * vertex_bytes));
        // Three 16-bit indices make 6 bytes per triangle.
        EXPECT_EQ(0, std::memcmp(step.mesh.indices, whole.mesh.indices, size_t(whole.mesh.triangle_count) * 6));
        ASSERT_EQ(step.skin.main.count, whole.skin.main.count);
        for (i32 v = 0; v < whole.skin.main.count; v++) {
            ASSERT_EQ(step.skin.main.records[v].count, whole.skin.main.records[v].count);
            EXPECT_FLOAT_EQ(step.skin.main.records[v].influences[0].weight,
                            whole.skin.main.records[v].influences[0].weight);
        }
        EXPECT_FLOAT_EQ(step.skin.bound_radius, whole.skin.bound_radius);
        for (i32 i = 0; i < whole.mesh.material_count; i++) {
            EXPECT_EQ(step.mesh.materials[i].flags, whole.mesh.materials[i].flags);
            EXPECT_EQ(step.mesh.materials[i].material_flags, whole.mesh.materials[i].material_flags);
        }
    }
}

TEST_F(PlaneReadSkinned, StepReadKeepsEveryInfluenceOfAProcessorSkinnedVertex) {
    // The same model as in the whole-file test that ends with two influences. Merging the vertex
    // code of the two reads would break one of these tests.
    SkinnedMesh m = triangle_mesh(500);
    m.bones = 3;
    m.materials[0].vertices[2].influences.push_back(SkinWeight{2, 1, {0, 0, 0}, {0, 1, 0}});
    StepRead step;
    ASSERT_EQ(step.run(datagen::write_skinned_mesh(m)), 1);
    EXPECT_EQ(step.skin.main.records[2].count, 3) << "the whole-file read keeps two";
}

TEST_F(PlaneReadSkinned, StepReadOfACutOrDamagedFileEndsWithTheFailureAndALogLine) {
    const std::string whole = datagen::write_skinned_mesh(three_materials(501));
    SkinnedMesh far = three_materials(501);
    // The bad bone is in the last material, so the failure comes after earlier calls have stored
    // two good materials.
    far.materials[2].vertices[0].influences[0].bone = 7;
    // A clock step of 0 never uses up the budget, so the read stays in one call; a step of 2 cuts
    // it into slices. The version bytes spell 100, and the explicit length of 8 is needed because
    // the text contains zero bytes.
    struct Case {
        const char* what;
        std::string bytes;
        u32 clock_step;
    } cases[] = {
        {"cut in the texture records, one call", whole.substr(0, whole.size() - 4), 0},
        {"cut in the vertices, sliced", whole.substr(0, whole.size() / 2), 2},
        {"influence past the bones, sliced", datagen::write_skinned_mesh(far), 2},
        {"cut in the header", whole.substr(0, 6), 0},
        {"unread version", std::string("\x64\0\0\0\x02\0\0\0", 8), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualClock clock(c.clock_step);
        StepRead step;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(step.run(c.bytes), 0);
        const std::string log = ::testing::internal::GetCapturedStderr();
        // The refused version is checked by its result alone; its log output is left open.
        if (std::string(c.what) != "unread version") {
            EXPECT_EQ(log, "Mesh file \"MODEL\\MAN.AM1\" is damaged or cut short\n");
        }
        // Stage 0 is also where a successful read ends, so only the result tells the two apart: 0
        // here, 1 there.
        EXPECT_EQ(step.state.stage, 0);
        EXPECT_EQ(step.state.result, 0);
    }
}

TEST_F(PlaneReadSkinned, StepReadGivenUpHalfWayFreesItsState) {
    const std::string bytes = datagen::write_skinned_mesh(three_materials(501));
    // A step of 6 is over the 5 ms budget at the first check, so the call stops with the header
    // read and the texture numbers already allocated.
    VirtualClock clock(6);  // every check is over the budget
    StepRead step;
    Image img(bytes, "MODEL\\MAN.AM1");
    EXPECT_EQ(step.mesh.read_skinned_step(img.file, &step.skin, &step.state, 0, 0), -1);
    EXPECT_EQ(step.state.stage, MeshLoadState::STAGE_HEADER);
    EXPECT_NE(step.state.texture_numbers, nullptr);
    // A loader that drops a mesh half way must release these buffers through the state, since no
    // later call will. The fixture then frees the state once more, so freeing after a reset has to
    // work.
    step.state.reset();
    EXPECT_EQ(step.state.texture_numbers, nullptr);
    EXPECT_EQ(step.state.stage, 0);
}

}  // namespace
