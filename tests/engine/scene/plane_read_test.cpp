/*
 * Mesh files are built in memory by the datagen writers, read through read or the resumable
 * read_step, and compared with vertices, indices, materials and texture reference counts worked
 * out by hand. A test that registers a texture holds a reference until it releases it, so the mesh
 * often sits in an inner scope that ends before that release. The step tests carry a MeshLoadState
 * from call to call, where a result of -1 asks for another call, and some control the time budget
 * through a virtual clock. The bump tests switch a global field of sys3d and must put it back,
 * since later tests share it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/file.h"
#include "engine/base/misc.h"
#include "engine/device/sys3d.h"
#include "engine/scene/mesh_load_state.h"
#include "platform/clock.h"
#include "tests/engine/scene/mesh_file_fixture.h"
#include "tests/engine/scene/scene_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/mesh_writer.h"

using namespace mesh_test;
using datagen::MeshVertex;
using scene_test::Vertex1;

namespace {

class PlaneRead : public MeshFileTest {};

// Packs to 0xAARRGGBB whatever the member order of the struct, so a colour can be compared with
// one literal such as 0xFFF0F0F0.
u32 argb(ColorBGRA c) { return u32(c.a) << 24 | u32(c.r) << 16 | u32(c.g) << 8 | c.b; }

// The cast holds for kind-1 meshes, whose vertices sit in slot 0; do not use it once a mesh has
// been converted to another kind.
const Vertex1& vertex(Plane* p, i32 n) { return static_cast<const Vertex1*>(p->vertices[0])[n]; }

// Three entries per triangle, counted from the start of the whole mesh's vertices and not from the
// material's first vertex.
std::vector<u16> triangle(Plane* p, i32 n) { return {p->indices[n * 3], p->indices[n * 3 + 1], p->indices[n * 3 + 2]}; }

// The normal is fixed at (0, 1, 0), so the flat normal test can tell a replaced normal (ny 0, nz
// 1) from the one stored in the file.
MeshVertex vtx(float x, float y, float z, float u = 0, float v = 0) {
    MeshVertex out;
    out.position = {x, y, z};
    out.normal = {0, 1, 0};
    out.uv = {u, v};
    return out;
}

// A two-material strip mesh: material 0 a quad strip of four vertices,
// material 1 a single triangle.
datagen::MeshV500 strip_mesh(bool colours) {
    // The colours switch selects the variant with vertex colours, which the tests below treat as
    // version 501; without it the file is version 500.
    datagen::MeshV500 mesh;
    mesh.colours = colours;
    datagen::MeshStripMaterial a;
    a.colours[3] = {1, 0.5f, 0.25f, 1};  // emissive: alpha, red, green, blue
    a.texture = 0;
    a.part.strip = {0, 1, 2, 3};
    a.part.vertices = {vtx(0, 0, 0), vtx(1, 0, 0), vtx(0, 1, 0), vtx(1, 1, 0)};
    datagen::MeshStripMaterial b;
    b.texture = 5;  // names no texture record
    b.part.strip = {0, 1, 2};
    b.part.vertices = {vtx(0, 0, 1), vtx(1, 0, 1), vtx(0, 1, 1)};
    mesh.materials = {a, b};
    mesh.textures = {{"stone.tga", ""}};
    return mesh;
}

// The cast to unsigned keeps the bit pattern: -1 is stored as four 0xFF bytes and comes back as -1
// when read as a signed long.
std::string ext_body(std::initializer_list<std::int32_t> longs) {
    std::string out;
    for (std::int32_t v : longs) datagen::put_u32(out, std::uint32_t(v));
    return out;
}

}  // namespace

// Corners are pairs of vertex number and coordinate number, three pairs to a triangle. The second
// triangle is (2,1) (3,1) (0,2), so its indices are 2, 3, 0, and vertex 0 ends with coordinate 2,
// which is (1, 0.25), in place of the (0, 0) it got from the first triangle.
TEST_F(PlaneRead, Version0SharesTexturesAndKeepsTheLastCoordinateOfAVertex) {
    TextureBase* wood = texture("wood");
    datagen::MeshV0 file;
    datagen::MeshV0Material m;
    m.ambient = {1, 0, 0};
    m.diffuse = {0, 1, 0};
    m.specular = {0, 0, 0.5f};
    m.texture = 0;
    // Vertex 0 is used with coordinate 0, then with coordinate 2.
    m.corners = {0, 0, 1, 1, 2, 1, /**/ 2, 1, 3, 1, 0, 2};
    file.materials = {m};
    file.textures = {{"wood.bmp", ""}};
    file.coords = {{0, 0}, {0.5f, 0.5f}, {1, 0.25f}};
    for (float x : {0.f, 1.f, 2.f, 3.f}) file.vertices.push_back(vtx(x, 0, 0));
    // Two level records are written, yet lod_count must stay 0 while the file position reaches the
    // end, so the reader has to step over them and not simply stop.
    file.levels = 2;
    Image img(datagen::write_mesh_v0(file));
    {
        Mesh mesh;
        ASSERT_EQ(mesh->read(img.file, 0), 1);
        EXPECT_EQ(img.file.tell(), u32(img.bytes.size())) << "the level records are passed over";
        EXPECT_EQ(mesh->kind, 1);
        EXPECT_EQ(mesh->owner_kind, 4);
        EXPECT_EQ(mesh->lod_count, 0);
        ASSERT_EQ(mesh->vertex_count, 4);
        ASSERT_EQ(mesh->triangle_count, 2);
        EXPECT_EQ(triangle(&mesh.p, 1), (std::vector<u16>{2, 3, 0}));
        EXPECT_FLOAT_EQ(vertex(&mesh.p, 0).u, 1);
        EXPECT_FLOAT_EQ(vertex(&mesh.p, 0).v, 0.25f);
        EXPECT_FLOAT_EQ(vertex(&mesh.p, 3).x, 3);
        EXPECT_EQ(vertex(&mesh.p, 3).colour, 0xFFF0F0F0u);
        const Material& mat = mesh->materials[0];
        EXPECT_EQ(mat.ambient.r, 255);
        EXPECT_EQ(mat.ambient.g, 0);
        EXPECT_EQ(mat.diffuse.g, 255);
        // 0.5 * 255 is 127.5 and the fraction is dropped; rounding would give 128.
        EXPECT_EQ(mat.specular.b, 127) << "components are truncated";
        EXPECT_FLOAT_EQ(mat.power, 32.0f);
        EXPECT_EQ(mat.textures[0], wood) << "a held texture is shared, found without its extension";
        // One reference is the test's own and one is the material's; the mesh must give its
        // reference back when this scope ends.
        EXPECT_EQ(wood->ref_count, 2);
    }
    EXPECT_EQ(wood->ref_count, 1);
    texture_manager.release(wood);
}

