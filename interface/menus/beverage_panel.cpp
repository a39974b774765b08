// The beverage panel; see beverage_panel.h.
#include "interface/menus/beverage_panel.h"

#include <initializer_list>
#include <cstring>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/cityview/city_view.h"
#include "game/business/firm_constants.h"
#include "game/state/panel_hooks.h"
#include "game/res/beverage_res.h"
#include "game/res/recipe_res.h"
#include "generated/texts/t_help2.h"
#include "generated/texts/t_recipe.h"
#include "interface/menus/food_menu_panel.h"
#include "interface/lesson_window.h"
#include "interface/panel_layout.h"

namespace {

// Lets the player tick beverages and writes the choice to a food menu. init() makes one check-box
// button for each soft or alcoholic beverage, open() ticks those that the menu or set already
// holds, and close() clears the ticks. Nothing in the menu changes until ok_pressed() has checked
// the limits and the licence and apply() commits, either at once or after the licence pop-up is
// answered. target chooses between the beverage list and a set, and has to be right before open(),
// which reads it. disp() also gives the rows the places where they take clicks.
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kRowGrow = 10;
constexpr i32 kMoneyStyle = 2;
// A row's hit area is just its check box, from 16 to 24; a click on the name or the prices ticks
// nothing. Its height of 13 stays below kRowStep (14), so that neighbouring rows do not overlap.
constexpr i32 kCheckX = 16, kCheckRight = 24, kRowBottom = 13;

// Fits the member function to the button table, which calls plain functions. It reports the click
// as used even when the member has merely raised a pop-up.
bool ok_pressed(BeveragePanel& p) {
    p.ok_pressed();
    return true;
}

// The panel's buttons, read in this order.
constexpr PanelButtonRow<BeveragePanel> kButtons[] = {
    {&BeveragePanel::ok_button, {"okU", "okD", "okH"}, 197, 222, nullptr, nullptr, ok_pressed, {.release_mode = 1}},
    {&BeveragePanel::cancel_button,
     {"cancelU", "cancelD", "cancelH"},
     224,
     222,
     nullptr,
     nullptr,
     close_panel,
     {.release_mode = 1}},
    {&BeveragePanel::close_button,
     {"closeU", "closeD", "closeO"},
     238,
     2,
     "CloseInt",
     nullptr,
     close_panel,
     {.release_mode = 1}},
};

void put(i32 x, i32 y, const char* name, BmpRes* set, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, set, options);
}

}  // namespace

bool BeveragePanel::init() {
    place_centred();
    pictures = &beverage_panel_res;
    panel_texture = nullptr;
    hide_time = 0;
    target = BEVERAGE_LIST;
    create_panel_buttons(*this, kButtons, pictures);
    close_button.shortcut = PanelHooks::kKeyEscape;
    // The pop-ups are centred by their own size, 300 by 150, not by the panel's. They are opened
    // once here and then hidden, so that show_popup() has just to set the text and show them.
    const PanelOrigin popup = centred_origin(kPopupW, kPopupH);
    for (PopUpWin* p : {&licence_popup, &limit_popup}) {
        p->close();
        p->open(i16(popup.x), i16(popup.y), kPopupW, kPopupH, u8(p == &licence_popup), &font_verdana_12_bold, 1,
                kPopupChars);
        p->hide();
    }
    // A repeated init() would otherwise add a second set of rows to the first. The lists
    // themselves are set up only while elem_size is 0, which marks a list not yet initialised.
    free_rows();
    for (DynArray* list : {&rows_16, &rows_17})
        if (list->elem_size == 0) list->init(i32(sizeof(Button2D*)), kRowGrow, 0);
    // Beverage ids start at 1 and become the widget ids, which is how beverage_of() leads back to
    // the record. Other types get no row, so apply_list() neither adds nor removes them.
    for (i32 id = 1; id <= beverage_res.count; ++id) {
        const BeverageInfo* info = beverage_res.get(id);
        if (info->cuisine_type != kSoftType && info->cuisine_type != kAlcoholType) continue;
        Button2D* b = mem_new<Button2D>();
        // This rectangle is provisional: the rows all start at the panel's top and get their real
        // places from disp(), after sorting.
        b->create_custom(i16(left + kCheckX), top, i16(left + kCheckRight), i16(top + kRowBottom), draw_row, {});
        b->id = i16(id);
        rows(info->cuisine_type).append(&b);
    }
    // The list order is the order on screen, and also the order in which apply_list() adds new
    // beverages.
    rows_16.sort(compare_names);
    rows_17.sort(compare_names);
    return true;
}

