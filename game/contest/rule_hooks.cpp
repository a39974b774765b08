// The rules' answers to what the firms and places below them ask
// (game/business/rule_hooks.h): a firm's restaurant script freed with it,
// and a place's contest record made, asked and freed. Constant-initialised,
// so they hold before anything runs.
#include "game/business/rule_hooks.h"

#include "game/business/firm.h"
#include "game/interior/place.h"

const RuleHooks rule_hooks = {
    .release_firm_script = [](Firm& f) { f.release_script(); },
    .has_contest = [](const Place& p) { return p.has_contest(); },
    .make_contest = [](Place& p) { p.make_contest(); },
    .free_contest = [](Place& p) { p.free_contest(); },
};
