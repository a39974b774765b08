// Forming, listing and removing the customers' opinions. A rule is judged
// before any record is made, so that asking a rule that does not hold, or
// that the customer already holds as seriously, costs no allocation. Rules
// 9, 18, 26 and 33 fill their texts with the dish, the firm type or the
// judged staff member and keep their own copy.
#include "game/state/opinion_array.h"

#include <cstring>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/base/text_format.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/city/occupier_array.h"
#include "game/res/beverage_res.h"
#include "game/res/firm_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"
#include "game/res/unit_res.h"
#include "game/units/unit_staff.h"

namespace {

Firm* firm_of(const Opinion& o) { return occupier_array.get_firm(o.firm_id); }

UnitCustomer* customer_of(const Opinion& o) {
    Unit* unit = unit_array.get(o.unit_id);
    return unit ? unit->as_customer() : nullptr;
}

// Removes the last entry of `list` (16-bit indices) that equals `index`.
// The text room behind a pooled record in its block.
char* text_room(Opinion* o) { return reinterpret_cast<char*>(o + 1); }

void free_text(Opinion& o) {
    if (o.text && o.text != text_room(&o)) MEM_DEL(o.text);
    o.text = nullptr;
}

void remove_last_entry(DynArray& list, i32 index) {
    for (i32 i = list.count; i >= 1; --i)
        if (*static_cast<const i16*>(list.get(i)) == i16(index)) {
            list.remove(i);
            return;
        }
}

// The name of the dish the customer has ordered and not yet eaten; empty
// without one.
const char* current_dish_name(UnitCustomer& customer) {
    const i32 i = customer.find_dish_by_status(DishEntry::ORDERED);
    if (i < 1) return "";
    const DishEntry& d = customer.dishes[i - 1];
    if (d.is_beverage()) {
        return d.item >= 1 && d.item <= beverage_res.count ? beverage_res.get(d.item)->name : "";
    }
    const Recipe* r = recipe_array.get(d.item);
    return r ? r->name : "";
}

}  // namespace

// ---- the record -------------------------------------------------------------------------

void Opinion::evaluate(UnitCustomer& customer) {
    const OpinionInfo* rule = get_rule();
    CustomerOpinionVariables variables(customer);
    condition = rule ? find_opinion_condition(*rule, variables) : 0;
}

// ---- the array ---------------------------------------------------------------------------

i32 OpinionArray::live_count() const {
    i32 n = 0;
    for (i32 i = 1; i <= records.count; ++i) n += get(i) != nullptr;
    return n;
}

u16 OpinionArray::add_customer_opinion(i16 id, UnitCustomer& customer) {
    // A rule id outside the loaded rules forms nothing rather than reading
    // past them.
    const OpinionInfo* rule = opinion_res.get(id);
    Firm* firm = customer.get_firm();
    if (!rule || !firm || customer.is_special()) return 0;
    i8 most = 0;
    for (i32 n = 1; n <= rule->condition_count; ++n)
        if (rule->conditions[n - 1].seriousness > most) most = rule->conditions[n - 1].seriousness;
    Opinion* previous = nullptr;
    for (i32 i = customer.opinions.count; i >= 1; --i) {
        Opinion* o = get(*static_cast<const i16*>(customer.opinions.get(i)));
        if (!o || o->opinion_id != id) continue;
        if (o->seriousness() == most) return 0;
        previous = o;
        break;
    }
    // The rule is judged before a record is made: nothing it reads depends
    // on the record, and a visit asks the same rules tick after tick.
    Opinion judged{};
    judged.opinion_id = id;
    judged.evaluate(customer);
    const i8 seriousness = judged.seriousness();
    if (!judged.condition || (previous && seriousness <= previous->seriousness())) return 0;
    const i16 index = add(id, i16(customer.id), firm->id);
    get(index)->condition = judged.condition;
    if (previous) del(previous->index);
    format_opinion_text(index, customer);
    firm->adjust_complaint_level(seriousness);
    return u16(index);
}

i16 OpinionArray::add(i16 id, i16 unit_id, i16 firm_id) {
    auto* o = static_cast<Opinion*>(pool.take());
    o->pooled = 1;
    o->opinion_id = id;
    o->unit_id = unit_id;
    o->firm_id = firm_id;
    const i16 index = i16(records.add(&o));
    o->index = u16(index);
    if (Firm* firm = firm_of(*o)) firm->add_opinion_id(index);
    if (UnitCustomer* c = customer_of(*o)) c->opinions.append(&index);
    return index;
}