// The lists hold plain pointers, so the buttons have to be deleted one by one before a list is
// cleared. The destructor calls this too, perhaps on lists that were never initialised, hence the
// elem_size test.
void BeveragePanel::free_rows() {
    for (DynArray* list : {&rows_16, &rows_17}) {
        for (i32 i = 1; i <= list->count; ++i) {
            Button2D* b = row(*list, i);
            b->deinit();
            mem_delete(b);
        }
        if (list->elem_size) list->clear(false);
    }
}

bool BeveragePanel::deinit() {
    for (const PanelButtonRow<BeveragePanel>& row : kButtons) (this->*row.button).deinit();
    licence_popup.close();
    limit_popup.close();
    // Has to come before the two release() calls, which give up the arrays that hold the pointers
    // to the buttons.
    free_rows();
    rows_16.release();
    rows_17.release();
    pictures = nullptr;
    release_texture();
    return true;
}

// The sort passes pointers to list elements, and the elements are pointers themselves, hence the
// double indirection. strcmp compares bytes, so capitals sort before small letters; a row without
// a record counts as an empty name and comes first.
int BeveragePanel::compare_names(const void* a, const void* b) {
    const BeverageInfo* x = beverage_res.get(beverage_of(**static_cast<Button2D* const*>(a)));
    const BeverageInfo* y = beverage_res.get(beverage_of(**static_cast<Button2D* const*>(b)));
    return std::strcmp(x ? x->name : "", y ? y->name : "");
}

// Looked up again at each call from the menu the book shows, so no pointer is kept here that could
// go stale. Null means that there is no such menu.
FoodMenu* BeveragePanel::edited_menu() const { return food_menu_array.get(food_menu_interface.menu_id); }

// The price the restaurant pays when it buys the licence.
float BeveragePanel::licence_price() { return firm_tuning_float("BEERWINE", "ALCLICEN"); }

// ---- opening and closing ------------------------------------------------------------------------------------------

void BeveragePanel::open() {
    // Set before the menu is looked up, so the panel appears even without a menu. The loops below
    // only add ticks and rely on close() having cleared the earlier ones.
    visible = 1;
    drawn = 0;
    FoodMenu* menu = edited_menu();
    if (!menu) return;
    if (target == BEVERAGE_LIST) {
        for (DynArray* list : {&rows_16, &rows_17})
            for (i32 i = 1; i <= list->count; ++i) {
                Button2D* b = row(*list, i);
                if (menu->find_beverage(beverage_of(*b))) b->down = 1;
            }
        return;
    }
    // The value of target doubles as the set's section number. Dishes are skipped because their
    // ids are recipe ids, which could equal the id of some beverage.
    FoodMenuSection* section = menu->get_section(target);
    for (i32 e = section ? section->item_count() : 0; e >= 1; --e) {
        const FoodMenuSectionItem* item = section->get_item(e);
        if (item->is_dish()) continue;
        for (DynArray* list : {&rows_16, &rows_17})
            for (i32 i = 1; i <= list->count; ++i)
                if (beverage_of(*row(*list, i)) == item->id) row(*list, i)->down = 1;
    }
}

// Clearing the ticks drops any choice not yet committed, so apply() may call this only after the
// menu has been written.
void BeveragePanel::close() {
    licence_popup.hide();
    limit_popup.hide();
    for (DynArray* list : {&rows_16, &rows_17})
        for (i32 i = 1; i <= list->count; ++i) row(*list, i)->down = 0;
    mark_hidden();
    visible = drawn = 0;
}

void BeveragePanel::process() { release_idle_texture(); }

// ---- input ------------------------------------------------------------------------------------------------------

void BeveragePanel::show_popup(PopUpWin& popup, const char* text) {
    popup.set_text(text);
    popup.show();
}

