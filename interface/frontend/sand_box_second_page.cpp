// Page 2 of the sandbox set-up: the company's name, colour and starting
// capital, the cities of the game and the restaurant theme, with the
// company-name drop-down list and the theme strip drawn over the view.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/app/help_system.h"
#include "engine/base/misc.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/font.h"
#include "game/res/city_res.h"
#include "game/res/game_play.h"
#include "game/res/firm_res.h"
#include "game/res/name_tables.h"
#include "interface/frontend/sand_box_parts.h"

using namespace sand_box_ui;

namespace {

// The name bar's rectangle serves three uses: a click in it opens the drop-down, the chosen name
// is centred in it, and with its bottom lowered to kNameListBottom it is the area where a press
// leaves the open list open.
constexpr i32 kNameBarX1 = 8, kNameBarY1 = 141, kNameBarX2 = 208, kNameBarY2 = 157;
constexpr i32 kNameListBottom = 329;
constexpr i32 kCityBoxX1 = 8, kCityBoxX2 = 208, kCityBoxTop = 331, kCityBoxPitch = 21, kCityBoxHeight = 20;
constexpr i32 kThemeRow = 40;
// Ten rows of 16 from y 162 put the last one at 306 to 321, inside kNameListBottom. The rows end
// at x 188, short of the bar's right edge at 208.
constexpr i32 kNameRowX1 = 12, kNameRowX2 = 188, kNameRowTop = 162, kNameRowPitch = 16;

// Indexed directly by firm type, so the order must match the type numbers. draw_theme_button adds
// "h" or "u" to make the picture's name: type 4 gives "ITAL_h" when chosen or under the cursor.
constexpr const char* kThemePrefixes[16] = {"STEA_", "HCRT_", "MUS_",  "SEA_", "ITAL_", "RGM_", "RRF_", "RAQ_",
                                            "RF1_",  "RCS_",  "RCS2_", "RCT_", "RDH_",  "RDM_", "RDF_", "RDC_"};

// The money keys of the sandbox, read the first time a capital button is
// used and kept for the rest of the run.
i32 sandbox_money(const char* key) { return std::atoi(game_play_text_or_fatal("SANDBOX", key)); }

// A draw callback receives only its button, so the row's value is found by searching the list,
// which counts from 1. A button that is not in the list gives 0.
i16 row_value_of(const DynArray& list, const Button2D* b) {
    for (i32 i = 1; i <= list.count; ++i) {
        const SandBoxRow* r = sand_box_panel.row(list, i);
        if (r->button == b) return r->value;
    }
    return 0;
}

}  // namespace

constexpr ButtonOptions kRepeats = {.release_mode = 1};

// clang-format off
const PanelButtonRow<SandBoxPanel> SandBoxPanel::kSecondPageButtons[6] = {
    // button                             up, down, under the cursor                     x    y    help        disabled  action                                             options
    {&SandBoxPanel::play_button,         {"s_righ_u", "s_righ_d", "s_righ_h", nullptr}, 182, -70, "SandPlay", nullptr, page_act<&SandBoxPanel::play>},
    {&SandBoxPanel::back_button,         {"s_left_u", "s_left_d", "s_left_h", nullptr}, 6,   -70, "SandBack", nullptr, page_act<&SandBoxPanel::to_first_page>},
    {&SandBoxPanel::capital_up_button,   {"bg_addu", "bg_addd", "bg_addo", nullptr},    153, 272, "SandINPr", nullptr, page_act<&SandBoxPanel::raise_capital>, kRepeats},
    {&SandBoxPanel::capital_down_button, {"bg_subu", "bg_subd", "bg_subo", nullptr},    135, 272, "SandDEPr", nullptr, page_act<&SandBoxPanel::lower_capital>, kRepeats},
    {&SandBoxPanel::next_name_button,    {"c_righ_u", "c_righ_d", "c_righ_h", nullptr}, 191, 140, "SandNCNa", nullptr, page_act<&SandBoxPanel::next_name>,     kRepeats},
    {&SandBoxPanel::prev_name_button,    {"c_left_u", "c_left_d", "c_left_h", nullptr}, 8,   140, "SandPCNa", nullptr, page_act<&SandBoxPanel::previous_name>, kRepeats},
};
// Matched to kSecondPageButtons by position, so a button added or moved there needs the same
// change here.
const SandBoxPanel::PageLabel SandBoxPanel::kSecondPageLabels[6] = {
    {12, LABEL_BEFORE}, {11, LABEL_AFTER}, {0, NO_LABEL}, {0, NO_LABEL}, {0, NO_LABEL}, {0, NO_LABEL},
};
// clang-format on