// Both materials name texture 0, which is translucent, so what separates them is bit 31: b lacks
// it and is blended in pass 2, while a has it and stays in pass 1.
TEST_F(PlaneRead, Version50OffsetsMaterialsAndMasksBit31OfTheTextureNumber) {
    TextureBase* tile = texture("tile");
    tile->translucency = 1;
    datagen::MeshV50 file;
    datagen::MeshV50Material a;
    a.texture = 0x80000000u;
    a.triangles = {0, 1, 2};
    a.vertices = {vtx(0, 0, 0, 0.5f, 1), vtx(1, 0, 0), vtx(0, 1, 0)};
    datagen::MeshV50Material b;
    b.texture = 0;
    b.triangles = {2, 1, 0, 0, 1, 2};
    b.vertices = {vtx(5, 0, 0), vtx(6, 0, 0), vtx(5, 1, 0)};
    // With b first, its vertices take 0 to 2 and a's start at 3. The triangle 0, 1, 2 of a
    // therefore becomes 3, 4, 5, and its u of 0.5 turns up at vertex 3.
    file.materials = {b, a};
    file.textures = {{"tile", ""}};
    file.levels = 1;
    Image img(datagen::write_mesh_v50(file));
    {
        Mesh mesh;
        ASSERT_EQ(mesh->read(img.file, 0), 1);
        ASSERT_EQ(mesh->vertex_count, 6);
        ASSERT_EQ(mesh->triangle_count, 3);
        // Sorted by material: material 0 (file's first) has two triangles.
        EXPECT_EQ(triangle(&mesh.p, 0), (std::vector<u16>{2, 1, 0}));
        EXPECT_EQ(triangle(&mesh.p, 2), (std::vector<u16>{3, 4, 5}));
        EXPECT_EQ(mesh->triangle_materials[2], 1);
        EXPECT_FLOAT_EQ(vertex(&mesh.p, 3).u, 0.5f);
        EXPECT_FLOAT_EQ(vertex(&mesh.p, 4).x, 1);
        const Material& blended = mesh->materials[0];
        EXPECT_EQ(blended.textures[0], tile);
        EXPECT_EQ(blended.pass, 2) << "a translucent texture blends the material";
        EXPECT_EQ(blended.shade_mode, 10);
        EXPECT_EQ(blended.stage_mode, 0x20000);
        const Material& opaque = mesh->materials[1];
        EXPECT_EQ(opaque.textures[0], tile) << "bit 31 is not part of the number";
        EXPECT_EQ(opaque.pass, 1);
        EXPECT_EQ(opaque.stage_mode, 1);
    }
    texture_manager.release(tile);
}

