// The handlers of tutorial lessons 1 to 3: the city, a restaurant and the
// interior panel (lesson 1), the food menu and the recipes (lesson 2), and
// staff, opening, the game's speed and the reports (lesson 3). Each step's
// row says what input reaches the game, where the arrows point and what
// finishes the step.
#include "engine/app/input_device.h"
#include "engine/app/sys.h"
#include "engine/device/display_mode.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/cityview/city_view.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/res/item_res.h"
#include "game/tutorial/tutorial.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "interface/hud/adventure_panel.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/interior/interior_panel.h"
#include "interface/menus/beverage_panel.h"
#include "interface/menus/food_menu_panel.h"
#include "interface/menus/recipe_menu.h"
#include "interface/reports/report_goal.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/report_report.h"
#include "interface/staff/staff_panel.h"
#include "interface/panel_layout.h"
#include "interface/tutorial/tutorial_panel.h"

namespace {

using Bar = ControlBar;
using List = InteriorPanel::EntryList;
using Staff = ChefInfoPanel::Control;
using RecipeCtl = RecipeMenuInterface::Control;

constexpr u16 kClickOnly = 0;
// The top bar's rows and the widths of its two money fields, from which lesson 1 builds the arrow
// boxes of steps 6 and 7.
constexpr i32 kTopBarTop = 0, kTopBarBottom = 23;
constexpr i32 kRevenueWidth = 140, kProfitWidth = 126;
// The decoration category and its wall-picture and fireplace entries.
constexpr i32 kDecoration = CATEGORY_DECORATION, kFireplaces = 4;
constexpr u8 kWallPlacement = 'W';
// Lesson 3: the staff kinds it asks for, the reception item, the kitchen
// porter's unit type, the report hub's sections and the rating chart.
constexpr u32 kCaptain = 1, kServer = 2, kReceptionist = 4, kPorter = 8, kAllKinds = 15;
constexpr i32 kReceptionClass = 15, kReceptionType = 117;
constexpr i16 kPorterUnitType = 9;
constexpr i32 kChartWidth = 631, kChartHeight = 407;

const Button2D& bar(Bar::ButtonId id) { return bot_menu_bar.control(id); }

bool on(const Button2D& b) {
    return input_device.is_mouse_in_area(b.draw_rect[0], b.draw_rect[1], b.draw_rect[2], b.draw_rect[3]) != 0;
}

// Modes 1 to 9 count as inside and 0 or less as the street. A mode above 9 is neither, so the
// steps that wait for one or the other both go on waiting.
bool inside_restaurant() { return city_view.mode >= 1 && city_view.mode <= 9; }
bool at_street_level() { return city_view.mode <= 0; }

// Compares the selected entry's id, not its place in the list, so the order of the categories does
// not matter. A selection without an entry counts as not selected.
bool decoration_selected() {
    const i16 sel = interior_panel.list_selection(InteriorPanel::CATEGORY_LIST);
    const Button2D* b = interior_panel.list_entry(InteriorPanel::CATEGORY_LIST, sel);
    return b && b->id == kDecoration;
}

// The last entry of the list with the code; 0 when none.
i32 last_entry_with_code(List list, i32 code) {
    // Positions run from 1, which leaves 0 free to mean none. Counting down makes the highest
    // match win: ids 4, 2, 4 searched for 4 give position 3.
    for (i32 n = interior_panel.list_size(list); n >= 1; --n) {
        const Button2D* b = interior_panel.list_entry(list, n);
        if (b && b->id == code) return n;
    }
    return 0;
}

// Wall items outside every room of the restaurant on show.
i16 count_wall_items() {
    // With no restaurant on show the count is 0, the same as for one without wall items; lesson 1
    // therefore checks inside_restaurant() as well before it compares counts in step 16.
    Firm* firm = city_view.current_firm();
    if (!firm) return 0;
    i32 count = 0;
    for (i32 f = firm->floor_count(); f >= 1; --f) {
        const Floor* floor = firm->get_floor(f);
        if (!floor) continue;
        for (i32 i = floor->loose_items.count; i >= 1; --i) {
            const Item* item = floor->get_loose_item(i);
            // The placement letter sits on the type, two lookups away from the item. A gap
            // anywhere in that chain leaves the item out of the count.
            const ItemInfo* info = item ? item_res.get_info(item->info) : nullptr;
            const ItemType* type = info ? item_res.get_type(info->type) : nullptr;
            if (type && type->placement == kWallPlacement) ++count;
        }
    }
    return i16(count);
}

// Null without a restaurant on show. The two counts below turn that into 0, so a caller that must
// tell "no menu" from "empty menu" asks inside_restaurant() too.
FoodMenu* shown_menu() {
    Firm* firm = city_view.current_firm();
    return firm ? firm->get_food_menu() : nullptr;
}
i32 dish_count() { return shown_menu() ? shown_menu()->dish_count() : 0; }
i32 beverage_count() { return shown_menu() ? shown_menu()->beverage_count() : 0; }

// Lesson 2 points into the recipe book only while this holds, so its arrows do not land on the
// second pop-up. The third pop-up is not covered here; step 6 asks about it separately.
bool recipe_free() { return recipe_menu_interface.is_open() && !recipe_menu_interface.second_popup_shown(); }

const Button2D& menu_control(FoodMenuPanel::ButtonId id) { return food_menu_interface.control(id); }

// The staff kind bit of a unit, asked in the lesson's order.
u32 staff_kind(Unit& unit) {
    // The first match decides, so a unit yields a single bit. Staff of another kind yield 0, which
    // changes nothing when it is ORed into the lesson's mask.
    if (unit.as_captain()) return kCaptain;
    if (unit.as_server()) return kServer;
    if (unit.as_recept()) return kReceptionist;
    if (unit.as_porter()) return kPorter;
    return 0;
}

}  // namespace

