// The food-menu book's input: the delete question, the style tabs and their
// arrows, the strip's buttons, the cover's discount, turning pages, the
// lines' prices, chef buttons and selection, the sets' prices and the
// headings.
#include <initializer_list>
#include <cstdio>

#include "engine/app/input_device.h"
#include "engine/base/misc.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/state/panel_hooks.h"
#include "game/res/food_menu_bg_res.h"
#include "generated/texts/t_recipe.h"
#include "interface/menus/beverage_panel.h"
#include "interface/menus/food_menu_panel.h"
#include "interface/menus/recipe_menu.h"
#include "interface/panel_layout.h"
#include "interface/staff/chef_assignment_panel.h"
#include "interface/lesson_window.h"

namespace {

// A double click on the heading of categories 1 to 5 leaves the book for the recipe list. Outside
// that range, the two categories in kBeverageTypes open the beverage panel over the book, and any
// other heading just takes the click.
constexpr i32 kFirstRecipeHeading = 1, kLastRecipeHeading = 5;
constexpr i32 kHeadingHeight = 30;
constexpr i32 kMoneyStyle = 2;

// A price step's report this tick: 1 left, 2 right, the negated value
// while it repeats, 0 none. The right button steps further.
i32 report(Button2D& b) { return panel_click(b, {.right_allowed = 1, .repeat = 1}); }
// The first report and its negated repeats count alike, so 2 and -2 both give the right button's
// step. Callers test the report for 0 first, as no press would come out as the left button's step.
float step_of(i32 r) { return (r == 2 || r == -2) ? FoodMenuPanel::kRightStep : FoodMenuPanel::kLeftStep; }

}  // namespace

// ---- prices -----------------------------------------------------------------------------------------------------

void FoodMenuPanel::step_price(MenuBookEntry& e, float delta) {
    FoodMenu* m = menu();
    if (!m) return;
    if (e.kind == MenuBookEntry::DISH) {
        // The step starts from the price the menu holds, not from what the field shows, so
        // detect_entry() applies a typed price before it calls this.
        if (FoodMenuDish* d = m->get_dish(e.index)) d->set_price(d->price + delta);
    } else if (e.kind == MenuBookEntry::BEVERAGE) {
        if (FoodMenuBeverage* b = m->get_beverage(e.index)) b->set_price(b->price + delta);
    }
    if (Firm* f = firm()) f->update_price_rating();
}

// Does nothing unless the line is being edited, so deselect_all() and the price buttons may call
// it without asking first. The edit ends here whether or not the text held a number.
void FoodMenuPanel::apply_price_text(MenuBookEntry& e) {
    if (!e.price_field.text || !e.editing) return;
    e.editing = 0;
    FoodMenu* m = menu();
    float value = 0.0f;
    // A text without a leading number counts as none: the lowest price allowed.
    if (!parse_price(e.price_field.text, &value)) value = 0.0f;
    if (m && e.kind == MenuBookEntry::DISH) {
        if (FoodMenuDish* d = m->get_dish(e.index)) d->set_price(value);
    } else if (m && e.kind == MenuBookEntry::BEVERAGE) {
        if (FoodMenuBeverage* b = m->get_beverage(e.index)) b->set_price(value);
    }
    if (Firm* f = firm()) f->update_price_rating();
    e.price_field.release_focus();
    // Shows the price as the menu now holds it, which need not be the number typed, and takes the
    // field back from plain digits to the money style.
    refresh_price_field(e);
}

void FoodMenuPanel::refresh_price_field(MenuBookEntry& e) {
    if (e.price_field.text) e.price_field.set_text(misc.format_float(entry_price(e), kMoneyStyle));
}

// ---- opening other panels ---------------------------------------------------------------------------------------

void FoodMenuPanel::open_entry(MenuBookEntry& e) {
    reset_widgets();
    FoodMenu* m = menu();
    if (!m) return;
    // The beverage panel lies over the book, so the book stays open with its lines intact; a
    // dish's recipe replaces the book, which is closed first.
    if (e.kind == MenuBookEntry::BEVERAGE) {
        beverage_panel.target = BeveragePanel::BEVERAGE_LIST;
        beverage_panel.open();
        return;
    }
    // Closing the book frees its lines, the entry among them: what it
    // names is read first.
    if (e.kind == MenuBookEntry::DISH) {
        const FoodMenuDish* dish = m->get_dish(e.index);
        const i16 recipe = dish ? dish->recipe_id : 0;
        close_subpanels();
        close();
        if (recipe) recipe_menu_interface.show_recipe(recipe, RecipeMenuInterface::DISH_LIST);
        return;
    }
    const i32 section = e.kind == MenuBookEntry::SET1_ITEM ? 1 : 2;
    const FoodMenuSectionItem* item = m->get_section(section)->get_item(e.index);
    if (item && !item->is_dish()) {
        beverage_panel.target = u8(section);
        beverage_panel.open();
        return;
    }
    close_subpanels();
    close();
    // The item comes from the menu's section, not from the lines that close() has freed; the entry
    // itself must not be read any more here.
    if (item) recipe_menu_interface.show_recipe(item->id, u8(section));
}

