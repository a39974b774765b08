// The staff panel's drawing: the upkeep every pass does first (default
// choices, the transfer list when stale), the buttons' states of pass 1,
// the frame, the member or candidate block, the overview rows, the hire
// list, the transfer list and the actions' texts. Nothing here allocates
// but the transfer list's rebuild after a change.
#include <algorithm>
#include <cstdio>

#include "engine/app/help_system.h"
#include "engine/app/input_device.h"
#include "engine/base/date_info.h"
#include "engine/base/misc.h"
#include "engine/texts/text_tables.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/business/firm_sites.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/state/panel_hooks.h"
#include "game/state/mysterious_item.h"
#include "game/res/recipe_res.h"
#include "game/res/staff_res.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "game/units/unit_porter.h"
#include "game/res/unit_res.h"
#include "game/units/unit_staff.h"
#include "generated/texts/t_chefin.h"
#include "generated/texts/t_help.h"
#include "interface/staff/staff_panel.h"
#include "interface/panel_scroll_bar.h"
#include "interface/lesson_window.h"

namespace {

// Opaque ARGB values. kWhite also works as a switch: text() compares the colour with it to choose
// the drawing mode.
constexpr u32 kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
// Used by text() for colours other than kWhite, such as the black captions; white text goes out
// with default modes.
constexpr DrawModes kTint = {2, 0, 0};
constexpr i32 kDollarStyle = 2;
// The overview's line n, counted from the scroll position, starts at y = 112 + 16 * n.
// disp_division_rows uses this for titles and member rows alike.
constexpr i32 kDivisionTop = 112, kRowHeight = 16;
constexpr i32 kHireTop = 80, kHireRowHeight = 20;
constexpr i32 kRestTop = 273;
constexpr i32 kFrameRight = 214;
// The skill bar's label ("Job skill"), between the portrait frame (its gold
// edge on row 208, round the portrait's view down to 206) and the bar at 220:
// on row 207 its letters stood on the frame's edge; four rows lower they keep
// two clear rows to the frame and two to the bar.
constexpr i32 kSkillLabelY = 211;

// The overview's division titles by division (unit type - 1).
const char* division_title(i32 k) {
    // Only five divisions have a title. The others give nullptr, so a caller has to test the
    // result before drawing it.
    switch (k) {
    case 1: return t_chefin_chefin_64();
    case 4: return t_chefin_chefin_65();
    case 6: return t_chefin_chefin_66();
    case 8: return t_chefin_chefin_67();
    case 10: return t_chefin_chefin_68();
    default: return nullptr;
    }
}

// The cuisine types' and classes' icons of the summary.
constexpr const char* kTypeIcons[] = {"bre",  "app",   "soup",  "main",  "des",   "cHot", "cIced", "cTea",
                                      "cOth", "cFood", "dCake", "dPast", "dSorb", "dOth", "dBev"};
// Indexed by class number - 1, as kTypeIcons is by type number - 1. The loops in
// disp_cuisine_summary stop at 6 and 15 so that a larger resource count cannot read past either
// table.
constexpr const char* kClassIcons[] = {"usa", "french", "italian", "german", "coffee", "dessert"};

void put(i32 x, i32 y, const char* name, BmpRes* set, const ImageOptions& options = {}) {
    canvas.put_bitmap(i16(x), i16(y), name, set, options);
}

// White text keeps its default drawing modes and other colours are drawn with kTint, so callers
// pass just the colour.
void text(Font2D& font, i32 x, i32 y, const char* s, u32 colour = kWhite, i32 limit = -1) {
    font.put_text(x, y, s, colour, limit, 0, colour == kWhite ? DrawModes{} : kTint, {});
}

// The panel keeps unit ids from frame to frame, and the unit may have left the array since. Test
// an id here before using the pointer behind it.
bool live(i16 id) { return id > 0 && unit_array.get(id) != nullptr; }

// A nonzero scenario number switches chefs from skill to reputation in the overview and adds a
// reputation line to the member block.
bool campaign_stage() { return game.scenario_number != 0; }

i32 extra_height() {
    if (game.full_staff_panel()) return 44;
    return 0;
}

// A wage of -1 is a marker rather than an amount and shows as a fixed text; other values are
// formatted as money.
const char* wage_text(i32 wage) { return wage == -1 ? t_chefin_chefin_5() : misc.format_number(wage, kDollarStyle); }

// The result points into one static buffer that the next call overwrites, so draw it before asking
// for another number. Sixteen bytes hold the longest 32-bit value, "-2147483648", with its
// terminator.
const char* number(i32 n) {
    static char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", n);
    return buffer;
}

// Job numbers run from 1 to unit_res.count. Others give an empty string, never null, so the result
// can go straight into a format or a text call.
const char* job_name(i32 job) { return job >= 1 && job <= unit_res.count ? unit_res.get_job_name(job) : ""; }

// A vertical bar of "SBAR_P" 10 pixels tall, filled from the bottom by v of 100.
void small_bar(i32 x, i32 y, float v, BmpRes* set) {
    // For v = 75, f is 0.25 and cut is 2: the top two image rows are skipped and the other eight
    // are drawn two pixels lower, which keeps the bar's foot in place. For v = 0, cut is 10 and
    // nothing is drawn.
    const float f = 1.0f - std::clamp(v, 0.0f, 100.0f) / 100.0f;
    const i32 cut = i32(10.0f * f);
    if (cut >= 10) return;
    put(x, y + 3 + cut, "SBAR_P", set, {.src_y1 = cut});
}

}  // namespace

// ---- upkeep ---------------------------------------------------------------------------------------------------