// ---- lesson 1 -------------------------------------------------------------------------------------------------------

i32 TutorialPanel::lesson1_detect() {
    // Answers 0 when the panel passes input anyway or the mouse is on what the step asks for, and
    // 1 otherwise. Past step 20 the answer is 0, so the end of the lesson holds nothing back.
    if (passes_input()) return 0;
    const i32 step = tutorial.current_step();
    if (step > 20) return 0;
    switch (step) {
    case 8:
        // Step 8 accepts two ways into a restaurant: a double click on one of the player's own in
        // the city, or the previous and next buttons of the top bar. Step 10 accepts the double
        // click alone.
        if (city_view.double_clicked_own_firm()) return 0;
        return on(top_menu_bar.previous_restaurant_button()) || on(top_menu_bar.next_restaurant_button()) ? 0 : 1;
    case 9: return on(top_menu_bar.leave_control()) ? 0 : 1;
    case 10: return city_view.double_clicked_own_firm() ? 0 : 1;
    case 20:
        if (on(bar(Bar::ADVENTURE))) return 0;
        return adventure_panel.is_open() && on(adventure_panel.close_control()) ? 0 : 1;
    default: return 1;
    }
}

// Arrows are drawn on the picture pass only, but hide_next() stands outside that test and takes
// effect on every pass. Keep the two apart when adding a step. Answers 0 when there is no current
// step record.
i32 TutorialPanel::lesson1_disp_before(i32 pass) {
    if (!tutorial.current_step_record()) return 0;
    const bool pics = (pass & kPassPictures) != 0;
    const i32 step = tutorial.current_step();
    auto arrows_at = [&](const Button2D& b) {
        if (pics) draw_arrows_at(b);
    };
    switch (step) {
    case 1:
        if (pics && !minimised) draw_arrows(left, top, right, bottom);
        break;
    case 3:
        if (pics) {
            // The phase moves all four arrows inward from the screen edges together. At phase 11
            // on a screen 600 high, p is 10: the upper arrow starts at row 10 and the lower one
            // ends at row 590. Phase 1 puts them right at the edges.
            const i32 w = current_display_mode.width, h = current_display_mode.height, p = arrow_phase - 1;
            canvas.put_bitmap(i16((w - kArrowSize) / 2), i16(p), "up", pictures, {});
            canvas.put_bitmap(i16((w - kArrowSize) / 2), i16(h - p - kArrowSize), "down", pictures, {});
            canvas.put_bitmap(i16(p), i16((h - kArrowSize) / 2), "left", pictures, {});
            canvas.put_bitmap(i16(w - p - kArrowSize), i16((h - kArrowSize) / 2), "right", pictures, {});
        }
        break;
    case 6:
        if (pics)
            draw_arrows(top_menu_bar.revenue_x(), kTopBarTop, top_menu_bar.revenue_x() + kRevenueWidth, kTopBarBottom);
        break;
    case 7:
        if (pics)
            draw_arrows(top_menu_bar.profit_x(), kTopBarTop, top_menu_bar.profit_x() + kProfitWidth, kTopBarBottom);
        break;
    case 8:
        hide_next();
        if (pics) draw_arrows_span(top_menu_bar.previous_restaurant_button(), top_menu_bar.leave_control());
        break;
    case 9:
        hide_next();
        // Back on the street there is nothing left to leave, and lesson1_process() takes that same
        // state as the end of the step.
        if (inside_restaurant()) arrows_at(top_menu_bar.leave_control());
        break;
    case 10: hide_next(); break;
    case 12:
        hide_next();
        arrows_at(bar(Bar::INTERIOR));
        break;
    case 13: {
        hide_next();
        const i32 n = interior_panel.list_size(InteriorPanel::CATEGORY_LIST);
        // The n > 0 test must come before the span, since entries 1 and n are dereferenced and an
        // empty list has neither.
        if (pics && interior_panel.visible && n > 0)
            draw_arrows_span(*interior_panel.list_entry(InteriorPanel::CATEGORY_LIST, 1),
                             *interior_panel.list_entry(InteriorPanel::CATEGORY_LIST, n));
        break;
    }
    case 14: {
        const i32 n = interior_panel.list_size(InteriorPanel::ITEM_LIST);
        // The item list is pointed at only under the decoration category, because with another one
        // selected it is not the list this step talks about.
        if (pics && interior_panel.visible && decoration_selected() && n > 0)
            draw_arrows_span(*interior_panel.list_entry(InteriorPanel::ITEM_LIST, 1),
                             *interior_panel.list_entry(InteriorPanel::ITEM_LIST, n));
        break;
    }
    case 15:
        hide_next();
        // The box is fixed relative to the panel, 310 wide and 124 high. With the panel at 100, 50
        // it runs from 117, 92 to 427, 216.
        if (pics && interior_panel.visible)
            draw_arrows(interior_panel.left + 17, interior_panel.top + 42, interior_panel.left + 327,
                        interior_panel.top + 166);
        break;
    case 18:
        hide_next();
        // The position is looked up on each call, so the arrows follow the entry if the list
        // changes. A result of 0 means no fireplace entry, and then nothing is dereferenced.
        if (interior_panel.visible && decoration_selected())
            if (const i32 n = last_entry_with_code(InteriorPanel::ITEM_LIST, kFireplaces))
                arrows_at(*interior_panel.list_entry(InteriorPanel::ITEM_LIST, n));
        break;
    case 20: arrows_at(bar(Bar::ADVENTURE)); break;
    default: break;
    }
    return 1;
}

