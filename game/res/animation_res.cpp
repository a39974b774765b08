/*
 * Reads the ANIMATE table into records that at first hold only names, and loads a record's
 * animation files into one AnimDef when they are asked for. operator() hands out a set with its
 * further files loaded, while find looks a file up by name and may load just the main file and the
 * matching one. Both go through load_set, which creates the set and its use stamps. Records are
 * numbered from 1, and the sets belong to them until deinit.
 */
#include "game/res/animation_res.h"

#include <cstring>

#include "engine/app/sys.h"
#include "engine/base/data_base.h"
#include "engine/base/error.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/model/anim_def.h"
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

constexpr const char* kAnimFolder = "ANIM\\";

// The index of the last part of the set read from that file, 0 when none.
i32 last_part_named(const AnimDef* set, const char* name) {
    // Counts down, so of several parts with the same name the highest index wins.
    for (i32 k = set->part_count; k >= 1; --k)
        if (equal_ignoring_case(set->get_part(k)->name, name)) return k;
    return 0;
}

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
        if (r.set) {
            // What the set holds has to be released before the block of the set itself is freed.
            r.set->release(false);
            MEM_DEL(r.set);
        }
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
    // A wider record passes, since only the first kSourceSize bytes are used; an empty table is
    // not checked.
    if (n > 0 && db->record_size() < kSourceSize) {
        error.fatal("Table ANIMATE is damaged: its records hold %d bytes, %d expected", db->record_size(), kSourceSize);
        return;
    }
    count = n > 0 ? n : 0;
    records = count ? static_cast<AnimationInfo*>(MEM_ALLOC_ZERO(size_t(count) * sizeof(AnimationInfo))) : nullptr;
    const bool custom = ModelHeadBodyRes::exists();
    i32 kept = 0;
    // Runs to n and not to count, which shrinks with each skipped row. With 5 rows of which row 2
    // is skipped, rows 3 to 5 become records 2 to 4 and count ends at 4.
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
            // Cut to 19 characters so that the text and its NUL fit the 20-byte block allocated
            // next.
            file[ANIM_FILE_NAME_LEN] = 0;
            r.file_names[k] = static_cast<char*>(MEM_ALLOC(ANIM_NAME_LEN));
            std::strcpy(r.file_names[k], file);
        }
    }
    db->close();
}

// If a record has three further files and find has loaded only the second, the next call loads the
// third and then the first.
AnimDef* AnimationRes::operator()(i32 n) {
    if (n < 1 || n > count) {
        error.fatal("AnimationRes::operator()");
        return nullptr;
    }
    AnimationInfo& r = records[n - 1];
    if (!r.set) {
        r.load_set(0);
    } else if (r.name_count != r.set->part_count) {
        // Some further files were never loaded (only named ones were asked
        // for by find): load those the set lacks.
        for (i16 i = i16(r.name_count); i >= 1; --i)
            if (r.file_names[i] && !last_part_named(r.set, r.file_names[i])) r.load_set(i);
    }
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
    // Callers that want only the set pass no outputs.
    i16 unused_record, unused_index;
    if (!record) record = &unused_record;
    if (!index) index = &unused_index;
    for (i32 i = 0; i < count; ++i) {
        AnimationInfo& r = records[i];
        if (r.set) {
            for (i16 k = 0; k <= r.set->part_count; ++k) {
                const AnimDef* part = r.get_set(k);
                if (part && equal_ignoring_case(part->name, name)) {
                    *record = i16(i + 1);
                    *index = k;
                    return r.set;
                }
            }
        } else if (!load) {
            continue;
        } else if (equal_ignoring_case(r.name, name)) {
            // A match on the main name loads the whole record, further files included.
            r.load_set(0);
            *record = i16(i + 1);
            *index = 0;
            return r.set;
        }
        // Loaded parts were compared above, so from here a name can only match a further file the
        // set does not hold under that name.
        if (!load) continue;
        for (i16 j = 1; j <= r.name_count; ++j) {
            if (!r.file_names[j] || !equal_ignoring_case(r.file_names[j], name)) continue;
            r.load_set(j);
            // The part's index follows the order of loading and not column j, so it is looked up
            // by name; if no such part appeared, the search goes on.
            if (const i32 k = last_part_named(r.set, name)) {
                *record = i16(i + 1);
                *index = i16(k);
                return r.set;
            }
        }
    }
    return nullptr;
}

// With k = 0 every further file is added without a check for parts already there, so the callers
// here use it only on a record without a set.
void AnimationInfo::load_set(i16 k) {
    if (!set) {
        set = static_cast<AnimDef*>(MEM_ALLOC_ZERO(sizeof(AnimDef)));
        set->reset();
    }
    set->id_kind = u16(kind);
    set->id_number = u16(number);
    if (k == 0) {
        set->load(kAnimFolder, name, false);
        for (i32 i = 1; i <= ANIM_FILE_COUNT; ++i)
            if (file_names[i]) set->add_part(kAnimFolder, file_names[i], false);
    } else {
        if (set->state == AnimDef::STATE_EMPTY) set->load(kAnimFolder, name, false);
        if (k <= ANIM_FILE_COUNT && file_names[k]) set->add_part(kAnimFolder, file_names[k], false);
    }
    // Slot 0 belongs to the main file, slots 1 to name_count to the further ones.
    if (!use_stamps) use_stamps = static_cast<u32*>(MEM_ALLOC_ZERO(size_t(name_count + 1) * sizeof(u32)));
}

AnimDef* AnimationInfo::get_set(i16 k) {
    if (!set) return nullptr;
    return k == 0 ? set : set->get_part(k);
}

void AnimationInfo::stamp_use(i16 k) {
    if (use_stamps && k >= 0 && k <= name_count) use_stamps[k] = sys.last_tick_time;
}

// The stamp is cleared even for a main set that then stays loaded.
void AnimationInfo::release_set(i16 k) {
    if (use_stamps && k >= 0 && k <= name_count) use_stamps[k] = 0;
    // The main set of a record marked "keep" stays, but for the intro's.
    if (k == 0 && keep_loaded && !equal_ignoring_case(name, "INTRO")) return;
    AnimDef* target = get_set(k);
    // A target in another state is left alone. The set pointer stays in the record either way, as
    // its block is freed only in deinit.
    if (target && target->state == AnimDef::STATE_LOADED) target->release(false);
}
