#pragma once
// Walk meshes placed in the world: each instance puts one or two meshes
// (chosen by a selector) at an integer offset and says which world box they
// cover. The disc tests treat a wall on the border of that box as open, so
// meshes laid side by side as tiles join. Queries in world coordinates run
// over an array of instances, usually the global `mesh_instances`.
#include "engine/base/types.h"
#include "engine/math/vector.h"

class PathMesh;
class WayPointList;

struct MeshInstance {
    PathMesh* first_mesh;   // chosen for a nonzero selector
    PathMesh* second_mesh;  // chosen for selector 0
    i32 offset_x, offset_y;
    float offset_xf, offset_yf, offset_zf;
    Box3 bounds;

    PathMesh* mesh(i32 selector) const;
};

class MeshInstanceList {
public:
    static constexpr i32 kCapacity = 200;

    // False (nothing added) when the list is full; an existing pair is kept.
    bool add(PathMesh* first, PathMesh* second, i32 offset_x, i32 offset_y, const Box3* bounds);
    void remove(PathMesh* first, PathMesh* second);
    void clear() { count = 0; }
    MeshInstance* find(const PathMesh* mesh);

    MeshInstance entries[kCapacity];
    i32 count;
};

extern MeshInstanceList mesh_instances;

// World-coordinate queries over placed meshes.
float box_distance_sq_3d(float x, float y, float z, const Box3& box);
float box_distance_sq_xy(float x, float y, const Box3& box);

// The polygon a walker at `point` stands on: the instance and the polygon's
// id, both null (and the answer 0) when no placed mesh holds the point.
struct InstanceFloor {
    MeshInstance* instance = nullptr;
    i32 polygon = 0;
};
i32 find_instance_floor(MeshInstance* instances, i32 count, const D3DVECTOR& point, float radius, i32 selector,
                        InstanceFloor* out, u8 allow_closed);
i32 find_nearest_instance_polygon(MeshInstance* instances, i32 count, float x, float y, float z, float unused,
                                  i32 selector, MeshInstance** out_instance, i32* out_polygon);

struct InstanceBoxQuery {
    MeshInstance* instances;
    i32 count;
    D3DVECTOR box_min;
    D3DVECTOR box_max;
    const D3DMATRIX* orientation;  // or null
    i32 selector;
    MeshInstance** cursor_instance;
    i32* cursor_polygon;
    u8 all_corners;  // 0: one corner inside suffices
};
i32 find_instance_polygon_in_box(const InstanceBoxQuery& q);

// Where follow_path_on_instances starts: the instance and polygon the walker
// stands on, the offset added to the given way's points, the walker's
// position and its radius (the walk does not read it).
struct InstancePathStart {
    i32 instance_index = 0;
    i32 polygon = 0;
    float offset_x = 0.0f;
    float offset_y = 0.0f;
    D3DVECTOR position{};
    float radius = 0.0f;
};
void follow_path_on_instances(MeshInstance* instances, i32 count, const InstancePathStart& start, WayPointList* out,
                              const WayPointList& in);

i32 locate_on_instances(PathMesh** mesh, i32* polygon, i32 selector, const D3DVECTOR& previous, const D3DVECTOR& next,
                        float size);
void ground_under(D3DVECTOR* normal, float* height, PathMesh** mesh, i32* polygon, i32 selector,
                  const D3DVECTOR& previous, const D3DVECTOR& next, float size, u8 force);

struct WorldPathRequest {
    PathMesh* mesh;
    D3DVECTOR start;
    D3DVECTOR goal;
    float radius;
    i32 start_polygon;
    WayPointList* list;
    float* out_length;
};
i32 find_world_path(const WorldPathRequest& r);
