// The chef page's skill view: the recipes the shown chef (or, while hiring,
// the chef candidate) can cook, grouped under their cuisine types, each row
// with a small bar for the skill. Groups collapse and expand; the list
// scrolls by lines with the skill slider. The rows are made only when the
// chef, the candidate, the filter or the restaurant changes, never per frame.
#include "engine/base/types.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/res/recipe_res.h"
#include "game/res/staff_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "interface/panel_layout.h"
#include "interface/staff/staff_panel.h"
#include "interface/staff/staff_rows.h"

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr i32 kLineHeight = 16;
constexpr i32 kRowX = 24, kRowRight = 151, kToggleX = 141, kToggleRight = 148;
constexpr i32 kTextX = 39, kTitleTextRight = 139, kRowTextRight = 149;
// The one filter value that narrows the list. With it passes_filter keeps just the recipes found
// on the restaurant's menu; any other value lets all of them through.
constexpr u8 kMenuOnly = 2;

// The title strip's picture of each cuisine type, [type - 1].
constexpr const char* kTypeBars[ChefInfoPanel::kCuisineTypes] = {
    "breBar",  "appBar",   "soupBar",  "mainBar",  "desBar",   "cHotBar", "cIcedBar", "cTeaBar",
    "cOthBar", "cFoodBar", "dCakeBar", "dPastBar", "dSorbBar", "dOthBar", "dBevBar"};

// Takes the i32 layout sums and narrows them to the i16 coordinates the canvas expects, so callers
// can add offsets without casts.
void put(i32 x, i32 y, const char* name, BmpRes* set, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, set, options);
}

// The game data may define more cuisine types than the panel has groups and title pictures.
// Capping the number here keeps [type - 1] inside kTypeBars and [type] inside skill_groups.
i32 type_count() {
    const i32 n = RecipeRes::available_cuisine_types();
    return n < ChefInfoPanel::kCuisineTypes ? n : ChefInfoPanel::kCuisineTypes;
}

// The cuisine type a recipe is listed under, 0 when it has none shown here.
i32 type_of(i32 recipe) {
    // An unknown recipe and a type beyond type_count() both give 0, which the callers treat as
    // "leave it out", so such a recipe is neither counted nor given a row.
    const RecipeInfo* r = recipe_res.get_recipe(recipe);
    const i32 t = r ? r->default_cuisine_type() : 0;
    return t >= 1 && t <= type_count() ? t : 0;
}

// Whether the menu filter lets a recipe of the chef through.
bool passes_filter(const Firm* firm, u8 filter, i32 recipe) {
    // Without a firm there is no menu to compare with, so nothing is filtered. A firm that has no
    // menu object lets nothing through under kMenuOnly.
    if (!firm || filter != kMenuOnly) return true;
    const FoodMenu* menu = firm->get_food_menu();
    return menu && menu->find_dish_by_recipe(i16(recipe)) > 0;
}

// Calls f(recipe, skill) for every recipe the view lists, in list order.
template <class F>
void for_each_listed(const ChefInfoPanel& p, const UnitChef* chef, F f) {
    // Counting, filling and the staleness check all walk through here, so they agree on what is
    // listed. A chef's recipes are numbered from 1 and pass the menu filter; a candidate's are not
    // filtered.
    if (p.action == ChefInfoPanel::NO_ACTION && chef) {
        for (i32 i = 1; i <= chef->recipe_count(); ++i) {
            const ChefRecipe* r = chef->get_recipe(i);
            if (r && r->recipe > 0 && passes_filter(p.current_firm, p.skill_filter, r->recipe))
                f(i32(r->recipe), r->skill);
        }
    } else if (p.action == ChefInfoPanel::HIRE && p.chef_candidate != 0) {
        const StaffInfo* c = staff_res.get(p.chef_candidate);
        // A candidate's slots are a fixed array ended early by the first recipe 0, so a recipe
        // stored after an empty slot is not listed.
        for (i32 i = 0; c && i < StaffInfo::kRecipeSlots && c->recipes[i].recipe != 0; ++i)
            f(i32(c->recipes[i].recipe), c->recipes[i].skill);
    }
}

// The skill list's buttons, placed where drawn: a cuisine's expand and
// collapse toggles, and a recipe's line, dark and light in turn.
using C = ChefInfoPanel;
constexpr ButtonOptions kLatch = {.release_mode = 1};
constexpr PanelButtonRow<C> kCuisineHeader = {
    nullptr, {"listd_d", "listd_d", "listd_o"}, 0, 0, nullptr, nullptr, nullptr, kLatch};
constexpr PanelButtonRow<C> kCuisineToggle = {
    nullptr, {"listu_d", "listu_d", "listu_o"}, 0, 0, nullptr, nullptr, nullptr, kLatch};
