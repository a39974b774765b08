// Reading animation definitions: the ".AM2" source form, its ".AMT" cache
// (preferred while it is newer than the source and the bone data), the
// ".AM3" bone data beside either, and writing the cache. Every count read
// is bounded by the bytes left before anything is allocated; a cut or
// damaged file keeps what was read before the damage, logged with its name.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/base/error.h"
#include "engine/base/field_text.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/mem_file.h"
#include "engine/base/misc.h"
#include "engine/model/anim_def.h"
#include "engine/model/anim_paths.h"
#include "engine/model/bone_tree.h"
#include "engine/model/model_dir.h"
#include "engine/model/model_files.h"
#include "engine/scene/mesh_in.h"
#include "engine/scene/mesh_load_state.h"

namespace {

constexpr i32 kRecordBytes = 62;     // name, attribute, start, end
constexpr i32 kSourceKeyBytes = 52;  // time and twelve matrix floats
// Four value bytes, a 4-byte bone number, a 50-byte name and one flag byte. The struct in memory
// is padded to 60, so events are read and written field by field.
constexpr i32 kEventBytes = 59;
constexpr i32 kTagEnd = 0;
constexpr i32 kTagMaterials = 1;

// `out` needs room for 51 characters: the file's field is 50 bytes and may be full without a zero,
// so one is put after it.
void read_name(MeshIn& in, char* out) {
    in.bytes(out, AnimDef::kRecordName);
    out[AnimDef::kRecordName] = 0;
}

}  // namespace

void AnimDef::read_am2_header(MeshIn& in) {
    // Numbers that callers resolved from the old names go stale here, even if the rest of the
    // header turns out damaged.
    note_anim_names_change();
    // The smallest track is its 4-byte key count alone, so that size bounds the number of tracks.
    i32 tracks_in_file = in.count(4);
    i32 anims_in_file = in.count(kRecordBytes);
    in.bytes(header_extra, 8);
    // The count was bounded before the 8 extra bytes were taken. Checking again here means the
    // records are known to fit before the old array is dropped and a new one allocated.
    in.need(i64(anims_in_file) * kRecordBytes);
    // A header-only definition keeps its records and reads them again.
    if (!anims || anims_in_file != anim_count) {
        if (anims) MEM_DEL(anims);
        anims = anims_in_file > 0 ? static_cast<AnimRecord*>(MEM_ALLOC_ZERO(i32(anims_in_file * sizeof(AnimRecord))))
                                  : nullptr;
    }
    // track_count still holds the old count while the old tracks are freed; it must not be updated
    // before this. New tracks start zeroed, so grow begins from no keys.
    if (!tracks || tracks_in_file != track_count) {
        free_tracks(false);
        tracks = tracks_in_file > 0 ? static_cast<AnimTrack*>(MEM_ALLOC_ZERO(i32(tracks_in_file * sizeof(AnimTrack))))
                                    : nullptr;
    }
    track_count = tracks_in_file;
    anim_count = anims_in_file;
    // Only the fields present in the file are set, so a record reused from a header-only load
    // keeps its option.
    for (i32 i = 0; i < anim_count; i++) {
        AnimRecord& r = anims[i];
        read_name(in, r.name);
        r.attribute = in.long_value();
        r.start = in.real();
        r.end = in.real();
        // Marks records that came with a full source read; read_header_only clears the mark again,
        // and records allocated for a cache file start without it.
        r.source_keys = 1;
    }
}