// A failed check raises a pop-up and returns with the panel open and the ticks kept, so that the
// player can change them. ticked is indexed by type - 16: 0 for soft drinks, 1 for alcoholic ones.
void BeveragePanel::ok_pressed() {
    i32 ticked[2] = {0, 0};
    bool alcohol = false;
    for (i16 type : {kSoftType, kAlcoholType}) {
        const DynArray& list = rows(type);
        for (i32 i = 1; i <= list.count; ++i) {
            const Button2D* b = row(list, i);
            if (!b->down) continue;
            ++ticked[type - kSoftType];
            const BeverageInfo* info = beverage_res.get(beverage_of(*b));
            alcohol = alcohol || (info && info->flag);
        }
    }
    // Reaching the limit is allowed: with a limit of 8, eight ticks pass and nine raise the
    // pop-up. The limits are tested before the licence, so that no licence is offered for a choice
    // that has too many ticks.
    for (i16 type : {kAlcoholType, kSoftType}) {
        const CuisineType* limit = recipe_res.get_cuisine_type(type);
        if (limit && ticked[type - kSoftType] > limit->max_on_menu) {
            show_popup(limit_popup, t_recipe_beverin_1());
            return;
        }
    }
    const Firm* firm = city_view.current_firm();
    // What needs a licence is decided by the beverage's flag, not by the list it stands in. The
    // commit is left to detect(), once the pop-up has been answered.
    if (alcohol && firm && !firm->alcohol_licence) {
        show_popup(licence_popup, t_recipe_beverin_2(double(licence_price())));
        return;
    }
    apply();
}

// Stops at the first clicked row. For a set, unticking the chosen row leaves none ticked, and
// apply_set() then keeps the set as it is.
bool BeveragePanel::detect_rows() {
    for (i16 type : {kSoftType, kAlcoholType}) {
        DynArray& list = rows(type);
        for (i32 i = 1; i <= list.count; ++i) {
            Button2D* b = row(list, i);
            if (!panel_clicked(*b)) continue;
            if (target != BEVERAGE_LIST && b->down) {
                // A set holds one beverage: the new tick is the only one.
                for (DynArray* other : {&rows_16, &rows_17})
                    for (i32 k = 1; k <= other->count; ++k)
                        if (row(*other, k) != b) row(*other, k)->down = 0;
            }
            return true;
        }
    }
    return false;
}

// The order sets the precedence: an open pop-up gets the input first and returns true whatever the
// answer, so the panel beneath can't react while it is shown. After that come the buttons, Escape
// and the rows.
bool BeveragePanel::detect(u8 taken) {
    if (taken || tutorial_lesson::lesson_under_option_menu()) return false;
    if (licence_popup.is_shown()) {
        const i32 answer = licence_popup.detect();
        if (answer == PopUpWin::OK || answer == PopUpWin::ENTER_KEY) {
            licence_popup.hide();
            if (Firm* firm = city_view.current_firm()) {
                // Buying has to come before apply(), because apply_list() reads the firm's
                // licence.
                firm->buy_alcohol_licence();
                apply();
            }
        } else if (answer == PopUpWin::CANCEL || answer == PopUpWin::ESCAPE_KEY) {
            // Declining still commits. For the beverage list, apply_list() tests the licence again
            // and leaves out new drinks that need one.
            licence_popup.hide();
            apply();
        }
        return true;
    }
    if (limit_popup.is_shown()) {
        const i32 answer = limit_popup.detect();
        if (answer == PopUpWin::OK || answer == PopUpWin::ENTER_KEY) limit_popup.hide();
        return true;
    }
    if (dispatch_panel_click(*this, kButtons)) return true;
    if (input_device.event_char == PanelHooks::kKeyEscape) {
        close();
        return true;
    }
    return detect_rows();
}

// ---- committing -------------------------------------------------------------------------------------------------

