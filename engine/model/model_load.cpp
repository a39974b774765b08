// Loading a model family in one call: the main file, the detail levels the
// mask allows above the main file's own level, the shadow mesh and the
// shadow volume, for static models (".SMO"), skinned models (".AM1") and
// sprites (".SPR"). A damaged file leaves its mesh as its reader left it,
// logged with the file's name; play goes on.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/base/text_file.h"
#include "engine/device/sys3d.h"
#include "engine/model/model3d.h"
#include "engine/model/model_family.h"
#include "engine/model/model_files.h"
#include "engine/model/skin.h"
#include "engine/model/sprite_def.h"
#include "engine/scene/plane.h"
#include "platform/vmath.h"

namespace {

constexpr u8 kKindDevice = 7;  // the shader-skinned vertex layout
constexpr u32 kTwoSidedStencil = 0x100;
// Shadow-volume materials: no textures, stencil-only drawing.
constexpr i32 kVolumeStageMode = 1;
constexpr i32 kVolumeShadeMode = 24;
constexpr u32 kTwoSidedVolumeFlags = 0x12;

}  // namespace

void mark_processor_skinned(Plane* mesh) {
    if (mesh->kind != kKindDevice) mesh->dynamic = 1;
}

void setup_volume_materials(Plane* volume, const char* shown_name, u32 flags) {
    if (volume->material_count != 1)
        error.message("Shadow volume model %s does not have exactly 1 material", shown_name);
    for (i32 i = 0; i < volume->material_count; i++) {
        Material& m = volume->materials[i];
        m.stage_mode = kVolumeStageMode;
        m.shade_mode = kVolumeShadeMode;
        for (i32 s = 0; s < Material::kStages; s++) m.set_texture(s, nullptr);
        if (flags) m.flags = flags;
    }
}

namespace {

// Reads a static mesh file into `mesh`; a missing main file is fatal with
// the file layer's message, members are looked for before.
void read_static(Plane* mesh, const char* path) {
    FileMem image;
    model_file_open(image, path, true);
    mesh->read(image, 0);
}

void read_skinned(Plane* mesh, Skin* skin, const char* path, u8 option) {
    FileMem image;
    model_file_open(image, path, true);
    mesh->read_skinned(image, skin, option, 0);
    mark_processor_skinned(mesh);
}

}  // namespace

void Model3d::load(const char* path, i32 kind_, u8 read_option, i32 level_mask) {
    finish_stepwise_load(*this, &Model3d::process_load);
    if (loaded) return;
    kind = i16(kind_);
    ModelFamily family(path);
    std::snprintf(name, sizeof(name), "%.*s", kNameChars, family.base);
    switch (kind) {
    case KIND_STATIC: load_static(family, level_mask); break;
    case KIND_SKINNED: load_skinned(family, read_option, level_mask); break;
    case KIND_SPRITE: load_sprite(family); break;
    default: break;
    }
    loaded = 1;
}

namespace {

// The main mesh, then the detail levels the mask allows above the main
// file's own level that exist, each read by `read`(mesh, path, level) and
// uploaded; the levels share the main mesh's bones. Returns the levels read.
template <typename Read>
i32 read_main_and_levels(Plane* mesh, const char* name, i16 kind, const ModelFamily& family, i32 level_mask,
                         Read read) {
    read(mesh, family.path, 0);
    mesh->bind_texture_animation(name, u8(kind));
    mesh->changed = 0;
    mesh->upload();
    i32 levels = 0;
    char member[ModelFamily::kPath];
    for (i32 l = 1; l <= Plane::kLodLevels; l++) {
        family.level(member, l);
        if (!(level_mask & (1 << (l - 1))) || l <= family.own_level || !model_file_exists(member)) continue;
        Plane* lod = mesh->set_lod(l, nullptr);
        read(lod, member, l);
        lod->share_nodes(mesh);
        lod->changed = 0;
        lod->upload();
        levels++;
    }
    return levels;
}

}  // namespace

void Model3d::load_static(const ModelFamily& family, i32 level_mask) {
    mesh = mem_new<Plane>(1, 0);
    i32 levels = read_main_and_levels(mesh, name, kind, family, level_mask,
                                      [](Plane* m, const char* path, i32) { read_static(m, path); });
    compute_bounds_from_mesh();
    is_static = 1;
    mesh->set_lod_params(levels, std::max(radius, lod_min_distance));
    char member[ModelFamily::kPath];
    family.member(member, "#S", family.ext);
    if ((level_mask & MASK_SHADOW) && model_file_exists(member)) {
        Plane* shadow = mem_new<Plane>(1, 1);
        read_static(shadow, member);
        shadow->upload();
        mesh->set_shadow_mesh(shadow);
        shadow->share_nodes(mesh);
    }
    attach_volume(family, level_mask);
}

