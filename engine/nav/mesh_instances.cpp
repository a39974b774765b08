// The list of placed walk meshes.
#include "engine/nav/mesh_instances.h"

#include "engine/base/misc.h"

// Only the low 16 bits of the selector count, so 0x10000 chooses like 0. Each choice falls back to
// the other mesh, so the answer is null only when both are null.
PathMesh* MeshInstance::mesh(i32 selector) const {
    if ((selector & 0xFFFF) != 0) return first_mesh ? first_mesh : second_mesh;
    return second_mesh ? second_mesh : first_mesh;
}

bool MeshInstanceList::add(PathMesh* first, PathMesh* second, i32 offset_x, i32 offset_y, const Box3* bounds) {
    for (i32 i = 0; i < count; i++)
        if (entries[i].first_mesh == first && entries[i].second_mesh == second) return true;
    // Tested after the search for a duplicate, so a pair already listed returns true even when the
    // list is full.
    if (count >= kCapacity) return false;
    MeshInstance& e = entries[count++];
    e.first_mesh = first;
    e.second_mesh = second;
    e.offset_x = offset_x;
    e.offset_y = offset_y;
    e.offset_xf = float(offset_x);
    e.offset_yf = float(offset_y);
    e.offset_zf = 0;
    e.bounds = *bounds;
    return true;
}

void MeshInstanceList::remove(PathMesh* first, PathMesh* second) {
    for (i32 i = count - 1; i >= 0; i--) {
        if (entries[i].first_mesh == first && entries[i].second_mesh == second) {
            // The position is one-based and `count` is still the old length here, so it drops
            // afterwards.
            misc.array_delete(entries, count, i32(sizeof(MeshInstance)), i + 1);
            count--;
            return;
        }
    }
}

MeshInstance* MeshInstanceList::find(const PathMesh* mesh) {
    for (i32 i = 0; i < count; i++)
        if (entries[i].first_mesh == mesh || entries[i].second_mesh == mesh) return &entries[i];
    return nullptr;
}
