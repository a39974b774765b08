// The customer information panel's drawing: the frame, the list page with
// its four gauges a row, the customer page's header and its three
// sub-pages (profile, order, complaints). Pass 1 draws pictures, pass 2
// lines, pass 4 texts; every value is read from the selected customer
// again on every pass, so nothing stale is shown and nothing allocates.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/app/help_system.h"
#include "engine/base/misc.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm_sites.h"
#include "game/business/company_recipe.h"
#include "game/business/firm.h"
#include "game/business/food_menu.h"
#include "game/business/food_order.h"
#include "game/city/visitor.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/state/opinion_array.h"
#include "game/state/opinion_res.h"
#include "game/res/beverage_res.h"
#include "game/res/recipe_res.h"
#include "game/res/unit_constants.h"
#include "game/units/unit_array.h"
#include "game/units/customer_tuning.h"
#include "game/units/unit_customer.h"
#include "generated/texts/t_basic.h"
#include "generated/texts/t_custin.h"
#include "generated/texts/t_help2.h"
#include "interface/customers/customer_panel.h"
#include "interface/panel_scroll_bar.h"

namespace {

// Draws the panel one pass at a time, starting from disp. Pass 1 first refreshes the list, because
// the rows, the guest count and the Back and Next buttons all depend on it; disp then routes to
// the list page, or to the header and one sub-page. The pages branch on the pass number, and pass
// 1 also registers help areas and settles the state of several buttons before they are drawn. The
// selected customer can be null at any time, so the pages look it up themselves and cope without
// one. Geometry that varies with the display height comes from the fields that set_layout fills.
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kPriceStyle = 1, kDollarStyle = 2, kPlainStyle = 3;

// Pictures are looked up by name in customer_panel_res. The options carry either a far corner, as
// for the frame's middle piece, or a first source row, as for the cut gauges.
void put(i32 x, i32 y, const char* name, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, &customer_panel_res, options);
}

// A null string draws nothing, so callers can pass a lookup's result straight on. White text uses
// the default draw modes and any other colour uses kTint, so the choice of colour also chooses the
// mode.
void text(Font2D& font, i32 x, i32 y, const char* s, u32 colour = kWhite, i32 limit = -1) {
    if (!s) return;
    font.put_text(x, y, s, colour, limit, 0, colour == kWhite ? DrawModes{} : kTint, {});
}

void paragraph(i32 x1, i32 y1, i32 x2, i32 y2, const char* s, u32 colour) {
    if (!s || !*s) return;
    font_verdana_10.put_paragraph(x1, y1, x2, y2, s, colour, {.modes = colour == kWhite ? DrawModes{} : kTint});
}

// The shown name of an ordered item: its company recipe's or its drink's.
const char* item_name(const DishEntry& d) {
    // The item id means a beverage or a company recipe depending on the entry's kind, so the kind
    // must be tested before the lookup. An id that no longer resolves gives null, which paragraph
    // skips.
    if (d.is_beverage()) {
        const BeverageInfo* b = beverage_res.get(d.item);
        return b ? b->name : nullptr;
    }
    const Recipe* r = recipe_array.get(d.item);
    return r ? r->name : nullptr;
}

// The course icon of a cuisine type, "coldbev" and "hotbev" for drinks.
const char* course_icon(i32 kind) {
    // Any other kind gives null, and callers test for that before drawing. They rely on it by
    // passing 0 when there is no current firm to classify a recipe for.
    switch (kind) {
    case 1: return "break";
    case 2: return "app";
    case 3: return "soup";
    case 4: return "main";
    case 5: return "dessert";
    case DishEntry::kColdBeverage: return "coldbev";
    case DishEntry::kHotBeverage: return "hotbev";
    default: return nullptr;
    }
}

// Why the offer button is disabled, by the offer state.
const char* offer_refusal(i32 state) {
    switch (state) {
    case CustomerInfoPanel::OFFER_NO_CHEF: return t_help2_offerfd_4();
    case CustomerInfoPanel::OFFER_NO_RECIPE: return t_help2_offerfd_3();
    case CustomerInfoPanel::OFFER_ALREADY: return t_help2_offerfd_2();
    default: return t_help2_offerfd_5();
    }
}

}  // namespace

