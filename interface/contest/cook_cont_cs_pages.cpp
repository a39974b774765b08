// The cooking stage's information pages: the round's requirement, the
// chosen chef's skill and the dish's ratings (or a competitor's reduced
// page), the chef's cuisine skill table and recipe skill list, and the
// cooking progress bar; with the two lists they draw from.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/app/help_system.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/company_recipe.h"
#include "game/contest/cook_contest.h"
#include "game/flow/game.h"
#include "game/interior/place.h"
#include "game/res/name_tables.h"
#include "game/res/recipe_res.h"
#include "game/res/unit_constants.h"
#include "game/res/staff_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "generated/texts/t_ckcont.h"
#include "generated/texts/t_help2.h"
#include "interface/customers/chef_choice_panel.h"
#include "interface/contest/contest_layout.h"
#include "interface/contest/cook_cont_cs_panel.h"

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kRoundColour = 0xFFF7AC48u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kPlayerBar = 53, kRivalBar = 54, kPortraitBar = 77, kProgressBar = 199;

const char* const kClassIcons[] = {"usa", "french", "italian", "german", "coffee", "dessert"};
const char* const kClassLetters[] = {"AM", "FR", "IT", "GE", "CF", "DS"};
const char* const kTypeIcons[] = {"bre",  "app",   "soup",  "main",  "des",   "cHot", "cIced", "cTea",
                                  "cOth", "cFood", "dCake", "dPast", "dSorb", "dOth", "dBev"};

// Both lookups take ids that count from 1; 0 or an unknown id gives null, which put() skips, so a
// round without a class or type needs no test of its own.
const char* class_icon(i32 c) { return c >= 1 && c <= 6 ? kClassIcons[c - 1] : nullptr; }
const char* type_icon(i32 t) { return t >= 1 && t <= 15 ? kTypeIcons[t - 1] : nullptr; }

i32 W() { return current_display_mode.width; }

void put(i32 x, i32 y, const char* name, const ImageOptions& o = {}) {
    if (name) canvas.put_bitmap(i16(x), i16(y), name, &cook_cont_cs_res, o);
}

// A page's portrait at the top right: the unit's unique model names it.
void portrait(i32 w, const Unit* unit) {
    if (unit && unit->has_unique_model())
        canvas.put_bitmap(i16(w - 55), 20, unit->unique_model_name(), &chef_portrait_res, {});
}

// The round's requirement as its title.
void round_title(const ContestRound* round, char* out, size_t size) {
    out[0] = 0;
    if (!round) return;
    // A required recipe names the round by itself. An id the table doesn't know falls through to
    // the wording by class and type.
    const RecipeInfo* named = round->recipe ? recipe_res.get_recipe(round->recipe) : nullptr;
    if (named) {
        std::snprintf(out, size, "%s", named->name);
        return;
    }
    if (!round->cuisine_class && !round->cuisine_type) {
        std::snprintf(out, size, "%s", t_ckcont_cccksin_13());
        return;
    }
    const CuisineClass* c = recipe_res.get_cuisine_class(round->cuisine_class);
    const CuisineType* t = recipe_res.get_cuisine_type(round->cuisine_type);
    // The class name brings its own leading space, so leaving it out doesn't put two spaces before
    // the type.
    std::snprintf(out, size, "%s%s%s %s", t_ckcont_cccksin_12(), c ? " " : "", c ? c->name : "",
                  t ? t->name : t_ckcont_cccksin_14());
}

// Stars of a rating from x 48 at row y; answers the positions drawn.
i32 stars(float rating, i32 y, bool by_fraction) {
    u8 half = 0;
    // The two half-star rules can differ: one tests the fraction of the star count, the other uses
    // the flag rating_to_stars() sets. A count of 3.5 by fraction draws three whole stars and a
    // half one, and answers 4.
    const float s = Game::rating_to_stars(rating, &half);
    const i32 whole = i32(s);
    const bool half_star = by_fraction ? s - float(whole) >= 0.5f : half != 0;
    i32 drawn = 0;
    for (i32 i = 0; i < 5; ++i) {
        const i32 x = 48 + 11 * i;
        if (i < whole) {
            put(x, y, "star");
            ++drawn;
        } else if (i == whole && half_star) {
            put(x, y, "star", {.src_x1 = 0, .src_y1 = 0, .src_x2 = 8, .src_y2 = -1});
            ++drawn;
        }
    }
    return drawn;
}

}  // namespace

