// The contest's decisions: opening it once the player has registered a
// team, starting and judging each round, scoring every team's dish, moving
// to the next round, handing out the prize of the player's finishing place
// and ending the contest with what follows it (the next contest of a
// chain, the place's script, and after a won campaign final the end of the
// campaign). The panels call these at the moments the presentation sets up.
#include <cstdio>
#include <cstring>

#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/misc.h"
#include "game/business/company_recipe.h"
#include "game/business/group.h"
#include "game/city/cinematics_panel.h"
#include "game/city/game_view_hooks.h"
#include "game/contest/contest_view_hooks.h"
#include "game/contest/cook_contest.h"
#include "game/flow/game.h"
#include "game/flow/game_run_hooks.h"
#include "game/res/game_play.h"
#include "game/state/panel_hooks.h"
#include "game/state/pop_rank.h"
#include "game/interior/place.h"
#include "game/res/award_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "game/res/supplier_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "generated/texts/t_ckcont.h"

// Stays 0 when the game-play table has no such key, and then mini-game points add nothing to a
// dish.
float CookContest::mini_game_effect = 0.0f;
// Set after the first lookup even if the key was not found, so the table is searched once. Setting
// this flag together with the value beforehand bypasses the table.
bool CookContest::mini_game_effect_read = false;

namespace {

constexpr i32 kMaxScore = 100;
// A campaign final's dish without a special-supplier ingredient scores at most this.
constexpr i32 kFinalCap = 92;
constexpr i32 kSuperQuality = 100;
constexpr i32 kCookingCue = 7, kJudgingCue = 8, kCampaignEndCue = 1;
constexpr i8 kContestMode = 2;
constexpr i32 kJudgeStep = 20, kNextRoundStep = 13, kStartStep = 5;
const char kEndingScript[] = "Ending.txt";
const char kEnding2Script[] = "S2_016-Celebrate.txt";
const char kIntroPlace[] = "Intro";

float read_effect() {
    if (!CookContest::mini_game_effect_read) {
        GamePlaySection* section = game_play_res.find_section("MINIGAME");
        GamePlayKey* key = section ? game_play_res.find_key(section, "EFFECT") : nullptr;
        if (key) CookContest::mini_game_effect = std::strtof(key->value, nullptr);
        CookContest::mini_game_effect_read = true;
    }
    return CookContest::mini_game_effect;
}

// The contest's name for the notes: its text in the contest-name table.
const char* contest_title(const ContestDef& def) {
    const CookContNameRecord* record = def.contest_id >= 1 && def.contest_id <= cook_cont_name_res.count
                                           ? cook_cont_name_res.get(def.contest_id)
                                           : nullptr;
    return record ? record->name : "";
}

}  // namespace

i32 CookContest::dish_score(i32 base, i32 rating_bonus, i32 mini_game_points, float effect, bool capped) {
    base = misc.clamp(base, 0, kMaxScore);
    if (capped) base = misc.clamp(base, 0, kFinalCap);
    const float sum = float(base) + (float(rating_bonus) + float(mini_game_points) * effect);
    return misc.clamp(i32(sum), 0, kMaxScore);
}

// A competitor with a score bonus who rolls below the player is lifted past him. With a range of
// 60 to 80, a roll of 70, a player score of 85 and a bonus of 5, the result is 85 plus a number
// drawn from 1 to 5. A roll equal to the player's score stands, and without a bonus the roll
// counts as it is.
i32 CookContest::competitor_score(const ContestCompetitor& competitor, i32 player_score) {
    i32 s = misc.random_range(competitor.score_min, competitor.score_max);
    if (competitor.score_bonus > 0 && s < player_score) s = player_score + misc.random_range(1, competitor.score_bonus);
    return s;
}

// Without a cook or a chosen recipe the base is 0, though the bonuses still count. Ingredients are
// looked through only in a campaign final, until one is found that has the top quality and that a
// special supplier offers at that quality; finding one lifts the cap.
i32 CookContest::player_dish_score(UnitChef* cook) {
    const ContestDef* def = get_definition();
    const bool final = def && def->is_campaign_final();
    const Recipe* recipe = recipe_array.get(chosen_recipe);
    const i32 base = cook && recipe ? recipe->food_rating(cook->id, Recipe::RATE_PLACE_STOCK, !final) : 0;
    bool has_super = false;
    for (i32 n = chosen_ingredients.count; final && !has_super && n >= 1; --n) {
        const InventoryEntry* entry = inventory_array.get(*static_cast<const i16*>(chosen_ingredients.get(n)));
        has_super = entry && entry->quality >= kSuperQuality &&
                    supplier_res.find_super_supply(entry->second_id, float(entry->quality)) != nullptr;
    }
    return dish_score(base, rating_bonus, mini_game_points, read_effect(), final && !has_super);
}