void ChefInfoPanel::upkeep() {
    // The restaurant on show now: never a firm of a world that is gone.
    current_firm = city_view.current_firm();
    // The step goes back to 1 as soon as its button is no longer held, so a larger step reached
    // during one hold does not carry over into the next.
    if (!wage_down_button.down) wage_down_step = 1;
    if (!wage_up_button.down) wage_up_step = 1;
    if (page != OVERVIEW_PAGE) help_system.set_help(24, 128, 80, 208, following ? "ChInPoFN" : "ChInPoFo");
    // Firm numbers start at 1. The search leaves firm_index at 1 without a company, and one past
    // the last firm when the firm on show is not among the company's. disp_rest_list compares with
    // it to leave the current firm out of the transfer targets.
    firm_index = 1;
    while (company && firm_index <= company->firm_count() && company_firm(firm_index) != current_firm) ++firm_index;
    if (!rest_list_built) build_rest_list();
    const Firm* f = current_firm;
    // Both default choices are found in one walk over the firm's units, and a choice already made
    // is left alone. If the firm has no fitting member, the id stays 0 and its flag stays clear,
    // so the search runs again on the next pass and picks up a later hire.
    if (f && (!chef_chosen || !staff_chosen)) {
        const bool want_chef = !chef_chosen, want_staff = !staff_chosen;
        if (want_chef) chef_unit_id = 0;
        if (want_staff) staff_unit_id = 0;
        for (i32 i = 1; i <= f->unit_count(); ++i) {
            const Unit* u = unit_array.get(f->get_unit_id(i));
            // Ids whose unit is gone and hidden units are passed over, so the default is the first
            // member who can be seen. The cursor stores the 1-based place in the firm's unit list,
            // not the unit id.
            if (!u || u->is_hidden()) continue;
            if (want_chef && !chef_chosen && u->unit_type == UNIT_CHEF) {
                chef_unit_id = u->id;
                chef_cursor = i16(i);
                chef_chosen = 1;
            } else if (want_staff && !staff_chosen && is_staff_job(u->unit_type)) {
                staff_unit_id = u->id;
                staff_cursor = i16(i);
                staff_chosen = 1;
            }
        }
    }
    // This has to come before the portrait test below, which compares the person now chosen with
    // the one last built.
    select_first_candidates();
    // The members and candidates chosen above, and any change a command
    // made, show in the portrait from this frame on.
    if (page != OVERVIEW_PAGE && portrait_person() != portrait_shown) build_portrait();
}

// ---- control states ------------------------------------------------------------------------------------------

void ChefInfoPanel::set_control_states() {
    // The two arrays run in parallel: entry i of one belongs to entry i of the other. Deriving
    // down from action on each pass 1 means at most one of these buttons looks pressed, whichever
    // way the action was set.
    Button2D* action_buttons[] = {&hire_button, &fire_button,   &transfer_button, &raise_button,
                                  &link_button, &unlink_button, &mystery_button};
    const i16 action_codes[] = {HIRE, FIRE, TRANSFER, PAY, LINK, UNLINK, MYSTERY_ITEM};
    for (i32 i = 0; i < 7; ++i) action_buttons[i]->down = u8(action == action_codes[i]);

    const Firm* f = current_firm;
    if (page == OVERVIEW_PAGE) {
        back_chef_button.enabled = next_chef_button.enabled = 0;
        struct Off {
            Button2D* b;
            const char* help;
        };
        // Each button gets a help text for this page before it is shown disabled. The other pages
        // set their own texts, so the reason has to be written anew here after a page change.
        const Off off[] = {{&fire_button, "FireDisL"}, {&raise_button, "RaisDisL"},  {&transfer_button, "TranDisL"},
                           {&link_button, "OAppDisL"}, {&unlink_button, "TAppDisL"}, {&mystery_button, "MysDisL"}};
        for (const Off& o : off) {
            o.b->enabled = 0;
            o.b->set_disabled_help_bitmap(o.help);
        }
        switch_button.enabled = 0;
        // The tabs lead to a firm's staff and need a firm on show. With one, both are raised, as
        // neither of their pages is open.
        chef_tab_button.enabled = staff_tab_button.enabled = u8(f != nullptr);
        if (f) chef_tab_button.down = staff_tab_button.down = 0;
    } else {
        chef_tab_button.enabled = staff_tab_button.enabled = hire_button.enabled = switch_button.enabled = 1;
        // These counts decide which buttons work. The first two come from the firm's units, the
        // other four from the candidates offered to the company; the free counts are the part of
        // the offered ones not yet employed.
        i32 chefs = 0, others = 0, offered_chefs = 0, free_chefs = 0, offered_staff = 0, free_staff = 0;
        if (f) {
            for (i32 i = 1; i <= f->unit_count(); ++i) {
                Unit* u = unit_array.get(f->get_unit_id(i));
                if (!u) continue;
                // The chef test has to come first: chefs answer as_staff() too, as the overview
                // rows rely on, and would otherwise be counted among the others.
                if (u->as_chef())
                    ++chefs;
                else if (u->as_staff())
                    ++others;
            }
            // Candidate numbers start at 1. Without a company each one is skipped and the offered
            // and free counts stay 0, which turns browsing off while hiring.
            for (i32 i = 1; i <= staff_res.count; ++i) {
                if (!company || !company->is_staff_available(i)) continue;
                const StaffInfo* s = staff_res.get(i);
                if (s->job == UNIT_CHEF) {
                    ++offered_chefs;
                    free_chefs += !is_candidate_employed(i, CHEF_JOBS);
                } else {
                    ++offered_staff;
                    free_staff += !is_candidate_employed(i, STAFF_JOBS);
                }
            }
        }
        if (page == CHEF_PAGE)
            set_chef_page_states(chefs, offered_chefs, free_chefs);
        else
            set_staff_page_states(others, offered_staff, free_staff);
    }
    // The view cycle buttons: only the chef page leads through its views.
    view_invent_button.enabled = view_skill_button.enabled = view_status_button.enabled = 0;
    // Just the button of the current view is enabled, and disp_buttons draws only the enabled one,
    // so the three can share a place. Actions other than the inventory and status views count as
    // the skill view.
    if (page == CHEF_PAGE && action != HIRE) {
        Button2D& b = action == INVENTORY_VIEW ? view_invent_button
                      : action == STATUS_VIEW  ? view_status_button
                                               : view_skill_button;
        b.enabled = 1;
    }
    const City* city = city_view.current_city();
    // Stepping between restaurants needs at least two firms in the city on show.
    const bool browse = city && city->list_count(City::FIRMS) >= 2;
    back_rest_button.enabled = next_rest_button.enabled = u8(browse);

    // The assignment radios: a porter's work or a captain's or server's floor.
    const Unit* member =
        page == STAFF_PAGE && action == NO_ACTION && live(staff_unit_id) ? unit_array.get(staff_unit_id) : nullptr;
    Unit* m = const_cast<Unit*>(member);
    Button2D* radios[] = {&assign_radio_1, &assign_radio_2, &assign_radio_3};
    // All three are cleared first and then enabled together or not at all. disp_buttons and
    // disp_action_texts rely on this: they test assign_radio_1 alone and draw the whole set.
    for (Button2D* r : radios) r->enabled = 0;
    if (m && m->as_porter()) {
        // Modes 1 and 2 light the second and third radio, and any other value lights the first.
        // Exactly one is therefore down, even for an unexpected value.
        const i32 mode = m->as_porter()->assignment;
        const char* helps[] = {"TAssAuto", "TAssWash", "TAssDumb"};
        for (i32 i = 0; i < 3; ++i) {
            radios[i]->enabled = 1;
            radios[i]->down = u8((mode == 1 ? 1 : mode == 2 ? 2 : 0) == i);
            radios[i]->set_help_bitmap(helps[i]);
        }
    }
    // served_floor gives null for a member without a floor to serve, so that pointer is tested
    // before the floor value is read. The value maps to the radios as a porter's mode does.
    if (const i16* floor = m ? served_floor(*m) : nullptr; floor && floor_assignment_allowed()) {
        const char* helps[] = {"AssnAuto", "AssnFirs", "AssnSeco"};
        for (i32 i = 0; i < 3; ++i) {
            radios[i]->enabled = 1;
            radios[i]->down = u8((*floor == 1 ? 1 : *floor == 2 ? 2 : 0) == i);
            radios[i]->set_help_bitmap(helps[i]);
        }
    }
}

