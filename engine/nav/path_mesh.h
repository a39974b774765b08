#pragma once
// The walk mesh: the walkable ground of one area as convex, counterclockwise
// polygons on integer coordinates (z up), each knowing its neighbour across
// every edge, with heights from the polygons' own corners or from a height
// grid. The mesh is built from hand-drawn input (points, path lines, assist
// lines, secondary lines and outlines), saved and loaded, and answers point,
// disc, line and route queries. Polygons refer to their corners and their
// neighbours by address, so all of them live in block arrays that never move
// their elements.
//
// The searches keep their working state inside the polygons, told apart by
// stamps, so a search neither clears nor allocates in steady state. Nothing
// here reports errors except the construction's log and the file reader.
#include "engine/base/types.h"
#include "engine/nav/block_array.h"
#include "engine/nav/planar.h"
#include "platform/d3d9types.h"

class DynArray;
class FileMem;
class Plasma;
class PathMesh;
class SpatialIndex;
class WayPointList;

struct MeshPoint {
    i32 x, y, z;
};

struct MeshLine {
    MeshPoint* a;
    MeshPoint* b;
};

struct MeshOutline {
    static constexpr i32 kMaxCorners = 4;
    i32 corner_count;
    MeshPoint corners[kMaxCorners];
};

// Polygon passability.
enum : i32 { POLY_OPEN = 0, POLY_CLOSED = 1, POLY_CLOSED_TO_LARGE = -1 };

class MeshPolygon {
public:
    void set_vertices(MeshPoint* const* points, i32 n, i32 level);
    MeshPoint* vertex(i32 i) const { return vertices[i - 1]; }
    MeshPoint* vertex_wrapped(i32 i) const { return vertices[((i - 1) % vertex_count + vertex_count) % vertex_count]; }
    MeshPolygon* neighbour(i32 i) const { return i >= 1 && i <= vertex_count ? neighbours[i - 1] : nullptr; }
    bool has_vertex(const MeshPoint* p) const;
    i32 edge_to(const MeshPolygon* other) const;
    i32 link(i32 i, MeshPolygon* other, i32 j);
    void release();
    void release_search();
    // Zeroes every field before `mesh`, the search state included.
    void clear();
    void begin_search(i32 stamp, MeshPolygon* parent);
    void set_search_parent(MeshPolygon* parent);
    bool precedes(const MeshPolygon* other) const;
    // A neighbour that is missing or closed is a wall.
    bool is_wall(i32 i) const;

    // Heights and normals.
    float height_at(float x, float y) const;
    i32 normal_at(D3DVECTOR* out, i32 x, i32 y) const;

    // Point and disc queries.
    bool contains(float x, float y, float radius, u8 allow_closed);
    bool clearance_ok(float x, float y, i32 stamp, float radius);
    float distance_sq(float x, float y) const;
    // The wall from corner i to the next lies on the border of the mesh's
    // placed tile, and so does not stop discs.
    bool is_border_wall(i32 i) const;

    // Move check.
    bool check_move(float x0, float y0, float x1, float y1, D3DVECTOR* a, D3DVECTOR* b, float radius, u8 allow_closed);
    bool check_move_rec(float x0, float y0, float x1, float y1, D3DVECTOR* a, D3DVECTOR* b, i32 stamp, float radius);
    static void blocking_line(Segment2f move, Segment2f wall, D3DVECTOR* a, D3DVECTOR* b);

    void propagate_cost(i32 favoured_class, i32 size_bonus);

    i32 id;
    u32 height_source;
    i32 bounds[6];  // min x, y, z, max x, y, z
    i32 passability;
    i32 vertex_count;
    i32 visit_stamp;
    MeshPoint** vertices;
    MeshPolygon** neighbours;
    // Route search state.
    i32 search_stamp;
    MeshPolygon* search_parent;
    MeshPolygon** search_children;
    MeshPolygon* search_next;
    i32 search_x, search_y;
    i16 search_z;
    i16 search_child_count;
    i16 search_child_capacity;
    u8 search_closed;
    i32 cost_so_far;
    i32 total_cost;
    i32 cost_to_go;
    i16 cost_level;
    i16 path_cost_level;
    i32 path_cost_sum;
    PathMesh* mesh;
    i32 component;
};

