/*
 * Checks that building walls survive the trip through their file format and turn into the right
 * quads. One group of tests feeds byte images or a real file to BuildingMesh::read and looks at
 * the walls, the result and the messages on stderr. The other adds walls directly, splits them or
 * steps their variant, and lets build_mesh fill a Plane whose vertices are copied out for
 * comparison. Wall slots count from 1, and a wall's corners run top then bottom at one end, then
 * top and bottom at the other.
 */
#include "game/city/bldg_mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/mem_file.h"
#include "engine/scene/plane.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/bdm_writer.h"

namespace {

using datagen::bdm_upright_wall;
using datagen::BdmWall;

struct Read {
    i32 result;
    std::string messages;
};

// Runs one read over an in-memory image. Stderr is captured before the read starts, since the
// messages are written during it, and fetching the text ends the capture so the next call can
// begin its own.
Read read_image(BuildingMesh& mesh, const std::string& bytes) {
    FileMem file;
    file.open_mem(bytes.data(), i32(bytes.size()), true, false);
    testing::internal::CaptureStderr();
    const i32 result = mesh.read(file);
    return {result, testing::internal::GetCapturedStderr()};
}

// Walls come back in reverse file order: the newest slot is read first.
BuildingWall* first_read(const BuildingMesh& mesh) { return mesh.wall(1); }

TEST(BuildingMeshFile, VersionsOneToThree) {
    BdmWall coloured = bdm_upright_wall(0, 0, 100, 0, 0, 300, 2, 3, 2, 4, 6);
    coloured.colors[2] = {10, 20, 30, 40};
    // Both copies keep column 6, so the columns 5 and 1 expected from version 1 can come only from
    // how that version treats texture names.
    BdmWall wall5 = coloured, plain_name = coloured;
    wall5.texture = "wall_5";
    plain_name.texture = "WALLX";

    BuildingMesh v3;
    ASSERT_EQ(read_image(v3, datagen::bdm_image({coloured}, 3)).result, 1);
    ASSERT_EQ(v3.wall_count(), 1);
    const BuildingWall* w = first_read(v3);
    EXPECT_EQ(w->kind, 2);
    EXPECT_EQ(w->variant, 3);
    EXPECT_EQ(w->segments, 2);
    EXPECT_EQ(w->storeys, 4);
    EXPECT_EQ(w->column, 6);
    EXPECT_EQ(w->colors[2][1], 20);
    EXPECT_EQ(w->colors[2][3], 40);
    // Corner 2 is the top of the far end: x 100 is where the wall ends and z 300 is its upper
    // edge.
    EXPECT_EQ(w->corners[2].x, 100.0f);
    EXPECT_EQ(w->corners[2].z, 300.0f);

    BuildingMesh v2;
    ASSERT_EQ(read_image(v2, datagen::bdm_image({coloured}, 2)).result, 1);
    // Version 2 brings back no corner colours: the wall was given red 10 here, yet 255 is
    // expected. The column does come through.
    EXPECT_EQ(first_read(v2)->colors[2][0], 255);
    EXPECT_EQ(first_read(v2)->column, 6);

    BuildingMesh v1;
    ASSERT_EQ(read_image(v1, datagen::bdm_image({wall5, plain_name}, 1)).result, 1);
    // A version 1 name of the form wall_5 becomes texture BDM01 with its number as the column.
    // Another name, such as WALLX, is kept and gets column 1.
    EXPECT_STREQ(v1.wall(1)->texture, "BDM01");
    EXPECT_EQ(v1.wall(1)->column, 5);
    EXPECT_STREQ(v1.wall(2)->texture, "WALLX");
    EXPECT_EQ(v1.wall(2)->column, 1);
}

TEST(BuildingMeshFile, BadFilesAddNoWalls) {
    const BdmWall good = bdm_upright_wall(0, 0, 100, 0, 0, 300, 1, 1, 1, 1, 0);
    BdmWall no_storeys = good, huge = good;
    no_storeys.storeys = 0;
    // Each factor fits an i16, but the product is 900 million quads' worth of cells, so the reader
    // has to judge the product and not just the single values.
    huge.segments = 30000;
    huge.storeys = 30000;
    std::string version4 = datagen::bdm_image({good});
    // The magic takes bytes 0 to 3, so byte 4 is where the version number starts.
    version4[4] = 4;
    // Two walls, so that dropping the last 10 bytes leaves a whole wall in the image besides the
    // damaged end.
    const std::string full = datagen::bdm_image({good, good});
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"magic", "XDM_" + full.substr(4), "is not a valid Building Mesh file"},
        {"version 4", version4, "invalid version number \"4\""},
        {"cut short", full.substr(0, full.size() - 10), "cut short"},
        {"storeys 0", datagen::bdm_image({good, no_storeys}), "storeys"},
        {"segments x storeys beyond a mesh", datagen::bdm_image({huge}), "storeys"},
    };
    // A failed read leaves nothing behind. Even where the image also holds a good wall, as in the
    // cut short and storeys 0 cases, the mesh must end with no walls.
    for (const Case& c : cases) {
        BuildingMesh mesh;
        const Read r = read_image(mesh, c.bytes);
        EXPECT_EQ(r.result, 0) << c.what;
        EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.what << ": " << r.messages;
        EXPECT_EQ(mesh.wall_count(), 0) << c.what;
    }
}