// Called by set_control_states in pass 1 with the counts it has just made. It may also end a link
// or unlink action that no longer fits the chosen chef, so code that runs after it has to read
// action afresh.
void ChefInfoPanel::set_chef_page_states(i32 chefs, i32 offered, i32 free_offered) {
    // While hiring, browsing moves between free candidates: with 3 offered but 1 free there is
    // nowhere to go and the arrows are off. Otherwise the firm's own chefs count.
    const bool browse = action == HIRE ? offered >= 2 && free_offered >= 2 : chefs >= 2;
    back_chef_button.enabled = next_chef_button.enabled = u8(browse);
    Button2D* six[] = {&raise_button, &transfer_button, &fire_button, &link_button, &unlink_button, &mystery_button};
    // With no chef, or while hiring, there is no member to act on. All six buttons go off with a
    // help text giving the reason, and the hiring reason wins when both apply. The early return
    // keeps the code below from enabling them again.
    if (chefs == 0 || action == HIRE) {
        const char* none[] = {"RaisDisN", "TranDisN", "FireDisN", "OAppDisN", "TAppDisN", "MysDisN"};
        const char* hiring[] = {"RaisDisH", "TranDisH", "FireDisH", "OAppDisH", "TAppDisH", "MysDisH"};
        for (i32 i = 0; i < 6; ++i) {
            six[i]->enabled = 0;
            six[i]->set_disabled_help_bitmap(action == HIRE ? hiring[i] : none[i]);
        }
        return;
    }
    raise_button.enabled = transfer_button.enabled = fire_button.enabled = 1;
    Unit* u = unit_array.get(chef_unit_id);
    // The chosen id may be 0 or may belong to a unit that is gone, so both are checked before the
    // chef's own fields are read.
    if (chef_unit_id > 0 && u && u->as_chef()) {
        mystery_button.enabled = u8(mysterious_item_array.size() > 0);
        if (!mystery_button.enabled) mystery_button.set_disabled_help_bitmap("MysDisF");
        UnitChef* chef = u->as_chef();
        const UnitChef* master = UnitChef::find_master();
        // Without a master the answer is 0 and linking stays off. Answers 1 and -1 both enable the
        // link button, but disp_buttons offers the OK pair only for 1.
        const i32 answer = master ? master->can_link(chef_unit_id) : 0;
        link_button.enabled = unlink_button.enabled = 0;
        if (chef->apprentice) {
            unlink_button.enabled = 1;
            link_button.set_disabled_help_bitmap("OAppDisF");
            // Linking makes no sense once the chef is an apprentice, for example after the link
            // was made or another chef was chosen. The down states were set from action earlier in
            // this pass, so the button must be raised by hand as well.
            if (action == LINK) {
                action = NO_ACTION;
                link_button.down = 0;
            }
        } else if (answer == 1 || answer == -1) {
            link_button.enabled = 1;
            unlink_button.set_disabled_help_bitmap("TAppDisF");
            // The mirror case: a chef who is no apprentice cannot be unlinked, so an unlink action
            // still open is dropped and its button raised in the same pass.
            if (action == UNLINK) {
                action = NO_ACTION;
                unlink_button.down = 0;
            }
        } else if (chef->master) {
            // Reached when the chef is no apprentice and the answer was neither 1 nor -1. Both
            // buttons are off by then, and only their help texts are left to set.
            unlink_button.set_disabled_help_bitmap("TAppDisU");
            link_button.set_disabled_help_bitmap("OAppDisU");
        }
    } else {
        link_button.enabled = unlink_button.enabled = 0;
    }
}

// The staff page follows the same scheme as set_chef_page_states, except that linking concerns
// chefs alone: both link buttons stay off here, with a help text of their own.
void ChefInfoPanel::set_staff_page_states(i32 others, i32 offered, i32 free_offered) {
    const bool browse = action == HIRE ? offered >= 2 && free_offered >= 2 : others >= 2;
    back_chef_button.enabled = next_chef_button.enabled = u8(browse);
    Button2D* six[] = {&raise_button, &transfer_button, &fire_button, &link_button, &unlink_button, &mystery_button};
    if (others == 0 || action == HIRE) {
        const char* none[] = {"RaisDisN", "TranDisN", "FireDisN", "OAppDisN", "TAppDisN", "MysDisN"};
        const char* hiring[] = {"RaisDisH", "TranDisH", "FireDisH", "OAppDisH", "TAppDisH", "MysDisH"};
        for (i32 i = 0; i < 6; ++i) {
            six[i]->enabled = 0;
            six[i]->set_disabled_help_bitmap(action == HIRE ? hiring[i] : none[i]);
        }
        return;
    }
    raise_button.enabled = transfer_button.enabled = fire_button.enabled = 1;
    // The button works only while at least one item is held; otherwise its help text gives the
    // reason.
    mystery_button.enabled = u8(mysterious_item_array.size() > 0);
    if (!mystery_button.enabled) mystery_button.set_disabled_help_bitmap("MysDisF");
    link_button.enabled = unlink_button.enabled = 0;
    link_button.set_disabled_help_bitmap("OAppDisC");
    unlink_button.set_disabled_help_bitmap("TAppDisC");
}

// ---- drawing ----------------------------------------------------------------------------------------------------

