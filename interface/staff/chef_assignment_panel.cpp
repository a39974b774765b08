// The chef assignment panel: its widgets, the three modes' opening and
// committing, the rows of the chef's ingredients and the one-per-ingredient
// rule, the chef's figure and the drawing of the frame, gauges and rows.
#include "interface/staff/chef_assignment_panel.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/base/date_info.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/mem_array.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/state/panel_hooks.h"
#include "game/res/ingred_res.h"
#include "game/res/ingredient_array.h"
#include "game/res/recipe_res.h"
#include "game/res/supplier_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "game/units/unit_staff.h"
#include "generated/texts/t_chefas.h"
#include "interface/panel_layout.h"
#include "interface/staff/staff_figure.h"
#include "interface/lesson_window.h"

namespace {

// Shows a chef beside the entries of that chef's inventory that one recipe can use, and records
// which are ticked. An open call sets the mode, empties the lists, picks a position in chef_list
// and builds the rows. Input then changes ticks, chef_index and, for a dish, the pending pair
// assigned_chef and selection, which commit copies to the dish before closing; the other two modes
// write from the rows to the caller's object. init has to come first, since it makes the buttons,
// the slider and the preview. Drawing runs in numbered passes over the same state, and the static
// draw callbacks reach it through the global chef_assignment_panel.
constexpr i32 kTextureKind = 1;
constexpr i32 kEscape = 27;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kDollarStyle = 2, kPlainStyle = 1;
// Offset of the first row from the panel's corner, used by both detect_rows and disp_rows so that
// clicks and pictures agree. Row place 3 covers y 46 + 2 * 32 = 110 to 142.
constexpr i32 kRowsX = 184, kRowsY = 46;

// Positions count from 1. A position without an element reads as 0, so 0 means "no id" to the
// callers. The lists store 16-bit ids, and reading them as i16 lets chef_at reject anything not
// above 0.
i16 id_at(const DynArray& a, i32 n) {
    const void* p = a.get(n);
    return p ? *static_cast<const i16*>(p) : 0;
}

// Position of the id in the list, searched from its end; 0 when absent.
i32 find_from_end(const DynArray& a, i16 id) {
    // With duplicates the last one wins: in {7, 9, 7} the id 7 is found at 3.
    for (i32 n = a.count; n >= 1; --n)
        if (id_at(a, n) == id) return n;
    return 0;
}

// A null list holds nothing, which is why passing null as the ticked list leaves the rows
// unticked.
bool holds(const DynArray* a, i16 id) { return a && find_from_end(*a, id) != 0; }

void put(i32 x, i32 y, const char* name, BmpRes* set, const ImageOptions& o = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, set, o);
}

// White figures ending at x.
void right_text(i32 x, i32 y, const char* s) { font_verdana_10.put_text_right(x, y, s, kWhite, 0, {}, {}); }

// A unit's inventory lists entry ids, not the entries themselves; the caller still has to look the
// id up in inventory_array and test the result.
i16 entry_inventory_id(const Unit& unit, i32 i) {
    const void* p = unit.inventory.get(i);
    return p ? *static_cast<const i16*>(p) : 0;
}

}  // namespace

// ---- life -----------------------------------------------------------------------------------------------------

namespace {

// Free functions give the button table the one signature it stores; the work is done by the member
// of the same name.
bool commit(ChefAssignmentPanel& p) {
    p.commit();
    return true;
}

bool reset_rows(ChefAssignmentPanel& p) {
    p.reset_rows();
    return true;
}

// The previous or next chef; choosing a favourite food, only once one is
// shown.
template <i32 kDirection>
bool step_chef(ChefAssignmentPanel& p) {
    if (!p.favour_mode || p.current_chef()) p.step_chef(kDirection);
    return true;
}

// The panel's buttons; `Row` names them in the table's order. The check
// box is drawn by the panel and made apart.
enum Row : size_t { OK, CANCEL, CLOSE, PREV, NEXT, RESET };

using P = ChefAssignmentPanel;
constexpr ButtonOptions kLatch = {.release_mode = 1};
// The rows must stay in the order of enum Row, because click passes the enum value to pick a row
// here. A new button needs a line in both, and deinit then covers it through the table's size.
constexpr PanelButtonRow<P> kButtons[] = {
    {&P::ok_button, {"okU", "okD", "okH"}, 263, 246, nullptr, nullptr, commit, kLatch},
    {&P::cancel_button, {"cancelU", "cancelD", "cancelH"}, 295, 246, nullptr, nullptr, close_panel, kLatch},
    {&P::close_button, {"closeU", "closeD", "closeH"}, 319, 0, "CloseInt", nullptr, close_panel, kLatch},
    {&P::prev_button, {"ArLeUn", "ArLeSe", "ArLeH"}, 16, 45, "ChefAsPR", nullptr, step_chef<-1>, kLatch},
    {&P::next_button, {"ArRiUn", "ArRiSe", "ArRiH"}, 152, 45, "ChefAsNE", nullptr, step_chef<1>, kLatch},
    {&P::reset_button, {"resetU", "resetD", "resetH"}, 296, 214, "ChefAsIR", nullptr, reset_rows, kLatch},
};

bool click(ChefAssignmentPanel& p, Row row) { return click_row(p, kButtons, row); }

}  // namespace