void BeveragePanel::apply_list(Firm& firm, FoodMenu& menu) {
    // Unticked beverages leave the menu first (and every other menu of the
    // franchise, and both sets), so that their places count for new ones.
    for (i16 type : {kSoftType, kAlcoholType}) {
        const DynArray& list = rows(type);
        for (i32 i = 1; i <= list.count; ++i) {
            const Button2D* b = row(list, i);
            // The position is looked up anew for each row, since a removal can shift the beverages
            // behind it. 0 stands for a ticked row or for a beverage that isn't on the menu.
            const i32 at = b->down ? 0 : menu.find_beverage(beverage_of(*b));
            if (at) menu.remove_beverage(at, false);
        }
    }
    // Counted from the menu after the removals, so that kept beverages take their places before
    // new ones. With a limit of 10 and 9 kept, the first newly ticked row is added and a second
    // one is skipped.
    i32 on_menu[2] = {0, 0};
    for (i32 i = 1; i <= menu.beverage_count(); ++i) {
        const BeverageInfo* info = menu.get_beverage(i)->get_info();
        if (info && (info->cuisine_type == kSoftType || info->cuisine_type == kAlcoholType))
            ++on_menu[info->cuisine_type - kSoftType];
    }
    for (i16 type : {kSoftType, kAlcoholType}) {
        const CuisineType* kind = recipe_res.get_cuisine_type(type);
        const DynArray& list = rows(type);
        for (i32 i = 1; i <= list.count; ++i) {
            const Button2D* b = row(list, i);
            const BeverageInfo* info = beverage_res.get(beverage_of(*b));
            // A beverage already on the menu is passed over; setting it again would put its price
            // back to the standard one.
            if (!b->down || !info || menu.find_beverage(beverage_of(*b))) continue;
            if (kind && on_menu[type - kSoftType] >= kind->max_on_menu) continue;
            if (info->flag && !firm.alcohol_licence) continue;
            menu.set_beverage(beverage_of(*b), info->standard_price);
            ++on_menu[type - kSoftType];
        }
    }
}

// An alcoholic tick wins over a soft one, and within a list the last tick wins. Without a tick the
// set keeps its present beverage.
void BeveragePanel::apply_set(FoodMenu& menu) {
    const Button2D* chosen = nullptr;
    for (i16 type : {kAlcoholType, kSoftType}) {
        const DynArray& list = rows(type);
        for (i32 i = 1; i <= list.count; ++i)
            if (row(list, i)->down) chosen = row(list, i);
        if (chosen) break;
    }
    if (!chosen) return;
    FoodMenuSection* section = menu.get_section(target);
    // Runs from the last item down, so that a removal doesn't move items still to be visited.
    // Dishes stay in the set.
    for (i32 e = section ? section->item_count() : 0; e >= 1; --e) {
        const FoodMenuSectionItem* item = section->get_item(e);
        if (!item->is_dish()) menu.remove_item(target, item->id, item->kind, false);
    }
    menu.add_item(target, beverage_of(*chosen), false);
}

// Without a firm nothing is written and the panel stays open. Otherwise the order matters: the
// menu is written while the ticks still exist, close() clears them, and build_entries() lays out
// the changed menu before its page numbers are read.
void BeveragePanel::apply() {
    Firm* firm = city_view.current_firm();
    if (!firm) return;
    if (FoodMenu* menu = edited_menu()) {
        if (target == BEVERAGE_LIST)
            apply_list(*firm, *menu);
        else
            apply_set(*menu);
    }
    const u8 edited = target;
    close();
    FoodMenuPanel& book = food_menu_interface;
    book.build_entries(book.menu_id);
    // The beverage list starts with the soft drinks, or without any with
    // the alcoholic ones.
    i32 c = edited == SET1   ? FoodMenuPanel::kSet1Category
            : edited == SET2 ? FoodMenuPanel::kSet2Category
                             : FoodMenuPanel::kBeverageTypes[0];
    if (edited == BEVERAGE_LIST && book.category(c).first_page < 0) c = FoodMenuPanel::kBeverageTypes[1];
    // An open spread is named by its left page, which is odd: a category starting on page 6 opens
    // the book at 5, one starting on page 7 at 7. A negative first_page ends up as 0, the cover.
    i32 page = book.category(c).first_page;
    if (page % 2 == 0) --page;
    book.current_page = i16(page < 0 ? 0 : page);
}

// ---- drawing ----------------------------------------------------------------------------------------------------