// Step 0's arrows do not depend on the pass; they are drawn whenever the Next button is visible.
i32 TutorialPanel::lesson1_disp_after(i32 pass) {
    if (!tutorial.current_step_record()) return 0;
    if (tutorial.current_step() == 0 && next_button.visible) draw_arrows_at(next_button);
    (void)pass;
    return 1;
}

// Each case only decides whether its step is finished. The single exit at the end does the moving
// on, so one call advances the lesson by at most one step. The return value is 0 either way.
i32 TutorialPanel::lesson1_process() {
    const i32 step = tutorial.current_step();
    bool done = false;
    switch (step) {
    case 8:
    case 10: done = inside_restaurant(); break;
    case 9: done = at_street_level(); break;
    case 12: done = interior_panel.visible != 0; break;
    case 13: done = interior_panel.visible && decoration_selected(); break;
    case 14:
        done = next_pressed();
        // Step 15 waits for the add-item mode, so it is made to start from mode 1 and not from
        // whatever the player left behind while trying things in step 14.
        if (done && inside_restaurant()) city_view.set_mode(1);
        break;
    case 15:
        if (interior_panel.visible && decoration_selected() && city_view.mode == CITY_MODE_ADD_ITEM) {
            lesson1_item_count = 0;
            // The baseline for step 16, taken at the moment the player has chosen something to
            // place. With 3 wall items now, step 16 finishes at 4; taking one down and hanging it
            // up again only gets back to 3.
            lesson1_item_count = count_wall_items();
            done = true;
        }
        break;
    // Next remains as a way out for a player who does not hang anything. It also works outside a
    // restaurant, where the count is not compared.
    case 16: done = (inside_restaurant() && count_wall_items() > lesson1_item_count) || next_pressed(); break;
    case 18: {
        // Zero means the list has no such entry. The n != 0 test below keeps a selection of 0 from
        // passing as a match with it.
        const i32 n = last_entry_with_code(InteriorPanel::ITEM_LIST, kFireplaces);
        done = interior_panel.visible && decoration_selected() && n != 0 &&
               interior_panel.list_selection(InteriorPanel::ITEM_LIST) == n;
        break;
    }
    // The remaining steps are read and clicked away with Next. Beyond step 20 nothing here moves
    // the lesson on.
    default: done = step <= 20 && next_pressed(); break;
    }
    if (done) tutorial.next_step();
    return 0;
}

// ---- lesson 2 -------------------------------------------------------------------------------------------------------

