// The recipe panel's ingredient lines (quality, use, supplier) and its two
// menu actions: a copy of the recipe, and the dish put on the current
// restaurant's menu or into one of its sets.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/app/input_device.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/business/group.h"
#include "game/business/group_base.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/recipe_res.h"
#include "game/res/supplier_res.h"
#include "generated/texts/t_recipe.h"
#include "interface/menus/recipe_menu.h"
#include "interface/menus/supplier_panel.h"
#include "interface/menus/food_menu_panel.h"
#include "interface/panel_layout.h"

namespace {
// The supplier panel's mode when the recipe panel opens it for an ingredient.
constexpr i32 kSupplierForRecipe = 1;

constexpr u32 kBlack = 0xFF000000u, kUnitHover = 0xFF663333u, kUnitNormal = 0xFF00CCFFu;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i16 kPlayerCompany = 1;
// Lines are 16 pixels apart, so the 192 pixels between the two tops (220 - 28) hold twelve
// essential lines before the next would run into the optional ones.
constexpr i32 kRowHeight = 16, kEssentialTop = 28, kOptionalTop = 220;
// The bar is 50 pixels wide in steps of 5, which gives the ten levels quality_at counts through.
// Changing one of these values without the other shifts the level a click produces.
constexpr i32 kBarLeft = 274, kBarWidth = 50, kBarStepPixels = 5;
constexpr i32 kMoneyStyle = 2, kWholeStyle = 1;

// An ingredient line's buttons; the panel places them with the line and
// reads them itself.
using Row = RecipeMenuInterface::IngredientRow;
// The use and unuse buttons start hidden; disp_rows later shows one of the two, and on optional
// lines only.
constexpr ButtonOptions kHidden = {.visible = 0};
constexpr PanelButtonRow<Row> kRowButtons[] = {
    {&Row::quality_up, {"right_u", "right_d", "right_o"}, 0, 0, "InIngrQu", nullptr, nullptr},
    {&Row::quality_down, {"left_u", "left_d", "left_o"}, 0, 0, "DeIngrQu", nullptr, nullptr},
    {&Row::use, {"enableU", "enableD", "enableH"}, 0, 0, "IngrEnab", nullptr, nullptr, kHidden},
    {&Row::unuse, {"disableU", "disableD", "disableH"}, 0, 0, "IngrDisa", nullptr, nullptr, kHidden},
    {&Row::supplier, {"ss_U", "ss_D", "ss_H"}, 0, 0, nullptr, nullptr, nullptr},
};

// The quality arrows act on every frame while held, and once more at the release.
constexpr ClickRead kHeld = {.keep_down = 1, .repeat = 1};

// A hidden button never counts as under the mouse. disp_rows relies on this: hiding a line's
// arrows also takes their area out of the hover tests.
bool over(const Button2D& b) {
    return b.visible && input_device.is_mouse_in_area(b.draw_rect[0], b.draw_rect[1], b.draw_rect[2], b.draw_rect[3]);
}

// Lines keep an entry's id and not its address, so it is looked up anew at each use and the result
// can be null.
IngredientEntry* entry_of(i32 id) { return ingredient_array.get(id); }

// Accepts a null entry and passes the null on, so callers need one test on the info to cover both
// a lost entry and an unknown ingredient.
const IngredInfo* info_of(const IngredientEntry* e) { return e ? ingred_res.get(e->ingredient) : nullptr; }

// The supplier button needs no test of its own, because disp_rows places it inside the body (430
// to 445 within 280 to 607). The arrows do need one, as they start at 608, just past the body's
// right edge.
bool row_hovered(const RecipeMenuInterface::IngredientRow& r) {
    return over(r.body) || over(r.quality_up) || over(r.quality_down) || over(r.use) || over(r.unuse);
}

// A whole amount without decimals, any other with two.
const char* amount_text(float value, i32 whole_style, i32 decimal_style) {
    // The value equals its own floor only when it has no fraction: 3.0 takes the whole-number
    // branch, 2.5 the decimal one.
    return std::floor(value) == value ? misc.format_number(i32(value), whole_style)
                                      : misc.format_float(value, decimal_style);
}

}  // namespace