TEST_F(PlaneRead, RefusedVersionsLeaveAnEmptyKind1Mesh) {
    for (i32 version : {100, 7, -1}) {
        std::string bytes;
        datagen::put_u32(bytes, u32(version));
        // Zero bytes follow the version so that there is data left to read; the refusal should
        // come from the version number and not from a file that ends there.
        bytes += std::string(64, '\0');
        Image img(bytes);
        Mesh mesh;
        // The mesh is filled first, with two nodes, so the zero counts and the single node checked
        // below show that a refused read also discards what the mesh held before.
        mesh->alloc(3, 1, 1, 2);
        EXPECT_EQ(mesh->read(img.file, 0), 0) << version;
        EXPECT_EQ(mesh->kind, 1);
        EXPECT_EQ(mesh->vertex_count, 0);
        EXPECT_EQ(mesh->material_count, 0);
        EXPECT_EQ(mesh->node_count, 1);
        EXPECT_EQ(mesh->owner_kind, 4);
    }
}

// Windows of three over 0, 1, 2, 2, 3, 4 give (0,1,2), then (1,2,2) and (2,2,3), which repeat an
// index and are dropped, then (2,3,4). That last window is number 3, an odd one, so its first two
// indices are swapped to 3, 2, 4. Counting only the kept triangles would give it the same odd
// parity here as number 1, so both the skip and the swap must be right for the result to match.
TEST_F(PlaneRead, StripsSkipRepeatsButFlipTheirParity) {
    datagen::MeshV500 file = strip_mesh(false);
    file.materials[0].part.strip = {0, 1, 2, 2, 3, 4};
    // Index 4 needs a fifth vertex, which also moves the base of the second material from 4 to 5.
    file.materials[0].part.vertices.push_back(vtx(2, 2, 0));
    Image img(datagen::write_mesh_v500(file));
    Mesh mesh;
    ASSERT_EQ(mesh->read(img.file, 0), 1);
    ASSERT_EQ(mesh->triangle_count, 3);
    EXPECT_EQ(triangle(&mesh.p, 0), (std::vector<u16>{0, 1, 2}));
    EXPECT_EQ(triangle(&mesh.p, 1), (std::vector<u16>{3, 2, 4}));
    EXPECT_EQ(triangle(&mesh.p, 2), (std::vector<u16>{5, 6, 7})) << "the second material's strip counts from its base";
    EXPECT_EQ(mesh->use_strips, 1);
    EXPECT_EQ(mesh->strip_index_count, 6 + 3);
    // Six indices make 6 - 2 = 4 windows. The stored length includes the dropped ones, so it is
    // larger than the two triangles this strip yields.
    EXPECT_EQ(mesh->strip_lengths[0], 4);
    // Entry 7 is the second index of the second strip: local index 1 plus base 5.
    EXPECT_EQ(mesh->strip_indices[7], 6);
}