// Widget positions are worked out from left and top once, so a new display size needs another
// init. The check box and slider are deinitialised first because this may run over an earlier set.
bool ChefAssignmentPanel::init() {
    centre_on_display(*this, kWidth, kHeight);
    pictures = &chef_assignment_res;
    const i16 x = left, y = top;
    create_panel_buttons(*this, kButtons, pictures);
    close_button.shortcut = kEscape;
    assign_check.deinit();
    assign_check.create_custom(i16(x + 144), i16(y + 231), i16(x + 160), i16(y + 247), draw_check, {});
    row_slider.deinit();
    // The track runs from y + 46 to y + 206, 160 pixels, which is the height of five rows of 32.
    row_slider.create(i16(x + 315), i16(y + 46), i16(x + 325), i16(y + 206), kVisibleRows, draw_scroll_bar, 0, 1, 1);
    row_slider.set_drag_area(left, top, right, bottom);
    row_slider.set_range(1, 1, 1);
    // Zero tells process that no texture release is waiting.
    hide_time = 0;
    // -1 means that no chef is shown; otherwise chef_index is a 1-based position in chef_list, not
    // a unit id.
    chef_index = -1;
    contest_mode = favour_mode = 0;

    staff_figure::FigureCamera camera;
    camera.target_x = -2.0f;
    camera.pitch = 0.0f;
    camera.distance = 35.0f;
    // Opened again (at another display size) without a close, the panel
    // frees the preview's figure and scene before making them afresh.
    clear_preview();
    preview_scene.free();
    staff_figure::make_view(preview_scene, preview_view, preview_actors, camera);
    // The viewport sits inside the "chefdisp" picture that disp_chef draws from x + 16, y + 69 to
    // x + 72, y + 149. Moving one means moving the other.
    preview_view->set_viewport(&screen_surface, &depth_surface, x + 18, y + 71, x + 72, y + 149);
    body_actor = head_actor = nullptr;
    return true;
}

bool ChefAssignmentPanel::deinit() {
    // The figure has to go while the actor list still exists, since dropping it needs that list.
    // The list is deleted and its pointer nulled just after, which makes later preview calls skip
    // the actors.
    clear_preview();
    if (preview_actors) mem_delete(preview_actors);
    preview_actors = nullptr;
    if (preview_view) {
        preview_view->free();
        mem_delete(preview_view);
    }
    preview_view = nullptr;
    preview_scene.free();
    pictures = nullptr;
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    for (size_t i = 0; i < std::size(kButtons); ++i) row_button(*this, kButtons, i).deinit();
    assign_check.deinit();
    row_slider.deinit();
    free_lists();
    return true;
}

// Full release for deinit and the destructor. Between showings clear_lists is used instead; it
// also resets chef_index and assigned_chef, which this leaves alone.
void ChefAssignmentPanel::free_lists() {
    delete_rows();
    // Emptied down to no block at all.
    chef_list.init(i32(sizeof(u16)), kGrow, 0);
    selection.init(i32(sizeof(u16)), kGrow, 0);
}

void ChefAssignmentPanel::delete_rows() {
    for (i32 i = 0; i < row_count; ++i) rows[i].button.deinit();
    // The array is deleted by its allocated length, not by the rows in use: with 12 inventory
    // entries of which 4 qualify, row_capacity is 12 and row_count 4.
    mem_delete_array(rows, row_capacity);
    row_count = row_capacity = 0;
}

// chef_index is a position in chef_list, and selection belongs to assigned_chef, so they are reset
// together with the lists. Anything that chooses a chef must do so after this call.
void ChefAssignmentPanel::clear_lists() {
    chef_list.clear(false);
    selection.clear(false);
    delete_rows();
    chef_index = -1;
    assigned_chef = 0;
}

// The mode flags, menu and dish are stored before the lists are built, because build_chef_list and
// current_recipe read them. The rows come last, as they depend on the chef that build_chef_list
// picked.
void ChefAssignmentPanel::open(i16 menu, i16 dish) {
    visible = 1;
    drawn = 0;
    contest_mode = favour_mode = 0;
    contest_chosen = nullptr;
    favour = nullptr;
    menu_id = menu;
    dish_index = dish;
    // Opened after another mode without a close between: nothing of it stays.
    assign_check.visible = 1;
    clear_lists();
    reset_preview_scene();
    build_chef_list();
    build_rows(FROM_STOCK);
}