// Called by the registration once a team is entered. It charges the fee as negative income and
// clears what an earlier contest left in the round recipes and the rating bonus. The score table
// is not made here but by the first score_round().
void CookContest::start() {
    ContestDef* def = get_definition();
    run_step = kStartStep;
    contest_view_hooks.set_mode(kContestMode);
    phase = PHASE_CHOOSING;
    round = 1;
    if (Group* company = player_company())
        company->add_direct_income(FINANCE_OTHER_INCOME, def ? -def->reg_fee : 0.0f, false);
    panels().reset_mini_game_levels(true);
    rating_bonus = 0;
    std::memset(round_recipes, 0, sizeof round_recipes);
    // In a campaign final the first competitor of a team draws one of his admits: with 5 admits
    // the index is 0 to 4. An empty list gives index 0, so a reader must still compare the pick
    // with admit_count.
    if (def && def->is_campaign_final())
        for (i32 t = def->team_count - 1; t >= 0; --t) {
            ContestTeam& team = def->teams[t];
            if (team.competitor_count)
                team.competitors[0].admit_pick =
                    u8(misc.random_range(0, team.competitors[0].admit_count ? team.competitors[0].admit_count - 1 : 0));
        }
}

// The phase test makes a second call for the same round do nothing. The figures in the hall are
// handled in two passes: first those standing for the player's chefs, then those of the computer
// teams.
void CookContest::start_cooking() {
    if (phase != PHASE_CHOOSING) return;
    dish_ready = 0;
    Place* place = get_floor();
    const UnitChef* cook = team_member(chosen_chef);
    for (i32 i = place ? place->units.count : 0; i >= 1; --i) {
        Unit* unit = place->get_unit(i);
        UnitPlayer* p = unit ? unit->as_player() : nullptr;
        // Figures without a team number that represent a unit are the player's own. One without a
        // represented unit is passed over here, and the second loop skips it too.
        if (!p || p->team != UnitPlayer::kNoTeam || !p->represented_unit) continue;
        // If no chef has been chosen, cook is null and all of the player's figures are told to
        // stand.
        if (cook && p->represented_unit == cook->id) {
            p->next_state = UnitPlayer::CONT_COOK;
            contest_view_hooks.follow_unit(p->id, 200, 0.376f);
        } else {
            p->next_state = UnitPlayer::CONT_STAND;
        }
        p->task_advance(1);
    }
    for (i32 i = place ? place->units.count : 0; i >= 1; --i) {
        Unit* unit = place->get_unit(i);
        UnitPlayer* p = unit ? unit->as_player() : nullptr;
        if (!p || p->team == UnitPlayer::kNoTeam) continue;
        // One figure per slot number cooks: the slot that round_cook_of_team() gives for this
        // round. score_round() asks the same function, so the figure seen cooking is the
        // competitor who is scored.
        p->next_state = p->slot == round_cook_of_team(p->team) ? UnitPlayer::CONT_COOK : UnitPlayer::CONT_STAND;
        p->task_advance(1);
    }
    panels().reset_mini_game_levels(false);
    rating_bonus = 0;
    phase = PHASE_COOKING;
    sound_man.play_music_cue(kCookingCue);
}

// Scoring comes first, while the chosen chef, recipe and ingredients still belong to this round;
// next_round() clears them.
void CookContest::end_cooking() {
    score_round();
    phase = PHASE_JUDGING;
    // Remembers the dish for award_prizes(), which raises the popularity of the winner's recipes.
    // Round 1 goes to index 0, and a round beyond the array is not recorded.
    if (round >= 1 && round <= kRoundRecipes) round_recipes[round - 1] = chosen_recipe;
    panels().hide_recipe_panel();
    panels().hide_cooking_stage();
    run_step = kJudgeStep;
    sound_man.play_music_cue(kJudgingCue);
}

