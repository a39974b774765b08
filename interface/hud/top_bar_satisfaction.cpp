// The top bar's customer satisfaction indicator: the level progress of the
// restaurant on show, drawn under the bar's right end. It is here, while the
// restaurant is shown, that a restaurant with enough points rises: every
// level its points pay for at once, with one fanfare and one pop-up.
#include <cstdio>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/audio/sound_man.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/firm_constants.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "generated/texts/t_basic.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/panel_layout.h"
#include "interface/panel_text.h"

namespace {

constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
constexpr i32 kLevelUpCue = 28;
constexpr i32 kPercentStyle = 3;
constexpr i32 kPopupWidth = 400, kPopupHeight = 305;
// Text drawn in its colour rather than the glyphs' own white.
constexpr DrawModes kTint = {2, 0, 0};
// The indicator's back, found in the bar's set once.
BmpHandle indicator_back;

struct Origin {
    i32 x, y;
};
// Centres the pop-up on the screen: at 1024 by 768 its corner is (312, 231). TopMenuBar::init
// places the OK button from the same size written out as 400 and 305, so a new size has to be
// changed there too.
Origin popup_origin() {
    return {(current_display_mode.width - kPopupWidth) / 2, (current_display_mode.height - kPopupHeight) / 2};
}

// Campaign 1 keeps its customers' satisfaction to itself before the stage
// that introduces it.
bool indicator_shown() {
    // Hiding the indicator also holds back the rise in level, because draw_satisfaction returns
    // before testing for it.
    return !(game.game_type == 1 && game.scenario_number < firm_optional_keys().perfect_visit_stage);
}

void paragraph(Font2D& font, i32 x1, i32 y1, i32 x2, i32 y2, const char* text, u32 colour) {
    ParagraphOptions options;
    options.modes = kTint;
    font.center_paragraph(x1, y1, x2, y2, text, colour, options);
}

}  // namespace

// Changes the game as well as drawing it: the level-up runs in whichever pass comes first.
// Afterwards can_level_up is false, so the later passes neither raise the restaurant nor start the
// cue again.
void TopMenuBar::draw_satisfaction(i32 pass) {
    if (!indicator_shown()) return;
    Firm* f = city_view.current_firm();
    if (!f) return;
    if (f->can_level_up()) {
        popup_open = 1;
        ok_button.visible = 1;
        while (f->can_level_up()) f->level_up();
        // Both figures are taken after the last level-up and kept in members, so the pop-up shows
        // the values of the new level and they stand still while it is open.
        popup_attraction = i16(i8(f->get_customer_attraction()));
        // Spreads the capacity over the open part of the day: 120 places with 12 opening hours
        // give 60. The float comes first, so the division by 24 keeps its fraction.
        popup_customers = float(f->get_customer_capacity()) * f->get_opening_hours() / 24.0f;
        sound_man.play_music_cue(kLevelUpCue);
    }
    const i32 w = current_display_mode.width;
    const i32 x1 = w - 120, y1 = 65, x2 = w - 16, y2 = 97;
    const bool top = f->is_top_level();
    if (pass == 1) {
        canvas.put_bitmap(i16(x1), i16(y1), indicator_back, "CUSTSAT", pictures, {});
        help_system.set_help(x1, y1, x2, y2, top ? "MaxCSat" : "CustSat");
    } else if (pass == 4) {
        Font2D& font = font_verdana12_bold_outline;
        // With the top bar's names, whose block the bar finishes.
        if (top) {
            name_lines.centre(font, w - 78, 65, w - 20, 92, t_basic_topbar_5(), kWhite);
        } else {
            // Just risen, the level reached shows full.
            const i16 reached = i16(Firm::level_target_of(f->satisfaction_level - 1));
            // While the pop-up is open both numbers are the target just met, so a target of 50
            // reads as 50 of 50. Once it closes, the visits count against the next target.
            const i16 visits = popup_open ? reached : i16(f->perfect_visits);
            const i16 target = popup_open ? reached : i16(f->level_target());
            // The text is formatted again only when one of the two numbers changes.
            static KeptText<2> progress;
            const char* text = progress.get({visits, target}, [&](char* out, size_t size) {
                std::snprintf(out, size, "%s", t_basic_topbar_1(visits, target));
            });
            name_lines.centre(font, w - 78, 65, w - 20, 92, text, kWhite);
        }
    }
}