void ChefInfoPanel::disp(i32 pass) {
    // Called once for each drawing pass. Pass 1 sets the states and draws the images, pass 2 the
    // separating line, pass 4 the texts. Without the loaded image set nothing can be drawn, so the
    // check comes before any other work.
    if (!shown || !set_panel) return;
    // The in-game menu over a running lesson hides the panel.
    if (tutorial_lesson::lesson_under_option_menu()) return;
    upkeep();
    if (pass == 1) {
        // The frame's right edge; the hire list reaches further while it shows.
        bound_x2 = kFrameRight;
        // The states are worked out in pass 1 only, and the later passes reuse them. This must
        // come before the buttons are drawn, as many are drawn or left out by their enabled flag.
        // The frame goes down first so that the rest lies on top of it.
        set_control_states();
        disp_frame();
    }
    // The overview has its line at y = 104 from x = 24 to 192; the other pages have a shorter one
    // at y = 144, from 88 to 188, beside the portrait.
    if (pass == 2)
        canvas.draw_line(page == OVERVIEW_PAGE ? 24 : 88, page == OVERVIEW_PAGE ? 104 : 144,
                         page == OVERVIEW_PAGE ? 192 : 188, page == OVERVIEW_PAGE ? 104 : 144, kWhite, kWhite);
    if (page == OVERVIEW_PAGE) {
        disp_division_rows(pass);
        division_slider.disp(pass);
    }
    disp_buttons(pass);
    if (action == HIRE && page != OVERVIEW_PAGE) disp_hire_list(pass);
    if (action == MYSTERY_ITEM) disp_mystery_list(pass);
    if (page == STAFF_PAGE) disp_skill_bar(pass);
    if (page != OVERVIEW_PAGE && pass == 1) put(24, 128, "CHEFDISP", set_panel);
    if (page == CHEF_PAGE && (action == NO_ACTION || action == HIRE)) {
        // At most one of candidate and chef is set: the candidate while hiring, the chosen chef
        // with no action open. With neither, the summary shows no cuisine rows but still places
        // the list below it.
        const StaffInfo* candidate =
            action == HIRE && !no_chef_candidate && current_firm ? staff_res.get(chef_candidate) : nullptr;
        const i32 chef = action == NO_ACTION && current_firm && live(chef_unit_id) ? chef_unit_id : 0;
        // Runs on every pass and before the skill rows, because it sets skill_top_y and skill_rows
        // from the height of the summary. The captions drawn in pass 4 use skill_top_y too.
        disp_cuisine_summary(pass, candidate, chef);
        if (pass == 1) disp_skill_rows();
        if (pass == 4) disp_skill_texts();
    }
    if (page == CHEF_PAGE && action == INVENTORY_VIEW) {
        if (pass == 1) disp_inventory_rows();
        if (pass == 4) disp_inventory_texts();
    }
    if (page == CHEF_PAGE && action == STATUS_VIEW) {
        if (pass == 1) disp_status();
        if (pass == 4) disp_status_texts();
    }
    if (action == TRANSFER) disp_rest_list(pass);
    if (pass == 4) {
        if (current_firm && current_firm->get_name()[0])
            font_verdana_10_bold.center_text(42, 80, 174, 96, shown_firm_name(*current_firm), kWhite, 0, {}, {});
        if (page == OVERVIEW_PAGE) text(font_verdana10_bold_outline, 24, 36, t_chefin_chefin_37());
        disp_member_block();
        disp_action_texts();
        if (page == CHEF_PAGE && (action == NO_ACTION || action == HIRE) && show_skill_table) disp_skill_table();
    }
    // The skill-filter buttons: only the chef page filters its skill view.
    all_skill_button.enabled = menu_skill_button.enabled = 0;
    if (page == CHEF_PAGE && action == NO_ACTION) {
        (skill_filter == 1 ? all_skill_button : menu_skill_button).enabled = 1;
        (skill_filter == 1 ? all_skill_button : menu_skill_button).disp(pass);
    } else if (page == CHEF_PAGE && action == HIRE) {
        // While hiring the button is drawn but stays disabled, since both were switched off just
        // above.
        all_skill_button.disp(pass);
    }
    // The pop-ups come last in each pass so that they lie over the panel's own images and texts.
    for (PopUpWin* p : {&popup_hire, &popup_fire, &popup_link, &popup_unlink}) p->disp(u8(pass));
}

void ChefInfoPanel::disp_frame() {
    // With the full staff panel the lower part starts 44 pixels further down: 388 instead of 344.
    const i32 extra = extra_height();
    disp_side_frame(extra);
    // The middle piece is cut off one pixel above bottom_bar_y, where the bottom bar begins, so
    // the two do not overlap at either height.
    put(8, 344 + extra, "panelCt", set_panel, {.right = 214, .bottom = i16(bottom_bar_y - 1)});
    put(8, bottom_bar_y, "panelBt", set_panel);
    put(24, 80, "NAMEDISP", set_panel);
    if (page != OVERVIEW_PAGE) {
        put(24, 104, "NAMEDISP", set_panel);
        put(24, 232, "LINE", set_panel);
    }
}

void ChefInfoPanel::disp_buttons(i32 pass) {
    for (Button2D* b : {&chef_tab_button, &staff_tab_button, &close_button, &switch_button, &hire_button, &fire_button,
                        &raise_button, &transfer_button})
        b->disp(pass);
    // Both arrows get the same state in set_control_states, so testing one is enough. The
    // restaurant arrows below work the same way.
    if (back_chef_button.enabled && page != OVERVIEW_PAGE) {
        back_chef_button.disp(pass);
        next_chef_button.disp(pass);
    }
    if (back_rest_button.enabled) {
        back_rest_button.disp(pass);
        next_rest_button.disp(pass);
    }
    // The two buttons share one place: unlink shows when it can be used, otherwise link shows,
    // even when disabled, so that its help text can still give the reason.
    if (game.stage_6_features_available()) (unlink_button.enabled ? unlink_button : link_button).disp(pass);
    if (game.full_staff_panel()) mystery_button.disp(pass);
    if (page == CHEF_PAGE && action != HIRE) {
        for (Button2D* b : {&view_invent_button, &view_skill_button, &view_status_button})
            if (b->enabled) b->disp(pass);
    }
    if (assign_radio_1.enabled)
        for (Button2D* r : {&assign_radio_1, &assign_radio_2, &assign_radio_3}) r->disp(pass);

    // May be null when nobody is chosen. Each case that needs a member tests it again.
    UnitStaff* member = shown_member();
    switch (action) {
    case HIRE: {
        const bool chef = page == CHEF_PAGE;
        // The pair is 18 pixels high and sits higher on the chef page, where the cuisine summary
        // starts at 249. It is moved on each pass because both pages use the same two buttons.
        const i16 y = chef ? 211 : 239;
        hire_ok_button.move(119, y, 137, i16(y + 18), 0);
        hire_cancel_button.move(143, y, 161, i16(y + 18), 0);
        hire_ok_button.enabled = hire_cancel_button.enabled = u8(!(chef ? no_chef_candidate : no_staff_candidate));
        if (page != OVERVIEW_PAGE) {
            hire_ok_button.disp(pass);
            hire_cancel_button.disp(pass);
        }
        break;
    }
    case FIRE:
        if (member) {
            // A special chef cannot be dismissed, so the pair is disabled and not drawn.
            // disp_action_texts then shows a paragraph in place of the question.
            const bool special = page == CHEF_PAGE && member->as_chef() && member->as_chef()->is_special();
            fire_ok_button.enabled = fire_cancel_button.enabled = u8(!special);
            if (!special) {
                fire_ok_button.disp(pass);
                fire_cancel_button.disp(pass);
            }
        }
        break;
    case LINK:
    case UNLINK:
        if (page == CHEF_PAGE && member && member->as_chef()) {
            const UnitChef* chef = member->as_chef();
            Button2D& ok = action == LINK ? link_ok_button : unlink_ok_button;
            Button2D& cancel = action == LINK ? link_cancel_button : unlink_cancel_button;
            const UnitChef* master = UnitChef::find_master();
            // A chef the master cannot take yet keeps the pair as it was, unseen.
            const bool offered = action == UNLINK || (master && master->can_link(chef->id) == 1);
            if (!chef->is_linkable()) {
                ok.enabled = cancel.enabled = 0;
            } else if (offered) {
                ok.enabled = cancel.enabled = 1;
                ok.disp(pass);
                cancel.disp(pass);
            }
        }
        break;
    case MYSTERY_ITEM:
        // The pair shows only when an item is selected, still exists and suits this member. The
        // entry is looked up on each pass, as the selection is just a number and its entry may be
        // gone.
        if (member && mystery_selected > 0) {
            const MysteriousItemEntry* held = mysterious_item_array.get(mystery_selected);
            if (held && member->can_use_mysterious_item(i16(held->item))) {
                mystery_ok_button.enabled = mystery_cancel_button.enabled = 1;
                mystery_ok_button.disp(pass);
                mystery_cancel_button.disp(pass);
            }
        }
        break;
    case PAY:
        if (member && current_firm) {
            raise_ok_button.enabled = raise_cancel_button.enabled = 1;
            if (pass == 1) put(24, 279, "RAISE_T", set_panel);
            for (Button2D* b : {&raise_ok_button, &raise_cancel_button, &wage_up_button, &wage_down_button})
                b->disp(pass);
        }
        break;
    case TRANSFER:
        // A transfer needs a second firm to go to. With only one, the controls are left out and
        // disp_rest_list explains why.
        if (member && company && company->firm_count() > 1) {
            transfer_ok_button.enabled = transfer_cancel_button.enabled = 1;
            transfer_ok_button.disp(pass);
            transfer_cancel_button.disp(pass);
            rest_slider.disp(pass);
        }
        break;
    default: break;
    }
}