TEST_F(PlaneRead, Version500ColoursTexturesAndLevels) {
    TextureBase* stone = texture("stone");
    datagen::MeshV500 file = strip_mesh(false);
    datagen::MeshStripPart low;
    low.strip = {0, 1, 2};
    low.vertices = {vtx(0, 0, 0), vtx(1, 0, 0), vtx(0, 1, 0)};
    // A level has one part per material. The second part is empty, so the level's totals of one
    // triangle and three vertices come from the first part alone.
    file.levels = {{low, datagen::MeshStripPart{}}};
    file.level_size = 12.5f;
    Image img(datagen::write_mesh_v500(file));
    {
        Mesh mesh;
        ASSERT_EQ(mesh->read(img.file, 0), 1);
        const Material& a = mesh->materials[0];
        EXPECT_EQ(argb(a.ambient), 0xFFF0F0F0u);
        EXPECT_EQ(argb(a.diffuse), 0xFFF0F0F0u);
        EXPECT_EQ(argb(a.specular), 0xC8C8C8C8u);
        // Components are scaled by 255 and truncated: 0.5 gives 127 and 0.25, which is 63.75,
        // gives 63.
        EXPECT_EQ(a.emissive.r, 127);
        EXPECT_EQ(a.emissive.g, 63);
        EXPECT_EQ(a.emissive.b, 255);
        EXPECT_EQ(a.textures[0], stone);
        EXPECT_EQ(mesh->materials[1].textures[0], nullptr);
        EXPECT_EQ(stone->ref_count, 2) << "the reader's table reference is gone";
        EXPECT_EQ(mesh->lod_count, 1);
        // The level size of 12.5 in the file comes out doubled.
        EXPECT_FLOAT_EQ(mesh->lod_distance, 25.0f);
        Plane* level = mesh->lods[0];
        ASSERT_NE(level, nullptr);
        // The level points at the parent's node array and has no copy of its own, so changes to
        // those nodes reach both.
        EXPECT_EQ(level->nodes, mesh->nodes);
        EXPECT_EQ(level->triangle_count, 1);
        EXPECT_EQ(level->vertex_count, 3);
        EXPECT_EQ(level->triangle_materials[0], 0);
    }
    texture_manager.release(stone);
}

TEST_F(PlaneRead, Version501UsesVertexColoursOnlyWhenTheyVary) {
    datagen::MeshV500 file = strip_mesh(true);
    // This is vertex 4 + 2 = 6 of the whole mesh. It differs from its two neighbours, so material
    // 1 gets flag 0x1000, while the vertices of material 0 share one colour and leave the flag
    // clear.
    file.materials[1].part.vertices[2].rgb = {1, 0, 1};
    Image img(datagen::write_mesh_v500(file));
    Mesh mesh;
    ASSERT_EQ(mesh->read(img.file, 0), 1);
    EXPECT_EQ(mesh->materials[0].flags & 0x1000, 0u);
    EXPECT_EQ(argb(mesh->materials[0].ambient), 0xFFF0F0F0u);
    EXPECT_EQ(mesh->materials[1].flags & 0x1000, 0x1000u);
    EXPECT_EQ(vertex(&mesh.p, 6).colour >> 8 & 0xFF, 0u) << "green byte from the record";
    EXPECT_EQ(vertex(&mesh.p, 6).colour >> 24, 255u);
}

