// The visitor record and the visitor array: single visitors, their groups,
// their home emitters and the month's reset of target firms.
#include "game/city/visitor.h"

#include <algorithm>
#include <cstring>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/city/walker_emitter.h"
#include "game/state/random_customer.h"
#include "game/res/table_reader.h"

namespace {

constexpr const char* kLocalClassNames[kLocalClassCount] = {
    "LOCAL_PREMIUM", "LOCAL_UPPER_PREMIUM", "LOCAL_UPPER", "LOCAL_UPPER_MIDDLE",
    "LOCAL_MIDDLE",  "LOCAL_LOWER_MIDDLE",  "LOCAL_LOWER"};
constexpr const char* kTouristClassNames[kTouristClassCount] = {"TOURIST_PREMIUM", "TOURIST_UPPER", "TOURIST_MIDDLE",
                                                                "TOURIST_LOWER"};

// Ages of the three age classes.
constexpr i32 kAdultAge = 16, kSeniorAge = 50;
constexpr i32 kAgeSpan = 100;

}  // namespace

Visitor* find_visitor(i32 id) { return visitor_array.get(id); }

void Visitor::clear() {
    std::memset(static_cast<VisitorRecord*>(this), 0, sizeof(VisitorRecord));
    group = nullptr;
}

void Visitor::init(i32 city) {
    city_id = i16(city);
    will_go = misc.random(100) <= visitor_array.tuning().will_go ? 1 : 0;
    is_follower = 0;
    in_group = 0;
    draw_age(33, 33, 0);
}

void Visitor::draw_age(i32 child_percent, i32 adult_percent, i32 gender_) {
    gender = u8(gender_ != 0 ? gender_ : (misc.random(2) == 0 ? GENDER_FEMALE : GENDER_MALE));
    const i32 e = misc.random(100) + 1;
    if (e <= child_percent)
        age = i16(misc.random(kAdultAge));
    else if (e > child_percent + adult_percent)
        age = i16(kSeniorAge + misc.random(kAgeSpan - kSeniorAge));
    else
        age = i16(kAdultAge + misc.random(kSeniorAge - kAdultAge));
}

i32 Visitor::age_class() const {
    if (age < kAdultAge) return AGE_CHILD;
    return age < kSeniorAge ? AGE_ADULT : AGE_SENIOR;
}

void Visitor::draw_customer_class() {
    const City* city = city_array.get_city(city_id);
    const CityRecord* rec = city ? city->record() : nullptr;
    if (!rec) return;
    const bool tourist = customer_kind == CUSTOMER_TOURIST;
    const i8* shares = tourist ? rec->values_e : rec->values_b;
    const i32 classes = tourist ? kTouristClassCount : kLocalClassCount;
    i32 r = misc.random(100);
    for (i32 c = 0; c < classes; ++c) {
        if (r < shares[c]) {
            customer_class = i8(c);
            return;
        }
        r -= shares[c];
    }
}

void Visitor::set_name(const char* text) {
    if (!text || std::strlen(text) > size_t(kMaxNameLen)) return;
    std::strcpy(name, text);
}

namespace {

// Starts above the 0 a new customer has seen, so that each looks once.
u32 script_changes = 1;

}  // namespace

u32 visitor_script_changes() { return script_changes; }

void Visitor::set_script_file(const char* text) {
    if (!text || std::strlen(text) > size_t(kMaxScriptLen)) return;
    std::strcpy(script_file, text);
    script_set = 1;
    ++script_changes;
}

i32 Visitor::members(Visitor** out) const {
    if (!group) {
        out[0] = const_cast<Visitor*>(this);
        return 1;
    }
    i32 n = 0;
    for (i32 k = 0; k < group->member_count && k < VisitorGroup::kMaxMembers; ++k)
        if (Visitor* v = find_visitor(group->members[k].visitor_id)) out[n++] = v;
    return n;
}

void Visitor::return_to_emitter(i32 emitter) {
    emitter_id = i16(emitter);
    if (WalkerEmitter* e = walker_emitter_array.get(emitter)) {
        // A visitor sent home twice (a member that went home alone, then
        // again with its group) still waits there once.
        const i32 self = i32(id);
        bool listed = false;
        for (i32 i = e->waiting.count; i >= 1 && !listed; --i)
            listed = *static_cast<const i32*>(e->waiting.get(i)) == self;
        if (!listed) e->waiting.append(&self);
    }
    if (in_group && !is_follower && group) {
        free_group();
        in_group = 0;
    }
    walker_id = 0;
}