// The three scroll bars receive this as their draw callback in init. The bar consists of pictures
// only, so the other passes do nothing.
bool CustomerInfoPanel::draw_slider(Slider2D* slider, i32 pass) {
    if (pass == 1) draw_panel_scroll_bar(*slider, &customer_panel_res);
    return true;
}

void CustomerInfoPanel::draw_stars(i32 x, i32 y, i32 step, float stars, bool kind_satisfaction) {
    // With 3.6 stars, whole is 3 and the remaining 0.6 adds a half star in the fourth place.
    // Clamping keeps a rating above 5 within five places, and a negative one draws nothing because
    // its remainder is below 0.5.
    const i32 whole = std::clamp(i32(stars), 0, 5);
    const bool half = stars - float(whole) >= 0.5f && whole < 5;
    for (i32 i = 0; i < whole; ++i) put(x + step * i, y, kind_satisfaction ? "SATISW" : "STARW");
    if (half) put(x + step * whole, y, kind_satisfaction ? "SATISH" : "STARH");
}

void CustomerInfoPanel::draw_wait(i32 x, i32 y, float time_ordered) {
    // The minutes lose their fraction before wait_icons turns them into one to five icons, so even
    // an order placed this moment shows one.
    const i32 n = wait_icons(i32(game_clock.minutes_since(time_ordered)));
    for (i32 i = 0; i < n; ++i) put(x + 10 * i, y, "waiting");
}

void CustomerInfoPanel::put_item_picture(bool beverage, i16 item, i32 x1, i32 y1, i32 x2, i32 y2) {
    const ImageOptions fit = {.right = i16(x2), .bottom = i16(y2)};
    if (beverage) {
        const BeverageInfo* b = beverage_res.get(item);
        // A beverage id leads directly to its picture code. The texture pointer is tested because
        // process releases the preview textures some time after the panel closes, and
        // load_pictures brings them back on opening.
        if (b && pic_beverages) canvas.put_bitmap(i16(x1), i16(y1), b->code, &beverage_preview_res, fit);
        return;
    }
    const Recipe* r = recipe_array.get(item);
    // A dish takes one step more than a drink: the company's recipe names a definition, and the
    // definition holds the picture code. If either lookup fails, the box stays empty.
    const RecipeInfo* info = r ? recipe_res.get_recipe(r->definition) : nullptr;
    if (info && pic_recipes) canvas.put_bitmap(i16(x1), i16(y1), info->code, &recipe_preview_res, fit);
}

const char* CustomerInfoPanel::meal_period_text(float minute) {
    const CustomerTuning& t = customer_tuning();
    // The latest period is tested first, so the first match is the period the minute falls in. The
    // order of the tests matters: with bf_begin first, every later minute would count as that
    // period. A minute before bf_begin gives null and no text.
    if (minute >= t.di_begin) return t_custin_custin_12();
    if (minute >= t.at_begin) return t_custin_custin_11();
    if (minute >= t.lu_begin) return t_custin_custin_10();
    if (minute >= t.bf_begin) return t_custin_custin_9();
    return nullptr;
}

i32 CustomerInfoPanel::shown_expectation(UnitCustomer& c) {
    // Only a zero expectation of a special customer is replaced. An ordinary customer's zero is
    // shown as zero, and a special customer with a value of its own keeps it.
    const i32 e = c.get_quality_expectation();
    if (e != 0 || !c.is_special_customer()) return e;
    // A guest an event script brought without one expects by who it is.
    switch (c.get_story_character()) {
    case STORY_ELSTAN: return 100;
    case STORY_PELLO: return 80;
    default: return 60;
    }
}

bool CustomerInfoPanel::offer_pending(const UnitCustomer& c) {
    // An offer is pending only until the guest has a first dish or leaves the starting phase. The
    // dish must also be on the current firm's menu, so taking it off the menu ends the pending
    // state here.
    if (!c.repeat_dish || c.dish_count > 0 || c.phase != PHASE_STARTING) return false;
    Firm* firm = city_view.current_firm();
    const FoodMenu* menu = firm ? firm->get_food_menu() : nullptr;
    return menu && menu->find_dish(c.repeat_dish) > 0;
}

