// Drawing the food-menu book: the control strip, the cover, the page frames
// of the menu's background, the headings, the lines of dishes, beverages
// and set items with their prices, ratings and sales, and the sets' prices.
#include <initializer_list>
#include <cstdio>

#include "engine/app/help_system.h"
#include "engine/base/misc.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm_sites.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/res/beverage_res.h"
#include "game/res/food_menu_bg_res.h"
#include "game/res/recipe_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "generated/texts/t_recipe.h"
#include "interface/menus/food_menu_panel.h"
#include "interface/lesson_window.h"

namespace {

// Draws the open book and, while doing so, places what the player can click. disp() works out the
// pages in view, draw_frame() paints their background, and draw_contents() picks the entries of a
// page for draw_entry() and ends a set with draw_set_footer(). An entry's page, top and bottom
// must have been laid out beforehand; its left and right are filled in here. Pass 1 draws pictures
// and pass 4 text. Drawing also changes state: price fields are created, read back and freed as
// entries are selected and deselected.
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kMoneyStyle = 2, kPercentStyle = 3;
// Two units of kSalesPerPlate make a full plate, so 100 sales show as half a plate and 200 as a
// whole one. The gaps are the distances in pixels from one star or plate to the next.
constexpr i32 kMaxStars = 5, kMaxPlates = 5, kSalesPerPlate = 100, kStarGap = 9, kPlateGap = 11;
// The widths in which a price is centred. A dish has less room because its chef button stands at
// 217 to 232.
constexpr i32 kPriceWidth = 216, kBeveragePriceWidth = 238;

void put(i32 x, i32 y, const char* name, BmpRes* set, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, set, options);
}

// Packs the colour with red in the lowest byte and alpha in the highest: red 255, green 0, blue 0
// and alpha 255 give 0xFF0000FF. Without a record the text is opaque black.
u32 colour_of(const FoodMenuBg* bg) {
    if (!bg) return kBlack;
    return u32(bg->red) | u32(bg->green) << 8 | u32(bg->blue) << 16 | u32(bg->alpha) << 24;
}

BmpRes* bg_pictures(i16 background) {
    FoodMenuBg* bg = food_menu_bg_res.get_record(background);
    return bg ? &bg->get_bitmaps() : nullptr;
}

}  // namespace

// The index is a place in the menu's own list, not an id. Set items give 0, since a set is priced
// as a whole in draw_set_footer().
float FoodMenuPanel::entry_price(const MenuBookEntry& e) const {
    const FoodMenu* m = menu();
    if (!m) return 0.0f;
    if (e.kind == MenuBookEntry::DISH) return m->get_dish(e.index) ? m->get_dish(e.index)->price : 0.0f;
    if (e.kind == MenuBookEntry::BEVERAGE) return m->get_beverage(e.index) ? m->get_beverage(e.index)->price : 0.0f;
    return 0.0f;
}

// Whatever is missing on the way, be it menu, item or record, gives an empty string, so callers
// can draw the result without a test for null.
const char* FoodMenuPanel::entry_name(const MenuBookEntry& e) const {
    FoodMenu* m = menu();
    if (!m) return "";
    if (e.kind == MenuBookEntry::DISH) {
        const FoodMenuDish* d = m->get_dish(e.index);
        const Recipe* r = d ? d->get_recipe() : nullptr;
        return r ? r->name : "";
    }
    if (e.kind == MenuBookEntry::BEVERAGE) {
        const FoodMenuBeverage* b = m->get_beverage(e.index);
        const BeverageInfo* info = b ? b->get_info() : nullptr;
        return info ? info->name : "";
    }
    // What remains is a set item, whose index counts within its section. Its id belongs to one of
    // two tables, beverage_res or recipe_array, so is_dish() has to be asked before the id is
    // looked up.
    const FoodMenuSection* s = m->get_section(e.kind == MenuBookEntry::SET1_ITEM ? 1 : 2);
    const FoodMenuSectionItem* item = s ? s->get_item(e.index) : nullptr;
    if (!item) return "";
    if (!item->is_dish()) {
        const BeverageInfo* info = beverage_res.get(item->id);
        return info ? info->name : "";
    }
    const Recipe* r = recipe_array.get(item->id);
    return r ? r->name : "";
}

// ---- frames -----------------------------------------------------------------------------------------------------

