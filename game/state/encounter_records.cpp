// The random customers' encounters as the state holds them: an encounter
// by its id, and one a guest reserved given back. The city's guests reach
// them here; picking and running encounters is the rules'
// (game/flow/random_customer.cpp).
#include "game/state/random_customer.h"

Encounter* RandomCustomerSystem::get(i32 id) const {
    if (id < 1 || id > encounters.count) return nullptr;
    return *static_cast<Encounter**>(encounters.get(id));
}

i8 RandomCustomerSystem::release_encounter(i16 id) {
    Encounter* e = get(id);
    if (!e) return 0;
    i8 had = e->state;
    if (had == ENCOUNTER_RESERVED) e->state = ENCOUNTER_FREE;
    return had;
}
