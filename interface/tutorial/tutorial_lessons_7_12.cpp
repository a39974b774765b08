// The handlers of lessons 7 to 12: the report lists, performer groups and
// their show times (7), building a restaurant up from given room and item
// types (8), the recipe research page (9), the furniture suppliers (10),
// linking a chef to the master chef (11), hiring and mysterious items (12).
// Each looks at the current step afresh every frame; nothing carries over.
#include <cstdlib>
#include <cstring>

#include "engine/app/input_device.h"
#include "game/business/firm.h"
#include "game/cityview/city_view.h"
#include "game/state/mysterious_item.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/item_stage.h"
#include "game/res/campaign_vars.h"
#include "game/res/furni_res.h"
#include "game/res/item_res.h"
#include "game/res/name_tables.h"
#include "game/res/perform_group_res.h"
#include "game/tutorial/tutorial.h"
#include "game/res/staff_res.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "game/units/unit_chef.h"
#include "interface/hud/control_bar.h"
#include "interface/hud/top_menu_bar.h"
#include "interface/interior/interior_panel.h"
#include "interface/interior/performance_panels.h"
#include "interface/menus/recipe_menu.h"
#include "interface/reports/report_list.h"
#include "interface/reports/report_management.h"
#include "interface/reports/report_panel.h"
#include "interface/reports/report_report.h"
#include "interface/staff/staff_panel.h"
#include "interface/tutorial/tutorial_lesson_support.h"
#include "interface/tutorial/tutorial_lesson_text.h"
#include "interface/tutorial/tutorial_panel.h"

using namespace tutorial_lesson;

namespace {

// Campaign variables the lessons read; the runner removes them at the end.
constexpr const char* kTut7Performer = "Tut7Performer";
// Both times are kept as text and read as whole minutes: lesson 7 splits the start with / 60 and %
// 60, and step 8 compares the two numbers with the group's show_start and show_end.
constexpr const char* kTut7StartTime = "Tut7StartTime";
constexpr const char* kTut7EndTime = "Tut7EndTime";
// Holds a supplier's name, not an id: lesson 10 compares it with each supplier's name by strcmp,
// so the spelling and case must match exactly.
constexpr const char* kTut10Supplier = "Tut10Supplier";

// Item types the lessons build or double-click.
constexpr i16 kStageType = 119, kStagePropType = 73;
// Also the first entry of kLesson8Types: step 3 asks for this item alone, step 4 for the whole
// list, so an item built in step 3 already counts towards step 4.
constexpr i16 kLesson8FirstType = 12;
constexpr i16 kLesson8Types[] = {12, 155, 151, 180, 149};
constexpr i16 kLesson8RoomType = 4;
// The catalogue's codes the pointers are given (category, sub-category, item type).
constexpr i32 kCategoryOther = 6, kSubStages = 13;
constexpr i32 kCategoryRaw = 4, kSubRooms = 8;
constexpr i32 kCategoryKitchen = 10, kSubKitchen = 17;
// The course tabs lesson 8 points from and to (0-based).
constexpr i32 kLesson8FirstCourse = 5, kLesson8LastCourse = 9;

// The answer may be null, so callers test it before they use the text.
const char* campaign_text(const char* name) { return campaign_var_list.get_value(name, CAMPAIGN_VAR_TEXT); }
// Gives 0 for a missing variable, and atoi gives 0 as well for text that doesn't start with a
// number, so a caller can't tell either case from a real 0.
i32 campaign_number(const char* name) {
    const char* v = campaign_text(name);
    return v ? std::atoi(v) : 0;
}

// The performer group the lesson 7 variable names; 0 when none.
i32 lesson7_group() {
    // Looked up again on each call, so the callers hold no group between frames. They must treat 0
    // as "no group" and not let it match a row.
    const char* code = campaign_text(kTut7Performer);
    return code ? perform_group_res.find_group(code) : 0;
}

// Both flags are needed: the list page counts as shown only while the hub that holds it is open
// too.
bool report_list_shown() { return report_panel.visible && report_list_panel.visible; }

// Arrows along the report hub's path to a page: the hub, then its page
// button; true when the page is already up.
bool lead_to_report_page(TutorialPanel& p, i32 pass, const Frame2D& page, ReportPanel::ButtonId page_button) {
    // The hub is tested before the page, because the page button can only be pointed at once the
    // hub is up. The result doesn't depend on the pass; only the arrows do, so a caller takes the
    // same branch in every pass.
    if (!report_panel.visible) {
        if (pictures_pass(pass)) p.draw_arrows_at(bar_button(ControlBar::REPORTS));
        return false;
    }
    if (!page.visible) {
        if (pictures_pass(pass)) p.draw_arrows_at(report_panel.page_button(page_button));
        return false;
    }
    return true;
}

// The step text rewritten once, when the step has just changed.
void rewrite_step_text(const FormatArg* args, i32 count) {
    // The step's text is both the format and the place the result goes, so it is formatted into a
    // local buffer first. The placeholders are gone afterwards, which is why the process handlers
    // call this only after the step has really changed.
    TutorialStep* step = tutorial.current_step_record();
    if (!step) return;
    char out[TutorialStep::kTextSize];
    format_step_text(step->text, args, count, out, sizeof out);
    std::memcpy(step->text, out, sizeof out);
}

// Next (or Complete on the last step of lessons 9, 10 and 12) hidden or shown.
void hide_advance(TutorialPanel& p) {
    // TutorialPanel::disp shows one of the two buttons again in each pass while the window is
    // open, by the same finished flag. A handler that wants it hidden must therefore hide it in
    // every pass, not once.
    if (tutorial.finished)
        hide_button(p.complete_button);
    else
        p.hide_next();
}
// Counterpart of hide_advance. Handlers hide first and call this only in the branch where the
// step's condition holds, so each unmet condition leaves the button hidden by default.
void show_advance(TutorialPanel& p) {
    if (tutorial.finished)
        show_button(p.complete_button);
    else
        p.show_next();
}

// Lets a process handler see whether next_step moved on at all. If the step stayed the same, its
// text must not be formatted a second time.
i32 step_changed_from(i32 before) { return tutorial.current_step() != before; }

}  // namespace