i32 TutorialPanel::lesson2_detect() {
    // Besides answering whether input is held back, this notes what the mouse was over, and
    // lesson2_process() reads those notes once a panel has opened. The notes are taken even when
    // input passes, which is why passes_input() is asked last and not first as in lesson 1.
    const i32 step = tutorial.current_step();
    RecipeMenuInterface& recipes = recipe_menu_interface;
    FoodMenuPanel& menu = food_menu_interface;
    switch (step) {
    // Written anew on each call, so moving off the button clears it again.
    case 0: lesson2_over_menu_button = u8(on(bar(Bar::FOOD_MENU))); break;
    case 1:
        // This one latches: the mouse may leave Add and the flag stays set until it passes over
        // the Recipes button. Opening the recipe book from the control bar therefore does not
        // count as using Add.
        if (menu.is_open() && on(menu_control(FoodMenuPanel::ADD))) lesson2_over_add_button = 1;
        if (on(bar(Bar::RECIPES))) lesson2_over_add_button = 0;
        break;
    case 5:
        // Remembers that the list has been open, since step 5 finishes when it closes. Without the
        // memory, a list not yet opened would look the same as one already closed.
        if (recipes.is_open() && recipes.list_open()) lesson2_drop_down_seen = 1;
        break;
    // The same pattern as the drop-down list: seen while it shows, then finished by
    // lesson2_process() once it is gone.
    case 13:
        if (menu_control(FoodMenuPanel::TITLE_PREV).visible) lesson2_title_selector_seen = 1;
        break;
    // Shares step 1's flag but sets and clears it on each call, with no latch.
    case 15:
        // The panel is the book and the control strip below it, where Add
        // stands; its top 60 pixels (the book's headings) do not count.
        lesson2_over_add_button =
            u8(menu.is_open() && (input_device.is_mouse_in_area(menu.book_left(), menu.book_top() + 60,
                                                                menu.book_right(), menu.book_bottom()) ||
                                  menu.mouse_on_strip()));
        break;
    case 17: lesson2_over_food_menu_button = u8(recipes.is_open() && on(recipes.control(RecipeCtl::FOOD_MENU))); break;
    default: break;
    }
    return passes_input() ? 0 : 1;
}

// As in lesson 1, arrows wait for the picture pass while the Next button is hidden or shown on
// every pass. The targets depend on which panel is open, so the same step may point first at a
// control bar button and then inside the panel it opened.
i32 TutorialPanel::lesson2_disp_before(i32 pass) {
    if (!tutorial.current_step_record()) return 0;
    const bool pics = (pass & kPassPictures) != 0;
    RecipeMenuInterface& recipes = recipe_menu_interface;
    FoodMenuPanel& menu = food_menu_interface;
    auto arrows_at = [&](const Button2D& b) {
        if (pics) draw_arrows_at(b);
    };
    auto arrows_span = [&](const Button2D& a, const Button2D& b) {
        if (pics) draw_arrows_span(a, b);
    };
    auto arrows = [&](i32 x1, i32 y1, i32 x2, i32 y2) {
        if (pics) draw_arrows(x1, y1, x2, y2);
    };
    // The recipe book's corner; the fixed offsets below are counted from it, so they move with the
    // book.
    const i32 x = recipes.x(), y = recipes.y();
    switch (tutorial.current_step()) {
    case 0:
        hide_next();
        arrows_at(bar(Bar::FOOD_MENU));
        break;
    case 1:
        hide_next();
        // The target follows the player: the Food Menu button until the menu is open, then Add
        // inside it.
        arrows_at(menu.is_open() ? menu_control(FoodMenuPanel::ADD) : bar(Bar::FOOD_MENU));
        break;
    case 2:
        if (recipe_free()) arrows_span(recipes.course_button(0), recipes.course_button(4));
        break;
    case 3:
        if (recipe_free())
            arrows(recipes.control(RecipeCtl::PREVIOUS).draw_rect[0], y + 42,
                   recipes.control(RecipeCtl::NEXT).draw_rect[2], y + 88);
        break;
    case 4:
        // A box 47 wide and 24 high: with the book at 100, 80 it runs from 318, 401 to 365, 425.
        if (recipe_free()) arrows(x + 218, y + 321, x + 265, y + 345);
        break;
    case 5:
        hide_next();
        if (recipe_free()) arrows(x + 34, y + 42, x + 248, y + 88);
        break;
    case 6: {
        hide_next();
        const bool third = recipes.third_popup().is_shown();
        // Next was hidden just above and comes back only once the menu has a dish and the third
        // pop-up is closed. The order matters, as the later call decides.
        if (inside_restaurant() && dish_count() >= 1 && !third) show_next();
        // The pop-up goes first: while it is up the arrows frame it, and the buttons are pointed
        // at only after it has closed. An open drop-down list leaves both out.
        if (recipes.is_open() && third) {
            const PopUpWin& p = recipes.third_popup();
            arrows(p.left, p.top, p.right, p.bottom);
        } else if (recipes.is_open() && !recipes.list_open()) {
            const Button2D& to_menu = recipes.control(RecipeCtl::TO_FOOD_MENU);
            // The box is put together from three buttons: its left edge from Duplicate, its right
            // edge from Recipe Mode, and its top and bottom from To Food Menu.
            arrows(recipes.control(RecipeCtl::DUPLICATE).draw_rect[0], to_menu.draw_rect[1],
                   recipes.control(RecipeCtl::RECIPE_MODE).draw_rect[2], to_menu.draw_rect[3]);
        }
        break;
    }
    case 7:
        hide_next();
        if (recipe_free() && !recipes.list_open()) arrows_at(recipes.control(RecipeCtl::FOOD_MENU));
        break;
    case 9:
        if (menu.is_open()) {
            show_next();
            // At the first or last page one of the two may be hidden, so each is tested by itself
            // and both can have arrows at once.
            for (FoodMenuPanel::ButtonId id : {FoodMenuPanel::NEXT_PAGE, FoodMenuPanel::PREV_PAGE})
                if (menu_control(id).visible && !menu.popup_up()) arrows_at(menu_control(id));
        } else {
            hide_next();
        }
        break;
    case 10:
        hide_next();
        if (menu.is_open()) arrows_at(menu_control(FoodMenuPanel::BEVERAGES));
        break;
    case 11:
        hide_next();
        // Next is offered as soon as there is one beverage, so a player whose menu already has
        // some need not add another.
        if (inside_restaurant() && beverage_count() >= 1) show_next();
        break;
    case 13:
        hide_next();
        if (menu.is_open()) {
            // The selector has no rectangle of its own here. Its box takes the left and top of the
            // previous button, the right of the next button and the bottom of the tab.
            const Button2D& tab = menu_control(FoodMenuPanel::TITLE_TAB);
            arrows(menu_control(FoodMenuPanel::TITLE_PREV).draw_rect[0],
                   menu_control(FoodMenuPanel::TITLE_PREV).draw_rect[1],
                   menu_control(FoodMenuPanel::TITLE_NEXT).draw_rect[2], tab.draw_rect[3]);
        }
        break;
    case 14:
        if (menu.is_open())
            arrows(menu_control(FoodMenuPanel::TEXT_PREV).draw_rect[0],
                   menu_control(FoodMenuPanel::TEXT_PREV).draw_rect[1],
                   menu_control(FoodMenuPanel::BACK_NEXT).draw_rect[2],
                   menu_control(FoodMenuPanel::BACK_TAB).draw_rect[3]);
        break;
    case 15: hide_next(); break;
    case 17:
        hide_next();
        if (recipe_free() && !recipes.list_open()) arrows_at(recipes.control(RecipeCtl::FOOD_MENU));
        // Comes after hide_next(), so an open food menu gives Next back even when the player
        // opened it some other way.
        if (menu.is_open()) show_next();
        break;
    case 18:
        if (menu.is_open()) arrows_at(menu_control(FoodMenuPanel::DELETE));
        break;
    default: break;
    }
    return 1;
}

