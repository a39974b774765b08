// The argument, result and lookup helpers that every table-driven script
// function shares (see func_call.h).
#include "game/script/func_call.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/base/angle.h"
#include "engine/base/misc.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/firm_sites.h"
#include "game/business/group.h"
#include "game/city/game_view_hooks.h"
#include "game/res/place_names.h"
#include "game/interior/place.h"
#include "game/interior/place_building.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "game/script/script_statement.h"
#include "game/res/staff_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_staff.h"

namespace {

// The arguments "-1" and "0" stand in for these units.
constexpr i32 kPlacePlayerId = -1;
constexpr i32 kHolderId = 0;

}  // namespace

i32 FuncCall::count() const { return code.child_count(); }

i32 FuncCall::type(i32 n) const { return code.argument_type(n); }

// `bits` is returned only when `value_bits` reports success, so an argument of the wrong type
// yields `otherwise` whatever is left in `bits`.
i32 FuncCall::int_arg(i32 n, i32 otherwise) const {
    ScriptStatement* argument = code.child(n);
    i32 bits = otherwise;
    return argument && argument->value_bits(&bits) ? bits : otherwise;
}

// Copies the raw bytes instead of converting: an argument stored as int 1 reads as about 1.4e-45,
// while 1065353216 (0x3F800000) reads as 1.0.
float FuncCall::float_arg(i32 n, float otherwise) const {
    ScriptStatement* argument = code.child(n);
    i32 bits = 0;
    if (!argument || !argument->value_bits(&bits)) return otherwise;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Callers index and compare the result without a null test, so it must not be null. The price is
// that a missing argument and an empty text look alike.
const char* FuncCall::text_arg(i32 n) const {
    const char* text = code.argument_text(n);
    return text ? text : "";
}

bool FuncCall::vector_arg(i32 n, float out[3]) const {
    ScriptStatement* argument = code.child(n);
    const float* v = argument ? argument->value_vector() : nullptr;
    if (!v) return false;
    std::memcpy(out, v, 3 * sizeof(float));
    return true;
}

void FuncCall::result_int(i32 value) const { code.set_result_int(value); }

void FuncCall::result_float(float value) const { code.set_result_float(value); }

void FuncCall::result_text(const char* text) const { code.set_result_text(text ? text : ""); }

void FuncCall::result_vector(const float value[3]) const { code.set_result_vector(value); }

// `holder` is an untyped pointer, so the kind must be tested before the cast. Whoever fills in the
// call has to store a `Unit*` for these two kinds.
Unit* FuncCall::holder_unit() const {
    if (holder_kind != SHK_PLAYER && holder_kind != SHK_CUSTOMER) return nullptr;
    return static_cast<Unit*>(holder);
}

// Without the matching flag, 0 and -1 go to the unit array as ordinary ids. Since `int_arg` gives
// 0 for a missing argument, `unit_arg` then names the holder wherever `UNIT_HOLDER` is set.
Unit* FuncCall::unit(i32 id, UnitArgument reading) const {
    if (id == kHolderId && (reading & UNIT_HOLDER)) return holder_unit();
    if (id == kPlacePlayerId && (reading & UNIT_PLACE_PLAYER)) {
        Place* place = script_lookup::current_place();
        return place ? unit_array.get(place->player_unit) : nullptr;
    }
    return unit_array.get(id);
}

bool FuncCall::timed_out(i32 n) const {
    constexpr i32 kDefaultTimeoutMs = 60000;
    const i32 start = int_arg(n), timeout = int_arg(n + 1, kDefaultTimeoutMs);
    // The difference is taken in 64 bits so it cannot wrap. With a start of 5000 and the default
    // time-out, the wait goes on at 64999 and is over at 65000. A missing start reads as 0 and
    // therefore never times out.
    return start >= 1 && i64(misc.get_time_ms()) - start >= timeout;
}

Firm* FuncCall::restaurant(const char* name, bool empty_is_holders) const {
    if (empty_is_holders && (!name || !name[0])) {
        Unit* customer = holder_kind == SHK_CUSTOMER ? holder_unit() : nullptr;
        return customer ? customer->get_firm() : nullptr;
    }
    return find_firm_by_name_number(name ? restaurant_name_res.find(name) : 0);
}

// Turns the two names into name numbers, the pair into a staff record, and then looks for the unit
// carrying that record. A 0 at any stage ends the search, as it would otherwise be compared with
// `staff_id` like a real record.
Unit* FuncCall::staff_arg(i32 n, bool chef_only) const {
    const i32 first = unit_name_res.find_name(text_arg(n));
    const i32 last = unit_name_res.find_name(text_arg(n + 1));
    if (!first || !last) return nullptr;
    const i32 record = staff_res.find_by_name(i16(first), i16(last));
    if (!record) return nullptr;
    for (i32 id = unit_array.size(); id >= 1; --id) {
        Unit* u = unit_array.get(id);
        // A unit that is no chef is passed over, not taken as a failure, so the scan goes on to
        // lower ids.
        if (!u || (chef_only && !u->as_chef())) continue;
        UnitStaff* staff = u->as_staff();
        if (staff && staff->staff_id == record) return u;
    }
    return nullptr;
}

namespace script_lookup {

Place* place(const char* name) {
    const i32 name_id = name ? place_name_res.find_name(name) : 0;
    return name_id ? find_place_by_name_index(name_id) : nullptr;
}

Recipe* company_recipe(i32 index) { return recipe_array.get(index); }

RecipeInfo* recipe(i32 id) { return recipe_res.get_recipe(id); }

// Later characters are ignored, so "North" gives 0 just as "N" does. On false, `*direction` keeps
// its old value, and null and empty texts end there too.
bool direction_letter(const char* text, i32* direction) {
    switch (text ? text[0] : 0) {
    case 'N': *direction = 0; return true;
    case 'E': *direction = 2; return true;
    case 'S': *direction = 4; return true;
    case 'W': *direction = 6; return true;
    default: return false;
    }
}

u8 direction_angle(i32 direction) {
    ByteAngle angle;
    angle.set_direction(direction);
    return angle.get();
}

ScriptViewName view_name(const char* text) {
    if (!text) return SCRIPT_VIEW_NONE;
    if (strcasecmp(text, "CITY_VIEW") == 0) return SCRIPT_VIEW_CITY;
    if (strcasecmp(text, "PLACE_VIEW") == 0) return SCRIPT_VIEW_PLACE;
    return SCRIPT_VIEW_NONE;
}

Place* current_place() { return game_views.shown_place(); }

Group* player_company() { return group_array.player(); }

}  // namespace script_lookup

// ---- shared by the place and people rows -------------------------------------

namespace {

const UnitNameRecord* name_record(const char* key) {
    const i32 n = unit_name_res.find_name(key);
    return n ? unit_name_res.get(n) : nullptr;
}

}  // namespace

namespace script_lookup {

// With a `size` of 0 or less nothing is written, not even a terminator.
void display_name(const char* name, char* out, i32 size) {
    if (size <= 0) return;
    if (!name) name = "";
    char first[sizeof(UnitNameRecord::code) + 1] = {};
    const char* blank = std::strchr(name, ' ');
    const size_t first_length = blank ? size_t(blank - name) : std::strlen(name);
    // A first part longer than any key is in no table.
    const UnitNameRecord* given = nullptr;
    // The strict comparison leaves at least one byte of the zeroed buffer after the copy, which
    // terminates the key.
    if (first_length < sizeof first) {
        std::memcpy(first, name, first_length);
        given = name_record(first);
    }
    if (!given) {
        std::snprintf(out, size_t(size), "%s", name);
        return;
    }
    // The family key is everything after the first blank: "Ann van Dyke" looks up "van Dyke". If
    // that is not found, the family part is dropped from the shown name.
    const UnitNameRecord* family = blank ? name_record(blank + 1) : nullptr;
    // Each part is capped at 16 characters, so the joined name needs at most 16 + 1 + 16 + 1 = 34
    // bytes; a smaller `size` cuts it further.
    if (family)
        std::snprintf(out, size_t(size), "%.16s %.16s", given->display_name, family->display_name);
    else
        std::snprintf(out, size_t(size), "%.16s", given->display_name);
}

}  // namespace script_lookup
