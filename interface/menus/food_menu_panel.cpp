// The food-menu book's state: its buttons, opening and closing, the lines
// built from the menu and laid out into pages, the per-frame step and the
// page turn. Drawing is in food_menu_draw.cpp, input in food_menu_input.cpp.
#include "interface/menus/food_menu_panel.h"

#include <cfloat>
#include <charconv>
#include <cstring>

#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/app/config.h"
#include "engine/app/input_device.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/font.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/res/beverage_res.h"
#include "game/res/food_menu_bg_res.h"
#include "game/res/recipe_res.h"
#include "generated/texts/t_recipe.h"
#include "interface/menus/recipe_menu.h"
#include "interface/menus/beverage_panel.h"
#include "interface/panel_layout.h"
#include "interface/staff/chef_assignment_panel.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr i32 kEntryGrow = 10;
constexpr i32 kPopupW = 300, kPopupH = 150;
constexpr i16 kFirstCampaign = 1, kSecondCampaign = 2;
constexpr i16 kFirstSetlessStage = 1, kLastSetlessStage = 13;
constexpr i32 kSetCuisineGroup = 1;
// The leaf's animation records and the animation each turn plays.
constexpr const char* kTurnRecords[5] = {nullptr, "PAGELR", "PAGERL", "PAGELR", "PAGERL"};
constexpr i32 kTurnAnimations[5] = {0, 2, 1, 2, 1};

Font2D* const kTitleFonts[FoodMenuPanel::kTitleFonts] = {&font_zapf_chancery_20, &font_poster_bodoni_20,
                                                         &font_impact_20, &font_blacklight_d_20};
Font2D* const kTextFonts[FoodMenuPanel::kTextFonts] = {&font_baker_signet_14, &font_square721_14, &font_glass_gauge_14};

// Choices count from 1 while the font tables start at 0. A choice of 0 or past the end falls back
// to the first font, so the subtraction in the two font getters stays inside the table.
i16 clamp_choice(i16 n, i32 count) { return n >= 1 && n <= count ? n : 1; }

// The book's rectangle, centred on the display.
constexpr i32 kBookWidth = 570, kBookHeight = 420;

// Goes round at either end: with 4 choices, 5 becomes 1 and 0 becomes 4.
i16 wrap(i32 n, i32 count) { return i16(n < 1 ? count : (n > count ? 1 : n)); }

using P = FoodMenuPanel;

// A style tab shows its arrows; clicked off, it hides those the mouse is
// not on.
template <P::ButtonId kTab>
bool toggle_tab(P& p) {
    // Leans on the order of the ButtonIds: a tab's previous and next arrows must follow it
    // directly.
    constexpr P::ButtonId kArrows[2] = {P::ButtonId(kTab + 1), P::ButtonId(kTab + 2)};
    Button2D& tab = p.buttons[kTab];
    if (tab.down) {
        p.reset_widgets();
        // reset_widgets() has released all three tabs and hidden their arrows, which leaves one
        // tab open at a time; this tab's own latch has to be set again.
        tab.down = 1;
        for (P::ButtonId id : kArrows) p.buttons[id].visible = 1;
    } else {
        for (P::ButtonId id : kArrows) {
            const Button2D& b = p.buttons[id];
            if (!input_device.is_mouse_in_area(b.draw_rect[0], b.draw_rect[1], b.draw_rect[2], b.draw_rect[3]))
                p.buttons[id].visible = 0;
        }
    }
    return true;
}

template <i32 kStep>
bool step_title(P& p) {
    p.title_font = wrap(p.title_font + kStep, P::kTitleFonts);
    // Kept in the menu as well as in the panel, because build_entries() reads the style back from
    // the menu whenever the lines are rebuilt.
    if (FoodMenu* m = p.menu()) m->style_a = p.title_font;
    return true;
}

template <i32 kStep>
bool step_text(P& p) {
    p.text_font = wrap(p.text_font + kStep, P::kTextFonts);
    if (FoodMenu* m = p.menu()) m->style_b = p.text_font;
    return true;
}

