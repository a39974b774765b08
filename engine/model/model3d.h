#pragma once
// The loaded form of one model file, owned by one actor definition: its kind
// (static model, skinned model or sprite), its name, the mesh that is drawn
// with its detail levels and shadow meshes hanging off it, the skin of a
// skinned model, the sprite definition of a sprite, bounds and the bone tree.
// A model on disk is a family of files sharing a base name: the main file,
// "#2".."#5" detail levels, a "#S" shadow mesh and a "#V" shadow volume.
#include "engine/base/types.h"
#include "engine/scene/vector.h"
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

    bool is_idle() const { return step == 0; }
    // Stepwise loads are not started by anything; with none under way
    // there is nothing to abandon.
    void cancel_load() { step = 0; }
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

private:
    void load_static(const struct ModelFamily& family, i32 level_mask);
    void load_skinned(const struct ModelFamily& family, u8 read_option, i32 level_mask);
    void load_sprite(const struct ModelFamily& family);
    void attach_volume(const struct ModelFamily& family, i32 level_mask);
};

// The distance from which a model's first detail level is drawn is at least
// this (a setting of the 3D engine).
extern float lod_min_distance;
