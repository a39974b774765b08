/*
 * Stores each campaign variable in its own allocated block and keeps the block's pointer in a slot
 * of a 1-based list. Name lookups use find to get an index and get to reach the entry. A missing
 * name gives 0, which get turns into null, so changing or removing it does nothing.
 */
#include "game/res/campaign_vars.h"

#include <cstdio>
#include <cstring>

#include "engine/base/mem.h"
#include "game/res/table_reader.h"

CampaignVarList::CampaignVarList() { list.init(sizeof(CampaignVar*), kGrowStep, 0, 0); }

CampaignVar* CampaignVarList::get(i32 index) const {
    if (index < 1 || index > list.count) return nullptr;
    void* slot = list.get(index);
    return slot ? *static_cast<CampaignVar**>(slot) : nullptr;
}

i32 CampaignVarList::add(const char* name) {
    auto* v = static_cast<CampaignVar*>(MEM_ALLOC_ZERO(sizeof(CampaignVar)));
    std::snprintf(v->name, sizeof v->name, "%s", name ? name : "");
    return list.add(&v);
}

i32 CampaignVarList::set(const char* name, u8 type, const char* value) {
    const i32 index = add(name);
    CampaignVar* v = get(index);
    v->type = type;
    std::snprintf(v->value, sizeof v->value, "%s", value ? value : "");
    return index;
}

i32 CampaignVarList::find(const char* name) const {
    if (!name) return 0;
    // Going down from the last slot lets the highest match win when a name has several entries.
    for (i32 i = list.count; i >= 1; --i) {
        const CampaignVar* v = get(i);
        if (v && equal_ignoring_case(v->name, name)) return i;
    }
    return 0;
}

// Only the text changes: the type argument is ignored and the entry keeps its stored type.
void CampaignVarList::set_value(const char* name, u8, const char* value) {
    if (CampaignVar* v = get(find(name))) std::snprintf(v->value, sizeof v->value, "%s", value ? value : "");
}

const char* CampaignVarList::get_value(const char* name, u8) const {
    const CampaignVar* v = get(find(name));
    return v ? v->value : nullptr;
}

void CampaignVarList::remove(i32 index) {
    CampaignVar* v = get(index);
    if (!v) return;
    MEM_DEL(v);
    list.remove(index);
}

void CampaignVarList::remove_by_name(const char* name) { remove(find(name)); }

void CampaignVarList::clear() {
    for (i32 i = list.count; i >= 1; --i) remove(i);
    list.clear(true);
}