// The next background, either way, that the restaurant's type admits.
template <i32 kStep>
bool step_background(P& p) {
    const Firm* f = p.firm();
    const i32 count = food_menu_bg_res.count;
    // Tries every other background once and then gives up, so the current one stays if no other
    // suits the firm.
    for (i32 k = 1; k < count && f; ++k) {
        // The remainder of a negative number is negative or zero in C++, hence the added count. Of
        // 5 backgrounds, one step left of the first is (0 - 1) % 5 = -1, plus 5 is 4, and 4 + 1
        // gives the fifth.
        const i16 n = wrap(((p.background - 1 + kStep * k) % count + count) % count + 1, count);
        const FoodMenuBg* bg = food_menu_bg_res.get_record(n);
        if (!bg || !bg->admits_firm_type(f->firm_type)) continue;
        p.background = n;
        if (FoodMenu* m = p.menu()) m->background = n;
        p.load_background();
        break;
    }
    return true;
}

bool open_selected(P& p) {
    if (MenuBookEntry* e = p.selected_entry()) p.open_entry(*e);
    return true;
}

// The beverage panel opens over the book; the click goes on to the book's
// other buttons.
bool open_beverages(P& p) {
    p.reset_widgets();
    beverage_panel.target = u8(p.section_of_page());
    beverage_panel.open();
    return false;
}

bool add_recipe(P& p) {
    p.reset_widgets();
    p.close_subpanels();
    p.close();
    recipe_menu_interface.show(u8(p.section_of_page()));
    return true;
}

bool ask_delete(P& p) {
    p.reset_widgets();
    p.delete_popup.set_text(t_recipe_fdmenuin_1());
    p.delete_popup.show();
    return true;
}

bool close_book(P& p) {
    p.close_book();
    return true;
}

// Releases the toggle together with hiding its two arrows: a latch left down would need two clicks
// to show them again on the next visit to the cover.
void close_discount(P& p) {
    p.buttons[P::DISCOUNT_TOGGLE].down = 0;
    p.buttons[P::DISCOUNT_UP].visible = p.buttons[P::DISCOUNT_DOWN].visible = 0;
}

// On the cover it opens the book; inside it turns a leaf forward.
bool next_page(P& p) {
    if (p.current_page == 0) {
        close_discount(p);
        p.turn(P::TURN_OPEN_COVER);
    } else {
        p.deselect_all();
        p.turn(P::TURN_FORWARD);
    }
    return true;
}

// Read inside the book only: a leaf back, or to the cover.
bool previous_page(P& p) {
    p.deselect_all();
    // The left page is odd inside the book, so above 1 means 3 or more, with a spread to go back
    // to; from page 1 the next thing back is the cover.
    if (p.current_page > 1) {
        p.turn(P::TURN_BACK);
    } else {
        close_discount(p);
        p.turn(P::TURN_TO_COVER);
    }
    return true;
}

bool toggle_discount(P& p) {
    p.buttons[P::DISCOUNT_UP].visible = p.buttons[P::DISCOUNT_DOWN].visible = p.buttons[P::DISCOUNT_TOGGLE].down;
    return true;
}