// ---- lesson 7: performer groups on a stage --------------------------------------------------------------------------

i32 TutorialPanel::lesson7_detect() {
    // For all the detect handlers, 1 makes TutorialPanel::detect report the input as taken and 0
    // reports it as unused. Here passes_input is asked first and overrides every rule below.
    if (passes_input()) return 0;
    const i32 step = tutorial.current_step();
    // Only steps 4 to 8 work with the stage and its panels, so outside them everything that
    // passes_input didn't let through is taken.
    if (step < 4 || step > 8) return 1;
    if (top_bar_covers_mouse()) return 1;
    // While the detail panel is up only its own frame lets the mouse through. The performance
    // panel is considered just when the detail panel is hidden, even if both are marked visible.
    if (perf_detail_panel.visible) {
        if (mouse_in_frame(perf_detail_panel)) return 0;
    } else if (performance_panel.visible && mouse_in_frame(performance_panel)) {
        return 0;
    }
    // Outside the panels one more thing gets through: a double click on an item of type 119 or 73.
    // Other clicks fall to the final return and are taken.
    if (const Item* item = double_clicked_item()) {
        const ItemInfo* info = item->get_info();
        if (info && (info->type == kStagePropType || info->type == kStageType)) return 0;
    }
    return 1;
}

// Called by disp ahead of the frame and the buttons, so a choice to show or hide Next takes effect
// in the same pass. Most branches hide Next first and bring it back once the step's goal is met;
// the arrows point at the next thing to press on the way there.
i32 TutorialPanel::lesson7_disp_before(i32 pass) {
    if (!tutorial.current_step_record() || !lesson_world()) return 0;
    const i32 step = tutorial.current_step();
    const bool pictures = pictures_pass(pass);
    const i32 group = lesson7_group();
    // Steps 0 to 2 share one path that gets longer: step 0 ends at the list page, step 1 at its
    // performers tab, step 2 at the group's own row. The tests run from the outermost panel
    // inwards, so closing one sends the arrows back to it.
    if (step <= 2) {
        hide_next();
        if (!report_panel.visible) {
            if (pictures) draw_arrows_at(bar_button(ControlBar::REPORTS));
        } else if (!report_list_panel.visible) {
            if (pictures) draw_arrows_at(report_panel.page_button(ReportPanel::LIST));
        } else if (step >= 1 && report_list_panel.list_shown() != ReportList::PERFORMERS) {
            if (pictures) draw_arrows_at(report_list_panel.tab_button(ReportList::PERFORMERS));
        } else if (step == 2) {
            // Rows are numbered from 1 and scanned from the last to the first, stopping at the
            // first match. With no group set nothing matches, so Next stays hidden and no arrows
            // are drawn.
            for (i32 n = report_list_panel.entry_row_count(); n >= 1; --n) {
                const ListRow* row = report_list_panel.entry_row(n);
                if (!row || !row->button.visible || row->id != group || !group) continue;
                // The row must be pressed in, not just on screen: until then the arrows mark it,
                // afterwards Next appears.
                if (row->button.down)
                    show_next();
                else
                    draw_arrows_at(row->button);
                break;
            }
        } else {
            show_next();
        }
    } else if (step == 3) {
        hide_next();
        Firm* firm = city_view.current_firm();
        // The goal is an item of type 119 in the firm. Until one is counted, the arrows lead to
        // the interior button, and once that panel is open to the catalogue entry.
        if (!firm->count_items(0, kStageType)) {
            if (!interior_panel.visible) {
                if (pictures) draw_arrows_at(bar_button(ControlBar::INTERIOR));
            } else if (pictures) {
                point_at_catalogue_entry(kCategoryOther, kSubStages, kStageType, 0);
            }
        } else {
            show_next();
        }
    } else if (step == 4 || step == 7) {
        // Neither step offers Next or arrows; lesson7_process moves on by itself when the detail
        // panel becomes visible.
        hide_next();
    } else if (step == 5) {
        hide_next();
        if (perf_detail_panel.visible && pictures) draw_arrows_at(perf_detail_panel.group_button);
    } else if (step == 6) {
        hide_next();
        // The detail panel comes first: while it is up the arrows stay on its group button, and
        // the rows of the performance panel are marked only when it is not.
        if (perf_detail_panel.visible) {
            if (pictures) draw_arrows_at(perf_detail_panel.group_button);
        } else if (performance_panel.visible) {
            for (i32 n = 1; n <= performance_panel.rows.count; ++n) {
                const PerformRow* row = performance_panel.row(n);
                if (!row || !row->button->visible || !group || row->group_row != group) continue;
                // Choosing a group takes two presses: the arrows mark the group's row until it is
                // down, then move to OK.
                if (row->button->down)
                    draw_arrows_at(performance_panel.ok_button);
                else
                    draw_arrows_at(*row->button);
                break;
            }
        }
    } else if (step == 8) {
        hide_next();
        // Closed panel, no stage and no group on the stage all end in a null here, which leaves
        // Next hidden and draws nothing.
        ItemStage* stage = perf_detail_panel.visible ? perf_detail_panel.stage() : nullptr;
        if (PerformGroup* g = stage ? stage->get_perform_group() : nullptr) {
            // Both ends must match to the minute. Until they do, one set of arrows frames the
            // whole run of buttons from later_button to shorter_button, since any of them may
            // still be needed.
            if (i32(g->show_start) == campaign_number(kTut7StartTime) &&
                i32(g->show_end) == campaign_number(kTut7EndTime))
                show_next();
            else
                draw_arrows_span(perf_detail_panel.later_button, perf_detail_panel.shorter_button);
        }
    } else if (step == 9) {
        hide_next();
        if (lead_to_report_page(*this, pass, report_report_panel, ReportPanel::REPORT)) show_next();
    }
    return 1;
}