// Takes what the selected line names out of the menu, then rebuilds all the lines instead of
// dropping one: they refer to the menu by index, and a removal can shift the indices behind it.
void FoodMenuPanel::delete_selected() {
    MenuBookEntry* e = selected_entry();
    FoodMenu* m = menu();
    if (!e || !m) return;
    if (e->kind == MenuBookEntry::DISH) {
        m->remove_dish(e->index, false);
    } else if (e->kind == MenuBookEntry::BEVERAGE) {
        m->remove_beverage(e->index, false);
    } else {
        const i32 set = e->kind == MenuBookEntry::SET1_ITEM ? 1 : 2;
        const FoodMenuSectionItem* item = m->get_section(set)->get_item(e->index);
        if (item) m->remove_item(set, item->id, item->kind, false);
    }
    const i16 before = current_page;
    build_entries(menu_id);
    i32 page = before;
    // The left page of the last spread, as current_page is odd inside the book: 6 pages give 5,
    // and 5 pages give 5 too. If a removal cuts the book from 7 pages to 6, a reader on page 7
    // lands on 5.
    const i32 last = page_count % 2 == 0 ? page_count - 1 : page_count;
    if (page > last) page = last;
    current_page = i16(page < 0 ? 0 : page);
}

// ---- lines ------------------------------------------------------------------------------------------------------

bool FoodMenuPanel::detect_entry(MenuBookEntry& e) {
    if (e.kind == MenuBookEntry::DISH || e.kind == MenuBookEntry::BEVERAGE) {
        for (Button2D* b : {&e.plus_button, &e.minus_button}) {
            const i32 r = report(*b);
            if (!r) continue;
            // A typed price is taken over first, so that typing 20 and clicking plus steps from 20
            // and not from the old price.
            apply_price_text(e);
            step_price(e, b == &e.plus_button ? step_of(r) : -step_of(r));
            refresh_price_field(e);
            return true;
        }
        // Typing takes two clicks: the first selects the line, and a further one between the minus
        // and plus buttons, a pixel clear of either, starts the edit.
        if (e.selected && e.price_field.text) {
            if (e.editing) {
                const i32 key = e.price_field.detect(0);
                if (key == TextBox2D::kEnter) apply_price_text(e);
                if (key) return true;
            } else if (input_device.single_press_in_area(e.minus_button.draw_rect[2] + 1, e.minus_button.draw_rect[1],
                                                         e.plus_button.draw_rect[0] - 1, e.plus_button.draw_rect[3],
                                                         0)) {
                char text[16];
                // The edit starts from plain digits, 12.5 as 12.50, because parse_price() wants a
                // digit or a point in front and would turn down a text that starts with a currency
                // sign.
                std::snprintf(text, sizeof text, "%.2f", double(entry_price(e)));
                e.price_field.set_text(text);
                e.price_field.kill_focus();
                e.price_field.set_focus();
                e.editing = 1;
                e.price_field.caret_from_x(e.price_field.right);
                return true;
            }
        }
    }
    if (e.chef_button.visible && panel_clicked(e.chef_button)) {
        reset_widgets();
        // A set item's chef is that of the menu's dish of its recipe.
        i32 dish = e.index;
        if (e.kind == MenuBookEntry::SET1_ITEM || e.kind == MenuBookEntry::SET2_ITEM) {
            FoodMenu* m = menu();
            const FoodMenuSectionItem* item =
                m ? m->get_section(e.kind == MenuBookEntry::SET1_ITEM ? 1 : 2)->get_item(e.index) : nullptr;
            dish = item ? m->find_dish(item->id) : 0;
        }
        // Dishes count from 1, and 0 means the menu has no dish of the set item's recipe. The
        // click is taken even then.
        if (dish) chef_assignment_panel.open(menu_id, i16(dish));
        return true;
    }
    // A press is single or double, never both: the second press of a
    // double click comes as a double press alone.
    const bool twice = input_device.double_press_in_area(e.left, e.top, e.right, e.bottom, 0) != 0;
    if (twice || input_device.single_press_in_area(e.left, e.top, e.right, e.bottom, 0)) {
        deselect_all();
        e.selected = 1;
        // For a dish this frees the lines, this one among them, so nothing may touch the entry
        // afterwards.
        if (twice) open_entry(e);
        return true;
    }
    return false;
}