// The book's buttons, in ButtonId order: where each lies (from the strip's
// corner, or from the display's middle: see `button_origin`), its faces,
// help and what a click does. A button's size is that of its normal face.
// The tabs and the discount toggle latch; the others report on release.
// The discount's and the sets' price steps are read by the book itself,
// their step depending on the mouse button.
constexpr ButtonOptions kTab = {}, kStep = {.release_mode = 1}, kHiddenStep = {.release_mode = 1, .visible = 0};
// Rows are found by position with the ButtonId as index, so a new button needs its row at the same
// place as its enumerator. The assertion after the table catches a wrong count, not a wrong order.
constexpr PanelButtonRow<FoodMenuPanel> kButtons[] = {
    {nullptr, {"TitleOF", "TitleON", "TitleHL"}, 206, 372, nullptr, nullptr, toggle_tab<P::TITLE_TAB>, kTab},
    {nullptr, {"ArLeUn", "ArLeSe", "ArLeH"}, 196, 362, "FdMuTiLe", nullptr, step_title<-1>, kHiddenStep},
    {nullptr, {"ArRiUn", "ArRiSe", "ArRiH"}, 230, 362, "FdMuTiRi", nullptr, step_title<1>, kHiddenStep},
    {nullptr, {"TextOF", "TextON", "TextHL"}, 246, 372, nullptr, nullptr, toggle_tab<P::TEXT_TAB>, kTab},
    {nullptr, {"ArLeUn", "ArLeSe", "ArLeH"}, 236, 362, "FdMuTeLe", nullptr, step_text<-1>, kHiddenStep},
    {nullptr, {"ArRiUn", "ArRiSe", "ArRiH"}, 270, 362, "FdMuTeRi", nullptr, step_text<1>, kHiddenStep},
    {nullptr, {"BackOF", "BackON", "BackHL"}, 286, 372, nullptr, nullptr, toggle_tab<P::BACK_TAB>, kTab},
    {nullptr, {"ArLeUn", "ArLeSe", "ArLeH"}, 276, 362, "FdMuBkLe", nullptr, step_background<-1>, kHiddenStep},
    {nullptr, {"ArRiUn", "ArRiSe", "ArRiH"}, 310, 362, "FdMuBkRi", nullptr, step_background<1>, kHiddenStep},
    {nullptr, {"DetailOF", "DetailON", "DetailHL", "DetailDi"}, 389, 372, "FdViewDe", "FdViDeDS", open_selected, kStep},
    {nullptr, {"berbton", "berbtDn", "berbtHl"}, 429, 372, nullptr, nullptr, open_beverages, kStep},
    {nullptr, {"AddOF", "AddON", "AddHL"}, 469, 372, "FdAddRec", nullptr, add_recipe, kStep},
    {nullptr, {"DelOF", "DelON", "DelHL", "DelDis"}, 509, 372, "FdDelRec", "FdDelRDS", ask_delete, kStep},
    {nullptr, {"ArLeUn", "ArLeSe", "ArLeH"}, -293, 335, "FdPrevPg", nullptr, previous_page, kStep},
    {nullptr, {"ArRiUn", "ArRiSe", "ArRiH"}, 277, 335, "FdNextPg", nullptr, next_page, kStep},
    {nullptr, {"discA_U", "discA_D", "discA_H"}, 123, 288, nullptr, nullptr, toggle_discount, kTab},
    {nullptr, {"discAddU", "discAddD", "discAddH"}, 159, 317, "FdMeDcUp", nullptr, nullptr, kHiddenStep},
    {nullptr, {"discSubU", "discSubD", "discSubH"}, 98, 317, "FdMeDcDn", nullptr, nullptr, kHiddenStep},
    {nullptr, {"discAddU", "discAddD", "discAddH"}, 0, 0, "FdMuSPrI", nullptr, nullptr, kHiddenStep},
    {nullptr, {"discSubU", "discSubD", "discSubH"}, 0, 0, "FdMuSPrD", nullptr, nullptr, kHiddenStep},
    {nullptr, {"discAddU", "discAddD", "discAddH"}, 0, 0, "FdMuSPrI", nullptr, nullptr, kHiddenStep},
    {nullptr, {"discSubU", "discSubD", "discSubH"}, 0, 0, "FdMuSPrD", nullptr, nullptr, kHiddenStep},
    {nullptr, {"closeUP", "closeDN", "closeHL"}, 548, 360, "CloseInt", nullptr, close_book, kStep},
};
static_assert(sizeof kButtons / sizeof kButtons[0] == FoodMenuPanel::BUTTON_COUNT, "a row per button");

// The strip's buttons lie from the strip's corner; the page arrows, the
// discount's and the sets' buttons from the display's middle.
PanelOrigin button_origin(i32 id) {
    // Works as a range because the page arrows, the discount's and the sets' buttons stand
    // together in ButtonId; a button added between them is placed from the middle too. The close
    // button comes after the range and so lies on the strip.
    const bool from_middle = id >= P::PREV_PAGE && id <= P::SET2_DOWN;
    return {from_middle ? P::mid() : P::x0(), P::y0()};
}

// A line's buttons: its price steps (a dish's or a beverage's help) and its
// chef (a second set's item has no help).
enum EntryButton : size_t { DISH_PLUS, DISH_MINUS, BEVERAGE_PLUS, BEVERAGE_MINUS, CHEF, SET2_CHEF };
// Several rows fill the same member and differ in the help they name, so add_entry() picks the row
// by the line's kind. None has a click handler: detect_entry() reads these buttons itself.
constexpr PanelButtonRow<MenuBookEntry> kEntryButtons[] = {
    {&MenuBookEntry::plus_button, {"discAddU", "discAddD", "discAddH"}, 0, 0, "FdMuRPrI", nullptr, nullptr, kStep},
    {&MenuBookEntry::minus_button, {"discSubU", "discSubD", "discSubH"}, 0, 0, "FdMuRPrD", nullptr, nullptr, kStep},
    {&MenuBookEntry::plus_button, {"discAddU", "discAddD", "discAddH"}, 0, 0, "FdMuBPrI", nullptr, nullptr, kStep},
    {&MenuBookEntry::minus_button, {"discSubU", "discSubD", "discSubH"}, 0, 0, "FdMuBPrD", nullptr, nullptr, kStep},
    {&MenuBookEntry::chef_button, {"cs_U", "cs_D", "cs_H"}, 0, 0, "FdMuAsCh", nullptr, nullptr, kStep},
    {&MenuBookEntry::chef_button, {"cs_U", "cs_D", "cs_H"}, 0, 0, nullptr, nullptr, nullptr, kStep},
};

}  // namespace

