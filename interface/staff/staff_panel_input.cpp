// The staff panel's input step and its commands: pages, stepping through
// the staff and the candidates, the actions and their confirmations
// (hiring, firing, pay, transfers), the overview's rows, the hire list and
// the transfer list. A step without its subject (no restaurant, a member
// who is gone, no candidate on offer) changes nothing.
#include <algorithm>

#include "engine/app/input_device.h"
#include "engine/base/misc.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/city/city_array.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/state/panel_hooks.h"
#include "game/interior/floor.h"
#include "game/res/model_res.h"
#include "game/res/staff_res.h"
#include "game/res/unit_appearance.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "game/units/unit_porter.h"
#include "game/res/unit_res.h"
#include "game/units/unit_staff.h"
#include "generated/texts/t_chefin.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/panel_layout.h"
#include "interface/staff/staff_panel.h"
#include "interface/lesson_window.h"

namespace {

// hire() writes one of these into look.model_class for service staff: 5 when the record's gender
// is 'M', 10 for anything else. Chefs take their class from staff_model_class() instead.
constexpr i32 kModelClassMale = 5, kModelClassFemale = 10;
// One wage click moves 10 times the current step factor, and the factor itself is multiplied by 10
// after every 10 clicks in the same direction.
constexpr i32 kWageStep = 10, kStepGrowth = 10, kStepsPerGrowth = 10;

// Jobs count from 1, so 0 and numbers above unit_res.count give an empty string, which can go into
// a message as it is.
const char* job_name(i32 job) { return job >= 1 && job <= unit_res.count ? unit_res.get_job_name(job) : ""; }

// The city view shows the floor (one of the firm's storeys) unless it already does.
void show_floor(Firm* firm, const Floor* floor) {
    if (!firm || !floor || city_view.shown_floor() == floor) return;
    // Storeys are numbered from 1, and the view is switched by number, not by pointer. A floor
    // that is not among this firm's storeys matches nothing and leaves the view as it was.
    for (i32 i = 1; i <= firm->floor_count(); ++i)
        if (firm->get_floor(i) == floor) city_view.show_firm_floor(firm->id, i);
}

// A new chef's floor: the view turns to it and its camera, clamped over the
// restaurant, glides there from where it stands.
void show_hired_floor(Firm* firm, const Floor* floor) {
    // The same test stands in show_floor(), but it is needed here too: without it the camera would
    // be sent gliding even when the floor is already in view.
    if (!firm || !floor || city_view.shown_floor() == floor) return;
    show_floor(firm, floor);
    if (!city_view.view || !city_view.cam_man) return;
    // The copy is taken after show_floor(), so it starts from the camera as it stands on the new
    // floor. Only the copy is clamped; the live camera stays the glide's starting point.
    CameraParams target = city_view.view->camera;
    city_view.clamp_camera(&target);
    city_view.cam_man->set_target(city_view.view->camera, target);
}

}  // namespace

// ---- commands -----------------------------------------------------------------------------------------------

void ChefInfoPanel::show_popup(PopUpWin& popup, const char* message) {
    // The pop-up takes at most its 200 characters, whatever the names make of the text.
    popup.set_text(message);
    popup.show();
}

// Copies the shown member's salary into new_wage, the pending figure that step_wage() edits and
// confirm_pay() writes back. Without a restaurant, units or a shown member, new_wage keeps its
// earlier value.
void ChefInfoPanel::load_new_wage() {
    if (!current_firm || current_firm->unit_count() == 0) return;
    if (UnitStaff* m = shown_member()) new_wage = m->salary;
}

// Changes new_wage alone; the member's salary stays untouched until confirm_pay(). The answer is
// false when nothing moved: another action is running, no wage is loaded, no member is shown or
// the limit is reached.
bool ChefInfoPanel::step_wage(bool up) {
    if (action != PAY || new_wage == kNoWage) return false;
    UnitStaff* m = shown_member();
    if (!m) return false;
    if (up) {
        if (new_wage >= kMaxWage) return false;
        new_wage = std::min(kMaxWage, new_wage + kWageStep * wage_up_step);
        // The step speeds up as clicks add up. With the count at 0 and the step at 1, ten clicks
        // raise 500 to 600; the tenth makes the step 10, so the eleventh gives 700. Downward
        // clicks have their own count and step.
        if (++wage_up_count % kStepsPerGrowth == 0) wage_up_step = i16(wage_up_step * kStepGrowth);
        return true;
    }
    const StaffInfo* record = staff_res.get(m->staff_id);
    // A wage cannot be stepped below half the salary in the member's record, in whole numbers:
    // 1501 gives 750. A member without a record can go down to 0.
    const i32 floor = record ? record->salary / 2 : 0;
    // This also covers a wage already below the limit. Without the test, the std::max below would
    // raise it on a click meant to lower it.
    if (floor >= new_wage) return false;
    new_wage = std::max(floor, new_wage - kWageStep * wage_down_step);
    if (++wage_down_count % kStepsPerGrowth == 0) wage_down_step = i16(wage_down_step * kStepGrowth);
    return true;
}

void ChefInfoPanel::confirm_pay() {
    if (action != PAY) return;
    UnitStaff* m = shown_member();
    if (!m) return;
    // The call comes first, while m->salary still holds the old wage; after the next line the old
    // figure is gone.
    m->apply_salary_change(new_wage);
    m->salary = new_wage;
}

