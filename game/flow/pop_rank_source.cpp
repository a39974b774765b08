// The game's side of the popularity ranking: what it reads of the staff
// table, the unit array and the company recipes. Until staff and units
// exist there are no chefs to rank, so their answers are "none".
#include "game/state/pop_rank.h"

#include "game/business/company_recipe.h"
#include "game/res/staff_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_classes.h"

namespace {

UnitChef* chef(i32 unit) {
    Unit* u = unit_array.get(unit);
    return u ? u->as_chef() : nullptr;
}

class GamePopRankSource final : public PopRankSource {
public:
    i32 staff_count() const override { return staff_res.count; }
    i32 staff_job(i32 staff) const override {
        const StaffInfo* s = staff_res.get(staff);
        return s ? s->job : 0;
    }
    bool staff_has_head_model(i32 staff) const override {
        const StaffInfo* s = staff_res.get(staff);
        return s && s->head_model != 0;
    }
    u8 staff_reputation(i32 staff) const override {
        const StaffInfo* s = staff_res.get(staff);
        return s ? u8(s->reputation) : 0;
    }
    const char* staff_full_name(i32 staff) const override {
        const StaffInfo* s = staff_res.get(staff);
        return s ? s->full_name : nullptr;
    }

    i32 unit_of_staff(i32 staff) const override {
        const StaffInfo* s = staff_res.get(staff);
        return s ? s->employer : 0;
    }
    bool unit_is_chef(i32 unit) const override { return chef(unit) != nullptr; }
    u8 chef_reputation(i32 unit) const override {
        const UnitChef* c = chef(unit);
        return c ? c->reputation : 0;
    }
    // A chef's lines are the titles it has won, newest first.
    const char* chef_line(i32 unit, i32 i) const override {
        const UnitChef* c = chef(unit);
        return c ? c->get_title(i) : nullptr;
    }

    // A company recipe ranks by its popularity; its lines are its notes.
    bool recipe_exists(i32 recipe) const override { return recipe_array.get(recipe) != nullptr; }
    float recipe_skill(i32 recipe) const override {
        const Recipe* r = recipe_array.get(recipe);
        return r ? r->popularity : 0.0f;
    }
    const char* recipe_line(i32 recipe, i32 i) const override {
        const Recipe* r = recipe_array.get(recipe);
        return r ? r->get_note(i) : nullptr;
    }
};

}  // namespace

const PopRankSource& game_pop_rank_source() {
    static const GamePopRankSource source;
    return source;
}