Font2D& food_menu_title_font(i32 n) { return *kTitleFonts[clamp_choice(i16(n), FoodMenuPanel::kTitleFonts) - 1]; }
Font2D& food_menu_text_font(i32 n) { return *kTextFonts[clamp_choice(i16(n), FoodMenuPanel::kTextFonts) - 1]; }

i32 FoodMenuPanel::x0() { return centred_origin(kBookWidth, kBookHeight).x; }
i32 FoodMenuPanel::y0() { return centred_origin(kBookWidth, kBookHeight).y; }
i32 FoodMenuPanel::mid() { return current_display_mode.width / 2; }

// close() copies the menu to the franchise and finds it through menu_id, so the id may be cleared
// only after it. The time noted last starts the wait after which process() lets the textures go.
void FoodMenuPanel::close_book() {
    reset_widgets();
    close_subpanels();
    close();
    menu_id = 0;
    hide_time = misc.get_time_ms();
}

bool FoodMenuPanel::click_button(ButtonId id) { return click_row(*this, kButtons, size_t(id)); }

FoodMenu* FoodMenuPanel::menu() const { return food_menu_array.get(menu_id); }
Firm* FoodMenuPanel::firm() const { return city_view.current_firm(); }

// Both numbers count from 1. A line number out of range gives null, while the category is not
// checked and must lie within 1 to kCategories. The list holds pointers, so a line stays where it
// is when the list grows.
MenuBookEntry* FoodMenuPanel::entry(i32 c, i32 i) const {
    const DynArray& list = categories[c - 1].entries;
    return i >= 1 && i <= list.count ? *static_cast<MenuBookEntry* const*>(list.get(i)) : nullptr;
}

bool FoodMenuPanel::entry_is_recipe(const MenuBookEntry& e, i16 definition) const {
    const FoodMenu* m = menu();
    const FoodMenuDish* dish = m && e.kind == MenuBookEntry::DISH ? m->get_dish(e.index) : nullptr;
    const Recipe* recipe = dish ? recipe_array.get(dish->recipe_id) : nullptr;
    return recipe && definition && recipe->definition == definition;
}

// ---- set-up -------------------------------------------------------------------------------------------------------

void FoodMenuPanel::init() {
    pictures = &food_menu_res;
    const i32 x = x0(), y = y0();
    strip_rect[0] = i16(x + 3);
    strip_rect[1] = i16(y + 360);
    strip_rect[2] = i16(strip_rect[0] + 569);
    strip_rect[3] = i16(strip_rect[1] + 54);
    for (i32 id = 0; id < BUTTON_COUNT; ++id)
        create_row_button(*this, kButtons, size_t(id), pictures, button_origin(id));
    const PanelOrigin popup = centred_origin(kPopupW, kPopupH);
    delete_popup.close();
    delete_popup.open(i16(popup.x), i16(popup.y), kPopupW, kPopupH, 1, &font_verdana_12_bold, 1, kPopupChars);
    delete_popup.hide();
    // elem_size is 0 until a list is set up, so running init() again keeps the lists;
    // free_entries() then empties them.
    for (MenuBookCategory& c : categories)
        if (c.entries.elem_size == 0) c.entries.init(i32(sizeof(MenuBookEntry*)), kEntryGrow, 0);
    reset_widgets();
    free_entries();
    menu_id = 0;
    page_count = current_page = 0;
    hide_time = 0;
    open = 0;
    turn_state = TURN_NONE;
    // free_entries() has just set these to -1; 0 serves as well, since the readers take a page
    // below 1 as none.
    for (MenuBookCategory& c : categories) c.first_page = c.last_page = 0;
    init_book_world();
}

void FoodMenuPanel::deinit() {
    close();
    deinit_book_world();
    release_pictures();
    for (Button2D& b : buttons)
        if (b.created) b.deinit();
    delete_popup.close();
    free_entries();
    for (MenuBookCategory& c : categories) c.entries.release();
    pictures = nullptr;
}