// Each case puts one extension block into the two-material strip mesh and checks the fields it
// changes. A block has no length of its own to skip by, so a record read with the wrong size would
// also shift everything after it, which the file position check at the end of the loop catches.
TEST_F(PlaneRead, ExtensionBlocksSetUpTheMaterials) {
    struct Case {
        const char* what;
        std::int32_t tag;
        std::string record;  // for each of the two materials
        i32 stage_mode, shade_mode, pass;
        i16 stage1;
        u8 material_flags;
        u8 flags_a;
    };
    // Records of some tags are made of 16-bit words; 0xFFFF is -1 when read as signed, as in the
    // detail -1 case.
    auto words = [](std::initializer_list<u16> v) {
        std::string out;
        for (u16 w : v) datagen::put_u16(out, w);
        return out;
    };
    const Case cases[] = {
        {"alpha mode 1", 1, ext_body({1, 0}), 0x20000, 1, 1, 0, 0, 0},
        {"alpha mode 0 blends", 1, ext_body({0, 0}), 0x20000, 10, 2, 0, 0, 0},
        {"alpha mode -1", 1, ext_body({-1, 0}), 1, 0, 1, 0, 0, 0},
        {"detail 0", 4, words({0, 0}), 1, 0, 1, -1, 0x01, 0},
        {"detail 1 of 1", 4, words({1, 0}), 20, 0, 1, 0, 0x01, 0},
        {"detail -1", 4, words({0xFFFF, 0}), 1, 0, 1, -1, 0, 0},
        {"glow", 5, words({1}), 38, 0, 1, 0, 0x04, Plane::FLAG_A_TINT},
        {"glow switch pair", 7, ext_body({1}) + words({1}), 56, 43, 3, 0, 0x08, Plane::FLAG_A_TINT},
        {"shade both", 8, ext_body({0}) + words({1, 1}), 1, 12, 1, 0, 0, 0},
        {"shade first", 8, ext_body({0}) + words({1, 0}), 1, 11, 1, 0, 0, 0},
        {"shade off", 8, ext_body({-1}) + words({1, 1}), 1, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        datagen::MeshV500 file = strip_mesh(false);
        // The record is stored twice, once per material. Behind the end tag 9 lies one more block
        // of tag 1, a 4-byte tag and 16 bytes of body, which must stay unread and must not alter
        // the materials.
        file.extensions = {{c.tag, c.record + c.record}, {9, ""}, {1, ext_body({0, 0, 0, 0})}};
        Image img(datagen::write_mesh_v500(file));
        Mesh mesh;
        ASSERT_EQ(mesh->read(img.file, 0), 1);
        // The second material is checked because its values come out right only if the first
        // record was consumed with its exact size.
        const Material& m = mesh->materials[1];
        EXPECT_EQ(m.stage_mode, c.stage_mode);
        EXPECT_EQ(m.shade_mode, c.shade_mode);
        EXPECT_EQ(m.pass, c.pass);
        EXPECT_EQ(m.stage1_texture_index, c.stage1);
        EXPECT_EQ(m.material_flags, c.material_flags);
        EXPECT_EQ(mesh->flags_a, c.flags_a);
        EXPECT_EQ(img.file.tell(), u32(img.bytes.size() - 4 - 16)) << "tag 9 ends the blocks";
    }
}

TEST_F(PlaneRead, FlatNormalBlockIsOneValue) {
    datagen::MeshV500 file = strip_mesh(false);
    // The block of tag 3 holds a single long, although there are two materials. Reading one per
    // material would swallow the next tag. The body of tag 5 is two words of 1, one per material,
    // built with an explicit length because a plain literal would end at its first zero byte.
    file.extensions = {{3, ext_body({1})}, {5, std::string("\1\0\0\0", 4)}};
    Image img(datagen::write_mesh_v500(file));
    Mesh mesh;
    ASSERT_EQ(mesh->read(img.file, 0), 1);
    for (i32 i = 0; i < mesh->vertex_count; i++) {
        EXPECT_EQ(vertex(&mesh.p, i).ny, 0);
        EXPECT_EQ(vertex(&mesh.p, i).nz, 1);
    }
    EXPECT_EQ(mesh->materials[0].stage_mode, 38) << "the block after it is read in step";
}

TEST_F(PlaneRead, UnsupportedBumpSetUpsAreFatal) {
    sys3d.bump_shader_path = 1;
    datagen::MeshV500 file = strip_mesh(false);
    // The fifth long is 3 here, where the accepted record in the next test has -1; the expected
    // message concerns the specular texture.
    std::string record = ext_body({0, 0, 1, -1, 3, 0, -1, -1});
    file.extensions = {{6, record + record}};
    Image img(datagen::write_mesh_v500(file));
    Mesh mesh;
    // The read ends the process, so it runs in a child process; the parent continues and still has
    // to reset the global switch below.
    EXPECT_EXIT(mesh->read(img.file, 0), ::testing::ExitedWithCode(254),
                "not support specular color standalone texture");
    sys3d.bump_shader_path = 0;
}

TEST_F(PlaneRead, BumpRecordsSetUpTheStagesAndConvertTheMeshOnce) {
    TextureBase* stone = texture("stone");
    sys3d.bump_shader_path = 1;
    datagen::MeshV500 file = strip_mesh(false);
    // Blend on, bump map record 0, specular from the bump map with the fixed
    // colour, no reflection.
    std::string record = ext_body({1, 0, 1, -1, -1, 0, -1, -1});
    file.extensions = {{6, record + record}};
    Image img(datagen::write_mesh_v500(file));
    {
        Mesh mesh;
        ASSERT_EQ(mesh->read(img.file, 0), 1);
        // Both records are alike, so both materials must end the same, even though the mesh has
        // already been converted when the second record is applied.
        for (i32 i = 0; i < 2; i++) {
            SCOPED_TRACE(i);
            const Material& m = mesh->materials[i];
            EXPECT_EQ(m.textures[1], stone);
            EXPECT_EQ(m.stage_mode, 48);
            EXPECT_EQ(m.shade_mode, 21) << "the blend switch turns 20 into 21";
            EXPECT_EQ(m.pass, 2);
            EXPECT_EQ(m.flags & 0x100, 0x100u);
            EXPECT_EQ(argb(m.specular), 0xFFEEEEEEu);
            EXPECT_EQ(argb(m.color), 0xFFEEEEEEu);
        }
        EXPECT_NE(mesh->kind, 1) << "the first bump record converts the mesh";
        // The kind after conversion is not fixed by this test; it demands that the tangent
        // lighting flag is set exactly when that kind is 5.
        EXPECT_EQ((mesh->flags_a & Plane::FLAG_A_TANGENT_LIGHTING) != 0, mesh->kind == 5);
        EXPECT_NE(mesh->flags_a & Plane::FLAG_A_TINT, 0);
    }
    sys3d.bump_shader_path = 0;
    texture_manager.release(stone);
}

// Each damaged image goes through the whole read and then the resumable read. Both must return 0
// and log the failure, without ending the process.
TEST_F(PlaneRead, DamagedFilesAreRefusedWithALogLineNamingTheFile) {
    const std::string v0 = [] {
        datagen::MeshV0 f;
        datagen::MeshV0Material m;
        m.corners = {0, 0, 1, 0, 2, 0};
        f.materials = {m};
        f.coords = {{0, 0}};
        f.vertices = {vtx(0, 0, 0), vtx(1, 0, 0), vtx(0, 1, 0)};
        return datagen::write_mesh_v0(f);
    }();
    const std::string v500 = datagen::write_mesh_v500(strip_mesh(true));
    std::string bad_index = v500;
    // Byte 126 is the low byte of a 16-bit index, so the first index changes from 0 to 9 while the
    // material has vertices 0 to 3.
    bad_index[4 + 28 + 92 + 2] = 9;  // first strip index past the four vertices
    std::string negative = v0;
    // The count was 1; with its low and high bytes set to 0xFF it is negative as a signed 32-bit
    // number, which a check for too large a count alone would let through.
    negative[4] = char(0xFF);  // material count 0xFF0000FF
    negative[7] = char(0xFF);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"version only", v0.substr(0, 4)},
        {"version 0 cut in the vertices", v0.substr(0, v0.size() - 10)},
        {"version 501 cut in a strip", v500.substr(0, 4 + 28 + 92 + 3)},
        {"version 501 cut in the vertices", v500.substr(0, 4 + 28 + 92 + 8 + 40)},
        {"version 501 cut in the texture record", v500.substr(0, v500.size() - 10)},
        {"strip index past the vertices", bad_index},
        {"negative count", negative},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image img(c.bytes);
        Mesh mesh;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(mesh->read(img.file, 0), 0);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Mesh file \"MODEL\\TEST.SMO\" is damaged or cut short\n");

        // The resumable read takes the same failure, whatever slice meets it.
        Image again(c.bytes);
        Mesh sliced;
        MeshLoadState state;
        state.init();
        ::testing::internal::CaptureStderr();
        i32 result = -1;
        // -1 means unfinished, so the loop calls again with the same state; the limit of 100 turns
        // a read that never ends into a failed check.
        for (i32 calls = 0; result == -1 && calls < 100; calls++) result = sliced->read_step(again.file, &state, 0);
        EXPECT_EQ(result, 0);
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("is damaged or cut short"), std::string::npos);
        state.free();
    }
}

