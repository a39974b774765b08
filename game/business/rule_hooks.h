#pragma once
// What the firms and places ask of the rules above them: a firm's
// restaurant script is the scripts' own and goes with the firm, and a
// place's cooking contest is the contests' own record, made and freed with
// the place and asked whether it is on. The rules' floor fills this table
// in (game/contest/rule_hooks.cpp), constant-initialised so that it holds
// before anything runs.
class Firm;
class Place;

struct RuleHooks {
    // Frees the firm's restaurant script.
    void (*release_firm_script)(Firm& firm);
    // Whether the place holds a contest with a definition; makes its
    // contest record (once) and frees it.
    bool (*has_contest)(const Place& place);
    void (*make_contest)(Place& place);
    void (*free_contest)(Place& place);
};

extern const RuleHooks rule_hooks;