// A cell of the box tree over a mesh's polygons.
struct PathMeshTreeCell {
    PathMeshTreeCell* parent;
    PathMeshTreeCell* left;
    PathMeshTreeCell* right;
    i32 axis;
    i32 bounds[6];
    i32 split_point[3];
    MeshPolygon* polygon;

    void collect_xy(i32 x0, i32 y0, i32 x1, i32 y1, DynArray* list) const;
    void collect_xyz(i32 x0, i32 y0, i32 z0, i32 x1, i32 y1, i32 z1, DynArray* list) const;
    void nearest_polygon(i32 x, i32 y, i32* best_distance, MeshPolygon** best) const;
};

// Squared distance from a point to an x-y box, 0 inside.
i32 box_distance_sq(i32 x, i32 y, i32 x0, i32 y0, i32 x1, i32 y1);

// Shared by the disc tests and sweeps: every recursion into a neighbour takes
// a fresh stamp. The physics world sets it to 0 at the start of its steps.
extern i32 visit_counter;

using MeshLog = void (*)(const char* format, ...);

class PathMesh {
public:
    static constexpr i32 kPointsPerBlock = 2048;
    static constexpr i32 kPolygonsPerBlock = 2048;
    static constexpr i32 kSmallPerBlock = 128;
    // The route search treats polygons closed to large movers as closed for
    // a radius from this on.
    static constexpr float kLargeMoverRadius = 200;

    PathMesh();
    ~PathMesh() { release(); }
    PathMesh(const PathMesh&) = delete;
    PathMesh& operator=(const PathMesh&) = delete;

    void clear();
    void clear_geometry();
    void clear_polygons();
    void release();
    void detach_heights();

    // Points (1-based positions).
    i32 add_point(i32 x, i32 y, i32 z);
    i32 get_point(i32 n, i32* x, i32* y, i32* z) const;
    void set_point(i32 n, i32 x, i32 y, i32 z);
    i32 point_count() const { return points ? points->count() : 0; }
    i32 find_point(i32 x, i32 y, i32 radius) const;
    i32 is_point_unused(i32 n) const;
    void remove_point(i32 n);
    i32 point_position(const MeshPoint* p) const;

    // The three line sets share one implementation; `set` is one of these.
    enum LineSet { PATH_LINES, ASSIST_LINES, SECONDARY_LINES };
    i32 add_line(LineSet set, i32 a, i32 b);
    i32 get_line(LineSet set, i32 n, i32* a, i32* b) const;
    i32 get_line_coords(LineSet set, i32 n, i32* ax, i32* ay, i32* az, i32* bx, i32* by, i32* bz) const;
    void reverse_line(LineSet set, i32 n);
    i32 line_count(LineSet set) const;
    i32 is_line_unused(LineSet set, i32 n) const;
    void remove_line(LineSet set, i32 n);
    i32 add_path_line(i32 a, i32 b) { return add_line(PATH_LINES, a, b); }
    i32 add_assist_line(i32 a, i32 b) { return add_line(ASSIST_LINES, a, b); }
    i32 add_secondary_line(i32 a, i32 b) { return add_line(SECONDARY_LINES, a, b); }
    i32 path_line_count() const { return line_count(PATH_LINES); }

    // Outlines.
    i32 add_outline();
    i32 add_outline_corner(i32 n, i32 x, i32 y, i32 z);
    i32 outline_count() const { return outlines ? outlines->count() : 0; }
    i32 outline_corner_count(i32 n) const;
    i32 get_outline_corner(i32 n, i32 k, i32* x, i32* y, i32* z) const;
    void remove_outline(i32 n);
    void clear_outlines();

    // Polygons.
    i32 polygon_count() const { return polygons ? polygons->count() : 0; }
    MeshPolygon* polygon(i32 id) const {
        return id >= 1 && id <= polygon_count() ? static_cast<MeshPolygon*>(polygons->get(id)) : nullptr;
    }
    void number_components();