TEST(BuildingMeshFile, WriteThenReadReversesAndMovesByTheOrigin) {
    BuildingMesh mesh;
    const D3DVECTOR a[4] = {{0, 0, 10}, {0, 0, 0}, {5, 0, 10}, {5, 0, 0}};
    const D3DVECTOR b[4] = {{100, 0, 10}, {100, 0, 0}, {100, 5, 10}, {100, 5, 0}};
    mesh.add_wall(a, 1, 2, 1, 1, "FRONT", 0, 1);
    // add_wall returns the new wall, so values it takes no argument for, such as corner colours,
    // are set through that pointer.
    mesh.add_wall(b, 3, 1, 2, 3, "SIDE", 4, 0)->colors[1][2] = 7;
    TempDir dir;
    const std::string path = dir.file("b.bdm");
    File out;
    ASSERT_TRUE(out.create(path.c_str(), true, false));
    // The origin is subtracted from each corner on writing: SIDE at x 100 is stored as 0, and
    // FRONT's corner at x 5 as -95.
    EXPECT_EQ(mesh.write(out, D3DVECTOR{100, 0, 0}), 1);
    out.close();

    BuildingMesh back;
    FileMem in;
    ASSERT_TRUE(in.open(path.c_str(), true, false));
    ASSERT_EQ(back.read(in), 1);
    ASSERT_EQ(back.wall_count(), 2);
    EXPECT_STREQ(back.wall(1)->texture, "SIDE");
    EXPECT_EQ(back.wall(1)->corners[2].y, 5.0f);
    EXPECT_EQ(back.wall(1)->corners[0].x, 0.0f);
    EXPECT_EQ(back.wall(1)->colors[1][2], 7);
    EXPECT_STREQ(back.wall(2)->texture, "FRONT");
    EXPECT_EQ(back.wall(2)->corners[2].x, -95.0f);
    // FRONT was added as selected, but selection is not carried through the file.
    EXPECT_EQ(back.wall(2)->selected, 0);
}

