// The model object: bounds from meshes, skins and sprites, bone data and
// the linking of a mesh's bone nodes into its skeleton, taking over a mesh
// built by the caller, and destruction.
#include "engine/model/model3d.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/model/bone_tree.h"
#include "engine/model/model_files.h"
#include "engine/model/skin.h"
#include "engine/model/sprite_def.h"
#include "engine/scene/plane.h"
#include "platform/vmath.h"

// Fills a model's bounds and bones and tears it down again, with `loaded` gating both ends:
// `attach_mesh` does nothing once it is set, and `destroy` frees the finished parts only while it
// is set. Bounds are a centre and radius, with a box beside them when they are measured from
// vertices or a sprite's rectangle. A bone tree is read or copied first, and `link_bones` then
// turns its parent indices into pointers between the mesh's nodes.
static_assert(std::is_trivially_copyable_v<Model3d>, "Model3d is cleared byte by byte");
// Frees nothing: pointers still held are simply lost, so a model in use goes through `destroy`
// first.
void Model3d::reset() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

void Model3d::attach_mesh(Plane* new_mesh, const float* bounds) {
    // A refused mesh is not stored, so it stays the caller's.
    if (loaded) return;
    kind = KIND_STATIC;
    name[0] = 0;
    mesh = new_mesh;
    // Four floats, centre x, y, z and then radius; `box` is not set on this path.
    if (bounds) {
        center = D3DVECTOR{bounds[0], bounds[1], bounds[2]};
        radius = bounds[3];
    } else {
        compute_bounds_from_mesh();
    }
    is_static = 1;
    mesh->changed = 0;
    loaded = 1;
}

Plane* Model3d::source_mesh() const {
    if (!mesh) return nullptr;
    // A shared mesh is measured by the vertices of its source.
    return mesh->shared && mesh->source ? mesh->source : mesh;
}

void Model3d::compute_bounds_from_mesh() {
    Plane* from = source_mesh();
    if (!from || from->vertex_count <= 0) {
        center = D3DVECTOR{0, 0, 0};
        radius = 0;
        return;
    }
    i32 stride = 0;
    const u8* v = static_cast<const u8*>(from->get_vertices(&stride));
    auto position = [&](i32 i) { return reinterpret_cast<const D3DVECTOR*>(v + i64(i) * stride); };
    // Starting from a vertex keeps the origin out of the box when the mesh lies away from it.
    box.set_point(position(0));
    for (i32 i = 1; i < from->vertex_count; i++) box.add_point(position(i));
    box.center(&center);
    float farthest = 0;
    for (i32 i = 0; i < from->vertex_count; i++) {
        D3DVECTOR d{position(i)->x - center.x, position(i)->y - center.y, position(i)->z - center.z};
        // Squared distances are compared, so one root at the end is enough. Vertices at x = 0 and
        // x = 4 give centre 2, farthest 4, radius 2.
        farthest = std::max(farthest, length_sq(&d));
    }
    radius = std::sqrt(farthest);
}

void Model3d::take_bounds_from_skin() {
    if (!skin) return;
    center = skin->bound_center;
    radius = skin->bound_radius;
}

void Model3d::compute_sprite_bounds() {
    if (!sprite) return;
    const SpriteDef::Rect& r = sprite->rect;
    // The centre stays at the origin, not mid-rectangle, so the farther side counts: x from -3 to
    // 2 gives 3.
    const float ex = float(std::max(std::abs(i32(r.min_x)), std::abs(i32(r.max_x))));
    const float ey = float(std::max(std::abs(i32(r.min_y)), std::abs(i32(r.max_y))));
    const float s = sprite->pixel_length;
    center = D3DVECTOR{0, 0, 0};
    radius = std::sqrt(ex * ex + ey * ey);
    box.min = D3DVECTOR{r.min_x * s, r.min_y * s, 1};
    box.max = D3DVECTOR{r.max_x * s, r.max_y * s, 1};
}

namespace {

void free_bone_tree(BoneTree*& tree) {
    if (!tree) return;
    tree->deinit();
    MEM_DEL(tree);
    tree = nullptr;
}

}  // namespace

i32 Model3d::read_bone_data(FileMem& image) {
    free_bone_tree(bone_tree);
    bone_tree = static_cast<BoneTree*>(MEM_ALLOC_ZERO(sizeof(BoneTree)));
    bone_tree->reset();
    return bone_tree->read(image);
}

i32 Model3d::read_bone_file(const char* path) {
    // A missing file leaves the present tree in place.
    if (!model_file_exists(path)) return 0;
    FileMem image;
    model_file_open(image, path, true);
    return read_bone_data(image);
}

i32 Model3d::copy_bone_tree(const BoneTree* tree) {
    // Checked before anything is freed, so a refused copy keeps the old tree. `tree` must not be
    // the model's own, which is freed before the copy.
    if (!tree || !mesh || mesh->node_count != tree->count) return 0;
    free_bone_tree(bone_tree);
    bone_tree = static_cast<BoneTree*>(MEM_ALLOC_ZERO(sizeof(BoneTree)));
    bone_tree->copy(*tree);
    return 1;
}

i32 Model3d::link_bones() {
    if (bones_linked) return 1;
    if (bone_tree && bone_tree->nodes && mesh) {
        // A tree longer than the mesh's bone nodes links only the bones the
        // mesh has.
        const i32 n = std::min(bone_tree->count, i32(mesh->node_count));
        for (i32 i = 0; i < n; i++) {
            i32 p = bone_tree->parent(i);
            // A parent outside the linked range makes the bone a root: with 5 bones in the tree
            // and 3 nodes, a bone whose parent is 4 gets none.
            mesh->nodes[i].set_parent(p >= 0 && p < n ? &mesh->nodes[p] : nullptr);
        }
    }
    // Set even when there was nothing to link; later calls then return at once until `destroy`
    // clears it.
    bones_linked = 1;
    return 1;
}

void Model3d::destroy() {
    // Comes before the `loaded` test, since an unfinished load may hold parts while `loaded` is
    // still 0.
    cancel_load();
    if (!loaded) return;
    bones_linked = 0;
    free_bone_tree(bone_tree);
    if (sprite) {
        sprite->unlock_textures();
        sprite->destroy();
        MEM_DEL(sprite);
        sprite = nullptr;
    }
    free_mesh_and_skin();
    loaded = 0;
}

void Model3d::free_mesh_and_skin() {
    skin_delete(skin);
    skin = nullptr;
    delete_mesh(mesh);
}