void Model3d::load_skinned(const ModelFamily& family, u8 read_option, i32 level_mask) {
    mesh = mem_new<Plane>(1, 0);
    skin = skin_new();
    i32 levels = read_main_and_levels(mesh, name, kind, family, level_mask, [&](Plane* m, const char* path, i32 l) {
        read_skinned(m, l == 0 ? skin : skin->set_level_skin(l, nullptr), path, read_option);
    });
    take_bounds_from_skin();
    is_static = 0;
    mesh->set_lod_params(levels, std::max(radius, lod_min_distance));
    skin->set_level_count(levels);
    // The device-blended forms' room is made now, so that the look's first
    // blended draw (at any level) only writes it.
    skin->make_blends_ready(mesh);
    char member[ModelFamily::kPath];
    family.member(member, "#S", family.ext);
    if ((level_mask & MASK_SHADOW) && model_file_exists(member)) {
        Plane* shadow = mem_new<Plane>(1, 0);
        Skin* shadow_skin = skin_new();
        read_skinned(shadow, shadow_skin, member, 0);
        mesh->set_shadow_mesh(shadow);
        shadow->share_nodes(mesh);
        skin->set_partner(shadow_skin);
        shadow->upload();
    }
    attach_volume(family, level_mask);
}

void Model3d::attach_volume(const ModelFamily& family, i32 level_mask) {
    char member[ModelFamily::kPath];
    // A skinned model's shadow volume is a static mesh file.
    family.member(member, "#V", kind == KIND_SKINNED ? ".SMO" : family.ext);
    if (!(level_mask & MASK_VOLUME) || !model_file_exists(member)) return;
    Plane* volume = mem_new<Plane>(1, 0);
    read_static(volume, member);
    const bool two_sided = kind == KIND_SKINNED && sys3d.device && (sys3d.caps.StencilCaps & kTwoSidedStencil);
    setup_volume_materials(volume, member, two_sided ? kTwoSidedVolumeFlags : 0);
    volume->invalidate(Plane::CHANGE_MATERIALS);
    if (kind == KIND_SKINNED) {
        volume->upload();
    } else {
        volume->invalidate(Plane::CHANGE_ALL);
    }
    volume->changed = 0;
    mesh->set_shadow_volume(volume);
}

void Model3d::load_sprite(const ModelFamily& family) {
    mesh = mem_new<Plane>(1, 1);
    FileTxt text;
    model_text_open(text, family.path);
    build_sprite(text, family.path, true);
    text.close();
}

void Model3d::build_sprite(FileTxt& text, const char* shown_name, bool link_texture_animation) {
    sprite = SpriteDef::read(text);
    if (!sprite) {
        // Not a sprite text: the model stays without quads.
        std::fprintf(stderr, "Sprite file \"%s\" does not start with \"sprite\"\n", shown_name);
        return;
    }
    sprite->lock_textures(0);
    u8 mirrored = 0;
    i32 count = 0;
    i32 first = sprite->find_frames(0, 0, 0, &mirrored, &count);
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1;
    if (first >= 0) sprite->build_quads(mesh, first, count, &identity, mirrored, 1.0f);
    if (link_texture_animation) mesh->bind_texture_animation(name, u8(kind));
    mesh->changed = 0;
    mesh->upload();
    compute_sprite_bounds();
}

void Model3d::load_with_mesh(const char* path, i32 kind_, Plane* source) {
    finish_stepwise_load(*this, &Model3d::process_load);
    if (loaded) return;
    kind = i16(kind_);
    ModelFamily family(path);
    std::snprintf(name, sizeof(name), "%.*s", kNameChars, family.base);
    mesh = mem_new<Plane>(1, 0);
    mesh->copy_from(source, 1);
    if (kind == KIND_STATIC) {
        compute_bounds_from_mesh();
        is_static = 1;
    } else if (kind == KIND_SKINNED) {
        // No skin is made for a copied mesh: its bounds stay those of the
        // skin when one is attached later, zero until then.
        take_bounds_from_skin();
        is_static = 0;
    }
    loaded = 1;
}