// Reads the header in the order write_amt writes it. A header-only definition keeps its own
// records and only steps over those in the file; an empty one takes them from the file. False
// means the counts do not fit or there is nothing to take, and the arrays are then untouched.
bool AnimDef::read_amt_header(MeshIn& in) {
    note_anim_names_change();
    i32 tracks_in_file = in.count(4);
    in.long_value();
    i32 relative = in.long_value();
    // The count is a signed 16-bit value, so 32768 and up read as negative and are treated as
    // damage before any size is worked out from them.
    i32 anims_in_file = i16(in.word());
    if (anims_in_file < 0 || i64(anims_in_file) * kRecordBytes > in.remaining()) in.damaged();
    if (state == STATE_HEADER) {
        // The tracks are already allocated for the known counts, so a cache with other counts
        // cannot be read into them.
        if (tracks_in_file != track_count || anims_in_file != anim_count) return false;
        // With no animations the file has neither the 8 extra bytes nor records. With 3
        // animations, 8 + 3 * 62 = 194 bytes are skipped.
        if (anims_in_file != 0) in.skip(8 + i64(anims_in_file) * kRecordBytes);
    } else {
        if (anims_in_file == 0) return false;
        track_count = tracks_in_file;
        anim_count = anims_in_file;
        // Both arrays are assigned without freeing older ones, so this branch relies on the
        // definition holding none; load and load_from_images turn a loaded one away before it gets
        // here.
        tracks =
            track_count > 0 ? static_cast<AnimTrack*>(MEM_ALLOC_ZERO(i32(track_count * sizeof(AnimTrack)))) : nullptr;
        anims = static_cast<AnimRecord*>(MEM_ALLOC_ZERO(i32(anim_count * sizeof(AnimRecord))));
        in.bytes(header_extra, 8);
        for (i32 i = 0; i < anim_count; i++) {
            read_name(in, anims[i].name);
            anims[i].attribute = in.long_value();
            anims[i].start = in.real();
            anims[i].end = in.real();
        }
    }
    keys_relative = relative;
    // The short and the long that write_amt puts as zeros between the records and the tracks.
    in.skip(2 + 4);
    return true;
}

// Fills n keys from `first` on; the caller must have grown the track already. Cache keys are a
// plain copy of AnimKey, so its 32-byte layout is part of the file format, while source keys are
// converted one at a time from matrices.
void AnimDef::read_keys(MeshIn& in, AnimTrack& track, i32 first, i32 n, bool source_form) {
    if (!source_form) {
        in.bytes(&track.keys[first], i64(n) * i64(sizeof(AnimKey)));
        return;
    }
    for (i32 k = 0; k < n; k++) {
        float time = in.real();
        float v[12];
        in.bytes(v, sizeof(v));
        // Three columns of the model-space matrix; the fourth is (0, 0, 0, 1).
        D3DMATRIX m = {};
        // The file stores column after column, the matrix is indexed by row. For example v[7] is
        // column 1, row 3 and lands in m[3][1], the y translation.
        for (i32 col = 0; col < 3; col++)
            for (i32 row = 0; row < 4; row++) m.m[row][col] = v[col * 4 + row];
        m._44 = 1;
        track.keys[first + k].set_from_matrix(time, &m);
    }
}

// All progress is kept in the bg_ members, so a call that answered false is continued by calling
// again with a reader standing where the last one stopped. Before the first call bg_track and
// bg_track_open must be 0. Without a budget everything is read in one call.
bool AnimDef::read_tracks_slice(MeshIn& in, bool source_form, const MeshStepBudget* budget) {
    constexpr i32 kKeysPerCheck = 256;
    constexpr u32 kTrackSliceMs = 2;
    constexpr u32 kKeySliceMs = 3;
    for (; bg_track < track_count; bg_track++, bg_track_open = 0) {
        AnimTrack& track = tracks[bg_track];
        if (!bg_track_open) {
            // Stopping here leaves the track unopened, so the next call starts by reading its key
            // count.
            if (budget && budget->spent(kTrackSliceMs)) return false;
            bg_keys_total = in.count(source_form ? kSourceKeyBytes : i32(sizeof(AnimKey)));
            // grow returns the old count, so new keys go after those the track already has. It
            // must run once per track, which bg_track_open ensures when a slice ends inside the
            // track.
            bg_first_key = track.grow(bg_keys_total);
            bg_keys_read = 0;
            bg_track_open = 1;
        }
        while (bg_keys_read < bg_keys_total) {
            // Only source keys are split up, since each needs a matrix conversion; cache keys are
            // copied in one block. With a budget, 600 source keys are read as 256, 256 and 88,
            // with the clock looked at after the first two.
            const i32 n = budget && source_form ? std::min(kKeysPerCheck, bg_keys_total - bg_keys_read)
                                                : bg_keys_total - bg_keys_read;
            read_keys(in, track, bg_first_key + bg_keys_read, n, source_form);
            bg_keys_read += n;
            // The time is not checked after a track's last key: the loop then moves on, and the
            // check before the next track decides.
            if (bg_keys_read < bg_keys_total && budget && budget->spent(kKeySliceMs)) return false;
        }
    }
    return true;
}

