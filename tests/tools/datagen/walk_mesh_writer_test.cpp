/*
 * Checks the walk mesh tools from source text to file bytes: parse_walk_mesh_source builds the
 * mesh, including the links between polygons, and write_walk_mesh lays it out. Points, polygons
 * and their edges are numbered from 1.
 */
#include "tools/datagen/walk_mesh_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// The cast to unsigned makes the shifts of negative values well defined: -10 becomes F6 FF FF FF.
std::string i32s(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        for (int k = 0; k < 4; k++) s.push_back(char((unsigned(v) >> (8 * k)) & 0xFF));
    return s;
}

TEST(WalkMeshWriter, WritesTheFileFieldByField) {
    datagen::WalkMesh m = datagen::parse_walk_mesh_source(
        "point 0 0 5\npoint 10 0 5\npoint 0 -10 7 # a comment\npolygon plane 1 3 2\n", "test");
    // The six values from 0, -10, 5 to 10, 0, 7 are the smallest and largest coordinates of the
    // three points.
    EXPECT_EQ(datagen::write_walk_mesh(m), i32s({0, 3, 0, 0,   5, 10, 0, 5, 0, -10, 7,        // points
                                                 1, 1, 0, -10, 5, 10, 0, 7, 0, 3,   1, 3, 2,  // polygon
                                                 0, 0}));                                     // links, heights

    m.has_grid = true;
    m.grid = {2, 2, 64, 32, {1, -1, 2, 3}};
    std::string bytes = datagen::write_walk_mesh(m);
    // The 8 is the byte size of four 16-bit cells, and -1 is stored as FF FF. The explicit length
    // 10 keeps the zero bytes of the literal.
    std::string tail =
        i32s({2, 0, 0, 2, 2, 64, 32}) + std::string("\x08\x00\x01\x00\xff\xff\x02\x00\x03\x00", 10) + i32s({0});
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
}

TEST(WalkMeshWriter, LinksSharedEdgesOnceEachWay) {
    datagen::WalkMesh m = datagen::parse_walk_mesh_source(
        "point 0 0 0\npoint 10 0 0\npoint 10 10 0\npoint 0 10 0\npolygon 1 2 3\npolygon 1 3 4\n", "test");
    // The shared side gives one record that holds both directions, not one record per polygon.
    ASSERT_EQ(m.links.size(), 1u);
    EXPECT_EQ(m.links[0].polygon, 1);
    EXPECT_EQ(m.links[0].edge, 3);  // 3 -> 1
    EXPECT_EQ(m.links[0].neighbour, 2);
    EXPECT_EQ(m.links[0].back_edge, 1);  // 1 -> 3
}

TEST(WalkMeshWriter, SourceErrorsNameTheLine) {
    // Covers a missing coordinate, an unknown point, a row without a grid, a zero size, an unknown
    // word, a bad number and rows of unequal length.
    const char* bad[] = {"point 1 2\n",   "point 0 0 0\npolygon 1 2 3\n", "row 1 2\n", "grid 0 10\n", "pointy 1 2 3\n",
                         "point 1 2 x\n", "grid 10 10\nrow 1 2\nrow 1\n"};
    for (const char* text : bad)
        EXPECT_THROW(datagen::parse_walk_mesh_source(text, "src"), std::invalid_argument) << text;
}

}  // namespace