// The list holds just the contest's chef, so disp hides the arrows. If the unit is missing or is
// no chef, the panel still opens, with chef_index at -1 and no rows.
void ChefAssignmentPanel::open_for_contest(i16 chef_unit, i16 recipe, DynArray* chosen) {
    visible = 1;
    drawn = 0;
    reset_preview_scene();
    clear_lists();
    contest_mode = 1;
    favour_mode = 0;
    favour = nullptr;
    contest_recipe = recipe;
    contest_chosen = chosen;
    assign_check.visible = 0;
    Unit* u = chef_unit > 0 ? unit_array.get(chef_unit) : nullptr;
    if (!u || !u->as_chef()) {
        row_slider.set_range(1, 1, 1);
        return;
    }
    const u16 id = u16(chef_unit);
    chef_list.append(&id);
    chef_index = 1;
    show_chef_model(chef_unit);
    build_rows_for(contest_chosen);
}

void ChefAssignmentPanel::open_for_favour_food(FavourFoodChoice* choice) {
    visible = 1;
    drawn = 0;
    reset_preview_scene();
    clear_lists();
    contest_mode = 0;
    favour_mode = 1;
    contest_chosen = nullptr;
    favour = choice;
    assign_check.visible = 0;
    row_slider.set_range(1, 1, 1);
    // Without a choice the panel stays visible but empty: chef_index is still -1, so no chef and
    // no rows are drawn.
    if (!choice) return;
    build_chef_list();
    // The chef held by the choice may not be in the list, so its position is looked up. With the
    // list {31, 24, 18}, chef 24 gives position 2, while chef 50 or 0 falls back to position 1. An
    // empty list leaves -1 and ends the opening.
    const i32 at = choice->chef ? find_from_end(chef_list, choice->chef) : 0;
    if (at) chef_index = i16(at);
    if (chef_index == -1 && chef_list.count > 0) chef_index = 1;
    if (chef_index == -1) return;
    show_chef_model(chef_id_at(chef_index));
    build_rows_for(choice->chosen);
}

void ChefAssignmentPanel::close() {
    // Starts the waiting time after which process releases the texture.
    hide_time = misc.get_time_ms();
    contest_mode = favour_mode = 0;
    contest_chosen = nullptr;
    favour = nullptr;
    // The contest and favourite-food modes hide the check box, so it is made visible again here
    // for the next dish.
    assign_check.visible = 1;
    assign_check.down = 0;
    clear_lists();
    clear_preview();
    visible = drawn = 0;
}

void ChefAssignmentPanel::process() {
    // Waits until the panel has been hidden for more than ten seconds, so quick reopening does not
    // reload the texture: closed at 50000 ms, it is released at the first call after 60000.
    // Reopening leaves hide_time set, but the visible test holds the release back, and the next
    // close stamps a new time.
    if (visible || hide_time == 0 || misc.get_time_ms() - hide_time <= kReleaseAfterMs) return;
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    hide_time = 0;
}

// ---- lookups --------------------------------------------------------------------------------------------------

Firm* ChefAssignmentPanel::current_firm() const { return city_view.current_firm(); }

// Gives null for an unknown menu or a dish number outside 1 to dish_count, so callers test the
// result each time.
FoodMenuDish* ChefAssignmentPanel::current_dish() const {
    const FoodMenu* menu = food_menu_array.get(menu_id);
    return menu && dish_index >= 1 && dish_index <= menu->dish_count() ? menu->get_dish(dish_index) : nullptr;
}

i16 ChefAssignmentPanel::chef_id_at(i32 n) const { return id_at(chef_list, n); }

i16 ChefAssignmentPanel::selection_at(i32 n) const { return id_at(selection, n); }

// The unit is looked up afresh from its id on each call instead of being kept as a pointer. The
// result is null when the position is empty, the unit is gone or it is not a chef.
UnitChef* ChefAssignmentPanel::chef_at(i32 n) const {
    const i16 id = chef_id_at(n);
    Unit* u = id > 0 ? unit_array.get(id) : nullptr;
    return u ? u->as_chef() : nullptr;
}

// The mode decides where the recipe id comes from; an id of 0 or below, as when there is no dish
// or no choice, gives null, and build_rows_for then offers nothing.
Recipe* ChefAssignmentPanel::current_recipe() const {
    i32 id = 0;
    if (contest_mode) {
        id = contest_recipe;
    } else if (favour_mode) {
        id = favour ? favour->recipe : 0;
    } else if (const FoodMenuDish* d = current_dish()) {
        id = d->recipe_id;
    }
    return id > 0 ? recipe_array.get(id) : nullptr;
}

// ---- lists ----------------------------------------------------------------------------------------------------