void Visitor::release_encounter(bool keep_chef_join) {
    if (scripted || encounter_id == 0) return;
    if (keep_chef_join) {
        const Encounter* e = random_customer_system.get(encounter_id);
        if (e && e->kind == ENCOUNTER_CHEF_JOIN) return;
    }
    random_customer_system.release_encounter(encounter_id);
    encounter_id = 0;
    script_file[0] = 0;
}

void Visitor::free_group() {
    if (!is_follower && group) {
        // The leader owns the block its followers point to: they go on
        // alone rather than keep a pointer to freed memory.
        for (i32 k = 0; k < group->member_count && k < VisitorGroup::kMaxMembers; ++k) {
            Visitor* v = find_visitor(group->members[k].visitor_id);
            if (!v || v == this || v->group != group) continue;
            v->group = nullptr;
            v->in_group = 0;
            v->is_follower = 0;
        }
        visitor_array.free_group(group);
    }
    group = nullptr;
}

i32 customer_class_from_name(const char* text) {
    if (!text) return -1;
    for (i32 c = 0; c < kLocalClassCount; ++c)
        if (equal_ignoring_case(text, kLocalClassNames[c])) return c;
    for (i32 c = 0; c < kTouristClassCount; ++c)
        if (equal_ignoring_case(text, kTouristClassNames[c])) return c;
    return -1;
}

i32 customer_kind_from_name(const char* text) {
    if (!text) return -1;
    if (equal_ignoring_case(text, "LOCAL")) return CUSTOMER_LOCAL;
    if (equal_ignoring_case(text, "TOURIST")) return CUSTOMER_TOURIST;
    return -1;
}

// ---- the array ----------------------------------------------------------------

i32 VisitorArray::add(i32 city) {
    Visitor* v = spare_visitor_count > 0 ? spare_visitors[--spare_visitor_count]
                                         : static_cast<Visitor*>(MEM_ALLOC(i32(sizeof(Visitor))));
    v->clear();
    v->init(city);
    // A city's visitors reach tens of thousands: the array grows by half its
    // size, not by its step, so that they are not all copied again every
    // hundred.
    if (visitors.count >= visitors.capacity)
        visitors.set_capacity(visitors.capacity + std::max(kGrowStep, visitors.capacity / 2));
    const i32 id = visitors.add(&v);
    v->id = u32(id);
    return id;
}

void VisitorArray::remove(i32 id) {
    Visitor* v = get(id);
    if (!v) return;
    v->release();
    if (spare_visitor_count < kMaxSpares)
        spare_visitors[spare_visitor_count++] = v;
    else
        MEM_DEL(v);
    visitors.remove(id);
}

VisitorGroup* VisitorArray::new_group() {
    if (spare_group_count == 0) return static_cast<VisitorGroup*>(MEM_ALLOC_ZERO(i32(sizeof(VisitorGroup))));
    VisitorGroup* group = spare_groups[--spare_group_count];
    std::memset(static_cast<void*>(group), 0, sizeof(VisitorGroup));
    return group;
}

void VisitorArray::free_group(VisitorGroup* group) {
    if (!group) return;
    if (spare_group_count < kMaxSpares)
        spare_groups[spare_group_count++] = group;
    else
        MEM_DEL(group);
}

void VisitorArray::reserve_groups(i32 groups) {
    const i32 wanted = groups < kMaxSpares ? groups : kMaxSpares;
    while (spare_group_count < wanted)
        spare_groups[spare_group_count++] = static_cast<VisitorGroup*>(MEM_ALLOC_ZERO(i32(sizeof(VisitorGroup))));
}

void VisitorArray::stock_spare_visitors() {
    while (spare_visitor_count < kMaxSpares)
        spare_visitors[spare_visitor_count++] = static_cast<Visitor*>(MEM_ALLOC(i32(sizeof(Visitor))));
}

void VisitorArray::drop_spares() {
    while (spare_visitor_count > 0) MEM_DEL(spare_visitors[--spare_visitor_count]);
    while (spare_group_count > 0) MEM_DEL(spare_groups[--spare_group_count]);
}

// The whole array goes, so each record is let go without putting its id on
// the free list that the clear drops anyway. Its slot is emptied at once: a
// leader that goes later looks its followers up by id.
void VisitorArray::deinit() {
    for (i32 id = visitors.count; id >= 1; --id) {
        if (Visitor* v = get(id)) {
            v->release();
            MEM_DEL(v);
            visitors.update(nullptr, id);
        }
    }
    visitors.clear(true);
    drop_spares();
    // The next game's departures and firm runs start from its own clock.
    last_firm_run = last_departure = -1;
}

void VisitorArray::next_month() {
    for (i32 id = 1; id <= visitors.count; ++id)
        if (Visitor* v = get(id)) v->target_firm_id = 0;
}
