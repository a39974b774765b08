#pragma once
// A contest hall for the contest panels' tests: a place of its own holding
// the sample contest (two rounds against two computer teams), a team of the
// player's chefs registered, round 1 choosing its dish, and the place view
// showing the hall so that the panels find the contest there. The caller
// shows the panel it tests.
#include <initializer_list>

#include "engine/base/mem.h"
#include "game/contest/cook_contest.h"
#include "game/interior/floor.h"
#include "game/interior/place.h"
#include "game/placeview/place_view.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "game/units/unit_classes.h"

namespace contest_hall {

// The hall's contest, or null when the sample contest cannot be read.
inline CookContest* open(i32 members, Place** hall_out = nullptr) {
    Place* hall = mem_new<Place>();
    floor_array.add(hall);
    if (!hall->init(0, 30, 30) || !hall->contest->set_definition("SPRING.TXT")) return nullptr;
    CookContest* contest = hall->contest;
    const ContestDef* def = contest->get_definition();
    if (!def) return nullptr;
    for (i32 m = 0; m < members; ++m) {
        const i16 chef = i16(unit_array.add_unit(UNIT_CHEF));
        contest->team_list.append(&chef);
    }
    contest->phase = CookContest::PHASE_CHOOSING;
    contest->round = 1;
    contest->run_step = 14;
    contest->score_table.create(def->team_count, def->round_count);
    place_view.current_place = i16(hall->id);
    if (hall_out) *hall_out = hall;
    return contest;
}

// Round `round`'s scores of the table's rows, in row order.
inline void set_scores(CookContest& contest, i32 round, std::initializer_list<i32> scores) {
    i32 row = 0;
    for (i32 s : scores)
        if (ScoreRow* r = contest.score_table.get(row++); r && round >= 1 && round <= r->score_count)
            r->scores[round - 1] = s;
}

}  // namespace contest_hall
