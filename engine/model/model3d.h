#pragma once
// The loaded form of one model file, owned by one actor definition: its kind
// (static model, skinned model or sprite), its name, the mesh that is drawn
// with its detail levels and shadow meshes hanging off it, the skin of a
// skinned model, the sprite definition of a sprite, bounds and the bone tree.
// A model on disk is a family of files sharing a base name: the main file,
// "#2".."#5" detail levels, a "#S" shadow mesh and a "#V" shadow volume.
#include "engine/base/types.h"
#include "engine/math/vector.h"
#include "platform/d3d9types.h"

class BoneTree;
class FileMem;
class Plane;
class Skin;
class SpriteDef;

class Model3d {
public:
    enum : i16 { KIND_STATIC = 0, KIND_SKINNED = 1, KIND_SPRITE = 2 };
    // Level mask bits beside the four detail levels.
    enum : i32 { MASK_LEVELS = 0xF, MASK_SHADOW = 0x100, MASK_VOLUME = 0x200 };
    static constexpr i32 kNameChars = 32;

    void reset();
    void load(const char* path, i32 kind_, u8 read_option, i32 level_mask);
    void load_with_mesh(const char* path, i32 kind_, Plane* source_mesh);
    void attach_mesh(Plane* new_mesh, const float* bounds);

    void compute_bounds_from_mesh();
    void take_bounds_from_skin();
    void compute_sprite_bounds();
    Plane* source_mesh() const;

    i32 read_bone_file(const char* path);
    i32 read_bone_data(FileMem& image);
    i32 copy_bone_tree(const BoneTree* tree);
    i32 link_bones();

    // The same family read through file requests, a little per call of
    // `process_load` (nothing in the game starts one). A main file that
    // cannot be read leaves the model empty; other members are skipped.
    void load_async(const char* path, i32 kind_, u8 read_option, i32 level_mask);
    void process_load();
    bool is_idle() const { return step == 0; }
    // Abandons a stepwise load in any state, freeing what it built.
    void cancel_load();
    void destroy();

    u8 loaded;
    i8 step;
    i16 kind;
    char name[kNameChars + 1];
    Plane* mesh;
    Skin* skin;
    SpriteDef* sprite;
    i32 is_static;
    D3DVECTOR center;
    float radius;
    Box3 box;
    BoneTree* bone_tree;
    u8 bones_linked;

    // ---- stepwise load (model_load_async.cpp) ----
    // Steps: level * 10 + s while the main file (level 0) and the detail
    // levels are read, then the shadow mesh, the shadow volume and the end.
    enum : i8 {
        STEP_SHADOW = '=',
        STEP_SHADOW_UPLOAD = '>',
        STEP_VOLUME_REQUEST = 'E',
        STEP_VOLUME = 'G',
        STEP_FINISH = 'H'
    };
    u8 async_option;
    i32 async_mask;
    char async_path[261];
    class AsyncFile* request;
    struct MeshLoadState* mesh_cursor;
    struct SkinnedLoadState* skin_mesh_cursor;
    Plane* building_mesh;  // the main mesh until it is handed over
    Skin* building_skin;
    i32 levels_read;

private:
    void load_static(const struct ModelFamily& family, i32 level_mask);
    void load_skinned(const struct ModelFamily& family, u8 read_option, i32 level_mask);
    void load_sprite(const struct ModelFamily& family);
    void attach_volume(const struct ModelFamily& family, i32 level_mask);
    void build_sprite(class FileTxt& text, const char* shown_name, bool link_texture_animation);
    // Stepwise load stages.
    void step_level_start(i32 level);
    void step_level_piece(i32 level);
    void step_next_level(i32 level);
    void step_shadow();
    void step_volume();
    void step_sprite();
    Plane* level_mesh(i32 level) const;
    void drop_level(i32 level);
    void end_async_load(bool succeeded);
    void free_mesh_and_skin();
};

// The distance from which a model's first detail level is drawn is at least
// this (a setting of the 3D engine).
extern float lod_min_distance;