void FoodMenuPanel::load_background() {
    FoodMenuBg* bg = food_menu_bg_res.get_record(background);
    if (!bg) return;
    if (!panel_texture) panel_texture = texture_manager.load("FOODMENU", kTextureKind, false, false);
    bg->get_bitmaps();
    bg->get_texture();
}

void FoodMenuPanel::release_pictures() {
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    // All backgrounds are gone through, not just the current one, because step_background() loads
    // further ones as the player tries them out.
    for (i32 i = 1; i <= food_menu_bg_res.count; ++i) food_menu_bg_res.get_record(i)->release_texture();
}

// ---- opening and closing ------------------------------------------------------------------------------------------

void FoodMenuPanel::load_menu() {
    Firm* f = firm();
    FoodMenu* m = f ? f->get_food_menu() : nullptr;
    menu_id = m ? m->id : 0;
    shown_firm = f ? f->id : 0;
    if (m) {
        background = m->background;
        title_font = m->style_a;
        text_font = m->style_b;
        load_background();
    }
    build_entries(menu_id);
    light_book_scene();
    buttons[DISCOUNT_TOGGLE].down = 0;
    buttons[DISCOUNT_UP].visible = buttons[DISCOUNT_DOWN].visible = 0;
    bool beverages = f != nullptr;
    for (i32 c : kNoBeverageClasses) beverages = beverages && f->cuisine_class != c;
    buttons[BEVERAGES].enabled = u8(beverages);
}

// Does more than its name says: clearing open also takes the book off input and the frame's step.
// Callers follow it with close() to shut the book; the change of firm in process() avoids it to
// keep the book open.
void FoodMenuPanel::close_subpanels() {
    delete_popup.hide();
    open = 0;
    beverage_panel.close();
    if (chef_assignment_panel.visible) chef_assignment_panel.close();
}

// Empties the book but leaves open and menu_id alone, so process() can call it for a change of
// firm and fill the book again with load_menu(). Pointers to lines are dead afterwards.
void FoodMenuPanel::close() {
    if (FoodMenu* m = menu()) m->copy_to_franchise();
    for (MenuBookCategory& c : categories)
        for (i32 i = 1; i <= c.entries.count; ++i)
            (*static_cast<MenuBookEntry**>(c.entries.get(i)))->price_field.release_focus();
    free_entries();
    page_count = current_page = 0;
    free_book_actor();
    turn_state = TURN_NONE;
}

void FoodMenuPanel::reset_widgets() {
    for (i32 id : {TITLE_TAB, TEXT_TAB, BACK_TAB}) buttons[id].down = 0;
    for (i32 id : {TITLE_PREV, TITLE_NEXT, TEXT_PREV, TEXT_NEXT, BACK_PREV, BACK_NEXT}) buttons[id].visible = 0;
}

void FoodMenuPanel::deselect_all() {
    // Goes through all pages, so it also reaches a line selected on a spread that has since been
    // left. Page turns and new selections rely on it to apply a price still being typed.
    for (i32 c = 1; c <= kCategories; ++c)
        for (i32 i = 1; i <= category(c).entries.count; ++i) {
            MenuBookEntry* e = entry(c, i);
            if (e->selected) apply_price_text(*e);
            e->selected = 0;
        }
}

// ---- the lines and the pages ---------------------------------------------------------------------------------------

void FoodMenuPanel::free_entries() {
    for (MenuBookCategory& c : categories) {
        for (i32 i = 1; i <= c.entries.count; ++i) {
            MenuBookEntry* e = *static_cast<MenuBookEntry**>(c.entries.get(i));
            e->price_field.release_focus();
            e->price_field.free();
            mem_delete(e);
        }
        if (c.entries.elem_size) c.entries.clear(false);
        c.first_page = c.last_page = -1;
    }
}

MenuBookEntry* FoodMenuPanel::add_entry(i32 c, i32 kind, i32 index) {
    // A dish with no recipe, definition or firm arrives with type 0 and gets no line: it stays on
    // the menu but does not show in the book.
    if (c < 1 || c > kCategories) return nullptr;
    MenuBookEntry* e = mem_new<MenuBookEntry>();
    e->kind = kind;
    e->index = index;
    const bool priced = kind == MenuBookEntry::DISH || kind == MenuBookEntry::BEVERAGE;
    const bool beverage = kind == MenuBookEntry::BEVERAGE;
    // Only dishes and beverages have prices of their own here; a set is priced as a whole by the
    // book's set buttons.
    if (priced) {
        create_row_button(*e, kEntryButtons, beverage ? BEVERAGE_PLUS : DISH_PLUS, pictures, {0, 0});
        create_row_button(*e, kEntryButtons, beverage ? BEVERAGE_MINUS : DISH_MINUS, pictures, {0, 0});
    }
    if (!beverage)
        create_row_button(*e, kEntryButtons, kind == MenuBookEntry::SET2_ITEM ? SET2_CHEF : CHEF, pictures, {0, 0});
    category(c).entries.append(&e);
    return e;
}

