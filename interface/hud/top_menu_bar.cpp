/*
 * Lays out, draws and operates the bar along the top of the screen, with its figures, arrows and
 * two drop-down lists. init places everything from segment_x, the left edges of the five pieces.
 * draw first calls refresh_lists, which brings the row buttons, current_city and current_position
 * in line with the cities and the view, and draw_lists then places the rows and enables those that
 * may be clicked. handle_input relies on these enabled flags, and changes the view through
 * show_restaurant and go_to_city.
 */
#include "interface/hud/top_menu_bar.h"

#include <cstdio>
#include <iterator>
#include <new>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "engine/ui2d/kept_lines.h"
#include "game/business/firm.h"
#include "game/business/firm_sites.h"
#include "game/business/firm_constants.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "interface/business/close_firm_panel.h"
#include "interface/customers/customer_panel.h"
#include "interface/customers/offer_dish_panel.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/hud_panels.h"
#include "interface/hud/mini_map.h"
#include "interface/panel_scroll_bar.h"
#include "interface/reports/report_panel.h"
#include "interface/interior/item_detail_panel.h"
#include "interface/menus/beverage_panel.h"
#include "interface/menus/recipe_menu.h"
#include "interface/menus/supplier_panel.h"
#include "interface/panel_layout.h"
#include "interface/panel_text.h"
#include "interface/staff/chef_assignment_panel.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr u32 kWhite = 0xFFFFFFFFu;
constexpr u32 kLossRed = 0xFFE00000u;
constexpr i32 kNumberStyle = 1;  // "," every three digits, a loss in parentheses
constexpr i32 kTextTop = 5;
constexpr i32 kBusyCursor = 8;
// Text drawn in its colour rather than the glyphs' own white.
constexpr DrawModes kTint = {2, 0, 0};

// The five pieces of the bar with their widths in the picture set; the last
// runs to the bar's end.
constexpr const char* kPieceNames[TopMenuBar::kPieces] = {"TBLEFT", "TBLEFT1", "seatOccu", "TBCENTER", "TBRIGHT"};
// The last piece has no width here because no other piece follows it; layout and draw_bar_pieces
// stop adding before it.
constexpr i32 kPieceWidths[TopMenuBar::kPieces - 1] = {140, 126, 105, 402};

// Text boxes of the figures, from their piece's left edge.
constexpr i32 kCashFrom = 52, kCashTo = 131;
constexpr i32 kProfitFrom = 38, kProfitTo = 117;
constexpr i32 kCityFrom = 17, kCityTo = 134;
constexpr i32 kOccupancyFrom = 38, kOccupancyTo = 97;
constexpr i32 kPercentStyle = 3;  // the number followed by "%"
constexpr float kPercent = 100.0f;
constexpr i32 kProfitHitFrom = 33, kProfitHitTo = 123;
constexpr i32 kCityRowX = 16, kCityListWidth = 124;

// The handle of one of this file's picture names, so that the bar finds each
// picture in its set once rather than comparing names on every frame. The
// names are this file's constants: their addresses tell them apart.
BmpHandle& handle_for(const char* name) {
    // Static storage starts as zeroes, so the first null name marks the end of the slots in use.
    // The key is the name alone, not the picture set, so a name has to be used with one set only.
    static struct {
        const char* name;
        BmpHandle handle;
    } slots[32];
    for (auto& slot : slots) {
        if (slot.name == name) return slot.handle;
        if (!slot.name) {
            slot.name = name;
            return slot.handle;
        }
    }
    // More names than slots: found by name each time.
    static BmpHandle spare;
    // Cleared on each use, since the handle may have been filled for a different name the time
    // before.
    spare = {};
    return spare;
}

void put(i32 x, i32 y, const char* name, BmpRes* set, i32 right = -1, i32 bottom = -1) {
    canvas.put_bitmap(i16(x), i16(y), handle_for(name), name, set, {.right = i16(right), .bottom = i16(bottom)});
}

i32 left_of(const Button2D& b) { return b.draw_rect[0]; }
i32 right_of(const Button2D& b) { return b.draw_rect[2]; }

// The x range between two arrows, inside their edges while enabled.
void between(const Button2D& left, const Button2D& right, i32* x1, i32* x2) {
    *x1 = left.enabled ? right_of(left) + 1 : left_of(left);
    *x2 = right.enabled ? left_of(right) - 1 : right_of(right);
}

// City ids run from 1 to the array's count, but an id in that range may have no city.
bool city_exists(i32 id) { return city_array.get_city(id) != nullptr; }

// The drop-down lists the firms of the company with id 1, the player's.
constexpr i16 kPlayerCompany = 1;
constexpr i32 kRestaurantRowX = 32, kRestaurantListWidth = 306;
// The restaurant drop-down's scroll bar, right of its rows down to the seventh.
constexpr i32 kSliderX = 344, kSliderWidth = 10, kSliderBottom = 164;
constexpr i32 kMarkX = 35, kStarsX = 293;
constexpr i32 kStarStep = 6;
constexpr i32 kMaxStars = 5;
// The cuisine pictures by cuisine class 1..6.
constexpr const char* kCuisinePictures[] = {"usa", "french", "italian", "german", "coffee", "dessert"};