i32 TutorialPanel::lesson2_disp_after(i32) { return tutorial.current_step_record() ? 1 : 0; }

// Joins the flags noted by lesson2_detect() with the state of the panels now. Counts taken as one
// step ends serve as the baseline for a later one, so a new step must not overwrite them in
// between.
i32 TutorialPanel::lesson2_process() {
    RecipeMenuInterface& recipes = recipe_menu_interface;
    FoodMenuPanel& menu = food_menu_interface;
    bool done = false;
    switch (tutorial.current_step()) {
    // Both halves are needed: the menu must be open and the mouse must last have been seen on its
    // button.
    case 0: done = lesson2_over_menu_button && menu.is_open(); break;
    case 1:
    case 15: done = lesson2_over_add_button && recipes.is_open(); break;
    case 4:
        done = next_pressed();
        // Clears the memory before step 5 begins, so a list opened and closed during an earlier
        // visit does not finish that step at once.
        if (done) lesson2_drop_down_seen = 0;
        break;
    case 5: done = lesson2_drop_down_seen && !recipes.list_open(); break;
    case 6:
        // A new dish finishes the step only when the third pop-up has closed, so the lesson does
        // not move on while the player still has it in front of them.
        if (inside_restaurant())
            done = (dish_count() > lesson2_dish_count && !recipes.third_popup().is_shown()) || next_pressed();
        break;
    case 7: done = menu.is_open(); break;
    case 10:
        if (beverage_panel.visible && inside_restaurant()) {
            // The baseline for step 11, taken when the beverage panel appears: with 2 on the menu
            // now, a third finishes that step.
            lesson2_beverage_count = i16(beverage_count());
            done = true;
        }
        break;
    case 11:
        if (inside_restaurant()) done = beverage_count() > lesson2_beverage_count || next_pressed(kClickOnly);
        break;
    case 13: done = lesson2_title_selector_seen && !menu_control(FoodMenuPanel::TITLE_PREV).visible; break;
    case 14:
        done = next_pressed();
        // The flag may still be latched from step 1. Left set, it could finish step 15 before the
        // mouse has been near the menu.
        if (done) lesson2_over_add_button = 0;
        break;
    case 17:
        if ((lesson2_over_food_menu_button && menu.is_open()) || next_pressed()) {
            // The count below is step 18's baseline and needs a restaurant's menu, so outside one
            // the step stays where it is, even after Next.
            if (inside_restaurant()) {
                lesson2_dish_count = i16(dish_count());
                done = true;
            }
        }
        break;
    case 18:
        // From a baseline of 5, deleting one dish gives 4 and finishes the step. The test for 0
        // covers a menu that was empty from the start, where the count cannot fall any further.
        if (inside_restaurant()) done = dish_count() < lesson2_dish_count || dish_count() == 0 || next_pressed();
        break;
    case 2:
    case 3:
    case 8:
    case 9:
    case 12:
    case 16: done = next_pressed(); break;
    default: break;
    }
    if (done) tutorial.next_step();
    return 0;
}

