/*
 * Tests a nav mesh's binary file form, its editing calls and its component numbering. Most file
 * tests turn a source mesh into bytes or a loaded mesh, compare it with expect_matches, then save
 * it and load it into a second mesh, so reader and writer are both checked against the same
 * source. The refusal test goes the other way: it damages one thing at a time and expects a failed
 * load that leaves nothing behind. The last tests work on the mesh in memory, where points, lines
 * and polygons are numbered from 1 and 0 stands for none or refused.
 */
#include "engine/nav/path_mesh.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/height_grid.h"
#include "engine/base/mem_file.h"
#include "tests/engine/nav/nav_fixtures.h"
#include "tests/support/temp_dir.h"

namespace {

using nav_test::load;

// The mesh holds exactly the source's points, polygons, links and heights.
void expect_matches(const PathMesh& mesh, const datagen::WalkMesh& src) {
    ASSERT_EQ(mesh.point_count(), i32(src.points.size()));
    ASSERT_EQ(mesh.polygon_count(), i32(src.polygons.size()));
    // Mesh numbers start at 1 and the source vectors at 0, hence the i - 1 here and the corner
    // number less 1 below. The count asserts above must come first, or a short mesh would be
    // indexed past its end.
    for (i32 i = 1; i <= mesh.polygon_count(); i++) {
        const MeshPolygon* p = mesh.polygon(i);
        const auto& s = src.polygons[size_t(i - 1)];
        EXPECT_EQ(p->id, i);
        EXPECT_EQ(p->height_source, s.height_source);
        ASSERT_EQ(p->vertex_count, i32(s.corners.size()));
        for (i32 c = 0; c < p->vertex_count; c++) {
            // Coordinates are compared by value and exactly, so a corner passes whichever point
            // object it refers to.
            const auto& sp = src.points[size_t(s.corners[size_t(c)] - 1)];
            EXPECT_EQ(p->vertices[c]->x, sp[0]);
            EXPECT_EQ(p->vertices[c]->y, sp[1]);
            EXPECT_EQ(p->vertices[c]->z, sp[2]);
        }
    }
    // Each two-way link fills one edge on both polygons, so the total is twice the links. This
    // also catches links the source never named, which the loop over src.links would miss. A
    // source with a one-way link cannot go through this helper.
    i32 linked_edges = 0;
    for (i32 i = 1; i <= mesh.polygon_count(); i++)
        for (i32 e = 1; e <= mesh.polygon(i)->vertex_count; e++) linked_edges += mesh.polygon(i)->neighbour(e) ? 1 : 0;
    EXPECT_EQ(linked_edges, 2 * i32(src.links.size()));
    for (const auto& l : src.links) {
        EXPECT_EQ(mesh.polygon(l.polygon)->neighbour(l.edge), mesh.polygon(l.neighbour));
        EXPECT_EQ(mesh.polygon(l.neighbour)->neighbour(l.back_edge), mesh.polygon(l.polygon));
    }
    ASSERT_EQ(mesh.height_grid != nullptr, src.has_grid);
    if (src.has_grid) {
        // The grid counts cells while the source counts corners, so 3 corners across make a width
        // of 2. Heights exist on corners, which is why the loops below run one past the last cell.
        EXPECT_EQ(mesh.height_grid->width + 1, src.grid.corners_x);
        EXPECT_EQ(mesh.height_grid->height + 1, src.grid.corners_y);
        EXPECT_EQ(mesh.cell_width, src.grid.cell_width);
        for (i32 y = 0; y < src.grid.corners_y; y++)
            for (i32 x = 0; x < src.grid.corners_x; x++)
                EXPECT_EQ(mesh.height_grid->get(x, y), src.grid.heights[size_t(y * src.grid.corners_x + x)]);
    }
}

TEST(PathMeshFile, SampleMeshesReadBackAndSaveBackEqual) {
    TempDir dir;
    for (const char* name : {"pillar_room", "l_corridor", "two_rooms"}) {
        SCOPED_TRACE(name);
        datagen::WalkMesh src = nav_test::source(name);
        PathMesh mesh;
        ASSERT_TRUE(load(mesh, src));
        expect_matches(mesh, src);

        std::string path = dir.path() + "/" + name + ".msh";
        // The file is written by the mesh itself, not by the datagen writer, so the second load
        // checks save() against the same source.
        ASSERT_EQ(mesh.save(path.c_str()), 1);
        PathMesh again;
        ASSERT_EQ(again.load(path.c_str()), 1);
        expect_matches(again, src);

        // Clearing and reading into the same mesh gives the same again.
        mesh.clear();
        FileMem file;
        ASSERT_TRUE(file.open(path.c_str(), true, true));
        ASSERT_EQ(mesh.read(file), 1);
        expect_matches(mesh, src);
    }
    PathMesh missing;
    EXPECT_EQ(missing.load((dir.path() + "/none.msh").c_str()), 0);
}

TEST(PathMeshFile, DetailGridsAndLargeHeightBlocksRoundTrip) {
    datagen::WalkMesh src = nav_test::source("l_corridor");
    src.has_grid = true;
    // 256 x 256 corners: a height block of 131072 bytes, whose length
    // header is 0 and which is still read whole.
    src.grid = {256, 256, 10, 10, {}};
    // The heights run from -500 to 499, so signs are covered too. The period of 1000 is no
    // multiple of the row length: corner (1, 0) holds -499 and corner (0, 1) holds -244, so
    // swapped axes would show.
    for (int i = 0; i < 256 * 256; i++) src.grid.heights.push_back(std::int16_t(i % 1000 - 500));
    // The detail grid starts at (20, 30) with main cells 10 wide, which puts it in column 2 of row
    // 3. It has 3 by 2 corners.
    src.details.push_back({20, 30, 3, 2, 5, 10, {1, 2, 3, 4, 5, 6}});
    std::string bytes = datagen::write_walk_mesh(src);
    PathMesh mesh;
    ASSERT_TRUE(nav_test::read_bytes(mesh, bytes));
    expect_matches(mesh, src);
    ASSERT_NE(mesh.detail_grids, nullptr);
    // 256 corners make 255 cells to a row, so the cell in column 2 of row 3 has index 3 * 255 + 2
    // = 767. In the detail grid, corner (2, 1) is value 1 * 3 + 2 = 5 counted from 0, the sixth,
    // which is 6.
    const Plasma* d = mesh.detail_grids[3 * 255 + 2];
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->width, 2);
    EXPECT_EQ(d->get(2, 1), 6);