void ChefAssignmentPanel::build_chef_list() {
    const Firm* f = current_firm();
    if (!f) return;
    // This also resets chef_index and assigned_chef, so open_for_favour_food picks its chef only
    // after this method returns.
    clear_lists();
    // From the last member to the first: the list runs in reverse staff order.
    for (i32 i = f->unit_count(); i >= 1; --i) {
        Unit* u = unit_array.get(f->get_unit_id(i));
        if (!u || !u->as_chef() || u->is_hidden()) continue;
        const u16 id = u16(u->id);
        chef_list.append(&id);
    }
    // Favourite-food mode picks its own chef afterwards. For a dish, the cook is shown with the
    // box ticked if listed; otherwise the first chef is shown, assigned_chef stays 0 and the box
    // is not ticked here.
    if (!favour_mode) {
        const FoodMenuDish* d = current_dish();
        const i32 at = d && d->cook ? find_from_end(chef_list, d->cook) : 0;
        if (at) {
            chef_index = i16(at);
            assigned_chef = d->cook;
            show_chef_model(d->cook);
            assign_check.down = 1;
        }
        if (chef_list.count > 0 && chef_index == -1) {
            chef_index = 1;
            show_chef_model(chef_id_at(1));
        }
    }
}

// Does not check for room: build_rows_for must have allocated rows beforehand. The -1 rectangle is
// a placeholder until detect_rows or disp_rows moves the button into its place.
void ChefAssignmentPanel::add_row(i16 entry) {
    AssignmentRow& r = rows[row_count++];
    r.entry = entry;
    r.button.create_custom(-1, -1, -1, -1, draw_row, {});
}

// Walks the current chef's inventory and keeps the entries the recipe can use, then sets the ticks
// from the given list. The old rows are deleted first, so ticks that matter must have been saved
// before the call.
void ChefAssignmentPanel::build_rows_for(const DynArray* ticked) {
    delete_rows();
    const UnitChef* chef = current_chef();
    Recipe* recipe = current_recipe();
    const RecipeInfo* info = recipe ? recipe_res.get_recipe(recipe->definition) : nullptr;
    if (!chef || !recipe || !info) {
        row_slider.set_range(1, 1, 1);
        return;
    }
    const i32 n = chef->inventory.count;
    // Sized for the whole inventory, the most rows there can be, so add_row cannot run past the
    // end.
    rows = n > 0 ? mem_new_array<AssignmentRow>(n) : nullptr;
    row_capacity = n;
    for (i32 i = 1; i <= n; ++i) {
        const InventoryEntry* e = inventory_array.get(entry_inventory_id(*chef, i));
        if (!e || e->kind != InventoryEntry::KIND_INGREDIENT || info->find_ingredient(e->second_id) == 0) continue;
        // Two tests are needed: the definition says which ingredients belong to the recipe at all,
        // the company's own recipe says which of them are in use. Of 6 entries, with 2 of another
        // kind, 1 foreign to the recipe and 1 not in use, 2 rows remain.
        const i32 k = recipe->find_ingredient(e->second_id);
        const IngredientEntry* used = k ? recipe->get_ingredient(k) : nullptr;
        if (!used || !used->in_use) continue;
        add_row(e->id);
    }
    check_rows(ticked);
    row_slider.set_range(1, std::max(row_count, 1), 1);
}

void ChefAssignmentPanel::check_rows(const DynArray* ticked) {
    for (i32 i = 0; i < row_count; ++i) rows[i].button.down = u8(holds(ticked, rows[i].entry));
}

// Used for dishes. Ticks appear only for the assigned chef, because stock and selection name
// entries of that chef's inventory. Opening reads the dish's stock; stepping back to the chef
// reads selection, so changes not yet committed are kept.
void ChefAssignmentPanel::build_rows(i32 preselect) {
    const UnitChef* chef = current_chef();
    if (chef_index == -1 || !chef) {
        row_slider.set_range(1, 1, 1);
        return;
    }
    const bool assigned = assigned_chef == chef->id;
    const FoodMenuDish* dish = current_dish();
    const DynArray* ticked = !assigned                     ? nullptr
                             : preselect == FROM_SELECTION ? &selection
                             : dish                        ? &dish->stock
                                                           : nullptr;
    build_rows_for(ticked);
}

// Moves what is on screen into the pending choice. A ticked box makes the shown chef the assigned
// one and replaces selection; an unticked box withdraws the assignment only if it was this chef's.
// With chef 12 assigned, looking at chef 8 with the box off changes nothing.
void ChefAssignmentPanel::apply_check() {
    const UnitChef* chef = current_chef();
    if (!current_dish() || !chef) return;
    if (assign_check.down) {
        assigned_chef = chef->id;
        selection.clear(false);
        // Stored from the last row to the first, which commit undoes by reading from the end. Rows
        // 41, 52, 60 with 41 and 60 ticked give the selection {60, 41}, and the dish receives 41,
        // then 60.
        for (i32 i = row_count - 1; i >= 0; --i)
            if (rows[i].button.down) {
                const u16 id = u16(rows[i].entry);
                selection.append(&id);
            }
    } else if (assigned_chef == chef->id) {
        assigned_chef = 0;
        for (i32 i = 0; i < row_count; ++i) rows[i].button.down = 0;
        selection.clear(false);
    }
}