bool OpinionArray::format_opinion_text(i32 index, UnitCustomer& customer) {
    Opinion* o = get(index);
    const OpinionCondition* condition = o ? o->get_condition() : nullptr;
    if (!condition) return false;
    const char* formatted = nullptr;
    switch (o->opinion_id) {
    case OPINION_DISH_NOT_GOOD:
    case OPINION_DISH_TOO_SLOW: formatted = format_text_args(condition->text, current_dish_name(customer)); break;
    case OPINION_SLOW_TO_TAKE_ORDER: {
        const Firm* firm = firm_of(*o);
        const FirmInfo* info = firm ? firm_res.get_info(firm->firm_type) : nullptr;
        formatted = format_text_args(condition->text, info ? info->name : "");
        break;
    }
    case OPINION_STAFF_SKILL: {
        Unit* unit = unit_array.get(judged_staff);
        UnitStaff* staff = unit ? unit->as_staff() : nullptr;
        const char* job = staff ? unit_res.get_job_name(unit->unit_type) : nullptr;
        const char* name = staff ? staff->get_name() : nullptr;
        formatted = format_text_args(condition->text, job ? job : "", name ? name : "");
        break;
    }
    default: return false;
    }
    const i32 n = i32(std::strlen(formatted));
    free_text(*o);
    if (o->pooled && n < kTextRoom) {
        char* text = text_room(o);
        std::memset(text, 0, size_t(n) + 1);
        std::memcpy(text, formatted, size_t(n));
        misc.collapse_spaces(text, n);
        o->text = text;
        return true;
    }
    char* text = static_cast<char*>(MEM_ALLOC_ZERO(n + 1));
    std::memcpy(text, formatted, size_t(n));
    const i32 length = n - misc.collapse_spaces(text, n);
    o->text = static_cast<char*>(MEM_RESIZE(text, length + 1));
    return true;
}

void OpinionArray::judge_staff(i16 staff_unit, i16 customer_unit) {
    Unit* unit = unit_array.get(customer_unit);
    UnitCustomer* customer = unit ? unit->as_customer() : nullptr;
    if (!customer) return;
    judged_staff = staff_unit;
    add_customer_opinion(OPINION_STAFF_SKILL, *customer);
}

void OpinionArray::del(i32 index) {
    Opinion* o = get(index);
    if (!o) return;
    if (Firm* firm = firm_of(*o)) remove_last_entry(firm->opinions, index);
    if (UnitCustomer* c = customer_of(*o)) remove_last_entry(c->opinions, index);
    free_text(*o);
    if (o->pooled)
        pool.give_back(o);
    else
        MEM_DEL(o);
    *static_cast<Opinion**>(records.get(index)) = nullptr;
    records.remove(index);
}

void OpinionArray::deinit() {
    for (i32 i = records.count; i >= 1; --i) del(i);
    records.clear(false);
    pool.release();
    judged_staff = 0;
}

void OpinionArray::reevaluate(u8 class_filter, u8 type_filter, i16 excluded) {
    for (i32 i = records.count; i >= 1; --i) {
        Opinion* o = get(i);
        const OpinionInfo* rule = o ? o->get_rule() : nullptr;
        if (!rule || (class_filter && rule->class_id != class_filter) ||
            (type_filter && rule->type_id != type_filter) || (excluded && o->opinion_id == excluded))
            continue;
        UnitCustomer* c = customer_of(*o);
        if (!c) continue;
        o->evaluate(*c);
        if (!o->condition) del(i);
    }
}

void OpinionArray::release_customer(UnitCustomer& customer) {
    for (i32 i = 1; i <= customer.opinions.count; ++i)
        if (Opinion* o = get(*static_cast<const i16*>(customer.opinions.get(i)))) o->unit_id = 0;
    customer.opinions.clear(false);
}

void OpinionArray::delete_firm_opinions(Firm& firm) {
    while (firm.opinions.count) {
        const i32 before = firm.opinions.count;
        const i16 index = *static_cast<const i16*>(firm.opinions.get(before));
        del(index);
        // An entry naming no record of this firm is dropped by hand.
        if (firm.opinions.count == before) firm.opinions.remove(before);
    }
}

bool OpinionArray::add_loaded(Opinion* opinion, i32 index) {
    const i32 got = records.add(&opinion);
    if (got == index) return true;
    *static_cast<Opinion**>(records.get(got)) = nullptr;
    records.remove(got);
    return false;
}