    // Files. `read` answers 0 for a damaged file and leaves the mesh empty.
    i32 load(const char* file_name);
    i32 read(FileMem& file);
    i32 save(const char* file_name);

    // Tree and point queries.
    void build_tree();
    PathMeshTreeCell* build_cells(PathMeshTreeCell* parent, i32 first, i32 end);
    void clear_tree();
    i32 polygon_cost_level(i32 id) const;
    i32 neighbour_cost_level(i32 id, i32 edge, i32* level) const;
    i32 find_polygon(float x, float y, float radius);
    i32 find_polygon_near_height(float x, float y, float z, float radius);
    void find_floor_and_ceiling(float x, float y, float z, float radius, i32* above, float* above_height, i32* below,
                                float* below_height, u8 allow_closed);
    i32 nearest_polygon(i32 x, i32 y);
    i32 nearest_polygon_within(i32 x, i32 y, i32 bound);
    float height_at(i32 id, float x, float y) const { return polygon(id)->height_at(x, y); }
    i32 find_polygon_at_depth(i32* out, i32 id, float x, float y, float radius, i32 depth, i32 last);
    void nearest_polygon_in_reach(i32* out, i32 id, float x, float y, i32 depth, i32 last, float* best);

    // Line walks and clipping.
    i32 walk_line(float sx, float sy, float sz, float* tx, float* ty, float* tz, float size, i32 start_polygon);
    i32 clip_segment_3d(i32* next, D3DVECTOR* exit, i32 id, const D3DVECTOR& start, const D3DVECTOR& end) const;
    i32 clip_segment(i32* next, i32* ex, i32* ey, i32 id, i32 sx, i32 sy, i32 x1, i32 y1) const;
    void retrace_path(WayPointList* out, const WayPointList& in, float ox, float oy, i32 start_polygon);
    // Kinds of `pick_input`.
    enum : i32 { PICK_POINT = 1, PICK_PATH_LINE = 2, PICK_ASSIST_LINE = 4, PICK_SECONDARY_LINE = 8 };
    i32 pick_input(i32 radius, i32 x, i32 y, i32* position, i32 which) const;

    // Route search.
    i32 find_path(const D3DVECTOR& start, const D3DVECTOR& goal, WayPointList* list, float radius, i32 start_polygon,
                  i32 budget, float offset, float band, float unused);
    i32 search_path(i32 start_polygon, const D3DVECTOR& start, const D3DVECTOR& goal, i32 stamp, WayPointList* list,
                    float radius, i32 budget, i32 favoured_class, i32 size_bonus);

    // Merging and stitching.
    i32 merge_polygons(i32 require_coplanar);
    void stitch_polygons(i32 old_count);

    // Construction from the input; 1 on success (or nothing to do), 0 on failure.
    i32 build(i32 secondary, MeshLog log);
    // Enters a line under key {id, 0} with the box of its two ends.
    static i32 index_line(i32 id, i32 ax, i32 ay, i32 bx, i32 by, SpatialIndex* index);

    BlockArray* points;
    BlockArray* path_lines;
    BlockArray* assist_lines;
    BlockArray* secondary_lines;
    BlockArray* outlines;
    BlockArray* polygons;
    BlockArray* tree;
    DynArray* query_list;
    i32 search_counter;
    i32 cell_width;
    i32 cell_depth;
    i32 size_bonus;
    Plasma* height_grid;
    Plasma** detail_grids;

private:
    // The polygons being sorted into the tree while it is built.
    MeshPolygon** tree_work = nullptr;

    BlockArray* const& line_set(LineSet set) const;
    BlockArray*& line_set(LineSet set);
    MeshLine* line(LineSet set, i32 n) const;
    void free_heights();
    // Starts a candidate query: the tree and an empty query list.
    bool begin_query();
    void collect_candidates(float x, float y);
    i32 walk_segment(i32 start_polygon, const D3DVECTOR& start, const D3DVECTOR& target, float size, i32* last_polygon,
                     D3DVECTOR* last_exit, bool* exited) const;

    friend class MeshBuilder;
};

// z / sqrt(x^2 + y^2): +infinity for an upright normal; large means flat.
float slope_ratio(const D3DVECTOR& normal);
