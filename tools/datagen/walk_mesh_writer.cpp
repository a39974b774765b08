/*
 * Converts a readable walk-mesh source into a mesh and a mesh into the bytes of its file. The
 * parser collects points, polygons, loops and an optional height grid line by line, then derives
 * the links from the finished polygons. The writer emits the mesh as it stands: it computes
 * polygon bounds but not links, so a mesh built by hand needs shared_edge_links called on it
 * first. Point, polygon and edge numbers are 1-based throughout, while the vectors holding them
 * are 0-based.
 */
#include "tools/datagen/walk_mesh_writer.h"

#include <map>
#include <sstream>
#include <utility>

#include "tools/datagen/bytes.h"
#include "tools/datagen/source_text.h"

namespace datagen {

std::string write_walk_mesh(const WalkMesh& mesh) {
    std::string out;
    put_i32(out, 0);
    put_i32(out, int(mesh.points.size()));
    for (const auto& p : mesh.points)
        for (int c : p) put_i32(out, c);
    put_i32(out, int(mesh.polygons.size()));
    for (const WalkMeshPolygon& poly : mesh.polygons) {
        put_i32(out, int(poly.height_source));
        // Bounds stay all zero when no corner names a valid point.
        int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
        // Corners that name no point (damaged fixtures) add nothing to the bounds.
        bool first = true;
        for (int corner : poly.corners) {
            if (corner < 1 || corner > int(mesh.points.size())) continue;
            const auto& p = mesh.points[size_t(corner - 1)];
            for (int k = 0; k < 3; ++k) {
                // The first valid corner seeds both bounds; comparing with the initial zeros would
                // pull them towards the origin. Corners with x of 5 and 8 give 5 to 8, not 0 to 8.
                if (first || p[size_t(k)] < lo[k]) lo[k] = p[size_t(k)];
                if (first || p[size_t(k)] > hi[k]) hi[k] = p[size_t(k)];
            }
            first = false;
        }
        for (int v : lo) put_i32(out, v);
        for (int v : hi) put_i32(out, v);
        put_i32(out, 0);
        put_i32(out, int(poly.corners.size()));
        // Corner numbers are written unfiltered, including those skipped for the bounds, so the
        // count above matches.
        for (int c : poly.corners) put_i32(out, c);
    }
    put_i32(out, int(mesh.links.size()));
    for (const WalkMeshLink& l : mesh.links) {
        put_i32(out, l.polygon);
        put_i32(out, l.edge);
        put_i32(out, l.neighbour);
        put_i32(out, l.back_edge);
    }
    if (!mesh.has_grid) {
        // Without a grid the file ends here, and any detail grids in the mesh are not written.
        put_i32(out, 0);
        return out;
    }
    const WalkMeshGrid& g = mesh.grid;
    put_i32(out, 2);
    for (int v : {0, 0, g.corners_x, g.corners_y, g.cell_width, g.cell_depth}) put_i32(out, v);
    const size_t bytes = g.heights.size() * 2;
    // The length field has 16 bits: 32767 heights give 65534, while 32768 heights give 65536,
    // which no longer fits and is written as 0.
    put_u16(out, bytes >= 65536 ? 0 : unsigned(bytes));
    // The cast keeps the bit pattern of negative heights, so -1 is stored as 0xFFFF.
    for (std::int16_t h : g.heights) put_u16(out, std::uint16_t(h));
    put_i32(out, int(mesh.details.size()));
    for (const WalkMeshDetail& d : mesh.details) {
        for (int v : {d.origin_x, d.origin_y, d.corners_x, d.corners_y, d.cell_width, d.cell_depth}) put_i32(out, v);
        for (std::int32_t h : d.heights) put_i32(out, h);
    }
    return out;
}

// Works in two passes, because an edge may be shared with a polygon that comes later in the list.
// Neighbours must run over the shared edge in opposite directions, as polygons of the same winding
// do; edges running the same way are not linked.
std::vector<WalkMeshLink> shared_edge_links(const WalkMesh& mesh) {
    // Edge (a, b) of polygon p, edge e: looked up as (b, a) by its neighbour.
    std::map<std::pair<int, int>, std::pair<int, int>> edges;
    for (size_t p = 0; p < mesh.polygons.size(); ++p) {
        const auto& c = mesh.polygons[p].corners;
        // The modulo closes the polygon with an edge from its last corner to the first. If two
        // polygons have the same directed edge, the later one replaces the earlier.
        for (size_t e = 0; e < c.size(); ++e) edges[{c[e], c[(e + 1) % c.size()]}] = {int(p) + 1, int(e) + 1};
    }
    std::vector<WalkMeshLink> links;
    for (size_t p = 0; p < mesh.polygons.size(); ++p) {
        const auto& c = mesh.polygons[p].corners;
        for (size_t e = 0; e < c.size(); ++e) {
            auto back = edges.find({c[(e + 1) % c.size()], c[e]});
            // Polygon 1 with corners 1, 2, 3 and polygon 2 with corners 2, 1, 4 share points 1 and
            // 2: edge (1, 2) finds (2, 1) and yields the link 1, 1, 2, 1. From polygon 2 the match
            // is polygon 1, which is not higher, so the pair isn't repeated.
            if (back != edges.end() && back->second.first > int(p) + 1)
                links.push_back({int(p) + 1, int(e) + 1, back->second.first, back->second.second});
        }
    }
    return links;
}

// Lines take effect in order: points must precede the polygons and loops that name them, and a
// grid its rows. Detail grids have no source line, so a parsed mesh has none.
WalkMesh parse_walk_mesh_source(const std::string& text, const std::string& where) {
    WalkMesh mesh;
    std::vector<std::string> lines = source_lines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int line_no = int(i) + 1;
        // Without a "#" find returns npos and substr keeps the whole line.
        std::string line = trim(lines[i].substr(0, lines[i].find('#')));
        if (line.empty()) continue;
        std::istringstream in(line);
        std::string word;
        in >> word;
        std::vector<long> numbers;
        std::string token;
        bool plane = false;
        while (in >> token) {
            // "plane" is accepted only ahead of the first point number; anywhere else it fails as
            // a number.
            if (word == "polygon" && token == "plane" && numbers.empty()) {
                plane = true;
                continue;
            }
            try {
                size_t used = 0;
                numbers.push_back(std::stol(token, &used));
                // stol stops at the first character it can't use, so "12x" would pass as 12
                // without comparing the length used. The throw lands in the handler below, which
                // also takes numbers out of range for long.
                if (used != token.size()) throw std::invalid_argument(token);
            } catch (const std::exception&) {
                source_error(where, line_no, "not a number: " + token);
            }
        }
        auto point_numbers = [&](size_t min_count) {
            if (numbers.size() < min_count)
                source_error(where, line_no, word + " needs at least " + std::to_string(min_count) + " points");
            std::vector<int> out;
            for (long n : numbers) {
                // Checked against the points read so far, not those of the whole source.
                if (n < 1 || n > long(mesh.points.size()))
                    source_error(where, line_no, "no point " + std::to_string(n));
                out.push_back(int(n));
            }
            return out;
        };
        if (word == "point") {
            if (numbers.size() != 3) source_error(where, line_no, "a point is x y z");
            mesh.points.push_back({int(numbers[0]), int(numbers[1]), int(numbers[2])});
        } else if (word == "polygon") {
            mesh.polygons.push_back({plane ? 1u : 0u, point_numbers(3)});
        } else if (word == "loop") {
            mesh.loops.push_back(point_numbers(3));
        } else if (word == "grid") {
            if (numbers.size() != 2 || numbers[0] <= 0 || numbers[1] <= 0)
                source_error(where, line_no, "a grid is its cell width and depth");
            mesh.has_grid = true;
            mesh.grid.cell_width = int(numbers[0]);
            mesh.grid.cell_depth = int(numbers[1]);
        } else if (word == "row") {
            if (!mesh.has_grid) source_error(where, line_no, "a row before its grid");
            // The first row sets the width that later rows must match.
            if (mesh.grid.corners_y > 0 && int(numbers.size()) != mesh.grid.corners_x)
                source_error(where, line_no, "rows differ in length");
            mesh.grid.corners_x = int(numbers.size());
            mesh.grid.corners_y++;
            for (long h : numbers) mesh.grid.heights.push_back(std::int16_t(h));
        } else {
            source_error(where, line_no, "unknown line: " + word);
        }
    }
    // Can only be judged after the last line, since rows arrive one at a time; two by two heights
    // make the smallest grid, a single cell.
    if (mesh.has_grid && (mesh.grid.corners_x < 2 || mesh.grid.corners_y < 2))
        source_error(where, int(lines.size()), "a grid needs at least two rows of two heights");
    mesh.links = shared_edge_links(mesh);
    return mesh;
}

WalkMesh read_walk_mesh_source(const std::string& path) { return parse_walk_mesh_source(read_file(path), path); }

}  // namespace datagen
