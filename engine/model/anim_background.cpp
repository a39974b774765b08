// Loading an animation definition in the background: the file loader reads
// the source (or the current cache) and the bone data whole, and each step
// on the main thread does one stage of the work, reading tracks and
// converting keys to parent-relative form in slices of a few milliseconds.
// Nothing in the game starts such a load; a one-call load or a release of
// the same definition drives or stops a pending one first.
#include <cstring>

#include "engine/base/async_file.h"
#include "engine/base/error.h"
#include "engine/base/field_text.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/base/misc.h"
#include "engine/model/anim_def.h"
#include "engine/model/anim_paths.h"
#include "engine/model/bone_tree.h"
#include "engine/model/model_files.h"
#include "engine/scene/mesh_in.h"
#include "engine/scene/mesh_load_state.h"
#include "platform/vmath.h"

namespace {

enum : i8 {
    BG_IDLE = 0,
    BG_START = 1,
    BG_SOURCE_HEADER = 3,
    BG_SOURCE_TRACKS = 4,
    BG_SOURCE_EXTRAS = 5,
    BG_SOURCE_BONES = 6,
    BG_CONVERT = 7,
    BG_SOURCE_END = 9,
    BG_CACHE_HEADER = 13,
    BG_CACHE_TRACKS = 14,
    BG_CACHE_EXTRAS = 15,
    BG_CACHE_BONES = 19
};
constexpr u32 kConvertSliceMs = 3;
constexpr i32 kKeysPerClockCheck = 100;

// The request's bytes as an image under its path, at `position`.
void open_at(FileMem& image, const AsyncFile* request, i32 position) {
    image.open_mem(request->buffer, request->bytes_read, false, false);
    put_cut_text(image.name, sizeof(image.name), request->path);
    image.seek(position);
}

// The three reading stages of either form: the header, the tracks in
// slices, then the extras, after which the definition is loaded.
struct ReadStages {
    i8 header, tracks, extras, bones;
};
constexpr ReadStages kSourceStages{BG_SOURCE_HEADER, BG_SOURCE_TRACKS, BG_SOURCE_EXTRAS, BG_SOURCE_BONES};
constexpr ReadStages kCacheStages{BG_CACHE_HEADER, BG_CACHE_TRACKS, BG_CACHE_EXTRAS, BG_CACHE_BONES};

bool same_or_empty(const char* stored, const char* given) { return !stored[0] || std::strcmp(stored, given) == 0; }

}  // namespace

void AnimDef::request_background_load(const char* folder_, const char* name_) {
    if (bg_stage != BG_IDLE || state == STATE_LOADED) return;
    if (state == STATE_EMPTY) {
        // A released definition keeps its names and may be loaded again under
        // them; other names, or names too long to keep, are an error.
        if (std::strlen(name_) >= size_t(kNameChars) || std::strlen(folder_) >= size_t(kFolderChars) ||
            !same_or_empty(name, name_) || !same_or_empty(folder, folder_))
            error.fatal("Error loading Animation : %s%s", folder_, name_);
        store_names(folder_, name_);
    }
    bg_stage = BG_START;
}

void AnimDef::step_background_load() {
    switch (bg_stage) {
    case BG_START: {
        const AnimPaths paths(folder, name);
        if (anim_cache_is_current(paths)) {
            bg_cache = model_file_request(paths.cache, true);
            // Bone data are optional beside a current cache as beside the source.
            if (model_file_exists(paths.bones)) bg_bones = model_file_request(paths.bones, false);
            bg_stage = BG_CACHE_HEADER;
        } else {
            bg_source = model_file_request(paths.source, true);
            if (model_file_exists(paths.bones)) bg_bones = model_file_request(paths.bones, false);
            bg_stage = BG_SOURCE_HEADER;
        }
        return;
    }
    case BG_SOURCE_HEADER:
    case BG_SOURCE_TRACKS:
    case BG_SOURCE_EXTRAS: background_read_stage(true); return;
    case BG_SOURCE_BONES:
    case BG_CACHE_BONES: background_bone_stage(); return;
    case BG_CONVERT: background_convert_stage(); return;
    case BG_SOURCE_END:
        if constexpr (reduce_animation_keys) reduce_keys();
        if constexpr (write_animation_cache) write_cache_file(folder, name);
        end_background_load();
        return;
    case BG_CACHE_HEADER:
    case BG_CACHE_TRACKS:
    case BG_CACHE_EXTRAS: background_read_stage(false); return;
    default: return;
    }
}

void AnimDef::background_read_stage(bool source_form) {
    AsyncFile* request = source_form ? bg_source : bg_cache;
    const ReadStages& stages = source_form ? kSourceStages : kCacheStages;
    if (!request->is_done()) return;
    if (!request_succeeded(request)) {
        end_background_load();
        return;
    }
    FileMem image;
    open_at(image, request, bg_position);
    bool loaded_now = false;
    try {
        MeshIn in{image};
        const MeshStepBudget budget;
        if (bg_stage == stages.header) {
            bg_track = 0;
            bg_track_open = 0;
            bg_stage = stages.tracks;
            if (source_form) {
                read_am2_header(in);
            } else if (!read_amt_header(in)) {
                // A refused cache still leaves the definition loaded, without tracks.
                loaded_now = true;
            }
        } else if (bg_stage == stages.tracks) {
            if (read_tracks_slice(in, source_form, &budget)) bg_stage = stages.extras;
        } else {
            read_extras(in);
            loaded_now = true;
        }
        bg_position = i32(image.tell());
    } catch (const FileDamaged&) {
        // What was read before the damage stays, as in the one-call load.
        log_damaged_file("Animation", image.name);
        loaded_now = true;
    }
    if (loaded_now) {
        build_name_index();
        state = STATE_LOADED;
        bg_stage = stages.bones;
    }
}

