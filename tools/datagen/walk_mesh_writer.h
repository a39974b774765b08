#pragma once
// Writer of the walk-mesh file, and the reader of its readable source.
//   file     i32 leading record count (written 0); i32 P, P points (x, y, z);
//            i32 Q, Q polygons (height source, six bounds, reserved 0, n, n
//            point numbers); i32 L, L links (polygon, edge, neighbour, back
//            edge); i32 height mode (0 none, 2 one block), then for a grid
//            six i32 (0, 0, W + 1, H + 1, cell width, cell depth), the i16
//            heights as one block with its u16 length (0 from 65536 bytes
//            on), i32 S and S detail grids (six i32, then heights as i32).
//   source   lines "point X Y Z", "polygon [plane] N1 N2 N3 ...", "loop N1 N2
//            ...", "grid CELL_WIDTH CELL_DEPTH" followed by "row H H ..."
//            lines; '#' starts a comment. Links are every pair of polygon
//            edges that run over the same two points the other way.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct WalkMeshPolygon {
    std::uint32_t height_source = 0;
    std::vector<int> corners;  // 1-based point numbers
};

struct WalkMeshLink {
    int polygon, edge, neighbour, back_edge;
};

struct WalkMeshGrid {
    int corners_x = 0, corners_y = 0;  // W + 1, H + 1
    int cell_width = 0, cell_depth = 0;
    std::vector<std::int16_t> heights;  // row by row
};

struct WalkMeshDetail {
    int origin_x = 0, origin_y = 0;
    int corners_x = 0, corners_y = 0;
    int cell_width = 0, cell_depth = 0;
    std::vector<std::int32_t> heights;
};

struct WalkMesh {
    std::vector<std::array<int, 3>> points;
    std::vector<WalkMeshPolygon> polygons;
    std::vector<WalkMeshLink> links;
    bool has_grid = false;
    WalkMeshGrid grid;
    std::vector<WalkMeshDetail> details;
    // Construction input only, not part of the file.
    std::vector<std::vector<int>> loops;
};

std::string write_walk_mesh(const WalkMesh& mesh);

// Parses a source; throws std::invalid_argument naming the line at fault.
WalkMesh parse_walk_mesh_source(const std::string& text, const std::string& where);
WalkMesh read_walk_mesh_source(const std::string& path);

// Mutual links of every shared edge, each pair once from its lower polygon.
std::vector<WalkMeshLink> shared_edge_links(const WalkMesh& mesh);

}  // namespace datagen