// ---- the lists ----------------------------------------------------------------------------------------------

void CookContCSPanel::select_chef(i32 unit) {
    // The rows are heap objects owned by the list, so the old ones are freed before the new chef's
    // are added. A unit that is missing or no chef leaves the list empty.
    free_skill_rows();
    Unit* u = unit_array.get(unit);
    UnitChef* chef = u ? u->as_chef() : nullptr;
    const ContestDef* def = current_definition();
    CookContest* contest = current_contest();
    const ContestRound* round = def && contest ? def->get_round(contest->round) : nullptr;
    for (i32 type = 1; chef && type <= RecipeRes::available_cuisine_types(); ++type) {
        // The position the header is about to take; after the recipes are tried, a count still
        // equal to it means that the type got none.
        const i32 header = skill_rows.count + 1;
        ContestSkillRow* row = mem_new<ContestSkillRow>();
        row->kind = ContestSkillRow::HEADER;
        row->id = i16(type);
        skill_rows.append(&row);
        for (i32 i = 1; i <= chef->recipe_count(); ++i) {
            const RecipeInfo* info = recipe_res.get_recipe(chef->get_recipe(i)->recipe);
            if (!info || info->default_cuisine_type() != type || !UnitChef::can_cook(i16(i))) continue;
            // A round naming a recipe accepts that one alone. Otherwise class and type must both
            // match, and a zero in either accepts everything; without a round each recipe passes.
            const bool meets =
                !round ||
                (round->recipe ? info->id == round->recipe
                               : (!round->cuisine_class || info->find_cuisine_class(round->cuisine_class)) &&
                                     (!round->cuisine_type || info->default_cuisine_type() == round->cuisine_type));
            if (!meets) continue;
            ContestSkillRow* r = mem_new<ContestSkillRow>();
            r->kind = ContestSkillRow::RECIPE;
            // A recipe row keeps the index in the chef's own recipe list, while a header row keeps
            // the cuisine type, so the id can be read only after looking at the kind.
            r->id = i16(i);
            skill_rows.append(&r);
        }
        if (skill_rows.count == header) {
            // The row is freed while the list still holds its pointer, since skill_row() reads it
            // from there.
            mem_delete(skill_row(header));
            skill_rows.remove(header);
        }
    }
    // An empty list still gets the range 1 to 1, so that the upper end doesn't fall below the
    // lower.
    skill_slider.set_range(1, std::max(1, skill_rows.count), 1);
}

// Orders the recipe ids for std::sort: by default cuisine type, then by name byte for byte. An id
// without a recipe counts as type 0 with an empty name, and equal keys answer false, as a strict
// order requires.
bool CookContCSPanel::compare_recipes(i16 a, i16 b) {
    const Recipe* ra = recipe_array.get(a);
    const Recipe* rb = recipe_array.get(b);
    const RecipeInfo* ia = ra ? recipe_res.get_recipe(ra->definition) : nullptr;
    const RecipeInfo* ib = rb ? recipe_res.get_recipe(rb->definition) : nullptr;
    const i32 ta = ia ? ia->default_cuisine_type() : 0, tb = ib ? ib->default_cuisine_type() : 0;
    if (ta != tb) return ta < tb;
    return std::strcmp(ra ? ra->name : "", rb ? rb->name : "") < 0;
}

// Appends the company recipes that satisfy the round, then sorts them. It doesn't empty recipe_ids
// itself, so the caller has to clear the list first, as show() does; otherwise the entries would
// double.
void CookContCSPanel::build_recipe_list() {
    const ContestDef* def = current_definition();
    CookContest* contest = current_contest();
    const ContestRound* round = def && contest ? def->get_round(contest->round) : nullptr;
    if (!round) return;
    for (i32 r = recipe_array.size(); r >= 1; --r) {
        const Recipe* recipe = recipe_array.get(r);
        const RecipeInfo* info = recipe ? recipe_res.get_recipe(recipe->definition) : nullptr;
        if (!info) continue;
        bool taken;
        if (round->recipe) {
            taken = info->id == round->recipe;
        } else {
            // Without a required class the recipe's first class must at least be available. Here a
            // type matches as soon as find_cuisine_type() finds it, whereas select_chef() compares
            // only the default type.
            taken = (!round->cuisine_type || info->find_cuisine_type(round->cuisine_type)) &&
                    (round->cuisine_class ? info->find_cuisine_class(round->cuisine_class) != 0
                                          : RecipeRes::is_cuisine_class_available(info->first_cuisine_class()));
        }
        const i16 id = i16(r);
        if (taken) recipe_ids.append(&id);
    }
    // Sorted in a scratch copy: the list holds 16-bit ids.
    const i32 n = recipe_ids.count;
    // Elements count from 1, so get(1) is the start of the list's storage, and the sort works
    // directly on it. That needs the ids to lie next to each other as i16 values.
    i16* ids = static_cast<i16*>(recipe_ids.get(1));
    if (n > 1 && ids) std::sort(ids, ids + n, compare_recipes);
}