void CustomerInfoPanel::disp(i32 pass) {
    if (!open || blocked()) return;
    // The list must be fresh before anything is drawn: the rows index into entries, and the header
    // compares list_count to decide whether Back and Next appear.
    if (pass == 1) build_list();
    if (pass == 1) disp_frame();
    close_button.disp(pass);
    // Set on every pass before the button is drawn, so it follows the page whichever path changed
    // it.
    list_button.enabled = u8(page == CUSTOMER_PAGE);
    list_button.disp(pass);
    if (pass == 4) text(font_verdana10_bold_outline, 24, 36, t_custin_custin_25());
    if (page == LIST_PAGE) {
        disp_list(pass);
        return;
    }
    disp_header(pass);
    if (sub_page == PROFILE) disp_profile(pass);
    if (sub_page == ORDER) disp_order(pass);
    if (sub_page == COMPLAINTS) disp_complaints(pass);
}

void CustomerInfoPanel::disp_frame() {
    put(8, 32, "panelTp");
    // The middle piece spans the gap between the fixed top and the bottom piece. At a display
    // height of 600 the bottom piece starts at 520, so this one ends at 519.
    put(8, 104, "panelCt", {.right = 239, .bottom = i16(bottom_piece_top - 1)});
    put(8, bottom_piece_top, "panelBt");
}

// ---- the list page ------------------------------------------------------------------------------------------

void CustomerInfoPanel::draw_gauges(UnitCustomer& c, i32 y) {
    const Gauges g = gauges_of(c);
    const i32 x = kRowX;
    auto bar = [&](i32 offset, float fill, const char* picture) {
        // The cut is the number of rows taken off the top of a ten-row picture. For a fill of 0.7
        // it is 3, so drawing starts three pixels lower and three rows into the source, and the
        // bar shrinks towards its foot. Both offsets must use the same k, or the picture would
        // slide instead of being cut.
        const i32 k = bar_cut(fill);
        if (k >= 10) return;
        put(x + offset, y + 3 + k, picture, {.src_y1 = k});
    };
    bar(120, g.satisfaction, "SBAR_P");
    if (g.late)
        bar(136, 0.0f, "SBAR_M");
    else
        bar(136, g.waiting, "SBAR_P");
    bar(152, g.price, "SBAR_P");
    bar(168, g.complaints, "SBAR_P");
}

void CustomerInfoPanel::disp_list(i32 pass) {
    if (pass == 1) {
        help_system.set_help(134, 52, 149, 70, "SatIcon");
        help_system.set_help(149, 52, 165, 70, "TimeIcon");
        help_system.set_help(165, 52, 181, 70, "BillIcon");
        help_system.set_help(179, 52, 196, 70, "ComIcon");
        canvas.put_box(131, 48, 180, i16(bottom_piece_top + 9), "LINES", &customer_panel_res, kWhite, {}, 0.0f);
        put(134, 52, "ICONS");
    }
    list_slider.disp(pass);
    // The first row's zero-based offset into the list. Entries are counted from one, so with an
    // offset of 4 the top row shows entry 5, stored at entries[4].
    const i32 first = first_row();
    for (i32 k = 0; k < kMaxListRows; ++k) {
        Button2D& b = row_buttons[k];
        const i32 i = first + k + 1;  // the entry shown
        const bool shown = k < list_rows && i <= list_count;
        // Rows past the end of the list, or past what this display height holds, are hidden and
        // disabled on every pass, so a shrinking list leaves no stale row behind.
        b.enabled = b.visible = u8(shown);
        if (!shown) continue;
        const i32 y = kListTop + kRowHeight * k;
        if (pass == 1) {
            // The stripe follows the entry's number and not the row's place, so each customer
            // keeps its shade while the list scrolls.
            const char* face = i % 2 ? "LISTDARK" : "LISTLIGH";
            // set_face is called only when the stripe changes, not on every drawn frame.
            if (std::strcmp(b.faces[0].name, face) != 0) b.set_face(0, face, 0);
            // The pressed face marks the selected customer, so returning from its page shows where
            // it stands in the list.
            b.down = u8(entries[i - 1] == selected_customer);
        }
        b.disp(pass);
        // The unit is looked up from its id on each pass, since the list holds no pointers. If it
        // is gone or not a customer, the row button is still drawn, but without gauges or a name.
        Unit* u = unit_array.get(entries[i - 1]);
        UnitCustomer* c = u ? u->as_customer() : nullptr;
        if (!c) continue;
        if (pass == 1) draw_gauges(*c, y);
        if (pass == 4) text(font_verdana_10_bold, 25, y + 3, c->get_name(), kBlack, 120);
    }
    if (pass == 4) {
        char count[16];
        std::snprintf(count, sizeof count, "%d", i32(list_count));
        text(font_verdana_10_bold, 137, bottom_piece_top + 10, count);
        text(font_verdana_10_bold, 34, bottom_piece_top + 10, t_custin_custin_24());
    }
}

