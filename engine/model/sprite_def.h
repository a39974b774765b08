#pragma once
// Sprites: models drawn as flat textured quads cut out of texture pictures,
// seen from a fixed number of directions and animated by switching frames.
// A ".SPR" text names the sprite, its animations, picture directions and
// pixel length, then frame blocks (direction, time or linear frame, layer,
// texture rectangle, offset, colour). The definition finds the frames of an
// animation, direction and time, and builds their quads into a mesh.
#include "engine/base/types.h"
#include "platform/d3d9types.h"

class FileTxt;
class Plane;
class TextureBase;

class SpriteDef {
public:
    static constexpr i32 kDirections = 16;
    static constexpr i32 kAlphaOps = 5;
    static constexpr i32 kNameChars = 32;
    static constexpr i32 kAnimNameChars = 50;
    static constexpr i32 kTextureNameChars = 64;

    struct DirectionSlot {
        i16 first;
        i16 count;
        i16 highest_linear;
        i8 highest_sub;
        u8 spare;
    };
    struct Animation {
        char name[kAnimNameChars + 1];
        u8 zero[2];
        u8 loop;
        i16 id;
        i32 length;
        DirectionSlot directions[kDirections];
    };
#pragma pack(push, 1)
    struct Frame {
        i16 animation;
        i8 direction;
        i8 sub_frame;
        i32 time;
        i16 linear_frame;
        i16 texture;
        i16 rect_x, rect_y, rect_w, rect_h;
        i16 offset_x, offset_y;
        i8 color_op;
        i8 alpha_op;
        u8 red, green, blue;
        u8 alpha;
        u8 zero;
    };
#pragma pack(pop)
    static_assert(sizeof(Frame) == 31);
    struct TextureEntry {
        char name[kTextureNameChars + 1];
        i32 reserved;
        TextureBase* texture;
    };
    struct Rect {
        i16 min_x, min_y, max_x, max_y;
    };
    struct ColorOverride {
        u8 frame, red, green, blue;
    };

    // Null when the text does not start with "sprite".
    static SpriteDef* read(FileTxt& text);
    void init(i16 kind_, const char* name_);
    void parse(FileTxt& text);
    void finish();
    void destroy();

    i32 find_animation(const char* wanted) const;
    i16 find_animation_id(const char* wanted) const;
    i32 find_frames(i32 animation, i32 direction, u32 time, u8* mirrored, i32* count) const;
    i32 animation_length(const char* wanted) const;
    i32 find_frames_by_name(const char* wanted, i32 direction, u32 time, u8* mirrored, i32* count) const;

    void lock_textures(u8 option);
    void unlock_textures();
    TextureBase* texture(i32 index) const;
    void build_quads(Plane* mesh, i32 first, i32 count, const D3DMATRIX* matrix, u8 mirrored, float scale);
    void build_quads_colored(Plane* mesh, i32 first, i32 count, const D3DMATRIX* matrix, u8 mirrored, float scale,
                             const ColorOverride* colours, i32 n);

    i16 kind;
    char name[kNameChars + 1];
    u8 animated;
    i8 sprite_dirs;
    i8 bitmap_dirs;
    Animation* animations;
    i16 animation_count, animation_capacity;
    Frame* frames;
    i16 frame_count, frame_capacity;
    TextureEntry* textures;
    i16 texture_count, texture_capacity;
    i32 texture_locks;
    Rect rect;
    float pixel_length;

private:
    void add_animation(const char* anim_name, i16 id, i32 length, u8 loop);
    void add_default_animation() { add_animation("", 0, 1000, 1); }
    void parse_animation_line(const char* line);
    i16 texture_index(const char* texture_name);
    void append_frame(const Frame& frame);
};
