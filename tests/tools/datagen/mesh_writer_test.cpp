/*
 * Checks the mesh writers byte by byte: small meshes are filled in, written to a string and
 * compared as hex with images worked out by hand. Two tests pin down layouts, the whole version 50
 * image and then slices of the strip form plus a bare record. The last one hands over index lists
 * and a name that the writers must refuse with std::runtime_error.
 */
#include "tools/datagen/mesh_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// The unsigned loop variable matters: as a signed char, a byte such as 0x80 would be negative and
// c >> 4 would index before the table.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(MeshWriter, Version50ByHand) {
    datagen::MeshV50 mesh;
    datagen::MeshV50Material m;
    m.ambient = {1, 0, 0};
    m.texture = 0x80000000u;
    m.triangles = {0, 0, 0};
    datagen::MeshVertex v;
    v.normal = {0, 0, 1};
    v.position = {2, 0, 0};
    v.uv = {0.5f, 0};
    m.vertices = {v};
    mesh.materials = {m};
    mesh.textures = {{"a.tga", "xy"}};
    mesh.levels = 1;
    // Numbers are little-endian, so version 50 is 32000000 and 1.0f is 0000803f. The three
    // triangle indices count as 1 in the header. The texture name fills 20 bytes, zero padded,
    // ahead of the data size and the data.
    EXPECT_EQ(hex(datagen::write_mesh_v50(mesh)),
              "32000000"
              "01000000"
              "01000000"
              "01000000"  // version, M, T, L
              "01000000"
              "01000000"  // N, W
              "0000803f"
              "00000000"
              "00000000"  // ambient
              "00000000"
              "00000000"
              "00000000"
              "00000000"
              "00000000"
              "00000000"
              "00000080"      // texture 0, opaque
              "000000000000"  // triangle
              "00000000"
              "00000000"
              "0000803f"  // normal
              "00000040"
              "00000000"
              "00000000"  // position
              "0000003f"
              "00000000"  // u, v
              "612e746761000000000000000000000000000000"
              "02000000"
              "7879"
              "00000000"
              "00000000");  // level: a, b
}

TEST(MeshWriter, StripFormAndRecordByHand) {
    datagen::MeshV500 mesh;
    // With colours on, the version word is 501 (f5010000) and the vertex grows by three floats, 32
    // + 12 = 44 bytes.
    mesh.colours = true;
    datagen::MeshStripMaterial m;
    m.texture = -1;
    m.part.strip = {0, 0, 0};
    datagen::MeshVertex v;
    v.rgb = {0, 0.5f, 1};
    m.part.vertices = {v};
    mesh.materials = {m};
    // The explicit length keeps the trailing zero byte, which a conversion from a plain literal
    // would drop.
    mesh.extensions = {{5, std::string("\1\0", 2)}};
    const std::string bytes = datagen::write_mesh_v500(mesh);
    // Version 4, rest of the header 28, material 92, three 16-bit strip indices 6, one coloured
    // vertex 44, then the extension's 4-byte number and its 2 data bytes: 180 in all.
    EXPECT_EQ(bytes.size(), 4 + 28 + 92 + 6 + 44 + 6u);
    EXPECT_EQ(hex(bytes.substr(0, 16)),
              "f5010000"
              "01000000"
              "00000000"
              "00000000");
    EXPECT_EQ(hex(bytes.substr(4 + 28, 8)),
              "01000000"
              "01000000");  // S, W
    EXPECT_EQ(hex(bytes.substr(4 + 28 + 88, 10)),
              "ffffffff"
              "000000000000");
    EXPECT_EQ(hex(bytes.substr(4 + 28 + 92 + 6 + 32)),
              "00000000"
              "0000003f"
              "0000803f"
              "05000000"
              "0100");

    // Only the kind is set, yet the image has 17 four-byte words: empty sections are written, not
    // skipped.
    datagen::MeshRecord r;
    r.kind = 1;
    const std::string record = datagen::write_mesh_record(r);
    EXPECT_EQ(hex(record),
              "01000000"
              "00000000"
              "504d4154"
              "00000000"
              "50565458"
              "00000000"
              "00000000"
              "50545249"
              "00000000"
              "00000000"
              "50535450"
              "00000000"
              "50455831"
              "00000000"
              "50455832"
              "00000000"
              "50454e44");
}

TEST(MeshWriter, RefusesWhatNoReaderCouldTake) {
    datagen::MeshV50 v50;
    v50.materials.resize(1);
    v50.materials[0].triangles = {0, 1};
    EXPECT_THROW(datagen::write_mesh_v50(v50), std::runtime_error);
    datagen::MeshV500 v500;
    v500.materials.resize(1);
    v500.materials[0].part.strip = {0, 1};
    EXPECT_THROW(datagen::write_mesh_v500(v500), std::runtime_error);
    // The bad strip has to go first, or it could raise the exception by itself and hide a missing
    // name check. 21 characters are one more than the name field holds.
    v500.materials[0].part.strip.clear();
    v500.textures = {{std::string(21, 'n'), ""}};
    EXPECT_THROW(datagen::write_mesh_v500(v500), std::runtime_error);
}

}  // namespace