bool SandBoxPanel::play() {
    // A game needs a city: with none ticked (a cuisine whose city the
    // CITY table lacks ticks none) Play waits, as with a blank name.
    if (has_name(player_name) && has_name(company_name) && ticked_count() > 0) start_game();
    // The click counts as taken even when the form is incomplete and no game was started.
    return true;
}

bool SandBoxPanel::to_first_page() {
    go_to_page(1);
    return true;
}

bool SandBoxPanel::raise_capital() {
    static const i32 max_money = sandbox_money("MAXMONEY");
    // The step is cut at the limit, not refused, so a limit that is no multiple of the step can
    // still be reached: with a maximum of 505000, one click from 500000 gives 505000 and the next
    // changes nothing.
    capital = std::min(capital + kCapitalStep, max_money);
    return true;
}

bool SandBoxPanel::lower_capital() {
    static const i32 min_money = sandbox_money("MINMONEY");
    capital = std::max(capital - kCapitalStep, min_money);
    return true;
}

// Steps round the list: with 20 names, the one after 20 is 1. The scroll bar is set from
// name_index after the choice because its value is the first row the drop-down lists.
bool SandBoxPanel::next_name() {
    choose_name(name_index + 1 > name_buttons.count ? 1 : name_index + 1);
    name_scroll_bar.set_value(name_index);
    return true;
}

bool SandBoxPanel::previous_name() {
    choose_name(name_index - 1 < 1 ? name_buttons.count : name_index - 1);
    name_scroll_bar.set_value(name_index);
    return true;
}

// While the list is open it takes all input of page 2: every path returns true, so no click
// reaches the controls underneath. The scroll bar is asked first, then the presses that close the
// list without choosing, then the rows.
bool SandBoxPanel::detect_name_list() {
    if (name_scroll_bar.detect()) return true;
    // Button 1 closes the list wherever it is pressed, button 0 only outside the bar and list. A
    // press on the name bar itself therefore leaves the list open.
    if (input_device.press_count(1) ||
        (input_device.press_count(0) &&
         !input_device.press_count_in_area(kNameBarX1, kNameBarY1, kNameBarX2, kNameListBottom, 0))) {
        name_list_open = 0;
        return true;
    }
    // Only the rows on show are tested, for instance 4 to 13 when the bar stands at 4. Rows
    // scrolled away still have the rectangle of their last drawing and could overlap a visible
    // name.
    const i32 first = name_scroll_bar.value;
    for (i32 i = first; i <= name_buttons.count && i < first + kShownNames; ++i)
        if (panel_clicked(*row(name_buttons, i)->button)) {
            choose_name(i);
            name_list_open = 0;
            return true;
        }
    return true;
}

// Controls are asked in a fixed order and the first to take the input ends the call; false means
// nothing on the page wanted it. The open name list comes first because it lies over the other
// controls.
bool SandBoxPanel::detect_second_page() {
    if (name_list_open) return detect_name_list();
    // The two arrow buttons lie on the ends of the name bar, so a click on them is excluded here;
    // otherwise it would open the list instead of stepping the name.
    if (input_device.click_in_area(kNameBarX1, kNameBarY1, kNameBarX2, kNameBarY2, 0) &&
        !mouse_over(next_name_button) && !mouse_over(prev_name_button) && name_buttons.count > 0) {
        // An open list has already returned above, so this can only open it.
        name_list_open = u8(!name_list_open);
        return true;
    }
    if (detect_page_buttons(*this, kSecondPageButtons)) return true;
    // What is typed is copied to company_name as soon as the box reports input, since play()
    // checks that copy and not the box. A null text becomes an empty name.
    if (company_name_box.visible && company_name_box.detect(0)) {
        std::snprintf(company_name, sizeof company_name, "%s", company_name_box.text ? company_name_box.text : "");
        return true;
    }
    // Reached only when the box took nothing. The result is ignored so that the same click can
    // still act on a colour, city or theme below.
    drop_focus(company_name_box);
    for (i32 n = 0; n < kColours; ++n)
        if (panel_clicked(colour_buttons[n])) {
            set_only_down(colour_buttons, kColours, n);
            return true;
        }
    for (i32 i = 1; i <= city_buttons.count; ++i) {
        Button2D* b = row(city_buttons, i)->button;
        // The click itself toggles the box.
        if (!panel_clicked(*b)) continue;
        // At least one city stays chosen.
        if (ticked_count() == 0) b->down = 1;
        return true;
    }
    // With a single theme disp_themes draws no strip and places no buttons, so there is nothing to
    // click.
    if (theme_buttons.count > 1)
        for (i32 i = 1; i <= theme_buttons.count; ++i) {
            SandBoxRow* r = row(theme_buttons, i);
            if (!panel_clicked(*r->button)) continue;
            // Every button is set, the clicked one included, so clicking the chosen theme again
            // cannot leave the strip with none down.
            for (i32 k = 1; k <= theme_buttons.count; ++k) row(theme_buttons, k)->button->down = u8(k == i);
            // A click on the current theme leaves the name list as it is.
            if (r->value != theme) {
                theme = u8(r->value);
                build_name_list();
            }
            return true;
        }
    return false;
}