TEST_F(PlaneRead, Version50WithoutMaterialsReadsItsEmptyLevelRecords) {
    datagen::MeshV50 file;
    file.levels = 1;  // one level record: a pair of counts per material, so none
    Image img(datagen::write_mesh_v50(file));
    Mesh mesh;
    // A file without materials is valid, so the result is 1 with zero counts and not the 0 of a
    // damaged file.
    EXPECT_EQ(mesh->read(img.file, 0), 1);
    EXPECT_EQ(mesh->material_count, 0);
    EXPECT_EQ(mesh->vertex_count, 0);
}

// Reads a mesh, writes it with write, reads that file again and compares the two meshes byte by
// byte where the data is plain.
TEST_F(PlaneRead, WrittenVersion50ReadsBackTheSameMesh) {
    TextureBase* tile = texture("tile");
    datagen::MeshV50 file;
    datagen::MeshV50Material a;
    a.ambient = {1, 0, 0};
    a.texture = 0;
    a.triangles = {0, 1, 2, 2, 1, 3};
    a.vertices = {vtx(0, 0, 0, 0.25f), vtx(1, 0, 0), vtx(0, 1, 0), vtx(1, 1, 0, 0, 0.75f)};
    datagen::MeshV50Material b;
    // The file has one texture record, number 0, so number 1 names nothing and the material must
    // still have an empty stage after the second read.
    b.texture = 1;
    b.triangles = {0, 1, 2};
    b.vertices = {vtx(0, 0, 4), vtx(1, 0, 4), vtx(0, 1, 4)};
    file.materials = {a, b};
    file.textures = {{"tile", ""}};
    Image img(datagen::write_mesh_v50(file));
    TempDir dir;
    {
        Mesh mesh;
        ASSERT_EQ(mesh->read(img.file, 0), 1);
        // Set by hand so that the check of bit 31 does not depend on the pass the reader chose.
        mesh->materials[0].pass = 1;
        File out;
        ASSERT_TRUE(out.create(dir.file("a.smo").c_str(), false, false));
        ASSERT_EQ(mesh->write(out), 1);
        out.close();
        std::string written = TempDir::read(dir.file("a.smo"));
        Image again(written);
        Mesh copy;
        ASSERT_EQ(copy->read(again.file, 0), 1);
        ASSERT_EQ(copy->vertex_count, mesh->vertex_count);
        ASSERT_EQ(copy->triangle_count, mesh->triangle_count);
        // A kind-1 vertex is 36 bytes, nine floats; a triangle in the next check is 6 bytes, three
        // 16-bit indices.
        EXPECT_EQ(0, std::memcmp(copy->vertices[0], mesh->vertices[0], size_t(mesh->vertex_count) * 36));
        EXPECT_EQ(0, std::memcmp(copy->indices, mesh->indices, size_t(mesh->triangle_count) * 6));
        EXPECT_EQ(copy->materials[0].textures[0], tile);
        EXPECT_EQ(copy->materials[0].ambient.r, 255);
        EXPECT_EQ(copy->materials[1].textures[0], nullptr) << "number T names no record";
        // Bit 31 is set for a pass-1 material.
        EXPECT_EQ(u8(written[4 + 12 + 44 + 3]), 0x80);

        // The writer handles kind 1 and must refuse kind 5 before putting out a byte, hence the
        // empty file.
        mesh->kind = 5;
        File other;
        ASSERT_TRUE(other.create(dir.file("b.smo").c_str(), false, false));
        EXPECT_EQ(mesh->write(other), 0);
        other.close();
        EXPECT_EQ(TempDir::read(dir.file("b.smo")).size(), 0u);
        // The vertex data never changed, so the kind is put back to match it before the mesh is
        // destroyed.
        mesh->kind = 1;
    }
    texture_manager.release(tile);
}

