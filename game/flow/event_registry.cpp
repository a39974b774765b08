/*
 * Keeps a sorted list of event records, each found by its message number or its unit number.
 * Records come from a spare store and go back to it when removed, while the list holds only
 * pointers to them. Every addition sorts the list again by city, firm, message and unit, so an
 * index is good only until the next addition or removal.
 */
#include "game/state/event_registry.h"

#include "engine/base/mem.h"
#include "game/business/firm.h"
#include "game/city/occupier_array.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"

i16 EventRecord::firm_id() const {
    // A record holds only the message and the unit: the firm is the unit's.
    const Unit* unit = unit_array.get(unit_id);
    const Firm* firm = unit ? unit->get_firm() : nullptr;
    return firm ? firm->id : 0;
}

// Found by way of the unit's firm, so a record without a firm has city 0 and sorts ahead of those
// in numbered cities.
i16 EventRecord::city_id() const {
    const Firm* firm = occupier_array.get_firm(firm_id());
    return firm ? firm->city : 0;
}

void EventRegistry::init() {
    if (active) return;
    if (!records.elem_size) records.init(sizeof(EventRecord*), kGrowStep, 0);
    active = 1;
}

void EventRegistry::deinit() {
    if (!active) return;
    // Records still listed belong to the registry and must be freed before the array that points
    // to them is released.
    for (i32 i = records.count; i >= 1; --i) MEM_DEL(*static_cast<EventRecord**>(records.get(i)));
    records.release();
    spare.release();
    active = 0;
}

EventRecord* EventRegistry::add(i16 id, i32 type) {
    if (!records.elem_size) records.init(sizeof(EventRecord*), kGrowStep, 0);
    auto* record = static_cast<EventRecord*>(spare.take());
    if (type == EVENT_TYPE_MESSAGE)
        record->message_id = id;
    else
        record->unit_id = id;
    records.append(&record);
    sort();
    return record;
}

// A number of 0 means unset and never matches; otherwise records lacking that number would be
// found.
i32 EventRegistry::find(i16 id, i32 type) const {
    if (id == 0) return 0;
    for (i32 i = records.count; i >= 1; --i) {
        const EventRecord* r = get(i);
        if ((type == EVENT_TYPE_MESSAGE ? r->message_id : r->unit_id) == id) return i;
    }
    return 0;
}

void EventRegistry::remove(i16 id, i32 type) {
    if (i32 index = find(id, type)) delete_at(index);
}

void EventRegistry::delete_at(i32 index) {
    EventRecord* record = get(index);
    if (!record) return;
    // The pointer is fetched and kept before its list entry goes, or the record would be lost.
    spare.keep(record);
    records.remove(index);
}

EventRecord* EventRegistry::get(i32 index) const {
    if (index < 1 || index > records.count) return nullptr;
    return *static_cast<EventRecord**>(records.get(index));
}

void EventRegistry::sort() {
    if (records.count < 2) return;
    // Additions are rare and the registry small: an insertion sort in place,
    // stable as the order must be, and without room of its own.
    const auto before = [](const EventRecord* a, const EventRecord* b) {
        // City and firm are looked up afresh through the unit at each comparison, so the order
        // reflects where units are at the time of sorting.
        if (a->city_id() != b->city_id()) return a->city_id() < b->city_id();
        if (a->firm_id() != b->firm_id()) return a->firm_id() < b->firm_id();
        if (a->message_id != b->message_id) return a->message_id < b->message_id;
        return a->unit_id < b->unit_id;
    };
    const auto slot = [this](i32 index) { return static_cast<EventRecord**>(records.get(index)); };
    for (i32 i = 2; i <= records.count; ++i) {
        EventRecord* record = *slot(i);
        i32 j = i - 1;
        for (; j >= 1 && before(record, *slot(j)); --j) *slot(j + 1) = *slot(j);
        *slot(j + 1) = record;
    }
}