// Called once per drawing pass: pictures go out in pass 1 and texts in pass 4, so texts land on
// top. The widgets are handed each pass and sort out their own share.
void SandBoxPanel::disp_second_page(i32 pass) {
    if (pass == 1) {
        help_system.set_help(13, 118, 203, 133, "SandCNam");
        // The help area is taken from the arrows' drawn rectangles and stops 2 pixels inside their
        // outer edges.
        help_system.set_help(prev_name_button.draw_rect[0] + 2, 141, next_name_button.draw_rect[2] - 2, 157,
                             "SandSCNa");
        for (i32 y : {166, 241, 296}) put(0, y, "separat", pictures);
        put(8, 69, "titleT2", pictures);
        put(8, 141, "textbox", pictures);
        put(8, 116, "textbox", pictures);
        put(8, 270, "dollarSi", pictures);
        put(25, 271, "capitalB", pictures);
    } else if (pass == 4) {
        const i32 ys[] = {96, 176, 251, 311};
        for (i32 k = 0; k < 4; ++k) font_verdana_12_bold.put_text(8, ys[k], sandbox_text(7 + k), kWhite, -1, 0, {}, {});
        label_page_buttons(*this, kSecondPageButtons, kSecondPageLabels);
        if (const SandBoxRow* chosen = row(name_buttons, name_index))
            font_verdana_10_bold.center_text(kNameBarX1, kNameBarY1, kNameBarX2, kNameBarY2,
                                             firm_name_res.get(chosen->value)->name, kBlack, 0, kTint, {});
        // Right-aligned at x 122, so the amount grows to the left and stays clear of the minus
        // button at 135.
        font_verdana_10.put_text_right(122, 273, misc.format_number(capital, 1), kBlack, 0, kTint, {});
    }
    play_button.disp(pass);
    back_button.disp(pass);
    for (i32 i = 1; i <= city_buttons.count; ++i) {
        Button2D* b = row(city_buttons, i)->button;
        // The boxes are placed anew on each pass, before disp, because draw_city_box reads its
        // position from the draw rectangle. The third city stands at 331 + 21 x 2 = 373.
        const i32 y = kCityBoxTop + kCityBoxPitch * (i - 1);
        b->move(kCityBoxX1, i16(y), kCityBoxX2, i16(y + kCityBoxHeight), 0);
        b->set_hit_rect(kCityBoxX1, i16(y), kCityBoxX2, i16(y + kCityBoxHeight), 0);
        b->disp(pass);
    }
    for (Button2D& b : colour_buttons) b.disp(pass);
    capital_up_button.disp(pass);
    capital_down_button.disp(pass);
    // With one name or none there is nothing to step to. This line only clears the flags; it never
    // shows an arrow.
    if (name_buttons.count <= 1) next_name_button.visible = prev_name_button.visible = 0;
    next_name_button.disp(pass);
    prev_name_button.disp(pass);
    company_name_box.disp(1, 1, pass);
}

