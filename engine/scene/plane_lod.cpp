// Levels of detail: up to four simpler meshes a mesh owns and draws in its
// place when the viewer is far enough away.
#include "engine/model/actor.h"
#include "engine/base/mem.h"
#include "engine/scene/plane.h"
#include "engine/scene/view.h"

namespace {

bool is_lod_slot(i32 level) { return level >= 1 && level <= Plane::kLodLevels; }

}  // namespace

Plane* Plane::set_lod(i32 level, Plane* mesh) {
    remove_lod(level);
    if (!is_lod_slot(level)) return nullptr;
    if (!mesh) {
        mesh = mem_new<Plane>();
        mesh->init_like(this);
    }
    mesh->set_lod_parent(this, level);
    return mesh;
}

i32 Plane::remove_lod(i32 level) {
    if (is_lod_slot(level) && lods[level - 1]) {
        Plane* mesh = lods[level - 1];
        // Emptied first, so that the level mesh leaving its parent in `free`
        // finds nothing of ours to touch.
        lods[level - 1] = nullptr;
        mesh->lod_parent = nullptr;
        delete_mesh(mesh);
    }
    return level;
}

void Plane::destroy_lods() {
    for (i32 level = kLodLevels; level >= 1; level--) remove_lod(level);
    lod_count = 0;
    lod_parent = nullptr;
}

void Plane::set_lod_params(i32 count, float distance) {
    lod_count = i8(count & 0xFF);
    lod_distance = distance;
}

Plane* Plane::set_lod_parent(Plane* parent, i32 level) {
    if (parent == lod_parent) return this;
    // The mesh does not know the level it held: the old parent loses the
    // slot of the new level, and only when that slot is this mesh.
    if (lod_parent) {
        if (is_lod_slot(level) && lod_parent->lods[level - 1] == this) lod_parent->lods[level - 1] = nullptr;
        lod_parent = nullptr;
    }
    if (parent && is_lod_slot(level)) {
        parent->lods[level - 1] = this;
        lod_parent = parent;
    }
    return this;
}

i32 Plane::select_lod(const View* view) const {
    if (lod_count == 0) return 0;
    if (view->lod_mode == 1) return view->lod_level;
    // An actor's mesh measures from the centre of the actor's bounding
    // sphere; any other mesh from its own position.
    D3DVECTOR from = position;
    if (owner_kind == MESH_OWNER_ACTOR && owner) {
        float sphere[4];
        static_cast<const Actor*>(owner)->get_world_point(sphere, true);
        from = D3DVECTOR{sphere[0], sphere[1], sphere[2]};
    }
    const float dx = from.x - view->camera_position.x;
    const float dy = from.y - view->camera_position.y;
    const float dz = from.z - view->camera_position.z;
    const float distance_sq = dx * dx + dy * dy + dz * dz;
    float threshold = 8 * lod_distance * (8 * lod_distance);
    for (i32 level = kLodLevels; level > 0; level--) {
        if (distance_sq >= threshold) return level;
        threshold /= 4;
    }
    return 0;
}

Plane* Plane::get_lod(i32* level, bool fallback) const {
    i32 n = *level;
    Plane* mesh = is_lod_slot(n) ? lods[n - 1] : nullptr;
    if (!fallback || mesh) return mesh;
    while (!mesh && n > 0) {
        n--;
        mesh = is_lod_slot(n) ? lods[n - 1] : nullptr;
    }
    *level = n;
    return mesh;
}

Plane* Plane::share_nodes(Plane* from) {
    // A rebuilt copy's own arrays wait for its next rebuild.
    if (kept.keeping && owns_nodes && nodes) park_nodes();
    release_nodes();
    nodes = from->nodes;
    scale_nodes = from->scale_nodes;
    unscale_nodes = from->unscale_nodes;
    // Bone indices are bounded by the count of the arrays actually held.
    node_count = from->node_count;
    owns_nodes = 0;
    return this;
}

void Plane::share_bones(TransformNode* bones, TransformNode* scales, TransformNode* unscales, i32 count) {
    release_nodes();
    nodes = bones;
    scale_nodes = scales;
    unscale_nodes = unscales;
    node_count = u8(count);
    owns_nodes = 0;
    for (Plane* level : lods)
        if (level) level->share_nodes(this);
    if (shadow_mesh) shadow_mesh->share_nodes(this);
}

Plane* Plane::lod_for_view(const View* view) const {
    if (lod_count <= 0) return nullptr;
    i32 level = 0;
    if (view->lod_mode == 0)
        level = select_lod(view);
    else if (view->lod_mode == 1)
        level = view->lod_level;
    if (level == 0) return nullptr;
    return get_lod(&level, true);
}