void FoodMenuPanel::build_entries(i16 menu) {
    free_entries();
    page_count = current_page = 0;
    turn_state = TURN_NONE;
    menu_id = menu;
    FoodMenu* m = this->menu();
    const Firm* f = firm();
    if (m) {
        background = m->background;
        title_font = m->style_a;
        text_font = m->style_b;
        load_background();
        // Walked from the last to the first, so the dish with the highest index heads its
        // category; the sets below keep the menu's order.
        for (i32 i = m->dish_count(); i >= 1; --i) {
            const Recipe* recipe = m->get_dish(i)->get_recipe();
            const RecipeInfo* def = recipe ? recipe->get_definition() : nullptr;
            const i32 type = def && f ? def->cuisine_type_for_class(f->cuisine_class) : 0;
            add_entry(type, MenuBookEntry::DISH, i);
        }
        for (i32 i = m->beverage_count(); i >= 1; --i) {
            const BeverageInfo* info = m->get_beverage(i)->get_info();
            add_entry(info ? info->cuisine_type : 0, MenuBookEntry::BEVERAGE, i);
        }
        for (i32 i = 1; i <= m->set1.item_count(); ++i) add_entry(kSet1Category, MenuBookEntry::SET1_ITEM, i);
        for (i32 i = 1; i <= m->set2.item_count(); ++i) add_entry(kSet2Category, MenuBookEntry::SET2_ITEM, i);
    }
    layout_pages();
    // An empty menu shows its cover, where layout_pages() would have the book open at page 1.
    if (m && m->is_empty()) current_page = 0;
}

bool FoodMenuPanel::sets_shown() const {
    const Firm* f = firm();
    // Stages 1 to 13 of the first campaign have no set pages. From stage 14 on the firm's cuisine
    // decides, as it does outside the two campaigns.
    if (game.game_type == kFirstCampaign && game.scenario_number >= kFirstSetlessStage &&
        game.scenario_number <= kLastSetlessStage)
        return false;
    if (game.game_type == kSecondCampaign) return false;
    return f && RecipeRes::cuisine_class_group(f->cuisine_class) == kSetCuisineGroup;
}

void FoodMenuPanel::layout_pages() {
    const i32 top0 = y0() + kLinesTop;
    i32 page = 1, last_filled = 0;
    for (i32 c = 1; c <= kFoodTypeCategories; ++c) {
        MenuBookCategory& cat = category(c);
        if (cat.entries.count == 0) {
            cat.first_page = cat.last_page = -1;
            continue;
        }
        cat.first_page = page;
        i32 top = top0;
        for (i32 i = 1; i <= cat.entries.count; ++i) {
            MenuBookEntry* e = entry(c, i);
            e->page = page;
            e->top = i16(top);
            e->bottom = i16(top + kLineHeight);
            top += kLineStep;
            // Moved along with a line rather than with page, which already points past a page once
            // it is full. With exactly kLinesPerPage lines no blank page follows: the next
            // category starts at last_page + 1.
            cat.last_page = page;
            if (i % kLinesPerPage == 0) {
                top = top0;
                ++page;
            }
        }
        page = cat.last_page + 1;
        last_filled = cat.last_page;
    }
    if (!sets_shown()) {
        for (i32 c : {kSet1Category, kSet2Category}) category(c).first_page = category(c).last_page = -1;
        page_count = i16(last_filled > 0 ? last_filled : 1);
    } else {
        page = last_filled + 1;
        // Page 1 here means there are no food lines: the first spread stays empty and the sets
        // begin at 3.
        if (page == 1) page = 3;
        for (i32 c : {kSet1Category, kSet2Category}) {
            MenuBookCategory& cat = category(c);
            // A set starts on a left page, so that a spread belongs to one set: with food up to
            // page 3, set 1 moves from 4 to 5, and set 2, if set 1 fills one page, from 6 to 7.
            if (page % 2 == 0) ++page;
            cat.first_page = cat.last_page = page;
            i32 top = top0;
            for (i32 i = 1; i <= cat.entries.count; ++i) {
                MenuBookEntry* e = entry(c, i);
                e->page = page;
                e->top = i16(top);
                e->bottom = i16(top + kSetLineHeight);
                top += kSetLineStep;
                cat.last_page = page;
                if (i % kSetLinesPerPage == 0) {
                    top = top0;
                    ++page;
                }
            }
            page = cat.last_page + 1;
        }
        page_count = i16(category(kSet2Category).last_page);
    }
    if (page_count > 0) current_page = 1;
}

