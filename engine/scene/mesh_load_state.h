#pragma once
// The progress of a static mesh read that runs a little per frame: the
// stage reached, where the file must be resumed, and what the read holds
// between calls (the per-material texture numbers and, from the texture
// records on, the file's texture table).
#include "engine/base/types.h"

class TextureBase;

struct MeshLoadState {
    // Stages: 0 not started or over; 1-3 inside the current material (before
    // its header, strip, vertices); 4 texture records; 5 finishing the
    // materials; 6 level records; 7 extension blocks.
    enum : i8 {
        STAGE_IDLE = 0,
        STAGE_HEADER = 1,
        STAGE_STRIP = 2,
        STAGE_VERTICES = 3,
        STAGE_TEXTURES = 4,
        STAGE_FINISH = 5,
        STAGE_LEVELS = 6,
        STAGE_EXTENSIONS = 7
    };
    // A call stops at a stage boundary once this much time has passed.
    static constexpr u32 kBudgetMs = 5;

    void init();
    void free();
    void reset() {
        free();
        init();
    }
    // Gives back the texture table's references at the end of a read; the
    // per-material texture numbers stay until `free`.
    void release_texture_table();

    u8 texture_flag;
    i8 stage;
    i8 result;
    i32 version;
    i32 resume_position;
    i32 material_total;
    i32 texture_total;
    i32 level_total;
    float header[4];
    i32* texture_numbers;
    i32 first_material;
    i32 current_material;
    i32 strip_length;
    i32 vertex_total;
    i32 loop_counter;
    i32 first_vertex;
    i32 first_triangle;
    i32 strip_start;
    i32 strip_triangles;
    i32 current_texture;
    char texture_name[21];
    i32 embedded_length;
    TextureBase** texture_table;
    i32 current_level;
};

// Called before every budget check of the resumable reader; tests set it to
// move the virtual clock on as the read goes.
extern void (*mesh_step_probe)();

// The time budget of one call of a resumable read, taken on entry.
struct MeshStepBudget {
    u32 entry;
    MeshStepBudget();
    bool spent() const { return spent(MeshLoadState::kBudgetMs); }
    // More than `ms` since the entry (the animation reader's slices are shorter).
    bool spent(u32 ms) const;
};

// The progress of a skinned mesh read a little per frame: the same stages
// (finishing and level records excepted) with the skinning wish and the
// bone count read at the start, and the first skin vertex of the current
// material.
struct SkinnedLoadState : MeshLoadState {
    void init();
    void reset() {
        free();
        init();
    }

    u8 hardware_skinning;
    i32 bone_count;
    i32 first_skin_vertex;
};