// Puts the shown candidate to work: check the candidate, ask the firm whether the job may be
// filled, find a spot, build the look, add the unit to the floor, then move on to the next
// candidate. Nothing is changed before add_unit(), so each earlier return leaves the staff as they
// were. The action stays HIRE throughout, so the player can go on hiring.
void ChefInfoPanel::hire() {
    if (action != HIRE) return;
    const bool chef_page = page == CHEF_PAGE;
    Firm* f = current_firm;
    if (!f || page == OVERVIEW_PAGE || (chef_page ? no_chef_candidate : no_staff_candidate)) return;
    const i16 record_id = chef_page ? chef_candidate : staff_candidate;
    const StaffInfo* r = staff_res.get(record_id);
    // The cursor can still stand on someone who has been employed since, for example when
    // step_candidate() found nobody else and left it in place, so employment is checked again
    // here.
    if (!r || is_candidate_employed(record_id, chef_page ? CHEF_JOBS : STAFF_JOBS)) return;
    const i32 job = chef_page ? i32(UNIT_CHEF) : i32(r->job);
    if (!f->may_hire_staff_kind(job)) {
        show_popup(popup_hire, chef_page ? t_chefin_chefin_21() : t_chefin_chefin_24(job_name(job)));
        return;
    }
    i32 x = 0, y = 0;
    i16 floor_id = 0;
    float height = 0;
    // Fills in the cell and the floor's id that add_unit() needs. When no spot is found the hiring
    // ends here without a message.
    if (!f->find_spot_for_unit_kind(job, &x, &y, &floor_id, &height)) return;
    Floor* floor = floor_array.get(floor_id);
    if (!floor) return;
    UnitAppearance look{};
    look.clear();
    if (chef_page) {
        // A chef record with head_model 0 describes a figure in one piece: its body_model goes
        // into unique_model, and head and body stay as clear() left them. Other chefs are put
        // together from a head and a body.
        if (r->head_model == 0) {
            look.unique_model = r->body_model;
        } else {
            look.head_model = r->head_model;
            look.body_model = r->body_model;
        }
        look.model_class = i16(staff_model_class(*r));
    } else {
        look.model_class = i16(r->gender == 'M' ? kModelClassMale : kModelClassFemale);
        look.head_model = r->head_model;
        look.body_model = r->body_model;
    }
    // The record's id goes along with the new unit, which is how step_wage() later finds the
    // salary record through the member's staff_id.
    const i16 id = floor->add_unit(job, x, y, &look, record_id, 0, 0);
    Unit* u = unit_array.get(id);
    if (chef_page) {
        chef_unit_id = id;
        show_hired_floor(f, u ? u->get_floor() : nullptr);
        if (u && u->as_chef()) show_popup(popup_hire, t_chefin_chefin_22(u->as_staff()->get_name()));
        // The person just hired should not stay on offer. step_candidate() skips the employed, and
        // if nobody is left it sets the flag that makes hire() return early.
        step_candidate(&chef_candidate, &no_chef_candidate, true, 1);
        chef_chosen = 0;
    } else {
        staff_unit_id = id;
        if (u && u->as_staff()) show_popup(popup_hire, t_chefin_chefin_25(u->as_staff()->get_name(), job_name(job)));
        step_candidate(&staff_candidate, &no_staff_candidate, false, 1);
        staff_chosen = 0;
    }
    build_skill_list();
    build_portrait();
    build_hire_list();
}

// Removes the shown member from its floor and then picks the next one of the same page. All
// checks, including the search for the member's position, come before the first change, so a
// refused firing leaves unit and panel alone.
void ChefInfoPanel::fire() {
    if (action != FIRE || !current_firm) return;
    const bool chef_page = page == CHEF_PAGE;
    if (page == OVERVIEW_PAGE) return;
    const i16 id = chef_page ? chef_unit_id : staff_unit_id;
    if (id <= 0) return;
    Unit* u = unit_array.get(id);
    UnitStaff* m = !u ? nullptr : chef_page ? static_cast<UnitStaff*>(u->as_chef()) : u->as_staff();
    // Only a member who is there, works here and stands on its floor goes.
    if (!m || m->get_job_constant() == 0) return;
    // A special chef cannot be fired; the click passes without a message. as_chef() needs no null
    // test here, because on the chef page m itself came from as_chef().
    if (chef_page && m->as_chef()->is_special()) return;
    Floor* floor = m->get_floor();
    // Floor units are counted from 1, so 0 can stand for not found. remove_unit() takes this
    // position, not the unit's id.
    i32 position = 0;
    for (i32 i = 1; floor && i <= floor->units.count && !position; ++i)
        if (floor->get_unit(i) == m) position = i;
    if (!position) return;
    // The message is built before the removal because it needs the member's name; m is not used
    // again after remove_unit().
    show_popup(popup_fire, t_chefin_chefin_27(m->get_name()));
    m->stop(true);
    floor->remove_unit(position);
    play_effect("I_DELSTF");

    Firm* f = current_firm;
    i16& cursor = chef_page ? chef_cursor : staff_cursor;
    i16& shown_id = chef_page ? chef_unit_id : staff_unit_id;
    // Cleared before the search, so that the panel has no shown member if nobody of this kind is
    // left.
    shown_id = 0;
    const i32 n = f->unit_count();
    if (n > 0) {
        // Starting one before the cursor makes the first try the cursor's own position, where a
        // later unit may have moved up. With cursor 4 and 5 units left, the order is 4, 5, 1, 2,
        // 3; with cursor 6 it starts over at 1.
        i32 c = cursor - 1;
        for (i32 moves = 0; moves < n; ++moves) {
            c = c >= n ? 1 : c + 1;
            if (c < 1) c = 1;
            const Unit* next = unit_array.get(f->get_unit_id(c));
            if (next && (chef_page ? next->unit_type == UNIT_CHEF : is_staff_job(next->unit_type))) {
                shown_id = next->id;
                cursor = i16(c);
                break;
            }
        }
    }
    build_skill_list();
    build_portrait();
}

