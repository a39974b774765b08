#pragma once
// Animations of one skeleton. Per bone a track of keys (time in ms, rotation
// quaternion, translation), optional colour and alpha tracks per material,
// named animations that are time ranges of the tracks, the skeleton's bone
// tree and up to 25 parts searched after the definition's own animations.
// Loaded from an ".AM2" source or its ".AMT" cache with ".AM3" bone data,
// then used to pose a mesh's bones at any time, looping or clamped, blending
// out of a pose captured when the animation started.
#include "engine/base/types.h"
#include "platform/d3dx9math.h"

class BoneTree;
class FileMem;
class File;
class Plane;
struct AnimRecord;

struct AnimKey {
    float time;
    D3DXQUATERNION rotation;
    D3DVECTOR translation;

    void to_matrix(D3DMATRIX* out) const;
    void set_from_matrix(float t, const D3DMATRIX* m);
    static AnimKey interpolate(const AnimKey& a, const AnimKey& b, float f);
};
static_assert(sizeof(AnimKey) == 32);

// Where a time falls in a track: the key at or before it, the key after it
// (-1 none) and the fraction between them (0 without a second key).
struct KeySpan {
    i32 k0;
    i32 k1;
    float f;
};

// What the rotation's slerp from a key to the next needs that the time
// between them does not change, worked out as D3DXQuaternionSlerp works it
// out on each call: the sign that takes the shorter way, whether the keys
// are far enough apart for the sines, the angle between them and its sine.
struct SlerpTerms {
    float sign;
    float theta;
    float sine;
    i32 wide;
};

// A track that stands still through a named animation: every key a time in
// the animation can fall between is one pose (equal but for the rounding of
// the parent-relative conversion), so the bone's pose is the first of them
// whatever the time. `id` (0: the track moves) is unique among all still
// tracks of all animations ever prepared (a 32-bit count taken a track's
// animations at a time: the sample person's set takes a few thousand, a
// million loads of it before it wraps); a bone written from this key
// carries it (TransformNode::still_id) until anything else writes the bone,
// and is then left as it is. The key is the pose for times from `from` to
// `to`, which cover the animation.
struct StillPose {
    u32 id;
    i32 key;
    float from;
    float to;
};

// One named animation's still tracks, all of a definition's tracks at once
// (up to kMaxPlannedTracks): a bit for each track that stands still through
// it, and the times its still poses hold for (the same for every still track
// prepared with the definition). Posing reads it to tell a still track's bone
// that already holds its key without asking the track. It is made from the
// tracks' still poses and is good while no track anywhere has changed them
// since; `from` above `to` when the still tracks disagree on their times.
struct StillPlan {
    u64 tracks;
    float from;
    float to;
};

struct AnimTrack {
    i32 count;
    AnimKey* keys;
    // Per key, the terms from it to the next; null until the keys are final
    // (prepare_slerp) and again whenever they change, when posing slerps in
    // full.
    SlerpTerms* slerp;
    // Per named animation, whether the track stands still through it: made
    // with the slerp terms and dropped with them.
    StillPose* still;
    i32 still_count;
    // The still pose of animation n carries the number still_base + n: the
    // numbers of a preparation are one range, whether each track stands
    // still through each animation or not.
    u32 still_base;

    // Grows by n keys; returns the old count (the new keys follow it).
    i32 grow(i32 n);
    void free();
    void prepare_slerp();
    // The still poses of the animations `records`, after prepare_slerp.
    void prepare_still(const AnimRecord* records, i32 count);
    void drop_slerp();
    // The still pose of animation `n` (from 1) when the track stands still
    // through it at time t, else null.
    const StillPose* still_at(i32 n, float t) const {
        if (n < 1 || n > still_count) return nullptr;
        const StillPose* s = &still[n - 1];
        return s->id != 0 && t >= s->from && t <= s->to ? s : nullptr;
    }
    // k0 -1 for an empty track. `hint` (may be null) is the key found last
    // time for this bone and is set to the new k0.
    KeySpan find_keys(float t, i32* hint) const;
    void reduce();
};

