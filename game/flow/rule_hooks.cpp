// The rules' answers to what the floors below them ask
// (game/state/rule_hooks.h): opinions raised, judged and dropped, the next
// random customer's encounter, a firm's restaurant script, a place's
// contest record and the contest stock on show, event scripts, and the
// popularity ranks' view of the game. Each answer is what the rules' floor
// (the scripts and contests beside the game's run) defines for the floors
// below; the table only carries the call up. Constant-initialised, so it
// holds before anything runs.
#include "game/state/rule_hooks.h"

#include "game/business/firm.h"
#include "game/interior/place.h"
#include "game/state/contest_stock.h"
#include "game/state/opinion_array.h"
#include "game/state/pop_rank.h"
#include "game/state/random_customer.h"

const RuleHooks rule_hooks = {
    // Opinions and encounters.
    .add_customer_opinion = [](i16 id, UnitCustomer& c) { return opinion_array.add_customer_opinion(id, c); },
    .judge_staff = [](i16 staff_unit, i16 customer_unit) { opinion_array.judge_staff(staff_unit, customer_unit); },
    .release_customer = [](UnitCustomer& c) { opinion_array.release_customer(c); },
    .delete_firm_opinions = [](Firm& f) { opinion_array.delete_firm_opinions(f); },
    .pick_encounter = [] { return random_customer_system.pick_encounter(); },
    // A firm's restaurant script.
    .attach_firm_script = [](Firm& f, const char* name, bool apply) { f.attach_script(name, apply); },
    .release_firm_script = [](Firm& f) { f.release_script(); },
    .firm_script_name = [](const Firm& f) { return f.get_script_name(); },
    // A place's contest.
    .has_contest = [](const Place& p) { return p.has_contest(); },
    .contest_services = [](const Place& p) { return p.contest_services(); },
    .make_contest = [](Place& p) { p.make_contest(); },
    .free_contest = [](Place& p) { p.free_contest(); },
    .contest_stock_on_show = contest_stock_on_show,
    // Event scripts.
    .compile_event_script = compile_event_script,
    .run_event_script = run_event_script,
    .free_event_script = free_event_script,
    .skip_opening_init_blocks = skip_opening_init_blocks,
    // The popularity ranks.
    .game_pop_rank_source = game_pop_rank_source,
};