// Finds the dish's index on the menu first, then the line that carries it. Gives 0 for a dish not
// on the menu, and for one that got no line.
i32 FoodMenuPanel::find_dish_page(i16 recipe_id) const {
    const FoodMenu* m = menu();
    const i32 at = m ? m->find_dish(recipe_id) : 0;
    if (!at) return 0;
    const i32 types = RecipeRes::available_cuisine_types();
    for (i32 c = 1; c <= types && c <= kFoodTypeCategories; ++c)
        for (i32 i = 1; i <= category(c).entries.count; ++i) {
            const MenuBookEntry* e = entry(c, i);
            if (e->kind == MenuBookEntry::DISH && e->index == at) return e->page;
        }
    return 0;
}

void FoodMenuPanel::open_at(i16 company_recipe, i32 set) {
    open = 1;
    load_menu();
    i32 page = set == 1   ? category(kSet1Category).first_page
               : set == 2 ? category(kSet2Category).first_page
                          : find_dish_page(company_recipe);
    // Nothing found, or no set pages in this book: it stays where load_menu() opened it.
    if (page <= 0) return;
    // A spread starts on an odd page.
    if (page % 2 == 0) --page;
    current_page = i16(page);
}

// With 5 pages the last spread starts at 5 and its right side is empty; with 6 it starts at 5 too.
// On the cover this is false.
bool FoodMenuPanel::last_spread() const {
    return (page_count % 2 == 1 && page_count == current_page) ||
           (page_count % 2 == 0 && page_count == current_page + 1);
}

i32 FoodMenuPanel::section_of_page() const {
    for (i32 s = 1; s <= 2; ++s) {
        // Counts on kSet2Category coming right after kSet1Category. Comparing the left page is
        // enough, as sets begin on left pages.
        const MenuBookCategory& c = category(kSet1Category + s - 1);
        if (c.first_page > 0 && current_page >= c.first_page && current_page <= c.last_page) return s;
    }
    return 0;
}

MenuBookEntry* FoodMenuPanel::selected_entry() const {
    for (i32 c = 1; c <= kCategories; ++c)
        for (i32 i = 1; i <= category(c).entries.count; ++i) {
            MenuBookEntry* e = entry(c, i);
            // A line left selected on another spread does not count, so the delete and detail
            // buttons act on what the player can see.
            if (e->selected && on_spread(*e)) return e;
        }
    return nullptr;
}

// ---- rules ------------------------------------------------------------------------------------------------------

i16 FoodMenuPanel::step_discount(i16 discount, i32 direction) {
    if (direction > 0)
        return i16(discount + kDiscountStep > FoodMenu::kMaxDiscount ? FoodMenu::kMaxDiscount
                                                                     : discount + kDiscountStep);
    // A discount smaller than one step is left as it is, so a step down cannot take it below 0.
    return i16(discount >= kDiscountStep ? discount - kDiscountStep : discount);
}

float FoodMenuPanel::step_set_price(float price, float delta) {
    // A set is never sold below nothing, as a dish is not.
    const float value = price + delta;
    return value < 0.0f ? 0.0f : value;
}

// Returns false and leaves value untouched when the text holds no number, so the caller has to set
// its own fallback.
bool FoodMenuPanel::parse_price(const char* text, float* value) {
    // The leading number of the text: digits with at most one point and an
    // exponent, what follows ignored ("12,50" from a decimal comma is 12).
    // A sign, "nan" and "inf" are no number: they would pass a min/max
    // clamp unharmed, so a text that starts with one counts as none.
    if (!text) return false;
    while (*text == ' ') ++text;
    const bool digit_first = *text >= '0' && *text <= '9';
    if (!digit_first && !(*text == '.' && text[1] >= '0' && text[1] <= '9')) return false;
    const char* end = text + std::strlen(text);
    double number = 0.0;
    const std::from_chars_result read = std::from_chars(text, end, number, std::chars_format::general);
    // Only a number too large or too small for a double fails here, the
    // text being a number's start.
    if (read.ec == std::errc::result_out_of_range) {
        // On a range error from_chars leaves number unchanged, so the exponent's sign tells which
        // end was passed: 1e-400 becomes 0 and 1e400 the largest float.
        const char* e = std::strpbrk(text, "eE");
        number = e && e[1] == '-' ? 0.0 : double(FLT_MAX);
    } else if (read.ec != std::errc()) {
        return false;
    }
    *value = number > double(FLT_MAX) ? FLT_MAX : float(number);
    return true;
}