// The strip is anchored to the lower right corner and sized by its content: as wide as the longest
// theme name needs, and one row high per theme.
void SandBoxPanel::disp_themes(i32 pass) {
    if (!visible || page != 2 || theme_buttons.count <= 1) return;
    const i32 w = screen_w(), h = screen_h();
    i32 x0 = w - 1;
    for (i32 i = 1; i <= theme_buttons.count; ++i) {
        const FirmInfo* info = firm_res.get_info(row(theme_buttons, i)->value);
        // The 57 pixels hold the 40 of the picture column and a margin round the name. On a
        // 1024-wide screen a name 100 wide gives x 867, and the smallest x of all themes wins.
        const i32 x = w - font_verdana_10.text_width(info ? info->name : "", -1, 0, 0, 1.0f) - 57;
        if (x < x0) x0 = x;
    }
    // For three themes on a screen 768 high, y0 is 768 - 38 - 120 = 610. The rows start at 614,
    // 654 and 694 and end at 733, just above the box's bottom at 738.
    const i32 y0 = h - 38 - kThemeRow * theme_buttons.count;
    if (pass == 1)
        canvas.put_box(i16(x0), i16(y0), i16(w - 1), i16(h - kBarBottom), "tmSel", pictures, kWhite, {}, 0.0f);
    for (i32 i = 1; i <= theme_buttons.count; ++i) {
        Button2D* b = row(theme_buttons, i)->button;
        const i32 y = y0 + 4 + kThemeRow * (i - 1);
        b->move(i16(x0), i16(y), i16(w - 1), i16(y + kThemeRow - 1), 0);
        b->set_hit_rect(i16(x0), i16(y), i16(w - 1), i16(y + kThemeRow - 1), 0);
        b->disp(pass);
    }
}

// Must be drawn after the page, which it covers. It also places the rows that detect_name_list
// tests, so the rectangles follow the scroll bar's value as of the last drawing.
void SandBoxPanel::disp_name_list(i32 pass) {
    if (!visible || page != 2 || !name_list_open) return;
    const i32 first = name_scroll_bar.value;
    if (pass == 1) {
        put(8, 149, "sndropT", pictures);
        put(8, 157, "sndropT1", pictures);
        put(8, 173, "sndrop1p", pictures, -1, 320);
        put(8, 321, "sndropB", pictures);
        // Adding first ties the stripe to the name and not to the screen row, so stripes scroll
        // with the names: odd names get "rr-ntag1" whatever row they stand in. All ten stripes are
        // drawn even for a shorter list.
        for (i32 k = 1; k <= kShownNames; ++k)
            put(12, kNameRowTop + kNameRowPitch * (k - 1), (k + first) % 2 == 0 ? "rr-ntag1" : "rr-ntag2", pictures);
    }
    // All rows are switched off first and only those on show switched on again below, so a row
    // that has just scrolled out does not stay enabled.
    for (i32 i = 1; i <= name_buttons.count; ++i) row(name_buttons, i)->button->enabled = 0;
    for (i32 j = 0, i = first; i <= name_buttons.count && j < kShownNames; ++i, ++j) {
        Button2D* b = row(name_buttons, i)->button;
        const i32 y = kNameRowTop + kNameRowPitch * j;
        b->enabled = 1;
        b->move(kNameRowX1, i16(y), kNameRowX2, i16(y + kNameRowPitch - 1), 0);
        b->set_hit_rect(kNameRowX1, i16(y), kNameRowX2, i16(y + kNameRowPitch - 1), 0);
        b->disp(pass);
    }
    name_scroll_bar.disp(pass);
}

// The empty box is drawn first and the tick laid over it when the city is chosen. The help text
// changes with the tick as well. A row without a city record draws nothing and returns false.
bool sand_box_ui::draw_city_box(Button2D* b, i32 pass) {
    SandBoxPanel& p = sand_box_panel;
    const i32 x1 = b->draw_rect[0], y1 = b->draw_rect[1], x2 = b->draw_rect[2], y2 = b->draw_rect[3];
    const CityRecord* record = city_res.get(row_value_of(p.city_buttons, b));
    if (!record) return false;
    const CountryRecord* country = country_res.get(record->country);
    char label[96];
    std::snprintf(label, sizeof label, "%s",
                  text_sandb.get_text("SANDBOXP", 15, record->title, country ? country->name : ""));
    if (pass == 1) {
        put(x1, y1 + 2, "check_u", p.pictures);
        if (b->down) put(x1, y1 + 2, "check_d", p.pictures);
        char help[256];
        std::snprintf(help, sizeof help, "%s", text_help2.get_text("SANDBOX", b->down ? 2 : 1, record->title));
        help_system.set_custom_help(x1, y1, x2, y2, label, help);
    } else if (pass == 4) {
        font_verdana_10.center_paragraph(x1 + 18, y1, x2, y2, label, kWhite, {});
    }
    return true;
}

