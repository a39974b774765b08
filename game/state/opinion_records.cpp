// The opinion records as the state holds them: an opinion's condition, text
// and seriousness read from its rule, a record by its number, and room made
// ahead for a visit's opinions. They read nothing but the records and the
// opinion table, so the people and the firms below the rules reach them
// here; raising, judging and dropping opinions run the rules
// (game/flow/opinion_array.cpp).
#include "game/state/opinion_array.h"

#include "game/state/opinion_res.h"

const OpinionCondition* Opinion::get_condition() const {
    const OpinionInfo* rule = get_rule();
    return rule ? rule->get_condition(condition) : nullptr;
}

const char* Opinion::get_text() const {
    if (text) return text;
    const OpinionCondition* c = get_condition();
    return c ? c->text : "";
}

i8 Opinion::seriousness() const {
    const OpinionCondition* c = get_condition();
    return c ? c->seriousness : 0;
}

Opinion* OpinionArray::get(i32 index) const {
    void* slot = index >= 1 && index <= records.count ? records.get(index) : nullptr;
    return slot ? *static_cast<Opinion**>(slot) : nullptr;
}

void OpinionArray::reserve(i32 n) {
    pool.reserve(n);
    if (records.capacity < records.count + n) records.set_capacity(records.count + n);
}