bool ChefAssignmentPanel::toggle_row(i32 n) {
    AssignmentRow* r = row(n);
    if (!r) return false;
    r->button.down = u8(!r->button.down);
    const InventoryEntry* e = inventory_array.get(r->entry);
    if (!e) return false;
    // Unticking cannot break the rule, so the other rows are left as they are.
    if (!r->button.down) return true;
    // One entry of an ingredient at a time, whatever its quality.
    for (i32 i = 0; i < row_count; ++i) {
        if (&rows[i] == r) continue;
        const InventoryEntry* other = inventory_array.get(rows[i].entry);
        if (other && other->second_id == e->second_id && other->kind == e->kind) rows[i].button.down = 0;
    }
    return true;
}

void ChefAssignmentPanel::step_chef(i32 direction) {
    const i32 n = chef_list.count;
    if (n == 0) return;
    // Must come before chef_index changes and the rows are rebuilt, since apply_check reads the
    // shown chef and its ticks.
    if (!favour_mode && current_chef()) apply_check();
    i32 k = chef_index + direction;
    // Wraps at both ends: with 3 chefs, going on from 3 gives 4 and so 1, and going back from 1
    // gives 0 and so 3.
    if (k < 1) k = n;
    if (k > n) k = 1;
    chef_index = i16(k);
    show_chef_model(chef_id_at(k));
    if (favour_mode) {
        // In this mode the ticks come from the caller's list again, which is refilled only on
        // commit.
        build_rows_for(favour ? favour->chosen : nullptr);
        return;
    }
    // The test for 0 keeps a missing chef, whose id reads as 0, from matching "nobody assigned".
    assign_check.down = u8(chef_id_at(k) == assigned_chef && assigned_chef != 0);
    build_rows(FROM_SELECTION);
}

void ChefAssignmentPanel::commit() {
    // Rows from the last to the first; the dish's stock takes the selection
    // back to front again, so that it keeps the rows' order.
    auto refill = [this](DynArray& list) {
        list.clear(false);
        for (i32 i = row_count - 1; i >= 0; --i)
            if (rows[i].button.down) list.append(&rows[i].entry);
    };
    if (contest_mode) {
        if (contest_chosen) refill(*contest_chosen);
    } else if (favour_mode) {
        if (favour && current_chef()) {
            // The chef is stored before the callback runs, so the callback can read the new one
            // from the choice; the chosen ingredients are refilled after it and still hold the
            // earlier list at that moment.
            favour->chef = current_chef()->id;
            if (favour->chef_chosen) favour->chef_chosen(*favour);
            if (favour->chosen) refill(*favour->chosen);
        }
    } else {
        // Takes in the ticks on screen first, as rows may have been clicked since the last
        // apply_check. The dish's stock is then emptied and filled from selection, so it follows
        // the pending choice and not the chef on display.
        apply_check();
        if (FoodMenuDish* d = current_dish()) {
            d->cook = assigned_chef;
            while (d->stock.count > 0) d->remove_stock_entry(d->stock.count);
            for (i32 n = selection.count; n >= 1; --n) d->add_stock_entry(selection_at(n));
        }
    }
    // Has to be last, because close empties the rows and selection and forgets the caller's
    // pointers.
    close();
}

// For a dish, the entries shown as rows leave its stock at once, without waiting for OK, and a
// contest's list is emptied at once. In favourite-food mode only the ticks on screen change.
void ChefAssignmentPanel::reset_rows() {
    FoodMenuDish* d = contest_mode || favour_mode ? nullptr : current_dish();
    if (contest_mode && contest_chosen) contest_chosen->clear(false);
    for (i32 i = row_count - 1; i >= 0; --i) {
        rows[i].button.down = 0;
        if (!d) continue;
        // The position is searched anew for each row, since a removal can shift the entries behind
        // it.
        if (const i32 at = find_from_end(d->stock, rows[i].entry)) d->remove_stock_entry(at);
    }
}

// The slider's value may lie beyond a list that has become shorter. The inner max keeps the upper
// bound at 1 with no rows, as std::clamp needs a lower bound no greater than the upper.
i32 ChefAssignmentPanel::first_row() const { return std::clamp(row_slider.value, 1, std::max(row_count, 1)); }

bool ChefAssignmentPanel::any_row_ticked() const {
    for (i32 n = row_count; n >= 1; --n)
        if (row(n)->button.down) return true;
    return false;
}

// ---- the preview ----------------------------------------------------------------------------------------------

void ChefAssignmentPanel::reset_preview_scene() {
    if (preview_actors) staff_figure::drop(preview_scene, *preview_actors, body_actor, head_actor);
    // The light is set up from the camera's heading, or from 0 when there is no view.
    staff_figure::light_scene(preview_scene, preview_view ? preview_view->camera.heading : 0.0f);
}

void ChefAssignmentPanel::clear_preview() {
    if (preview_actors) staff_figure::drop(preview_scene, *preview_actors, body_actor, head_actor);
    // Cleared so that later preview calls do not meet actors that were already dropped.
    body_actor = head_actor = nullptr;
    preview_scene.clear(nullptr);
}

