/*
 * Draws and runs a framed panel for the firm selected in the city view, and carries out the sale
 * of that firm. open() picks the mode, process() advances the timers and sign flags and sets row
 * colours and arrow, disp() draws from that state, and detect() turns clicks on the menu into
 * actions. They share rect, which layout() recomputes from the current text and which row_box()
 * reads, so layout() has to run first. A start_time of 0 means that no sign sequence is running.
 * close() resets the flags but keeps the texture, which process() releases later while the panel
 * stays hidden.
 */
#include "interface/business/close_firm_panel.h"

#include <cstdio>

#include "engine/app/input_device.h"
#include "engine/audio/sound_man.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture_manager.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/franchise.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/state/messages.h"
#include "generated/texts/t_botbar.h"
#include "interface/build/build_rt_bd_panel.h"
#include "interface/build/build_rt_ip_panel.h"
#include "interface/build/build_rt_rr_panel.h"
#include "interface/panel_layout.h"

namespace {

constexpr i32 kTextureKind = 1;
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u, kGrey = 0xFF808080u;
constexpr DrawModes kTint = {2, 0, 0};
constexpr i16 kPlayerCompany = 1;
constexpr i32 kTemporaryShutDownCue = 13;
// Balance categories of the sale: the restaurants' value becomes cash.
constexpr i32 kCashBalance = 0, kPropertyBalance = 3;
// The text column starts 150 pixels in and the frame is 190 wider than the text, which leaves 40
// pixels on the right. A text of 100 pixels gives a frame of 290 with the text from 150 to 250.
constexpr i32 kFrameWidth = 190, kFrameHeight = 144, kTextLeft = 150, kArrowX = 122;
constexpr i32 kPopupSize = 200;

// Building picture prefixes by firm type.
constexpr const char* kPrefixes[16] = {"_STEA", "_HCRT", "_MUS",  "_SEA", "_ITAL", "_RGM", "_RRF", "_RAQ",
                                       "_RF1",  "_RCS",  "_RCS2", "_RCT", "_RDH",  "_RDM", "_RDF", "_RDC"};

void put(i32 x, i32 y, const char* name, BmpRes* set, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, set, options);
}

// Asked again on each call, so no firm pointer is kept from one frame to the next.
Firm* selected() { return city_view.current_firm(); }

// Null when there is no such entry or it does not pass as_group(), so callers test the result
// before booking on it.
GroupBase* player_company() {
    GroupBase* g = group_array.get(kPlayerCompany);
    return g && g->as_group() ? g : nullptr;
}

// The text that sets the panel's width in each mode.
const char* measuring_text(i8 mode, const Firm& firm) {
    switch (mode) {
    case CloseFirmPanel::GRAND_OPENING: return t_botbar_botbar_10(firm.get_name());
    case CloseFirmPanel::REOPENING: return t_botbar_botbar_9(firm.get_name());
    // The menu takes its width from the ROW_REBUILD text alone. A translation that makes another
    // row much longer has to fit in the 40 pixel margin.
    default: return t_botbar_botbar_3();
    }
}

}  // namespace

// Type 0 gives "_STEA_O", or "_STEA" when bare. A type outside 0 to 15 has no prefix, so the table
// is not read out of bounds.
void CloseFirmPanel::building_picture(char* out, size_t size, i32 firm_type, bool bare) {
    const char* prefix = firm_type >= 0 && firm_type < 16 ? kPrefixes[firm_type] : "";
    std::snprintf(out, size, "%s%s", prefix, bare ? "" : "_O");
}

// Scans the player's firm list for the id. A firm not in the list counts as the next one: with
// three firms listed, the answer is 4.
i32 CloseFirmPanel::ordinal_of(const Firm& firm) {
    const GroupBase* company = group_array.get(kPlayerCompany);
    const i32 count = company ? company->firm_count() : 0;
    for (i32 i = 1; i <= count; ++i)
        if (company->get_firm_id(i) == firm.id) return i;
    return count + 1;
}

