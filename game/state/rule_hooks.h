#pragma once
// What the floors below the rules ask of them. The opinions guests hold and
// the random customers' encounters are the game's state, yet raising,
// judging and dropping an opinion and picking an encounter run the rules;
// a firm's restaurant script is the scripts' own; a place's cooking contest
// is the contests' own record, made and freed with the place. The world,
// the firms, the places and the people reach those through this table,
// which the rules' floor fills in (game/flow/rule_hooks.cpp),
// constant-initialised so that it holds before anything runs.
#include "engine/base/types.h"
#include "game/state/event_script.h"

class ContestServices;
class DynArray;
class PopRankSource;
class Firm;
class Place;
class UnitCustomer;

struct RuleHooks {
    // ---- opinions and encounters ------------------------------------------------------
    // A customer takes up the opinion of that id; the opinion's record
    // number, 0 when none was raised.
    u16 (*add_customer_opinion)(i16 opinion_id, UnitCustomer& customer);
    // A customer judges the staff member who served it.
    void (*judge_staff)(i16 staff_unit, i16 customer_unit);
    // A customer leaving lets go of its opinions.
    void (*release_customer)(UnitCustomer& customer);
    // A firm leaving drops the opinions held of it.
    void (*delete_firm_opinions)(Firm& firm);
    // The next random customer's encounter, 0 none.
    i16 (*pick_encounter)();

    // ---- a firm's restaurant script -----------------------------------------------------
    // Attaches the script of that name (replacing one attached), written
    // into the firm when `apply` is set; frees it; its name ("" for none).
    void (*attach_firm_script)(Firm& firm, const char* script_name, bool apply);
    void (*release_firm_script)(Firm& firm);
    const char* (*firm_script_name)(const Firm& firm);

    // ---- a place's contest ------------------------------------------------------------
    // Whether the place holds a contest with a definition; makes its
    // contest record (once) and frees it.
    bool (*has_contest)(const Place& place);
    // What the player's chef at the place asks of its contest; null without one.
    ContestServices* (*contest_services)(const Place& place);
    void (*make_contest)(Place& place);
    void (*free_contest)(Place& place);
    // The stock chosen for the contest dish of the place on show; null when
    // that place holds no contest.
    const DynArray* (*contest_stock_on_show)();

    // ---- event scripts ------------------------------------------------------------------
    // A story place's, a scripted customer's and the player's chef's script:
    // compiled by name, stepped for its holder, freed (game/state/event_script.h).
    bool (*compile_event_script)(const char* name, ScriptStatementCompile** root, DialogTextRes** dialog_texts);
    i32 (*run_event_script)(ScriptStatementCompile* root, ScriptHolderKind holder_kind, void* holder);
    void (*free_event_script)(ScriptStatementCompile** root, DialogTextRes** dialog_texts);
    void (*skip_opening_init_blocks)(ScriptStatementCompile* root);

    // ---- the popularity ranks ---------------------------------------------------------
    // The game's recipes and firms as the ranks read them.
    const PopRankSource& (*game_pop_rank_source)();
};

extern const RuleHooks rule_hooks;