bool sand_box_ui::draw_theme_button(Button2D* b, i32 pass) {
    SandBoxPanel& p = sand_box_panel;
    const i32 type = row_value_of(p.theme_buttons, b);
    const FirmInfo* info = firm_res.get_info(type);
    const i32 x1 = b->draw_rect[0], y1 = b->draw_rect[1], x2 = b->draw_rect[2], y2 = b->draw_rect[3];
    const bool over = mouse_over(*b);
    if (pass == 1) {
        char face[16];
        // A type outside the table gets no prefix, which keeps the lookup within its 16 entries.
        std::snprintf(face, sizeof face, "%s%s", type >= 0 && type < 16 ? kThemePrefixes[type] : "",
                      b->down || over ? "h" : "u");
        put(x2 - 40, y1, face, p.pictures);
        if (b->down) {
            // The same offset, -3 to 3, goes to x and y, so the arrow swings along a diagonal,
            // about twice a second. At the sine's peak it stands at x2 - 47, y1 - 7.
            const i32 g = bob(std::sin(double(misc.get_time_ms()) / 80.0));
            put(x2 + g - 50, y1 + g - 10, "arrRD", p.pictures);
        }
    } else if (pass == 4 && info) {
        font_verdana_10.center_text(x1, y1, x2 - 40, y2, info->name,
                                    b->down ? kWhite
                                    : over  ? kLilac
                                            : kBlack,
                                    0, kTint, {});
    }
    return true;
}

// Draws only the highlight and the text; a plain row shows the stripe that disp_name_list put
// there beforehand. The chosen look wins over the one under the cursor.
bool sand_box_ui::draw_name_row(Button2D* b, i32 pass) {
    SandBoxPanel& p = sand_box_panel;
    const FirmName* name = firm_name_res.get(row_value_of(p.name_buttons, b));
    const i32 x1 = b->draw_rect[0], y1 = b->draw_rect[1], x2 = b->draw_rect[2], y2 = b->draw_rect[3];
    if (pass == 1) {
        if (b->down)
            put(x1, y1, "rr-ntagD", p.pictures);
        else if (mouse_over(*b))
            put(x1, y1, "rr-ntagO", p.pictures);
    } else if (pass == 4 && name) {
        font_verdana_10_bold.center_text(x1 + 2, y1, x2 - 2, y2, name->name, kBlack, 0, kTint, {});
    }
    return true;
}

bool sand_box_ui::draw_scroll_bar(Slider2D* s, i32 pass) {
    if (pass != 1) return false;
    BmpRes* set = sand_box_panel.pictures;
    // The track is laid first and the thumb over it, each as a top, a middle run to a given
    // bottom, and an end piece.
    const i32 x1 = s->track[0], y1 = s->track[1], x2 = s->track[2], y2 = s->track[3];
    put(x1, y1, "vback_tp", set);
    put(x1, y1 + 5, "vback_ct", set, x2, y2 - 5);
    put(x1, y2 - 4, "vback_bt", set, x2);
    // Dragging is tested first, so the thumb keeps its pressed look when the mouse leaves the
    // track during a drag. The highlight answers to the whole track, not just the thumb.
    const char* state = s->dragging ? "dn" : input_device.is_mouse_in_area(x1, y1, x2, y2) ? "hl" : "up";
    char name[16];
    // With a thumb from 200 to 240 the top piece stands at 199, the middle runs from 208 to 234
    // and the end piece starts at 235. The one name buffer is refilled after each piece is put.
    const i32 start = s->thumb_start(), end = s->thumb_end();
    std::snprintf(name, sizeof name, "vb_tp_%s", state);
    put(x1 - 1, start - 1, name, set);
    std::snprintf(name, sizeof name, "vb_ct_%s", state);
    put(x1 - 1, start + 8, name, set, -1, end - 6);
    std::snprintf(name, sizeof name, "vb_bt_%s", state);
    put(x1 - 1, end - 5, name, set);
    return true;
}