void FoodMenuPanel::draw_frame(i32 page, i32 pass) {
    // Page 0 is the cover and lies on the right half; after it, odd pages lie left of the middle
    // and even pages right of it.
    BmpRes* set = bg_pictures(background);
    const FoodMenuBg* bg = food_menu_bg_res.get_record(background);
    const u32 colour = colour_of(bg);
    const Firm* f = firm();
    const i32 m = mid(), y = y0();
    if (page == 0) {
        if (pass == 1) put(m, y - 5, "cover", set);
        if (pass == 4 && f)
            food_menu_title_font(title_font)
                .center_paragraph(m + 35, y + 45, m + 230, y + 125, shown_firm_name(*f), colour, {.modes = kTint});
        buttons[DISCOUNT_TOGGLE].disp(pass);
        const FoodMenu* menu = this->menu();
        const i16 discount = menu ? menu->discount : 0;
        // With the toggle down, the discount is shown as a bar with a figure and two arrows; with
        // it up, as a line of text without arrows.
        if (buttons[DISCOUNT_TOGGLE].down) {
            if (pass == 1) put(m + 96, y + 315, "discBar", pictures);
            if (pass == 4)
                font_verdana_10_bold.center_text(m + 117, y + 319, m + 155, y + 331,
                                                 misc.format_number(discount, kPercentStyle), kWhite, 0, kTint, {});
            buttons[DISCOUNT_UP].disp(pass);
            buttons[DISCOUNT_DOWN].disp(pass);
        } else if (pass == 4) {
            font_verdana_10.center_text(m + 35, y + 319, m + 230, y + 331, t_recipe_fdmenuin_3(discount), kBlack, 0,
                                        kTint, {});
        }
        return;
    }
    if (page % 2 == 1) {
        if (pass == 1) put(m - 273, y - 5, "pageleft", set);
        if (pass == 4 && f)
            food_menu_title_font(title_font)
                .center_paragraph(m - 248, y + 15, m, y + 75, shown_firm_name(*f), colour, {.modes = kTint});
        return;
    }
    if (pass == 1) put(m - 1, y - 5, "pagerigh", set);
    if (pass == 4) {
        // Rounded up to an even number because a spread has two pages: 7 pages are shown as 8, and
        // 8 stay 8.
        const i16 total = i16(page_count + page_count % 2);
        font_verdana_10.center_text(m + 185, y + 45, m + 232, y + 75, t_recipe_fdmenuin_6(i16(page), total), colour, 0,
                                    kTint, {});
    }
}

// ---- contents ---------------------------------------------------------------------------------------------------

void FoodMenuPanel::draw_contents(i32 page, i32 pass) {
    const FoodMenuBg* bg = food_menu_bg_res.get_record(background);
    const u32 colour = colour_of(bg);
    const bool left_page = page % 2 == 1;
    const i32 m = mid(), y = y0();
    Font2D& title = food_menu_title_font(title_font);
    for (i32 c = 1; c <= kCategories; ++c) {
        MenuBookCategory& cat = category(c);
        // A first_page of 0 or less marks a category without pages. The range merely decides
        // whether to look into the category; each entry's own page is tested again below.
        if (cat.first_page <= 0 || page < cat.first_page || page > cat.last_page) continue;
        // The heading stands on the category's first page and is repeated on left pages. A
        // category on pages 4 to 7 has it on 4, 5 and 7, but not on 6.
        if (pass == 4 && (page == cat.first_page || left_page)) {
            const char* heading = c == kSet1Category   ? t_recipe_fdmenuin_4()
                                  : c == kSet2Category ? t_recipe_fdmenuin_5()
                                                       : "";
            // For the food types the category number is also the cuisine type's id, which supplies
            // the heading.
            if (c <= kFoodTypeCategories) {
                const CuisineType* type = recipe_res.get_cuisine_type(c);
                heading = type ? type->name : "";
            }
            const i32 x1 = left_page ? m - 248 : m, x2 = left_page ? m : m + 272;
            title.center_text(x1, y + 75, x2, y + 75 + title.line_height, heading, colour, 0, kTint, {});
        }
        const i32 x = left_page ? m - 248 : m + 5;
        for (i32 i = 1; i <= cat.entries.count; ++i) {
            MenuBookEntry* e = entry(c, i);
            if (e->page == page) draw_entry(*e, x, pass);
        }
        // Has to follow the entries, because the footer reads the left edge that draw_entry() has
        // just stored. An empty set gets no footer.
        if (c >= kSet1Category && page == cat.last_page && cat.entries.count > 0) draw_set_footer(c, page, pass);
    }
}