i32 TutorialPanel::lesson7_disp_after(i32) { return tutorial.current_step_record() ? 1 : 0; }

// Moves on by at most one step per call. What counts as done differs by step: a pressed page
// button, a panel on screen, a group engaged by the firm, or Next by default. The text of the step
// just reached is filled in before returning.
i32 TutorialPanel::lesson7_process() {
    if (!tutorial.current_step_record()) return 0;
    const i32 step = tutorial.current_step();
    bool advance = false;
    switch (step) {
    case 0: advance = report_panel.visible && report_panel.page_button(ReportPanel::LIST).down; break;
    case 4:
    case 7: advance = perf_detail_panel.visible; break;
    case 5: advance = performance_panel.visible; break;
    case 6: {
        // A missing group has to block the step by itself, or has_perform_group_of would be asked
        // about group 0.
        const i32 group = lesson7_group();
        Firm* firm = city_view.current_firm();
        advance = group && firm && firm->has_perform_group_of(group);
        break;
    }
    case 9: advance = report_panel.visible && report_panel.page_button(ReportPanel::REPORT).down; break;
    default: advance = next_pressed(); break;
    }
    if (!advance) return 0;
    tutorial.next_step();
    if (!step_changed_from(step)) return 1;
    const i32 now = tutorial.current_step();
    // The texts of these four steps take the group's name as their one argument. If the group
    // can't be found, an empty string goes in instead of a null pointer.
    if (now == 1 || now == 2 || now == 6 || now == 7) {
        const PerfGroup* g = perform_group_res.get_group(lesson7_group());
        const FormatArg args[] = {FormatArg(g ? g->name : "")};
        rewrite_step_text(args, 1);
    } else if (now == 8) {
        // With a start of 1170 and an end of 1290 the arguments are 19, 30 and 2: hour, minute and
        // length in hours. The length is a whole-number division, so a show of 90 minutes would
        // read as 1.
        const i32 start = campaign_number(kTut7StartTime), end = campaign_number(kTut7EndTime);
        const FormatArg args[] = {FormatArg(start / 60), FormatArg(start % 60), FormatArg((end - start) / 60)};
        rewrite_step_text(args, 3);
    }
    return 1;
}