void AnimDef::read_tracks(MeshIn& in, bool source_form) {
    bg_track = 0;
    bg_track_open = 0;
    read_tracks_slice(in, source_form, nullptr);
}

// Reads the tagged sections after the tracks. The end tag is optional, as running out of bytes
// also ends the loop. An unknown tag carries no length, so only its own 4 bytes are passed over
// and the next 4 are taken as a tag.
void AnimDef::read_extras(MeshIn& in) {
    while (in.remaining() >= 4) {
        i32 tag = in.long_value();
        if (tag == kTagEnd) return;
        if (tag != kTagMaterials) continue;
        // A file holds one such section; a second replaces the first.
        free_material_tracks();
        // Each material has at least a colour count and an alpha count, 8 bytes together.
        i32 m = in.count(8);
        material_track_count = m;
        for (i32 j = 0; j < m; j++) {
            i32 colours = in.count(16);
            if (colours > 0) {
                // The array is made at the first material that has colour keys and is zeroed, so
                // materials without any have count 0. It stays null when none has them, which
                // users must test for; the alpha tracks work the same way.
                if (!color_tracks) color_tracks = static_cast<ColorTrack*>(MEM_ALLOC_ZERO(i32(m * sizeof(ColorTrack))));
                color_tracks[j].count = colours;
                color_tracks[j].keys = static_cast<ColorKey*>(MEM_ALLOC(i32(colours * sizeof(ColorKey))));
                in.bytes(color_tracks[j].keys, i64(colours) * 16);
            }
            i32 alphas = in.count(8);
            if (alphas > 0) {
                if (!alpha_tracks) alpha_tracks = static_cast<AlphaTrack*>(MEM_ALLOC_ZERO(i32(m * sizeof(AlphaTrack))));
                alpha_tracks[j].count = alphas;
                alpha_tracks[j].keys = static_cast<AlphaKey*>(MEM_ALLOC(i32(alphas * sizeof(AlphaKey))));
                in.bytes(alpha_tracks[j].keys, i64(alphas) * 8);
            }
        }
        i32 e = in.count(kEventBytes);
        // Without events the list stays null instead of becoming an empty list.
        if (e >= 1) {
            events = static_cast<AnimEventList*>(MEM_ALLOC_ZERO(sizeof(AnimEventList)));
            events->events = static_cast<AnimEvent*>(MEM_ALLOC_ZERO(i32(e * sizeof(AnimEvent))));
            events->count = e;
            for (i32 i = 0; i < e; i++) {
                AnimEvent& ev = events->events[i];
                in.bytes(ev.value, 4);
                ev.bone = in.long_value();
                // The file's -1 for no bone is held as -999 in memory; write_amt turns it back.
                if (ev.bone == -1) ev.bone = -999;
                in.bytes(ev.name, sizeof(ev.name));
                in.bytes(&ev.flag, 1);
            }
        }
    }
}

i32 AnimDef::read_am2(FileMem& image) {
    try {
        MeshIn in{image};
        read_am2_header(in);
        read_tracks(in, true);
        read_extras(in);
        return 1;
    } catch (const FileDamaged&) {
        log_damaged_file("Animation", image.name);
        return 0;
    }
}

i32 AnimDef::read_amt(FileMem& image) {
    try {
        MeshIn in{image};
        // A refused header gives 0 without a log entry, unlike damage, which is logged below.
        if (!read_amt_header(in)) return 0;
        read_tracks(in, false);
        read_extras(in);
        return 1;
    } catch (const FileDamaged&) {
        log_damaged_file("Animation", image.name);
        return 0;
    }
}