// ---- lesson 3 -------------------------------------------------------------------------------------------------------

i32 TutorialPanel::lesson3_detect() {
    // The same answers as in lesson 1, with 0 over the wanted control and 1 elsewhere. Steps after
    // 22 answer 0.
    if (passes_input()) return 0;
    const i32 step = tutorial.current_step();
    if (step == 0) return on(bar(Bar::STAFF)) ? 0 : 1;
    if (step == 11) return on(bar(Bar::OPEN)) ? 0 : 1;
    if (step == 12)
        return on(bar(Bar::SPEED_1)) || on(bar(Bar::SPEED_2)) || on(bar(Bar::SPEED_3)) || on(bar(Bar::SPEED_4)) ? 0 : 1;
    if (step == 13) return on(bar(Bar::PLAY)) || on(bar(Bar::STOP)) ? 0 : 1;
    return step <= 22 ? 1 : 0;
}

i32 TutorialPanel::lesson3_disp_before(i32 pass) {
    // The cases below use the current firm without testing it again, as step 11 does for its open
    // switch, so this check has to stay ahead of them.
    if (!tutorial.current_step_record() || !city_view.current_firm() || !city_view.current_floor()) return 0;
    const bool pics = (pass & kPassPictures) != 0;
    ChefInfoPanel& staff = chef_panel;
    ReportPanel& reports = report_panel;
    auto arrows_at = [&](const Button2D& b) {
        if (pics) draw_arrows_at(b);
    };
    auto arrows_span = [&](const Button2D& a, const Button2D& b) {
        if (pics) draw_arrows_span(a, b);
    };
    // Staff-panel arrows: at the controls while the panel shows, else at its button.
    auto staff_span = [&](Staff a, Staff b) {
        // Both controls lie inside the staff panel, so while it is hidden the arrows lead to the
        // button that opens it.
        if (staff.is_shown())
            arrows_span(staff.control(a), staff.control(b));
        else
            arrows_at(bar(Bar::STAFF));
    };
    const bool report_shown = reports.visible != 0;
    const i16 section = reports.shown_section();
    switch (tutorial.current_step()) {
    case 0:
        hide_next();
        arrows_at(bar(Bar::STAFF));
        break;
    case 1:
        hide_next();
        staff_span(Staff::HIRE, Staff::FIRE);
        break;
    case 2:
        hide_next();
        staff_span(Staff::CHEF_TAB, Staff::STAFF_TAB);
        break;
    case 3:
        // Next stays hidden until the mask that lesson3_process() gathers is complete. Until then
        // the arrows mark the hiring controls, and only on the staff page with the hire action
        // chosen.
        if (lesson3_staff_kinds != kAllKinds) {
            hide_next();
            if (staff.is_shown() && staff.shown_page() == ChefInfoPanel::STAFF_PAGE &&
                staff.shown_action() == ChefInfoPanel::HIRE && pics) {
                const Button2D& cancel = staff.control(Staff::HIRE_CANCEL);
                draw_arrows(staff.shown_left() + 25, cancel.draw_rect[1], cancel.draw_rect[2], cancel.draw_rect[3]);
            }
        } else if (!minimised) {
            arrows_at(next_button);
        }
        break;
    case 4:
        hide_next();
        if (!interior_panel.visible) arrows_at(bar(Bar::INTERIOR));
        if (pics) point_at_category(CATEGORY_OTHER, 12);
        break;
    case 5:
    case 6:
        if (interior_panel.visible)
            arrows_span(interior_panel.control(InteriorPanel::Control::ADD_ITEM),
                        interior_panel.control(InteriorPanel::Control::DELETE_ITEM));
        else
            arrows_at(bar(Bar::INTERIOR));
        break;
    case 7:
        hide_next();
        if (!staff.is_shown()) arrows_at(bar(Bar::STAFF));
        break;
    case 8:
        if (staff.is_shown()) {
            arrows_at(staff.control(Staff::SWITCH));
            // Next is on offer only once the overview page is up; on the other pages the Switch
            // control is the way forward.
            if (staff.shown_page() != ChefInfoPanel::OVERVIEW_PAGE) hide_next();
        } else {
            hide_next();
            arrows_at(bar(Bar::STAFF));
        }
        break;
    case 9:
        hide_next();
        if (!staff.is_shown()) {
            arrows_at(bar(Bar::STAFF));
        } else if (staff.shown_page() == ChefInfoPanel::OVERVIEW_PAGE) {
            // Finds the first and last porter rows over all divisions. Rows count from 1 and a
            // list ends at its first null row; a row whose unit is gone is skipped.
            const DivisionRow *first = nullptr, *last = nullptr;
            for (i32 list = 1; list <= ChefInfoPanel::kDivisions; ++list)
                for (i32 n = 1; const DivisionRow* row = staff.overview_row(list, n); ++n) {
                    const Unit* unit = unit_array.get(row->unit_id);
                    if (!unit || unit->unit_type != kPorterUnitType) continue;
                    if (!first) first = row;
                    last = row;
                }
            // One frame covers the whole range: porters in rows 2 and 4 of a list give a box that
            // takes in row 3 as well. A single porter is both first and last, and the box is just
            // that row.
            if (first && pics)
                draw_arrows(first->button.draw_rect[0], first->button.draw_rect[1], first->button.draw_rect[2],
                            last->button.draw_rect[3]);
        } else {
            arrows_at(staff.control(Staff::SWITCH));
        }
        break;
    case 10:
        if (staff.is_shown() && staff.shown_page() == ChefInfoPanel::STAFF_PAGE)
            arrows_span(staff.control(Staff::RAISE), staff.control(Staff::FIRE));
        else if (!staff.is_shown())
            arrows_at(bar(Bar::STAFF));
        break;
    case 11:
        hide_next();
        if (city_view.current_firm()->open_switch != 1) arrows_at(bar(Bar::OPEN));
        break;
    case 12:
        // Next records the running speed as the one step 13 waits to see again. At 0 there would
        // be no stop to tell apart from it, so the button is withheld until the game runs.
        if (sys.speed == 0) hide_next();
        arrows_span(bar(Bar::SPEED_1), bar(Bar::SPEED_4));
        break;
    case 13:
        hide_next();
        arrows_at(bar(Bar::PLAY));
        break;
    case 15:
        hide_next();
        if (!report_shown)
            arrows_at(bar(Bar::REPORTS));
        else if (!minimised)
            arrows_at(next_button);
        break;
    case 16:
        // Three stages in order: open the reports, switch to the reports section, then press Next.
        // Next stays hidden during the first two.
        if (!report_shown) {
            hide_next();
            arrows_at(bar(Bar::REPORTS));
        } else if (section != ReportPanel::REPORTS) {
            arrows_at(reports.control(ReportPanel::REPORT));
            hide_next();
        } else if (!minimised) {
            arrows_at(next_button);
        }
        break;
    case 17:
        if (report_report_panel.visible)
            arrows_span(report_report_panel.tab_control(ReportReport::RATINGS),
                        report_report_panel.tab_control(ReportReport::COMMENTS));
        else if (!report_shown)
            arrows_at(bar(Bar::REPORTS));
        else
            arrows_at(reports.control(ReportPanel::REPORT));
        break;
    case 18:
        if (!report_shown)
            arrows_at(bar(Bar::REPORTS));
        else if (section == ReportPanel::REPORTS)
            arrows_at(report_report_panel.tab_control(ReportReport::RATINGS));
        else
            arrows_at(reports.control(ReportPanel::REPORT));
        break;
    case 19:
        if (!report_shown) {
            arrows_at(bar(Bar::REPORTS));
        } else if (section != ReportPanel::REPORTS) {
            arrows_at(reports.control(ReportPanel::REPORT));
        } else if (report_report_panel.visible && report_report_panel.shown_tab() == ReportReport::RATINGS && pics) {
            const PanelOrigin chart = centred_origin(kChartWidth, kChartHeight);
            // Counted from the chart's centred corner, the box is 435 wide and 96 high.
            draw_arrows(chart.x + 128, chart.y + 152, chart.x + 563, chart.y + 248);
        }
        break;
    case 20:
        hide_next();
        if (!report_shown)
            arrows_at(bar(Bar::REPORTS));
        else if (section != ReportPanel::GOALS)
            arrows_at(reports.control(ReportPanel::GOAL));
        break;
    case 21:
        hide_next();
        // The goal panel is asked about first, as its tabs are the real target; the other branches
        // only lead the player back to it.
        if (report_goal_panel.visible)
            arrows_span(report_goal_panel.control(ReportGoal::SCORE_TAB),
                        report_goal_panel.control(ReportGoal::GOAL_TAB));
        else if (!report_shown)
            arrows_at(bar(Bar::REPORTS));
        else
            arrows_at(reports.control(ReportPanel::GOAL));
        break;
    default: break;
    }
    return 1;
}