// ---- the ratings ------------------------------------------------------------------------------------------

i32 CookContCSPanel::shown_food_rating(UnitChef* chef) const {
    CookContest* contest = current_contest();
    return contest ? contest->player_dish_score(chef) : 0;
}

// Turns the time gathered by accumulate_cooking() into the share the bar shows. It also scans the
// floor for contestants, because the bar may fill completely as soon as none of them is still at
// work.
float CookContCSPanel::progress_share() const {
    CookContest* contest = current_contest();
    const ContestDef* def = contest ? contest->get_definition() : nullptr;
    if (!contest) return 0.0f;
    bool all_done = true;
    Place* place = contest->get_floor();
    // Counts the contestants in either task. Without it a floor with no contestants would keep
    // all_done true and show a full bar.
    i32 seen = 0;
    for (i32 i = place ? place->units.count : 0; i >= 1; --i) {
        Unit* unit = place->get_unit(i);
        UnitPlayer* p = unit ? unit->as_player() : nullptr;
        if (!p) continue;
        // A cook preparing the dish has set its contest task aside at step 95.
        if (p->task.id == UnitPlayer::TASK_PREPARE_FOOD) {
            ++seen;
            all_done = false;
        } else if (p->task.id == UnitPlayer::TASK_COOK_CONT) {
            ++seen;
            all_done &= p->task.state == UnitPlayer::CONT_WAIT || p->task.state == UnitPlayer::CONT_STAND;
        }
    }
    return contest_layout::cook_progress(cook_progress, def ? def->team_count : 0, unit_constants.max_anim,
                                         contest->phase == CookContest::PHASE_JUDGING, seen > 0 && all_done);
}

// ---- the pages ----------------------------------------------------------------------------------------------

namespace {

// The frame, icons, round number and title both pages share.
void page_frame(i32 pass, const CookContest& contest, const ContestRound* round, bool dish_shown) {
    char title[128];
    round_title(round, title, sizeof title);
    // The title's width in pixels sets the length of the frame's middle piece and of the hover
    // area: a width of 100 stretches the piece from 44 to 144 and puts the right end at 145.
    const i32 T = font_verdana_12_bold.text_width(title, -1, 0, 0, 1.0f);
    if (pass == 1) {
        put(4, 4, "RoundBox");
        put(4, 28, "bigstrL");
        put(44, 28, "bigstr1p", {.right = i16(44 + T)});
        put(45 + T, 28, "bigstrR");
        if (dish_shown) put(8, 60, "bigbox");
        // Class and type together show two icons, a class alone its letters, and a type alone its
        // icon. With neither, type_icon(0) is null and nothing is drawn.
        const i32 c = round ? round->cuisine_class : 0, t = round ? round->cuisine_type : 0;
        if (c && t) {
            put(12, 39, type_icon(t));
            put(3, 32, class_icon(c));
        } else if (c) {
            put(9, 33, c >= 1 && c <= 6 ? kClassLetters[c - 1] : nullptr);
        } else {
            put(7, 36, type_icon(t));
        }
    }
    // Their hover help, every pass: the title names the dish, the round number the round.
    help_system.set_custom_help(36, 37, 37 + T, 52, t_help2_cccksin_3(), t_help2_cccksin_4(title));
    help_system.set_custom_help(10, 12, 55, 24, t_help2_cccksin_1(contest.round), t_help2_cccksin_2());
    if (pass == 4) {
        font_verdana_10_bold.put_text(10, 12, t_ckcont_cccksin_1(), kWhite, -1, 0, kTint, {});
        font_verdana12_bold_outline.put_text(52, 7, misc.format_number(contest.round, 1), kRoundColour, -1, 0, kTint,
                                             {});
        font_verdana_12_bold.put_text(36, 37, title, kWhite, -1, 0, kTint, {});
    }
}

// The chef block's three hover help codes: skill, ingredient rating, food rating.
void block_help() {
    help_system.set_help(17, 194, 147, 221, "CCCHEFSR");
    help_system.set_help(12, 220, 142, 247, "CCINGREQ");
    help_system.set_help(16, 240, 146, 267, "CCFOODRA");
}

// Draws the skill row both pages share. The length per hundred differs between the player and a
// competitor: skill 80 at 53 gives 42 pixels, so the bar runs from 50 to 92.
void skill_block(i32 pass, float skill, i32 per_hundred, i32 number_x, float skill_number) {
    block_help();
    if (pass == 1) {
        put(8, 192, "chefdetp");
        put(17, 194, "chefskil");
        put(49, 200, "csbarbg", {.right = 104});
        put(50, 201, "progb1px", {.right = i16(50 + contest_layout::bar_length(skill, per_hundred))});
    }
    if (pass == 4)
        font_verdana_10.put_text(number_x, 202, misc.format_number(-i32(skill_number), 3), kWhite, -1, 0, kTint, {});
}

}  // namespace