constexpr PanelButtonRow<C> kSkillRows[2] = {
    {nullptr, {"rskdark", "libox_d", "libox_o"}, 0, 0, nullptr, nullptr, nullptr},
    {nullptr, {"rsklight", "libox_d", "libox_o"}, 0, 0, nullptr, nullptr, nullptr},
};

}  // namespace

// A chef counts only while his unit belongs to a firm; otherwise the result is null, and outside
// hiring the view draws nothing.
UnitChef* ChefInfoPanel::skill_chef() const {
    Unit* u = chef_unit_id > 0 ? unit_array.get(chef_unit_id) : nullptr;
    UnitChef* chef = u ? u->as_chef() : nullptr;
    return chef && u->get_firm() ? chef : nullptr;
}

void ChefInfoPanel::free_skill_list() {
    for (SkillGroup& g : skill_groups) {
        // The rows go first, while g.count still holds the number they were allocated with:
        // delete_rows needs it both to deinit each button and to free the array. Only then may the
        // count become 0.
        staff_rows::delete_rows(g.rows, g.count);
        g.header.deinit();
        g.toggle.deinit();
        g.count = 0;
        g.first_row = 0;
        g.expanded = 0;
    }
    skill_rows_total = 0;
}

void ChefInfoPanel::set_skill_range(bool keep_value) {
    // The slider gets a range only when the lines outnumber the visible ones: 20 lines with 12
    // visible give set_range(0, 9, ...), while 12 or fewer give an empty range and scroll back to
    // 0.
    if (skill_rows_total > skill_rows)
        skill_slider.set_range(0, skill_rows_total - skill_rows + 1, keep_value ? skill_slider.value : 0);
    else
        skill_slider.set_range(0, 0, 0);
}

// Rebuilds everything: free the old rows, count per cuisine, allocate, fill, then number the
// lines. With no chef and no action it returns before freeing, so the previous rows stay in place.
void ChefInfoPanel::build_skill_list() {
    UnitChef* chef = skill_chef();
    if (action == NO_ACTION && !chef) return;
    skill_slider.set_range(0, 1, 0);
    free_skill_list();
    // Counted first, so that each group's rows are one allocation.
    i16 counts[kCuisineTypes + 1] = {};
    for_each_listed(*this, chef, [&](i32 recipe, float) {
        if (const i32 t = type_of(recipe)) ++counts[t];
    });
    for (i32 t = 1; t <= kCuisineTypes; ++t) {
        SkillGroup& g = skill_groups[t];
        g.rows = staff_rows::new_rows<SkillRow>(counts[t]);
        create_button_from_row(g.header, kCuisineHeader, set_panel, {0, 0});
        create_button_from_row(g.toggle, kCuisineToggle, set_panel, {0, 0});
    }
    // The second walk must list exactly what the first one counted, since the arrays have no spare
    // room. g.count starts at 0 after free_skill_list and serves as the fill position, ending
    // equal to counts[t].
    for_each_listed(*this, chef, [&](i32 recipe, float skill) {
        const i32 t = type_of(recipe);
        if (!t) return;
        SkillGroup& g = skill_groups[t];
        SkillRow& row = g.rows[g.count];
        // The shade follows the position within the group, so every cuisine starts with a dark
        // row.
        create_button_from_row(row.button, kSkillRows[g.count % 2], set_panel, {0, 0});
        row.recipe = u16(recipe);
        row.skill = i16(skill);
        ++g.count;
    });
    for (i32 t = 1; t <= kCuisineTypes; ++t) {
        SkillGroup& g = skill_groups[t];
        if (t == 1)
            g.first_row = i16(g.count > 0 ? 0 : -1);
        else
            g.first_row = i16(skill_groups[t - 1].first_row + (g.count > 0 ? 1 : 0));
        if (g.count > 0) ++skill_rows_total;
    }
    // Then open every group, pushing the later ones down by its rows. With counts 2, 0 and 3 the
    // title lines go from 0, 0, 1 to 0, 2, 3, and the total is 2 titles + 5 rows = 7.
    for (i32 t = 1; t <= kCuisineTypes; ++t) {
        SkillGroup& g = skill_groups[t];
        skill_rows_total = i16(skill_rows_total + g.count);
        g.expanded = 1;
        for (i32 l = t + 1; l <= kCuisineTypes; ++l)
            skill_groups[l].first_row = i16(skill_groups[l].first_row + g.count);
    }
    set_skill_range(false);
}

// Compares only the number of rows per cuisine, using the same walk and filter as the build. Types
// above type_count() need no check, because type_of never returns them.
bool ChefInfoPanel::skill_list_current() const {
    i16 counts[kCuisineTypes + 1] = {};
    for_each_listed(*this, skill_chef(), [&](i32 recipe, float) {
        if (const i32 t = type_of(recipe)) ++counts[t];
    });
    for (i32 t = type_count(); t >= 1; --t)
        if (skill_groups[t].count != counts[t]) return false;
    return true;
}

