#pragma once
// Morphs: some vertices of a model (a face, say) change shape by blending
// named targets. Each target gives every morphable vertex a position and a
// normal plus their differences to the base shape. The current shape is set
// to one target, moved to one over a time (applied in steps from the last
// applied clock value, so a frame costs one multiply-add per component), or
// set to a weighted sum of the targets' deltas, which a looping morph
// animation (".MA") drives over time. Morph data come from ".MDA" files on
// disk; the actor writes the shape into its mesh once per clock value.
#include "engine/base/types.h"
#include "platform/d3d9types.h"

class MorphData;
class Plane;
class Skin;

struct MorphTarget {
    static constexpr i32 kNameChars = 52;
    char name[kNameChars];
    D3DVECTOR* positions;
    D3DVECTOR* delta_positions;
    D3DVECTOR* normals;
    D3DVECTOR* delta_normals;
};

class MorphAnimation {
public:
    struct Key {
        float time;
        float weight;
    };
    struct Track {
        i32 key_count;
        Key* keys;
    };

    // Reads "<folder><name>.MA" once; a missing file is fatal. Tracks are
    // matched to the morph's targets by name; unknown names are skipped.
    void load(const char* folder, const char* name, MorphData* morph);
    void copy(const MorphAnimation* other, const MorphData* morph);
    // The weights at time t (ms), handed to MorphData::set_weights.
    void apply(MorphData* morph, i32 t, bool loop);
    // The weight of one track at t (within the duration).
    static float weight_at(const Track& track, float t);
    void destroy();

    u8 loaded;
    i32 track_count;
    Track* tracks;
    float duration;
};

class MorphData {
public:
    static constexpr i32 kNameChars = 51;
    static constexpr i32 kFileNameChars = 50;
    // Weights of up to this many targets are kept on the stack.
    static constexpr i32 kStackWeights = 256;

    void reset();
    void destroy() { free(); }
    // Reads "<folder><name>.MDA" (a missing or damaged file is fatal, naming
    // it), transforms it by `matrix` when given and sets the first target.
    void load(const char* key, const char* folder, const char* name, const D3DMATRIX* matrix);
    void copy_from(const MorphData* other, const D3DMATRIX* matrix);
    void free();

    // 1-based number of the target called `wanted` (any case), or 0.
    i32 find_target(const char* wanted) const;
    void set_target(const char* target);
    void set_weights(const float* weights);
    void set_target_over(const char* target, i32 duration_ms);
    void set_target_over_at(const char* target, i32 start, i32 duration_ms);
    void set_weights_over_at(const float* weights, i32 start, i32 duration_ms);
    // Writes the current shape into `mesh` (through the skin's first bones
    // when given), at most once per clock value.
    void apply_to_mesh(Plane* mesh, Skin* skin);

    void append_file(const char* folder, const char* name, const D3DMATRIX* matrix);
    void append(const MorphData* other, const D3DMATRIX* matrix);
    void add_vertex_base(i32 n) { vertex_base += n; }

    // The clock that morph times are measured in.
    static i32 now();

    u8 loaded;
    char name[kNameChars];
    i32 target_count;
    MorphTarget* targets;
    i32 vertex_base;
    i32 morph_vertex_count;
    i32* morph_vertices;
    i32 start_time;
    i32 end_time;
    i32 duration;
    i32 applied_time;
    D3DVECTOR* positions;
    D3DVECTOR* normals;
    D3DVECTOR* delta_positions;
    D3DVECTOR* delta_normals;
    D3DVECTOR* base_positions;
    D3DVECTOR* base_normals;
    i32 current_target;
    i32 pending_target;
    i32 animating;
    i32 anim_start;
    MorphAnimation* animation;

private:
    // Reads one ".MDA" into this morph data, appending to what it holds.
    void read_file(const char* path, bool appending);
    void transform(i32 from, const D3DMATRIX* matrix);
    void alloc_working();
    void copy_shape(i32 target);
    // Moves the current shape by the deltas times `fraction`.
    void step(float fraction);
    // The part of a running transition not yet applied up to `start`.
    void catch_up(i32 start, i32 new_duration);
    void begin_transition(i32 start, i32 duration_ms, i32 target);
    void set_first_target();
};