// The pop-up describes the restaurant on show, so it closes by itself once there is none.
void TopMenuBar::draw_satisfaction_popup(i32 pass) {
    if (!popup_open) return;
    if (!city_view.current_firm()) {
        popup_open = 0;
        return;
    }
    const Origin o = popup_origin();
    const i32 x0 = o.x, y0 = o.y;
    // Draws from the bar's picture set; a right or bottom edge is given only for pieces stretched
    // between the corners.
    auto put = [this](i32 x, i32 y, const char* name, i32 right = -1, i32 bottom = -1) {
        canvas.put_bitmap(i16(x), i16(y), name, pictures, {.right = i16(right), .bottom = i16(bottom)});
    };
    if (pass == 1) {
        canvas.put_box(i16(x0), i16(y0), i16(x0 + 400), i16(y0 + 255), "top", pictures, kWhite, {}, 0.0f);
        put(x0, y0 + 256, "panel_10", -1, y0 + 281);
        put(x0 + 16, y0 + 256, "panel_11", x0 + 376, y0 + 281);
        put(x0 + 377, y0 + 256, "panel_12", -1, y0 + 281);
        put(x0, y0 + 282, "panel_13");
        put(x0 + 16, y0 + 282, "panel_14", x0 + 376);
        put(x0 + 377, y0 + 282, "panel_15");
        canvas.put_box(i16(x0 + 20), i16(y0 + 30), i16(x0 + 140), i16(y0 + 150), "bg", pictures, kWhite, {}, 0.0f);
        canvas.put_box(i16(x0 + 230), i16(y0 + 86), i16(x0 + 295), i16(y0 + 111), "bg", pictures, kWhite, {}, 0.0f);
        put(x0 + 15, y0 + 30, "smilefac");
    } else if (pass == 4) {
        paragraph(font_verdana_12_bold, x0 + 145, y0 + 40, x0 + 380, y0 + 60, t_basic_topbar_2(), kBlack);
        paragraph(font_verdana_12, x0 + 145, y0 + 61, x0 + 380, y0 + 81, t_basic_topbar_6(), kBlack);
        // This style puts a percent sign after the number, so the box reads 100%.
        paragraph(font_verdana12_bold_outline, x0 + 230, y0 + 86, x0 + 295, y0 + 111,
                  misc.format_number(100, kPercentStyle), kWhite);
        paragraph(font_verdana_12, x0 + 145, y0 + 116, x0 + 380, y0 + 136, t_basic_topbar_7(), kBlack);
        paragraph(font_verdana_12, x0 + 15, y0 + 151, x0 + 380, y0 + 201, t_basic_topbar_3(popup_attraction), kBlack);
        // The cast drops the fraction: 60.9 customers are shown as 60.
        paragraph(font_verdana_12, x0 + 15, y0 + 202, x0 + 380, y0 + 252, t_basic_topbar_4(i16(popup_customers)),
                  kBlack);
    }
    ok_button.disp(pass);
}

// OK is tested first because it lies inside the pop-up's own area. Other presses and releases
// within that area are reported as used, while input outside it returns false.
bool TopMenuBar::handle_popup_input() {
    if (!shown || !popup_open) return false;
    if (panel_clicked(ok_button)) {
        popup_open = 0;
        ok_button.visible = 0;
        return true;
    }
    const Origin o = popup_origin();
    const i32 x2 = o.x + kPopupWidth, y2 = o.y + kPopupHeight;
    return input_device.press_count_in_area(o.x, o.y, x2, y2, 2) != 0 ||
           input_device.release_in_area(o.x, o.y, x2, y2, 2) != 0;
}