// The lists hold pointers to rows, so get returns the address of a slot and the row itself is one
// dereference further. Positions count from 1; a position below 1 or without a slot gives null.
RecipeMenuInterface::IngredientRow* RecipeMenuInterface::get_row(const DynArray& list, i32 n) const {
    void* p = list.get(n);
    return n >= 1 && p ? *static_cast<IngredientRow**>(p) : nullptr;
}

// The draw callback receives nothing but the button. Since body is a member of its row, comparing
// addresses is enough to find the line it belongs to; a button of no current line gives null.
RecipeMenuInterface::IngredientRow* RecipeMenuInterface::row_of(const Button2D* body) const {
    for (const DynArray* list : {&essential_rows, &optional_rows})
        for (i32 n = 1; n <= list->count; ++n)
            if (IngredientRow* r = get_row(*list, n); &r->body == body) return r;
    return nullptr;
}

// Each row was made with mem_new and owns its six buttons, so the buttons are released before the
// row's memory. The list is emptied last, because the loop still reads the rows through it.
void RecipeMenuInterface::free_ingredient_rows(DynArray& list) {
    for (i32 n = 1; n <= list.count; ++n) {
        IngredientRow* r = get_row(list, n);
        for (Button2D* b : {&r->body, &r->quality_up, &r->quality_down, &r->use, &r->unuse, &r->supplier}) b->deinit();
        mem_delete(r);
    }
    list.clear(false);
}

// Starts from empty lists each time, so a selection without a recipe or definition leaves no lines
// of the previous dish behind. The rows get no position here; disp_rows places them whenever it
// draws.
void RecipeMenuInterface::build_ingredient_rows() {
    free_ingredient_rows(essential_rows);
    free_ingredient_rows(optional_rows);
    const Recipe* recipe = selected();
    const RecipeInfo* def = recipe ? recipe->get_definition() : nullptr;
    if (!def) return;
    for (i32 i = 1; i <= recipe->ingredient_count(); ++i) {
        const IngredientEntry* e = recipe->get_ingredient(i);
        const IngredInfo* info = info_of(e);
        // An entry whose ingredient has no info gets no line, so the two lists together can be
        // shorter than the recipe's ingredient count.
        if (!info) continue;
        // Whether an ingredient may be left out is a property of the dish's definition, not of the
        // company's recipe. An ingredient the definition doesn't know gives null here and counts
        // as essential unless it is secret.
        const RecipeIngredient* line = def->get_ingredient(def->find_ingredient(e->ingredient));
        auto* row = mem_new<IngredientRow>();
        row->entry = e->id;
        row->body.create_custom(0, 0, 0, 0, draw_ingredient_row, {});
        if (info->is_secret()) row->body.set_help_bitmap("SECRETIN");
        create_panel_buttons(*row, kRowButtons, pictures, {0, 0});
        // Secret ingredients join the optional list whatever the definition says, which gives them
        // the use and unuse buttons.
        const bool optional = (line && line->optional) || info->is_secret();
        (optional ? optional_rows : essential_rows).append(&row);
    }
}

void RecipeMenuInterface::open_supplier(i32 entry) {
    supplier_panel.show(kSupplierForRecipe, i16(selected_id), i16(entry));
}

// The one rule for whether an ingredient's quality may be altered. Drawing, the arrows and the bar
// all ask it, so what is shown and what reacts stay in step; a new restriction belongs here. Any
// window or list lying over the lines also blocks the change.
bool RecipeMenuInterface::can_change_quality(i32 id) const {
    if (zoom_window.is_shown() || dropdown_open || message_window.is_shown() || supplier_panel.visible) return false;
    const IngredientEntry* e = entry_of(id);
    const IngredInfo* info = info_of(e);
    if (!info || !e->in_use || e->supplier || info->is_secret() || !info->has_quality_levels()) return false;
    if (view_only_mode || browse_mode || contest_dish_fixed()) return false;
    // The stock reserved for an offered dish was bought at its quality.
    return !(offer_mode && offer_reserves(e->ingredient));
}