TEST(BuildingMesh, SplitAndVariants) {
    BuildingMesh mesh;
    const D3DVECTOR c[4] = {{0, 0, 30}, {0, 0, 0}, {400, 0, 30}, {400, 0, 0}};
    mesh.add_wall(c, 1, 1, 4, 1, "BDM01", 2, 0);
    // The wall has four segments of 100 each. The cut at x 250 falls in the third, so that segment
    // becomes a wall of its own from 200 to 300, with the variant stepped from 1 to 2; what lies
    // on either side keeps variant 1.
    EXPECT_EQ(mesh.split_wall(1, D3DVECTOR{250, 0, 0}), 1);
    ASSERT_EQ(mesh.wall_count(), 3);
    struct Piece {
        i16 segments;
        i8 variant;
        float x0, x1;
    };
    const Piece want[] = {{2, 1, 0, 200}, {1, 2, 200, 300}, {1, 1, 300, 400}};
    i32 found = 0;
    for (i32 slot = 1; slot <= mesh.slot_count(); ++slot) {
        const BuildingWall* w = mesh.wall(slot);
        // A slot may be free, in which case wall returns null; slot_count is therefore the loop
        // bound and wall_count only the number of walls found.
        if (!w) continue;
        const Piece& p = want[found++];
        EXPECT_EQ(w->segments, p.segments);
        EXPECT_EQ(w->variant, p.variant);
        EXPECT_EQ(w->corners[1].x, p.x0);
        EXPECT_EQ(w->corners[3].x, p.x1);
        EXPECT_EQ(w->corners[2].z, 30.0f);
    }
    EXPECT_EQ(found, 3);
    // A single segment is not cut.
    i32 single = 0;
    // The last match wins. The pieces were just seen in order of x, so this is the one from 300 to
    // 400, which contains the cut point 350.
    for (i32 slot = 1; slot <= mesh.slot_count(); ++slot)
        if (mesh.wall(slot) && mesh.wall(slot)->segments == 1) single = slot;
    EXPECT_EQ(mesh.split_wall(single, D3DVECTOR{350, 0, 0}), 0);
    EXPECT_EQ(mesh.wall_count(), 3);

    BuildingWall w{};
    // Rows are kind, variant before, variant after. Kind 1 wraps from 3 to 1, kind 2 swaps 1 and 3
    // but leaves 2 alone, and kind 3 stays at 1.
    const i8 steps[][3] = {{1, 1, 2}, {1, 3, 1}, {2, 1, 3}, {2, 3, 1}, {2, 2, 2}, {3, 1, 1}};
    for (const auto& s : steps) {
        w.kind = s[0];
        w.variant = s[1];
        // The return value is the variant before the step, while the field already holds the new
        // one.
        EXPECT_EQ(w.next_variant(), s[1]);
        EXPECT_EQ(w.variant, s[2]) << int(s[0]) << "/" << int(s[1]);
    }
}

struct Built {
    std::vector<BuildingVertex> vertices;
    i32 triangles;
};

// Builds the walls into a temporary Plane and copies the result out. Vertices are reached by the
// stride the Plane reports, and they must be copied before free, because the pointer refers to the
// Plane's own data.
Built build(const BuildingMesh& walls) {
    Plane mesh(1, 0);
    walls.build_mesh(&mesh);
    Built b{{}, mesh.triangle_count};
    i32 stride = 0;
    auto* v = static_cast<const u8*>(mesh.get_vertices(&stride));
    for (i32 i = 0; i < mesh.vertex_count; ++i) {
        BuildingVertex x;
        std::memcpy(&x, v + size_t(i) * size_t(stride), sizeof x);
        b.vertices.push_back(x);
    }
    mesh.free();
    return b;
}

void add(BuildingMesh& mesh, const BdmWall& w) {
    D3DVECTOR c[4];
    for (int i = 0; i < 4; ++i) c[i] = {w.corners[i][0], w.corners[i][1], w.corners[i][2]};
    BuildingWall* added = mesh.add_wall(c, i8(w.kind), i8(w.variant), i16(w.segments), i16(w.storeys),
                                        w.texture.c_str(), i8(w.column), 0);
    // Colours are copied after the wall exists; without this step the tinted band further down
    // would look like its neighbours and merge with them.
    for (int i = 0; i < 4; ++i)
        for (int ch = 0; ch < 4; ++ch) added->colors[i][ch] = w.colors[i][ch];
}