// Positions count from 1. Null when the city is missing, so callers test the result before using
// the firm.
Firm* city_firm(i32 city, i32 position) {
    const City* c = city_array.get_city(city);
    return c ? c->get_firm(position) : nullptr;
}

// Null counts as not the player's, so the result can be added straight into a count.
bool is_players(const Firm* f) { return f && f->group_id == kPlayerCompany; }

// The position of a firm in its city's firm list; 0 when not there.
i32 position_of(const Firm& firm) {
    // Finds the firm by address, the reverse of city_firm. The result is what current_position and
    // the list entries hold.
    const City* c = city_array.get_city(firm.city);
    if (!c) return 0;
    for (i32 n = 1; n <= c->list_count(City::FIRMS); ++n)
        if (c->get_firm(n) == &firm) return n;
    return 0;
}

// The camera looks at a restaurant rather than over the city.
bool looking_at_restaurant() { return city_view.mode >= 1 && city_view.mode <= 9; }

}  // namespace

// Shares the width beyond the natural one equally over the four gaps. With 40 pixels to spare the
// stretch is 10 and the pieces start at 0, 150, 286, 401 and 813. A screen narrower than the
// natural width gives a negative stretch and the pieces overlap.
float TopMenuBar::layout(i32 width, i16 segment_x_out[kPieces]) {
    const float s = float(width - kNaturalWidth) / float(kPieces - 1);
    float x = 0.0f;
    for (i32 i = 0; i < kPieces; ++i) {
        // Only the stored edge is cut to whole pixels; x keeps its fraction, so the rounding does
        // not add up along the bar.
        segment_x_out[i] = i16(x);
        if (i < kPieces - 1) x += float(kPieceWidths[i]) + s;
    }
    return s;
}

float TopMenuBar::last_month_profit() {
    const GroupBase* company = group_array.player();
    return company ? company->get_profit(FinancePeriod::LAST_MONTH) : 0.0f;
}

namespace {

// Cuts the fraction off, so the kept text in draw changes only when the whole number does.
i32 shown_cash() {
    const GroupBase* company = group_array.player();
    return company ? i32(company->get_cash()) : 0;
}

}  // namespace

const char* TopMenuBar::cash_text() { return misc.format_number(shown_cash(), kNumberStyle); }

// Starts with deinit, so it can be run again, as a new screen width requires: the positions below
// are worked out from the current display mode.
void TopMenuBar::init() {
    deinit();
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    pictures = &top_bar_res;
    // The offsets 354 and 260 are taken from the corner of the centred 400 by 305 pop-up that
    // draw_satisfaction_popup draws; the two have to agree.
    ok_button.create(i16((w - 400) / 2 + 354), i16((h - 305) / 2 + 260), pictures, "OKU", "okD", "OKH", nullptr, {});
    bar_x1 = 0;
    bar_x2 = i16(w - 1);
    bar_y1 = 0;
    bar_y2 = kHeight - 1;
    // Has to come before the buttons, whose positions are offsets from segment_x.
    stretch = layout(w, segment_x);
    back_rest_button.create(i16(segment_x[3] + 18), 3, pictures, "LEFT_U", "LEFT_D", "LEFT_O", nullptr, {});
    next_rest_button.create(i16(segment_x[3] + 336), 3, pictures, "RIGHT_U", "RIGHT_D", "RIGHT_O", nullptr, {});
    leave_button.create(i16(segment_x[3] + 357), 1, pictures, "EXTER_U", "EXTER_D", "EXTER_O", "EXTER_DI", {});
    last_city_button.create(i16(segment_x[4] + 2), 3, pictures, "LEFT_U", "LEFT_D", "LEFT_O", nullptr, {});
    next_city_button.create(i16(segment_x[4] + 138), 3, pictures, "RIGHT_U", "RIGHT_D", "RIGHT_O", nullptr, {});
    map_button.create(i16(segment_x[4] + 159), 1, pictures, "MAPU", "MAPD", "MAPO", "MAPDI", {});
    back_rest_button.set_help_bitmap("BackRest");
    next_rest_button.set_help_bitmap("NextRest");
    leave_button.set_help_bitmap("Leave");
    leave_button.set_disabled_help_bitmap("LeaveDis");
    last_city_button.set_help_bitmap("LastCity");
    next_city_button.set_help_bitmap("NextCity");
    map_button.set_help_bitmap("BMap");
    visible_rows = 7;
    list_slider.create(i16(segment_x[3] + kSliderX), kHeight, i16(segment_x[3] + kSliderX + kSliderWidth - 1),
                       kSliderBottom, 2, draw_slider, 0, 1, 1);
    list_slider.set_range(0, 1, 0);
    if (!topbar_texture) topbar_texture = texture_manager.load("topbar", kTextureKind, false, false);
    current_city = 1;
    // The lists are only marked as not built; the next draw fills them through refresh_lists.
    city_list_open = city_list_built = restaurant_list_open = restaurant_list_built = 0;
    popup_open = 0;
    shown = 1;
}

