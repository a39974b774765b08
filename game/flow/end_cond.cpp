// The game's two goal lists (win goals, all of which must be reached, and
// bonus goals, which add to the score), the easing of targets on retries,
// the reputation values and the monthly check that decides a win or a loss.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/city/occupier_array.h"
#include "game/res/end_cond_res.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/flow/game_hooks.h"
#include "game/res/game_play.h"
#include "game/state/pop_rank.h"
#include "game/state/random_customer.h"
#include "game/res/staff_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"
#include "game/units/unit_chef.h"
#include "game/state/panel_hooks.h"
#include "game/state/lessons.h"

namespace {

constexpr i32 kRowClassTwo = 21;
constexpr i32 kLastClassOneRow = 22;
constexpr i8 kGameLost = -1;
// A rating of 0..100 is 0..5 stars.
constexpr float kRatingPerStar = 20.0f;
// "GAME" DIFFREDU, read once per program run at the first goal added.
float easing_factor() {
    static bool read = false;
    static float factor = 1.0f;
    if (!read) {
        factor = float(std::atof(game_play_text_or_fatal("GAME", "DIFFREDU")));
        read = true;
    }
    return factor;
}

// f to the power r by repeated squaring in single precision; a negative r
// gives 1 / f^|r|.
float power(float f, i32 r) {
    const bool negative = r < 0;
    u32 e = negative ? u32(-i64(r)) : u32(r);
    float result = 1.0f, base = f;
    while (e) {
        if (e & 1) result *= base;
        base *= base;
        e >>= 1;
    }
    return negative ? 1.0f / result : result;
}

// The target written with two significant digits and read back.
float two_digits(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", double(value));
    return float(std::atof(text));
}

bool whole_number_row(i32 cls, u8 row) {
    if (cls == 2) return row == kRowClassTwo;
    switch (row) {
    case 1:
    case 2:
    case 10:
    case 11:
    case 12:
    case 16:
    case 17:
    case 19:
    case 22: return true;
    default: return false;
    }
}

// Takes the first goal of the row out of the list (into `held` when given),
// moving the goals behind it up one place; its index, or -1 when no goal
// has that row. The last place is left for the caller.
i32 take_out_first(EndCond* goals, i32 count, u8 row, EndCond* held = nullptr) {
    for (i32 i = 0; i < count; ++i) {
        if (goals[i].row != row) continue;
        if (held) *held = goals[i];
        std::memmove(&goals[i], &goals[i + 1], size_t(count - i - 1) * sizeof(EndCond));
        return i;
    }
    return -1;
}

// A reputation part weighted by its "REPOGOAL" operator and factor: X, x or
// * multiply, / divides; any other operator, or a table without the keys,
// leaves the value as it is.
float weigh_goal_value(float value, bool weighted, const char* operator_key, const char* factor_key) {
    if (!weighted) return value;
    GamePlaySection* section = game_play_res.find_section("REPOGOAL");
    const GamePlayKey* op = section ? game_play_res.find_key(section, operator_key) : nullptr;
    const GamePlayKey* factor = section ? game_play_res.find_key(section, factor_key) : nullptr;
    if (!op || !factor) return value;
    const float f = float(std::atof(factor->value));
    switch (op->value[0]) {
    case 'X':
    case 'x':
    case '*': return value * f;
    case '/': return f != 0.0f ? value / f : value;
    default: return value;
    }
}

// The chefs of the player's firms with a model of their own (a staff record
// without a head) that rank 1..30 among chefs.
constexpr i32 kStarChefRanks = 30;

i32 count_star_chefs() {
    const GroupBase* company = group_array.player();
    i32 stars = 0;
    for (i32 f = 1; company && f <= company->firm_count(); ++f) {
        const Firm* firm = occupier_array.get_firm(company->get_firm_id(f));
        for (i32 i = firm ? firm->unit_count() : 0; i >= 1; --i) {
            Unit* unit = unit_array.get(firm->get_unit_id(i));
            const UnitChef* chef = unit ? unit->as_chef() : nullptr;
            const StaffInfo* record = chef ? staff_res.get(chef->staff_id) : nullptr;
            if (!record || record->head_model > 0) continue;
            const i32 rank = pop_rank.chef_rank(unit->id);
            if (rank >= 1 && rank <= kStarChefRanks) ++stars;
        }
    }
    return stars;
}

}  // namespace

EndCond** Game::list_of(u8 list, i8** count) {
    if (list == GAME_GOAL_LIST_WIN) {
        *count = &win_goal_count;
        return &win_goals;
    }
    if (list == GAME_GOAL_LIST_BONUS) {
        *count = &bonus_goal_count;
        return &bonus_goals;
    }
    return nullptr;
}

i32 Game::difficulty_class(u8 row) {
    if (row == kRowClassTwo) return 2;
    return row >= 1 && row <= kLastClassOneRow ? 1 : 0;
}