TEST(BuildingMesh, UpperStoreyRowsTakeTheirTextureRows) {
    BuildingMesh walls;
    // Five storeys of 100 split into a full row of three and a rest of two, hence two quads of
    // four vertices.
    add(walls, bdm_upright_wall(0, 0, 100, 0, 0, 500, 3, 1, 1, 5, 0));
    const Built b = build(walls);
    ASSERT_EQ(b.vertices.size(), 8u);
    EXPECT_EQ(b.triangles, 4);
    // Quads from the last to the first: row 1 (two storeys, on top) then row 0.
    std::vector<std::pair<float, float>> rows;
    for (size_t q = 0; q < 2; ++q) rows.push_back({b.vertices[q * 4].v, b.vertices[q * 4 + 1].v});
    // The row of two storeys uses the lower two thirds of the 256 texel row: 256 - 170.67 + 0.5
    // gives 85.83, where a full row starts at 0.5. Both end at 255.5.
    const float two = (256.0f - 2.0f * (256.0f / 3.0f) + 0.5f) / 1024.0f;
    EXPECT_TRUE(
        (rows[0] == std::pair{0.5f / 1024.0f, 255.5f / 1024.0f} && rows[1] == std::pair{two, 255.5f / 1024.0f}) ||
        (rows[1] == std::pair{0.5f / 1024.0f, 255.5f / 1024.0f} && rows[0] == std::pair{two, 255.5f / 1024.0f}));
    // Row 0 is the lowest: from z 0 up to 300.
    for (const BuildingVertex& v : b.vertices)
        if (v.v == 0.5f / 1024.0f) {
            EXPECT_EQ(v.position.z, 300.0f);
        }
    EXPECT_FLOAT_EQ(b.vertices[0].u, 0.5f / 1024.0f);
    EXPECT_EQ(b.vertices[0].color, 0xFFFFFFFFu);
}

TEST(BuildingMesh, StackedBandsMergeUnlessColoursDiffer) {
    const BdmWall ground = bdm_upright_wall(0, 0, 100, 0, 0, 100, 1, 1, 1, 1, 2);
    const BdmWall band = bdm_upright_wall(0, 0, 100, 0, 100, 400, 2, 1, 1, 3, 2);
    const BdmWall upper = bdm_upright_wall(0, 0, 100, 0, 400, 900, 3, 1, 1, 5, 2);
    BuildingMesh walls;
    for (const BdmWall& w : {ground, band, upper}) add(walls, w);
    // Ground 0 to 100, band 100 to 400 and the upper wall's first three storeys 400 to 700 join
    // into one quad; the last two storeys, 700 to 900, remain separate.
    const Built merged = build(walls);
    // One quad for the three lowest parts, one for the upper row of two storeys.
    ASSERT_EQ(merged.vertices.size(), 8u);
    bool spans = false;
    for (size_t q = 0; q < 2; ++q) {
        const BuildingVertex* v = &merged.vertices[q * 4];
        if (v[0].position.z == 700.0f && v[1].position.z == 0.0f) {
            spans = true;
            EXPECT_EQ(v[0].v, 0.5f / 1024.0f);
            EXPECT_EQ(v[1].v, 591.5f / 1024.0f);
        }
    }
    EXPECT_TRUE(spans);

    BdmWall tinted = band;
    // One differing corner is enough. The band lies in the middle, so both joins break and four
    // quads remain: ground, band and the two upper rows.
    tinted.colors[3] = {0, 0, 0, 255};
    BuildingMesh apart;
    for (const BdmWall& w : {ground, tinted, upper}) add(apart, w);
    EXPECT_EQ(build(apart).vertices.size(), 16u);
}

TEST(BuildingMesh, SelectedEmptyAndUnknownWalls) {
    BuildingMesh walls;
    add(walls, bdm_upright_wall(0, 0, 100, 0, 0, 100, 1, 1, 1, 1, 0));
    walls.select_all(1);
    const Built selected = build(walls);
    ASSERT_EQ(selected.vertices.size(), 4u);
    EXPECT_EQ(selected.vertices[0].color, 0x880000FFu);  // blue 255, alpha 136

    BuildingMesh none;
    add(none, bdm_upright_wall(0, 0, 100, 0, 0, 100, 9, 1, 0, 1, 0));
    EXPECT_EQ(build(none).vertices.size(), 0u);

    BuildingMesh unknown;
    add(unknown, bdm_upright_wall(0, 0, 100, 0, 0, 100, 1, 1, 1, 1, 0));
    // The first wall alone would give a quad, as the selected case shows. Adding one of kind 2
    // with variant 2 leaves the whole mesh without vertices or materials, not just without that
    // wall.
    add(unknown, bdm_upright_wall(0, 0, 100, 0, 0, 100, 2, 2, 1, 1, 0));
    Plane mesh(1, 0);
    unknown.build_mesh(&mesh);
    EXPECT_EQ(mesh.vertex_count, 0);
    EXPECT_EQ(mesh.material_count, 0);
    mesh.free();
}

}  // namespace