// Can run before init or twice in a row, since the texture and both button arrays are tested for
// null and reset after their release.
void TopMenuBar::deinit() {
    if (topbar_texture) texture_manager.release(topbar_texture);
    topbar_texture = nullptr;
    for (Button2D* b : {&last_city_button, &next_city_button, &back_rest_button, &next_rest_button, &leave_button,
                        &map_button, &ok_button})
        b->deinit();
    list_slider.deinit();
    free_city_buttons();
    free_restaurant_entries();
    shown = 0;
}

// The entries sit in raw memory from mem and their buttons were made with placement new, so the
// destructors have to be called by hand before the memory goes back.
void TopMenuBar::free_restaurant_entries() {
    if (!restaurant_entries) return;
    for (i32 k = 0; k < restaurant_entry_count; ++k) restaurant_entries[k].button.~Button2D();
    MEM_DEL(restaurant_entries);
    restaurant_entries = nullptr;
    restaurant_entry_count = 0;
}

// Counts the player's restaurants, allocates exactly that many entries, then fills them in a
// second walk. Both walks use the same test and order; if they differed, k could run past the
// array.
void TopMenuBar::rebuild_restaurant_entries() {
    free_restaurant_entries();
    i32 count = 0;
    for (i32 c = 1; c <= city_array.count(); ++c)
        if (const City* city = city_array.get_city(c))
            for (i32 n = 1; n <= city->list_count(City::FIRMS); ++n) count += is_players(city->get_firm(n));
    if (count > 0) {
        restaurant_entries =
            static_cast<RestaurantEntry*>(mem.alloc_zero(count * i32(sizeof(RestaurantEntry)), "Interfac\\TopBar", 0));
        i32 k = 0;
        for (i32 c = 1; c <= city_array.count(); ++c) {
            const City* city = city_array.get_city(c);
            for (i32 n = 1; city && n <= city->list_count(City::FIRMS); ++n) {
                if (!is_players(city->get_firm(n))) continue;
                RestaurantEntry& e = restaurant_entries[k];
                // The memory is only zeroed, so the button has to be constructed before create is
                // called on it.
                new (&e.button) Button2D();
                // A starting position only: draw_lists moves the row according to the scroll
                // position and the restaurant it leaves out.
                e.button.create(i16(segment_x[3] + kRestaurantRowX), i16(kHeight + kRowHeight * k), pictures, "b_dark",
                                "b_down", "b_over", nullptr, {});
                // City and position are kept rather than a pointer, so the firm is looked up
                // afresh through city_firm when the row is drawn or clicked.
                e.city = i16(c);
                e.position = i16(n);
                ++k;
            }
        }
    }
    restaurant_entry_count = i16(count);
    current_position = 0;
    restaurant_list_built = 1;
}

// As with the restaurant entries, the buttons were made in raw memory and are destroyed one by one
// first.
void TopMenuBar::free_city_buttons() {
    if (!city_buttons) return;
    for (i32 j = 0; j < city_button_count; ++j) city_buttons[j].~Button2D();
    MEM_DEL(city_buttons);
    city_buttons = nullptr;
    city_button_count = 0;
}

// Called by draw in each pass, so the arrays are rebuilt only when a count has changed or a list
// was marked as not built. The current city and position are read from the view again each time.
void TopMenuBar::refresh_lists() {
    // A changed number of cities makes both lists stale, since the restaurant rows refer to city
    // ids.
    if (city_button_count != city_array.count()) city_list_built = restaurant_list_built = 0;
    current_city = city_view.city_index;
    if (!city_list_built) {
        free_city_buttons();
        const i32 n = city_array.count();
        if (n > 0) {
            // One button for each id, so button j belongs to city j + 1 throughout.
            city_buttons = static_cast<Button2D*>(mem.alloc_zero(n * i32(sizeof(Button2D)), "Interfac\\TopBar", 0));
            for (i32 j = 0; j < n; ++j) {
                new (&city_buttons[j]) Button2D();
                city_buttons[j].create(i16(segment_x[4] + kCityRowX), i16(kHeight + kRowHeight * j), pictures, "c_dark",
                                       "c_down", "c_over", nullptr, {});
            }
        }
        city_button_count = i16(n);
        current_city = city_view.city_index;
        city_list_built = 1;
    }
    // The player's restaurants over every city: their rows are rebuilt when
    // their count changes.
    i32 count = 0;
    for (i32 c = 1; c <= city_array.count(); ++c)
        if (const City* city = city_array.get_city(c))
            for (i32 n = 1; n <= city->list_count(City::FIRMS); ++n) count += is_players(city->get_firm(n));
    if (count != restaurant_entry_count) restaurant_list_built = 0;
    if (!restaurant_list_built) rebuild_restaurant_entries();
    if (const Firm* f = city_view.current_firm()) current_position = i16(position_of(*f));
    // Position 0 stands for no restaurant. No entry has it, so the list then shows all rows, and a
    // step forward starts at the first firm of the current city.
    if (!looking_at_restaurant()) current_position = 0;
}