void ChefInfoPanel::toggle_skill_group(i32 type) {
    if (type < 1 || type > kCuisineTypes) return;
    SkillGroup& g = skill_groups[type];
    const i16 sign = g.expanded ? -1 : 1;
    skill_rows_total = i16(skill_rows_total + sign * g.count);
    g.expanded = u8(!g.expanded);
    for (i32 l = type + 1; l <= kCuisineTypes; ++l)
        skill_groups[l].first_row = i16(skill_groups[l].first_row + sign * g.count);
    set_skill_range(true);
}

void ChefInfoPanel::disp_skill_rows() {
    if (action == NO_ACTION && !skill_chef()) return;
    skill_slider.disp(1);
    const i32 s = skill_slider.value;
    const i32 first_y = skill_top_y + 24, last_y = first_y + kLineHeight * (skill_rows - 1);
    for (i32 t = 1; t <= kCuisineTypes; ++t) {
        SkillGroup& g = skill_groups[t];
        const i32 d = g.first_row - s;
        const i32 title_y = skill_top_y + kLineHeight * d;
        // The rows are handled before the title's own visibility test, because a group whose title
        // has scrolled off the top can still have rows in view.
        for (i32 j = 0; g.expanded && j < g.count; ++j) {
            SkillRow& row = g.rows[j];
            const i32 y = first_y + kLineHeight * (d + j + 1);
            row.button.move(i16(kRowX), i16(y), i16(kRowRight), i16(y + kLineHeight), 0);
            row.button.visible = u8(y >= first_y && y <= last_y);
            if (!row.button.visible) continue;
            row.button.disp(1);
            // The 10-pixel bar fills from the bottom by the skill.
            const float f = 1.0f - float(row.skill) / 100.0f;
            // Cuts the unfilled top off the 10-pixel picture and moves the rest down by as much.
            // Skill 50 gives f = 0.5 and cut = 5, so the picture's rows from 5 on are drawn from y
            // + 8; skill 0 gives cut = 10 and no bar.
            const i32 cut = i32(10.0f * f);
            if (cut < 10) put(kRowX + 3, i32(float(y) + 3.0f + 10.0f * f), "SBAR_P", set_panel, {.src_y1 = i16(cut)});
        }
        // Both buttons share one spot; the state decides below which of them is visible, drawn and
        // tested for clicks.
        for (Button2D* b : {&g.header, &g.toggle})
            b->move(i16(kToggleX), i16(title_y + 28), i16(kToggleRight), i16(title_y + 35), 0);
        // An empty group must be skipped even when d is in range: it has no line of its own, and
        // its first_row falls on a line of a neighbouring group, which its title would cover.
        if (d >= skill_rows || d < 0 || g.count == 0) {
            g.header.visible = g.toggle.visible = 0;
            continue;
        }
        put(kRowX, title_y + 24, "rskBar", set_panel);
        if (t <= type_count()) put(kRowX, title_y + 24, kTypeBars[t - 1], set_panel);
        g.toggle.visible = g.expanded;
        g.header.visible = u8(!g.expanded);
        (g.expanded ? g.toggle : g.header).disp(1);
    }
}

// Repeats the line arithmetic of disp_skill_rows, so the two must change together or the names
// drift off their strips. Titles sit 1 pixel and recipe names 2 pixels below the top of their
// line.
void ChefInfoPanel::disp_skill_texts() {
    if (action == NO_ACTION && !skill_chef()) return;
    const i32 s = skill_slider.value;
    for (i32 t = 1; t <= kCuisineTypes; ++t) {
        const SkillGroup& g = skill_groups[t];
        if (g.count == 0) continue;
        const i32 d = g.first_row - s;
        if (d >= 0 && d < skill_rows) {
            const CuisineType* type = recipe_res.get_cuisine_type(t);
            if (type)
                font_verdana_10_bold.put_text(kTextX, skill_top_y + kLineHeight * d + 25, type->name, kWhite,
                                              kTitleTextRight, 0, {}, {});
        }
        for (i32 j = 0; g.expanded && j < g.count; ++j) {
            const i32 line = d + j + 1;
            if (line < 0 || line >= skill_rows) continue;
            const RecipeInfo* r = recipe_res.get_recipe(g.rows[j].recipe);
            if (r)
                font_verdana_10_bold.put_text(kTextX, skill_top_y + kLineHeight * line + 26, r->name, kWhite,
                                              kRowTextRight, 0, {}, {});
        }
    }
}

// Returns true once the input is used up. The slider comes first, and the loop stops at the first
// button hit, because the toggle changes the line numbers of the groups after it.
bool ChefInfoPanel::detect_skill_list() {
    if (skill_slider.detect()) return true;
    for (i32 t = 1; t <= kCuisineTypes; ++t) {
        SkillGroup& g = skill_groups[t];
        Button2D& b = g.expanded ? g.toggle : g.header;
        if (!panel_clicked(b)) continue;
        toggle_skill_group(t);
        return true;
    }
    return false;
}