void FoodMenuPanel::draw_set_footer(i32 c, i32 page, i32 pass) {
    FoodMenu* m = menu();
    // The first set category gives section 1 and the one after it section 2.
    const FoodMenuSection* set = m ? m->get_section(c - kSet1Category + 1) : nullptr;
    if (!set) return;
    const FoodMenuBg* bg = food_menu_bg_res.get_record(background);
    const u32 colour = colour_of(bg);
    MenuBookCategory& cat = category(c);
    i32 bottom = y0() + kLinesTop, x = 0;
    bool selected = false;
    // Selection is gathered over the whole set, so an item selected on an earlier page still
    // brings up the price controls here. The position comes from entries on this page alone, the
    // last of them deciding.
    for (i32 i = 1; i <= cat.entries.count; ++i) {
        const MenuBookEntry* e = entry(c, i);
        selected = selected || e->selected;
        if (e->page == page) {
            bottom = e->bottom;
            x = e->left;
        }
    }
    // No entry was met on this page, so the left edge is worked out from the page's side, with the
    // same offsets as in draw_contents().
    if (x == 0) x = page % 2 == 1 ? mid() - 248 : mid() + 5;
    i32 y = bottom + 5;
    if (selected) {
        const i32 step = font_verdana_12.line_height + 2;
        if (pass == 4)
            font_verdana_12.put_text(x + 10, y, t_recipe_recipein_12(set->items_cost()), colour, -1, 0, kTint, {});
        // y moves on outside the pass test; otherwise the price in pass 4 would stand higher or
        // lower than its bar from pass 1.
        y += step;
        if (pass == 4)
            font_verdana_12.put_text(x + 10, y, t_recipe_recipein_13(set->items_price()), colour, -1, 0, kTint, {});
        y += step;
    }
    Font2D& font = food_menu_text_font(text_font);
    const char* price = misc.format_float(set->price, kMoneyStyle);
    const i32 w = font.text_width(price, -1, 0, 0, 1.0f);
    // The bar and the arrows are placed from this left edge and the text width w, so they move
    // apart as the price gets longer.
    const i32 px = x + (kLineWidth - w) / 2;
    if (pass == 4) font.put_text(px, y, price, colour, -1, 0, kTint, {});
    Button2D& up = buttons[c == kSet1Category ? SET1_UP : SET2_UP];
    Button2D& down = buttons[c == kSet1Category ? SET1_DOWN : SET2_DOWN];
    // Set before the early return; otherwise the arrows of a set just deselected would stay
    // visible.
    up.visible = down.visible = u8(selected);
    if (!selected) return;
    if (pass == 1) {
        put(px - 22, y, "discBarL", pictures);
        put(px, y, "price1px", pictures, {.right = i16(px + w - 1)});
        put(px + w, y, "discBarR", pictures);
    }
    up.move(i16(px + w + 4), i16(y + 2), i16(px + w + 19), i16(y + 17), 0);
    down.move(i16(px - 20), i16(y + 2), i16(px - 4), i16(y + 17), 0);
    up.disp(pass);
    down.disp(pass);
}