// The numbers 10 to 19 share one selector: 12 - 2 is 10, so 12 gives 4, while 22 - 2 is 20, so 22
// gives 2.
i32 CloseFirmPanel::suffix_selector(i32 n) { return n - n % 10 == 10 ? 4 : n % 10; }

// process(), disp() and detect_menu() all ask this, so that the rows drawn, highlighted and
// clickable stay the same set.
bool CloseFirmPanel::can_sell(const Firm& firm) { return occupier_array.is_firm_removable(firm.id); }

bool CloseFirmPanel::init() {
    // Starting values for the base frame; layout() replaces the four edges as soon as a firm is on
    // show.
    left = 8;
    top = 32;
    right = 246;
    bottom = 190;
    width = 239;
    height = 159;
    arrow_x = 0;
    arrow_y = kRowTops[ROW_CLOSE];
    close_sign = open_sign = reopen_sign = choice_made = 0;
    pictures = &close_panel_res;
    panel_texture = nullptr;
    start_time = hide_time = 0;
    const PanelOrigin question = centred_origin(kPopupSize, kPopupSize);
    // The question is built once here and kept hidden. Later code just shows and hides it, and the
    // close() before open() drops any earlier one if init() runs again.
    sale_question.close();
    sale_question.open(i16(question.x), i16(question.y), kPopupSize, kPopupSize, 1, &font_verdana_12_bold, 1,
                       kSaleChars);
    sale_question.hide();
    return true;
}

bool CloseFirmPanel::deinit() {
    pictures = nullptr;
    sale_question.close();
    if (panel_texture) texture_manager.release(panel_texture);
    panel_texture = nullptr;
    return true;
}

void CloseFirmPanel::open(Mode new_mode) {
    // A panel reopened before the delayed release still holds its texture, so nothing is loaded
    // twice.
    if (!panel_texture) panel_texture = texture_manager.load("CLOSEIN", kTextureKind, false, false);
    mode = new_mode;
    city_view.close_panels(true, true, false);
    // The signs start their clock at once. The menu leaves start_time alone, and its clock starts
    // when the player chooses to close the restaurant.
    if (mode != CLOSE_MENU) start_time = misc.get_time_ms();
    visible = 1;
    drawn = 0;
}

void CloseFirmPanel::close() {
    // hide_time starts the countdown to the texture release in process().
    hide_time = blink_time = misc.get_time_ms();
    start_time = 0;
    close_sign = open_sign = reopen_sign = choice_made = 0;
    sale_question.hide();
    arrow_y = kRowTops[ROW_CLOSE];
    visible = drawn = 0;
}

void CloseFirmPanel::layout(const Firm& firm) {
    const i32 text = font_verdana_12_bold.text_width(measuring_text(mode, firm), -1, 0, 0, 1.0f);
    // Centred anew from the current text, because the width depends on the mode and on the firm's
    // name.
    const PanelOrigin o = centred_origin(text + kFrameWidth, kFrameHeight);
    rect[0] = o.x;
    rect[2] = rect[0] + text + kFrameWidth;
    rect[1] = o.y;
    rect[3] = rect[1] + kFrameHeight;
    left = i16(rect[0]);
    top = i16(rect[1]);
    right = i16(rect[2]);
    bottom = i16(rect[3]);
}

// Rows are 25 pixels apart and 20 high: row 2 runs from 68 to 88 below the frame's top and row 3
// starts at 93. The width is that of the row's own menu text.
void CloseFirmPanel::row_box(i32 row, i32 out[4]) const {
    static const char* (*const kTexts[ROW_COUNT])() = {t_botbar_botbar_1, t_botbar_botbar_2, t_botbar_botbar_3,
                                                       t_botbar_botbar_4};
    out[0] = rect[0] + kTextLeft;
    out[1] = rect[1] + kRowTops[row];
    out[2] = out[0] + font_verdana_12_bold.text_width(kTexts[row](), -1, 0, 0, 1.0f);
    out[3] = out[1] + kRowHeight;
}