// ---- the customer page's header -----------------------------------------------------------------------------

void CustomerInfoPanel::disp_header(i32 pass) {
    // This may be null, for instance once process finds nobody to replace a departed guest. The
    // tabs and buttons are drawn regardless; only the name needs the customer.
    UnitCustomer* c = selected();
    profile_tab.disp(pass);
    order_tab.disp(pass);
    complaints_tab.disp(pass);
    if (pass == 1) {
        put(24, 80, "NAMEBAR");
        put(24, 104, "CUSTDISP");
        put(24, 176, "WHITLINE");
        help_system.set_help(24, 104, 96, 160, following ? "CustFlwN" : "CustFlw");
        // The offer button's state is worked out once, in pass 1, and the later passes draw with
        // what was set here. The refusal text is set only while the button is disabled.
        const i32 state = offer_state();
        offer_button.visible = u8(game_record.stage_opened(unit_constants.offescid));
        offer_button.enabled = u8(state == 1);
        if (state != 1) offer_button.set_disabled_help_text(t_help2_offerfd_1(), offer_refusal(state));
    }
    offer_button.disp(pass);
    // Back and Next disappear when there is nobody else to step to.
    const bool many = list_count >= 2;
    prev_button.enabled = prev_button.visible = next_button.enabled = next_button.visible = u8(many);
    prev_button.disp(pass);
    next_button.disp(pass);
    if (pass == 4 && c) font_verdana_10_bold.center_text(42, 80, 182, 96, c->get_name(), kWhite, 0, {}, {});
}

i32 CustomerInfoPanel::offer_state() const {
    UnitCustomer* c = selected();
    if (!c) return OFFER_NONE;
    // The order of the tests decides which reason the player reads, so an accepted offer wins over
    // a missing recipe or chef. The dish counts as offered only while its company recipe still
    // exists.
    if (c->repeat_dish && recipe_array.get(c->repeat_dish)) return OFFER_ALREADY;
    Firm* firm = city_view.current_firm();
    if (!firm) return OFFER_NONE;
    const RecipeInfo* favourite = recipe_res.get_recipe(c->get_favourite_recipe());
    // The favourite must belong to the firm's cuisine class. Otherwise the general refusal is
    // shown, even if the company owns the recipe.
    if (!favourite || !favourite->find_cuisine_class(firm->cuisine_class)) return OFFER_NONE;
    if (!recipe_array.find_recipe(c->get_favourite_recipe())) return OFFER_NO_RECIPE;
    // One chef among the firm's units is enough, and the scan stops at the first it meets.
    for (i32 n = firm->unit_count(); n >= 1; --n)
        if (const Unit* u = unit_array.get(firm->get_unit_id(n)); u && u->unit_type == UNIT_CHEF) return OFFER_OK;
    return OFFER_NO_CHEF;
}

// ---- the profile --------------------------------------------------------------------------------------------