bool FoodMenuPanel::detect_headings() {
    const i32 m = mid(), y = y0();
    for (i32 c = 1; c <= kFoodTypeCategories; ++c) {
        const MenuBookCategory& cat = category(c);
        if (cat.first_page <= 0) continue;
        const bool left = cat.first_page >= current_page && cat.last_page <= current_page + 1 &&
                          input_device.double_press_in_area(m - 248, y + 75, m, y + 75 + kHeadingHeight, 0);
        const bool right = cat.first_page == current_page + 1 &&
                           input_device.double_press_in_area(m, y + 75, m + 272, y + 75 + kHeadingHeight, 0);
        if (!left && !right) continue;
        if (c >= kFirstRecipeHeading && c <= kLastRecipeHeading) {
            reset_widgets();
            close_subpanels();
            close();
            recipe_menu_interface.show(RecipeMenuInterface::DISH_LIST);
        } else if (c == kBeverageTypes[0] || c == kBeverageTypes[1]) {
            beverage_panel.target = BeveragePanel::BEVERAGE_LIST;
            beverage_panel.open();
        }
        return true;
    }
    return false;
}

// ---- the input step ---------------------------------------------------------------------------------------------

bool FoodMenuPanel::detect() {
    // During a page turn current_page still holds the old page, so a click would be matched
    // against lines that are turning away. While the beverage or chef panel shows, the book leaves
    // the input alone.
    if (!open || tutorial_lesson::lesson_under_option_menu() || beverage_panel.visible ||
        chef_assignment_panel.visible || turn_state != TURN_NONE)
        return false;
    FoodMenu* m = menu();
    if (delete_popup.is_shown()) {
        const i32 answer = delete_popup.detect();
        if (answer == PopUpWin::OK || answer == PopUpWin::ENTER_KEY) {
            delete_popup.hide();
            delete_selected();
        } else if (answer == PopUpWin::CANCEL || answer == PopUpWin::ESCAPE_KEY) {
            delete_popup.hide();
        }
        return true;
    }
    // The style arrows (only shown while their tab is on), the tabs and the
    // strip's buttons, in this order.
    for (ButtonId id : {TITLE_PREV, TITLE_NEXT, TEXT_PREV, TEXT_NEXT, BACK_PREV, BACK_NEXT, TITLE_TAB, TEXT_TAB,
                        BACK_TAB, DETAIL, BEVERAGES, ADD, DELETE, CLOSE})
        if (click_button(id)) return true;
    if (input_device.event_char == PanelHooks::kKeyEscape) {
        close_book();
        return true;
    }
    if (click_button(NEXT_PAGE)) return true;
    if (current_page == 0) {
        if (click_button(DISCOUNT_TOGGLE)) return true;
        for (i32 id : {DISCOUNT_UP, DISCOUNT_DOWN}) {
            if (!report(buttons[id])) continue;
            if (m) m->discount = step_discount(m->discount, id == DISCOUNT_UP ? 1 : -1);
            if (Firm* f = firm()) f->update_price_rating();
            return true;
        }
    } else if (click_button(PREV_PAGE)) {
        return true;
    }
    // Must stop at the first line that takes the input, since opening a dish closes the book and
    // frees the very lists being walked.
    for (i32 c = 1; c <= kCategories; ++c)
        for (i32 i = 1; i <= category(c).entries.count; ++i) {
            MenuBookEntry* e = entry(c, i);
            if (on_spread(*e) && detect_entry(*e)) return true;
        }
    // The sets' price steps: set 1's up and down, then set 2's.
    for (i32 id : {SET1_UP, SET1_DOWN, SET2_UP, SET2_DOWN}) {
        const i32 r = report(buttons[id]);
        if (!r) continue;
        const i32 set_number = id <= SET1_DOWN ? 1 : 2;
        const float sign = id == SET1_UP || id == SET2_UP ? 1.0f : -1.0f;
        if (FoodMenuSection* set = m ? m->get_section(set_number) : nullptr)
            set->price = step_set_price(set->price, sign * step_of(r));
        return true;
    }
    if (current_page > 0 && detect_headings()) return true;
    // With no press counted, a double press anywhere is still reported as taken; 0x7FFF, the
    // largest signed 16-bit value, stretches the area over the whole display.
    if (!input_device.press_count(1)) return input_device.double_press_in_area(0, 0, 0x7FFF, 0x7FFF, 0) != 0;
    // A press on a visible step button that has not reported a step must not reach the deselecting
    // below, or the line would lose its selection in the middle of the click.
    auto over = [](const Button2D& b) {
        return b.visible &&
               input_device.single_press_in_area(b.draw_rect[0], b.draw_rect[1], b.draw_rect[2], b.draw_rect[3], 1);
    };
    for (i32 id : {SET1_UP, SET1_DOWN, SET2_UP, SET2_DOWN})
        if (over(buttons[id])) return true;
    if (MenuBookEntry* e = selected_entry())
        if (over(e->plus_button) || over(e->minus_button)) return true;
    // A press on nothing in particular folds the style arrows away and drops the selection, which
    // also applies a price still being typed.
    reset_widgets();
    deselect_all();
    for (i32 id : {TITLE_TAB, TEXT_TAB, BACK_TAB}) buttons[id].down = 0;
    return true;
}
