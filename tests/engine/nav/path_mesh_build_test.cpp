/*
 * Triangulates closed loops of path lines, then merges and stitches the resulting polygons, and
 * checks the outcome by geometry rather than by a fixed list of triangles. Most tests fill a mesh
 * with points and lines, run it through the local build helper and pass it to check_polygons,
 * whose total area is compared with the floor the loops enclose. The helper also collects the
 * builder's log lines, which the tests for faulty and empty input compare word for word. Point,
 * polygon and edge numbers count from 1, and 0 stands for none.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/nav/path_mesh.h"
#include "tests/engine/nav/nav_fixtures.h"

namespace {

// Shared by all tests here and emptied by the build helper, so it holds the lines of the latest
// logged build only.
std::vector<std::string> log_lines;

// Serves as the builder's printf-style log callback. Text beyond 255 characters is cut off, since
// vsnprintf keeps the last byte for the terminator.
void record(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log_lines.push_back(text);
}

i32 build(PathMesh& mesh, i32 secondary = 0) {
    log_lines.clear();
    return mesh.build(secondary, record);
}

// The corners get ids base + 1 to base + 4 in counterclockwise order, and k = 3 closes the loop
// from base + 4 to base + 1. A clockwise square has the same points; only the ends of each line
// are swapped.
void add_square(PathMesh& mesh, i32 x0, i32 y0, i32 size, bool clockwise) {
    const i32 base = mesh.point_count();
    mesh.add_point(x0, y0, 0);
    mesh.add_point(x0 + size, y0, 0);
    mesh.add_point(x0 + size, y0 + size, 0);
    mesh.add_point(x0, y0 + size, 0);
    for (i32 k = 0; k < 4; k++) {
        const i32 a = base + 1 + k, b = base + 1 + (k + 1) % 4;
        clockwise ? mesh.add_path_line(b, a) : mesh.add_path_line(a, b);
    }
}

// Every polygon convex and counterclockwise, every link mutual and over the
// same edge run backwards; answers the total area.
double check_polygons(const PathMesh& mesh) {
    double total = 0;
    for (i32 i = 1; i <= mesh.polygon_count(); i++) {
        const MeshPolygon* p = mesh.polygon(i);
        EXPECT_EQ(p->id, i);
        for (i32 c = 1; c <= p->vertex_count; c++) {
            const MeshPoint* a = p->vertex_wrapped(c);
            const MeshPoint* b = p->vertex_wrapped(c + 1);
            const MeshPoint* d = p->vertex_wrapped(c + 2);
            // The cross product of two successive edges is positive only for a left turn, so a
            // straight corner (0) fails as well as a reflex one. The product is taken in i64
            // because i32 could overflow.
            EXPECT_GT(i64(b->x - a->x) * (d->y - b->y) - i64(b->y - a->y) * (d->x - b->x), 0) << "polygon " << i;
            if (const MeshPolygon* n = p->neighbour(c)) {
                const i32 back = n->edge_to(p);
                if (back == 0) {
                    ADD_FAILURE() << "one-way link from polygon " << i;
                    continue;
                }
                // Edge c runs from a to b, so a neighbour that is also counterclockwise must run
                // the same edge from b to a.
                EXPECT_EQ(n->vertex_wrapped(back), b);
                EXPECT_EQ(n->vertex_wrapped(back + 1), a);
            }
        }
        const double a = nav_test::area(*p);
        EXPECT_GT(a, 0);
        total += a;
    }
    return total;
}

TEST(PathMeshBuild, SquareMakesTwoLinkedTriangles) {
    PathMesh mesh;
    add_square(mesh, 0, 0, 100, false);
    ASSERT_EQ(build(mesh), 1);
    ASSERT_EQ(mesh.polygon_count(), 2);
    EXPECT_EQ(log_lines.back(), "Normal finish, 4 points, 4 path lines, result in 2 triangles");
    EXPECT_EQ(log_lines.front(), "Source path line : (0,0)-(100,0)");
    EXPECT_NEAR(check_polygons(mesh), 10000, 1e-4);
    i32 walls = 0;
    for (i32 i = 1; i <= 2; i++) {
        EXPECT_EQ(mesh.polygon(i)->edge_to(mesh.polygon(3 - i)) != 0, true);
        EXPECT_EQ(mesh.polygon(i)->cost_level, 1);
        // Two triangles have six sides. The shared diagonal takes two of them, which leaves the
        // four sides of the square as walls.
        for (i32 e = 1; e <= 3; e++) walls += mesh.polygon(i)->neighbour(e) ? 0 : 1;
    }
    EXPECT_EQ(walls, 4);
}

TEST(PathMeshBuild, SquareWithHoleCoversTheSquareMinusTheHole) {
    const datagen::WalkMesh src = nav_test::source("pillar_room");
    PathMesh mesh;
    nav_test::add_loops(mesh, src);
    ASSERT_EQ(build(mesh), 1);
    EXPECT_NEAR(check_polygons(mesh), 400.0 * 400 - 100.0 * 100, 1e-4);
    // No triangle lies inside the pillar, and none has a corner off the loops.
    for (i32 i = 1; i <= mesh.polygon_count(); i++) {
        const MeshPolygon* p = mesh.polygon(i);
        double cx = 0, cy = 0;
        for (i32 c = 0; c < 3; c++) {
            // The centroid of a triangle lies strictly inside it, so one filling part of the
            // pillar would have its centroid within 150 to 250 on both axes.
            cx += p->vertices[c]->x / 3.0;
            cy += p->vertices[c]->y / 3.0;
        }
        EXPECT_FALSE(cx > 150 && cx < 250 && cy > 150 && cy < 250) << "triangle " << i;
    }
    mesh.number_components();
    // The floor runs all the way round the pillar, so the hole must not split it into several
    // components.
    for (i32 i = 1; i <= mesh.polygon_count(); i++) EXPECT_EQ(mesh.polygon(i)->component, 0);

    // The same hole given as a clockwise outline of four corners.
    PathMesh outlined;
    add_square(outlined, 0, 0, 400, false);
    const i32 o = outlined.add_outline();
    // The corners go up the left side first, which is clockwise, against the direction of the
    // outer square.
    for (auto [x, y] : {std::pair{150, 150}, {150, 250}, {250, 250}, {250, 150}})
        outlined.add_outline_corner(o, x, y, 0);
    outlined.add_outline_corner(outlined.add_outline(), 10, 10, 0);  // two corners: ignored
    ASSERT_EQ(build(outlined), 1);
    EXPECT_NEAR(check_polygons(outlined), 400.0 * 400 - 100.0 * 100, 1e-4);
}

TEST(PathMeshBuild, SampleLoopsTriangulateTheirFloors) {
    for (const char* name : {"l_corridor", "two_rooms"}) {
        SCOPED_TRACE(name);
        const datagen::WalkMesh src = nav_test::source(name);
        PathMesh reference, built;
        ASSERT_TRUE(nav_test::load(reference, src));
        nav_test::add_loops(built, src);
        ASSERT_EQ(build(built), 1);
        double want = 0;
        for (i32 i = 1; i <= reference.polygon_count(); i++) want += nav_test::area(*reference.polygon(i));
        // The builder may cut the floor differently from the reference polygons, so only the total
        // areas are compared.
        EXPECT_NEAR(check_polygons(built), want, 1e-4);
    }
}

TEST(PathMeshBuild, AssistLineForcesItsDiagonal) {
    // Both diagonals are tried because the builder would pick one of them without any assist line;
    // a single case could pass by chance.
    for (auto [from, to] : {std::pair{1, 3}, {2, 4}}) {
        PathMesh mesh;
        add_square(mesh, 0, 0, 100, false);
        mesh.add_assist_line(from, to);
        ASSERT_EQ(build(mesh), 1);
        ASSERT_EQ(mesh.polygon_count(), 2);
        const MeshPoint* p = static_cast<const MeshPoint*>(mesh.points->get(from));
        const MeshPoint* q = static_cast<const MeshPoint*>(mesh.points->get(to));
        for (i32 i = 1; i <= 2; i++) {
            // When both triangles hold both end points, the edge they share is the requested
            // diagonal.
            EXPECT_TRUE(mesh.polygon(i)->has_vertex(p));
            EXPECT_TRUE(mesh.polygon(i)->has_vertex(q));
        }
    }
}

TEST(PathMeshBuild, FaultyInputIsReportedByName) {
    struct Case {
        const char* what;
        void (*make)(PathMesh&);
        const char* logged;
    } cases[] = {
        // The front is a stack: the first edge taken is the last loop edge entered.
        {"clockwise square", [](PathMesh& m) { add_square(m, 0, 0, 100, true); },
         "cannot form triangle on edge (0,100)-(100,100)"},
        {"fifth line from a corner",
         [](PathMesh& m) {
             add_square(m, 0, 0, 100, false);
             m.add_point(50, 50, 0);
             m.add_path_line(2, 5);
         },
         "point at (100,0) is linked more than once"},
        {"open chain",
         [](PathMesh& m) {
             for (i32 k = 0; k < 4; k++) m.add_point(k * 10, k % 2 * 10, 0);
             // The lines join 1-2-3-4 without closing, so points 1 and 4 have one link each, and
             // the log ends with point 1 at (0,0).
             for (i32 k = 1; k <= 3; k++) m.add_path_line(k, k + 1);
         },
         "point at (0,0) is not linked to two other points"},
        {"second assist line",
         [](PathMesh& m) {
             add_square(m, 0, 0, 100, false);
             m.add_assist_line(1, 3);
             m.add_assist_line(1, 3);
         },
         "point at (0,0) is linked more than one assist line"},
        {"assist line off the loops",
         [](PathMesh& m) {
             add_square(m, 0, 0, 100, false);
             m.add_point(50, 50, 0);
             // Point 5 belongs to no path line, so an assist line cannot make it part of a loop.
             m.add_assist_line(1, 5);
         },
         "point at (50,50) is not linked to two other points"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PathMesh mesh;
        c.make(mesh);
        EXPECT_EQ(build(mesh), 0);
        ASSERT_FALSE(log_lines.empty());
        EXPECT_EQ(log_lines.back(), c.logged);
        // Without a log the answer is the same.
        PathMesh quiet;
        // A fresh mesh is filled, so nothing the failed build did to the first one can affect this
        // answer.
        c.make(quiet);
        EXPECT_EQ(quiet.build(0, nullptr), 0);
    }
}

TEST(PathMeshBuild, NothingToBuild) {
    PathMesh mesh;
    mesh.add_point(1, 2, 3);
    // A mesh without path lines counts as a success with no polygons, not as a failure.
    EXPECT_EQ(build(mesh), 1);
    EXPECT_EQ(log_lines, std::vector<std::string>{"no point or no path line, finished"});
    EXPECT_EQ(mesh.polygon_count(), 0);
}

TEST(PathMeshBuild, SecondaryLayerIsStitchedToThePathLayer) {
    PathMesh mesh;
    add_square(mesh, 0, 0, 100, false);
    // A second square sharing the edge x = 100, as secondary lines.
    mesh.add_point(200, 0, 0);
    mesh.add_point(200, 100, 0);
    mesh.add_secondary_line(2, 5);
    mesh.add_secondary_line(5, 6);
    mesh.add_secondary_line(6, 3);
    // The secondary loop is counterclockwise too, so it runs the common edge from 3 to 2 while the
    // first square runs it from 2 to 3. Two neighbouring polygons need these opposite directions.
    mesh.add_secondary_line(3, 2);
    ASSERT_EQ(build(mesh, 0), 1);
    // The second build adds its two triangles as polygons 3 and 4 and keeps the first two, which
    // is why the area doubles to 20000.
    ASSERT_EQ(build(mesh, 1), 1);
    ASSERT_EQ(mesh.polygon_count(), 4);
    EXPECT_EQ(mesh.polygon(3)->cost_level, 4);
    EXPECT_NEAR(check_polygons(mesh), 20000, 1e-4);
    mesh.number_components();
    // Equal components show that the two layers are linked across x = 100, not merely lying side
    // by side.
    EXPECT_EQ(mesh.polygon(1)->component, mesh.polygon(4)->component);
}

TEST(PathMeshMerge, TrianglesMergeIntoConvexPolygons) {
    PathMesh mesh;
    nav_test::add_loops(mesh, nav_test::source("pillar_room"));
    ASSERT_EQ(build(mesh), 1);
    const i32 before = mesh.polygon_count();
    ASSERT_EQ(mesh.merge_polygons(0), 1);
    EXPECT_LT(mesh.polygon_count(), before);
    EXPECT_NEAR(check_polygons(mesh), 400.0 * 400 - 100.0 * 100, 1e-4);
    // One pass may leave pairs that can still merge, so passes repeat until one answers 0. Each
    // merge lowers the polygon count, so the loop ends.
    while (mesh.merge_polygons(0)) {
    }
    EXPECT_NEAR(check_polygons(mesh), 400.0 * 400 - 100.0 * 100, 1e-4);
    EXPECT_EQ(mesh.find_polygon(200, 200, 0), 0);  // the pillar stays a hole
    EXPECT_NE(mesh.find_polygon(50, 50, 0), 0);
}

TEST(PathMeshMerge, OnlyMatchingConvexPairsMerge) {
    struct Case {
        const char* what;
        // The turn at the shared corner (100,100) decides convexity. Coming from (100,0) the edge
        // is (0,100). Going on to (0,100) gives a cross product of 10000, a left turn; (120,180)
        // gives -2000, a reflex corner; (100,200) gives 0, a straight one, which is refused as
        // well.
        i32 fourth_x, fourth_y;  // the corner opposite the shared edge
        i32 second_level;
        i32 second_z;
        i32 coplanar;
        bool merges;
    } cases[] = {
        {"convex square", 0, 100, 1, 0, 0, true},
        {"different cost levels", 0, 100, 4, 0, 0, false},
        {"reflex corner", 120, 180, 1, 0, 0, false},
        {"straight on", 100, 200, 1, 0, 0, false},
        {"folded roof without the flag", 0, 100, 1, 50, 0, true},
        {"folded roof with the flag", 0, 100, 1, 50, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        datagen::WalkMesh src;
        src.points = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {c.fourth_x, c.fourth_y, c.second_z}};
        src.polygons = {{0, {1, 2, 3}}, {0, {1, 3, 4}}};
        src.links = datagen::shared_edge_links(src);
        PathMesh m;
        ASSERT_TRUE(nav_test::load(m, src));
        // Only the second triangle's level is set. The first keeps the one it was loaded with,
        // which level 1 matches and level 4 does not.
        m.polygon(2)->cost_level = i16(c.second_level);
        EXPECT_EQ(m.merge_polygons(c.coplanar), c.merges ? 1 : 0);
        EXPECT_EQ(m.polygon_count(), c.merges ? 1 : 2);
        if (c.merges) {
            EXPECT_EQ(m.polygon(1)->vertex_count, 4);
        }
    }
}

TEST(PathMeshMerge, StitchOutOfRangeChangesNothing) {
    PathMesh mesh;
    ASSERT_TRUE(nav_test::load(mesh, "two_rooms"));
    // Both sides of the shared edge are unlinked, edge 3 of polygon 1 and edge 4 of polygon 2, so
    // the stitch has to find the pair again by itself.
    mesh.polygon(1)->link(3, nullptr, 0);
    mesh.polygon(2)->link(4, nullptr, 0);
    mesh.stitch_polygons(0);
    mesh.stitch_polygons(3);
    EXPECT_EQ(mesh.polygon(1)->neighbour(3), nullptr);
    // With 1 the link comes back in both directions, which shows that the calls with 0 and 3 left
    // the gap open because of their argument and not because the edges fail to match.
    mesh.stitch_polygons(1);
    EXPECT_EQ(mesh.polygon(1)->neighbour(3), mesh.polygon(2));
    EXPECT_EQ(mesh.polygon(2)->neighbour(4), mesh.polygon(1));
}

}  // namespace