namespace {

// A served dish order's stars: its rating, or the recipe's own stars by the
// order's chef while it has none; `value` gets the rating it stands for.
float order_stars(const FoodOrder& o, float* value) {
    u8 half = 0;
    // A negative food_rating means the order has not been rated. Ratings from 0 up are converted
    // directly, so a rating of 0 is real and does not fall through to the recipe.
    if (o.food_rating >= 0) {
        *value = float(o.food_rating);
        return Game::rating_to_stars(float(o.food_rating), &half);
    }
    const Recipe* r = recipe_array.get(o.recipe_id);
    if (!r) return *value = 0.0f;
    const RecipeInfo* info = r->get_definition();
    *value = ((info ? float(info->base_rating) : 0.0f) + r->ingredient_score(o.chef)) / 2.0f;
    return r->get_star_rating(o.chef, false, false, &half);
}

}  // namespace

void CustomerInfoPanel::disp_profile(i32 pass) {
    UnitCustomer* c = selected();
    const FoodOrder* order = c ? c->get_current_food_order() : nullptr;
    // Handled before the null test on the customer, because the line over the budget belongs to
    // the page itself and is drawn even when nobody is selected.
    if (pass == 2) {
        // The ordered dish's line under its name and price, and the line over the budget.
        if (order && order->state <= ORDER_SERVED) canvas.draw_line(64, 278, 198, 278, kWhite, kWhite);
        canvas.draw_line(24, 334, 192, 334, kWhite, kWhite);
        return;
    }
    if (!c) return;
    // A pending offer counts like an ordered favourite, so the note at the foot of the profile
    // appears as soon as the offer is made.
    const bool favourite = c->ordered_favourite_recipe() || offer_pending(*c);
    const RecipeInfo* fav = recipe_res.get_recipe(c->get_favourite_recipe());
    Firm* firm = city_view.current_firm();
    if (pass == 1) {
        if (favourite && fav)
            if (const char* icon = course_icon(firm ? fav->cuisine_type_for_class(firm->cuisine_class) : 0))
                put(24, 393, icon);
        // The same test guards the line under the dish in pass 2. The two must stay alike, or the
        // line and the box would appear without each other.
        if (order && order->state <= ORDER_SERVED) {
            put(24, 238, "orBox");
            put(64, 267, "dSignS");
            if (!order->is_beverage_order()) {
                help_system.set_help(24, 238, 64, 278, "CuFood");
                if (const char* icon = course_icon(order->course)) put(22, 228, icon);
                put_item_picture(false, order->recipe_id, 21, 243, 67, 275);
            } else if (const BeverageInfo* b = beverage_res.get(order->beverage_id)) {
                if (const char* icon = course_icon(b->cuisine_type)) put(22, 228, icon);
                put_item_picture(true, order->beverage_id, 21, 243, 67, 275);
            }
            // Until it is served, the order shows its waiting time; after that the same spot shows
            // the dish's stars. A served drink shows neither.
            if (order->state < ORDER_SERVED) {
                draw_wait(144, 263, order->time_ordered);
            } else if (!order->is_beverage_order()) {
                float value = 0;
                draw_stars(114, 263, 6, order_stars(*order, &value), false);
            }
        }
        const i32 budget = budget_icons(c->get_spending_level());
        for (i32 i = 0; i < budget; ++i) put(130 + 12 * i, 338, "BUDGETW");
        // The icons are coarse, so the exact figure goes into the help text over them. The
        // expectation, satisfaction and food rating rows do the same.
        help_system.set_custom_help(130, 338, 178, 348, "", misc.format_float(c->get_budget(), kDollarStyle));
        const i32 expectation = shown_expectation(*c);
        u8 half = 0;
        draw_stars(130, 353, 12, Game::rating_to_stars(float(expectation), &half), false);
        help_system.set_custom_help(130, 353, 178, 363, "", misc.format_number(expectation, kPlainStyle));
        const float s = c->satisfaction();
        help_system.set_custom_help(130, 383, 178, 393, "", misc.format_float(s, kPriceStyle));
        draw_stars(130, 383, 12, Game::rating_to_stars(s, &half), true);
        // The food rating: the served dishes' stars and ratings, averaged.
        float stars = 0, values = 0;
        i32 counted = 0;
        // Orders are numbered from one while the dishes array starts at zero, hence n and n - 1.
        // The bound keeps the index inside the array whatever dish_count says.
        for (i32 n = 1; n <= std::min<i32>(c->dish_count, UnitCustomer::kMaxDishes); ++n) {
            const FoodOrder* o = c->dishes[n - 1].is_beverage() ? nullptr : c->get_dish_food_order(n);
            // Drinks, dishes still on their way or earlier, and cancelled orders are left out, so
            // they neither raise nor lower the average.
            if (!o || o->state <= ORDER_ON_ITS_WAY || o->state == ORDER_CANCELLED) continue;
            float value = 0;
            stars += order_stars(*o, &value);
            values += value;
            ++counted;
        }
        // Stars and ratings are averaged separately: dishes with 4 and 3 stars show three and a
        // half. With nothing counted, no stars are drawn and the help shows 0, which also avoids
        // dividing by zero.
        if (counted) draw_stars(130, 368, 12, stars / float(counted), false);
        const i32 mean = counted ? i32(values / float(counted)) : 0;
        help_system.set_custom_help(130, 368, 178, 378, "", misc.format_number(mean, kPlainStyle));
        // The other members of the party (the first is the customer), women first.
        u8 genders[VisitorGroup::kMaxMembers + 1] = {};
        const i32 party = c->get_party_genders(genders);
        i32 x = 143;
        // Two sweeps over the party, with x carried from one to the next, so the men continue the
        // row where the women end. The sweeps start at index 1 because index 0 is the customer.
        for (const bool men : {false, true})
            for (i32 i = 1; i < party; ++i)
                if ((genders[i] == GENDER_MALE) == men) {
                    put(x, 295, men ? "MALE" : "FEMALE");
                    x += 8;
                }
        return;
    }
    if (pass != 4) return;
    text(font_verdana_10_bold, 24, 66, t_custin_custin_23(), kBlack);
    const struct {
        const char* label;
        i32 y;
    } kLabels[] = {{t_custin_custin_1(), 280}, {t_custin_custin_4(), 295}, {t_custin_custin_6(), 315},
                   {t_custin_custin_2(), 338}, {t_custin_custin_3(), 353}, {t_custin_custin_22(), 368},
                   {t_custin_custin_5(), 383}};
    for (const auto& l : kLabels) text(font_verdana_10, 24, l.y, l.label);
    if (favourite) text(font_verdana_10, 52, 400, t_custin_custin_26(), kBlack);
    text(font_verdana_10_bold, 143, 280, t_basic_custin_1(i32(game_clock.minutes_since(c->arrival_stamp))));
    u8 genders[VisitorGroup::kMaxMembers + 1] = {};
    // A guest who came alone gets a 0 in the place where pass 1 would have drawn the companions'
    // figures.
    if (c->get_party_genders(genders) <= 1) text(font_verdana_10_bold, 143, 295, "0");
    // A label and its value 4 pixels after it, in bold.
    auto labelled = [](i32 y, const char* label, const char* value) {
        text(font_verdana_10, 24, y, label);
        // The label starts at x 24, so its width plus 28 leaves the gap: a label 60 pixels wide
        // puts the value at 88. Measuring keeps the value clear of the label whatever its
        // translated length.
        const i32 x = font_verdana_10.text_width(label, -1, 0, 0, 1.0f) + 28;
        text(font_verdana_10_bold, x, y, value, kWhite, 192);
    };
    if (Firm* own = c->get_firm(); own && own->get_name()[0]) labelled(195, t_custin_custin_8(), shown_firm_name(*own));
    labelled(209, t_custin_custin_13(), meal_period_text(c->arrival_stamp));
    if (c->dish_count > 0) text(font_verdana_10_bold, 143, 315, misc.format_float(bill_amount(*c), kDollarStyle));
    // No order and an unserved order share one text, and a served one gets its own by kind. States
    // past served draw no text here, just as pass 1 draws no box for them.
    if (!order || order->state < ORDER_SERVED) {
        text(font_verdana_10, 24, 223, t_custin_custin_14());
    } else if (order->state == ORDER_SERVED) {
        text(font_verdana_10, 24, 223, order->is_beverage_order() ? t_custin_custin_16() : t_custin_custin_15());
        const Recipe* r = order->is_beverage_order() ? nullptr : recipe_array.get(order->recipe_id);
        const BeverageInfo* b = order->is_beverage_order() ? beverage_res.get(order->beverage_id) : nullptr;
        paragraph(68, 240, 198, 268, r ? r->name : b ? b->name : nullptr, kBlack);
        text(font_verdana_10, 80, 266, misc.format_float(order->price, kPriceStyle), kBlack);
    }
}

