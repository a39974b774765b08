// The encounter kinds' names, as the random customers' script files and
// texts spell them. A pure lookup kept beside the encounter's record, so the
// city can name a visitor's script without reaching the rules.
#include <strings.h>

#include "game/state/random_customer.h"

namespace {

constexpr i32 kNameSize = 64;
constexpr char kKindNames[ENCOUNTER_KIND_COUNT + 1][kNameSize] = {
    "NONE",      "TELL_RECIPE",    "TELL_INGREDIENT",    "SELL_INGREDIENT",     "TELL_SUPPLIER",       "BUY_RECIPE",
    "CHEF_JOIN", "INCREASE_SKILL", "TELL_PERFORM_GROUP", "TELL_FURNI_SUPPLIER", "SELL_MYSTERIOUS_ITEM"};

}  // namespace

const char* encounter_kind_name(i32 kind) { return kind >= 0 && kind <= ENCOUNTER_KIND_COUNT ? kKindNames[kind] : ""; }

u8 encounter_kind_from_name(const char* name) {
    for (i32 k = 0; k <= ENCOUNTER_KIND_COUNT; ++k)
        if (strcasecmp(name, kKindNames[k]) == 0) return u8(k);
    return 255;
}