// ---- lesson 8: building up a restaurant ---------------------------------------------------------------------------

i32 TutorialPanel::lesson8_detect() {
    if (passes_input()) return 0;
    const i32 step = tutorial.current_step();
    // In the building steps the mouse is needed all over the restaurant, so just the top bar is
    // kept from it. The other steps take everything that passes_input didn't let through.
    if (step >= 2 && step <= 4) return top_bar_covers_mouse() ? 1 : 0;
    return 1;
}

i32 TutorialPanel::lesson8_disp_before(i32 pass) {
    if (!tutorial.current_step_record() || !lesson_world()) return 0;
    const i32 step = tutorial.current_step();
    const bool pictures = pictures_pass(pass);
    Firm* firm = city_view.current_firm();
    // Shared by the three building steps: it points at the interior button while that panel is
    // closed. The given pointer function runs only with the panel open and in a pictures pass, so
    // it needs no tests of its own.
    auto interior_or = [&](auto&& pointer) {
        if (!interior_panel.visible) {
            if (pictures) draw_arrows_at(bar_button(ControlBar::INTERIOR));
        } else if (pictures) {
            pointer();
        }
    };
    if (step == 1) {
        hide_next();
        if (!recipe_menu_interface.open_flag) {
            if (pictures) draw_arrows_at(bar_button(ControlBar::RECIPES));
        } else {
            // Only the arrows depend on the pass. Next is shown in every pass, or it would be
            // visible in one pass and hidden in another of the same frame.
            if (pictures)
                draw_arrows_span(recipe_menu_interface.tabs[kLesson8FirstCourse].tab,
                                 recipe_menu_interface.tabs[kLesson8LastCourse].tab);
            show_next();
        }
    } else if (step == 2) {
        hide_next();
        if (!firm_has_room_type(*firm, kLesson8RoomType))
            interior_or([&] { point_at_catalogue_entry(kCategoryRaw, kSubRooms, kLesson8RoomType, 0); });
        else
            show_next();
    } else if (step == 3) {
        hide_next();
        if (!firm->count_items(0, kLesson8FirstType))
            interior_or([&] { point_at_catalogue_entry(kCategoryKitchen, kSubKitchen, kLesson8FirstType, 0); });
        else
            show_next();
    } else if (step == 4) {
        hide_next();
        // One missing type is enough to keep Next hidden. The arrows then mark the category rather
        // than a single entry, because several different types may still be lacking.
        bool all = true;
        for (i16 type : kLesson8Types) all = all && firm->count_items(0, type) > 0;
        if (!all)
            interior_or([&] { point_at_category(kCategoryKitchen, kSubKitchen); });
        else
            show_next();
    }
    return 1;
}