struct ColorKey {
    float time, red, green, blue;
};
struct ColorTrack {
    i32 count;
    ColorKey* keys;
};
struct AlphaKey {
    float time, alpha;
};
struct AlphaTrack {
    i32 count;
    AlphaKey* keys;
};

struct AnimEvent {
    u8 value[4];
    i32 bone;  // kNone for none (-1 in files)
    char name[50];
    u8 flag;
};
struct AnimEventList {
    i32 count;
    AnimEvent* events;
};

struct AnimRecord {
    char name[51];
    u8 option;
    i32 attribute;
    float start;
    float end;
    u8 source_keys;
};

class AnimDef;

// Counts every change to what an animation set's names find (its records,
// its name index, its parts), in any set: a name resolved to a number is
// good until this moves, so that a caller may keep the number instead of
// searching the names again on every step.
u32 anim_names_changes();
// Called by whatever changes them.
void note_anim_names_change();

// What an owner's last pose without a blend was made from. Posed again
// from the same keys (no track's still poses made or dropped anywhere since)
// at the same time into the same mesh, each moving bone would be written as
// it is: one that still carries `mark` (nothing else wrote it since) is left
// alone. `mark` is taken once per owner from the still poses' numbers.
struct PoseMemo {
    const AnimDef* def;
    const Plane* mesh;
    const i32* bone_map;
    i32 animation;
    u32 time_bits;
    u32 changes;
    u32 mark;
};

// What apply_to_mesh poses: the animation number (0 names nothing) and part,
// the time into it and whether it loops; the bone map from tracks to the
// mesh's nodes (null: one to one); the captured pose to blend out of and the
// blend's length (null: no blend); the per-bone key hints and their owner
// (null: none kept); the owner's memo of its last pose (null: none kept).
struct PoseOptions {
    i32 animation = 0;
    i32 part = 0;
    float time = 0.0f;
    bool loop = false;
    const i32* bone_map = nullptr;
    AnimKey* blend_keys = nullptr;
    float blend_time = 0.0f;
    AnimDef** hint_owner = nullptr;
    i32* hints = nullptr;
    PoseMemo* memo = nullptr;
};

class AnimDef {
public:
    static constexpr i32 kMaxParts = 25;
    static constexpr i32 kFolderChars = 256;
    static constexpr i32 kNameChars = 32;
    static constexpr i32 kRecordName = 50;
    enum : i8 { STATE_EMPTY = 0, STATE_HEADER = 1, STATE_LOADED = 2 };

    // The cache rules fixed when the engine is built.
    static constexpr bool use_animation_cache = true;
    static constexpr bool write_animation_cache = false;
    static constexpr bool reduce_animation_keys = false;

    void reset();

    // ---- loading (anim_file.cpp) ----
    void load(const char* folder, const char* name, bool header_only);
    void load_from_images(FileMem* source, FileMem* bones, const char* folder, const char* name, bool header_only);
    // 1 read; 0 for a cut or damaged file (logged, naming it), which keeps
    // what was read before the damage.
    i32 read_am2(FileMem& image);
    // 0 also when the header is refused.
    i32 read_amt(FileMem& image);
    void read_header_only(FileMem& image);
    i32 write_amt(File& file) const;
    i32 attach_bone_data(const char* folder, const char* name);
    i32 attach_bone_image(FileMem* image);
    void make_keys_relative();
    void reduce_keys();
    // The tracks' slerp terms, once their keys are final.
    void prepare_slerp();
    void release(bool keep_header);
    // The background load: one stage of work per step, file reads by the
    // file loader, track reading and bone conversion in short time slices.
    // Nothing in the game starts one.
    void request_background_load(const char* folder_, const char* name_);
    void step_background_load();
    bool is_idle() const { return bg_stage == 0; }
    void cancel_background_load();