// A fixed count from 0 to 5 replaces the stars worked out from the rating; other values leave them
// alone.
float TopMenuBar::shown_stars(const Firm& firm, u8* half) {
    float stars = Game::rating_to_stars(float(firm.overall_rating), half);
    // The tuning table's fixed star count, read once per table rather than
    // looked up by name every frame.
    const i32 fixed = firm_optional_keys().fixed_stars;
    if (fixed >= 0 && fixed <= kMaxStars) stars = float(fixed);
    return stars;
}

// Whole stars stand 6 pixels apart and a half follows the last: three and a half drawn from x lie
// at x, x + 6 and x + 12, with the half at x + 18.
void TopMenuBar::draw_stars(const Firm& firm, i32 x, i32 y) {
    u8 half = 0;
    const float stars = shown_stars(firm, &half);
    for (i32 i = 0; i < i32(stars); ++i) put(x + kStarStep * i, y, "STAR_W", pictures);
    if (half) put(x + kStarStep * i32(stars), y, "STAR_H", pictures);
}

// A cuisine class outside 1..6 has no picture and draws nothing.
void TopMenuBar::draw_restaurant_marks(const Firm& firm, i32 y) {
    if (firm.cuisine_class >= 1 && firm.cuisine_class <= i32(std::size(kCuisinePictures)))
        put(segment_x[3] + kMarkX, y, kCuisinePictures[firm.cuisine_class - 1], pictures);
}

void TopMenuBar::draw_bar() {
    BarKey key;
    // Clears the padding along with the fields, so that keys with equal fields are also equal byte
    // for byte.
    std::memset(&key, 0, sizeof key);
    picture_source(&key.source, pictures);
    std::memcpy(key.segment_x, segment_x, sizeof key.segment_x);
    key.stretch = stretch;
    // The key holds what the pieces depend on: the picture source, the edges and the stretch.
    // Anything else that comes to affect draw_bar_pieces has to be added to it, or an outdated bar
    // would be put again.
    kept_bar.put(key, [&] { draw_bar_pieces(); });
}

// Repeats the sum made in layout, so the gap fillers meet the pieces. With a stretch of 10 the
// first filler covers 140 to 149 and the next piece starts at 150.
void TopMenuBar::draw_bar_pieces() {
    float x = 0.0f;
    for (i32 i = 0; i < kPieces; ++i) {
        put(segment_x[i], 0, kPieceNames[i], pictures);
        if (i == kPieces - 1) break;
        x += float(kPieceWidths[i]);
        const i32 right = i32(x + stretch) - 1;
        // A stretch below one pixel can leave no room between two pieces, and a negative one
        // leaves none; the filler is then left out.
        if (right >= i32(x)) put(i32(x), 0, "SPACER", pictures, right, kHeight - 1);
        x += stretch;
    }
}

