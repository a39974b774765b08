// The tips: reading the TIPS and TIPSTYPE tables, and handing out one tip
// per interval into the list the tips browser reads.
#include "game/tutorial/tips.h"

#include <cstring>

#include "engine/base/data_base.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/flow/game.h"
#include "game/res/game_play.h"
#include "game/state/panel_hooks.h"
#include "game/res/table_reader.h"
#include "game/tutorial/tutorial.h"

namespace {

// TIPSTYPE: code 8, name 64. TIPS: type code 8, minimum stage 2, text 200.
constexpr i32 kTypeCodeWidth = 8, kTypeNameAt = 8, kTypeNameWidth = 64, kTypeSourceSize = 72;
// The type code fills bytes 0 to 7, the stage 8 and 9, the text 10 to 209, which makes the 210
// bytes of a row.
constexpr i32 kTipTypeWidth = 8, kTipStageAt = 8, kTipStageWidth = 2, kTipTextAt = 10, kTipTextWidth = 200;
constexpr i32 kTipSourceSize = 210;

// The list's elements are themselves pointers, so what it returns is the address of a slot and
// needs one more dereference. A slot outside 1 to `count` gives null.
TipRecord* record_at(const DynArrayB& list, i32 slot) {
    void* p = slot >= 1 && slot <= list.count ? list.get(slot) : nullptr;
    return p ? *static_cast<TipRecord**>(p) : nullptr;
}

}  // namespace

// TIPSTYPE has to be read first, because each tip's type code is turned into a row number by
// searching the types already in memory.
void TipsRes::init() {
    if (loaded) return;
    DataBase* db = TableReader::open_table("TIPSTYPE", kTypeSourceSize);
    type_count = i16(db->record_count());
    types = static_cast<TipType*>(TableReader::alloc_records("TIPSTYPE", type_count, sizeof(TipType)));
    for (i32 i = 1; i <= type_count; ++i) {
        const char* src = db->read(i);
        TipType& t = types[i - 1];
        t.index = i16(i);
        TableReader::text_field(t.code, src, 0, kTypeCodeWidth);
        TableReader::shown_text_field(t.name, src, kTypeNameAt, kTypeNameWidth);
    }
    db = TableReader::open_table("TIPS", kTipSourceSize);
    tip_count = i16(db->record_count());
    tips = static_cast<Tip*>(TableReader::alloc_records("TIPS", tip_count, sizeof(Tip)));
    for (i32 i = 1; i <= tip_count; ++i) {
        const char* src = db->read(i);
        Tip& t = tips[i - 1];
        t.index = i16(i);
        char code[kTipTypeWidth + 1];
        TableReader::text_field(code, src, 0, kTipTypeWidth);
        // A code that matches no type gives 0, which `next_tip` treats as neither campaign-only
        // nor outside-campaign, so such a tip can come in both.
        t.type = i16(find_type(code));
        t.min_stage = i16(TableReader::int_field(src, kTipStageAt, kTipStageWidth));
        TableReader::shown_text_field(t.text, src, kTipTextAt, kTipTextWidth);
    }
    loaded = 1;
}

// Resetting the counts makes the getters return null, and resetting `loaded` lets `init` read the
// tables again.
void TipsRes::deinit() {
    if (!loaded) return;
    if (types) MEM_DEL(types);
    if (tips) MEM_DEL(tips);
    types = nullptr;
    tips = nullptr;
    tip_count = type_count = 0;
    loaded = 0;
}

i32 TipsRes::find_type(const char* code) const {
    for (i32 i = 1; i <= type_count; ++i)
        if (std::strcmp(types[i - 1].code, code) == 0) return i;
    return 0;
}

TipsArray::TipsArray() { list.init(sizeof(TipRecord*), kGrowStep, 0, 0); }

void TipsArray::init() {
    // Stays 0 when the section or key is missing; `process` then passes its time check whenever
    // the clock has moved on.
    interval_ms = 0;
    if (GamePlaySection* section = game_play_res.find_section("TIPS"))
        if (GamePlayKey* key = game_play_res.find_key(section, "TIPRANGE"))
            interval_ms = u32(misc.field_to_int(key->value, i32(std::strlen(key->value))));
    last_ms = 0;
    // Room the first tip would otherwise make; `clear` keeps that much.
    if (list.capacity < list.grow_step) list.set_capacity(list.grow_step);
    // Uses the tip count, so the tables must be loaded before this runs.
    spare.reserve(tips_res.tip_count);
}

TipRecord* TipsArray::get(i32 slot) const { return record_at(list, slot); }

void TipsArray::clear() {
    // The list holds only pointers, so the records go to the pool before the slots are dropped.
    for (i32 slot = list.count; slot >= 1; --slot) spare.keep(get(slot));
    list.clear(true);
}

i32 TipsArray::add(i32 tip) {
    auto* r = static_cast<TipRecord*>(spare.take());
    r->tip = i16(tip);
    r->read = 0;
    r->time = misc.get_time_ms();
    // The slot is known only after the list has taken the pointer, so the id is filled in last.
    r->id = i16(list.add(&r));
    return r->id;
}

// On a mismatch the slot is nulled and removed again, and the record stays with the caller.
bool TipsArray::add_loaded(TipRecord* record, i32 slot) {
    const i32 got = list.add(&record);
    if (got == slot) return true;
    *static_cast<TipRecord**>(list.get(got)) = nullptr;
    list.remove(got);
    return false;
}

void TipsArray::resume_after_load() {
    last_ms = 0;
    for (i32 slot = list.count; slot >= 1; --slot)
        if (const TipRecord* r = get(slot); r && r->time > last_ms) last_ms = r->time;
}

i32 TipsArray::find_tip(i32 tip) const {
    for (i32 slot = list.count; slot >= 1; --slot) {
        const TipRecord* r = get(slot);
        if (r && r->tip == tip) return slot;
    }
    return 0;
}

i32 TipsArray::newest_unread() const {
    i32 best = 0;
    u32 best_time = 0;
    for (i32 slot = list.count; slot >= 1; --slot) {
        const TipRecord* r = get(slot);
        // The strict comparison keeps the first found on a tie: with slots 2 and 3 both at 4000,
        // the downward walk returns 3.
        if (r && !r->read && r->time > best_time) {
            best = slot;
            best_time = r->time;
        }
    }
    return best;
}

// Scans from row 1 on every call, so a tip passed over at stage 3 for a minimum of 5 is found once
// stage 5 is reached.
i32 TipsArray::next_tip() const {
    const i32 stage = game.scenario_number;
    for (i32 i = 1; i <= tips_res.tip_count; ++i) {
        const Tip& t = tips_res.tips[i - 1];
        if (find_tip(i) || !t.text[0]) continue;
        if (stage == 0 && t.type == TipsRes::kCampaignOnlyType) continue;
        if (stage != 0 && (t.type == TipsRes::kOutsideCampaignType || t.min_stage > stage)) continue;
        return i;
    }
    return 0;
}

void TipsArray::process() {
    // Play starts once a world is ready and the front end has gone.
    if (!game.world_ready || panels().front_end_shown(true) || tutorial.lesson != 0) return;
    const u32 now = misc.get_time_ms();
    // With a last check at 10000 and an interval of 5000, 15000 still returns and 15001 goes on.
    if (now <= last_ms + interval_ms) return;
    // Moved even when no tip fits, so the table is scanned again only after another interval.
    last_ms = now;
    if (const i32 tip = next_tip()) add(tip);
}