    // ---- parts and names ----
    i32 add_part(const char* folder, const char* name, bool header_only);
    AnimDef* get_part(i32 k) const { return k >= 1 && k <= part_count ? parts[k - 1] : nullptr; }
    bool remove_part(i32 k);
    struct Found {
        i32 number;
        i32 part;
    };
    Found find_animation(const char* name, u8 kind, void* owner);
    u16 find_animation_number(const char* name, u8 kind, void* owner);
    i32 find_by_name(const char* name) const;
    AnimRecord* get_animation(i32 n, i32 k);
    void build_name_index();

    // ---- posing ----
    void apply_to_mesh(Plane* mesh, const PoseOptions& options);
    static constexpr i32 kMaxPlannedTracks = 64;

    void set_options_all(i32 attribute, u8 option);
    void set_options(i32 n, i32 attribute, u8 option);
    i32 set_options_by_name(const char* name, i32 attribute, u8 option);
    i64 key_bytes() const;

    i8 state;
    i8 bg_stage;
    u16 id_kind;
    u16 id_number;
    char folder[kFolderChars + 1];
    char name[kNameChars + 1];
    i32 track_count;
    i32 anim_count;
    u8 header_extra[8];
    AnimRecord* anims;
    i32* name_index;
    AnimTrack* tracks;
    BoneTree* bones;
    i32 keys_relative;
    i16 part_count;
    u8 is_part;
    i32 material_track_count;
    ColorTrack* color_tracks;
    AlphaTrack* alpha_tracks;
    AnimEventList* events;
    AnimDef* parts[kMaxParts];
    // Per named animation, its still tracks (StillPlan), and the count of
    // still pose changes it was made at: remade when that count moved.
    StillPlan* still_plan;
    i32 still_plan_count;
    u32 still_plan_made_at;

    // ---- background load (anim_background.cpp) ----
    class AsyncFile* bg_source;
    class AsyncFile* bg_cache;
    class AsyncFile* bg_bones;
    i32 bg_position;    // read position in the file being read
    i32 bg_track;       // current track
    u8 bg_track_open;   // its key count was read
    i32 bg_keys_total;  // keys of the current track, and those read
    i32 bg_keys_read;
    i32 bg_first_key;  // where the current track's new keys start
    i32* bg_list;      // bones to convert, children first
    i32 bg_list_index;
    i32 bg_list_count;
    i32 bg_key_cursor;     // next key of the bone being converted
    i32 bg_parent_cursor;  // and its place among the parent's keys

private:
    void make_subtree_relative(i32 node);
    void make_node_relative(i32 child, i32 parent);
    // Converts the keys of `child` from *key on, *cursor keeping the place
    // among the parent's keys; with a budget it stops once `budget_ms` are
    // spent (looked at every 100 keys) and answers false.
    bool convert_node_keys(i32 child, i32 parent, i32* key, i32* cursor, const struct MeshStepBudget* budget);
    void list_bones_children_first(i32 node);
    // Reads tracks from bg_track on; with a budget it stops between tracks
    // after 2 ms and inside a source track after 3 ms; true when all are read.
    bool read_tracks_slice(class MeshIn& in, bool source_form, const struct MeshStepBudget* budget);
    void read_keys(class MeshIn& in, AnimTrack& track, i32 first, i32 n, bool source_form);
    void write_cache_file(const char* folder_, const char* name_) const;
    void background_read_stage(bool source_form);
    void background_bone_stage();
    void background_convert_stage();
    void end_background_load();
    void apply_material_tracks(Plane* mesh, float t);
    // The still plan of the tracks as they are now (none past
    // kMaxPlannedTracks); still_plan_count is then the animation count.
    void plan_still();
    void free_still_plan();
    void free_material_tracks();
    void free_tracks(bool keep_array);
    void store_names(const char* folder_, const char* name_);
    // The body of the source and cache forms after their headers.
    void read_am2_header(class MeshIn& in);
    bool read_amt_header(class MeshIn& in);
    void read_tracks(class MeshIn& in, bool source_form);
    void read_extras(class MeshIn& in);
    void finish_load_from(FileMem* source, bool cache, FileMem* bone_image, bool bones_from_image, const char* folder_,
                          const char* name_);
};
