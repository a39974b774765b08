// The physics world's operations on the ground of the walk meshes placed in
// `mesh_instances`: height and normal under a point, locating and moving a
// body, following a move from polygon to polygon and across meshes, and
// opening or closing polygons with a guard against closing one a body stands
// on.
#include "engine/base/dyn_array.h"
#include "engine/nav/path_mesh.h"
#include "engine/physics/physics_world.h"

namespace {

const D3DVECTOR kUp{0, 0, 1};
// Ground steeper than this slope ratio (about 64.7 degrees) keeps its own
// normal for most kinds; gentler ground reports straight up.
constexpr float kSteepSlopeRatio = 0.472f;

// The polygon of a mesh held by an instance, with the instance's offsets;
// false for a mesh that no instance holds or a polygon it lacks.
bool placed_polygon(PathMesh* mesh, i32 polygon, float x, float y, float* lx, float* ly) {
    if (!mesh || !mesh->polygon(polygon)) return false;
    const MeshInstance* inst = mesh_instances.find(mesh);
    if (!inst) return false;
    *lx = x - float(inst->offset_x);
    *ly = y - float(inst->offset_y);
    return true;
}

// The meshes a layer argument of the passability operations asks for.
struct Layers {
    i16 list[2];
    i32 count;
};
Layers layers_of(i32 layer) {
    if (layer == PhysicsWorld::kBothLayers) return Layers{{0, 1}, 2};
    return Layers{{i16(layer), 0}, 1};
}

// Components are numbered again on every instance's meshes of the layers asked.
void renumber_instances(i32 layer) {
    for (i32 i = mesh_instances.count - 1; i >= 0; i--) {
        MeshInstance& inst = mesh_instances.entries[i];
        PathMesh* meshes[2] = {nullptr, nullptr};
        if (layer == PhysicsWorld::kBothLayers) {
            meshes[0] = inst.second_mesh;
            if (inst.first_mesh != inst.second_mesh) meshes[1] = inst.first_mesh;
        } else {
            meshes[0] = i16(layer) != 0 ? inst.first_mesh : inst.second_mesh;
        }
        for (PathMesh* m : meshes)
            if (m) m->number_components();
    }
}

bool should_change(const MeshPolygon& p, i8 value) {
    return value == POLY_CLOSED ? p.passability != POLY_CLOSED : p.passability == POLY_CLOSED;
}

}  // namespace

void PhysicsWorld::get_ground(D3DVECTOR* normal, float* height, PathMesh* mesh, i32 polygon, float x, float y,
                              i32 kind) const {
    float lx, ly;
    if (!placed_polygon(mesh, polygon, x, y, &lx, &ly)) {
        *height = deep_void ? kVoidHeight : 0;
        *normal = kUp;
        return;
    }
    *height = mesh->height_at(polygon, lx, ly);
    mesh->polygon(polygon)->normal_at(normal, i32(lx), i32(ly));
    const float threshold = PhysicsBody::kind_levels_any_slope(kind) ? 0 : kSteepSlopeRatio;
    if (slope_ratio(*normal) > threshold) *normal = kUp;
}

void PhysicsWorld::get_ground_normal(D3DVECTOR* normal, PathMesh* mesh, i32 polygon, float x, float y) const {
    float lx, ly;
    if (!placed_polygon(mesh, polygon, x, y, &lx, &ly)) {
        *normal = kUp;
        return;
    }
    mesh->polygon(polygon)->normal_at(normal, i32(lx), i32(ly));
}

void PhysicsWorld::locate_body(i32 id) {
    PhysicsBody* body = bodies.get(id);
    if (!body || !body->actor) return;
    D3DVECTOR p;
    body->actor->get_position(&p);
    const i32 layer = body->mesh_layer();
    InstanceFloor floor;
    find_instance_floor(mesh_instances.entries, mesh_instances.count, p, 0, layer, &floor, 0);
    MeshInstance* inst = floor.instance;
    const i32 polygon = floor.polygon;
    if (!inst || !polygon) return;
    PathMesh* mesh = inst->mesh(layer);
    if (!mesh || !mesh->polygon(polygon)) return;
    // In the mesh's own coordinates, as every other ground query of the world.
    const float h = mesh->height_at(polygon, p.x - float(inst->offset_x), p.y - float(inst->offset_y));
    PhysicsBodyState& s = body->current;
    s.mesh = mesh;
    s.face = polygon;
    s.ground_height = h;
    s.above_ground = p.z > h ? 1 : 0;
    body->placed = s;
}

i32 PhysicsWorld::move_body(BodyActor* actor, PhysicsBody* body, const D3DVECTOR& from, D3DVECTOR* to) {
    if (mesh_instances.count == 0 || !body) {
        if (!actor) return MOVE_NO_ACTOR;
        actor->set_position(*to);
        return MOVE_DONE;
    }
    PathMesh* mesh = body->current.mesh;
    i32 face = body->current.face;
    const i32 layer = body->mesh_layer();
    if (!track_on_meshes(&mesh, &face, layer, from, *to, 0)) return MOVE_REFUSED;
    float h = body->current.ground_height;
    D3DVECTOR normal;
    ground_under(&normal, &h, &mesh, &face, layer, from, *to, 0, 0);
    if (face == 0) return MOVE_REFUSED;
    PhysicsBodyState& s = body->current;
    s.ground_height = h;
    to->z = h;
    s.mesh = mesh;
    s.face = face;
    s.placed_position[0] = i32(to->x);
    s.placed_position[1] = i32(to->y);
    s.placed_position[2] = i32(to->z);
    if (!actor) return MOVE_NO_ACTOR;
    actor->set_position(*to);
    return MOVE_DONE;
}