void ChefInfoPanel::disp_skill_bar(i32 pass) {
    // Stays 0 when there is neither a candidate nor a member, so the empty bar is still drawn.
    // While hiring the candidate's skill is shown, not that of the chosen member.
    float f = 0.0f;
    if (action == HIRE) {
        if (!no_staff_candidate)
            if (const StaffInfo* s = staff_res.get(staff_candidate)) f = float(s->skill) / 100.0f;
    } else if (UnitStaff* m = shown_member()) {
        f = m->skill / 100.0f;
    }
    f = std::clamp(f, 0.0f, 1.0f);
    if (pass != 1) return;
    put(24, 220, "JSBAR_EM", set_panel);
    // The full bar is 102 pixels wide. A skill of 50 gives w = 51: source columns 0 to 50, drawn
    // from x = 25 up to 76. The source edge counts its last column while the right edge lies one
    // past it, hence the w - 1. At w = 0 that would be -1, so nothing is drawn.
    const i32 w = i32(102.0f * f);
    if (w > 0) put(25, 220, "BAR_FULL", set_panel, {.src_x2 = w - 1, .src_y2 = 7, .right = i16(25 + w), .bottom = 228});
    help_system.set_custom_help(25, 220, 127, 228, t_help_chefin_2(), t_help_chefin_1(i16(f * 100.0f)));
}

void ChefInfoPanel::disp_cuisine_summary(i32 pass, const StaffInfo* candidate, i32 chef) {
    // y moves on in every pass, though only pass 1 draws, because the layout at the end is worked
    // out from it. Two groups with three classes each take 2 + 6 rows of 16 pixels: y goes from
    // 249 to 377, the line is at 385 and the skill list starts at 393.
    i32 y = 249;
    // A nonzero chef must be the id of an existing unit, as the pointer is used without a test.
    // disp makes sure of that with live().
    UnitChef* c = chef ? unit_array.get(chef)->as_chef() : nullptr;
    if (candidate || c) {
        const i32 groups = RecipeRes::available_cuisine_groups(), types = RecipeRes::available_cuisine_types(),
                  classes = RecipeRes::available_cuisine_classes();
        for (i32 g = 1; g <= groups; ++g) {
            if (pass == 1) {
                put(24, y, "cskRowT", set_panel);
                i32 x = 44;
                for (i32 t = 1; t <= types && t <= 15; ++t)
                    if (RecipeRes::cuisine_type_group(t) == g) {
                        put(x, y, kTypeIcons[t - 1], set_panel);
                        // x moves only for types of this group, so the icons stand 24 pixels apart
                        // without gaps. The bar loop below starts at the same x and steps the same
                        // way, which keeps each bar under its icon; change both together.
                        x += 24;
                    }
            }
            y += 16;
            for (i32 k = 1; k <= classes && k <= 6; ++k) {
                if (RecipeRes::cuisine_class_group(k) != g) continue;
                if (pass == 1) {
                    // The row image alternates by class number, not by place in the group.
                    put(24, y, k % 2 ? "cskRowL" : "cskRowD", set_panel);
                    put(24, y, kClassIcons[k - 1], set_panel);
                    i32 x = 44;
                    for (i32 t = 1; t <= types; ++t) {
                        if (RecipeRes::cuisine_type_group(t) != g) continue;
                        const float s =
                            (candidate ? candidate->get_cuisine_skill(k, t) : c->update_cuisine_skill(k, t)) / 100.0f;
                        // A full bar is 17 pixels wide and fractions are cut off: a skill of 50
                        // gives 8 pixels, and one of 5 gives 0 and draws nothing.
                        const i32 w = i32(17.0f * std::clamp(s, 0.0f, 1.0f));
                        if (w > 0)
                            put(x + 4, y + 5, "CSKBARFU", set_panel,
                                {.src_x2 = w - 1, .src_y2 = 5, .right = i16(x + 4 + w), .bottom = i16(y + 11)});
                        x += 24;
                    }
                }
                y += 16;
            }
        }
    }
    if (pass == 1) put(24, y + 8, "LINE", set_panel);
    y += 16;
    // The buttons and the slider are moved only when the summary's height has changed, for
    // instance when more cuisine groups are available or the page loses its chef.
    if (skill_top_y != y) {
        skill_top_y = i16(y);
        all_skill_button.move(126, i16(y - 5), -1, -1, 0);
        menu_skill_button.move(126, i16(y - 5), -1, -1, 0);
        skill_slider.move(skill_slider.track[0], i16(y + 24), skill_slider.track[2], list_bottom_y);
        // The rows start 24 pixels below skill_top_y and take 16 pixels each, and a part row is
        // not counted: 125 pixels of room give (125 - 24) / 16 = 6 rows.
        skill_rows = i16((list_bottom_y - skill_top_y - 24) / 16);
    }
}