void ChefAssignmentPanel::show_chef_model(i16 unit_id) {
    // Before init there is no actor list; the chef and rows can still be chosen, just without a
    // figure.
    if (!preview_actors) return;
    staff_figure::build(preview_scene, *preview_actors, staff_figure::figure_of_unit(unit_id, true), true, body_actor,
                        head_actor);
}

void ChefAssignmentPanel::disp_preview() {
    // The same lesson test stands in disp and detect, so the figure, the panel and its input pause
    // together.
    if (!visible || tutorial_lesson::lesson_under_option_menu()) return;
    if (preview_view && preview_view->is_valid()) preview_view->render(0);
}

// ---- input ----------------------------------------------------------------------------------------------------

bool ChefAssignmentPanel::detect_rows(bool need_check) {
    // A dish's rows react only while the box is ticked for the shown chef; the modes without a box
    // pass false.
    if (need_check && !assign_check.down) return false;
    const i32 first = first_row();
    // Only the rows in view are tested: with 9 rows and first at 3, these are 3 to 7. Rows
    // scrolled away keep an old rectangle that must not catch clicks.
    for (i32 n = first; n <= row_count && n < first + kVisibleRows; ++n) {
        AssignmentRow& r = rows[n - 1];
        const i32 k = n - first;
        // Placed here as well as in disp_rows, so a click after scrolling is tested against the
        // current place even if nothing has been drawn since.
        r.button.move(i16(left + kRowsX), i16(top + kRowsY + kRowHeight * k), i16(left + kRowsX + kRowWidth),
                      i16(top + kRowsY + kRowHeight * (k + 1)), 0);
        // The row's own toggle is undone: toggle_row keeps the rule of one
        // entry per ingredient in one place.
        if (!panel_clicked(r.button)) continue;
        r.button.down = u8(!r.button.down);
        toggle_row(n);
        return true;
    }
    return false;
}

bool ChefAssignmentPanel::detect_contest() {
    // A click on OK closes the panel and deletes the rows, so it returns before detect_rows.
    if (click(*this, OK) || click(*this, RESET)) return true;
    return detect_rows(false);
}

bool ChefAssignmentPanel::detect_favour_food() {
    if (click(*this, PREV) || click(*this, NEXT) || click(*this, RESET) || click(*this, OK)) return true;
    return detect_rows(false);
}

bool ChefAssignmentPanel::detect(u8 taken) {
    if (taken || tutorial_lesson::lesson_under_option_menu()) return false;
    bool used = false;
    if (click(*this, CANCEL) || click(*this, CLOSE)) {
        used = true;
    } else if (input_device.event_char == kEscape) {
        used = true;
    } else {
        used = row_slider.detect() != 0;
    }
    // One of the buttons above may have closed the panel, and then its other widgets must not be
    // asked.
    if (!visible) return used;
    // The mode's own check stands first in the expression, so it runs even when the slider was
    // already used.
    if (contest_mode) return detect_contest() || used;
    if (favour_mode) return detect_favour_food() || used;
    if (click(*this, PREV) || click(*this, NEXT)) return true;
    // panel_clicked has already switched the box, so apply_check reads its new state.
    if (panel_clicked(assign_check)) {
        apply_check();
        return true;
    }
    if (click(*this, RESET) || click(*this, OK)) return true;
    if (used) return true;
    return detect_rows(true);
}

// ---- drawing --------------------------------------------------------------------------------------------------

bool ChefAssignmentPanel::draw_check(Button2D* b, i32 pass) {
    // Pictures belong to pass 1, lines to pass 2 and text to pass 4 throughout the panel; a
    // callback returns without drawing in the passes it has no use for.
    if (pass != 1) return true;
    put(b->draw_rect[0], b->draw_rect[1], "ChefCheB", chef_assignment_panel.pictures);
    if (b->down) put(b->draw_rect[0] - 2, b->draw_rect[1] - 5, "ChefChec", chef_assignment_panel.pictures);
    return true;
}

bool ChefAssignmentPanel::draw_scroll_bar(Slider2D* s, i32 pass) {
    if (pass != 1) return true;
    BmpRes* set = chef_assignment_panel.pictures;
    const i32 x1 = s->track[0], y1 = s->track[1], x2 = s->track[2], y2 = s->track[3];
    put(x1, y1, "vback_tp", set, {.right = i16(x2)});
    put(x1, y1 + 5, "vback_ct", set, {.right = i16(x2), .bottom = i16(y2 - 5)});
    put(x1, y2 - 4, "vback_bt", set, {.right = i16(x2)});
    // Dragging comes first, so the thumb keeps its pressed look when the mouse leaves the track
    // during a drag.
    const char* state = s->dragging ? "dn" : input_device.is_mouse_in_area(x1, y1, x2, y2) ? "hl" : "up";
    const i32 start = s->thumb_start(), end = s->thumb_end();
    char name[12];
    std::snprintf(name, sizeof name, "vb_tp_%s", state);
    put(x1 - 1, start - 1, name, set);
    std::snprintf(name, sizeof name, "vb_ct_%s", state);
    // The middle piece is stretched between the two end pieces, from start + 8 to end - 6; the
    // bottom piece begins right after it at end - 5.
    put(x1 - 1, start + 8, name, set, {.bottom = i16(end - 6)});
    std::snprintf(name, sizeof name, "vb_bt_%s", state);
    put(x1 - 1, end - 5, name, set);
    return true;
}