// Version 50 is not sliced: the first call reads it to the end, returns 1 and leaves the stage at
// 0, with the resume position at the end of the file.
TEST_F(PlaneRead, StepReadOfVersion50FinishesAtOnce) {
    datagen::MeshV50 file;
    datagen::MeshV50Material a;
    a.triangles = {0, 1, 2};
    a.vertices = {vtx(0, 0, 0), vtx(1, 0, 0), vtx(0, 1, 0)};
    file.materials = {a};
    Image img(datagen::write_mesh_v50(file));
    MeshLoadState state;
    state.init();
    Mesh mesh;
    EXPECT_EQ(mesh->read_step(img.file, &state, 0), 1);
    EXPECT_EQ(state.stage, 0);
    EXPECT_EQ(state.result, 1);
    EXPECT_EQ(state.resume_position, i32(img.bytes.size()));
    state.free();

    std::string bad(8, '\0');
    bad[0] = 7;
    Image refused(bad);
    // The same state serves a second file, so it is reset first; the refused version 7 must also
    // leave it at stage 0.
    state.reset();
    EXPECT_EQ(mesh->read_step(refused.file, &state, 0), 0);
    EXPECT_EQ(state.stage, 0);
}

TEST_F(PlaneRead, StepReadStopsAtStageBoundariesAndFinishesToTheSameMesh) {
    TextureBase* stone = texture("stone");
    datagen::MeshV500 file = strip_mesh(true);
    // Copies the first two materials in turn, giving eight; even numbers are quad strips and odd
    // ones single triangles.
    for (int i = 0; i < 6; i++) file.materials.push_back(file.materials[i % 2]);
    // Material 3 is a copy of material 1, now with one differing vertex colour, so the flag
    // comparison below covers a material with flag 0x1000 set.
    file.materials[3].part.vertices[1].rgb = {0.5f, 0.5f, 0.5f};
    std::string glow;
    for (int i = 0; i < 8; i++) datagen::put_u16(glow, 1);
    file.extensions = {{5, glow}};
    const std::string bytes = datagen::write_mesh_v500(file);

    Image whole_img(bytes);
    Mesh whole;
    ASSERT_EQ(whole->read(whole_img.file, 0), 1);

    {
        VirtualClock clock(2);  // three checks spend the 5 ms budget
        MeshLoadState state;
        state.init();
        Mesh sliced;
        i32 calls = 0, result = -1, position = 0;
        std::vector<std::pair<int, int>> stops;
        while (result == -1 && calls < 100) {
            // A fresh image is opened for each call and moved to the saved position, so the read
            // may rely on nothing but the state and the half-built mesh to continue.
            Image img(bytes);
            img.file.seek(position);
            result = sliced->read_step(img.file, &state, 0);
            position = state.resume_position;
            if (result == -1) stops.push_back({state.stage, state.current_material});
            calls++;
        }
        ASSERT_EQ(result, 1);
        EXPECT_EQ(state.stage, 0);
        ASSERT_FALSE(stops.empty());
        // Three checks per call: the first call stops before material 0's
        // vertices, the next after material 1's header.
        EXPECT_EQ(stops[0], (std::pair<int, int>{3, 0}));
        EXPECT_EQ(stops[1], (std::pair<int, int>{2, 1}));
        ASSERT_EQ(sliced->vertex_count, whole->vertex_count);
        ASSERT_EQ(sliced->triangle_count, whole->triangle_count);
        EXPECT_EQ(0, std::memcmp(sliced->vertices[0], whole->vertices[0], size_t(whole->vertex_count) * 36));
        EXPECT_EQ(0, std::memcmp(sliced->indices, whole->indices, size_t(whole->triangle_count) * 6));
        EXPECT_EQ(0, std::memcmp(sliced->strip_indices, whole->strip_indices, size_t(whole->strip_index_count) * 2));
        for (i32 i = 0; i < whole->material_count; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(sliced->materials[i].flags, whole->materials[i].flags);
            EXPECT_EQ(sliced->materials[i].stage_mode, whole->materials[i].stage_mode);
            EXPECT_EQ(sliced->materials[i].textures[0], whole->materials[i].textures[0]);
        }
        // The two reads differ in the specular colour, so both values are pinned here and the loop
        // above leaves that field out.
        EXPECT_EQ(argb(sliced->materials[0].specular), 0u) << "the sliced read takes quadruple 3";
        EXPECT_EQ(argb(whole->materials[0].specular), 0xC8C8C8C8u);
        state.free();
    }
    texture_manager.release(stone);
}