    TempDir dir;
    std::string path = dir.path() + "/detail.msh";
    ASSERT_EQ(mesh.save(path.c_str()), 1);
    PathMesh again;
    ASSERT_EQ(again.load(path.c_str()), 1);
    expect_matches(again, src);
    ASSERT_NE(again.detail_grids, nullptr);
    EXPECT_EQ(again.detail_grids[3 * 255 + 2]->get(1, 1), 5);
}

TEST(PathMeshFile, HeightsOneByOne) {
    datagen::WalkMesh src = nav_test::source("pillar_room");
    src.has_grid = false;
    std::string bytes = datagen::write_walk_mesh(src);
    bytes.resize(bytes.size() - 4);  // no height mode 0
    auto put = [&](int v) {
        // Four bytes, lowest first. The cast to unsigned keeps the shift free of sign bits.
        for (int k = 0; k < 4; k++) bytes.push_back(char((unsigned(v) >> (8 * k)) & 0xFF));
    };
    // Mode 1, two zeros, 3 by 2 corners and cell sizes of 200. The six heights follow as 32-bit
    // values with no block length, then a detail count of 0.
    for (int v : {1, 0, 0, 3, 2, 200, 200}) put(v);
    for (int v : {1, 2, 3, 4, 5, 6}) put(v);
    put(0);
    PathMesh mesh;
    ASSERT_TRUE(nav_test::read_bytes(mesh, bytes));
    ASSERT_NE(mesh.height_grid, nullptr);
    EXPECT_EQ(mesh.height_grid->width, 2);
    EXPECT_EQ(mesh.height_grid->height, 1);
    EXPECT_EQ(mesh.height_grid->get(2, 1), 6);
    bytes.resize(bytes.size() - 8);  // a height and the detail count missing
    PathMesh cut;
    EXPECT_FALSE(nav_test::read_bytes(cut, bytes));
}