// Ties the shown chef to the master chef or releases it. The boolean results of add_linked_chef()
// and remove_linked_chef() choose between the success and failure texts. Without a master or a
// shown chef nothing happens, and the action is not ended here in either case.
void ChefInfoPanel::confirm_link(bool link) {
    UnitChef* master = UnitChef::find_master();
    if (!master || chef_unit_id < 1) return;
    Unit* u = unit_array.get(chef_unit_id);
    UnitChef* chef = u ? u->as_chef() : nullptr;
    if (!chef) return;
    const char* text = nullptr;
    if (link) {
        if (UnitChef::add_linked_chef(master, chef_unit_id)) {
            // Rounded, so the middle text comes half of the time.
            const i32 pick = misc.random_range(0, 2);
            text = pick == 0   ? t_chefin_chefin_85(chef->get_name())
                   : pick == 1 ? t_chefin_chefin_86(chef->get_name())
                               : t_chefin_chefin_87(chef->get_name());
        } else {
            text = t_chefin_chefin_89();
        }
        show_popup(popup_link, text);
    } else {
        // The text depends on the result, so the link is removed while the message is being
        // chosen.
        text = master->remove_linked_chef(chef_unit_id) ? t_chefin_chefin_88(chef->get_name()) : t_chefin_chefin_90();
        show_popup(popup_unlink, text);
    }
}

// Moves the shown member to the restaurant picked in detect_rest_list(). The target is first asked
// whether it may take the job, then searched for a free cell, and only then is the member stopped
// and moved. The action stays TRANSFER, so another member can follow.
void ChefInfoPanel::transfer() {
    if (action != TRANSFER) return;
    // Zero means no row has been picked; start_action() and clear_target() set both fields to 0.
    // The player is told so and the action goes on.
    if (transfer_firm == 0 || transfer_city == 0) {
        show_popup(popup_hire, t_chefin_chefin_32());
        return;
    }
    const bool chef_page = page == CHEF_PAGE;
    const i16 id = chef_page ? chef_unit_id : page == STAFF_PAGE ? staff_unit_id : 0;
    if (id <= 0) return;
    // Clears the remembered target and the row selection together, so that the list does not show
    // a choice that transfer() would refuse.
    auto clear_target = [&] {
        transfer_firm = transfer_city = 0;
        select_transfer_row(0, 0);
    };
    // Choosing the member's own restaurant gives a null target. The whole block below is then
    // skipped, and the method ends by resetting the selection without moving anyone.
    Firm* target = transfer_firm != firm_index ? company_firm(transfer_firm) : nullptr;
    Unit* u = unit_array.get(id);
    UnitStaff* m = !u ? nullptr : chef_page ? static_cast<UnitStaff*>(u->as_chef()) : u->as_staff();
    if (target) {
        const i32 job = chef_page ? UNIT_CHEF : (u ? u->unit_type : 0);
        if (!target->may_hire_staff_kind(job)) {
            show_popup(popup_hire, chef_page ? t_chefin_chefin_28() : t_chefin_chefin_30());
            return;
        }
        if (!current_firm || !m || m->get_job_constant() == 0) {
            if (!chef_page) {
                staff_chosen = 0;
                select_first_members();
                clear_target();
            }
            return;
        }
        i32 x = 0, y = 0;
        i16 floor_id = 0;
        float height = 0;
        bool cell = false;
        // A closed restaurant is served from its layout floor, where a random free cell will do.
        // An open one is asked for a spot that suits the job, as in hire().
        if (target->open_state == FIRM_CLOSED) {
            if (Floor* layout = target->get_layout_floor()) {
                cell = layout->find_random_free_cell(&x, &y, -1);
                floor_id = i16(layout->id);
            }
        } else {
            cell = target->find_spot_for_unit_kind(job, &x, &y, &floor_id, &height);
        }
        if (cell) {
            // The member is stopped before it leaves its floor, in the same order as in fire().
            m->stop(true);
            m->move_to_floor(floor_id, x, y);
            (chef_page ? chef_chosen : staff_chosen) = 0;
            select_first_members();
            clear_target();
            return;
        }
        // A porter for whom no cell was found gets a message, and the chosen row stays, so another
        // restaurant can be tried. Other jobs go on to the reset below.
        if (!chef_page && job == UNIT_PORTER) {
            show_popup(popup_hire, t_chefin_chefin_31());
            return;
        }
    }
    (chef_page ? chef_chosen : staff_chosen) = 0;
    // Reached when no move was made: there was no other restaurant as target, or no cell for a job
    // other than porter.
    select_first_members();
    if (!chef_page) clear_target();
}

// ---- actions --------------------------------------------------------------------------------------------------

namespace {

// An action's button comes up and its confirmation pair stops taking clicks.
void end_pair(Button2D& action, Button2D& ok, Button2D& cancel) {
    action.down = 0;
    ok.enabled = cancel.enabled = 0;
}

}  // namespace

// Resets the buttons of an action but leaves the field action alone; callers set that themselves
// right after. The hire pair stays enabled, because it is created so and is read whatever the
// action. The views and NO_ACTION have nothing to reset.
void ChefInfoPanel::end_action(i16 old_action) {
    switch (old_action) {
    case HIRE: hire_button.down = 0; break;
    case FIRE: end_pair(fire_button, fire_ok_button, fire_cancel_button); break;
    case TRANSFER: end_pair(transfer_button, transfer_ok_button, transfer_cancel_button); break;
    case PAY: end_pair(raise_button, raise_ok_button, raise_cancel_button); break;
    case LINK: end_pair(link_button, link_ok_button, link_cancel_button); break;
    case UNLINK: end_pair(unlink_button, unlink_ok_button, unlink_cancel_button); break;
    case MYSTERY_ITEM: end_pair(mystery_button, mystery_ok_button, mystery_cancel_button); break;
    default: break;
    }
}