// ---- the frame's step ---------------------------------------------------------------------------------------------

void FoodMenuPanel::process() {
    const u32 now = misc.get_time_ms();
    if (!open) {
        // The unsigned difference stays right when the millisecond clock wraps. Waiting before the
        // release spares a reload if the book is opened again soon; a hide_time of 0 means no
        // release is due.
        if (hide_time != 0 && now - hide_time >= kReleaseAfterMs) {
            release_pictures();
            hide_time = 0;
        }
        return;
    }
    Firm* f = firm();
    if (!f) {
        close_subpanels();
        close();
        hide_time = now;
        return;
    }
    // The current firm changed with the book open. The panels are closed one by one, since
    // close_subpanels() would clear open, and close() comes before the id is cleared so that the
    // old menu is still copied to its franchise.
    if (f->id != shown_firm) {
        beverage_panel.close();
        if (chef_assignment_panel.visible) chef_assignment_panel.close();
        reset_widgets();
        close();
        menu_id = 0;
        load_menu();
    }
    // Worked out anew every step: the two buttons are on only while a selected line lies on the
    // spread.
    buttons[DELETE].enabled = buttons[DETAIL].enabled = 0;
    bool chefs = false;
    for (i32 i = 1; i <= f->unit_count() && !chefs; ++i) {
        Unit* u = unit_array.get(f->get_unit_id(i));
        chefs = u && u->as_chef();
    }
    for (i32 c = 1; c <= kCategories; ++c)
        for (i32 i = 1; i <= category(c).entries.count; ++i) {
            MenuBookEntry* e = entry(c, i);
            if (!on_spread(*e)) continue;
            e->chef_button.visible = u8(chefs);
            e->chef_button.down = 0;
            if (e->selected) buttons[DELETE].enabled = buttons[DETAIL].enabled = 1;
        }
    // The cover lies to the right of the display's middle; the open book starts 273 pixels left of
    // it. Width and height are the same for both.
    book_rect[0] = i16(current_page > 0 ? mid() - 273 : mid());
    book_rect[1] = i16(y0() - 5);
    book_rect[2] = i16(book_rect[0] + 543);
    book_rect[3] = i16(book_rect[1] + 359);
    if (turn_state != TURN_NONE && leaf_animated && turn_finished()) {
        free_book_actor();
        // The page moves only once the leaf has come to rest. page_after_turn() works from the old
        // page and the kind of turn, so turn_state is cleared last.
        current_page = i16(page_after_turn(turn_state));
        turn_state = TURN_NONE;
    }
}

// ---- the page turn (the leaf itself: menu_book_turn.cpp) --------------------------------------------------------------

i32 FoodMenuPanel::page_after_turn(i32 kind) const {
    // A leaf is two pages: from 3, forward gives 5 and back gives 1. There is no clamp, which is
    // why previous_page() asks for TURN_TO_COVER on page 1, where back would give -1.
    switch (kind) {
    case TURN_BACK: return current_page - 2;
    case TURN_FORWARD: return current_page + 2;
    case TURN_TO_COVER: return 0;
    case TURN_OPEN_COVER: return 1;
    default: return current_page;
    }
}

// With animations off the page changes at once and turn_state stays TURN_NONE, so input is not
// held up. Otherwise process() changes the page when the leaf is done, and detect() refuses input
// until then.
void FoodMenuPanel::turn(i32 kind) {
    if (!game_config.menu_animation) {
        current_page = i16(page_after_turn(kind));
        return;
    }
    turn_state = kind;
    start_page_turn();
}

// book_rect is refreshed by process() while the book is open, so the area follows the change
// between cover and spread; strip_rect is set in init().
bool FoodMenuPanel::mouse_on_book() const {
    return input_device.is_mouse_in_area(book_rect[0], book_rect[1], book_rect[2], book_rect[3]) != 0;
}

bool FoodMenuPanel::mouse_on_strip() const {
    return input_device.is_mouse_in_area(strip_rect[0], strip_rect[1], strip_rect[2], strip_rect[3]) != 0;
}