void FoodMenuPanel::draw_entry(MenuBookEntry& e, i32 x, i32 pass) {
    FoodMenu* m = menu();
    if (!m) return;
    // Only the sides are set here, as they depend on the page's side; top and bottom come from the
    // layout.
    e.left = i16(x);
    e.right = i16(x + kLineWidth - 1);
    const i32 y = e.top;
    const FoodMenuBg* bg = food_menu_bg_res.get_record(background);
    const u32 colour = colour_of(bg);
    Font2D& font = food_menu_text_font(text_font);
    // Set items have no price, stars or sales of their own and are finished in this branch. The
    // chef button is drawn just for a selected dish.
    if (e.is_set_item()) {
        if (pass == 1 && e.selected) put(x, y, "recipehl", pictures, {.right = e.right, .bottom = e.bottom});
        if (pass == 4) font.center_paragraph(x + 2, y, x + 217, e.bottom, entry_name(e), colour, {.modes = kTint});
        const FoodMenuSection* s = m->get_section(e.kind == MenuBookEntry::SET1_ITEM ? 1 : 2);
        const FoodMenuSectionItem* item = s ? s->get_item(e.index) : nullptr;
        if (item && item->is_dish() && e.selected) {
            e.chef_button.move(i16(x + 217), i16(y + 6), i16(x + 232), i16(y + 21), 0);
            e.chef_button.disp(pass);
            // A set item knows no more than the recipe's id; the cook and the stock belong to the
            // dish on the menu, which is searched for by that id and may be absent.
            const FoodMenuDish* dish = m->get_dish(m->find_dish(item->id));
            if (pass == 1 && dish && (unit_array.get(dish->cook) || dish->stock.count > 0))
                put(x + 217, y + 6, "cs_D", pictures);
        } else {
            e.chef_button.visible = 0;
        }
        return;
    }
    const bool dish = e.kind == MenuBookEntry::DISH;
    const float price = entry_price(e);
    const char* price_text = misc.format_float(price, kMoneyStyle);
    const i32 w = font.text_width(price_text, -1, 0, 0, 1.0f);
    // A price 40 pixels wide starts at x + (216 - 40) / 2 = x + 88 for a dish, and at x + (238 -
    // 40) / 2 = x + 99 for a beverage.
    const i32 mx = x + ((dish ? kPriceWidth : kBeveragePriceWidth) - w) / 2;
    if (e.selected) {
        e.plus_button.visible = e.minus_button.visible = 1;
        if (dish) e.chef_button.visible = 1;
        // A null text marks a field that doesn't exist yet. The field is also created again when
        // the book's text font has changed, because it is tied to the font it was made with.
        if (!e.price_field.text || e.field_font != &font) {
            const i32 field_right = dish ? x + 215 : x + kLineWidth - 1;
            e.price_field.create(i16(x), i16(y + 35), i16(field_right), price_text, kPriceChars, &font,
                                 {.colour = colour, .modes = kTint, .alignment = TextBox2D::ALIGN_CENTRE});
            e.field_font = &font;
        }
    } else {
        e.plus_button.visible = e.minus_button.visible = 0;
        if (dish) e.chef_button.visible = 0;
        // Deselecting commits the edit: the typed text has to be read before free() discards it,
        // and the focus is given up while the field still exists.
        if (e.price_field.text) {
            apply_price_text(e);
            e.price_field.release_focus();
            e.price_field.free();
        }
    }
    // The arrows keep 4 pixels from the price on either side. For the 40-pixel dish price, plus
    // runs from x + 132 to x + 147 and minus from x + 68 to x + 84.
    e.plus_button.move(i16(mx + w + 4), i16(y + 35), i16(mx + w + 19), i16(y + 50), 0);
    e.minus_button.move(i16(mx - 20), i16(y + 35), i16(mx - 4), i16(y + 50), 0);
    if (pass == 1) {
        if (e.selected) {
            // The highlight goes first, so that the price bar, stars and plates lie on top of it.
            put(x, y, "recipehl", pictures, {.right = e.right, .bottom = e.bottom});
            put(mx - 22, y + 33, "discBarL", pictures);
            put(mx, y + 33, "price1px", pictures, {.right = i16(mx + w - 1)});
            put(mx + w + 1, y + 33, "discBarR", pictures);
        }
        if (dish) {
            const FoodMenuDish* d = m->get_dish(e.index);
            const Recipe* r = d ? d->get_recipe() : nullptr;
            if (r) {
                const float stars = r->get_star_rating(0, false, false, nullptr);
                // A rating of 3.5 gives three whole stars, 9 pixels apart, and a half star in the
                // fourth place; 3.4 gives just the three. Five whole stars leave no room for a
                // half. The row starts at 26 pixels past the price, clear of the plus button,
                // which ends at 19.
                const i32 whole = i32(stars);
                i32 sx = mx + w + 26, n = 0;
                for (; n < whole && n < kMaxStars; ++n, sx += kStarGap) put(sx, y + 36, "starall", pictures);
                if (n < kMaxStars && stars - float(whole) >= 0.5f) put(sx, y + 36, "starhalf", pictures);
                help_system.set_help(mx + w + 26, y + 36, mx + w + 78, y + 51, "FdFoodRa");
                if (r->note_count > 0) {
                    put(x + 217, y + 25, "ICWinCC", pictures);
                    help_system.set_help(x + 217, y + 25, x + 231, y + 39, "FdWinCC");
                }
            }
            // Plates run leftwards from the price. 530 served gives 5: full plates at mx - 45 and
            // mx - 56, and a half plate at mx - 34. 400 gives full plates at mx - 41 and mx - 52.
            // From 1000 on it stays at five full plates, and below 100 there are neither plates
            // nor a help text.
            const i32 sales = d ? d->served[FOOD_MENU_CURRENT - 1] / kSalesPerPlate : 0;
            i32 px = mx - (sales % 2 == 0 ? 41 : 45);
            for (i32 p = 0; p < sales / 2 && p < kMaxPlates; ++p, px -= kPlateGap)
                put(px, y + 36, "plate_fu", pictures);
            if (sales % 2 == 1 && sales < 10) put(mx - 34, y + 36, "plate_ha", pictures);
            if (sales != 0) help_system.set_help(x + 18, y + 36, x + 78, y + 51, "FdReSale");
        }
    }
    if (dish) {
        e.chef_button.move(i16(x + 217), i16(y + 6), i16(x + 232), i16(y + 21), 0);
        e.chef_button.disp(pass);
        const FoodMenuDish* d = m->get_dish(e.index);
        // This picture covers the button, so it has to follow the button's disp(). It shows when
        // the cook's unit exists or stock is left; the visible test keeps it off dishes that
        // aren't selected.
        if (pass == 1 && e.chef_button.visible && d && (unit_array.get(d->cook) || d->stock.count > 0))
            put(x + 217, y + 6, "cs_D", pictures);
    }
    e.plus_button.disp(pass);
    e.minus_button.disp(pass);
    if (pass == 4) font.center_paragraph(x + 2, y, x + 217, y + 32, entry_name(e), colour, {.modes = kTint});
    // The field shows the price itself while the entry is selected; drawing the plain text as well
    // would print it twice.
    if (e.selected && e.price_field.text) {
        e.price_field.disp(1, 1, pass);
    } else if (pass == 4) {
        font.center_text(mx, y + 35, mx + w, y + 47, price_text, colour, 0, kTint, {});
    }
}