i32 TutorialPanel::lesson8_disp_after(i32) { return tutorial.current_step_record() ? 1 : 0; }

// No goal is tested here, unlike in lesson 7: the steps move on by Next alone, and
// lesson8_disp_before holds Next back until the goal is met.
i32 TutorialPanel::lesson8_process() {
    if (tutorial.current_step_record() && next_pressed()) tutorial.next_step();
    return 0;
}

// ---- lesson 9: recipe research --------------------------------------------------------------------------------------

i32 TutorialPanel::lesson9_detect() { return passes_input() ? 0 : 1; }

i32 TutorialPanel::lesson9_disp_before(i32 pass) {
    if (!tutorial.current_step_record()) return 0;
    // From step 3 on the button that disp has shown is left alone and no arrows are drawn.
    if (tutorial.current_step() > 2) return 1;
    hide_advance(*this);
    // The helper has drawn the arrows by now, and the button was hidden above, so an early return
    // leaves the player nothing but the way to the page.
    if (!lead_to_report_page(*this, pass, report_management_panel, ReportPanel::MANAGE)) return 1;
    if (report_management_panel.tab_shown() != ReportManagement::RESEARCH) {
        if (pictures_pass(pass)) draw_arrows_at(report_management_panel.tab_button(ReportManagement::RESEARCH));
    } else {
        show_advance(*this);
    }
    return 1;
}

i32 TutorialPanel::lesson9_disp_after(i32) { return tutorial.current_step_record() ? 1 : 0; }

i32 TutorialPanel::lesson9_process() {
    if (!tutorial.current_step_record()) return 0;
    bool advance;
    // Step 0 is finished by pressing the research tab itself. The tab's state counts only with
    // both panels on screen, so one left pressed on a closed page doesn't advance the lesson.
    if (tutorial.current_step() == 0)
        advance = report_panel.visible && report_management_panel.visible &&
                  report_management_panel.tab_button(ReportManagement::RESEARCH).down;
    else
        advance = next_pressed();
    if (advance) tutorial.next_step();
    return 0;
}

// ---- lesson 10: furniture suppliers ---------------------------------------------------------------------------------

i32 TutorialPanel::lesson10_detect() { return passes_input() ? 0 : 1; }

i32 TutorialPanel::lesson10_disp_before(i32 pass) {
    if (!tutorial.current_step_record()) return 0;
    const i32 step = tutorial.current_step();
    if (step > 1) return 1;
    hide_advance(*this);
    if (!lead_to_report_page(*this, pass, report_list_panel, ReportPanel::LIST)) return 1;
    if (report_list_panel.list_shown() != ReportList::FURNITURE_SUPPLIERS) {
        if (pictures_pass(pass)) draw_arrows_at(report_list_panel.tab_button(ReportList::FURNITURE_SUPPLIERS));
    } else if (step == 1) {
        // With the variable missing this is null and every row is skipped, so Complete stays
        // hidden.
        const char* wanted = campaign_text(kTut10Supplier);
        for (i32 n = report_list_panel.entry_row_count(); n >= 1; --n) {
            const ListRow* row = report_list_panel.entry_row(n);
            // The row carries only an id, so the supplier is fetched to compare names. The null
            // test on it comes first in the next condition and also covers a missing row, which
            // keeps row->button from being read through a null.
            const FurniSupplier* s = row ? furni_supplier_res.get_supplier(row->id) : nullptr;
            if (!s || !row->button.visible || !wanted || std::strcmp(s->name, wanted) != 0) continue;
            if (row->button.down)
                show_button(complete_button);
            else
                draw_arrows_at(row->button);
        }
    } else {
        show_next();
    }
    return 1;
}