void ChefInfoPanel::disp_division_rows(i32 pass) {
    if (!current_firm) return;
    const i32 s = division_slider.value;
    for (i32 k = 1; k <= kDivisions; ++k) {
        DivisionList& d = division_lists[k];
        for (i32 j = 0; j < d.count; ++j) {
            DivisionRow& row = d.rows[j];
            // The + 1 leaves room for the division's title. With first_row 3 and the list scrolled
            // by 2, the first member stands at 112 + 16 * (3 + 1 + 0 - 2) = 144, right below the
            // title at 128.
            const i32 y = kDivisionTop + kRowHeight * (d.first_row + 1 + j - s);
            row.button.move(row.button.draw_rect[0], i16(y), row.button.draw_rect[2], i16(y + kRowHeight), 0);
            // Set before any drawing is skipped, so a row scrolled out of view is hidden as a
            // button too. The first and last of the division_rows lines both count as visible.
            row.button.visible = u8(y >= kDivisionTop && y <= kDivisionTop + kRowHeight * (division_rows - 1));
            Unit* u = unit_array.get(row.unit_id);
            UnitStaff* m = u ? u->as_staff() : nullptr;
            if (!row.button.visible) continue;
            row.button.disp(pass);
            if (pass == 1 && m) {
                float v = m->skill;
                // Chefs are rated differently from other staff: by reputation in a scenario and by
                // displayed_skill outside one. The help text of the column changes with it.
                if (u->unit_type == UNIT_CHEF) v = campaign_stage() ? float(m->reputation) : displayed_skill(u->id);
                small_bar(124, y, v, set_panel);
                small_bar(140, y, m->get_morale(true), set_panel);
            } else if (pass == 4 && m) {
                text(font_verdana_10, 30, y + 2, m->get_name(), kWhite, 117);
            }
        }
        // An empty division shows no title. The title is placed apart from its rows, so members
        // stay visible after their title has scrolled off the top.
        const i32 title = d.first_row - s;
        if (d.count > 0 && title >= 0 && title < division_rows) {
            const i32 y = kDivisionTop + kRowHeight * title;
            if (pass == 1) {
                put(24, y, "div", set_panel);
                help_system.set_help(120, y, 136, y + 16, k == 1 && campaign_stage() ? "Repu" : "Skills");
                help_system.set_help(136, y, 152, y + 16, "Morale");
            } else if (pass == 4) {
                if (const char* t = division_title(k))
                    font_verdana_10_bold.center_text(24, y - 2, 121, y + 14, t, kWhite, 0, {}, {});
            }
        }
    }
}

void ChefInfoPanel::disp_hire_list(i32 pass) {
    // The list gives way to the hire pop-up. Leaving here also skips the wider bound_x2 below, so
    // the panel keeps its narrow right edge meanwhile.
    if (popup_hire.is_shown()) return;
    const i32 s = hire_slider.value;
    if (pass == 1) put(216, 32, "hlPanel", set_hire_list);
    hire_slider.disp(pass);
    for (i32 k = kFirstHireJob; k <= kLastHireJob; ++k) {
        HireGroup& g = hire_groups[k];
        // The line of the group's header relative to the scroll position; it is negative once the
        // header has scrolled off the top.
        const i32 d = g.first_row - s;
        for (i32 j = 1; g.expanded && j <= g.count; ++j) {
            HireRow& row = g.rows[j];
            // Rows count from 1 because line d itself is the header. With d = 2 the header is at
            // 120 and the first candidate at 80 + 20 * 3 = 140.
            const i32 y = kHireTop + kHireRowHeight * (j + d);
            row.button.move(row.button.draw_rect[0], i16(y), row.button.draw_rect[2], i16(y + kHireRowHeight), 0);
            // The pressed look marks the chosen candidate. Each page remembers its own, so the
            // page decides which one to compare with.
            row.button.down = u8(row.candidate == (page == CHEF_PAGE ? chef_candidate : staff_candidate));
            row.button.visible = u8(y >= kHireTop && y <= 300);
            if (!row.button.visible) continue;
            row.button.disp(pass);
            const StaffInfo* c = staff_res.get(row.candidate);
            if (!c) continue;
            const float e = (k == UNIT_CHEF ? displayed_skill(row.candidate) : float(c->skill)) / 100.0f;
            if (pass == 1) {
                put(499, y + 5, "hlSkBg", set_hire_list);
                const i32 w = i32(50.0f * std::clamp(e, 0.0f, 1.0f));
                if (w > 0)
                    put(500, y + 5, "hlSkBar", set_hire_list,
                        {.src_x2 = w - 1, .src_y2 = 9, .right = i16(500 + w), .bottom = i16(y + 15)});
                help_system.set_custom_help(500, y + 5, 550, y + 15, t_help_chefin_2(),
                                            t_help_chefin_1(i16(100.0f * std::clamp(e, 0.0f, 1.0f))));
            } else if (pass == 4) {
                // A job and name longer than 95 characters together are cut by snprintf, never
                // written past the buffer.
                char line[96];
                std::snprintf(line, sizeof line, "%s -- %s", job_name(k), c->full_name);
                text(font_verdana_10_bold, 237, y + 2, line);
                text(font_verdana10_bold_outline, 554, y, misc.format_number(c->salary, kDollarStyle));
            }
        }
        // The two buttons stand on the same spot, a strip 7 pixels high within the 20-pixel line,
        // and are moved together even when out of view.
        for (Button2D* b : {&g.header, &g.toggle})
            b->move(b->draw_rect[0], i16(85 + kHireRowHeight * d), b->draw_rect[2], i16(92 + kHireRowHeight * d), 0);
        // An empty group, or one whose header is out of view, hides both buttons. The rows were
        // handled above, so the members of a group whose header has scrolled off still show.
        if (d < 0 || d > kHireLines - 1 || g.count == 0) {
            g.header.visible = g.toggle.visible = 0;
            continue;
        }
        if (pass == 1) put(232, kHireTop + kHireRowHeight * d, "hlBarHe", set_hire_list);
        // Exactly one of the pair is visible: toggle while the group is open, header while it is
        // closed.
        g.toggle.visible = g.expanded;
        g.header.visible = u8(!g.expanded);
        (g.expanded ? g.toggle : g.header).disp(pass);
        if (pass == 4) text(font_verdana_10_bold, 234, 82 + kHireRowHeight * d, job_name(k));
    }
    if (pass == 1) {
        help_system.set_help(232, 47, 498, 79, "CHlName");
        help_system.set_help(498, 47, 552, 79, "CHlSkill");
        help_system.set_help(552, 47, 617, 79, "CHlWage");
    }
    // disp sets the narrow edge back in pass 1 before this runs, so the wide edge lasts only as
    // long as the list is drawn.
    bound_x2 = 655;
}