// ---- the whole book ---------------------------------------------------------------------------------------------

void FoodMenuPanel::disp(i32 pass, bool frame) {
    // Without its texture the pictures draw nothing, but the buttons still
    // take their places for the frame's input.
    if (!open || tutorial_lesson::lesson_under_option_menu()) return;
    const i32 x = x0(), y = y0();
    // frame covers the control strip here and the page buttons at the end; without it just the
    // pages are drawn.
    if (frame) {
        if (pass == 1) {
            put(x + 3, y + 360, "fmenuL", pictures);
            put(x + 211, y + 360, "1px", pictures, {.right = i16(x + 315)});
            put(x + 316, y + 360, "center", pictures);
            put(x + 396, y + 360, "1px", pictures, {.right = i16(x + 532)});
            put(x + 533, y + 360, "fmenuR", pictures);
        }
        if (pass == 4)
            font_verdana10_bold_outline.put_paragraph(x + 18, y + 364, x + 184, y + 378, t_recipe_fdmenuin_7(), kWhite,
                                                      {.modes = kTint});
        for (i32 id : {TITLE_TAB, TITLE_PREV, TITLE_NEXT, TEXT_TAB, TEXT_PREV, TEXT_NEXT, BACK_TAB, BACK_PREV,
                       BACK_NEXT, DETAIL, BEVERAGES, ADD, DELETE, CLOSE})
            buttons[id].disp(pass);
    }
    // The frames and contents in view: the open spread, or under a turning
    // leaf the pages it uncovers.
    i32 frames[2] = {current_page, current_page > 0 ? current_page + 1 : -1};
    i32 contents[2] = {frames[0], frames[1]};
    // With the book open at 5 and 6, turning back shows 3 and 6, because the moving leaf carries 4
    // and 5; turning forward shows 5 and 8, because the leaf carries 6 and 7. At the cover,
    // opening or closing, just one page is in view, and -1 stands for the other side.
    switch (turn_state) {
    case TURN_BACK:
        frames[0] = current_page - 2, frames[1] = current_page + 1;
        contents[0] = current_page - 2, contents[1] = current_page + 1;
        break;
    case TURN_FORWARD:
        frames[0] = current_page, frames[1] = current_page + 3;
        contents[0] = current_page, contents[1] = current_page + 3;
        break;
    case TURN_TO_COVER: frames[0] = contents[0] = current_page + 1, frames[1] = contents[1] = -1; break;
    case TURN_OPEN_COVER: frames[0] = contents[0] = 2, frames[1] = contents[1] = -1; break;
    default: break;
    }
    for (i32 p : frames)
        if (p >= 0) draw_frame(p, pass);
    // The limits are narrower than for the frames: with 7 pages, the last spread still has a frame
    // for page 8 but no contents.
    for (i32 p : contents)
        if (p >= 1 && p <= page_count) draw_contents(p, pass);
    // The page buttons wait until the leaf has come to rest.
    if (turn_state != TURN_NONE || !frame) return;
    buttons[PREV_PAGE].visible = u8(current_page > 0);
    // From the cover it is enough that the book has a page at all; past the cover, the last spread
    // ends the way forward.
    buttons[NEXT_PAGE].visible = u8(page_count > 0 && (current_page == 0 || !last_spread()));
    buttons[PREV_PAGE].disp(pass);
    buttons[NEXT_PAGE].disp(pass);
}