// Works in two passes because competitor_score() needs the player's result. The player's row must
// be scored first wherever it stands in the table, since sorting after each round can move it.
void CookContest::score_round() {
    ContestDef* def = get_definition();
    if (!def) return;
    // Created at the first scored round and kept for the following ones, so a row gathers one
    // score per round.
    if (!score_table.rows) score_table.create(def->team_count, def->round_count);
    const bool final = def->is_campaign_final();
    const i32 r = round - 1;
    i32 player_score = 0;
    for (i32 i = 0; i < score_table.row_count; ++i) {
        ScoreRow& row = score_table.rows[i];
        // Team -1 marks the player's row; computer teams are numbered from 0.
        if (row.team != -1) continue;
        UnitChef* cook = team_member(chosen_chef);
        player_score = player_dish_score(cook);
        if (r >= 0 && r < row.score_count) row.scores[r] = player_score;
        // The cook learns from the dish after it has been scored, so the gain cannot raise this
        // round's score.
        if (cook) cook->gain_skill_from_dish(chosen_recipe, true);
    }
    for (i32 i = 0; i < score_table.row_count; ++i) {
        ScoreRow& row = score_table.rows[i];
        // For the player's row get_team(-1) returns null, which keeps that row's score from being
        // overwritten here.
        const ContestTeam* team = def->get_team(row.team);
        if (!team || !team->competitor_count) continue;
        const i32 c = round_cook_of_team(row.team);
        // A cook index past the end of the team falls back to the first competitor; the test above
        // has made sure there is one.
        const ContestCompetitor& competitor = team->competitors[c < team->competitor_count ? c : 0];
        if (r >= 0 && r < row.score_count) row.scores[r] = competitor_score(competitor, player_score);
    }
    score_table.sort(final);
}

// The item ids live in the definition, so they are zeroed once the items are gone, even if there
// is no place to remove them from. A repeated call then finds nothing to remove. It must run while
// the contest still has the definition that placed the dishes.
void CookContest::remove_dishes() {
    ContestDef* def = get_definition();
    Place* place = get_floor();
    if (!def) return;
    if (def->dish_item && place) place->remove_item_by_id(def->dish_item, false, true);
    def->dish_item = 0;
    for (i32 t = 0; t < def->team_count; ++t) {
        if (def->teams[t].dish_item && place) place->remove_item_by_id(def->teams[t].dish_item, false, true);
        def->teams[t].dish_item = 0;
    }
}

// Drops the round's choices so that the player chooses afresh, and returns to the phase that
// start_cooking() requires. The round count of the definition is not compared here, so the caller
// decides whether another round is due.
void CookContest::next_round() {
    remove_dishes();
    chosen_recipe = 0;
    chosen_chef = 0;
    chosen_ingredients.clear(true);
    rating_bonus = 0;
    run_step = kNextRoundStep;
    ++round;
    phase = PHASE_CHOOSING;
}

// Must run before finish(), which goes on to another definition or resets the contest. The place
// is counted from 0 while prizes are numbered from 1, hence place + 1. A place without a prize
// entry can still earn an award, as that is given first.
void CookContest::award_prizes() {
    ContestDef* def = get_definition();
    if (!def) return;
    const i32 place = score_table.player_place();
    if (place <= 2) {
        // The award's name and its place, with room for any i32.
        char award[ContestDef::kAwardNameMax + 12];
        // The award code is the contest's award name with the finishing place attached: "Cup" and
        // place 0 give "Cup1".
        std::snprintf(award, sizeof award, "%s%d", def->award_name, place + 1);
        award_array.add_by_code(award);
    }
    const ContestPrize* prize = def->get_prize(place + 1);
    if (!prize) return;
    const char* title = contest_title(*def);
    // Only a win makes the cooked recipes more popular. A single popularity value applies to every
    // round's recipe; otherwise value r goes with round r. With 3 values and 5 rounds, the recipes
    // of rounds 4 and 5 gain no popularity but still get the note.
    if (place == 0)
        for (i32 r = 1; r <= def->round_count && r <= kRoundRecipes; ++r) {
            Recipe* recipe = recipe_array.get(round_recipes[r - 1]);
            if (!recipe) continue;
            // A recipe of rank 0 is added to the ranking before its popularity is raised.
            if (pop_rank.recipe_rank(recipe->id) == 0) pop_rank.add_recipe(recipe->id);
            if (prize->popularity_count == 1)
                recipe->add_popularity(prize->popularity[0]);
            else if (r <= prize->popularity_count)
                recipe->add_popularity(prize->popularity[r - 1]);
            recipe->add_note(t_ckcont_cookcont_1(title));
        }
    Group* company = player_company();
    if (company && prize->cash > 0) company->add_direct_income(FINANCE_OTHER_INCOME, prize->cash, false);
    for (i32 i = 0; company && i < prize->ingredient_count; ++i)
        company->make_ingredient_available(prize->ingredients[i]);
    // Prize recipes that the recipe table does not know, or that the player already has, are
    // passed over, so a prize adds no duplicate.
    for (i32 i = 0; i < prize->recipe_count; ++i)
        if (recipe_res.get_recipe(prize->recipes[i]) && !recipe_array.find_recipe(prize->recipes[i]))
            recipe_array.add(prize->recipes[i], true, 0);
    // The whole team shares the reward, including members who never cooked.
    for (i32 m = team_list.count; m >= 1; --m) {
        UnitChef* chef = team_member(m);
        if (!chef) continue;
        if (place == 0) chef->add_title(t_ckcont_cookcont_2(title));
        // The low byte is read back as a signed value, so a negative reputation survives the cast:
        // -5 becomes 251 and then -5 again.
        chef->add_reputation_and_morale(i8(prize->reputation & 0xff), prize->morale);
        const ContestSkillReq& skill = prize->skill;
        // A known recipe takes precedence over the cuisine skill. The class and type count only
        // from 1 up to the number available; if neither branch applies, the chef gets no skill.
        if (recipe_res.get_recipe(skill.recipe))
            chef->raise_recipe_skill(skill.recipe, float(skill.level));
        else if (skill.cuisine_type >= 1 && skill.cuisine_class >= 1 &&
                 skill.cuisine_type <= RecipeRes::available_cuisine_types() &&
                 skill.cuisine_class <= RecipeRes::available_cuisine_classes())
            chef->add_contest_class_skill(skill.cuisine_class, skill.cuisine_type, skill.level);
    }
}

