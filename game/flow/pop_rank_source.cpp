// The game's side of the popularity ranking: what it reads of the staff
// table, the unit array and the company recipes. Until staff and units
// exist there are no chefs to rank, so their answers are "none".
#include "game/flow/pop_rank.h"

#include "game/business/company_recipe.h"

namespace {

class GamePopRankSource final : public PopRankSource {
public:
    // The staff table's record count, job code, head model name, reputation
    // and "%s %s" full name are read here once staff exist.
    i32 staff_count() const override { return 0; }
    i32 staff_job(i32) const override { return 0; }
    bool staff_has_head_model(i32) const override { return false; }
    u8 staff_reputation(i32) const override { return 0; }
    const char* staff_full_name(i32) const override { return nullptr; }

    // The unit whose staff part holds the record, whether it is a chef, the
    // chef's reputation and its achievement texts, here once units exist.
    i32 unit_of_staff(i32) const override { return 0; }
    bool unit_is_chef(i32) const override { return false; }
    u8 chef_reputation(i32) const override { return 0; }
    const char* chef_line(i32, i32) const override { return nullptr; }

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