void AnimDef::read_header_only(FileMem& image) {
    try {
        MeshIn in{image};
        // Always fresh records, without the source-keys mark.
        if (anims) MEM_DEL(anims);
        anims = nullptr;
        // The count is cleared with the array, so damage found before new records are allocated
        // does not leave a count without records.
        anim_count = 0;
        read_am2_header(in);
        for (i32 i = 0; i < anim_count; i++) anims[i].source_keys = 0;
    } catch (const FileDamaged&) {
        log_damaged_file("Animation", image.name);
    }
}

// Must stay in step with read_amt_header, read_keys and read_extras, which read this layout back.
// `ok` stops all further writing after the first failure.
i32 AnimDef::write_amt(File& file) const {
    if (state != STATE_LOADED) return 0;
    bool ok = file.write_long(track_count) && file.write_long(0) && file.write_long(keys_relative) &&
              file.write_short(i16(anim_count));
    if (anim_count != 0) {
        ok = ok && file.write(header_extra, 8);
        for (i32 i = 0; i < anim_count && ok; i++) {
            char record_name[kRecordName] = {};
            put_field_text(record_name, kRecordName, anims[i].name);
            ok = file.write(record_name, kRecordName) && file.write_long(anims[i].attribute) &&
                 file.write(&anims[i].start, 4) && file.write(&anims[i].end, 4);
        }
    }
    // Six filler bytes, which read_amt_header skips.
    ok = ok && file.write_short(0) && file.write_long(0);
    for (i32 i = 0; i < track_count && ok; i++)
        ok = file.write_long(tracks[i].count) &&
             (tracks[i].count == 0 || file.write(tracks[i].keys, i32(tracks[i].count * sizeof(AnimKey))));
    // Materials and events share one section, so it is also written for events alone, then with a
    // material count of 0.
    if (material_track_count > 0 || events) {
        ok = ok && file.write_long(kTagMaterials) && file.write_long(material_track_count);
        for (i32 j = 0; j < material_track_count && ok; j++) {
            const ColorTrack* c = color_tracks ? &color_tracks[j] : nullptr;
            const AlphaTrack* a = alpha_tracks ? &alpha_tracks[j] : nullptr;
            i32 nc = c ? c->count : 0, na = a ? a->count : 0;
            ok = file.write_long(nc) && (nc == 0 || file.write(c->keys, nc * 16)) && file.write_long(na) &&
                 (na == 0 || file.write(a->keys, na * 8));
        }
        i32 e = events ? events->count : 0;
        ok = ok && file.write_long(e);
        for (i32 i = 0; i < e && ok; i++) {
            const AnimEvent& ev = events->events[i];
            ok = file.write(ev.value, 4) && file.write_long(ev.bone == -999 ? -1 : ev.bone) &&
                 file.write(ev.name, sizeof(ev.name)) && file.write(&ev.flag, 1);
        }
    }
    ok = ok && file.write_long(kTagEnd);
    return ok ? 1 : 0;
}

// The new tree replaces the old one whatever its read answers; the result tells finish_load_from
// whether a source file's keys can be made relative to their parents.
i32 AnimDef::attach_bone_image(FileMem* image) {
    if (!image) return 0;
    BoneTree* tree = static_cast<BoneTree*>(MEM_ALLOC_ZERO(sizeof(BoneTree)));
    tree->reset();
    i32 result = tree->read(*image);
    if (bones) {
        bones->deinit();
        MEM_DEL(bones);
    }
    bones = tree;
    return result;
}

i32 AnimDef::attach_bone_data(const char* folder_, const char* name_) {
    AnimPaths paths(folder_, name_);
    FileMem image;
    // Without a bone file the current bones stay as they are and 0 is returned, so source keys are
    // left in model space.
    if (!model_file_open(image, paths.bones, false)) return 0;
    return attach_bone_image(&image);
}