// Repeats the Next arrows that lesson3_disp_before() draws in step 3 once every staff kind has
// been found, under the same conditions.
i32 TutorialPanel::lesson3_disp_after(i32 pass) {
    if (!tutorial.current_step_record() || !city_view.current_firm() || !city_view.current_floor()) return 0;
    if (tutorial.current_step() == 3 && lesson3_staff_kinds == kAllKinds && !minimised && (pass & kPassPictures))
        draw_arrows_at(next_button);
    return 1;
}

i32 TutorialPanel::lesson3_process() {
    Firm* firm = city_view.current_firm();
    // Without a restaurant and a floor on show the lesson stands still: no step finishes, and the
    // Next button is not even asked.
    if (!firm || !city_view.current_floor()) return 0;
    ChefInfoPanel& staff = chef_panel;
    bool done = false;
    switch (tutorial.current_step()) {
    case 0:
        if (staff.is_shown()) {
            city_view.select_room(0);
            // The mask only gains bits during step 3, so it has to be emptied before the search
            // starts.
            lesson3_staff_kinds = 0;
            done = true;
        }
        break;
    case 1: done = staff.is_shown() && staff.shown_action() == ChefInfoPanel::HIRE; break;
    case 2: done = staff.is_shown() && staff.shown_page() == ChefInfoPanel::STAFF_PAGE; break;
    case 3:
        // Looking for staff and waiting for Next are separate branches, so Next is first asked on
        // the call after the mask became full.
        if (lesson3_staff_kinds != kAllKinds) {
            // The bits add up over calls: captain and server give 3, a receptionist makes it 7 and
            // a porter 15. A bit stays set when that person leaves, so the four need not be
            // employed at the same time.
            for (i32 i = firm->unit_count(); i >= 1; --i)
                if (Unit* unit = unit_array.get(firm->get_unit_id(i))) lesson3_staff_kinds |= staff_kind(*unit);
        } else if (next_pressed()) {
            city_view.select_room(0);
            // Step 7 finishes when the staff panel is shown, so it must not be left open from
            // here.
            staff.hide();
            city_view.place_direction = 0;
            done = true;
        }
        break;
    // Any number will do, so a restaurant that already has the reception item passes this step
    // straight away.
    case 4: done = firm->count_items(kReceptionClass, kReceptionType) != 0; break;
    case 7: done = staff.is_shown(); break;
    case 8: done = next_pressed() || (staff.is_shown() && staff.shown_page() == ChefInfoPanel::OVERVIEW_PAGE); break;
    case 9: {
        const Unit* unit = unit_array.get(staff.shown_unit());
        // The unit was looked up before the panel was known to be open, so its result counts only
        // together with is_shown() and the null test.
        done = staff.is_shown() && unit && unit->unit_type == kPorterUnitType;
        break;
    }
    case 11: done = firm->open_switch == 1; break;
    case 12:
        if (next_pressed()) {
            // Sets up step 13: no change seen yet, and the present speed as the one to return to.
            lesson3_speed_changed = 0;
            lesson3_speed = u8(sys.speed);
            done = true;
        }
        break;
    case 13:
        // Takes two events in order, a change and a return. From a recorded speed of 2, stopping
        // gives 0 and sets the flag, and playing again at 2 finishes the step. Trying speed 3 and
        // going back to 2 does so too.
        if (sys.speed != lesson3_speed) lesson3_speed_changed = 1;
        if (lesson3_speed_changed && sys.speed == lesson3_speed) {
            // The speed is set to 0 once the step is done, so the following steps do not begin at
            // the speed just restored.
            bot_menu_bar.set_speed(0, false);
            done = true;
        }
        break;
    case 15: done = report_panel.visible != 0; break;
    case 16: done = report_panel.visible && report_panel.shown_section() == ReportPanel::REPORTS; break;
    case 20: done = report_panel.visible && report_panel.shown_section() == ReportPanel::GOALS; break;
    // The panel being open is not enough; the player has to reach its goal page.
    case 21: done = report_goal_panel.visible && report_goal_panel.shown_page() == ReportGoal::GOAL_PAGE; break;
    case 5:
    case 6:
    case 10:
    case 14:
    case 17:
    case 18:
    case 19:
    case 22: done = next_pressed(); break;
    // A step number without a case leaves done false, so the lesson stays on it.
    default: break;
    }
    if (done) tutorial.next_step();
    return 0;
}
