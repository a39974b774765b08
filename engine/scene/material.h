#pragma once
// How one part of a mesh is drawn: lighting colours, a tint, five texture
// stages holding counted references, the stage, shade and filter modes the
// device turns into texture-stage and blend set-up, the draw pass and a few
// flags. A plain record inside a mesh's material array: `init` sets it up,
// and its holder calls `release_textures` before discarding it.
#include "engine/base/types.h"
#include "engine/scene/colour.h"
#include "platform/d3d9types.h"

class TextureBase;
class View;

// Red, green and blue 240, alpha 255: the lighting colours of a fresh material.
extern const ColorBGRA default_material_color;

struct Material {
    static constexpr i32 kStages = 5;

    enum : u8 {
        MATERIAL_FLAG_SKIN_A = 0x01,  // set by the skinned-model reader
        MATERIAL_FLAG_SKIN_B = 0x02,
        MATERIAL_FLAG_SKIN_C = 0x04,
        MATERIAL_TRANSLUCENT = 0x08,
        MATERIAL_TINTABLE = 0x10,
    };
    // `flags` bits 12-15 choose the ambient source; 0x1000 takes the
    // ambient colour from the vertex colour.
    static constexpr u32 kAmbientSourceMask = 0xF000;

    void init();
    void release_textures();
    Material* copy(const Material* other);
    // Byte for byte, texture references and the frame-stamp block included.
    bool equals(const Material* other) const;
    bool differs(const Material* other) const { return !equals(other); }
    // Adds a reference to the new texture before releasing the old one, so
    // setting the texture a stage already holds changes no count.
    void set_texture(i32 stage, TextureBase* texture);
    void set_diffuse(ColorBGRA c) { diffuse = c; }
    void set_emissive(ColorBGRA c) { emissive = c; }
    void set_color(ColorBGRA c) { color = c; }
    void set_ambient(ColorBGRA c);
    void set_specular(ColorBGRA c, float power_);
    void set_reflection(ColorBGRA c, float amount);
    u32 shader_flags(const View* view) const;
    D3DMATERIAL9* get_d3d_material(D3DMATERIAL9* out) const;
    bool is_translucent() const;
    // The stored image of the material in a mesh record, its textures by
    // kind and name (plane_record.cpp).
    i32 write_record(class File& file) const;
    i32 read_record(class FileMem& file, u8 texture_flag);

    ColorBGRA diffuse;
    ColorBGRA ambient;
    ColorBGRA specular;
    ColorBGRA emissive;
    float power;
    ColorBGRA reflection_color;
    // Above 0 the material gets its reflection.
    float reflection_amount;
    ColorBGRA color;
    u32 flags;
    TextureBase* textures[kStages];
    // Top byte 1: bits 0-15 a 1-based texture effect, bits 16-23 its variant.
    i32 stage_mode;
    i32 shade_mode;
    i32 filter_mode;
    // 1 opaque, 2 alpha blended, 3 glow.
    i32 pass;
    // Per stage the tick time of the texture effect's last frame switch.
    u32* frame_stamps;
    i16 effect_control;
    i16 material_param;
    i16 stage1_texture_index;
    u8 material_flags;
    // Kept zero so that byte comparison sees only the fields.
    u8 reserved;
};
static_assert(sizeof(Material) == 112, "Material has no hidden padding");