TEST(PathMeshFile, OutlineCornersAreSavedAsPoints) {
    // Polygons built from an outline hold its corners, which are no mesh
    // points; the file names them as points after the mesh's own.
    PathMesh mesh;
    mesh.add_point(500, 500, 0);  // one point of the mesh's own, unused
    const i32 o = mesh.add_outline();
    // All four corners have height 3, unlike the mesh's own points at 0, so a mix-up between the
    // two would show in z.
    for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {100, 100}, {0, 100}}) mesh.add_outline_corner(o, x, y, 3);
    ASSERT_EQ(mesh.build(0, nullptr), 1);  // no path lines yet: nothing is built
    ASSERT_EQ(mesh.polygon_count(), 0);
    mesh.add_point(600, 500, 0);
    mesh.add_point(600, 600, 0);
    mesh.add_path_line(1, 2);
    mesh.add_path_line(2, 3);
    mesh.add_path_line(3, 1);
    // The same mesh is built a second time, now with a closed triangle of path lines over its
    // three points.
    ASSERT_EQ(mesh.build(0, nullptr), 1);
    ASSERT_EQ(mesh.polygon_count(), 3);

    TempDir dir;
    std::string path = dir.path() + "/outline.msh";
    ASSERT_EQ(mesh.save(path.c_str()), 1);
    PathMesh again;
    ASSERT_EQ(again.load(path.c_str()), 1);
    // Three points of the mesh's own and the four outline corners. A corner shared by several
    // polygons is written once, not once for each polygon.
    EXPECT_EQ(again.point_count(), 3 + 4);
    ASSERT_EQ(again.polygon_count(), 3);
    for (i32 i = 1; i <= 3; i++)
        for (i32 c = 0; c < 3; c++) {
            EXPECT_EQ(again.polygon(i)->vertices[c]->x, mesh.polygon(i)->vertices[c]->x);
            EXPECT_EQ(again.polygon(i)->vertices[c]->y, mesh.polygon(i)->vertices[c]->y);
            EXPECT_EQ(again.polygon(i)->vertices[c]->z, mesh.polygon(i)->vertices[c]->z);
        }
    // Only whether the two polygons touch is compared, since edge_to() gives 0 for no common link.
    EXPECT_EQ(again.polygon(2)->edge_to(again.polygon(3)) != 0, mesh.polygon(2)->edge_to(mesh.polygon(3)) != 0);
}

TEST(PathMeshFile, OneWayLinkLeavesTheNeighbourAlone) {
    datagen::WalkMesh src = nav_test::source("l_corridor");
    // Edge 4 of polygon 1 leads to polygon 2, and the back edge of 0 says that nothing leads back.
    src.links = {{1, 4, 2, 0}};
    PathMesh mesh;
    ASSERT_TRUE(load(mesh, src));
    EXPECT_EQ(mesh.polygon(1)->neighbour(4), mesh.polygon(2));
    EXPECT_EQ(mesh.polygon(2)->edge_to(mesh.polygon(1)), 0);

    // Saved back, it stays one-way.
    TempDir dir;
    std::string path = dir.path() + "/oneway.msh";
    mesh.save(path.c_str());
    PathMesh again;
    ASSERT_EQ(again.load(path.c_str()), 1);
    EXPECT_EQ(again.polygon(1)->neighbour(4), again.polygon(2));
    EXPECT_EQ(again.polygon(2)->edge_to(again.polygon(1)), 0);
}