TEST_F(PlaneRead, StepReadGivenUpBeforeTheTexturesFreesItsTable) {
    TextureBase* stone = texture("stone");
    const std::string bytes = datagen::write_mesh_v500(strip_mesh(false));
    // A step of 0 keeps the clock still, so the probe alone decides when the 5 ms budget runs out.
    VirtualClock clock(0);
    MeshLoadState state;
    state.init();
    Mesh mesh;
    Image img(bytes);
    // The material phases ran past the budget: stop at the texture records.
    probe_checks = 0;
    // On check 2 * 3 + 1 = 7 the clock jumps 6 ms, past the budget. The lambda captures nothing,
    // so its counter lives outside the test body and is zeroed beforehand.
    mesh_step_probe = [] {
        // Two materials take three checks each; the seventh opens stage 4.
        if (++probe_checks == 7) plat::advance_virtual_clock(6);
    };
    EXPECT_EQ(mesh->read_step(img.file, &state, 0), -1);
    EXPECT_EQ(state.stage, MeshLoadState::STAGE_TEXTURES);
    // The table exists by now but no texture has been fetched, which is why the count of stone is
    // still 1.
    EXPECT_NE(state.texture_table, nullptr);
    EXPECT_EQ(stone->ref_count, 1);
    // Giving up a load midway must release the tables through the state, and the null pointers
    // keep a second free from touching them.
    state.free();
    EXPECT_EQ(state.texture_table, nullptr);
    EXPECT_EQ(state.texture_numbers, nullptr);
    texture_manager.release(stone);
}
