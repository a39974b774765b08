// Page 1 of the sandbox set-up: the player's name, the cuisine and the
// player's chef, with the way back to the title menu and on to page 2.
#include <cstdio>

#include "engine/app/help_system.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/font.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/sand_box_parts.h"

using namespace sand_box_ui;

constexpr ButtonOptions kRepeats = {.release_mode = 1};

// clang-format off
const PanelButtonRow<SandBoxPanel> SandBoxPanel::kFirstPageButtons[4] = {
    // button                               up, down, under the cursor                     x    y    help        disabled  action                                                  options
    {&SandBoxPanel::main_menu_button,      {"s_left_u", "s_left_d", "s_left_h", nullptr}, 6,   -70, "SandMain", nullptr, page_act<&SandBoxPanel::back_to_main_menu>},
    {&SandBoxPanel::next_page_button,      {"s_righ_u", "s_righ_d", "s_righ_h", nullptr}, 182, -70, "SandNext", nullptr, page_act<&SandBoxPanel::to_second_page>},
    {&SandBoxPanel::prev_character_button, {"c_left_u", "c_left_d", "c_left_h", nullptr}, 8,   405, "SandPChe", nullptr, page_act<&SandBoxPanel::previous_character>, kRepeats},
    {&SandBoxPanel::next_character_button, {"c_righ_u", "c_righ_d", "c_righ_h", nullptr}, 83,  405, "SandNChe", nullptr, page_act<&SandBoxPanel::next_character>,     kRepeats},
};
// Paired by index with kFirstPageButtons: text 5 stands after the main menu button, text 6 before
// the next page button, and the two chef arrows have none. Reordering one table means reordering
// the other.
const SandBoxPanel::PageLabel SandBoxPanel::kFirstPageLabels[4] = {
    {5, LABEL_AFTER}, {6, LABEL_BEFORE}, {0, NO_LABEL}, {0, NO_LABEL},
};
// clang-format on

bool SandBoxPanel::back_to_main_menu() {
    hide();
    main_menu.load_pictures();
    main_menu.show();
    return true;
}

bool SandBoxPanel::to_second_page() {
    // A blank name keeps the player here without a word.
    if (has_name(player_name)) go_to_page(2);
    return true;
}

bool SandBoxPanel::previous_character() {
    // Positions count from 1 and wrap: with five chefs, 3 goes to 2 and 1 goes to 5. With an empty
    // list the result is 0, which character_model() answers with model 0.
    character_index = i16(character_index - 1 < 1 ? characters.count : character_index - 1);
    build_preview();
    return true;
}

bool SandBoxPanel::next_character() {
    // Past the end it returns to 1, so 5 of 5 goes to 1; an empty list gives 0 rather than a
    // position that does not exist.
    character_index = i16(character_index + 1 > characters.count ? (characters.count ? 1 : 0) : character_index + 1);
    build_preview();
    return true;
}

bool SandBoxPanel::detect_first_page() {
    // The page buttons come first, then the name box, then the cuisines; whichever uses the input
    // ends the call.
    if (detect_page_buttons(*this, kFirstPageButtons)) return true;
    if (player_name_box.visible && player_name_box.detect(0)) {
        // player_name is refreshed whenever the box uses input, so has_name() judges the text as
        // it now stands. A missing text is stored as an empty name.
        std::snprintf(player_name, sizeof player_name, "%s", player_name_box.text ? player_name_box.text : "");
        return true;
    }
    // Reached only when neither the buttons nor the name box used the input. The result is
    // ignored, so one click can both take the keyboard from the box and pick a cuisine below.
    drop_focus(player_name_box);
    for (i32 n = 0; n < kCuisines; ++n)
        if (panel_clicked(cuisine_buttons[n])) {
            // The buttons count from 0 and cuisine from 1. The themes, names and ticked city that
            // depend on it are not touched here; go_to_page(2) rebuilds them.
            set_only_down(cuisine_buttons, kCuisines, n);
            cuisine = u8(n + 1);
            return true;
        }
    return false;
}

void SandBoxPanel::disp_first_page(i32 pass) {
    // Pass 1 lays down the pictures and pass 4 writes the texts over them.
    if (pass == 1) {
        help_system.set_help(13, 118, 203, 133, "SandPNam");
        put(0, 141, "separat", pictures);
        put(0, 375, "separat", pictures);
        put(8, 69, "titleT1", pictures);
        put(8, 116, "textbox", pictures);
        put(33, 405, "chefCoun", pictures);
    } else if (pass == 4) {
        font_verdana_12_bold.put_text(8, 96, sandbox_text(1), kWhite, -1, 0, {}, {});
        font_verdana_12_bold.put_text(8, 156, sandbox_text(2), kWhite, -1, 0, {}, {});
        font_verdana_12_bold.put_text(8, 380, sandbox_text(3), kWhite, -1, 0, {}, {});
        font_verdana_10_bold.put_paragraph(8, 435, 198, 515, sandbox_text(4), kWhite, {});
        label_page_buttons(*this, kFirstPageButtons, kFirstPageLabels);
        if (characters.count > 0) {
            char counter[32];
            std::snprintf(counter, sizeof counter, "%d/%d", character_index, characters.count);
            font_verdana_10.center_text(33, 405, 73, 421, counter, kBlack, 0, kTint, {});
        }
    }
    // show_page_widgets() makes both arrows visible along with the rest of the page, so they are
    // hidden again on each draw when there are fewer than two chefs to step through.
    if (characters.count <= 1) prev_character_button.visible = next_character_button.visible = 0;
    if (pass == 1 || pass == 4) {
        prev_character_button.disp(pass);
        next_character_button.disp(pass);
    }
    for (i32 n = 0; n < kCuisines; ++n) {
        Button2D& b = cuisine_buttons[n];
        if (!b.visible) continue;
        b.disp(pass);
        const bool over = mouse_over(b);
        if (pass == 1) {
            const CuisineRow& c = kCuisineRows[n];
            // Being down wins over the mouse: face 2 is down, 1 is under the cursor, 0 is neither.
            // The label in pass 4 turns white for either of the first two.
            put(b.draw_rect[0], b.draw_rect[1], b.down ? c.faces[2] : over ? c.faces[1] : c.faces[0], pictures);
        } else if (pass == 4) {
            font_verdana_10.center_text(b.draw_rect[0] + 35, b.draw_rect[1], b.draw_rect[2] - 3, b.draw_rect[3],
                                        sandbox_text(kCuisineRows[n].label), b.down || over ? kWhite : kLilac, 0, kTint,
                                        {});
        }
    }
    main_menu_button.disp(pass);
    next_page_button.disp(pass);
    player_name_box.disp(1, 1, pass);
}
