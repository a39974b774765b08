/*
 * Holds a surface's colours, modes, flags and texture slots, and turns them into the Direct3D
 * material and the shader bits used for drawing. Texture slots are counted references: set_texture
 * takes and drops them, copy goes through it, and release_textures gives them all back. An object
 * must pass through init before any of these run, because they read the old slots and frame_stamps
 * to decide what to free.
 */
#include "engine/scene/material.h"

#include <cstring>
#include <type_traits>

#include "engine/base/mem.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/view.h"

const ColorBGRA default_material_color = {240, 240, 240, 255};

namespace {

void release_texture(TextureBase* texture) {
    // A texture without an owner belongs to the global manager; set_texture picks by the same
    // rule, so a reference returns to the manager that counted it.
    TextureManager* manager = texture->owner ? texture->owner : &texture_manager;
    manager->release(texture);
}

D3DCOLORVALUE to_colour_value(ColorBGRA c) {
    ColorFloat4 f = c.color_to_float4();
    return D3DCOLORVALUE{f.r, f.g, f.b, f.a};
}

}  // namespace

static_assert(std::is_trivially_copyable_v<Material>, "Material is cleared byte by byte");
// Overwrites the pointers without releasing them, so an object still holding textures or
// frame_stamps needs release_textures first.
void Material::init() {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    ambient = default_material_color;
    diffuse = default_material_color;
    specular = default_material_color;
    power = 32.0f;
    stage_mode = 1;
    shade_mode = 0;
    filter_mode = 0;
    pass = 1;
    flags = 0;
    color.color_bgra_from_argb(0xFFFFFFFFu);
}

void Material::release_textures() {
    for (i32 stage = 0; stage < kStages; stage++) {
        if (textures[stage]) release_texture(textures[stage]);
        textures[stage] = nullptr;
    }
    if (frame_stamps) {
        MEM_DEL(frame_stamps);
        frame_stamps = nullptr;
    }
}

Material* Material::copy(const Material* other) {
    diffuse = other->diffuse;
    ambient = other->ambient;
    specular = other->specular;
    emissive = other->emissive;
    power = other->power;
    reflection_color = other->reflection_color;
    reflection_amount = other->reflection_amount;
    // Goes through set_texture rather than plain assignment so that each slot gains its own
    // reference.
    for (i32 stage = 0; stage < kStages; stage++) set_texture(stage, other->textures[stage]);
    stage_mode = other->stage_mode;
    shade_mode = other->shade_mode;
    filter_mode = other->filter_mode;
    pass = other->pass;
    flags = other->flags;
    color = other->color;
    effect_control = other->effect_control;
    material_param = other->material_param;
    stage1_texture_index = other->stage1_texture_index;
    constexpr u8 kCopied = MATERIAL_FLAG_SKIN_C | MATERIAL_TRANSLUCENT | MATERIAL_TINTABLE;
    // Merges bit by bit: the three kCopied flags come from the source, while the destination's
    // other bits survive.
    material_flags = u8((material_flags & ~kCopied) | (other->material_flags & kCopied));
    if (other->frame_stamps) {
        // Each material owns a separate array, since release_textures deletes it; an existing one
        // is reused.
        if (!frame_stamps) frame_stamps = static_cast<u32*>(MEM_ALLOC_ZERO(kStages * sizeof(u32)));
        std::memcpy(frame_stamps, other->frame_stamps, kStages * sizeof(u32));
    } else if (frame_stamps) {
        MEM_DEL(frame_stamps);
        frame_stamps = nullptr;
    }
    return this;
}

// Raw byte comparison: textures match by address, not content, and any padding counts too, which
// init zeroes.
bool Material::equals(const Material* other) const { return std::memcmp(this, other, sizeof(*this)) == 0; }

void Material::set_texture(i32 stage, TextureBase* texture) {
    TextureBase* old = textures[stage];
    textures[stage] = texture;
    if (texture) {
        TextureManager* manager = texture->owner ? texture->owner : &texture_manager;
        // The new reference is taken before the old one is dropped, so setting the same texture
        // again cannot bring its count to zero in between.
        manager->add_ref(texture);
    }
    if (old) release_texture(old);
}

void Material::set_ambient(ColorBGRA c) {
    ambient = c;
    // An explicit colour clears the ambient source bits; the other flags stay.
    flags &= ~kAmbientSourceMask;
}

void Material::set_specular(ColorBGRA c, float power_) {
    specular = c;
    power = power_;
}

void Material::set_reflection(ColorBGRA c, float amount) {
    reflection_color = c;
    reflection_amount = amount;
}

u32 Material::shader_flags(const View* view) const {
    if (view->projector_flag && (stage_mode == 14 || shade_mode == 30 || shade_mode == 31)) return 0x1000;
    return 0;
}

D3DMATERIAL9* Material::get_d3d_material(D3DMATERIAL9* out) const {
    out->Diffuse = to_colour_value(diffuse);
    out->Ambient = to_colour_value(ambient);
    out->Specular = to_colour_value(specular);
    out->Emissive = to_colour_value(emissive);
    out->Power = power;
    return out;
}

bool Material::is_translucent() const {
    // These four modes need both bits: with only MATERIAL_TRANSLUCENT set, stage_mode 12 gives
    // false but stage_mode 1 gives true.
    if (stage_mode == 12 || stage_mode == 13 || stage_mode == 17 || stage_mode == 18)
        return (material_flags & (MATERIAL_TRANSLUCENT | MATERIAL_TINTABLE)) ==
               (MATERIAL_TRANSLUCENT | MATERIAL_TINTABLE);
    return (material_flags & MATERIAL_TRANSLUCENT) != 0;
}