// Pass 1 draws the pictures and sets the help areas, pass 4 draws the text. The lists are
// refreshed first because the arrows, the marks and the city name depend on them.
void TopMenuBar::draw(i32 pass) {
    if (!shown) return;
    refresh_lists();
    if (pass == 1) {
        help_system.set_help(segment_x[0] + 47, 0, segment_x[0] + 137, kHeight - 1, "Revenue");
        help_system.set_help(segment_x[1] + kProfitHitFrom, 0, segment_x[1] + kProfitHitTo, kHeight - 1, "Profit");
        help_system.set_help(segment_x[2] + 33, 0, segment_x[2] + 102, kHeight - 1, "SeatOccu");
        if (city_button_count > 1)
            help_system.set_help(left_of(last_city_button), 0, right_of(next_city_button), kHeight - 1, "CitySel");
        draw_bar();
        const Firm* shown_firm = city_view.current_firm();
        if (shown_firm) {
            // The cuisine's mark and the stars stand while the cuisine and
            // the stars shown do: put again as they were drawn.
            struct MarksKey {
                PictureSource source;
                i32 x, cuisine, stars, half;
            };
            static KeptStretch<MarksKey> kept_marks;
            MarksKey key;
            std::memset(&key, 0, sizeof key);
            picture_source(&key.source, pictures);
            key.x = segment_x[3];
            key.cuisine = shown_firm->cuisine_class;
            u8 half = 0;
            // The whole stars and the half are separate parts of the key, so going from 3 to 3.5
            // draws the marks again.
            key.stars = i32(shown_stars(*shown_firm, &half));
            key.half = half;
            kept_marks.put(key, [&] {
                draw_restaurant_marks(*shown_firm, 1);
                draw_stars(*shown_firm, segment_x[3] + kStarsX, 5);
            });
        }
        const City* here = city_view.current_city();
        const bool firms_here = here && here->list_count(City::FIRMS) > 0;
        // The buttons are drawn as one kept stretch.
        PictureSource source;
        std::memset(&source, 0, sizeof source);
        picture_source(&source, pictures);
        button_row.begin(source);
        // These flags do more than choose the picture: between widens the name's press area over a
        // disabled arrow, and handle_input ignores the arrow.
        back_rest_button.enabled = next_rest_button.enabled = u8(firms_here);
        if (firms_here) {
            button_row.show(back_rest_button);
            button_row.show(next_rest_button);
        }
        leave_button.enabled = u8(shown_firm != nullptr);
        button_row.show(leave_button);
        // With a single city there is nowhere to step to, so the arrows are neither enabled nor
        // drawn.
        last_city_button.enabled = next_city_button.enabled = u8(city_button_count > 1);
        if (city_button_count > 1) {
            button_row.show(last_city_button);
            button_row.show(next_city_button);
        }
        // Keeps the button looking pressed for as long as the map is open.
        map_button.down = mini_map.open;
        button_row.show(map_button);
        button_row.finish();
    } else if (pass == 4) {
        Font2D& font = font_verdana_10_bold;
        const i32 bottom = kTextTop + font.font_height;
        // The figures change now and then; their texts are kept in between,
        // and the lines drawn from them are put again while they all stand.
        static KeptText<1> cash_shown, profit_shown, occupancy_shown;
        static KeptLines figure_lines;
        figure_lines.begin();
        const char* cash_figure =
            cash_shown.get({shown_cash()}, [](char* out, size_t size) { std::snprintf(out, size, "%s", cash_text()); });
        figure_lines.centre(font, segment_x[0] + kCashFrom, kTextTop, segment_x[0] + kCashTo, bottom, cash_figure,
                            kWhite);
        // The cast cuts towards zero, so a loss smaller than 1 is shown as a white 0 rather than
        // in red.
        const i32 profit = i32(last_month_profit());
        const char* profit_figure = profit_shown.get({profit}, [&](char* out, size_t size) {
            std::snprintf(out, size, "%s", misc.format_number(profit, kNumberStyle));
        });
        // Only a loss needs the tint: the glyphs' white modulated by white is
        // the glyphs' own colour to the bit (the vertices' 255 is 1.0), and
        // untinted the line shares the material of the bar's other white
        // lines, so that they all go to the device as one draw.
        const bool loss = profit < 0;
        figure_lines.centre(font, segment_x[1] + kProfitFrom, kTextTop, segment_x[1] + kProfitTo, bottom, profit_figure,
                            loss ? kLossRed : kWhite, loss ? kTint : DrawModes{});
        if (const Firm* f = city_view.current_firm()) {
            // The fraction is cut off: an occupancy of 0.756 is shown as 75%. Without a restaurant
            // on show the figure is left blank.
            const i32 occupancy = i32(f->get_seat_occupancy() * kPercent);
            const char* occupancy_figure = occupancy_shown.get({occupancy}, [&](char* out, size_t size) {
                std::snprintf(out, size, "%s", misc.format_number(occupancy, kPercentStyle));
            });
            figure_lines.centre(font, segment_x[2] + kOccupancyFrom, kTextTop, segment_x[2] + kOccupancyTo, bottom,
                                occupancy_figure, kWhite);
        }
        figure_lines.finish();
        // Opens the block of lines for the names. draw_satisfaction adds its own line to the
        // block, so finish comes only after that call.
        name_lines.begin();
        if (const Firm* f = city_view.current_firm())
            if (f->get_name()[0])
                name_lines.centre(font, segment_x[3] + kNameFrom, kTextTop, segment_x[3] + kNameTo, bottom,
                                  shown_firm_name(*f), kWhite);
        if (const City* city = city_array.get_city(current_city))
            if (const CityRecord* record = city->record())
                name_lines.centre(font, segment_x[4] + kCityFrom, kTextTop, segment_x[4] + kCityTo, bottom,
                                  record->title, kWhite);
    }
    draw_satisfaction(pass);
    if (pass == 4) name_lines.finish();
}

// The sides stand just outside the rows, at x - 4 and x + width, and stretch with the number of
// rows; the corners and the bottom edge follow the last row.
void TopMenuBar::draw_list_frame(i32 x, i32 y, i32 width, i32 rows) {
    const i32 bottom = y + kRowHeight * rows;
    put(x - 4, y, "ft", pictures);
    put(x + width, y, "ft", pictures);
    put(x - 4, y + 4, "fd", pictures, -1, bottom - 5);
    put(x + width, y + 4, "fd", pictures, -1, bottom - 5);
    put(x - 4, bottom - 5, "flc", pictures);
    put(x + width - 4, bottom - 5, "frc", pictures);
    put(x + 4, bottom - 1, "fb", pictures, x + width - 3);
}

// Handed to the slider as a plain function without a bar of its own, so it takes the pictures from
// the global top_menu_bar.
bool TopMenuBar::draw_slider(Slider2D* slider, i32 pass) {
    if (pass == 1) draw_panel_scroll_bar(*slider, top_menu_bar.pictures);
    return true;
}