i32 TutorialPanel::lesson10_disp_after(i32) { return tutorial.current_step_record() ? 1 : 0; }

i32 TutorialPanel::lesson10_process() {
    if (!tutorial.current_step_record()) return 0;
    bool advance;
    // Step 0 waits for the suppliers' tab to be pressed on a list page that is really showing; the
    // step after it waits for the button.
    if (tutorial.current_step() == 0)
        advance = report_list_shown() && report_list_panel.tab_button(ReportList::FURNITURE_SUPPLIERS).down;
    else
        advance = next_pressed();
    if (advance) tutorial.next_step();
    return 0;
}

// ---- lesson 11: linking a chef ----------------------------------------------------------------------------------------

namespace {

// A name record; null for 0 (a generated chef's missing name) and ids outside the table.
const UnitNameRecord* unit_name(i16 id) {
    // Ids start at 1 and count itself is still valid: with a count of 300, ids 1 and 300 are
    // looked up, 0 and 301 give null.
    return id >= 1 && id <= unit_name_res.count ? unit_name_res.get(id) : nullptr;
}

// Looked up afresh from the record number each time instead of keeping a pointer, so a unit that
// is gone shows up as null.
UnitChef* lesson11_chef_unit(i16 record) {
    Unit* unit = unit_array.get(record);
    return unit ? unit->as_chef() : nullptr;
}

}  // namespace

i32 TutorialPanel::lesson11_detect() {
    // Tested ahead of passes_input, so the fire button's input is taken even when the rest would
    // be let through. The later steps look for this very chef and can't be finished without him.
    if (chef_panel.shown && mouse_on(chef_panel.fire_button)) return 1;
    return passes_input() ? 0 : 1;
}

i32 TutorialPanel::lesson11_disp_before(i32 pass) {
    if (!tutorial.current_step_record()) return 0;
    const i32 step = tutorial.current_step();
    if (step > 2) return 1;
    hide_next();
    if (!chef_panel.shown) {
        if (pictures_pass(pass)) draw_arrows_at(bar_button(ControlBar::STAFF));
        return 1;
    }
    if (step == 0) {
        show_next();
        return 1;
    }
    const ChefInfoPanel& staff = chef_panel;
    // The chef may be missing. His id then stands at 0 and the branches below go on working with
    // it, instead of reading through a null.
    UnitChef* chef = lesson11_chef_unit(lesson11_chef);
    const i16 chef_id = chef ? chef->id : 0;
    // Asked before any page test, because step 1 isn't over while this message is open:
    // lesson11_process waits for the link and for the message to be closed.
    if (staff.link_popup_open()) {
        // The message that says the link was made, closed by its own OK.
        draw_arrows_at(staff.popup_link.ok_button);
    } else if (staff.page == ChefInfoPanel::OVERVIEW_PAGE) {
        // The entry can be null when the chef isn't among those listed, and then nothing is
        // marked.
        if (const Button2D* entry = staff.entry_of_unit(chef_id); entry && pictures_pass(pass)) draw_arrows_at(*entry);
    } else if (staff.page != ChefInfoPanel::CHEF_PAGE) {
        draw_arrows_at(staff.switch_button);
    } else if (step == 1 && staff.action == ChefInfoPanel::LINK) {
        draw_arrows_at(staff.link_ok_button);
    } else if (step == 2 && staff.action == ChefInfoPanel::UNLINK) {
        show_next();
    } else if (staff.link_button.enabled || staff.unlink_button.enabled) {
        // The link and unlink buttons act on the member being shown, so the arrows first lead
        // through back and next until that is the lesson's chef. Only then do they mark the button
        // itself, link in step 1 and unlink in step 2.
        const UnitStaff* shown = staff.shown_member();
        if (shown && shown->id != chef_id)
            draw_arrows_span(staff.back_chef_button, staff.next_chef_button);
        else if (shown)
            draw_arrows_at(step == 1 ? staff.link_button : staff.unlink_button);
    } else {
        draw_arrows_at(staff.switch_button);
    }
    return 1;
}