bool ChefAssignmentPanel::draw_row(Button2D* b, i32 pass) {
    ChefAssignmentPanel& p = chef_assignment_panel;
    if (!p.current_chef()) return true;
    const AssignmentRow* r = nullptr;
    // The callback receives only the button, so its row is found by comparing addresses.
    for (i32 i = 0; i < p.row_count && !r; ++i)
        if (&p.rows[i].button == b) r = &p.rows[i];
    const InventoryEntry* e = r ? inventory_array.get(r->entry) : nullptr;
    const i32 x = b->draw_rect[0], y = b->draw_rect[1];
    help_system.set_help(x + 116, y + 5, x + 123, y + 12, b->down ? "ChefAIDn" : "ChefAIUp");
    if (!e) return true;
    if (pass == 1) {
        // Integer arithmetic rounds down: quality 73 gives 73 * 40 / 100 = 29 pixels, cut from
        // source columns 0 to 28. Quality 2 gives 0, and the test below then skips the bar, whose
        // last column would be -1.
        const i32 w = std::clamp(e->quality, i16(0), i16(100)) * kQualityWidth / 100;
        if (w > 0) put(x + 84, y + 20, "insbar", p.pictures, {.src_x1 = 0, .src_x2 = w - 1});
        if (b->down) put(x + 115, y + 2, "check", p.pictures);
    }
    if (pass == 4) {
        const IngredInfo* g = ingred_res.get(e->second_id);
        // Only an entry of quality exactly 100 is looked up for a special supply name; otherwise
        // the ingredient's own name is shown, or an empty text if the ingredient is unknown.
        const char* special = e->quality == 100 ? supplier_res.find_super_supply(e->second_id, 100.0f) : nullptr;
        const char* name = special ? special : g ? g->name : "";
        font_verdana_10_bold.put_text(x + 7, y + 1, name, kWhite, x + 115, 0, {}, {});
        float shown = 0.0f;
        const char* unit = "";
        ingred_res.show_purchase_amount(e->quantity, e->second_id, shown, unit);
        char text[48];
        std::snprintf(text, sizeof text, "%s %s", misc.format_number(i32(shown), kPlainStyle), unit);
        font_verdana_10.center_text(x + 5, y + 16, x + 80, y + 31, text, kWhite, 0, {}, {});
    }
    return true;
}

void ChefAssignmentPanel::update_check_help() {
    assign_check.set_help_bitmap(assign_check.down ? "ChefAsCE" : "ChefAsCR");
}

void ChefAssignmentPanel::disp_chef(i32 pass) {
    UnitChef* chef = current_chef();
    if (!chef) return;
    const i32 x = left, y = top;
    Recipe* recipe = current_recipe();
    if (pass == 1) {
        put(x + 16, y + 69, "chefdisp", pictures, {.right = i16(x + 72), .bottom = i16(y + 149)});
        auto gauge = [&](i32 gy, float value) {
            // The value is limited to 0 to 100 and scaled to 79 pixels, rounding down: 50 gives
            // 39, drawn from source columns 0 to 38.
            const i32 w = i32(std::clamp(value, 0.0f, 100.0f) / 100.0f * float(kGaugeWidth));
            if (w > 0) put(x + 89, gy, "guage", pictures, {.src_x1 = 0, .src_x2 = w - 1});
        };
        gauge(y + 79, float(chef->reputation));
        // Morale as the raise would leave it: at least a hundredth of the wage.
        gauge(y + 105, std::min(std::max(chef->get_morale(true), float(chef->salary) / 100.0f), 100.0f));
        if (recipe) {
            const i32 skill = chef->get_dish_skill(recipe->id, false);
            if (skill > 0) gauge(y + 130, float(skill));
        }
    }
    if (pass == 4) {
        font_verdana_10.center_text(x + 36, y + 45, x + 149, y + 60, chef->get_name(), kBlack, 0, kTint, {});
        // The difference of calendar years, not of full years served: hired in December, a chef
        // counts 1 in the following January.
        const i32 years = date_info.get_date_part(game_clock.day, 'Y') - date_info.get_date_part(chef->hire_date, 'Y');
        right_text(x + 158, y + 170, misc.format_number(years, kPlainStyle));
        right_text(x + 158, y + 185,
                   chef->salary == -1 ? t_chefas_chefass_11() : misc.format_number(chef->salary, kDollarStyle));
        right_text(x + 158, y + 201, misc.format_number(chef->get_age(true), kPlainStyle));
    }
}

