/*
 * Checks the ground cache's byte layout, and its writer and reader against each other. Small
 * meshes made in memory go through a writer into a temporary folder, come back as raw bytes and
 * are handed to a reader, whose meshes must equal the originals. Further tests give the reader
 * bytes changed on purpose, or leave a writer failed or unfinished and look for files left behind.
 * The writer is used in the order begin, add, finish, and the reader must open a buffer before it
 * is asked for entries or meshes.
 */
#include "engine/base/mem.h"
#include "game/city/ground_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/scene/plane.h"
#include "tests/support/temp_dir.h"

namespace {

// A mesh of `n` triangles on their own vertices, with recognisable positions.
Plane* make_mesh(i32 n, float base) {
    // Vertex i stands at (base + i, 2i, 7): with base 100, vertex 4 is (104, 8, 7). These small
    // whole numbers are exact in a float, so the tests can compare them with ==.
    Plane* mesh = mem_new<Plane>(1, 0);
    mesh->reserve_materials(1);
    const i32 first = mesh->reserve_vertices(3 * n, 0);
    mesh->reserve_triangles(n, 0);
    i32 stride = 0;
    auto* v = static_cast<u8*>(mesh->get_vertices(&stride));
    for (i32 i = 0; i < 3 * n; ++i) {
        const float xyz[3] = {base + float(i), float(i) * 2, 7};
        std::memcpy(v + size_t(first + i) * size_t(stride), xyz, sizeof xyz);
    }
    // Indices count from 0 rather than from `first`, which holds because the mesh is new and this
    // is its first block of vertices.
    for (i32 t = 0; t < n; ++t) mesh->set_triangle(t, 0, u16(3 * t), u16(3 * t + 1), u16(3 * t + 2));
    return mesh;
}

std::vector<float> positions(Plane* mesh) {
    std::vector<float> out;
    i32 stride = 0;
    auto* v = static_cast<const u8*>(mesh->get_vertices(&stride));
    for (i32 i = 0; i < mesh->vertex_count; ++i) {
        float xyz[3];
        std::memcpy(xyz, v + size_t(i) * size_t(stride), sizeof xyz);
        out.insert(out.end(), xyz, xyz + 3);
    }
    return out;
}

class GroundCacheTest : public testing::Test {
protected:
    // Writes two group meshes of a sector with three groups.
    std::string write(bool lightmaps) {
        const std::string path = dir.file("S1.pln");
        GroundCacheWriter writer;
        EXPECT_TRUE(writer.begin(path.c_str(), lightmaps, 3));
        // Group 2 gets no mesh, so the file counts three groups but two entries.
        writer.add("Street", 1, street);
        writer.add("Park", 3, park);
        EXPECT_TRUE(writer.finish());
        return TempDir::read(path);
    }
    void TearDown() override {
        delete_mesh(street);
        delete_mesh(park);
    }
    TempDir dir;
    // The fixture owns both meshes: a test may write them more than once, and TearDown deletes
    // them.
    Plane* street = make_mesh(2, 100);
    Plane* park = make_mesh(1, 500);
};

TEST_F(GroundCacheTest, WrittenThenReadGivesEqualMeshes) {
    const std::string bytes = write(false);
    const auto* data = reinterpret_cast<const u8*>(bytes.data());
    // Header and the directory's end entry, by hand.
    EXPECT_EQ(data[4], 3);
    EXPECT_EQ(data[8], 3);
    EXPECT_EQ(data[12], 2);
    // The header takes 16 bytes and each entry 40, with the block offset at byte 36. The end entry
    // follows the two real ones at 16 + 80 = 96, and its offset equals the file size.
    const i32 end_entry = 16 + 2 * 40;
    EXPECT_EQ(i32(data[end_entry + 36] | data[end_entry + 37] << 8), i32(bytes.size()));

    GroundCacheReader reader;
    ASSERT_TRUE(reader.open(data, i32(bytes.size()), false, "S1.pln"));
    ASSERT_EQ(reader.entry_count(), 2);
    EXPECT_STREQ(reader.entry(1).name, "Park");
    EXPECT_EQ(reader.entry(1).group_number, 3);
    for (i32 i = 0; i < 2; ++i) {
        Plane* mesh = reader.read_mesh(i);
        ASSERT_NE(mesh, nullptr);
        Plane* original = i == 0 ? street : park;
        EXPECT_EQ(mesh->triangle_count, original->triangle_count);
        EXPECT_EQ(positions(mesh), positions(original));
        delete_mesh(mesh);
    }
    // Index 2 is the end entry, which bounds the last block and has no mesh.
    EXPECT_EQ(reader.read_mesh(2), nullptr);
}

TEST_F(GroundCacheTest, UnusableCaches) {
    const std::string lit = write(true);
    GroundCacheReader reader;
    EXPECT_FALSE(reader.open(reinterpret_cast<const u8*>(lit.data()), i32(lit.size()), false, "S1.pln"));
    EXPECT_TRUE(reader.open(reinterpret_cast<const u8*>(lit.data()), i32(lit.size()), true, "S1.pln"));

    const std::string good = write(false);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string version = good, counts = good, offsets = good;
    version[4] = 4;
    counts[12] = 4;           // more entries than the directory holds
    // Byte 38 is the third byte of the first entry's little-endian offset, so 0x10 there adds 0x10
    // << 16 = 1048576.
    offsets[16 + 38] = 0x10;  // the first block a megabyte out
    const Case cases[] = {
        {"version 4", version},
        {"entry count past the directory", counts},
        {"offset past the file", offsets},
        {"cut short", good.substr(0, good.size() - 1)},
        {"header only", good.substr(0, 16)},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(reader.open(reinterpret_cast<const u8*>(c.bytes.data()), i32(c.bytes.size()), false, "S1.pln"))
            << c.what;
        const std::string said = testing::internal::GetCapturedStderr();
        if (std::string(c.what) == "version 4") {
            EXPECT_NE(said.find("invalid pln format"), std::string::npos);
        }
    }
    // A damaged mesh block reads as no mesh.
    std::string damaged = good;
    const i32 block = i32(u8(good[16 + 36]) | u8(good[16 + 37]) << 8);
    damaged[size_t(block) + 4 + 33 + 8] = 'X';  // inside the first record's material tag
    // The directory is intact, so open succeeds; the damage shows only when the block is read.
    ASSERT_TRUE(reader.open(reinterpret_cast<const u8*>(damaged.data()), i32(damaged.size()), false, "S1.pln"));
    EXPECT_EQ(reader.read_mesh(0), nullptr);
}

TEST_F(GroundCacheTest, AFolderThatCannotBeWrittenGetsNoCache) {
    GroundCacheWriter writer;
    EXPECT_FALSE(writer.begin(dir.file("missing/S1.pln").c_str(), false, 2));
    writer.add("Street", 1, street);
    EXPECT_FALSE(writer.finish());
    // An unfinished cache leaves nothing behind.
    {
        // The inner scope destroys the writer without finish before the folder is looked at.
        GroundCacheWriter dropped;
        ASSERT_TRUE(dropped.begin(dir.file("S2.pln").c_str(), false, 1));
        dropped.add("Street", 1, street);
    }
    EXPECT_EQ(TempDir::read(dir.file("S2.pln")), "");
    EXPECT_EQ(TempDir::read(dir.file("S2.pln.TMP")), "");
}

}  // namespace