// Clears the hall, moves on to what follows the contest and, after a won campaign final, replaces
// the world with the title world and plays the ending.
void CookContest::finish(bool won) {
    remove_dishes();
    const ContestDef* def = get_definition();
    const ScoreRow* first = score_table.get(0);
    const bool top = won && first && first->team == -1;
    // Both endings are settled here because continue_after() below replaces or resets the
    // definition these tests read. The player must hold the top row of the score table as well as
    // have `won` set.
    const bool ending_a = top && def && def->is_campaign_final();
    const bool ending_b = top && def && def->is_campaign2_final();
    phase = PHASE_ENDED;
    if (Place* place = get_floor())
        for (i32 i = place->units.count; i >= 1; --i) {
            // Units are stopped before they are taken out, and the loop runs backwards so that a
            // removal does not shift the entries still to come.
            if (Unit* unit = place->get_unit(i)) unit->stop(false);
            place->remove_unit(i);
        }
    contest_view_hooks.leave_place();
    continue_after(won);
    // For other contests the work ends here, and the game carries on in the present world.
    if (!ending_a && !ending_b) return;
    // The campaign is complete: the title world comes back with the title
    // menu behind it, and the ending plays in the story place.
    game.count_completed_campaign();
    game.begin_busy();
    sys.restore_speed(false);
    sound_man.play_music_cue(kCampaignEndCue);
    sound_man.stop_all(true, true);
    game_run_hooks.clear_world();
    game_run_hooks.new_game();
    panels().show_title_menu();
    panels().tutorial_reset();
    sys.set_game_mode(GAME_MODE_CITY, true);
    game_views.reset_camera(true);
    // Set after new_game(), so these zeros are what remains when the busy section ends.
    game.game_type = 0;
    game.scenario_number = 0;
    game.end_busy();
    // The ending script is chosen by which campaign was won, and it is set only if the place could
    // be entered and is shown.
    if (game_views.enter_place_by_name(kIntroPlace))
        if (Place* intro = game_views.shown_place()) intro->set_script_name(ending_a ? kEndingScript : kEnding2Script);
    cinematics_panel.clear_text();
    sys.set_game_mode(GAME_MODE_PLACE, true);
}

// Picks the win or the loss branch of the definition. A win needs both `won` and first place, so a
// second place follows the losing branch even when `won` is true.
void CookContest::continue_after(bool won) {
    const ContestDef* def = get_definition();
    Place* place = get_floor();
    const bool win = won && score_table.player_place() == 0;
    // Local copies are needed because set_definition() and reset() below give up the definition
    // these names come from. The memcpy calls take the size of the local buffers, so kNameMax here
    // must not exceed that of ContestDef.
    char next[kNameMax + 1] = {}, script[kNameMax + 1] = {};
    if (def) {
        std::memcpy(next, win ? def->win_next : def->lose_next, sizeof next);
        std::memcpy(script, win ? def->win_script : def->lose_script, sizeof script);
    }
    if (place) {
        if (script[0]) {
            place->set_script_name(script);
        } else {
            // With no script given, the place's present one is set again. It goes through a copy
            // so that the argument does not point into the field being set.
            char own[Place::kScriptNameMax + 1];
            std::memcpy(own, place->script_name, sizeof own);
            place->set_script_name(own);
        }
    }
    if (next[0]) {
        set_definition(next);
    } else {
        // The floor is saved before reset() so that init() can tie the emptied contest to the same
        // place again. The definition name is cleared in between, which leaves no contest named.
        const i16 floor = floor_id;
        reset();
        definition_name[0] = 0;
        init(floor);
        // A contest place whose chain has ended is closed to the player.
        if (place) place->access = 0;
    }
}