// Each command works as a switch: a second click on the running one ends it. HIRE has its own
// branch because it also changes the candidates and lists, and because from the overview it must
// first open a page that can show a candidate.
void ChefInfoPanel::start_action(i16 new_action) {
    if (new_action == HIRE) {
        staff_res.refresh_candidates(true);
        if (page == OVERVIEW_PAGE) {
            if (!current_firm) {
                // Without a restaurant there is nobody to hire for, so the button is let up again
                // and the page stays the overview.
                hire_button.down = 0;
                return;
            }
            end_action(action);
            page = CHEF_PAGE;
            action = HIRE;
            chef_tab_button.down = 1;
            staff_tab_button.down = 0;
        } else if (action == HIRE) {
            end_action(action);
            action = NO_ACTION;
        } else {
            end_action(action);
            action = HIRE;
        }
        if (action == HIRE) {
            pick_chef_candidate = pick_staff_candidate = 1;
            select_first_candidates();
        }
        // Runs when hiring is switched off as well as on, so the page has members to show again
        // once the candidates go.
        select_first_members();
        build_skill_list();
        build_portrait();
        build_hire_list();
        return;
    }
    if (action == new_action) {
        end_action(action);
        action = NO_ACTION;
        return;
    }
    end_action(action);
    action = new_action;
    // Both preparations follow the change of action. Pay starts from the member's present salary,
    // and a transfer starts without a target, so an earlier choice cannot be confirmed by mistake.
    if (action == PAY) load_new_wage();
    if (action == TRANSFER) transfer_firm = transfer_city = 0;
    if (action == MYSTERY_ITEM) build_mystery_list();
}

// ---- input ------------------------------------------------------------------------------------------------------

bool ChefInfoPanel::detect_division_rows() {
    // Lists count from 1 but the rows within them from 0. A click on a row opens the page of that
    // member and makes it the shown one.
    for (i32 k = 1; k <= kDivisions; ++k) {
        DivisionList& d = division_lists[k];
        for (i32 j = 0; j < d.count; ++j) {
            DivisionRow& row = d.rows[j];
            Unit* u = unit_array.get(row.unit_id);
            // A row can outlive its unit, as the lists are built when the overview is opened. A
            // row whose unit is gone is passed over before its button is read.
            if (!u || !panel_clicked(row.button)) continue;
            row.button.down = 0;
            for (Button2D* b : {&hire_button, &raise_button, &transfer_button, &fire_button, &link_button,
                                &unlink_button, &mystery_button})
                b->down = 0;
            if (u->unit_type == UNIT_CHEF) {
                chef_unit_id = i16(row.unit_id);
                // The row's index goes into the cursor along with the id, so that step_member()
                // carries on from the clicked member and not from where the cursor stood before.
                chef_cursor = i16(row.staff_index);
                chef_chosen = 1;
                page = CHEF_PAGE;
                // Inventory and status are views of the chef page and may stay open when a chef is
                // picked. The branch for service staff drops them.
                if (action != INVENTORY_VIEW && action != STATUS_VIEW) action = NO_ACTION;
                staff_tab_button.down = 0;
                chef_tab_button.down = 1;
            } else {
                staff_unit_id = i16(row.unit_id);
                staff_cursor = i16(row.staff_index);
                staff_chosen = 1;
                page = STAFF_PAGE;
                action = NO_ACTION;
                chef_tab_button.down = 0;
                staff_tab_button.down = 1;
            }
            build_portrait();
            return true;
        }
    }
    return false;
}

bool ChefInfoPanel::detect_hire_list() {
    if (action != HIRE || page == OVERVIEW_PAGE) return false;
    // The slider is asked before the groups, so a press it takes does not reach a row. A folded
    // group answers to its header alone; an open one to its toggle and then to its rows, counted
    // from 1.
    if (hire_slider.detect()) return true;
    for (i32 k = kFirstHireJob; k <= kLastHireJob; ++k) {
        HireGroup& g = hire_groups[k];
        if (!g.expanded) {
            if (panel_clicked(g.header)) {
                toggle_hire_group(k);
                return true;
            }
            continue;
        }
        if (panel_clicked(g.toggle)) {
            toggle_hire_group(k);
            return true;
        }
        for (i32 j = 1; j <= g.count; ++j) {
            HireRow& row = g.rows[j];
            if (!panel_clicked(row.button)) continue;
            // One list holds chefs and service staff, so picking a row can change the page. Tabs,
            // candidate and the nobody-on-offer flag are set together, and the action stays HIRE.
            const bool chef = k == UNIT_CHEF;
            page = chef ? CHEF_PAGE : STAFF_PAGE;
            chef_tab_button.down = u8(chef);
            staff_tab_button.down = u8(!chef);
            (chef ? chef_candidate : staff_candidate) = i16(row.candidate);
            (chef ? no_chef_candidate : no_staff_candidate) = 0;
            build_skill_list();
            build_portrait();
            return true;
        }
    }
    return false;
}

bool ChefInfoPanel::detect_rest_list() {
    // The list may not exist yet. Its groups are indexed by city number from 1, and numbers
    // without a city are skipped.
    if (!rest_list) return false;
    for (i32 j = 1; j <= rest_list_count; ++j) {
        if (!city_array.get_city(j)) continue;
        CityGroup& g = rest_list[j];
        if (g.header.visible && panel_clicked(g.header)) {
            // The click flipped the header's down flag; the toggle sets it from the group.
            toggle_city_group(j);
            return true;
        }
        if (!g.expanded) continue;
        for (i32 n = 0; n < g.count; ++n) {
            TransferRow& row = g.rows[n];
            // The restaurant the panel is showing cannot be picked as its own target, and hidden
            // rows take no clicks.
            if (row.firm_number == firm_index || !row.button.visible || !panel_clicked(row.button)) continue;
            select_transfer_row(j, n);
            row.button.down = 1;
            // transfer() needs both fields, and neither may be 0; the city number j starts at 1.
            transfer_firm = row.firm_number;
            transfer_city = i16(j);
            return true;
        }
    }
    return rest_slider.detect() != 0;
}