void CloseFirmPanel::process() {
    const u32 now = misc.get_time_ms();
    if (!visible) {
        // The texture goes after ten seconds hidden. Clearing hide_time makes this happen once per
        // hiding.
        if (hide_time != 0 && now - hide_time > kReleaseAfterMs) {
            if (panel_texture) texture_manager.release(panel_texture);
            panel_texture = nullptr;
            hide_time = 0;
        }
        return;
    }
    // The panel always speaks of the restaurant on show: without one it goes.
    Firm* firm = selected();
    if (!firm) {
        close();
        return;
    }
    layout(*firm);
    const u32 since = now - start_time;
    if (mode == CLOSE_MENU) {
        const bool sellable = can_sell(*firm);
        for (i32 row = 0; row < ROW_COUNT; ++row) {
            // Once closing is chosen the rows turn grey and ignore the mouse until the panel goes
            // away.
            if (choice_made) {
                row_colours[row] = kGrey;
                continue;
            }
            const bool offered = sellable || (row != ROW_SELL && row != ROW_REBUILD);
            i32 box[4];
            row_box(row, box);
            const bool over = offered && input_device.is_mouse_in_area(box[0], box[1], box[2], box[3]);
            row_colours[row] = over ? kWhite : kBlack;
            // The arrow stays at the last row pointed at when the mouse leaves the rows.
            if (over) arrow_y = kRowTops[row];
        }
        // The arrow shifts between 0 and 5 pixels, changing after more than 400 ms.
        if (now - blink_time > kBlinkMs) {
            arrow_x = arrow_x ? 0 : 5;
            blink_time = now;
        }
        // Without this test an idle menu would measure its time from 0 and could close itself.
        if (start_time != 0) {
            if (since > kSignMs) close_sign = 1;
            if (since > kCloseMs) close();
        }
    } else if (start_time != 0) {
        if (since > kSignMs) (mode == GRAND_OPENING ? open_sign : reopen_sign) = 1;
        // The opening sign closes after 2.5 seconds and the reopening sign after 3.5, so they show
        // for about 1.5 and 2.5 seconds.
        if (since > (mode == GRAND_OPENING ? kCloseMs : kReopenMs)) close();
    }
}