// Decides what can be clicked as well as what is seen: a row left out or scrolled away is disabled
// here, and handle_input goes by that flag.
void TopMenuBar::draw_lists(i32 pass) {
    if (!shown) return;
    if (restaurant_list_built && restaurant_list_open) {
        const Firm* shown_firm = city_view.current_firm();
        const i32 x = segment_x[3] + kRestaurantRowX;
        i32 row = 0;
        Font2D& font = font_verdana_10_bold;
        for (i32 k = 0; k < restaurant_entry_count; ++k) {
            RestaurantEntry& e = restaurant_entries[k];
            // The restaurant on show is not offered again. It is skipped before row is counted, so
            // the rows below it close up.
            if (shown_firm && e.city == current_city && e.position == current_position) {
                e.button.enabled = 0;
                continue;
            }
            // Scrolling shifts the rows up by whole rows: with a slider value of 2, the third row
            // listed stands directly below the bar and the first two fall above it. row goes up
            // for hidden rows as well, since the total decides whether the scroll bar is needed.
            const i32 y = kHeight + kRowHeight * (row++ - list_slider.value);
            e.button.move(i16(x), i16(y), -1, -1, 0);
            e.button.enabled = u8(y >= kHeight && y <= kRowHeight * visible_rows + 4);
            if (!e.button.enabled) continue;
            const Firm* f = city_firm(e.city, e.position);
            if (pass == 1) {
                e.button.disp(1);
                if (f) {
                    draw_restaurant_marks(*f, y);
                    draw_stars(*f, segment_x[3] + kStarsX, y + 3);
                }
            } else if (pass == 4 && f && f->get_name()[0]) {
                font.center_text(segment_x[3] + kNameFrom, y, segment_x[3] + kNameTo, y + kRowHeight,
                                 shown_firm_name(*f), kWhite, 0, {}, {});
            }
        }
        // More rows than fit: the scroll bar reaches the others.
        const bool scrolls = row > visible_rows;
        list_slider.enabled = u8(scrolls);
        if (scrolls) {
            // Ten rows with seven visible give 4, one for each possible first row from 0 to 3.
            list_slider.set_max(row - visible_rows + 1);
            list_slider.disp(pass);
        }
        if (pass == 1) draw_list_frame(x, kHeight, kRestaurantListWidth, scrolls ? visible_rows : row);
    }
    if (!city_list_built || !city_list_open) return;
    const i32 x = segment_x[4] + kCityRowX;
    i32 row = 0;
    Font2D& font = font_verdana_10_bold;
    for (i32 j = 0; j < city_button_count; ++j) {
        Button2D& b = city_buttons[j];
        // The current city is left out, which is also why the frame below is drawn for one row
        // fewer than there are buttons.
        if (j + 1 == current_city) {
            b.enabled = 0;
            continue;
        }
        const i32 y = kHeight + kRowHeight * row++;
        b.move(i16(x), i16(y), -1, -1, 0);
        b.enabled = 1;
        if (pass == 1) b.disp(1);
        const City* city = city_array.get_city(j + 1);
        if (pass == 4 && city && city->record())
            font.center_text(x + 1, y, segment_x[4] + kCityTo, y + kRowHeight, city->record()->title, kWhite, 0, {},
                             {});
    }
    if (pass == 1) draw_list_frame(x, kHeight, kCityListWidth, city_button_count - 1);
}

bool TopMenuBar::can_switch_restaurant() const {
    // The chef assignment, beverage, supplier, close-firm and favourite-dish
    // panels work on the shown restaurant: they hold the switch while shown.
    return !chef_assignment_panel.visible && !beverage_panel.visible && !supplier_panel.visible &&
           !close_firm_panel.visible && !offer_favor_food_panel.visible;
}

bool TopMenuBar::previous_restaurant() { return step_restaurant(false); }

bool TopMenuBar::next_restaurant() { return step_restaurant(true); }

// Looks for the next firm not run by the computer, moving through the positions of a city and then
// on to the neighbouring city. From position 2 of 2 in city 1, a step forward starts at position
// 3, finds nothing there and tries city 2 from position 1. If that has none, the second search
// starts again at city 1. Returns false when a panel holds the switch or no firm is found.
bool TopMenuBar::step_restaurant(bool forward) {
    if (!can_switch_restaurant()) return false;
    const i32 cities = city_array.count();
    auto firm_count = [](i32 c) {
        const City* city = city_array.get_city(c);
        // A missing city counts as empty, so the search passes over it.
        return city ? city->list_count(City::FIRMS) : 0;
    };
    auto run_by_player = [](i32 c, i32 n) {
        const Firm* f = city_firm(c, n);
        return f && !f->is_ai_owned();
    };
    i32 found_city = 0, found_position = 0;
    // From the current restaurant on through the cities, then once more
    // over every city from the far end (which may find the current one).
    auto search = [&](i32 from_city, i32 from_position) {
        for (i32 c = from_city; forward ? c <= cities : c >= 1; c += forward ? 1 : -1) {
            const i32 count = firm_count(c);
            // Only the starting city is entered at the given position; the others are entered at
            // their near end, which is the last firm when going back. A start below 1 or beyond
            // the count just skips that city.
            i32 n = c == from_city ? from_position : (forward ? 1 : count);
            for (; forward ? n <= count : n >= 1; n += forward ? 1 : -1)
                if (run_by_player(c, n)) {
                    found_city = c;
                    found_position = n;
                    return true;
                }
        }
        return false;
    };
    const bool found = search(current_city, forward ? current_position + 1 : current_position - 1) ||
                       search(forward ? 1 : cities, forward ? 1 : firm_count(cities));
    if (!found) {
        // Zero stands for none until the next refresh_lists reads the view again.
        current_city = current_position = 0;
        return false;
    }
    // Set here rather than left to the next draw, so a further step before then starts from the
    // new restaurant.
    current_city = i16(found_city);
    current_position = i16(found_position);
    show_restaurant(city_firm(found_city, found_position));
    return true;
}