void ChefInfoPanel::disp_rest_list(i32 pass) {
    UnitStaff* member = shown_member();
    if (!rest_list) return;
    if (!member || !company || company->firm_count() < 2) {
        // Rows drawn by an earlier frame take no click while the list is not shown.
        for (i32 l = 1; l <= rest_list_count; ++l) {
            rest_list[l].header.visible = 0;
            for (i32 n = 0; n < rest_list[l].count; ++n) rest_list[l].rows[n].button.visible = 0;
        }
    }
    if (!member) return;
    if (!company || company->firm_count() < 2) {
        // The member is there but has nowhere to go, so a short explanation takes the place of the
        // list.
        if (pass == 4) font_verdana_10.put_paragraph(28, 273, 128, 373, t_chefin_chefin_18(), kWhite, {});
        return;
    }
    const i32 v = rest_slider.value;
    const i32 current_city = current_firm ? current_firm->city : 0;
    const i32 last_y = kRestTop + kRowHeight * (rest_rows - 1);
    // Becomes 1 after a city that has only the current firm: it shows neither header nor rows, so
    // the groups after it move up one line to close the gap.
    i32 shift = 0;
    for (i32 l = 1; l <= rest_list_count; ++l) {
        if (!city_array.get_city(l)) continue;
        CityGroup& g = rest_list[l];
        // Such a city holds no possible target, as the firm on show cannot receive its own member.
        const bool only_current = l == current_city && g.count == 1;
        i32 k = 0;
        for (i32 n = 0; n < g.count; ++n) {
            TransferRow& row = g.rows[n];
            // Rows of a closed city and the firm the member already works for are hidden. The
            // latter does not advance k, so the rows after it leave no gap.
            if (!g.expanded || row.firm_number == firm_index) {
                row.button.visible = 0;
                continue;
            }
            // As an example, with a city's first_row at 2, v = 1 and shift = 0, its first firm
            // stands at 273 + 16 * (2 + 1 + 0 - 1) = 305, one line below the header.
            const i32 y = kRestTop + kRowHeight * (g.first_row + 1 + k - v - shift);
            // The stripes follow k, the count of rows placed, not n. Skipping the current firm
            // would otherwise put two equal stripes next to each other.
            if (pass == 1) row.button.set_face(Button2D::NORMAL, k % 2 ? "CLISTLI" : "CLISTDA", 0);
            row.button.move(row.button.draw_rect[0], i16(y), row.button.draw_rect[2], i16(y + kRowHeight), 0);
            row.button.visible = u8(y >= kRestTop && y <= last_y);
            if (row.button.visible) {
                row.button.disp(pass);
                const Firm* f = company_firm(row.firm_number);
                if (pass == 4 && f && f->get_name()[0]) text(font_verdana_10, 27, y + 2, f->get_name(), kWhite, 147);
            }
            ++k;
        }
        const i32 h = g.first_row - v - shift;
        const bool header = g.count > 0 && !only_current && h >= 0 && h < rest_rows;
        g.header.visible = u8(header);
        if (header) {
            // The new bottom is the new top plus the old height, so repeated moves do not change
            // the button's size.
            g.header.move(g.header.draw_rect[0], i16(277 + kRowHeight * h), g.header.draw_rect[2],
                          i16(277 + kRowHeight * h + (g.header.draw_rect[3] - g.header.draw_rect[1])), 0);
            if (pass == 1) put(24, kRestTop + kRowHeight * h, "LIBOX_BL", set_panel);
            g.header.disp(pass);
            const CityRecord* c = city_array.get_city(l)->record();
            if (pass == 4 && c) text(font_verdana_10_bold, 27, 275 + kRowHeight * h, c->title);
        }
        // Set at the end of the loop, so it affects only the cities that follow and not this one.
        if (only_current) shift = 1;
    }
}

void ChefInfoPanel::disp_member_block() {
    if (page == OVERVIEW_PAGE || !current_firm) return;
    Font2D& plain = font_verdana_10;
    Font2D& bold = font_verdana_10_bold;
    Font2D& value = font_verdana10_bold_outline;
    const bool hiring = action == HIRE;
    const bool chef_page = page == CHEF_PAGE;
    if (chef_page && (action == NO_ACTION || hiring)) {
        text(bold, 24, 236, t_chefin_chefin_63(), kBlack);
        text(bold, 24, skill_top_y + 3, t_chefin_chefin_62(), kBlack);
    } else if (chef_page) {
        const char* caption = action == INVENTORY_VIEW ? t_chefin_chefin_59()
                              : action == STATUS_VIEW  ? t_chefin_chefin_60()
                                                       : t_chefin_chefin_61();
        // The caption box takes its size from the skill view button, whichever view is open: 5
        // pixels less in width and 3 in height. A 60-pixel button gives a box from x = 24 to 79.
        plain.center_text(24, 210, 24 + view_skill_button.draw_rect[2] - view_skill_button.draw_rect[0] - 5,
                          210 + view_skill_button.draw_rect[3] - view_skill_button.draw_rect[1] - 3, caption, kWhite, 0,
                          {}, {});
    }
    text(value, 24, 36,
         chef_page ? (hiring ? t_chefin_chefin_35() : t_chefin_chefin_36())
                   : (hiring ? t_chefin_chefin_38() : t_chefin_chefin_39()));
    const bool campaign = campaign_stage();
    if (hiring) {
        text(plain, 88, 149, t_chefin_chefin_40());
        text(plain, 88, 165, t_chefin_chefin_41());
        // In a scenario the chef page gets a reputation line here, which moves the age down by 16
        // pixels: its label from 181 to 197 and its number from 179 to 195. Change labels and
        // numbers together.
        if (chef_page && campaign) text(plain, 88, 181, t_chefin_chefin_43());
        text(plain, 88, chef_page && campaign ? 197 : 181, t_chefin_chefin_42());
        const bool none = chef_page ? no_chef_candidate : no_staff_candidate;
        const StaffInfo* c = none ? nullptr : staff_res.get(chef_page ? chef_candidate : staff_candidate);
        // Without a candidate a short text stands within the portrait's area, and the name and
        // values are left out.
        if (!c) {
            plain.put_paragraph(28, 138, 76, 198, t_chefin_chefin_3(), kWhite, {});
            return;
        }
        bold.center_text(42, 104, 174, 120, c->full_name, kWhite, 0, {}, {});
        text(value, 125, 163, wage_text(c->salary));
        if (chef_page) {
            text(value, 114, campaign ? 195 : 179, number(c->age));
            if (campaign) text(value, 146, 179, number(c->reputation));
            text(bold, 24, 216, t_chefin_chefin_1());
        } else {
            text(value, 114, 180, number(c->age));
            plain.put_paragraph(24, 244, 114, 269, t_chefin_chefin_2(job_name(c->job)), kWhite, {});
        }
        return;
    }
    text(plain, 88, 148, t_chefin_chefin_45());
    text(plain, 88, 164, t_chefin_chefin_41());
    // The same extra line as in the hiring block. Morale and age move down by 16 pixels when it
    // shows, in the labels here and in the values further down.
    const bool rep = chef_page && campaign;
    if (rep) text(plain, 88, 180, t_chefin_chefin_43());
    text(plain, 88, rep ? 196 : 180, t_chefin_chefin_44());
    text(plain, 88, rep ? 212 : 196, t_chefin_chefin_42());
    UnitStaff* m = shown_member();
    if (!m) {
        plain.put_paragraph(28, 138, 76, 198, chef_page ? t_chefin_chefin_6() : t_chefin_chefin_7(), kWhite, {});
        return;
    }
    bold.center_text(42, 104, 174, 120, m->get_name(), kWhite, 0, {}, {});
    text(bold, 88, 129, chef_page ? t_chefin_chefin_4() : job_name(m->unit_type));
    // This is the difference of the calendar years, not of full years served: someone hired in
    // December shows 1 from the following January.
    const i32 years = date_info.get_date_part(game_clock.day, 'Y') - date_info.get_date_part(m->hire_date, 'Y');
    text(value, 174, 147, number(years));
    text(value, 125, 163, wage_text(m->salary));
    if (rep) text(value, 146, 179, number(m->reputation));
    text(value, 125, rep ? 195 : 179, number(i32(m->get_morale(true))));
    text(value, 114, rep ? 211 : 195, number(m->get_age(true)));
}