// ---- the order ----------------------------------------------------------------------------------------------

// A dish offered and not yet ordered: its row, and the favourite right under it.
void CustomerInfoPanel::disp_offered_dish(UnitCustomer& c, i32 pass) {
    // No DishEntry exists yet for the offer, so name, picture and price come from repeat_dish and
    // repeat_price. The positions repeat those of the first row in disp_order, so the row stays
    // put once the dish is ordered.
    const bool set_meal = took_set_meal(c);
    const Recipe* r = recipe_array.get(c.repeat_dish);
    const RecipeInfo* fav = recipe_res.get_recipe(c.get_favourite_recipe());
    if (pass == 1) {
        put(24, 194, "orBox");
        help_system.set_help(24, 194, 64, 234, "CuFood");
        if (!set_meal) put(64, 223, "dSignS");
        Firm* firm = city_view.current_firm();
        const RecipeInfo* info = r ? r->get_definition() : nullptr;
        if (const char* icon = course_icon(info && firm ? info->cuisine_type_for_class(firm->cuisine_class) : 0))
            put(22, 184, icon);
        put_item_picture(false, c.repeat_dish, 21, 199, 67, 231);
        put(124, 241, "satisW");
    } else if (pass == 2) {
        canvas.draw_line(64, 234, 198, 234, kWhite, kWhite);
    } else if (pass == 4) {
        paragraph(68, 196, 198, 224, r ? r->name : nullptr, kBlack);
        if (!set_meal) text(font_verdana_10, 80, 222, misc.format_float(c.repeat_price, kPriceStyle), kBlack);
        text(font_verdana_10, 24, 241, t_custin_custin_7());
        paragraph(24, 256, 198, 286, fav ? fav->name : nullptr, kBlack);
    }
}

