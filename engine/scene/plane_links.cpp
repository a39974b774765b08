// What model loading, actors and effects do to a whole mesh: its shadow and
// shadow-volume meshes, its place in the group's reflector list, the
// environment cube of its mapped materials, detail levels, and the fade
// with which an actor turns translucent and back.
#include <cstring>

#include "engine/base/error.h"
#include "engine/device/texture_manager.h"
#include "engine/device/vertex_format.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene_group.h"

namespace {

// Links `mesh` into one of the owner's slots and points it back at the owner. The previous mesh
// loses its back pointer first, so setting the same mesh again leaves it linked. `mesh` must not
// be null, and the previous one is not deleted.
void link(Plane* owner, Plane*& role, Plane* mesh) {
    if (role) role->linked_by = nullptr;
    role = mesh;
    mesh->linked_by = owner;
}

// The level meshes, highest slot first, within the levels that exist.
template <class F>
void for_each_level(Plane* mesh, F f) {
    // The count is capped so that `lods` is not read past its end; zero or less visits nothing.
    // With lod_count 2, slot 2 comes first, then slot 1.
    i32 top = mesh->lod_count < Plane::kLodLevels ? mesh->lod_count : Plane::kLodLevels;
    for (i32 level = top; level >= 1; level--)
        if (mesh->lods[level - 1]) f(mesh->lods[level - 1]);
}

void set_pair(i32 (&pair)[2], i32 index, i32 value, bool clear, const char* what) {
    if (index < 0 || index > 1) error.fatal("Mesh %s index %d is not 0 or 1", what, index);
    // With `clear`, {3, 7} given value 5 at index 1 becomes {0, 5}; without it, {3, 5}.
    if (clear) pair[0] = pair[1] = 0;
    pair[index] = value;
}

constexpr i32 kGlowStageMode = 56;
constexpr u32 kBlendFlagsMask = 0xF00;
constexpr u32 kFadeBlendFlags = 0x100;

}  // namespace

void Plane::set_shadow_mesh(Plane* mesh) { link(this, shadow_mesh, mesh); }

void Plane::set_shadow_volume(Plane* mesh) { link(this, shadow_volume, mesh); }

void Plane::register_reflector() {
    // The flag records membership of the group's list, so a repeated call does not add the mesh
    // twice.
    if (!reflector_group || is_reflector) return;
    is_reflector = 1;
    reflector_group->add_reflector(this);
}

void Plane::unregister_reflector() {
    if (!reflector_group || !is_reflector) return;
    is_reflector = 0;
    reflector_group->remove_reflector(this);
}

void Plane::set_environment_map(const char* name) {
    TextureBase* cube = nullptr;
    // Kept apart from `cube` so that a load returning null is not tried again for the next
    // material.
    bool loaded = false;
    for (i32 i = 0; i < material_count; i++) {
        Material& material = materials[i];
        i32 stage;
        if (material.stage_mode >= 14 && material.stage_mode <= 18)
            stage = 1;
        else if (material.stage_mode == 49 || material.stage_mode == 50)
            stage = 2;
        else
            continue;
        if (!loaded) {
            cube = texture_manager.load(name, TextureManager::LOAD_CUBE, false, false);
            loaded = true;
        }
        material.set_texture(stage, cube);
    }
    if (cube) texture_manager.release(cube);
    for_each_level(this, [name](Plane* level) { level->set_environment_map(name); });
}

void Plane::update_all_opaque() {
    // A mesh without materials counts as opaque. Code that changes `pass` must call this
    // afterwards, as fade and unfade do.
    all_opaque = 1;
    for (i32 i = 0; i < material_count; i++)
        if (materials[i].pass == 2) all_opaque = 0;
}

void Plane::set_detail_level(i32 index, i32 value, bool clear) {
    set_pair(detail_levels, index, value, clear, "detail level");
}

void Plane::set_reflection_threshold(i32 index, i32 value, bool clear) {
    set_pair(reflection_thresholds, index, value, clear, "reflection threshold");
}

// The old material modes are overwritten, not saved; unfade takes them from a model mesh. A second
// call changes only the alpha, since the modes set here map to themselves.
void Plane::fade(u8 alpha) {
    color.a = alpha;
    flags_a |= FLAG_A_TINT;
    for (i32 i = 0; i < material_count; i++) {
        Material& m = materials[i];
        // Glowing and shader-blended materials keep their look.
        if (m.stage_mode == kGlowStageMode || (m.shade_mode >= 0x10000 && m.shade_mode <= 0x1FFFF)) continue;
        m.shade_mode = m.shade_mode == 20 || m.shade_mode == 21 ? 21 : 10;
        m.pass = 2;
        if (m.stage_mode >= 12 && m.stage_mode <= 18) m.stage_mode = 1;
        m.material_flags &= u8(~Material::MATERIAL_TRANSLUCENT);
        // Only the bits under 0xF00 are replaced: 0xA34 becomes 0x134.
        m.flags = (m.flags & ~kBlendFlagsMask) | kFadeBlendFlags;
    }
    update_all_opaque();
    for_each_level(this, [alpha](Plane* level) { level->fade(alpha); });
}

void Plane::unfade(const Plane* model, u8 modulate) {
    color.a = 255;
    flags_a = u8((flags_a & ~FLAG_A_TINT) | (modulate ? FLAG_A_TINT : 0));
    if (model->material_count > 0) {
        // With equal counts each material copies its counterpart; otherwise all copy the model's
        // first. Levels receive the same model, so a level with a different count uses that first
        // material too.
        const bool by_index = model->material_count == material_count;
        for (i32 i = 0; i < material_count; i++) {
            Material& m = materials[i];
            const Material& t = model->materials[by_index ? i : 0];
            m.stage_mode = t.stage_mode;
            m.shade_mode = t.shade_mode;
            m.pass = t.pass;
            m.flags = t.flags;
            m.material_flags = u8((m.material_flags & ~Material::MATERIAL_TRANSLUCENT) |
                                  (t.is_translucent() ? Material::MATERIAL_TRANSLUCENT : 0));
        }
        const bool glow = (model->flags_b & FLAG_B_GLOW) != 0;
        // Replaces the tint chosen from `modulate`, which therefore stands only when the model has
        // no materials.
        flags_a = u8((flags_a & ~FLAG_A_TINT) | (glow ? FLAG_A_TINT : 0));
        flags_b = u8((flags_b & ~FLAG_B_GLOW) | (glow ? FLAG_B_GLOW : 0));
    }
    update_all_opaque();
    for_each_level(this, [model, modulate](Plane* level) { level->unfade(model, modulate); });
}

void Plane::set_vertex_colors(u32 value) {
    i32 offset;
    switch (kind) {
    case 1:
    case 2:
    case 5: offset = 24; break;
    case 4: offset = 12; break;
    case 8: offset = 28; break;
    default: return;
    }
    // Only the mesh's own array: a shared copy must not repaint its source.
    u8* vertex = static_cast<u8*>(vertices[kind - 1]);
    if (!vertex) return;
    const u32 stride = vertex_format_info(kind)->size;
    // Low byte first: 0xFF8040 is stored as 0x40, 0x80, 0xFF. The byte after these three keeps its
    // value in every vertex.
    const u8 bgr[3] = {u8(value), u8(value >> 8), u8(value >> 16)};
    for (i32 v = 0; v < vertex_count; v++, vertex += stride) std::memcpy(vertex + offset, bgr, 3);
}