TEST(PathMeshFile, DamagedFilesAreRefusedAndLeaveTheMeshEmpty) {
    const datagen::WalkMesh good = nav_test::source("pillar_room");
    struct Case {
        const char* what;
        void (*damage)(datagen::WalkMesh&);
    } cases[] = {
        {"corner names no point", [](datagen::WalkMesh& m) { m.polygons[1].corners[2] = 9; }},
        {"corner number 0", [](datagen::WalkMesh& m) { m.polygons[0].corners[0] = 0; }},
        {"two corners", [](datagen::WalkMesh& m) { m.polygons[3].corners.resize(2); }},
        {"link to polygon 5", [](datagen::WalkMesh& m) { m.links[0].neighbour = 5; }},
        {"link from edge 5", [](datagen::WalkMesh& m) { m.links[0].edge = 5; }},
        {"back edge 7", [](datagen::WalkMesh& m) { m.links[0].back_edge = 7; }},
        {"cell width 0", [](datagen::WalkMesh& m) { m.grid.cell_width = 0; }},
        {"grid of one corner", [](datagen::WalkMesh& m) { m.grid.corners_x = 1; }},
        {"detail outside",
         [](datagen::WalkMesh& m) {
             // The room's grid has two cells of 200 across, so x 400 would fall in column 2, one
             // past the last.
             m.details.push_back({400, 0, 2, 2, 1, 1, {0, 0, 0, 0}});
         }},
        {"detail cut off",
         [](datagen::WalkMesh& m) {
             // 9 by 9 corners call for 81 heights, but only three are given.
             m.details.push_back({0, 0, 9, 9, 1, 1, {0, 0, 0}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy, so a refusal can come only from that case's own
        // damage.
        datagen::WalkMesh bad = good;
        c.damage(bad);
        PathMesh mesh;
        EXPECT_FALSE(load(mesh, bad));
        // Points, polygons and grid are all checked because damage to a late section is found
        // after earlier ones were read; those must be dropped again.
        EXPECT_EQ(mesh.polygon_count(), 0);
        EXPECT_EQ(mesh.point_count(), 0);
        EXPECT_EQ(mesh.height_grid, nullptr);
    }

    // Every cut of a good file is refused; only the whole file reads.
    const std::string bytes = datagen::write_walk_mesh(good);
    // The longest cut lacks a single byte of the final detail count, so even that last value has
    // to be complete.
    for (size_t n = 0; n < bytes.size(); n++) {
        PathMesh mesh;
        EXPECT_FALSE(nav_test::read_bytes(mesh, bytes.substr(0, n))) << n;
        EXPECT_EQ(mesh.polygon_count(), 0);
    }

    // The height section: a mode of its own, a block of another length.
    const size_t mode_at = bytes.size() - 4 - (2 + 9 * 2) - 6 * 4 - 4;
    // Counted back from the end: 4 bytes of detail count, a 2-byte length with nine 2-byte
    // heights, six 4-byte values and the 4-byte mode. Finding mode 2 here proves the offset before
    // bytes are changed by it. The second offset below is the low byte of the block length, which
    // goes from 18 to 17.
    ASSERT_EQ(bytes[mode_at], 2);
    for (auto [at, value] : {std::pair{mode_at, 3}, {mode_at + 4 + 24, 17}}) {
        std::string bad = bytes;
        bad[at] = char(value);
        PathMesh mesh;
        EXPECT_FALSE(nav_test::read_bytes(mesh, bad)) << at;
        EXPECT_EQ(mesh.height_grid, nullptr);
    }

    // Counts far beyond the file are refused before anything is made.
    for (size_t at : {size_t(0), size_t(4), 4 + 4 + 12 * good.points.size()}) {
        std::string huge = bytes;
        // The bytes are 0x7fffffff, lowest first: the largest positive i32, so a test for negative
        // counts alone would not stop it. The third offset skips two 4-byte counts and 12 bytes
        // for each point.
        huge.replace(at, 4, std::string("\xff\xff\xff\x7f", 4));
        PathMesh mesh;
        EXPECT_FALSE(nav_test::read_bytes(mesh, huge)) << at;
    }
}

TEST(PathMesh, EditingInput) {
    PathMesh mesh;
    EXPECT_EQ(mesh.add_path_line(1, 2), 0);  // no points yet
    EXPECT_EQ(mesh.add_point(10, 10, 0), 1);
    EXPECT_EQ(mesh.add_point(13, 14, 0), 2);
    EXPECT_EQ(mesh.add_point(10, 10, 5), 3);
    EXPECT_EQ(mesh.find_point(10, 10, 0), 1);  // the lower of two at the same place
    EXPECT_EQ(mesh.find_point(13, 14, 0), 2);
    // From (10, 15), point 2 is 3 across and 1 down, about 3.16 away, and point 1 is 5 away. A
    // reach of 3 finds neither and 4 finds only point 2. At 5 both are in reach, the limit
    // included, and the lower number wins although point 2 is nearer.
    EXPECT_EQ(mesh.find_point(10, 15, 3), 0);
    EXPECT_EQ(mesh.find_point(10, 15, 4), 2);
    EXPECT_EQ(mesh.find_point(10, 15, 5), 1);

    EXPECT_EQ(mesh.add_path_line(3, 3), 0);
    EXPECT_EQ(mesh.path_line_count(), 0);
    EXPECT_EQ(mesh.add_path_line(1, 2), 1);
    i32 a = 0, b = 0;
    // Reversing swaps the ends in place; the line keeps its number.
    mesh.reverse_line(PathMesh::PATH_LINES, 1);
    EXPECT_EQ(mesh.get_line(PathMesh::PATH_LINES, 1, &a, &b), 1);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(mesh.get_line(PathMesh::PATH_LINES, 2, &a, &b), 0);
    EXPECT_EQ(mesh.is_point_unused(1), 0);
    EXPECT_EQ(mesh.is_point_unused(3), 1);
    // Point 4 does not exist and also gives 0, so a 0 does not prove that the point is there and
    // in use.
    EXPECT_EQ(mesh.is_point_unused(4), 0);

    EXPECT_EQ(mesh.add_outline(), 1);
    for (i32 k = 1; k <= 4; k++) EXPECT_EQ(mesh.add_outline_corner(1, k, k, 0), k);
    // An outline holds at most four corners; a fifth is refused with 0 and leaves the others as
    // they were.
    EXPECT_EQ(mesh.add_outline_corner(1, 9, 9, 9), 0);
    i32 x, y, z;
    EXPECT_EQ(mesh.get_outline_corner(1, 4, &x, &y, &z), 1);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(mesh.get_outline_corner(1, 5, &x, &y, &z), 0);
}

TEST(PathMesh, PolygonCornersAreInUse) {
    PathMesh mesh;
    ASSERT_TRUE(load(mesh, "l_corridor"));
    // Being a polygon's corner counts as use, just as being the end of a path line does.
    for (i32 n = 1; n <= mesh.point_count(); n++) EXPECT_EQ(mesh.is_point_unused(n), 0) << n;
}

TEST(PathMesh, ComponentsSplitAtClosedPolygons) {
    PathMesh mesh;
    ASSERT_TRUE(load(mesh, "two_rooms"));
    EXPECT_EQ(mesh.polygon(1)->component, mesh.polygon(3)->component);

    // Polygon 2 joins the two rooms. Component numbers are stored in the polygons, so they are
    // renumbered after a change of passability.
    mesh.polygon(2)->passability = POLY_CLOSED;
    mesh.number_components();
    EXPECT_EQ(mesh.polygon(2)->component, -1);
    EXPECT_NE(mesh.polygon(1)->component, mesh.polygon(3)->component);
    EXPECT_EQ(mesh.polygon(3)->component, 0);  // numbered from the last polygon on

    // A polygon closed only to large ones still connects, so all three fall into one component
    // again, numbered 0.
    mesh.polygon(2)->passability = POLY_CLOSED_TO_LARGE;
    mesh.number_components();
    EXPECT_EQ(mesh.polygon(1)->component, 0);
    EXPECT_EQ(mesh.polygon(2)->component, 0);
}

}  // namespace