void Game::add_end_cond(u8 row, u8 list, float target, i32 parameter, float bonus, i16 firm_number) {
    i8* count = nullptr;
    EndCond** block = list_of(list, &count);
    if (!block) return;
    // The count is a signed byte: a 128th goal would wrap it negative and
    // lose the list, so a full list refuses the goal.
    if (*count >= GAME_MAX_GOALS) {
        error.message("Game::add_end_cond - the goal list is full (%d goals)", GAME_MAX_GOALS);
        return;
    }
    const i32 cls = difficulty_class(row);
    if (cls != 0) {
        const float base = cls == 1 ? easing_factor() : 2.0f - easing_factor();
        const float f = power(base, retry_count);
        target = two_digits(target * f);
        if (whole_number_row(cls, row)) target = misc.round_float(target, 0, 0);
        parameter = i32(float(parameter) * f);
    }
    ++*count;
    *block = static_cast<EndCond*>(mem.resize(*block, i32(*count) * i32(sizeof(EndCond)), "game.cpp", __LINE__));
    EndCond& added = (*block)[*count - 1];
    std::memset(&added, 0, sizeof added);
    added.row = row;
    added.target = target;
    added.parameter = parameter;
    added.bonus = bonus;
    added.firm_number = firm_number;
}

void Game::del_end_cond(u8 row, u8 list) {
    i8* count = nullptr;
    EndCond** block = list_of(list, &count);
    if (!block) return;
    const i32 i = take_out_first(*block, *count, row);
    if (i < 0) {
        error.message("Game::del_end_cond - End Condition not found");
        return;
    }
    --*count;
    if (*count == 0) {
        MEM_DEL(*block);
        *block = nullptr;
    } else {
        *block = static_cast<EndCond*>(MEM_RESIZE(*block, i32(*count) * i32(sizeof(EndCond))));
    }
}

void Game::move_end_cond(u8 row, u8 list) {
    i8* count = nullptr;
    EndCond** block = list_of(list, &count);
    if (!block) return;
    EndCond held;
    if (take_out_first(*block, *count, row, &held) < 0) {
        error.message("Game::move_end_cond - End Condition not found");
        return;
    }
    (*block)[*count - 1] = held;
}

void Game::free_end_conds() {
    if (win_goals) MEM_DEL(win_goals);
    if (bonus_goals) MEM_DEL(bonus_goals);
    win_goals = bonus_goals = nullptr;
    win_goal_count = bonus_goal_count = 0;
}

float Game::reputation_value(u8 type, bool weighted, u16 back) {
    switch (type) {
    case 0: {
        float sum = 0;
        for (u8 t = 1; t <= 5; ++t) sum += reputation_value(t, true, back);
        return sum;
    }
    case 1: {
        // The mean overall rating of the player's firms `back` months ago,
        // on a scale of 0..5 stars; a company without firms has none.
        const GroupBase* company = group_array.player();
        if (!company || back >= FINANCE_HISTORY_MONTHS) return 0.0f;
        float sum = 0.0f;
        i32 firms = 0;
        for (i32 i = 1; i <= company->firm_count(); ++i)
            if (const Firm* firm = occupier_array.get_firm(company->get_firm_id(i))) {
                sum += float(i8(firm->history.overall_rating[FINANCE_CURRENT - back]));
                ++firms;
            }
        const float stars = firms ? sum / float(firms) / kRatingPerStar : 0.0f;
        return weigh_goal_value(stars, weighted, "FRATIMU_", "FRATIMUL");
    }
    case 2: return weigh_goal_value(float(count_star_chefs()), weighted, "STARCHE_", "STARCHEF");
    case 3:
    case 4: {
        const GroupBase* company = group_array.player();
        if (!company) return 0.0f;
        constexpr FinancePeriod last = FinancePeriod::LAST_MONTH;
        if (type == 3)
            return weigh_goal_value(company->get_last_month_figure(FINANCE_SALES), weighted, "MAXREVE_", "MAXREVEN");
        const float cost_of_sales = company->get_categories_1_2(last);
        const float profit = (company->get_income(last) - cost_of_sales) -
                             (company->get_expenses(last) - cost_of_sales) + company->get_other_income(last);
        return weigh_goal_value(profit, weighted, "MAXPROF_", "MAXPROFI");
    }
    case 5: {
        // A "Game Score" goal measures this very value: while its bonus is
        // being asked for, the score counts without goal bonuses, so that
        // the goal does not ask for itself without end.
        static bool summing = false;
        if (summing) return score;
        summing = true;
        float sum = score;
        for (const EndCond* goals : {win_goals, bonus_goals}) {
            const i32 n = goals == win_goals ? win_goal_count : bonus_goal_count;
            for (i32 i = 0; i < n; ++i)
                if (goals[i].bonus != 0.0f && goals[i].is_reached(END_COND_THIS_MONTH)) sum += goals[i].bonus;
        }
        summing = false;
        return sum;
    }
    default: return 0.0f;
    }
}

void Game::next_month() {
    std::memmove(&reputation_history[0], &reputation_history[1], sizeof(float) * (GAME_REPUTATION_MONTHS - 1));
    reputation_history[GAME_REPUTATION_MONTHS - 1] = reputation_value(0, true, 0);
    // A running tutorial lesson holds the check too.
    if (!front_end_screen_up(true) && lesson_hooks.running_lesson() == 0) check_end_conditions(0);
    if (scenario_number == 0) random_customer_system.plan_month(false);
}

void Game::check_end_conditions(i8 force) {
    if (force > 0 || (force == 0 && game_over == 0)) {
        // The goals in order until the first that fails; an empty list is
        // reached at once.
        bool all_reached = true;
        for (i32 i = 0; i < win_goal_count && all_reached; ++i)
            all_reached = win_goals[i].is_reached(END_COND_THIS_MONTH);
        if (all_reached || force > 0) {
            if (scenario_number != 0) panels().won(true);
            return;
        }
    }
    if ((force == 0 && game_over == 0 && game_clock.day >= deadline_day) || force == -1) {
        if (scenario_number != 0) panels().won(false);
        game_over = kGameLost;
    }
}