bool CloseFirmPanel::disp(i32 pass) {
    Firm* firm = selected();
    if (!firm) return false;
    if (!panel_texture) panel_texture = texture_manager.load("CLOSEIN", kTextureKind, false, false);
    if (mode == CLOSE_MENU) {
        sale_question.disp(u8(pass));
        // While the sale question is up it takes the place of the panel, so neither frame nor rows
        // are drawn.
        if (sale_question.is_shown()) return true;
    }
    layout(*firm);
    const i32 x1 = rect[0], y1 = rect[1], x2 = rect[2], y2 = rect[3];
    const u32 since = misc.get_time_ms() - start_time;
    // Pass 1 draws the pictures and pass 4 the text; other passes draw nothing of the panel
    // itself.
    if (pass == 1) {
        put(x1, y1, "TL", pictures);
        put(x2 - 24, y1, "TR", pictures);
        put(x1, y2 - 31, "BL", pictures);
        put(x2 - 24, y2 - 31, "BR", pictures);
        // The edges stretch between the corners: the top ends at x2 - 25, one pixel before the
        // right corner begins at x2 - 24. The sides end at y2 - 32 in the same way, above the
        // bottom corners.
        put(x1 + 16, y1, "T", pictures, {.right = i16(x2 - 25)});
        put(x1 + 16, y2 - 31, "B", pictures, {.right = i16(x2 - 25)});
        put(x1, y1 + 16, "L", pictures, {.bottom = i16(y2 - 32)});
        put(x2 - 24, y1 + 16, "R", pictures, {.bottom = i16(y2 - 32)});
        put(x1 + 16, y1 + 16, "1PX", pictures, {.right = i16(x2 - 25), .bottom = i16(y2 - 32)});
        char picture[16];
        building_picture(picture, sizeof picture, firm->firm_type, mode == GRAND_OPENING);
        if (mode == CLOSE_MENU && !choice_made) put(x1 + kArrowX + arrow_x, y1 + arrow_y, "arrow", pictures);
        put(x1 + 16, y1 + 16, picture, pictures);
        if (mode == CLOSE_MENU) {
            // Closing lays the overlay on after the first second, together with the sign.
            // Reopening does the reverse: the overlay covers the first second and then gives way
            // to its sign.
            if (start_time != 0 && since > kSignMs) put(x1 + 16, y1 + 16, "overlay", pictures);
            if (close_sign) put(x1 + 16, y1 + 16, "close", pictures);
        } else if (mode == GRAND_OPENING) {
            if (open_sign) put(x1 + 16, y1 + 16, "open", pictures);
        } else {
            if (start_time != 0 && since <= kSignMs) put(x1 + 16, y1 + 16, "overlay", pictures);
            if (reopen_sign) put(x1 + 16, y1 + 16, "reopen", pictures);
        }
    }
    if (pass != 4) return true;
    Font2D& font = font_verdana_12_bold;
    if (mode == CLOSE_MENU) {
        static const char* (*const kTexts[ROW_COUNT])() = {t_botbar_botbar_1, t_botbar_botbar_2, t_botbar_botbar_3,
                                                           t_botbar_botbar_4};
        const bool sellable = can_sell(*firm);
        for (i32 row = 0; row < ROW_COUNT; ++row) {
            if (!sellable && (row == ROW_SELL || row == ROW_REBUILD)) continue;
            i32 box[4];
            row_box(row, box);
            font.center_text(box[0], box[1], box[2], box[3], kTexts[row](), row_colours[row], 0, kTint, {});
        }
    } else if (mode == GRAND_OPENING) {
        i32 box[4];
        // The two lines of the opening sign borrow the menu's second and third rows for their
        // height. The right edge is worked out here, since row_box() measures the menu text
        // instead.
        row_box(ROW_SELL, box);
        const char* name = t_botbar_botbar_10(firm->get_name());
        font.center_text(box[0], box[1], box[0] + font.text_width(name, -1, 0, 0, 1.0f), box[3], name, kBlack, 0, kTint,
                         {});
        const i32 n = ordinal_of(*firm);
        const char* place = t_botbar_botbar_11(i16(n), i16(suffix_selector(n)));
        row_box(ROW_REBUILD, box);
        font.center_text(box[0], box[1], box[0] + font.text_width(place, -1, 0, 0, 1.0f), box[3], place, kBlack, 0,
                         kTint, {});
    } else {
        const char* text = t_botbar_botbar_9(firm->get_name());
        font.center_text(x1 + kTextLeft, y1 - 2, x1 + kTextLeft + font.text_width(text, -1, 0, 0, 1.0f), y2 - 2, text,
                         kBlack, 0, kTint, {});
    }
    return true;
}

bool CloseFirmPanel::detect(u8 skip) {
    // The two signs take no input and leave by their timers.
    if (skip || mode != CLOSE_MENU) return false;
    return detect_menu();
}