void CustomerInfoPanel::disp_order(i32 pass) {
    UnitCustomer* c = selected();
    // The range is refreshed before the slider is drawn or its value read, since the guest can
    // order more while the page is open.
    update_order_range();
    // The slider belongs to the five-row layout alone; detect_customer_page makes the same test
    // before passing it input.
    if (order_rows == 5) order_slider.disp(pass);
    if (!c) return;
    if (offer_pending(*c)) {
        disp_offered_dish(*c, pass);
        return;
    }
    const bool set_meal = took_set_meal(*c);
    const i32 first = order_slider.value;
    if (pass == 4) {
        text(font_verdana_10_bold, 24, 182, set_meal ? t_custin_custin_17() : t_custin_custin_18(), kBlack);
        if (set_meal) text(font_verdana_10_bold, 99, 182, misc.format_float(c->bill_amount, kPriceStyle), kBlack);
    }
    if (pass == 1 && set_meal) put(84, 184, "dSignS");
    const i32 count = std::min<i32>(c->dish_count, UnitCustomer::kMaxDishes);
    for (i32 i = first; i < count && i - first < order_rows; ++i) {
        const DishEntry& d = c->dishes[i];
        const i32 dy = kOrderRowHeight * (i - first);
        if (pass == 1) {
            put(24, 194 + dy, "orBox");
            if (!d.is_beverage()) help_system.set_help(24, 194 + dy, 64, 234 + dy, "CuFood");
            if (!set_meal) put(64, 223 + dy, "dSignS");
            if (const char* icon = course_icon(d.kind)) put(22, 184 + dy, icon);
            put_item_picture(d.is_beverage(), d.item, 21, 199 + dy, 67, 231 + dy);
            const FoodOrder* o = c->get_dish_food_order(i + 1);
            if (o && o->state < ORDER_SERVED) {
                draw_wait(144, 219 + dy, o->time_ordered);
            } else if (d.is_beverage()) {
                continue;
            } else if (o ? o->state != ORDER_CANCELLED
                         : d.status != DishEntry::DROPPED &&
                               (d.status == DishEntry::EATEN || c->phase == PHASE_LEAVING)) {
                // A dish with an order shows stars once served, unless it was cancelled. Without
                // an order the entry's own status decides: eaten dishes count, and so do those of
                // a leaving guest, but never dropped ones.
                draw_stars(114, 219 + dy, 6, dish_stars(d), false);
            }
        } else if (pass == 2) {
            canvas.draw_line(64, i16(234 + dy), 198, i16(234 + dy), kWhite, kWhite);
        } else if (pass == 4) {
            paragraph(68, 196 + dy, 198, 224 + dy, item_name(d), kBlack);
            if (!set_meal) text(font_verdana_10, 80, 222 + dy, misc.format_float(d.price, kPriceStyle), kBlack);
        }
    }
    // The favourite row comes last.
    const i32 k = count - first;
    if (k < 0 || k >= order_rows) return;
    const i32 dy = kOrderRowHeight * k;
    const RecipeInfo* fav = recipe_res.get_recipe(c->get_favourite_recipe());
    if (pass == 1 && c->ordered_favourite_recipe()) put(124, 194 + dy, "satisW");
    if (pass == 4) {
        text(font_verdana_10, 24, 194 + dy, t_custin_custin_7());
        paragraph(24, 209 + dy, 198, 239 + dy, fav ? fav->name : nullptr, kBlack);
    }
}

