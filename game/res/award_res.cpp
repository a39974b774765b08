/*
 * Loads the award names and keeps the list of awards won. The list holds pointers to separately
 * allocated entries that it owns, each tied to its award by number, so lookups by code go through
 * award_res.
 */
#include "game/res/award_res.h"

#include <cstddef>
#include <cstring>

#include "engine/base/mem.h"
#include "game/res/table_hooks.h"

namespace {

constexpr i32 kCodeWidth = 64, kNameAt = 64, kNameWidth = 128, kSourceSize = 192;

void read_award(void* record, const char* src, i32 n) {
    AwardInfo& a = *static_cast<AwardInfo*>(record);
    a.number = i16(n);
    TableReader::text_field(a.code, src, 0, kCodeWidth);
    TableReader::shown_text_field(a.name, src, kNameAt, kNameWidth);
}

}  // namespace

void AwardRes::init() {
    // A table that gave no records is read again on the next call.
    if (count > 0) return;
    load_records("AWARD", kSourceSize, read_award);
    loaded = 1;
}

i32 AwardRes::find(const char* code) const { return find_text(code, offsetof(AwardInfo, code), false); }

AwardArray::AwardArray() { list.init(sizeof(AwardEntry*), kGrowStep, 0); }

AwardEntry* AwardArray::get(i32 n) const {
    void* slot = n >= 1 ? list.get(n) : nullptr;
    return slot ? *static_cast<AwardEntry**>(slot) : nullptr;
}

i32 AwardArray::add(i16 award) {
    auto* e = static_cast<AwardEntry*>(MEM_ALLOC_ZERO(sizeof(AwardEntry)));
    e->award = award;
    e->day = played_game_day();
    e->index = i16(list.append(&e));
    return e->index;
}

// An unknown code still adds an entry, with award 0, which find then passes over.
i32 AwardArray::add_by_code(const char* code) { return add(i16(award_res.find(code))); }

i32 AwardArray::find(const char* code) const {
    if (!code) return 0;
    for (i32 n = list.count; n >= 1; --n) {
        const AwardEntry* e = get(n);
        // The range is tested first because get is dereferenced at once; letter case counts in the
        // comparison.
        if (e->award >= 1 && e->award <= award_res.count && std::strcmp(award_res.get(e->award)->code, code) == 0)
            return n;
    }
    return 0;
}

void AwardArray::remove(i32 index) {
    AwardEntry* e = get(index);
    if (!e) return;
    MEM_DEL(e);
    list.remove(index);
}

void AwardArray::clear() {
    // Goes from the end so that removals do not move entries still to be freed.
    for (i32 n = list.count; n >= 1; --n) remove(n);
    list.clear(true);
}