// Searches the suppliers of the player's company, whichever restaurant is on view, for one that
// offers this ingredient. In browse mode the answer is no, which hides the supplier button and
// stops its clicks as well.
bool RecipeMenuInterface::ingredient_has_supplier(i32 id) const {
    const IngredientEntry* e = entry_of(id);
    GroupBase* company = group_array.get(kPlayerCompany);
    if (!e || !company || !company->as_group() || browse_mode) return false;
    for (i32 i = 1; i <= company->suppliers.count; ++i) {
        const i16 s = company->get_supplier_id(i);
        // The id is checked against the supplier table first, because the result of get is used
        // without a null test.
        if (s >= 1 && s <= supplier_res.count && supplier_res.get(s)->find_ingredient(e->ingredient)) return true;
    }
    return false;
}

// Turns a click's distance from the bar's left edge into a quality. Offset 23 is first covered by
// step 5 (5 * 5 = 25), so it gives five quality steps; 5 still gives one and 6 gives two. Beyond
// 50 the level stays at ten, and 0 or less gives level 0, after which the clamp applies the lower
// limit.
i32 RecipeMenuInterface::quality_at(i32 offset) {
    i32 level = 0;
    if (offset > 0) {
        level = 10;
        for (i32 e = 1; e <= 10; ++e)
            if (offset <= kBarStepPixels * e) {
                level = e;
                break;
            }
    }
    return std::clamp(kQualityStep * level, kMinQuality, kMaxQuality);
}

// The permission is tested here, so the arrows can call this for any line. A refused step leaves
// the quality alone but still tells the recipe about its ingredients; set_quality_from_bar leaves
// earlier in that case.
void RecipeMenuInterface::step_quality(i32 id, i32 by) {
    IngredientEntry* e = entry_of(id);
    if (!e) return;
    if (can_change_quality(id)) e->quality = std::clamp(e->quality + kQualityStep * by, kMinQuality, kMaxQuality);
    ingredients_changed();
}

void RecipeMenuInterface::set_quality_from_bar(i32 id, i32 offset) {
    IngredientEntry* e = entry_of(id);
    if (!e || !can_change_quality(id)) return;
    e->quality = quality_at(offset);
    ingredients_changed();
}

// The recipe is found through the position in the current tab's list, so nothing happens while no
// entry is chosen there.
void RecipeMenuInterface::ingredients_changed() {
    if (Recipe* r = recipe_array.get(entry_recipe(entry_index))) r->ingredients_changed();
}

// ---- drawing ------------------------------------------------------------------------------------------------

void RecipeMenuInterface::disp_ingredient_rows(i32 pass) {
    disp_rows(essential_rows, kEssentialTop, false, pass);
    disp_rows(optional_rows, kOptionalTop, true, pass);
}

