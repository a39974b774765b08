// A place's cooking contest: made with the place, asked through it by the
// people taking part, and freed with it. The contest record is the rules'
// own, so the place reaches it from here rather than from its own floor.
#include "engine/base/mem.h"
#include "game/contest/cook_contest.h"
#include "game/interior/place.h"

bool Place::has_contest() const { return contest && contest->has_definition(); }

ContestServices* Place::contest_services() const { return has_contest() ? contest : nullptr; }

void Place::make_contest() {
    if (contest) return;
    contest = mem_new<CookContest>();
    contest->init(i16(id));
}

void Place::free_contest() {
    mem_delete(contest);
    contest = nullptr;
}
