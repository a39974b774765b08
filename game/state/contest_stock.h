#pragma once
// The stock the player chose for the contest dish of the place on show: a
// recipe's quality and the chef cooking it draw on it while a contest runs.
// The contest answers it (game/contest/cook_contest.cpp); the firms and the
// people, under the contest floor, ask it through rule_hooks.
class DynArray;

// The chosen ingredients' inventory entries; null when the place on show
// holds no contest.
const DynArray* contest_stock_on_show();