void TopMenuBar::leave_restaurant() {
    city_view.close_panels(false, true, false);
    ControlBar::aim_at(city_view.current_firm());
}

// A null firm is ignored, which covers a list row whose firm can no longer be found.
void TopMenuBar::show_restaurant(Firm* firm) {
    if (!firm) return;
    city_view.show_firm_floor(firm->id, firm->get_main_floor_index());
    city_view.stop_follow(false);
    city_view.focus_on_occupier(firm, false, false);
    // These panels show things of the restaurant just left: the recipe menu is opened anew, the
    // customer panel goes back to its list, and the item detail closes.
    if (recipe_menu_interface.open_flag) recipe_menu_interface.open();
    if (customer_panel.open) customer_panel.show_list_page();
    if (item_detail_panel.visible) item_detail_panel.close();
}

// c is the current city and n the number of city ids. With four existing cities, 3 leads to 2, 2
// to 1, and 1 round to 4. When the search finds no city, c itself comes back, so the result can
// always go to go_to_city.
i32 TopMenuBar::previous_city(i32 c, i32 n) {
    auto down_from = [](i32 from, i32 to) {
        for (i32 k = from; k >= to; --k)
            if (city_exists(k)) return k;
        return 0;
    };
    i32 found = 0;
    if (c > 2)
        found = down_from(c - 1, 2);
    else if (c == 2)
        found = city_exists(1) ? 1 : down_from(n, 2);
    else
        found = down_from(n, 2);
    return found ? found : c;
}

// The counterpart going up: with four existing cities, 2 leads to 3, 3 to 4, and 4 round to 1.
i32 TopMenuBar::next_city(i32 c, i32 n) {
    auto up_from = [](i32 from, i32 to) {
        for (i32 k = from; k <= to; ++k)
            if (city_exists(k)) return k;
        return 0;
    };
    i32 found = 0;
    if (c < n - 1)
        found = up_from(c + 1, n - 1);
    else if (c == n - 1)
        found = city_exists(n) ? n : up_from(1, n - 1);
    else
        found = up_from(1, n - 1);
    return found ? found : c;
}

void TopMenuBar::close_lists() { city_list_open = restaurant_list_open = 0; }

// For callers that want the bar clear of everything that hangs below it, including the level-up
// pop-up.
void TopMenuBar::close_popups() {
    popup_open = 0;
    close_lists();
}

// The cursor shape is set before the city changes, so that it is the one in force while the change
// runs. The camera reset and the mini map come after it, because both work on the new city.
void TopMenuBar::go_to_city(i32 city) {
    city_view.close_panels(true, false, false);
    mouse_cursor.set_shape(kBusyCursor);
    city_view.change_city(i16(city));
    city_view.stop_follow(false);
    // The city opens from its default camera, as a game starting there
    // does: the spot the player looked at in the city left behind may lie
    // at this one's edge, its view over the end of the world.
    city_view.reset_camera(true);
    // Updated at once so that a further arrow press before the next draw counts from the new city.
    current_city = i16(city);
    restaurant_list_built = 0;
    mini_map.prepare();
}