void ChefAssignmentPanel::disp_rows(i32 pass) {
    const i32 x = left, y = top, first = first_row();
    // Five slots are drawn even with fewer rows. Adding first to the place ties the pattern to the
    // row and not to the screen: row 2 gets "invslot2" both as the second place with first at 1
    // and as the first place with first at 2.
    if (pass == 1)
        for (i32 k = 1; k <= kVisibleRows; ++k)
            put(x + kRowsX, y + kRowsY + kRowHeight * (k - 1), (first + k) % 2 == 0 ? "invslot1" : "invslot2",
                pictures);
    for (i32 n = first; n <= row_count && n < first + kVisibleRows; ++n) {
        const i32 k = n - first;
        rows[n - 1].button.move(i16(x + kRowsX), i16(y + kRowsY + kRowHeight * k), i16(x + kRowsX + kRowWidth),
                                i16(y + kRowsY + kRowHeight * (k + 1)), 0);
        rows[n - 1].button.disp(pass);
    }
}

bool ChefAssignmentPanel::disp(i32 pass) {
    if (tutorial_lesson::lesson_under_option_menu()) return false;
    const i32 x = left, y = top;
    // Nothing of what lies beneath explains itself through the panel.
    help_system.set_help(x, y, right, bottom, "");
    // Loaded on first use and again after process has released it.
    if (!panel_texture) panel_texture = texture_manager.load("ChefAss", kTextureKind, false, false);
    if (pass == 1) {
        put(x, y, "asstop", pictures);
        put(x, y + 40, "ass1px", pictures, {.bottom = i16(y + 227)});
        put(x, y + 228, "assbot", pictures);
        put(x + 16, y + 45, "assnamed", pictures);
        put(x + 88, y + 67, "RMSdata", pictures);
        put(x + 16, y + 165, "YSAdata", pictures);
        put(x + 184, y + 45, "chefinvt", pictures);
    }
    if (pass == 2) {
        canvas.draw_line(i16(x + 16), i16(y + 151), i16(x + 166), i16(y + 151), kWhite, kWhite);
        canvas.draw_line(i16(x + 176), i16(y + 30), i16(x + 176), i16(y + 255), kWhite, kWhite);
    }
    if (pass == 4) {
        font_verdana10_bold_outline.put_paragraph(x + 10, y + 5, x + 265, y + 17, t_chefas_chefass_12(), kWhite, {});
        const i32 line = font_verdana_12_bold.line_height;
        font_verdana_12_bold.put_paragraph(x + 16, y + 30, x + 166, y + 30 + line, t_chefas_chefass_1(), kBlack,
                                           {.modes = kTint});
        font_verdana_12_bold.put_paragraph(x + 184, y + 30, x + 324, y + 30 + line, t_chefas_chefass_9(), kBlack,
                                           {.modes = kTint});
        font_verdana_10_bold.put_paragraph(x + 89, y + 66, x + 169, y + 79, t_chefas_chefass_2(), kWhite, {});
        font_verdana_10_bold.put_paragraph(x + 89, y + 92, x + 169, y + 105, t_chefas_chefass_3(), kWhite, {});
        font_verdana_10_bold.put_paragraph(x + 89, y + 117, x + 169, y + 130, t_chefas_chefass_4(), kWhite, {});
        font_verdana_10.put_text(x + 26, y + 172, t_chefas_chefass_5(), kWhite, -1, 0, {}, {});
        font_verdana_10.put_text(x + 26, y + 187, t_chefas_chefass_6(), kWhite, -1, 0, {}, {});
        font_verdana_10.put_text(x + 26, y + 203, t_chefas_chefass_7(), kWhite, -1, 0, {}, {});
        // This caption belongs to the check box, which only the dish mode shows.
        if (!contest_mode && !favour_mode)
            font_verdana_12.put_paragraph(x + 15, y + 225, x + 140, y + 255, t_chefas_chefass_8(), kBlack,
                                          {.modes = kTint, .alignment = 2});
        font_verdana_12.put_paragraph(x + 184, y + 210, x + 294, y + 240, t_chefas_chefass_10(), kBlack,
                                      {.modes = kTint, .alignment = 2});
    }
    disp_chef(pass);
    // Without a chef neither slots nor rows are drawn, only the frame and the controls.
    if (current_chef()) disp_rows(pass);
    ok_button.disp(pass);
    cancel_button.disp(pass);
    close_button.disp(pass);
    // One chef: no arrows, and none to click.
    prev_button.visible = next_button.visible = u8(chef_list.count > 1);
    prev_button.disp(pass);
    next_button.disp(pass);
    assign_check.disp(pass);
    reset_button.disp(pass);
    row_slider.disp(pass);
    update_check_help();
    return true;
}