// Ends a full load from either form. The result of the read is not looked at: a damaged file still
// becomes a loaded definition with what could be read.
void AnimDef::finish_load_from(FileMem* source, bool cache, FileMem* bone_image, bool bones_from_image,
                               const char* folder_, const char* name_) {
    if (cache) {
        // The cache says itself whether its keys are relative (keys_relative), so they are not
        // converted here as source keys are.
        read_amt(*source);
        build_name_index();
        state = STATE_LOADED;
        if (bones_from_image)
            attach_bone_image(bone_image);
        else
            attach_bone_data(folder_, name_);
        prepare_slerp();
        return;
    }
    read_am2(*source);
    build_name_index();
    // Has to come before write_cache_file, since write_amt writes nothing unless the state is
    // loaded.
    state = STATE_LOADED;
    i32 found = bones_from_image ? attach_bone_image(bone_image) : attach_bone_data(folder_, name_);
    // The order matters: keys are made relative, then reduced, then written, so a cache holds the
    // finished keys. The slerp terms come last because they are worked out from neighbouring keys
    // and any later change would make them wrong.
    if (found) make_keys_relative();
    if constexpr (reduce_animation_keys) reduce_keys();
    if constexpr (write_animation_cache) write_cache_file(folder_, name_);
    prepare_slerp();
}

void AnimDef::write_cache_file(const char* folder_, const char* name_) const {
    // The error is dropped because a cache is optional; whether the file can be created below
    // decides if one is written.
    std::error_code ignored;
    std::filesystem::create_directory("ANIM_TMP", ignored);
    AnimPaths paths(folder_, name_);
    File out;
    if (out.create(paths.cache, false, false)) {
        write_amt(out);
        out.close();
    }
}

bool anim_cache_is_current(const AnimPaths& paths) {
    if (!AnimDef::use_animation_cache) return false;
    // A pack that holds the cache record holds it current: packed files have
    // no times to compare.
    ResLX* pack = nullptr;
    i32 record = 0;
    if (model_dir.locate(paths.cache, &pack, &record)) return true;
    // A loose cache must be strictly newer than both files it was made from.
    return misc.file_exists(paths.cache) && misc.compare_file_time(paths.cache, paths.source) > 0 &&
           misc.compare_file_time(paths.cache, paths.bones) > 0;
}

void AnimDef::load(const char* folder_, const char* name_, bool header_only) {
    // A background load is driven to its end first, so that a definition it
    // has marked loaded is never used before its keys are converted.
    finish_stepwise_load(*this, &AnimDef::step_background_load);
    // A header-only definition asked for in full goes on from here and reuses its records where
    // the counts match.
    if (state == STATE_LOADED || (state == STATE_HEADER && header_only)) return;
    AnimPaths paths(folder_, name_);
    // The source has to exist even when the cache is what gets read.
    if (!model_file_exists(paths.source)) error.fatal("Error loading Animation : %1s", paths.source);
    store_names(folder_, name_);
    if (header_only) {
        FileMem image;
        model_file_open(image, paths.source, true);
        read_header_only(image);
        build_name_index();
        state = STATE_HEADER;
        return;
    }
    const bool cache = anim_cache_is_current(paths);
    FileMem image;
    model_file_open(image, cache ? paths.cache : paths.source, true);
    finish_load_from(&image, cache, nullptr, false, folder_, name_);
}

void AnimDef::load_from_images(FileMem* source, FileMem* bone_image, const char* folder_, const char* name_,
                               bool header_only) {
    // A null source leaves the definition unchanged, without an error.
    if (state == STATE_LOADED || (state == STATE_HEADER && header_only) || !source) return;
    store_names(folder_, name_);
    if (header_only) {
        read_header_only(*source);
        build_name_index();
        state = STATE_HEADER;
        return;
    }
    // The images carry the names of the files they came from: the cache
    // beside them is compared with those.
    AnimPaths paths(folder_, name_);
    bool cache = use_animation_cache && misc.file_exists(paths.cache) &&
                 misc.compare_file_time(paths.cache, source->name) > 0 &&
                 (!bone_image || misc.compare_file_time(paths.cache, bone_image->name) > 0);
    if (cache) {
        FileMem cached;
        model_file_open(cached, paths.cache, true);
        // Bones come only from the image here: a null bone image means the definition gets none,
        // and the bone file on disk is not tried.
        finish_load_from(&cached, true, bone_image, true, folder_, name_);
        return;
    }
    finish_load_from(source, false, bone_image, true, folder_, name_);
}