bool CloseFirmPanel::detect_menu() {
    if (sale_question.is_shown()) {
        const i32 answer = sale_question.detect();
        if (answer == PopUpWin::OK) {
            sell();
        } else if (answer == PopUpWin::CANCEL) {
            sale_question.hide();
            // A fresh menu: no choice, the arrow on the first row.
            close();
            open(CLOSE_MENU);
        }
        // Reports the input as handled even without an answer, so a click cannot reach the rows
        // behind the question.
        return true;
    }
    Firm* firm = selected();
    if (!firm || choice_made) return false;
    layout(*firm);
    const bool sellable = can_sell(*firm);
    for (i32 row = 0; row < ROW_COUNT; ++row) {
        if (!sellable && (row == ROW_SELL || row == ROW_REBUILD)) continue;
        i32 box[4];
        row_box(row, box);
        if (!input_device.single_press_in_area(box[0], box[1], box[2], box[3], 0)) continue;
        switch (row) {
        case ROW_CLOSE:
            // The firm is switched to closed at once; the sign sequence that follows is display
            // only.
            firm->set_open_switch(FIRM_CLOSED_BY_PLAYER);
            start_time = misc.get_time_ms();
            choice_made = 1;
            sound_man.play_music_cue(kTemporaryShutDownCue);
            break;
        case ROW_SELL:
            // The price is shown in whole units, while sell() reads the unrounded price again when
            // the player agrees.
            sale_question.set_text(t_botbar_botbar_7(i32(firm->land_price())));
            sale_question.ok_button.down = sale_question.cancel_button.down = 0;
            sale_question.show();
            break;
        case ROW_REBUILD: rebuild(); break;
        default: close(); break;
        }
        return true;
    }
    return false;
}

void CloseFirmPanel::sell() {
    sale_question.hide();
    Firm* firm = selected();
    if (!firm) {
        close();
        return;
    }
    // Price and cost are taken while the building still stands. Everything that reads the firm,
    // including the message with its name, has to come before the demolition below.
    const float price = firm->land_price();
    // The building's cost is booked with the sale that goes through, once.
    const float cost =
        firm->construction_cost(firm->floor_count(), firm->footprint_width(), firm->footprint_height() - 1, 0);
    GroupBase* owner = group_array.get(firm->group_id);
    // Each booking is skipped if its group or franchise is not found, and the sale still goes
    // through.
    if (owner && owner->as_group()) owner->add_expense(FINANCE_WRITE_OFFS, cost, false);
    if (Franchise* franchise = franchise_array.get(firm->franchise_id))
        franchise->add_expense(FINANCE_WRITE_OFFS, cost, false);
    if (GroupBase* company = player_company())
        company->transfer_between_categories(kCashBalance, kPropertyBalance, price, false);
    city_view.change_city(city_view.city_index);
    city_view.stop_follow(false);
    const City* city = city_array.get_city(firm->city);
    const CityRecord* record = city ? city->record() : nullptr;
    const GroupBase* company = player_company();
    message_res.broadcast(MESSAGE_RESTAURANT_SOLD, company ? company->name : "", firm->get_name(),
                          record ? record->name : "");
    // A result of 0 means there is no plot to show, so the view keeps its place.
    const i32 plot = occupier_array.demolish_to_empty_space(firm->id);
    if (plot) city_view.focus_on_occupier(occupier_array.get_occupier(plot), true, false);
    close();
}

// Nothing is paid or demolished here: this hands the firm to the build panels and moves the view
// to it.
void CloseFirmPanel::rebuild() {
    Firm* firm = selected();
    const i16 firm_id = firm ? firm->id : 0;
    // Both panels get the same id, so the first and the naming step refer to one firm.
    building_resturant_independent_panel.rebuild_firm_id = firm_id;
    building_resturant_rename_panel.rebuild_firm_id = firm_id;
    close();
    city_view.close_panels(true, true, false);
    if (firm) {
        // The view changes to the firm's city before it focuses on the building there.
        city_view.change_city(firm->city);
        city_view.focus_on_occupier(firm, true, false);
        city_view.stop_follow(false);
    }
    building_resturant_independent_panel.rebuild = 1;
    building_resturant_independent_panel.show();
    building_resturant_building_detail_panel.selection_kind = BuildRtBdPanel::KIND_BUILDING;
    building_resturant_independent_panel.size_from_founding_site();
}