void RecipeMenuInterface::disp_rows(DynArray& list, i32 first_y, bool optional, i32 pass) {
    // While a window or the dropdown lies over the lines, no line lights up and the arrows are
    // hidden, which also stops them from counting as hovered.
    const bool covered =
        question_window.is_shown() || zoom_window.is_shown() || message_window.is_shown() || dropdown_open;
    for (i32 n = 1; n <= list.count; ++n) {
        IngredientRow& r = *get_row(list, n);
        // The third essential line lands at top + 28 + 16 * 2 = top + 60. The buttons are moved
        // before the hover test below, which reads their rectangles.
        const i32 x = left + 280, y = top + first_y + kRowHeight * (n - 1);
        r.body.move(i16(x), i16(y), i16(left + 607), i16(y + 15), 0);
        r.supplier.move(i16(left + 430), i16(y), i16(left + 445), i16(y + 15), 0);
        r.use.move(i16(left + 414), i16(y), i16(left + 429), i16(y + 15), 0);
        r.unuse.move(i16(left + 414), i16(y), i16(left + 429), i16(y + 15), 0);
        // move takes a whole rectangle, so the arrow's size is read from its present one and
        // carried along. Both arrows use the size of quality_down.
        const i16 arrow_w = i16(r.quality_down.draw_rect[2] - r.quality_down.draw_rect[0]);
        const i16 arrow_h = i16(r.quality_down.draw_rect[3] - r.quality_down.draw_rect[1]);
        r.quality_up.move(i16(left + 608), i16(y - 7), i16(left + 608 + arrow_w), i16(y - 7 + arrow_h), 0);
        r.quality_down.move(i16(left + 608), i16(y + 7), i16(left + 608 + arrow_w), i16(y + 7 + arrow_h), 0);
        const bool quality = can_change_quality(r.entry);
        if (!covered && row_hovered(r)) {
            // The highlight goes down before the body is drawn, so the line's own pictures land on
            // top of it.
            if (pass == 1) {
                canvas.put_bitmap(i16(x), i16(y), "PrevBar", pictures, {});
                if (quality) canvas.put_bitmap(i16(x + 271), i16(y - 9), "ing_qual", pictures, {});
            }
            // The arrows reach above and below their own 16-pixel line, so those of neighbours
            // would overlap. All in this list are hidden first and the hovered line's two are then
            // shown again.
            for (i32 k = 1; k <= list.count; ++k) {
                IngredientRow& o = *get_row(list, k);
                o.quality_up.visible = o.quality_down.visible = o.use.visible = o.unuse.visible = 0;
            }
            r.quality_up.visible = r.quality_down.visible = 1;
        }
        if (covered) r.quality_up.visible = r.quality_down.visible = 0;
        r.body.disp(pass);
        const IngredientEntry* e = entry_of(r.entry);
        if (ingredient_has_supplier(r.entry)) {
            r.supplier.disp(pass);
            // Drawn after the supplier button and over the same rectangle, to mark that the
            // ingredient is now bought from a supplier.
            if (pass == 1 && e && e->supplier)
                canvas.put_bitmap(i16(left + 430), i16(y), "ss_Luse", pictures,
                                  {.right = i16(left + 445), .bottom = i16(y + 15)});
        }
        if (optional && e) {
            // Set from the entry on each draw, so at most one of the two buttons shows, although
            // both occupy the same place.
            r.unuse.visible = u8(e->in_use != 0);
            r.use.visible = u8(e->in_use == 0);
            // The contest's dish is fixed once the cooking has begun.
            if (contest_dish_fixed()) r.use.visible = r.unuse.visible = 0;
            r.use.disp(pass);
            r.unuse.disp(pass);
        }
        if ((over(r.body) || over(r.quality_up) || over(r.quality_down)) && quality) {
            r.quality_down.disp(pass);
            r.quality_up.disp(pass);
        }
    }
}