void ChefInfoPanel::disp_skill_table() {
    text(font_verdana_10, 239, skill_top_y + 4, t_chefin_chefin_8());
    text(font_verdana_10, 339, skill_top_y + 4, t_chefin_chefin_9());
    // A candidate goes before the chef, so while hiring the table shows the person who may be
    // hired. If there is no valid candidate it falls back to the chosen chef.
    const StaffInfo* candidate = action == HIRE && !no_chef_candidate ? staff_res.get(chef_candidate) : nullptr;
    Unit* u = candidate ? nullptr : unit_array.get(chef_unit_id);
    UnitChef* chef = u ? u->as_chef() : nullptr;
    if (!candidate && !chef) return;
    // Rows are cuisine classes 1 to 3 and columns are types 2 to 5. The last cell, r = 2 and k =
    // 3, shows class 3 with type 5 at x = 314, y = 301.
    for (i32 r = 0; r < 3; ++r)
        for (i32 k = 0; k < 4; ++k) {
            const float v =
                candidate ? candidate->get_cuisine_skill(r + 1, k + 2) : chef->update_cuisine_skill(r + 1, k + 2);
            text(font_verdana_10, 224 + 30 * k, 269 + 16 * r, number(i32(v)));
        }
}

void ChefInfoPanel::disp_action_texts() {
    if (page == OVERVIEW_PAGE) return;
    Font2D& plain = font_verdana_10;
    Font2D& bold = font_verdana_10_bold;
    UnitStaff* m = shown_member();
    if (action == PAY && m && current_firm) {
        // kNoWage means that no amount has been set, and a text takes the place of the number.
        text(font_verdana10_bold_outline, 51, 280, new_wage == kNoWage ? t_chefin_chefin_5() : number(new_wage));
        text(bold, 24, 236, t_chefin_chefin_49(), kBlack);
        text(plain, 24, 250, t_chefin_chefin_50());
        text(plain, 24, 261, t_chefin_chefin_51());
    } else if (action == FIRE && m) {
        // The same test as in disp_buttons, which leaves out the OK pair for a special chef. Keep
        // the two alike, or the question would stand without its buttons.
        if (page == CHEF_PAGE && m->as_chef() && m->as_chef()->is_special()) {
            plain.put_paragraph(28, 273, 128, 343, t_chefin_chefin_33(), kWhite, {});
        } else {
            text(bold, 24, 237, t_chefin_chefin_46(), kBlack);
            text(plain, 24, 251, t_chefin_chefin_47());
            text(plain, 24, 262, t_chefin_chefin_48());
        }
    } else if (action == TRANSFER && m && company && company->firm_count() > 1) {
        // Shown under the same conditions as the transfer buttons, so the caption never appears
        // without them.
        text(bold, 24, 236, t_chefin_chefin_52(), kBlack);
        text(plain, 24, 250, t_chefin_chefin_53());
        text(plain, 24, 261, t_chefin_chefin_54());
    }
    // These labels belong to the skill bar, which the staff page draws whatever the action is, so
    // they do not depend on one either.
    if (page == STAFF_PAGE) {
        text(plain, 24, kSkillLabelY, t_chefin_chefin_55());
        text(plain, 130, 218, t_chefin_chefin_56());
    }
    // The three lines stand 15 pixels apart beside the radios and must keep their order: the first
    // choice uses the same text for porters and for floor staff, the other two differ.
    if (page == STAFF_PAGE && action == NO_ACTION && assign_radio_1.enabled && m && m->as_porter()) {
        text(bold, 24, 239, t_chefin_chefin_75(), kBlack);
        text(plain, 39, 254, t_chefin_chefin_72());
        text(plain, 39, 269, t_chefin_chefin_76());
        text(plain, 39, 284, t_chefin_chefin_77());
    } else if (page == STAFF_PAGE && action == NO_ACTION && assign_radio_1.enabled && m && served_floor(*m)) {
        text(bold, 24, 239, t_chefin_chefin_71(), kBlack);
        text(plain, 39, 254, t_chefin_chefin_72());
        text(plain, 39, 269, t_chefin_chefin_73());
        text(plain, 39, 284, t_chefin_chefin_74());
    }
}

bool ChefInfoPanel::draw_slider(Slider2D* s, i32 pass) {
    // The bar is images only, so the other passes draw nothing, yet the result is true for them
    // too. The images come from the global chef_panel.
    if (pass == 1) draw_panel_scroll_bar(*s, chef_panel.set_panel);
    return true;
}