// Draws one member of the player's team. The member is a place in the team, counted from 1, and
// need not be the chosen chef; one who isn't gets the reputation, cuisine table and recipe list,
// but no dish ratings. The method also settles skill_list_top, on which the slider, the chef
// buttons and the hover test rely.
void CookContCSPanel::disp_dish_page(i32 pass, i32 member) {
    CookContest* contest = current_contest();
    const ContestDef* def = current_definition();
    if (!contest || !def) return;
    const ContestRound* round = def->get_round(contest->round);
    UnitChef* chef = contest->team_member(member);
    const Recipe* recipe = recipe_array.get(contest->chosen_recipe);
    const bool block = chef && member == contest->chosen_chef && recipe;
    page_frame(pass, *contest, round, member == contest->chosen_chef && recipe);
    const i32 w = W();
    if (block) {
        const RecipeInfo* info = recipe_res.get_recipe(recipe->definition);
        const float k = float(chef->get_dish_skill(contest->chosen_recipe, false));
        skill_block(pass, k, kPlayerBar, 115, k);
        if (pass == 4)
            font_verdana_10.center_paragraph(10, 155, 150, 186, recipe->name, kBlack, {.modes = kTint, .alignment = 2});
        // The mean of the definition's base rating and the chef's ingredient score: 70 and 90 give
        // 80. A recipe with an unknown definition counts 0 for the first half.
        const float ingredient =
            (float(info ? info->base_rating : 0) + recipe->ingredient_score_place(chef->id)) / 2.0f;
        const i32 food = shown_food_rating(chef);
        if (pass == 1) {
            put(12, 220, "ingrrati");
            stars(ingredient, 220, true);
            put(16, 240, "experati");
            stars(float(food), 242, false);
        }
        if (pass == 4) {
            font_verdana_10.put_text(103, 222, misc.format_number(-misc.round(ingredient), 3), kWhite, -1, 0, kTint,
                                     {});
            font_verdana_10.put_text(103, 244, misc.format_number(-food, 3), kWhite, -1, 0, kTint, {});
        }
    }
    // The reputation corner with the chef's dish skill.
    const StaffInfo* staff = chef ? staff_res.get(chef->staff_id) : nullptr;
    const i32 N = font_verdana_10_bold.text_width(t_ckcont_cccksin_18(), -1, 0, 0, 1.0f);
    // The skill as a share of 100; at 50 the bar below is cut to 38 of its 77 pixels. Without a
    // chef or recipe it stays empty.
    const float v = chef && recipe ? float(chef->get_dish_skill(contest->chosen_recipe, false)) / 100.0f : 0.0f;
    if (pass == 1) {
        put(w - 60, 28, "REP_BAR3");
        put(w - N - 60, 28, "REP_BAR2", {.right = i16(w - 61)});
        put(w - N - 100, 28, "REP_BAR1");
        portrait(w, chef);
        put(w - 90, 68, "barbase");
        put(w - 89, 69, "bar", {.src_x1 = 0, .src_y1 = 0, .src_x2 = i32(float(kPortraitBar) * v), .src_y2 = -1});
    }
    help_system.set_help(w - 160, 28, w - 60, 48, "CCReput");
    if (pass == 4 && chef) {
        font_verdana10_bold_outline.center_text(w - N - 101, 28, w - N - 61, 52,
                                                misc.format_number(chef->reputation, 1), kWhite, 0, kTint, {});
        font_verdana_10_bold.center_text(w - N - 61, 34, w - 61, 47, t_ckcont_cccksin_18(), kWhite, 0, kTint, {});
        if (staff) font_verdana12_bold_outline.put_text_right(w - 10, 54, staff->full_name, kWhite, 0, kTint, {});
        font_verdana10_bold_outline.put_text_right(w - 10, 83, t_ckcont_cccksin_7(), kWhite, 0, kTint, {});
        font_verdana10_bold_outline.center_text(w - 150, 95, w - 10, 105, t_ckcont_ccstep1_43(), kWhite, 0, kTint, {});
        font_verdana10_bold_outline.center_text(w - 150, skill_list_top, w - 20, skill_list_top + 13,
                                                t_ckcont_ccstep1_42(), kWhite, 0, kTint, {});
    }
    // The cuisine skill table; the controls under it follow its end.
    i32 y = 110;
    for (i32 g = 1; g <= RecipeRes::available_cuisine_groups(); ++g) {
        // Sixteen types at most fit a group's row; the count test keeps the array from
        // overflowing.
        i32 types[16], count = 0;
        for (i32 t = 1; t <= RecipeRes::available_cuisine_types() && count < 16; ++t)
            if (RecipeRes::cuisine_type_group(t) == g) types[count++] = t;
        if (pass == 1) {
            put(w - 150, y, "cskRowT");
            for (i32 i = 0; i < count; ++i) put(w - 130 + 24 * i, y, type_icon(types[i]));
        }
        y += 16;
        for (i32 d = 1; d <= RecipeRes::available_cuisine_classes(); ++d) {
            if (RecipeRes::cuisine_class_group(d) != g) continue;
            if (pass == 1) {
                put(w - 150, y, d % 2 ? "cskRowL" : "cskRowD");
                put(w - 150, y, class_icon(d));
                for (i32 i = 0; chef && i < count; ++i) {
                    const float s = chef->update_cuisine_skill(d, types[i]) / 100.0f;
                    // The picture is cut and its target narrowed by the same length, so the bar is
                    // shortened without being squeezed: skill 50 shows 8 of 17 pixels.
                    const i32 x = w - 130 + 24 * i, len = i32(17.0f * s);
                    put(x + 4, y + 5, "CSKBARFU",
                        {.src_x1 = 0,
                         .src_y1 = 0,
                         .src_x2 = len,
                         .src_y2 = 6,
                         .right = i16(x + 4 + len),
                         .bottom = i16(y + 11)});
                }
            }
            y += 16;
        }
    }
    // Done only on a change, as place_controls() moves the slider, the mini-game button and all
    // chef buttons. It also updates skill_list_top, so L below is already the new top.
    if (y != skill_list_top) place_controls(y);
    // The recipe skill list.
    const i32 L = skill_list_top, first = skill_slider.value;
    // The slider's value is the first row shown. The step of 16 pixels is in the loop header so
    // that a skipped row still takes its place; is_mouse_on_scene() repeats this layout and must
    // change with it.
    for (i32 i = first, ry = L + 14; i <= skill_rows.count && i < first + kPageRows; ++i, ry += 16) {
        const ContestSkillRow* row = skill_row(i);
        if (!row) continue;
        if (row->kind == ContestSkillRow::HEADER) {
            static const char* const kBars[] = {"breBar",   "appBar",   "soupBar",  "mainBar", "desBar",
                                                "cHotBar",  "cIcedBar", "cTeaBar",  "cOthBar", "cFoodBar",
                                                "dCakeBar", "dPastBar", "dSorbBar", "dOthBar", "dBevBar"};
            const CuisineType* type = recipe_res.get_cuisine_type(row->id);
            if (pass == 1) {
                put(w - 150, ry, "rskBar");
                put(w - 150, ry, row->id >= 1 && row->id <= 15 ? kBars[row->id - 1] : nullptr);
            }
            if (pass == 4 && type)
                font_verdana_10_bold.center_text(w - 135, ry + 2, w - 25, ry + 13, type->name, kWhite, 0, kTint, {});
            continue;
        }
        // The id indexes the recipes of the chef that select_chef() read, so the list must have
        // been built for the member drawn here, or the rows would name other recipes.
        const ChefRecipe* entry = chef ? chef->get_recipe(row->id) : nullptr;
        const RecipeInfo* info = entry ? recipe_res.get_recipe(entry->recipe) : nullptr;
        if (!info) continue;
        if (pass == 1) {
            put(w - 150, ry, i % 2 ? "rsk2" : "rsk1");
            // Cuts the top of the bar so that it fills from below: skill 50 skips the first 5 rows
            // and starts drawing 5 pixels lower.
            const i32 f = i32(10.0f * (1.0f - entry->skill / 100.0f));
            put(w - 147, ry + 3 + f, "sbar_p", {.src_x1 = 0, .src_y1 = f, .src_x2 = -1, .src_y2 = -1});
        }
        if (pass == 4)
            font_verdana_10.put_paragraph(w - 135, ry + 2, w - 25, ry + 13, info->name, kWhite, {.modes = kTint});
        help_system.set_custom_help(w - 150, ry, w - 22, ry + 16, t_help2_ccstep1_1(), info->name);
    }
    skill_slider.visible = skill_rows.count > kPageRows;
    // Left disabled after drawing; detect() enables it just before reading it.
    skill_slider.enabled = 0;
    skill_slider.disp(pass);
}