// Draw callback of a line's body. Pass 1 puts the pictures, pass 4 the text, and other passes draw
// nothing. Being handed only the button, it finds its row through the global panel.
bool RecipeMenuInterface::draw_ingredient_row(Button2D* b, i32 pass) {
    RecipeMenuInterface& p = recipe_menu_interface;
    const IngredientRow* row = p.row_of(b);
    const IngredientEntry* e = row ? entry_of(row->entry) : nullptr;
    const IngredInfo* info = info_of(e);
    if (!info) return true;
    const i32 x = b->draw_rect[0], y = b->draw_rect[1];
    // Stars need an ingredient in use whose quality means something, either through its own
    // quality levels or through a supplier.
    const bool stars = e->in_use && (info->has_quality_levels() || e->supplier);
    if (pass == 1) {
        if (info->is_secret()) {
            canvas.put_bitmap(i16(x - 1), i16(y - 1), "secret", p.pictures, {});
            canvas.put_bitmap(i16(x + 274), i16(y), "qMark", p.pictures, {});
        } else if (stars) {
            u8 half = 0;
            const i32 whole = i32(Game::rating_to_stars(float(e->get_quality()), &half));
            // Beyond kMaxStars the gap is halved so the stars overlap instead of leaving the
            // column. At gap 10 the places are 274, 284, 294, 304 and 314; at gap 5 the same width
            // holds nine. The half star takes the next place if one is left.
            const i32 gap = whole > kMaxStars ? 5 : 10;
            i32 sx = x + 274;
            for (i32 k = 0; k < whole && sx <= x + 314; ++k, sx += gap)
                canvas.put_bitmap(i16(sx), i16(y), "starall", p.pictures, {});
            if (half && sx <= x + 314) canvas.put_bitmap(i16(sx), i16(y), "starhalf", p.pictures, {});
        }
        return true;
    }
    if (pass != 4) return true;
    // The name: a supplier's special offer, the offer itself, or the ingredient.
    const char* name = info->name;
    if (e->supplier >= 1 && e->supplier <= supplier_res.count) {
        const SupplierInfo* s = supplier_res.get(e->supplier);
        const i16 offer = s->find_ingredient(e->ingredient);
        // find_ingredient counts offers from 1 and uses 0 for none, hence the test and the step
        // down by one for the array.
        const SupplyEntry* o = offer ? &s->offers[offer - 1] : nullptr;
        const char* special = o ? supplier_res.find_super_supply(o->ingredient, float(o->quality)) : nullptr;
        if (special)
            name = special;
        else if (o && o->description[0])
            name = o->description;
    } else if (const char* special = supplier_res.find_super_supply(e->ingredient, float(e->quality))) {
        name = special;
    }
    Font2D& name_font = info->is_secret() ? font_verdana_10_bold : font_verdana_10;
    // Centres the font's line in the 16-pixel row.
    const i32 ty = y + (16 - name_font.line_height_scaled(1.0f)) / 2;
    name_font.put_text(x + 18, ty, name, kBlack, x + 170, 0, kTint, {});
    float shown = 0.0f;
    const char* unit = "";
    ingred_res.show_amount(e->amount, e->ingredient, shown, unit);
    const bool lit = row_hovered(*row) || b->down;
    const bool covered =
        p.question_window.is_shown() || p.zoom_window.is_shown() || p.message_window.is_shown() || p.dropdown_open;
    // The amount is right-aligned to end 2 pixels before the unit. With a unit 20 pixels wide the
    // number ends at x + 206 and the unit runs from x + 208 to x + 228.
    const i32 unit_w = font_verdana_10_bold.text_width(unit, -1, 0, 0, 1.0f);
    font_verdana_10_bold.put_text_right(x + 226 - unit_w, ty, amount_text(shown, kWholeStyle, kWholeStyle), kBlack, 0,
                                        kTint, {});
    font_verdana_10.put_text_right(x + 228, ty, unit, lit && !covered ? kUnitHover : kUnitNormal, 0, kTint, {});
    if (e->in_use)
        font_verdana_10.put_text_right(x + 269, ty,
                                       amount_text(e->cost(IngredientEntry::PER_USAGE_UNIT), kMoneyStyle, kMoneyStyle),
                                       kBlack, 0, kTint, {});
    else
        font_verdana_10.center_text(x + 234, y, x + 269, y + 15, "---", kBlack, 0, kTint, {});
    // For ingredients that aren't secret this is the exact opposite of the stars test above, so
    // the quality column gets either stars or dashes. A change to one condition has to be made in
    // the other.
    if (!info->is_secret() && (!e->in_use || (!info->has_quality_levels() && !e->supplier)))
        font_verdana_10.center_text(x + 274, y, x + 324, y + 15, "---", kBlack, 0, kTint, {});
    return true;
}

// ---- input --------------------------------------------------------------------------------------------------

bool RecipeMenuInterface::handle_ingredient_rows() {
    for (DynArray* list : {&essential_rows, &optional_rows}) {
        const bool optional = list == &optional_rows;
        // Goes from the last line to the first, so where hover areas overlap the lower line gets
        // the click.
        for (i32 n = list->count; n >= 1; --n) {
            IngredientRow& r = *get_row(*list, n);
            if (!row_hovered(r)) continue;
            IngredientEntry* e = entry_of(r.entry);
            if (!e) continue;
            const bool quality = can_change_quality(r.entry);
            // No quality test is needed before the arrows, since step_quality makes it. The click
            // counts as handled even when the quality may not change.
            if (panel_clicked(r.quality_down, kHeld)) {
                step_quality(r.entry, -1);
                return true;
            }
            if (panel_clicked(r.quality_up, kHeld)) {
                step_quality(r.entry, 1);
                return true;
            }
            if (ingredient_has_supplier(r.entry) && panel_clicked(r.supplier)) {
                open_supplier(r.entry);
                return true;
            }
            // The bar begins where the stars are drawn, 274 pixels into the body, so a click on
            // the stars sets the quality under the mouse.
            const i32 bx = r.body.draw_rect[0] + kBarLeft;
            if (quality &&
                input_device.single_press_in_area(bx, r.body.draw_rect[1], bx + kBarWidth, r.body.draw_rect[3], 0)) {
                set_quality_from_bar(r.entry, input_device.x - bx);
                return true;
            }
            // Essential ingredients have no use switch, so their lines end here.
            if (!optional) continue;
            if (panel_clicked(r.use)) {
                // The two buttons swap at once, without waiting for the next draw to read in_use.
                e->in_use = 1;
                r.unuse.visible = 1;
                r.use.visible = 0;
                ingredients_changed();
                return true;
            }
            if (panel_clicked(r.unuse)) {
                e->in_use = 0;
                r.use.visible = 1;
                r.unuse.visible = 0;
                ingredients_changed();
                return true;
            }
        }
    }
    return false;
}