i32 TutorialPanel::lesson11_disp_after(i32) { return tutorial.current_step_record() ? 1 : 0; }

i32 TutorialPanel::lesson11_process() {
    if (!tutorial.current_step_record()) return 0;
    const i32 step = tutorial.current_step();
    bool advance = false;
    if (step == 0) {
        advance = chef_panel.shown;
    } else if (step == 1) {
        UnitChef* chef = lesson11_chef_unit(lesson11_chef);
        // Being linked is not enough: the step holds until the message about it is closed, so the
        // text doesn't change underneath it.
        advance = chef && chef->is_linked() && !chef_panel.link_popup_open();
    } else {
        advance = next_pressed();
    }
    if (!advance) return 0;
    tutorial.next_step();
    // Only step 1's text names the chef. A missing chef, staff record or name gives an empty
    // string for that part, so the text is still formatted.
    if (step_changed_from(step) && tutorial.current_step() == 1) {
        UnitChef* chef = lesson11_chef_unit(lesson11_chef);
        const StaffInfo* info = chef ? staff_res.get(chef->staff_id) : nullptr;
        const UnitNameRecord* first = info ? unit_name(info->first_name) : nullptr;
        const UnitNameRecord* last = info ? unit_name(info->last_name) : nullptr;
        const FormatArg args[] = {FormatArg(first ? first->display_name : ""),
                                  FormatArg(last ? last->display_name : "")};
        rewrite_step_text(args, 2);
    }
    return 1;
}

// ---- lesson 12: hiring and mysterious items -------------------------------------------------------------------------

i32 TutorialPanel::lesson12_detect() { return passes_input() ? 0 : 1; }

i32 TutorialPanel::lesson12_disp_before(i32 pass) {
    if (!tutorial.current_step_record()) return 0;
    if (tutorial.current_step() > 1) return 1;
    hide_advance(*this);
    const bool pictures = pictures_pass(pass);
    const ChefInfoPanel& staff = chef_panel;
    // The conditions run from the outside in: staff window, then the chef or staff page, then what
    // that page is doing. Only the first unmet one is marked, and closing the window starts the
    // path over.
    if (!staff.shown) {
        if (pictures) draw_arrows_at(bar_button(ControlBar::STAFF));
    } else if (staff.page != ChefInfoPanel::CHEF_PAGE && staff.page != ChefInfoPanel::STAFF_PAGE) {
        if (pictures) draw_arrows_span(staff.chef_tab_button, staff.staff_tab_button);
    } else if (staff.action == ChefInfoPanel::HIRE) {
        // While the page is in its hiring state the arrows stay on the hire button; the mysterious
        // items come up only after that state is left.
        if (pictures) draw_arrows_at(staff.hire_button);
    } else if (staff.action != ChefInfoPanel::MYSTERY_ITEM && mysterious_item_array.size() >= 1) {
        // Marked only if there is at least one mysterious item to show. With an empty array this
        // branch is skipped and the advance button appears instead.
        if (pictures) draw_arrows_at(staff.mystery_button);
    } else {
        show_advance(*this);
    }
    return 1;
}

i32 TutorialPanel::lesson12_disp_after(i32) { return tutorial.current_step_record() ? 1 : 0; }

i32 TutorialPanel::lesson12_process() {
    if (!tutorial.current_step_record()) return 0;
    bool advance;
    // Step 0 is done when the staff window actually shows the mysterious items, however the player
    // got there; the next step waits for the button.
    if (tutorial.current_step() == 0)
        advance = chef_panel.shown && chef_panel.action == ChefInfoPanel::MYSTERY_ITEM;
    else
        advance = next_pressed();
    if (advance) tutorial.next_step();
    return 0;
}