// The numbered steps are tried in order and the first that uses the input returns true. False
// leaves the input to others, also where a press is refused because of a tutorial lesson or a
// panel that holds the switch.
bool TopMenuBar::handle_input() {
    if (!shown) return false;
    const i32 w = current_display_mode.width;
    // 1. The profit figure is inert during the first tutorial stages; otherwise it opens the
    // reports page on the restaurant on show (the company without one).
    if (input_device.single_press_in_area(segment_x[1] + kProfitHitFrom, 0, segment_x[1] + kProfitHitTo, kHeight - 1,
                                          0)) {
        if (game.tutorial_lesson == 1 || game.tutorial_lesson == 2) return false;
        // Read before the panels are closed, so the report opens on the restaurant that was on
        // show at the press.
        const Firm* shown = city_view.current_firm();
        city_view.close_panels(true, true, false);
        open_report_page(shown, true);
        return true;
    }
    // 2. The restaurant name opens its drop-down when the player has
    // restaurants to list (two while one of them is looked at), and closes
    // the city's.
    i32 x1 = 0, x2 = 0;
    // The press area reaches up to the arrows while they are enabled and covers their place while
    // they are not.
    between(back_rest_button, next_rest_button, &x1, &x2);
    bool name_pressed = input_device.single_press_in_area(x1, 0, x2, kHeight - 1, 0) != 0;
    if (name_pressed) {
        if (restaurant_list_open) {
            restaurant_list_open = 0;
        } else if (restaurant_entry_count >= (looking_at_restaurant() ? 2 : 1)) {
            restaurant_list_open = 1;
            // Makes the next draw rebuild the rows. Until then the list is neither drawn nor
            // clickable, as both check this flag.
            restaurant_list_built = 0;
            list_slider.set_value(0);
        }
        // Only one of the two lists is open at a time; the city name does the same to this one
        // below.
        city_list_open = 0;
    }
    if (!name_pressed) {
        // 3. A row of the open restaurant list shows that restaurant.
        if (restaurant_list_open && restaurant_list_built) {
            for (i32 k = 0; k < restaurant_entry_count; ++k) {
                RestaurantEntry& e = restaurant_entries[k];
                // The shown restaurant and the rows scrolled out of view are disabled by
                // draw_lists, so they are passed over here.
                if (!e.button.enabled || !panel_clicked(e.button)) continue;
                if (!can_switch_restaurant()) return false;
                restaurant_list_open = 0;
                show_restaurant(city_firm(e.city, e.position));
                mini_map.prepare();
                e.button.down = 0;
                return true;
            }
            // Asked only when the list is long enough to scroll, since draw_lists enables the
            // slider just for that case.
            if (list_slider.enabled && list_slider.detect()) return true;
            // Closes the list without returning, so the same input can still reach the steps that
            // follow.
            if (input_device.press_count(2)) restaurant_list_open = 0;
        }
        // 4. The restaurant arrows (held, they repeat) and Leave.
        if (back_rest_button.enabled && panel_clicked(back_rest_button, {.repeat = 1})) return previous_restaurant();
        if (next_rest_button.enabled && panel_clicked(next_rest_button, {.repeat = 1})) return next_restaurant();
        if (leave_button.enabled && panel_clicked(leave_button)) {
            leave_restaurant();
            // An open recipe menu is opened again with an empty filter after the restaurant is
            // left.
            if (recipe_menu_interface.open_flag) recipe_menu_interface.open_with_filter({});
            return true;
        }
    }
    // 5. The city name opens or closes the city drop-down.
    between(last_city_button, next_city_button, &x1, &x2);
    if (input_device.single_press_in_area(x1, 0, x2, kHeight - 1, 0)) {
        if (city_list_open)
            city_list_open = 0;
        else if (city_button_count > 1)
            city_list_open = 1;
        restaurant_list_open = 0;
        return true;
    }
    // A press on the restaurant name ends here, before the city rows, the arrows and the map
    // button are tried.
    if (name_pressed) return true;
    // 6. A row of the open city list changes the city.
    if (city_list_open && city_list_built) {
        for (i32 j = 0; j < city_button_count; ++j) {
            Button2D& b = city_buttons[j];
            if (!b.enabled || !panel_clicked(b)) continue;
            if (!can_switch_restaurant()) return false;
            go_to_city(j + 1);
            city_list_open = 0;
            // The city buttons are kept from one opening to the next, so a row left pressed would
            // still look pressed when the list opens again.
            b.down = 0;
            return true;
        }
        if (input_device.press_count(2)) city_list_open = 0;
    }
    // 7. The city arrows.
    const bool back = panel_clicked(last_city_button);
    // Both arrows share one path, and back tells which was clicked. The click counts as used even
    // with a single city, where nothing changes.
    if (back || panel_clicked(next_city_button)) {
        if (city_button_count > 1) {
            city_view.close_panels(true, true, false);
            const i32 target =
                back ? previous_city(current_city, city_button_count) : next_city(current_city, city_button_count);
            go_to_city(target);
        }
        return true;
    }
    // 8. The map button opens or closes the full map, leaving a restaurant view first.
    if (panel_clicked(map_button)) {
        // The lists are closed before the map is toggled, so neither stays open over it.
        close_lists();
        toggle_full_map();
        return true;
    }
    // 9. A double click anywhere on the bar is the bar's.
    return input_device.double_press_in_area(0, 0, w - 1, kHeight - 1, 0) != 0;
}

bool TopMenuBar::mouse_on_restaurant_list() const {
    return restaurant_list_open &&
           input_device.is_mouse_in_area(8, kHeight, 240, kHeight + kRowHeight * visible_rows) != 0;
}

// Gives the left edge of the cash figure on the screen, which moves with the layout and so is
// known only after init.
i32 TopMenuBar::revenue_x() const { return segment_x[0] + kCashFrom; }

i32 TopMenuBar::profit_x() const { return segment_x[1] + kProfitFrom; }