// ---- menu actions -----------------------------------------------------------------------------------------------

void RecipeMenuInterface::ask_duplicate() {
    if (!selected()) return;
    question_window.set_text(t_recipe_recipein_29());
    question_window.show();
}

void RecipeMenuInterface::duplicate_recipe() {
    const Recipe* from = selected();
    if (!from) return;
    // The copy starts from the definition and the exclusivity level; the loop below then carries
    // over each ingredient's quality, amount, use and supplier. The selection stays on the source
    // recipe.
    const i32 id = recipe_array.add(from->definition, false, from->exclusivity_level);
    Recipe* copy = recipe_array.get(id);
    if (!copy) return;
    for (i32 i = from->ingredient_count(); i >= 1; --i)
        if (const IngredientEntry* e = from->get_ingredient(i))
            copy->set_ingredient(e->ingredient, e->quality, e->amount, e->in_use, e->supplier);
    open_message(t_recipe_recipein_2(copy->name));
}

void RecipeMenuInterface::add_to_food_menu() {
    Firm* firm = city_view.current_firm();
    FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
    Recipe* r = selected();
    if (!menu || !r) return;
    const RecipeInfo* def = r->get_definition();
    // Type 0 stands for no definition. It may find no cuisine type, and then the limit further
    // down is 0 and the dish is refused.
    const i16 type = def ? def->cuisine_type_for_firm(firm) : 0;
    const CuisineType* kind = recipe_res.get_cuisine_type(type);
    const char* kind_name = kind ? kind->name : "";
    if (menu_section == SET_1 || menu_section == SET_2) {
        // Sets take a dish once: a dish already there gets its own message and is not added again.
        // When add_item fails, type 1 has a message of its own and the other types are named in
        // theirs.
        FoodMenuSection* set = menu->get_section(menu_section);
        if (set && set->find_item(r->id, type))
            open_message(t_recipe_recipein_15(menu_section));
        else if (menu->add_item(menu_section, r->id, true))
            open_message(t_recipe_recipein_28(r->name, menu_section));
        else if (type == 1)
            open_message(t_recipe_recipein_16());
        else
            open_message(t_recipe_recipein_14(kind_name, menu_section));
        return;
    }
    // With a limit of 8, a type that has 7 dishes still accepts one and a type that has 8 does
    // not.
    if (menu->count_dishes_of_type(type) < (kind ? kind->max_on_menu : 0)) {
        // The message is chosen before set_dish, because afterwards the dish would be found in
        // either case and a new one could not be told from an updated one.
        open_message(menu->find_dish(r->id) ? t_recipe_recipein_19(r->name) : t_recipe_recipein_18(r->name));
        menu->set_dish(r->id, shown_price, FoodMenuDish::ORIGIN_PANEL, r->text, 0);
    } else {
        open_message(t_recipe_recipein_11(kind_name));
    }
}

void RecipeMenuInterface::go_to_food_menu() {
    if (!city_view.current_firm() || !city_view.current_firm()->get_food_menu()) return;
    // The food menu opens first, while menu_section still holds the section in use; hide and
    // clear_lists both set it back to the dish list.
    food_menu_interface.open_at(i16(selected_id), menu_section);
    hide();
    clear_lists();
}