void ChefInfoPanel::go_to_page(i16 new_page) {
    // A click on the open page's own tab changes nothing; it just keeps the tab pressed.
    if (new_page == page) {
        (page == CHEF_PAGE ? chef_tab_button : staff_tab_button).down = 1;
        return;
    }
    // Service staff have no inventory or status view, so these end on the way from the chef page.
    // Other actions, such as PAY or HIRE, carry over to the new page.
    if (new_page == STAFF_PAGE && page == CHEF_PAGE && (action == INVENTORY_VIEW || action == STATUS_VIEW))
        action = NO_ACTION;
    page = new_page;
    chef_tab_button.down = u8(page == CHEF_PAGE);
    staff_tab_button.down = u8(page == STAFF_PAGE);
    (page == CHEF_PAGE ? chef_chosen : staff_chosen) = 0;
    pick_chef_candidate = pick_staff_candidate = 1;
    select_first_members();
    select_first_candidates();
    // The shown member has changed, so the pending wage must be read again, and after
    // select_first_members(). Otherwise confirm_pay() could give the new member the previous one's
    // figure.
    if (action == PAY) load_new_wage();
    build_portrait();
}

// Walks the records in a circle from the cursor to the next person of the right kind who is on
// offer and not yet employed. If there is none, *none becomes 1 and the cursor keeps its place.
void ChefInfoPanel::step_candidate(i16* cursor, u8* none, bool chefs, i32 direction) {
    const i32 n = staff_res.count;
    i32 c = *cursor;
    // n moves bring the walk back to its start, so the present candidate is tried last: with 3
    // records, cursor 2 and direction 1, the order is 3, 1, 2. A sole candidate is thus found
    // again.
    for (i32 moves = 0; moves < n; ++moves) {
        c += direction;
        if (c > n) c = 1;
        if (c < 1) c = n;
        const StaffInfo* s = staff_res.get(c);
        const bool job = chefs ? s->job == UNIT_CHEF : is_staff_job(s->job);
        if (job && is_offered(c) && (!current_firm || !is_candidate_employed(c, chefs ? CHEF_JOBS : STAFF_JOBS))) {
            *cursor = i16(c);
            *none = 0;
            return;
        }
    }
    *none = 1;
}

// While hiring, the arrows step through candidates instead of members. Otherwise the walk is the
// same circle over the firm's units, also passing over hidden ones.
void ChefInfoPanel::step_member(i32 direction) {
    const bool chef_page = page == CHEF_PAGE;
    if (action == HIRE) {
        if (chef_page)
            step_candidate(&chef_candidate, &no_chef_candidate, true, direction);
        else
            step_candidate(&staff_candidate, &no_staff_candidate, false, direction);
        return;
    }
    const Firm* f = current_firm;
    if (!f) return;
    i16& cursor = chef_page ? chef_cursor : staff_cursor;
    i16& id = chef_page ? chef_unit_id : staff_unit_id;
    const i32 n = f->unit_count();
    // Cleared first, so that an id of 0 remains when no unit fits; fire() and transfer() then
    // refuse to act.
    id = 0;
    i32 c = cursor;
    for (i32 moves = 0; moves < n; ++moves) {
        c += direction;
        if (c > n) c = 1;
        if (c < 1) c = n;
        const Unit* u = unit_array.get(f->get_unit_id(c));
        if (u && !u->is_hidden() && (chef_page ? u->unit_type == UNIT_CHEF : is_staff_job(u->unit_type))) {
            id = u->id;
            cursor = i16(c);
            break;
        }
    }
    // The pending wage follows the member, whatever the action is.
    if (id) load_new_wage();
}

