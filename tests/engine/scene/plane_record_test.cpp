/*
 * Checks the binary record form of a mesh, as written by write_record or by the datagen writer and
 * read by read_record. The round trip builds a mesh, writes it to a temporary file, reads the
 * bytes back and writes them once more, expecting identical bytes. The other tests start from a
 * generated record and alter single bytes or its length. A wrong tag or kind makes the read return
 * 0, while a cut record or a number out of range ends the process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/file.h"
#include "tests/engine/scene/mesh_file_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/mesh_writer.h"

using namespace mesh_test;

namespace {

class PlaneRecord : public MeshFileTest {
protected:
    std::string write(Plane* mesh, i32* result = nullptr) {
        File out;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a string.
        EXPECT_TRUE(out.create(dir.file("mesh.pln").c_str(), false, false));
        i32 r = mesh->write_record(out);
        if (result) *result = r;
        out.close();
        return TempDir::read(dir.file("mesh.pln"));
    }
    TempDir dir;
};

// A kind-1 triangle and a line over four vertices, two nodes with their own
// matrices, two materials; strips when asked.
void build(Plane* mesh, bool strips) {
    mesh->alloc(4, 2, 2, 2);
    // Nine floats make up a kind-1 vertex; distinct values reveal misplaced data.
    for (i32 i = 0; i < 4 * 9; i++) static_cast<float*>(mesh->vertices[0])[i] = float(i) * 0.5f;
    mesh->set_triangle(0, 0, 0, 1, 2);
    // Primitive 1 uses vertices 2 and 3. Its third index, entry 1 * 3 + 2 = 5, holds kNoIndex,
    // which marks it as a line.
    mesh->set_line(1, 1, 2, 3);
    mesh->has_lines = 1;
    for (i32 n = 0; n < 2; n++) {
        D3DMATRIX m;
        // Walks the 16 floats from _11 on, so _44 of node 1 is 16 + 15 = 31.
        for (i32 k = 0; k < 16; k++) (&m._11)[k] = float(n * 16 + k);
        mesh->nodes[n].set_local(&m);
    }
    mesh->materials[1].stage_mode = 47;
    mesh->materials[1].material_param = -1;
    mesh->materials[1].material_flags = 0x14;
    mesh->baked = 1;
    if (strips) {
        // A strip of length 2 takes 2 + 2 = 4 indices; the returned start is where they are
        // copied.
        i32 at = mesh->reserve_strip(1, 2);
        const u16 strip[] = {0, 1, 2, 3};
        std::memcpy(mesh->strip_indices + at, strip, sizeof(strip));
        mesh->set_use_strips(1);
    }
}

}  // namespace

TEST_F(PlaneRecord, RoundTripsWithAndWithoutStrips) {
    TextureBase* bricks = texture("bricks");
    bricks->kind_code = TEXTURE_KIND_IMAGE;
    TextureBase* unnamed = texture("");
    unnamed->kind_code = TEXTURE_KIND_IMAGE;
    // Its kind code is left as it was, unlike the two above, so the writer must treat it as an
    // empty stage.
    TextureBase* unmade = texture("unmade");
    for (bool strips : {false, true}) {
        SCOPED_TRACE(strips);
        std::string first;
        {
            Mesh mesh;
            build(&mesh.p, strips);
            mesh->materials[0].set_texture(0, bricks);
            mesh->materials[0].set_texture(2, unnamed);
            mesh->materials[1].set_texture(4, unmade);
            first = write(&mesh.p);
        }
        Image img(first);
        Mesh back;
        ASSERT_EQ(back->read_record(img.file, 0), 1);
        EXPECT_EQ(img.file.tell(), u32(first.size()));
        EXPECT_EQ(back->kind, 1);
        ASSERT_EQ(back->node_count, 2);
        EXPECT_FLOAT_EQ(back->nodes[1].local._44, 31.0f);
        EXPECT_EQ(back->baked, 1);
        EXPECT_EQ(back->has_lines, 1);
        EXPECT_EQ(back->indices[5], Plane::kNoIndex);
        EXPECT_EQ(back->materials[0].textures[0], bricks);
        EXPECT_EQ(back->materials[0].textures[2], nullptr) << "a texture without a name is not stored";
        EXPECT_EQ(back->materials[1].textures[4], nullptr) << "nor is one of kind 0, which keeps the record in step";
        EXPECT_EQ(back->materials[1].material_flags, 0x14);
        EXPECT_EQ(back->has_strips, strips ? 1 : 0);
        EXPECT_EQ(back->use_strips, strips ? 1 : 0);
        if (strips) {
            EXPECT_EQ(back->strip_lengths[0], 0);
            EXPECT_EQ(back->strip_lengths[1], 2);
            EXPECT_EQ(back->strip_index_count, 4);
            EXPECT_EQ(back->strip_indices[3], 3);
        }
        std::string again = write(&back.p);
        // The copy has empty stages where the unnamed and unmade textures were, so equal bytes
        // show these are written just like empty ones.
        EXPECT_EQ(again, first) << "writing what was read gives the same record";
    }
    texture_manager.release(unmade);
    texture_manager.release(unnamed);
    texture_manager.release(bricks);
}

TEST_F(PlaneRecord, Kind5VerticesAndNoNodes) {
    datagen::MeshRecord r;
    r.kind = 5;
    r.vertex_size = 72;
    // Multiples of 7 do not repeat within 256 bytes, so these 216 are all different and a shifted
    // copy would show.
    for (int i = 0; i < 3 * 72; i++) r.vertices.push_back(char(i * 7));
    r.indices = {0, 1, 2};
    r.primitive_materials = {0};
    r.materials.resize(1);
    r.materials[0].pass = 2;
    r.materials[0].textures[1] = {1, "no-such-texture"};
    Image img(datagen::write_mesh_record(r));
    Mesh mesh;
    ASSERT_EQ(mesh->read_record(img.file, 0), 1);
    EXPECT_EQ(mesh->kind, 5);
    EXPECT_EQ(mesh->node_count, 0);
    EXPECT_EQ(mesh->nodes, nullptr);
    ASSERT_EQ(mesh->vertex_count, 3);
    // Kind 5 keeps its vertices in slot 4, where kind 1 uses slot 0.
    EXPECT_EQ(0, std::memcmp(mesh->vertices[4], r.vertices.data(), r.vertices.size()));
    EXPECT_EQ(mesh->materials[0].pass, 2);
    EXPECT_EQ(mesh->materials[0].textures[1], nullptr) << "a texture that cannot be loaded leaves the stage empty";
}

TEST_F(PlaneRecord, WrongTagsFailAndCutRecordsAreFatal) {
    datagen::MeshRecord r;
    r.nodes.resize(1);
    r.materials.resize(1);
    r.vertices.assign(36 * 3, '\0');
    r.indices = {0, 1, 2};
    r.primitive_materials = {0};
    const std::string good = datagen::write_mesh_record(r);
    const size_t ptri = good.find("PTRI");
    ASSERT_NE(ptri, std::string::npos);
    for (const char* tag : {"PMAT", "PTRI", "PEND"}) {
        SCOPED_TRACE(tag);
        std::string bad = good;
        bad[bad.find(tag)] = 'X';
        Image img(bad);
        Mesh mesh;
        EXPECT_EQ(mesh->read_record(img.file, 0), 0);
        if (std::string(tag) == "PTRI") {
            EXPECT_EQ(mesh->vertex_count, 3) << "the vertices were read before the tag";
            // Reading stops right behind the four bytes of the wrong tag.
            EXPECT_EQ(img.file.tell(), u32(ptri + 4));
        }
    }
    {
        std::string bad_kind = good;
        bad_kind[0] = 12;
        Image img(bad_kind);
        Mesh mesh;
        EXPECT_EQ(mesh->read_record(img.file, 0), 0) << "no vertex layout of that kind";
    }
    std::string far_index = good;
    far_index[ptri + 12] = 3;  // first index of the triangle: past the three vertices
    std::string far_material = good;
    // The primitive's material follows its three 16-bit indices, 6 bytes on; with one material,
    // number 1 is already out of range.
    far_material[ptri + 12 + 6] = 1;
    const std::string cuts[] = {good.substr(0, 6), good.substr(0, ptri - 10), good.substr(0, good.size() - 2),
                                far_index, far_material};
    for (const std::string& bytes : cuts) {
        Image img(bytes, "MAP\\CITY\\CITY.PLN");
        Mesh mesh;
        // The expected text is a regular expression, so its dots also match the backslashes of the
        // path. Each read runs in a child process, which lets the loop go on.
        EXPECT_EXIT(mesh->read_record(img.file, 0), ::testing::ExitedWithCode(254),
                    "Mesh file \"MAP.CITY.CITY.PLN\" is damaged or cut short");
    }
}