// Draws a competitor from the contest definition instead of from a chef: dish, name and score
// range. The single figure t serves as skill, ingredient rating and food rating alike.
void CookContCSPanel::disp_rival_page(i32 pass, i32 unit) {
    CookContest* contest = current_contest();
    const ContestDef* def = current_definition();
    Unit* u = unit_array.get(unit);
    UnitPlayer* p = u ? u->as_player() : nullptr;
    const ContestTeam* team = def && p ? def->get_team(p->team) : nullptr;
    // Here the slot counts from 0 and indexes the competitors, unlike the player's team, whose
    // slots count from 1.
    if (!contest || !team || p->slot < 0 || p->slot >= team->competitor_count) return;
    const ContestCompetitor& c = team->competitors[p->slot];
    // competitor_recipe() gives a recipe definition directly, whereas chosen_recipe is a place in
    // recipe_array.
    const RecipeInfo* dish = recipe_res.get_recipe(contest->competitor_recipe(unit));
    page_frame(pass, *contest, def->get_round(contest->round), dish != nullptr);
    const i32 w = W();
    // The middle of the competitor's score range: 60 and 80 give 70.
    const float t = float(c.score_min + c.score_max) / 2.0f;
    if (pass == 1) {
        portrait(w, u);
        put(w - 90, 68, "barbase");
        put(w - 89, 69, "bar",
            {.src_x1 = 0, .src_y1 = 0, .src_x2 = i32(float(kPortraitBar) * t / 100.0f), .src_y2 = -1});
    }
    if (pass == 4) {
        if (dish)
            font_verdana_10.center_paragraph(10, 155, 150, 186, dish->name, kBlack, {.modes = kTint, .alignment = 2});
        const auto* name = c.name_id >= 1 && c.name_id <= cook_cont_comp_name_res.count
                               ? cook_cont_comp_name_res.get(c.name_id)
                               : nullptr;
        if (name) font_verdana12_bold_outline.put_text_right(w - 10, 54, name->name, kWhite, 0, kTint, {});
    }
    if (contest->phase == CookContest::PHASE_CHOOSING) go_button.disp(pass);
    // The ratings appear only during cooking and only for the competitor who cooks for this team
    // in the round.
    if (contest->phase == CookContest::PHASE_COOKING && contest->round_cook_of_team(p->team) == p->slot) {
        skill_block(pass, t, kRivalBar, 115, t);
        if (pass == 1) {
            put(12, 220, "ingrrati");
            stars(t, 220, false);
            put(16, 240, "experati");
            stars(t, 242, false);
        }
        if (pass == 4) {
            font_verdana_10.put_text(103, 222, misc.format_number(-i32(t), 3), kWhite, -1, 0, kTint, {});
            font_verdana_10.put_text(103, 244, misc.format_number(-i32(t), 3), kWhite, -1, 0, kTint, {});
        }
    }
}

void CookContCSPanel::disp_cooking_progress(i32 pass) {
    const i32 w = W(), h = current_display_mode.height, x = (w - 216) / 2;
    const float p = progress_share();
    if (pass == 1) {
        put(x, h - 40, "progbBG");
        put(x + 8, h - 32, "progb1px", {.right = i16(x + 8 + i32(p * float(kProgressBar)))});
    }
    if (pass == 4) {
        font_verdana12_bold_outline_shadow.put_text(x, h - 50, t_ckcont_cccksin_20(), kWhite, -1, 0, kTint, {});
        font_verdana12_bold_outline_shadow.put_text_right(x + 215, h - 50, t_ckcont_cccksin_21(), kWhite, 0, kTint, {});
    }
}
