/*
 * Checks the reader of ground grid files, from the run-length coding of a single byte plane up to
 * whole grids in formats 1 and 2. Images are described as 32-byte records, turned into file bytes
 * by the datagen writer, and read back through GroundGrid, which is then asked for names, heights,
 * layers and subdivided cells. Spoiled images must be refused with a message and leave no records.
 * The last test works on single records, removing layers that cannot be seen.
 */
#include "game/city/ground_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/datagen/ground_grid_writer.h"

namespace {

using Record = std::array<std::uint8_t, 32>;

std::vector<u8> bytes_of(const std::string& s) { return std::vector<u8>(s.begin(), s.end()); }

struct Decoded {
    bool ok;
    std::vector<u8> out;
};

Decoded decode(const std::vector<u8>& plane, i32 count) {
    // The 0xEE filling makes a byte the decoder skipped differ from the expected output.
    Decoded d{false, std::vector<u8>(size_t(count), 0xEE)};
    const u8* p = plane.data();
    d.ok = decode_ground_plane(&p, plane.data() + plane.size(), d.out.data(), count, 1);
    return d;
}

TEST(GroundPlane, RunsLiteralsAndTheirFaults) {
    // 255 opens a run and is followed by its length and value, so 255, 200, 7 gives two hundred
    // sevens. A length of 0 marks the end of the plane.
    const Decoded runs = decode({255, 200, 7, 255, 0}, 200);
    EXPECT_TRUE(runs.ok);
    EXPECT_EQ(runs.out, std::vector<u8>(200, 7));

    // A literal 255 would be taken for the start of a run, so it is stored as a run of one: 1,
    // then 255 1 255, then 2 decodes to 1, 255, 2.
    const Decoded literal = decode({1, 255, 1, 255, 2, 255, 0}, 3);
    EXPECT_TRUE(literal.ok);
    EXPECT_EQ(literal.out, (std::vector<u8>{1, 255, 2}));

    // Without its end marker a plane ends with the data.
    EXPECT_TRUE(decode({4, 5}, 2).ok);

    struct Bad {
        std::vector<u8> plane;
        i32 count;
    };
    for (const Bad& bad : std::vector<Bad>{
             {{255, 0}, 1},             // ends early
             {{255, 3, 9, 255, 0}, 2},  // a run past the grid
             {{1, 2, 3, 255, 0}, 2},    // a literal past the grid
             {{255, 2}, 2},             // a run without its value
         }) {
        const Decoded d = decode(bad.plane, bad.count);
        EXPECT_FALSE(d.ok);
        for (size_t i = size_t(bad.count); i < d.out.size(); ++i) EXPECT_EQ(d.out[i], 0xEE);
    }
}

TEST(GroundPlane, WriterRoundTrip) {
    std::string bytes;
    // Every seventh byte is 255 and the six between are mostly equal. As runs, the 255 takes three
    // bytes and the six take three more, so seven bytes fit in six and the plane comes out shorter
    // in spite of the escapes.
    for (int i = 0; i < 700; ++i) bytes.push_back(char(i % 7 == 0 ? 255 : (i / 50) & 3));
    const std::vector<u8> plane = bytes_of(datagen::ground_plane_rle(bytes));
    const Decoded d = decode(plane, i32(bytes.size()));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(std::string(d.out.begin(), d.out.end()), bytes);
    EXPECT_LT(plane.size(), bytes.size());
}

// A 2 x 2 cell grid; cell (0,0) has ground in group 1, cell (1,1) in the default group.
datagen::GroundGridImage small_grid(int format) {
    datagen::GroundGridImage g;
    g.format = format;
    g.columns = 2;
    g.rows = 2;
    g.texture_unit = 0;
    g.groups = {"Street"};
    g.materials = {"GRASS", "ROAD"};
    // Records belong to vertices, not cells: 2 x 2 cells have 3 x 3 = 9 corners. Record x * 3 + y
    // is column x, row y, so record 4 is (1,1).
    g.records.assign(9, Record{});
    for (int v = 0; v < 9; ++v) {
        g.records[v][7] = std::uint8_t(v * 10);  // height
        g.records[v][1] = std::uint8_t(v);
    }
    Record& a = g.records[0];  // (0,0)
    // Byte 0 marks ground, byte 9 is the group number, and bytes 11 and 13 are the materials of
    // layers 1 and 2. Group and material numbers count from 1; group 0 is the default group and
    // material 0 means no layer.
    a[0] = 1;
    a[9] = 1;
    a[11] = 1;
    Record& b = g.records[4];  // (1,1)
    b[0] = 1;
    b[11] = 2;
    b[13] = format == 1 ? 1 : 0;
    return g;
}

bool read(GroundGrid& grid, const datagen::GroundGridImage& image, bool with_vertices = true) {
    const std::vector<u8> bytes = bytes_of(datagen::ground_grid_image(image));
    // Format, columns and rows are passed beside the bytes, as a caller knows them from elsewhere;
    // here they agree with the image.
    return grid.read(bytes.data(), i32(bytes.size()), image.format, image.columns, image.rows, with_vertices, "S1.GR2");
}

TEST(GroundGrid, ReadsBothFormats) {
    for (int format : {1, 2}) {
        GroundGrid grid;
        ASSERT_TRUE(read(grid, small_grid(format))) << format;
        EXPECT_EQ(grid.texture_unit, 1);  // 0 counts as 1
        EXPECT_STREQ(grid.group_name(1), "Street");
        EXPECT_STREQ(grid.material_name(2), "ROAD");
        EXPECT_STREQ(grid.material_name(3), "");
        EXPECT_TRUE(grid.has_ground(0, 0));
        EXPECT_FALSE(grid.has_ground(1, 0));
        EXPECT_EQ(grid.height(1, 1), 40);    // record 4 is column 1, row 1
        EXPECT_EQ(grid.record(2, 0)[1], 6);  // column-major order
        EXPECT_EQ(grid.group_number(1, 1), 0);
        EXPECT_EQ(grid.layer_material(1, 1, 1), 2);
        EXPECT_EQ(grid.layer_material(1, 1, 2), format == 1 ? 1 : 0);
    }
}

TEST(GroundGrid, HeaderOnlyKeepsTheTables) {
    GroundGrid grid;
    ASSERT_TRUE(read(grid, small_grid(2), false));
    EXPECT_EQ(grid.material_count, 2);
    // Without vertices the name tables are still filled, but no records are kept.
    EXPECT_EQ(grid.records, nullptr);
}

TEST(GroundGrid, SubdividedCellsCarryTheirPoints) {
    datagen::GroundGridImage g = small_grid(1);
    // Format 1 keeps the subdivision code in byte 15, format 2 in byte 31. Code 1 splits a cell
    // into n = 2 and code 2 into n = 4 per side, which takes (n + 1)² points: 9 and 25. The point
    // lists follow the order of the records that have a code.
    g.records[0][15] = 1;
    g.records[4][15] = 2;
    g.subdivisions.resize(2);
    for (int i = 0; i < 9; ++i) g.subdivisions[0].push_back({std::uint8_t(i), 0, 0, std::uint8_t(i), 1});
    for (int i = 0; i < 25; ++i) g.subdivisions[1].push_back({0, 0, 0, 0xFF, 0xFF});
    GroundGrid grid;
    ASSERT_TRUE(read(grid, g));
    const GroundGrid::Subdivision* s = grid.subdivision(0, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->n, 2);
    EXPECT_EQ(s->points[8][0], 8);
    // A point's last two bytes are its height, low byte first and signed: 3 and 1 give 256 + 3,
    // while 0xFF 0xFF gives -1.
    EXPECT_EQ(s->height(3), 256 + 3);
    ASSERT_NE(grid.subdivision(1, 1), nullptr);
    EXPECT_EQ(grid.subdivision(1, 1)->n, 4);
    EXPECT_EQ(grid.subdivision(1, 1)->height(24), -1);
    EXPECT_EQ(grid.subdivision(1, 0), nullptr);
}

TEST(GroundGrid, BadEntriesGiveNoGroundAndNameTheFile) {
    struct Case {
        const char* what;
        void (*spoil)(datagen::GroundGridImage&);
    };
    const Case cases[] = {
        {"group number past the names", [](datagen::GroundGridImage& g) { g.records[0][9] = 2; }},
        {"first material 0", [](datagen::GroundGridImage& g) { g.records[0][11] = 0; }},
        {"material past the table", [](datagen::GroundGridImage& g) { g.records[4][11] = 3; }},
        {"ground on the last column", [](datagen::GroundGridImage& g) { g.records[6] = g.records[0]; }},
        {"subdivision code 3",
         [](datagen::GroundGridImage& g) {
             // Record 2 is column 0, row 2, a vertex without ground; its code alone is enough to
             // have the grid refused.
             g.records[2][31] = 3;
             g.subdivisions.emplace_back();
         }},
    };
    for (const Case& c : cases) {
        datagen::GroundGridImage g = small_grid(2);
        c.spoil(g);
        GroundGrid grid;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(read(grid, g)) << c.what;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("S1.GR2"), std::string::npos) << c.what;
        EXPECT_EQ(grid.records, nullptr);
    }
    // Wrong size for the stage file, a short header, a cut file.
    const std::vector<u8> image = bytes_of(datagen::ground_grid_image(small_grid(2)));
    GroundGrid grid;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(grid.read(image.data(), i32(image.size()), 2, 3, 2, true, "S1.GR2"));
    // The first two bytes give where the grid size starts, here 9. Columns and rows take eight
    // bytes from there, but the array ends after 11.
    const u8 short_header[] = {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(grid.read(short_header, sizeof short_header, 2, 2, 2, true, "S1.GR2"));
    for (size_t cut : {size_t(5), size_t(30), image.size() - 3})
        EXPECT_FALSE(grid.read(image.data(), i32(cut), 2, 2, 2, true, "S1.GR2")) << cut;
    // Google Test allows one stderr capture at a time, so this one is ended before the next
    // begins, though its text is not looked at.
    testing::internal::GetCapturedStderr();
    // 2^31 - 1 columns: the vertex count wraps in 32 bits and would pass a
    // size guard computed there.
    std::vector<u8> wide = image;
    const size_t at = size_t(wide[0] | wide[1] << 8);
    for (size_t i = 0; i < 4; ++i) wide[at + i] = u8(0x7FFFFFFFu >> (8 * i));
    // With one row the vertex count is 2^31 * 2 = 2^32, which is 0 in 32 bits. The call below
    // passes the same columns and rows, so a mismatch with the caller's size cannot be what
    // refuses the grid.
    for (size_t i = 0; i < 4; ++i) wide[at + 4 + i] = i == 0 ? 1 : 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(grid.read(wide.data(), i32(wide.size()), 2, 0x7FFFFFFF, 1, true, "S1.GR2"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("bad grid size"), std::string::npos);
    EXPECT_EQ(grid.records, nullptr);
}

TEST(GroundGrid, LayerTidying) {
    struct Case {
        const char* what;
        Record in;
        std::array<int, 4> materials;
        std::array<int, 12> weights;  // bytes 19..30 afterwards
    };
    // Materials of layers 1 to 4 go to bytes 11, 13, 15 and 17. Bytes 19 to 30 hold four corner
    // weights each for layers 2, 3 and 4; layer 1 has none. Layer 2 stores 255 minus its weight,
    // the other two the weight itself, so a layer moving into second place has its bytes inverted:
    // 9 becomes 246.
    auto record = [](std::array<int, 4> m, std::array<int, 12> w) {
        Record r{};
        for (int l = 0; l < 4; ++l) r[11 + 2 * l] = std::uint8_t(m[l]);
        for (int i = 0; i < 12; ++i) r[19 + i] = std::uint8_t(w[i]);
        return r;
    };
    const Case cases[] = {
        // Layer 3 opaque everywhere: layers 1 and 2 are hidden and go.
        {"opaque layer 3",
         record({1, 2, 3, 4}, {0, 0, 0, 0, 255, 255, 255, 255, 9, 9, 9, 9}),
         {3, 4, 0, 0},
         {255 - 9, 255 - 9, 255 - 9, 255 - 9, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Layer 2 weight 0 at every corner (stored 255): removed, 3 moves down.
        {"empty layer 2",
         record({1, 2, 3, 0}, {255, 255, 255, 255, 7, 8, 9, 10, 0, 0, 0, 0}),
         {1, 3, 0, 0},
         {255 - 7, 255 - 8, 255 - 9, 255 - 10, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Nothing to remove: bytes unchanged.
        {"nothing hidden",
         record({1, 2, 0, 0}, {100, 0, 0, 0, 5, 5, 5, 5, 6, 6, 6, 6}),
         {1, 2, 0, 0},
         {100, 0, 0, 0, 5, 5, 5, 5, 6, 6, 6, 6}},
    };
    for (const Case& c : cases) {
        Record r = c.in;
        // Tidying works in place, hence the copy. When layers go, the places freed at the end are
        // set to 0; when none go, even the weights of absent layers stay as they were.
        tidy_ground_layers(r.data());
        for (int l = 0; l < 4; ++l) EXPECT_EQ(r[11 + 2 * l], c.materials[l]) << c.what << " layer " << l + 1;
        for (int i = 0; i < 12; ++i) EXPECT_EQ(r[19 + i], c.weights[i]) << c.what << " byte " << 19 + i;
    }
}

}  // namespace