float CustomerInfoPanel::dish_stars(const DishEntry& d) {
    u8 half = 0;
    // A negative score means the dish has none, and the recipe's stars stand in. No order is at
    // hand here, so 0 is passed where order_stars passes the order's chef.
    if (d.score >= 0) return Game::rating_to_stars(float(d.score), &half);
    const Recipe* r = recipe_array.get(d.item);
    return r ? r->get_star_rating(0, false, false, &half) : 0.0f;
}

// ---- the complaints -----------------------------------------------------------------------------------------

void CustomerInfoPanel::disp_complaints(i32 pass) {
    UnitCustomer* c = selected();
    complaint_slider.disp(pass);
    const i32 n = c ? c->opinions.count : 0;
    if (pass == 4) {
        const char* header = n > 0 ? t_custin_custin_21(n) : t_custin_custin_20();
        text(font_verdana_10_bold, 24, 182, header, kBlack);
    }
    if (!c) return;
    const i32 first = complaint_slider.value;
    // Opinions are numbered from one: scrolled down by 2, the loop starts at opinion 3, whose dy
    // is 0.
    for (i32 i = first + 1; i <= n && i - first <= complaint_rows; ++i) {
        const i32 dy = kComplaintRowHeight * (i - first - 1);
        const Opinion* o = c->get_opinion(i);
        if (pass == 1) {
            canvas.put_box(24, i16(200 + dy), 192, i16(256 + dy), i % 2 ? "COMBOXD" : "COMBOXL", &customer_panel_res,
                           kWhite, {}, 0.0f);
            const OpinionCondition* cond = o ? o->get_condition() : nullptr;
            const i32 icons = cond ? complaint_icons(cond->seriousness) : 0;
            // The icons run leftwards from x 176, so the row stays aligned to the right however
            // many there are.
            for (i32 j = 0; j < icons; ++j) put(176 - 12 * j, 240 + dy, "complain");
        } else if (pass == 4 && o && o->get_condition()) {
            paragraph(29, 202 + dy, 189, 253 + dy, o->get_text(), kWhite);
        }
    }
}