i32 PhysicsWorld::set_actor_angles(BodyActor* actor, float heading, float pitch, float roll) {
    if (actor) actor->set_angles(heading, pitch, roll);
    return 1;
}

i32 PhysicsWorld::track_on_meshes(PathMesh** mesh, i32* polygon, i32 layer, const D3DVECTOR& from, const D3DVECTOR& to,
                                  float size) const {
    return locate_on_instances(mesh, polygon, layer, from, to, size);
}

i32 PhysicsWorld::track_across_meshes(PathMesh** mesh, i32* polygon, i16 layer, const i32 from[3],
                                      const i32 to[3]) const {
    if (single_mesh_tracking || !*mesh) return 1;
    if (from[0] == to[0] && from[1] == to[1] && from[2] == to[2]) return 1;
    i32 r = -1, next = 0, ex = 0, ey = 0;
    if (*polygon && (*mesh)->polygon(*polygon))
        r = (*mesh)->clip_segment(&next, &ex, &ey, *polygon, from[0], from[1], to[0], to[1]);
    if (r == 0) return 1;  // ends inside the polygon, or its line misses it
    if (r == 1 && next != 0) {
        *polygon = next;
        return 1;
    }
    if (r == 1) {
        // Off the mesh's border: the first other instance with ground there.
        const MeshInstance* owner = mesh_instances.find(*mesh);
        for (i32 i = 0; i < mesh_instances.count; i++) {
            MeshInstance& inst = mesh_instances.entries[i];
            PathMesh* other = inst.mesh(layer);
            if (&inst == owner || !other) continue;
            if (const i32 found = other->find_polygon(float(ex), float(ey), 0)) {
                *mesh = other;
                *polygon = found;
                return 1;
            }
        }
        return 0;
    }
    *polygon = 0;
    return 0;
}

i32 PhysicsWorld::set_passability_at(float x, float y, float z, i32 layer, i8 value, PathMesh** out_mesh) {
    *out_mesh = nullptr;
    const Layers asked = layers_of(layer);
    InstanceFloor floor[2];
    for (i32 k = 0; k < asked.count; k++)
        find_instance_floor(mesh_instances.entries, mesh_instances.count, {x, y, z}, 0, asked.list[k], &floor[k], 1);
    // The last layer asked is changed first and wins the answer.
    i32 answer = 0;
    for (i32 k = asked.count - 1; k >= 0; k--) {
        PathMesh* mesh = floor[k].instance ? floor[k].instance->mesh(asked.list[k]) : nullptr;
        MeshPolygon* p = mesh ? mesh->polygon(floor[k].polygon) : nullptr;
        if (!p) continue;
        p->passability = value;
        mesh->number_components();
        if (!answer) {
            answer = floor[k].polygon;
            *out_mesh = mesh;
        }
    }
    return answer;
}

bool PhysicsWorld::body_stands_on(const MeshPolygon& p, i32 layer) const {
    for (i32 n = bodies.count(); n >= 1; n--) {
        const PhysicsBody* body = bodies.get(n);
        if (body && body->mesh_layer() == layer && body->current.face == p.id && body->current.mesh == p.mesh)
            return true;
    }
    return false;
}

i32 PhysicsWorld::set_passability_in_box(const Box3& box, const D3DMATRIX* transform, i32 layer, i8 value, u8 whole) {
    const Layers asked = layers_of(layer);
    DynArray collected[2];
    bool all_ok = true;
    for (i32 k = 0; k < asked.count; k++) {
        collected[k].init(i32(sizeof(MeshPolygon*)), 30, 0);
        MeshInstance* cursor = nullptr;
        i32 cursor_polygon = 0;
        const InstanceBoxQuery q{mesh_instances.entries,
                                 mesh_instances.count,
                                 box.min,
                                 box.max,
                                 transform,
                                 asked.list[k],
                                 &cursor,
                                 &cursor_polygon,
                                 whole};
        while (find_instance_polygon_in_box(q)) {
            MeshPolygon* p = cursor->mesh(asked.list[k])->polygon(cursor_polygon);
            if (!should_change(*p, value)) continue;
            // Closing under a standing body is refused for the whole call.
            if (value == POLY_CLOSED && body_stands_on(*p, asked.list[k])) {
                all_ok = false;
                break;
            }
            collected[k].append(&p);
        }
    }
    if (!all_ok) return 0;
    for (i32 k = 0; k < asked.count; k++)
        for (i32 n = 1; n <= collected[k].count; n++)
            (*static_cast<MeshPolygon**>(collected[k].get(n)))->passability = value;
    renumber_instances(layer);
    return 1;
}