namespace {

// A step back or on through the page's members (or candidates); the camera
// stops following.
template <i32 kDirection>
bool show_next_member(ChefInfoPanel& p) {
    city_view.stop_follow(false);
    p.following = 0;
    if (p.page != ChefInfoPanel::OVERVIEW_PAGE) p.step_member(kDirection);
    p.build_skill_list();
    p.build_trash_buttons();
    p.update_mystery_usable();
    p.build_portrait();
    return true;
}

// The previous or next restaurant of the company, its first members shown.
template <i32 kDirection>
bool step_restaurant(ChefInfoPanel& p) {
    city_view.stop_follow(false);
    p.following = 0;
    if (kDirection < 0)
        top_menu_bar.previous_restaurant();
    else
        top_menu_bar.next_restaurant();
    p.chef_chosen = p.staff_chosen = 0;
    // Read after the menu bar has moved on, since the panel takes its restaurant from the city
    // view; select_first_members() then needs the new one.
    p.current_firm = city_view.current_firm();
    p.select_first_members();
    return true;
}

template <bool kUp>
bool move_wage(ChefInfoPanel& p) {
    // The result is dropped on purpose: a click at the wage limit still counts as taken and goes
    // no further.
    p.step_wage(kUp);
    return true;
}

// Inventory and status survive a visit to the overview, while other actions end. The division
// lists are rebuilt on each opening.
bool show_overview(ChefInfoPanel& p) {
    p.page = ChefInfoPanel::OVERVIEW_PAGE;
    if (p.action != ChefInfoPanel::INVENTORY_VIEW && p.action != ChefInfoPanel::STATUS_VIEW)
        p.action = ChefInfoPanel::NO_ACTION;
    p.hire_button.down = 0;
    p.build_division_lists();
    p.reset_portrait();
    return true;
}

template <ChefInfoPanel::Page kPage>
bool show_page(ChefInfoPanel& p) {
    p.go_to_page(kPage);
    return true;
}

template <ChefInfoPanel::Action kAction>
bool begin_action(ChefInfoPanel& p) {
    // The button table holds handlers that take nothing but the panel, so the action comes in as a
    // template argument, as the page does in show_page().
    p.start_action(kAction);
    return true;
}

// A cancel ends its action; the hire pair's cancel is read whatever the
// action, and ends only hiring.
template <ChefInfoPanel::Action kAction>
bool cancel_action(ChefInfoPanel& p) {
    if (p.action == kAction) {
        p.end_action(p.action);
        p.action = ChefInfoPanel::NO_ACTION;
    }
    return true;
}

// The comma makes each of these answer true even when the command refused, so the click is used up
// either way.
bool confirm_hire(ChefInfoPanel& p) { return p.hire(), true; }
bool confirm_fire(ChefInfoPanel& p) { return p.fire(), true; }
bool confirm_raise(ChefInfoPanel& p) { return p.confirm_pay(), true; }
bool confirm_transfer(ChefInfoPanel& p) { return p.transfer(), true; }
template <bool kLink>
bool confirm_linking(ChefInfoPanel& p) {
    p.confirm_link(kLink);
    return true;
}
// A refused item says nothing and leaves the input to the steps below.
bool confirm_item(ChefInfoPanel& p) { return p.confirm_mystery_item(); }

// The skill filter: all recipes, or only those on the restaurant's menu;
// off the chef page's plain view the click is dropped and the panel's
// reading ends there.
bool toggle_skill_filter(ChefInfoPanel& p) {
    if (p.page != ChefInfoPanel::CHEF_PAGE || p.action != ChefInfoPanel::NO_ACTION) return false;
    p.skill_filter = p.skill_filter == 1 ? 2 : 1;
    p.build_skill_list();
    return true;
}

// The view cycle of the chef page: details, inventory, status.
bool next_view(ChefInfoPanel& p) {
    // The three view buttons share one spot and this one handler, so the next view follows from
    // the current action: NO_ACTION to INVENTORY_VIEW, then STATUS_VIEW, then NO_ACTION again. Any
    // other action also leads to INVENTORY_VIEW.
    const i16 next = p.action == ChefInfoPanel::INVENTORY_VIEW ? ChefInfoPanel::STATUS_VIEW
                     : p.action == ChefInfoPanel::STATUS_VIEW  ? ChefInfoPanel::NO_ACTION
                                                               : ChefInfoPanel::INVENTORY_VIEW;
    // Must come before the assignment below, because end_action() needs the old action to let up
    // its buttons.
    p.end_action(p.action);
    p.action = next;
    if (p.action == ChefInfoPanel::INVENTORY_VIEW) p.build_trash_buttons();
    return true;
}

// A captain's or server's floor (0 every floor), or a porter's assignment;
// the radios follow when the member takes one.
template <i32 kChoice>
bool assign(ChefInfoPanel& p) {
    Unit* u = unit_array.get(p.staff_unit_id);
    // Gives a pointer to the unit's own floor setting, or null when it has none. In that case a
    // porter is tried, and any other unit leaves the radios alone.
    i16* floor = u ? ChefInfoPanel::served_floor(*u) : nullptr;
    if (floor)
        *floor = i16(kChoice);
    else if (u && u->as_porter())
        u->as_porter()->set_assignment(u8(kChoice));
    if (floor || (u && u->as_porter())) {
        Button2D* radios[] = {&p.assign_radio_1, &p.assign_radio_2, &p.assign_radio_3};
        for (i32 k = 0; k < 3; ++k) radios[k]->down = u8(k == kChoice);
    }
    return true;
}

constexpr ButtonOptions kPush = {.release_mode = 1};
// The command pairs but the hire pair are made greyed; starting a command
// offers its pair.
constexpr ButtonOptions kPushGreyed = {.release_mode = 1, .enabled = 0};

// The panel's buttons in the order of its record; `Row` names them.
enum Row : size_t {
    BACK_CHEF,
    NEXT_CHEF,
    NEXT_REST,
    BACK_REST,
    SWITCH,
    CHEF_TAB,
    STAFF_TAB,
    // FIRE, HIRE, TRANSFER, LINK and UNLINK are also actions of the panel. Out here the plain
    // names mean these rows, so the tables write P::FIRE for the action; inside the panel's
    // methods the plain names mean the actions.
    FIRE,
    FIRE_OK,
    FIRE_CANCEL,
    HIRE,
    HIRE_OK,
    HIRE_CANCEL,
    RAISE,
    RAISE_OK,
    RAISE_CANCEL,
    WAGE_UP,
    WAGE_DOWN,
    TRANSFER,
    TRANSFER_OK,
    TRANSFER_CANCEL,
    LINK,
    LINK_OK,
    LINK_CANCEL,
    UNLINK,
    UNLINK_OK,
    UNLINK_CANCEL,
    MYSTERY,
    MYSTERY_OK,
    MYSTERY_CANCEL,
    VIEW_INVENT,
    VIEW_SKILL,
    VIEW_STATUS,
    CLOSE,
    ALL_SKILL,
    MENU_SKILL,
    RADIO_1,
    RADIO_2,
    RADIO_3,
    // Must stay last: it gives kButtons its size and ends the loop in release_buttons().
    ROW_COUNT
};

using P = ChefInfoPanel;
// Row is the index into this table, so a new button needs the same place in both. A mismatch
// compiles but ties a row's name to another button's handler.
constexpr PanelButtonRow<P> kButtons[ROW_COUNT] = {
    {&P::back_chef_button, {"BACK_U", "BACK_D", "BACK_O"}, 23, 103, "BackChef", nullptr, show_next_member<-1>, kPush},
    {&P::next_chef_button, {"NEXT_U", "NEXT_D", "NEXT_O"}, 175, 103, "NextChef", nullptr, show_next_member<1>, kPush},
    {&P::next_rest_button, {"NEXT_U", "NEXT_D", "NEXT_O"}, 175, 79, "NextRest", nullptr, step_restaurant<1>, kPush},
    {&P::back_rest_button, {"BACK_U", "BACK_D", "BACK_O"}, 23, 79, "BackRest", nullptr, step_restaurant<-1>, kPush},
    {&P::switch_button,
     {"SWITCHU", "SWITCHD", "SWITCHO", "SWITCHDI"},
     172,
     202,
     "Switch",
     "SwiDis",
     show_overview,
     kPush},
    {&P::chef_tab_button,
     {"CHEF_U", "CHEF_D", "CHEF_O", "CHEF_F"},
     133,
     51,
     "ChefPane",
     "ChefPDis",
     show_page<P::CHEF_PAGE>,
     {.down = 1}},
    {&P::staff_tab_button,
     {"STAFF_U", "STAFF_D", "STAFF_O", "STAFF_F"},
     161,
     51,
     "WSPane",
     "WSPDis",
     show_page<P::STAFF_PAGE>},
    {&P::fire_button, {"FIRE_U", "FIRE_D", "FIRE_O", "FIRE_F"}, 172, 306, "FireBut", nullptr, begin_action<P::FIRE>},
    {&P::fire_ok_button, {"YAYU", "YAYD", "YAYO"}, 119, 277, "okD", nullptr, confirm_fire, kPushGreyed},
    {&P::fire_cancel_button,
     {"NAYU", "NAYD", "NAYO"},
     143,
     277,
     "cancelD",
     nullptr,
     cancel_action<P::FIRE>,
     kPushGreyed},
    {&P::hire_button, {"HIRE_U", "HIRE_D", "HIRE_O", "HIRE_F"}, 172, 234, "HireBut", "HireDis", begin_action<P::HIRE>},
    {&P::hire_ok_button, {"YAYU", "YAYD", "YAYO"}, 119, 211, "okD", nullptr, confirm_hire, kPush},
    {&P::hire_cancel_button, {"NAYU", "NAYD", "NAYO"}, 143, 211, "cancelD", nullptr, cancel_action<P::HIRE>, kPush},
    {&P::raise_button,
     {"RAISE_U", "RAISE_D", "RAISE_O", "RAISE_F"},
     172,
     258,
     "RaiseBut",
     nullptr,
     begin_action<P::PAY>},
    {&P::raise_ok_button, {"YAYU", "YAYD", "YAYO"}, 119, 279, "okD", nullptr, confirm_raise, kPushGreyed},
    {&P::raise_cancel_button,
     {"NAYU", "NAYD", "NAYO"},
     143,
     279,
     "cancelD",
     nullptr,
     cancel_action<P::PAY>,
     kPushGreyed},
    {&P::wage_up_button, {"UP_U", "UP_D", "UP_O"}, 96, 271, "RaiseSal", nullptr, move_wage<true>, kPush},
    {&P::wage_down_button, {"DOWN_U", "DOWN_D", "DOWN_O"}, 96, 287, "LowerSal", nullptr, move_wage<false>, kPush},
    {&P::transfer_button,
     {"TRAN_U", "TRAN_D", "TRAN_O", "TRAN_F"},
     172,
     282,
     "TranBut",
     nullptr,
     begin_action<P::TRANSFER>},
    {&P::transfer_ok_button, {"YAYU", "YAYD", "YAYO"}, 119, 251, "okD", nullptr, confirm_transfer, kPushGreyed},
    {&P::transfer_cancel_button,
     {"NAYU", "NAYD", "NAYO"},
     143,
     251,
     "cancelD",
     nullptr,
     cancel_action<P::TRANSFER>,
     kPushGreyed},
    {&P::link_button, {"APP_U", "APP_D", "APP_O", "APP_DI"}, 172, 330, "OAppBut", nullptr, begin_action<P::LINK>},
    {&P::link_ok_button, {"YAYU", "YAYD", "YAYO"}, 119, 277, "okD", nullptr, confirm_linking<true>, kPushGreyed},
    {&P::link_cancel_button,
     {"NAYU", "NAYD", "NAYO"},
     143,
     277,
     "cancelD",
     nullptr,
     cancel_action<P::LINK>,
     kPushGreyed},
    {&P::unlink_button, {"APP_U", "APP_D", "APP_O", "APP_DI"}, 172, 330, "TAppBut", nullptr, begin_action<P::UNLINK>},
    {&P::unlink_ok_button, {"YAYU", "YAYD", "YAYO"}, 119, 277, "okD", nullptr, confirm_linking<false>, kPushGreyed},
    {&P::unlink_cancel_button,
     {"NAYU", "NAYD", "NAYO"},
     143,
     277,
     "cancelD",
     nullptr,
     cancel_action<P::UNLINK>,
     kPushGreyed},
    {&P::mystery_button,
     {"ITEM_U", "ITEM_D", "ITEM_O", "ITEM_DI"},
     172,
     354,
     "MysBut",
     nullptr,
     begin_action<P::MYSTERY_ITEM>},
    {&P::mystery_ok_button, {"YAYU", "YAYD", "YAYO"}, 119, 277, "okD", nullptr, confirm_item, kPushGreyed},
    {&P::mystery_cancel_button,
     {"NAYU", "NAYD", "NAYO"},
     143,
     277,
     "cancelD",
     nullptr,
     cancel_action<P::MYSTERY_ITEM>,
     kPushGreyed},
    {&P::view_invent_button, {"buttonU", "buttonD", "buttonO"}, 24, 210, "Invent", nullptr, next_view, kPush},
    {&P::view_skill_button, {"buttonU", "buttonD", "buttonO"}, 24, 210, "Skill", nullptr, next_view, kPush},
    {&P::view_status_button, {"buttonU", "buttonD", "buttonO"}, 24, 210, "Status", nullptr, next_view, kPush},
    {&P::close_button, {"CLOSEU", "CLOSED", "CLOSEO"}, 190, 33, "CloseCh", nullptr, close_panel, kPush},
    {&P::all_skill_button,
     {"allSkU", "allSkD", "allSkO", "allSkDi"},
     126,
     -5,
     "AllSkill",
     nullptr,
     toggle_skill_filter,
     kPush},
    {&P::menu_skill_button,
     {"fmSkU", "fmSkD", "fmSkO", "fmSkDi"},
     126,
     -5,
     "MenuSkil",
     nullptr,
     toggle_skill_filter,
     kPush},
    {&P::assign_radio_1, {"RadioBG", "RadioOn", "RadioH"}, 24, 254, "AssnAuto", nullptr, assign<0>},
    {&P::assign_radio_2, {"RadioBG", "RadioOn", "RadioH"}, 24, 269, "AssnFirs", nullptr, assign<1>},
    {&P::assign_radio_3, {"RadioBG", "RadioOn", "RadioH"}, 24, 284, "AssnSeco", nullptr, assign<2>},
};

// The stepping buttons repeat while held.
constexpr ClickRead kRepeat = {.repeat = 1};

bool click(ChefInfoPanel& p, Row row, const ClickRead& read = {}) { return click_row(p, kButtons, row, read); }

// The rows read in turn once the lists and the views have had the click:
// the commands, the pages, the stepping, then the confirmations.
constexpr Row kCommandOrder[] = {HIRE, FIRE, RAISE, TRANSFER, LINK, UNLINK, MYSTERY, SWITCH, CHEF_TAB, STAFF_TAB};
constexpr Row kSteppingOrder[] = {BACK_CHEF, NEXT_CHEF, BACK_REST, NEXT_REST, WAGE_DOWN, WAGE_UP};

// The fire, link, unlink, mystery and pay confirmations stand on one spot,
// and a pair once drawn keeps its place: only the shown action's pair is
// asked, so another's left over from before cannot take its click.
struct ActionPair {
    Row row;
    ChefInfoPanel::Action action;
};
// The hire pair is missing because detect() reads it before this table, and TRANSFER_OK because it
// is read later, just before the restaurant list.
constexpr ActionPair kConfirmOrder[] = {
    {FIRE_OK, P::FIRE},
    {LINK_OK, P::LINK},
    {UNLINK_OK, P::UNLINK},
    {MYSTERY_OK, P::MYSTERY_ITEM},
    {RAISE_OK, P::PAY},
    {RAISE_CANCEL, P::PAY},
    {TRANSFER_CANCEL, P::TRANSFER},
    {FIRE_CANCEL, P::FIRE},
    {LINK_CANCEL, P::LINK},
    {UNLINK_CANCEL, P::UNLINK},
    {MYSTERY_CANCEL, P::MYSTERY_ITEM},
};

}  // namespace

