#pragma once
// Guests for the panel tests: customers of the firm's floor, each with its
// own visitor record of the firm's city (so it has a name, a gender and
// expectations as a visit gives them), all on one free cell near the
// floor's middle. Alternately men and women.
#include <vector>

#include "game/business/firm.h"
#include "game/city/visitor.h"
#include "game/interior/floor.h"
#include "game/units/unit_array.h"
#include "game/units/unit_customer.h"

namespace guests {

inline std::vector<UnitCustomer*> add(Firm& firm, Floor& floor, i32 n) {
    std::vector<UnitCustomer*> added;
    i32 x = 0, y = 0;
    if (!floor.find_free_cell(floor.width / 2, floor.height / 2, &x, &y, -1, 10, false)) return added;
    for (i32 k = 0; k < n; ++k) {
        Visitor* v = visitor_array.get(visitor_array.add(firm.city));
        if (!v) break;
        v->gender = k % 2 ? GENDER_FEMALE : GENDER_MALE;
        v->customer_kind = CUSTOMER_LOCAL;
        v->customer_class = 4;
        v->price_expectation = 50;
        const i16 id = floor.add_unit(UNIT_CUSTOMER, x, y, nullptr, 0, i32(v->id), 0);
        Unit* u = unit_array.get(id);
        if (!u || !u->as_customer()) break;
        v->unit_id = id;
        added.push_back(u->as_customer());
    }
    return added;
}

}  // namespace guests