bool BeveragePanel::draw_row(Button2D* b, i32 pass) {
    // The row button calls this as its draw function without passing a panel, so the origin and
    // the pictures come from the global one. pass is tested by bits: 1 for pictures, 4 for text.
    const BeveragePanel& p = beverage_panel;
    const BeverageInfo* info = beverage_res.get(beverage_of(*b));
    if (!info) return false;
    const i32 x = p.left, y = b->draw_rect[1];
    if (pass & 1) {
        put(b->draw_rect[0], y + 2, "checkbox", p.pictures);
        if (b->down) put(b->draw_rect[0], y + 2, "check", p.pictures);
    }
    if (pass & 4) {
        font_verdana_10_bold.put_text(x + 30, y, info->name, kWhite, -1, 0, kTint, {});
        font_verdana_10.put_text(x + 150, y, misc.format_float(info->cost, kMoneyStyle), kWhite, -1, 0, kTint, {});
        font_verdana_10.put_text(x + 206, y, misc.format_float(info->standard_price, kMoneyStyle), kWhite, -1, 0, kTint,
                                 {});
    }
    b->set_help_text(t_help2_beverin_1(info->name), t_help2_beverin_2(info->name));
    return true;
}

// The two rectangles lie over the cost and price headings that disp() draws at 152 and 208; they
// have to move along with them.
void BeveragePanel::update_help() {
    help_system.set_help(left + 152, top + 34, left + 177, top + 49, "BeveCost");
    help_system.set_help(left + 208, top + 34, left + 233, top + 49, "BevePric");
    close_button.set_help_bitmap("CloseBev");
}

bool BeveragePanel::disp(i32 pass) {
    if (tutorial_lesson::lesson_under_option_menu()) return false;
    hold_texture("BeverIn");
    const i32 x = left;
    i32 y = top;
    if (pass == 1) {
        put(x, y, "bevlistt", pictures);
        // The middle piece ends at y + 212, directly above the bottom piece at y + 213.
        put(x, y + 40, "bevlistm", pictures, {.bottom = i16(y + 212)});
        put(x, y + 213, "bevlistb", pictures);
        put(x + 152, y + 34, "cost", pictures);
        put(x + 208, y + 34, "sgselpri", pictures);
    }
    if (pass == 4) {
        font_verdana10_bold_outline.center_text(x + 10, y + 5, x + 125, y + 17, t_recipe_beverin_3(), kWhite, 0, kTint,
                                                {});
        font_verdana_10_bold.center_text(x + 16, y + 40, x + 146, y + 53, t_recipe_beverin_4(), kBlack, 0, kTint, {});
    }
    // ry runs on through both lists. With three soft drinks the rows stand at 54, 68 and 82 below
    // the panel's top, which leaves ry at 96; the dividing line then comes at 101, the second
    // heading at 109 and the first alcoholic drink at 122.
    i32 ry = top + kFirstRow;
    auto place_rows = [&](DynArray& list) {
        for (i32 i = 1; i <= list.count; ++i, ry += kRowStep) {
            Button2D* b = row(list, i);
            // Place and hit area are set together from the same numbers, so that clicks land on
            // the box as drawn.
            b->move(i16(x + kCheckX), i16(ry), i16(x + kCheckRight), i16(ry + kRowBottom), 0);
            b->set_hit_rect(i16(x + kCheckX), i16(ry), i16(x + kCheckRight), i16(ry + kRowBottom), 0);
            b->disp(pass);
        }
    };
    place_rows(rows_16);
    if (pass == 2) canvas.draw_line(i16(x + 16), i16(ry + 5), i16(x + 236), i16(ry + 5), kWhite, kWhite);
    ry += 13;
    if (pass == 4)
        font_verdana_10_bold.center_text(x + 16, ry, x + 146, ry + 13, t_recipe_beverin_5(), kBlack, 0, kTint, {});
    ry += 13;
    place_rows(rows_17);
    ok_button.disp(pass);
    cancel_button.disp(pass);
    close_button.disp(pass);
    update_help();
    return true;
}

void BeveragePanel::disp_popups(i32 pass) {
    if (!visible) return;
    licence_popup.disp(u8(pass));
    limit_popup.disp(u8(pass));
}