void AnimDef::background_bone_stage() {
    if (!bg_bones) {
        end_background_load();
        return;
    }
    if (!bg_bones->is_done()) return;
    if (!request_succeeded(bg_bones)) {
        end_background_load();
        return;
    }
    FileMem image;
    open_at(image, bg_bones, 0);
    const i32 read = attach_bone_image(&image);
    // The cache's keys are in their final form already.
    if (bg_stage == BG_CACHE_BONES || !read || !bones || !bones->nodes || keys_relative) {
        bg_stage = bg_stage == BG_CACHE_BONES ? BG_IDLE : BG_SOURCE_END;
        if (bg_stage == BG_IDLE) end_background_load();
        return;
    }
    bg_list = static_cast<i32*>(MEM_ALLOC(i32(sizeof(i32) * (bones->count > 0 ? bones->count : 1))));
    bg_list_count = 0;
    for (i32 i = 0; i < bones->count && i < track_count; i++)
        if (bones->parent(i) == BoneTree::kTop) list_bones_children_first(i);
    bg_list_index = 0;
    bg_key_cursor = 0;
    bg_parent_cursor = 1;
    bg_stage = BG_CONVERT;
}

void AnimDef::list_bones_children_first(i32 node) {
    for (i32 c = bones->last_child(node); c != BoneTree::kNone; c = bones->prev_sibling(c))
        list_bones_children_first(c);
    // A damaged tree naming a node twice never overruns the list.
    if (bg_list_count < bones->count) bg_list[bg_list_count++] = node;
}

void AnimDef::background_convert_stage() {
    const MeshStepBudget budget;
    for (; bg_list_index < bg_list_count; bg_list_index++, bg_key_cursor = 0, bg_parent_cursor = 1) {
        const i32 node = bg_list[bg_list_index];
        const i32 parent = bones->parent(node);
        if (parent < 0) continue;
        if (!convert_node_keys(node, parent, &bg_key_cursor, &bg_parent_cursor, &budget)) return;
    }
    keys_relative = 1;
    bg_stage = BG_SOURCE_END;
}

bool AnimDef::convert_node_keys(i32 child, i32 parent, i32* key, i32* cursor, const MeshStepBudget* budget) {
    // Bones past the tracks have no keys to convert or to convert against.
    if (child >= track_count || parent >= track_count) return true;
    const AnimTrack& p = tracks[parent];
    AnimTrack& c = tracks[child];
    if (p.count == 0) return true;
    c.drop_slerp();
    i32& j = *cursor;
    for (; *key < c.count; ++*key) {
        if (budget && *key > 0 && *key % kKeysPerClockCheck == 0 && budget->spent(kConvertSliceMs)) return false;
        AnimKey& k = c.keys[*key];
        AnimKey parent_pose;
        if (p.count < 2) {
            parent_pose = p.keys[0];
        } else {
            while (k.time > p.keys[j].time && j + 1 < p.count) j++;
            const AnimKey& a = p.keys[j - 1];
            const AnimKey& b = p.keys[j];
            const float span = b.time - a.time;
            const float f = span != 0 ? (k.time - a.time) / span : 0;
            parent_pose = f <= 0.001f ? a : f >= 0.999f ? b : AnimKey::interpolate(a, b, f);
        }
        D3DMATRIX child_m, parent_m, inverse, relative;
        k.to_matrix(&child_m);
        parent_pose.to_matrix(&parent_m);
        matrix_inverse(&inverse, &parent_m);
        matrix_multiply(&relative, &child_m, &inverse);
        k.set_from_matrix(k.time, &relative);
    }
    return true;
}

void AnimDef::end_background_load() {
    // Whatever the keys are now, final or cut short, the slerp follows them.
    prepare_slerp();
    if (bg_list) MEM_DEL(bg_list);
    bg_list = nullptr;
    bg_list_count = bg_list_index = 0;
    drop_request(bg_source);
    drop_request(bg_cache);
    drop_request(bg_bones);
    bg_position = 0;
    bg_stage = BG_IDLE;
}

void AnimDef::cancel_background_load() {
    if (bg_stage == BG_IDLE) return;
    note_anim_names_change();
    // Whatever the load built goes: the definition is empty again.
    if (bones) {
        bones->deinit();
        MEM_DEL(bones);
        bones = nullptr;
    }
    free_material_tracks();
    free_tracks(false);
    if (name_index) MEM_DEL(name_index);
    name_index = nullptr;
    if (anims) MEM_DEL(anims);
    anims = nullptr;
    track_count = anim_count = 0;
    keys_relative = 0;
    state = STATE_EMPTY;
    end_background_load();
}
