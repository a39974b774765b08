#include "game/res/animation_res.h"

#include <cstring>

#include "engine/app/sys.h"
#include "engine/base/data_base.h"
#include "engine/base/error.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/res/head_body_res.h"
#include "game/res/table_reader.h"

namespace {

i16 set_kind(const char* text) {
    if (equal_ignoring_case(text, "GENERAL")) return ANIM_SET_GENERAL;
    if (equal_ignoring_case(text, "ITEM")) return ANIM_SET_ITEM;
    if (equal_ignoring_case(text, "UNIT")) return ANIM_SET_UNIT;
    return ANIM_SET_OTHER;
}

bool yes(char c) { return c == 'Y' || c == 'y'; }

}  // namespace

void AnimationRes::init() {
    deinit();
    load();
    loaded = 1;
}

void AnimationRes::deinit() {
    if (!loaded) return;
    for (i32 i = 0; i < count; ++i) {
        AnimationInfo& r = records[i];
        for (i32 k = 1; k <= ANIM_FILE_COUNT; ++k)
            if (r.file_names[k]) MEM_DEL(r.file_names[k]);
        // The record's set is released (AnimDef::release) and freed here
        // once animation definitions exist.
        if (r.use_stamps) MEM_DEL(r.use_stamps);
    }
    if (records) MEM_DEL(records);
    records = nullptr;
    count = 0;
    loaded = 0;
}

void AnimationRes::load() {
    DataBase* db = game_set.open_db("ANIMATE");
    const i32 n = db->record_count();
    if (n > 0 && db->record_size() < kSourceSize) {
        error.fatal("Table ANIMATE is damaged: its records hold %d bytes, %d expected", db->record_size(), kSourceSize);
        return;
    }
    count = n > 0 ? n : 0;
    records = count ? static_cast<AnimationInfo*>(MEM_ALLOC_ZERO(size_t(count) * sizeof(AnimationInfo))) : nullptr;
    const bool custom = ModelHeadBodyRes::exists();
    i32 kept = 0;
    for (i32 i = 1; i <= n; ++i) {
        const char* src = db->read(i);
        // Custom-appearance animations exist only beside the user's file.
        if (yes(src[kCustomAt]) && !custom) {
            --count;
            continue;
        }
        AnimationInfo& r = records[kept++];
        r.number = i16(kept);
        char kind[kKindWidth + 1];
        misc.copy_field(kind, src + kKindAt, kKindWidth);
        misc.ltrim(kind);
        r.kind = set_kind(kind);
        misc.copy_field(r.name, src + kNameAt, ANIM_NAME_LEN);
        misc.ltrim(r.name);
        r.keep_loaded = yes(src[kKeepAt]) ? 1 : 0;
        for (i32 k = 1; k <= ANIM_FILE_COUNT; ++k) {
            char file[ANIM_NAME_LEN + 1];
            misc.copy_field(file, src + kFilesAt + (k - 1) * ANIM_NAME_LEN, ANIM_NAME_LEN);
            misc.ltrim(file);
            if (!file[0]) continue;
            ++r.name_count;
            file[ANIM_FILE_NAME_LEN] = 0;
            r.file_names[k] = static_cast<char*>(MEM_ALLOC(ANIM_NAME_LEN));
            std::strcpy(r.file_names[k], file);
        }
    }
    db->close();
}

AnimDef* AnimationRes::operator()(i32 n) {
    if (n < 1 || n > count) {
        error.fatal("AnimationRes::operator()");
        return nullptr;
    }
    AnimationInfo& r = records[n - 1];
    if (!r.set) r.load_set(0);
    // A set that lacks some of its further files (the record's part count
    // differs from name_count) loads them here
    // once animation definitions exist.
    return r.set;
}

i32 AnimationRes::find_record(const char* name) const {
    if (!name) return 0;
    for (i32 i = 0; i < count; ++i) {
        const AnimationInfo& r = records[i];
        if (equal_ignoring_case(r.name, name)) return i + 1;
        for (i32 k = 1; k <= r.name_count; ++k)
            if (r.file_names[k] && equal_ignoring_case(r.file_names[k], name)) return i + 1;
    }
    return 0;
}

AnimDef* AnimationRes::find(const char* name, i16* record, i16* index, u8 load) {
    if (!name) return nullptr;
    // Loaded sets are searched by the file names their definitions carry,
    // and a named file not loaded yet is loaded when `load` asks, here
    // once animation definitions exist. Until then no set is ever loaded.
    (void)record;
    (void)index;
    (void)load;
    return nullptr;
}

void AnimationInfo::load_set(i16 k) {
    // The zero-filled AnimDef is created, given id_kind and id_number, and
    // reads "ANIM\" + name with its further files (AnimDef::load and
    // AnimDef::add_part) here once animation definitions exist.
    (void)k;
    if (!use_stamps) use_stamps = static_cast<u32*>(MEM_ALLOC_ZERO(size_t(name_count + 1) * sizeof(u32)));
}

AnimDef* AnimationInfo::get_set(i16 k) {
    // Part k of the set (AnimDef::get_part) here once animation definitions exist.
    return k == 0 ? set : nullptr;
}

void AnimationInfo::stamp_use(i16 k) {
    if (use_stamps && k >= 0 && k <= name_count) use_stamps[k] = sys.last_tick_time;
}

void AnimationInfo::release_set(i16 k) {
    if (use_stamps && k >= 0 && k <= name_count) use_stamps[k] = 0;
    // Unless k is 0 with the keep flag set (and the set is not "INTRO"), the
    // set's data is released when its state is 2 (AnimDef::release) here
    // once animation definitions exist.
}