void ChefInfoPanel::create_buttons() {
    // The link and mystery buttons' set is the panel's own.
    create_panel_buttons(*this, kButtons, set_panel, {0, 0});
}

void ChefInfoPanel::release_buttons() {
    for (size_t i = 0; i < ROW_COUNT; ++i) row_button(*this, kButtons, i).deinit();
}

// Reads the input in a fixed order and stops at the first reader that takes it; true means the
// input is used up. Lists and views come first, then pop-ups, keys, commands, stepping and
// confirmations, so moving a block changes who gets a click where areas overlap.
bool ChefInfoPanel::detect() {
    if (!shown) return false;
    if (tutorial_lesson::lesson_under_option_menu()) return false;
    if (page == OVERVIEW_PAGE && (detect_division_rows() || division_slider.detect())) return true;
    if (page == CHEF_PAGE && action == STATUS_VIEW && detect_status()) return true;
    if (page == CHEF_PAGE && action == INVENTORY_VIEW && detect_inventory()) return true;
    for (PopUpWin* p : {&popup_hire, &popup_fire, &popup_link, &popup_unlink})
        if (p->is_shown()) {
            // Modal: it takes the whole pass; its OK and Enter close it.
            const i32 result = p->detect();
            if (result == PopUpWin::OK || result == PopUpWin::ENTER_KEY) p->hide();
            return true;
        }
    if (click(*this, CLOSE)) return true;
    // The Escape key is taken here without any effect on the panel, and nothing further down sees
    // it.
    if (input_device.event_char == 27) return true;
    if (input_device.event_char == 'i') {
        show_skill_table = u8(!show_skill_table);
        return true;
    }
    if (detect_hire_list()) return true;
    if (detect_mystery_list()) return true;
    // A refused filter click still ends the reading.
    if (panel_clicked(all_skill_button) || panel_clicked(menu_skill_button)) return toggle_skill_filter(*this);
    if (click(*this, VIEW_SKILL) || click(*this, VIEW_INVENT) || click(*this, VIEW_STATUS)) return true;
    // A double press in this area starts or stops the camera following the shown member. It is not
    // read while hiring, when the page shows a candidate who has no unit yet, nor for a closed
    // restaurant.
    if (current_firm && current_firm->open_state != FIRM_CLOSED && action != HIRE &&
        input_device.double_press_in_area(24, 128, 80, 208, 0)) {
        const i16 id = page == CHEF_PAGE ? chef_unit_id : page == STAFF_PAGE ? staff_unit_id : 0;
        if (following) {
            city_view.stop_follow(false);
            following = 0;
        } else if (Unit* u = unit_array.get(id)) {
            // The member's floor is brought into view before the camera starts to follow.
            show_floor(current_firm, u->get_floor());
            city_view.camera_follow_unit(u->id, 200.0f, 0.376f);
            following = 1;
        }
        return true;
    }
    for (Row row : kCommandOrder)
        if (click(*this, row)) return true;
    for (Row row : kSteppingOrder)
        if (click(*this, row, kRepeat)) return true;
    // Asked whatever the action; hire() and cancel_action() both check for HIRE themselves.
    if (click(*this, HIRE_OK) || click(*this, HIRE_CANCEL)) return true;
    for (const ActionPair& c : kConfirmOrder)
        if (action == c.action && click(*this, c.row)) return true;
    for (Row row : {RADIO_1, RADIO_2, RADIO_3})
        if (click(*this, row)) return true;
    // Double presses that no button above has taken end here, so they do not reach the transfer or
    // skill lists.
    if (input_device.double_press_in_area(8, 32, 215, 439, 0)) return true;
    if (action == TRANSFER) {
        if (click(*this, TRANSFER_OK)) return true;
        return detect_rest_list();
    }
    // The comparison depends on the order of the Action values: FIRE and those after it count.
    // Reordering that enum changes which actions take this double press.
    if (action >= FIRE && input_device.double_press_in_area(8, 32, 216, bottom_bar_y, 0)) return true;
    // The skill list is read last, and just in the chef page's plain view or while hiring.
    if (page == CHEF_PAGE && (action == NO_ACTION || action == HIRE)) return detect_skill_list();
    return false;
}
