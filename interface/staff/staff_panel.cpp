// The staff panel's record: its widgets and their layout, opening, showing,
// hiding, the per-tick step, and the lists it keeps (the overview's
// divisions, the hire list, the transfer targets). The lists are rebuilt
// only when the staff, the candidates or the company's restaurants change,
// never per frame.
#include "interface/staff/staff_panel.h"
#include "interface/staff/staff_figure.h"
#include "interface/staff/staff_rows.h"

#include <algorithm>
#include <new>

#include "engine/app/input_device.h"
#include "engine/audio/sound_man.h"
#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "engine/ui2d/bitmap_set.h"
#include "engine/ui2d/font.h"
#include "game/business/firm.h"
#include "game/business/group.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/city/occupier_array.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/res/recipe_res.h"
#include "game/res/staff_res.h"
#include "game/res/staff_tuning.h"
#include "game/units/unit_array.h"
#include "game/units/unit_captain.h"
#include "game/units/unit_chef.h"
#include "game/units/unit_server.h"
#include "game/units/unit_staff.h"
#include "interface/lesson_window.h"
#include "interface/panel_layout.h"

namespace {

using staff_rows::delete_rows;
using staff_rows::new_rows;

constexpr i32 kTextureKind = 1;
constexpr i16 kPlayerCompany = 1;
constexpr i32 kEscape = 27, kEnter = 13;
constexpr i16 kPopupWidth = 311, kPopupHeight = 150, kHirePopupRaise = 25;
constexpr i32 kDivisionTop = 128, kRowHeight = 16;
constexpr i32 kHireRowX = 232, kHireTop = 80, kHireRowHeight = 20, kHireToggleX = 597;
constexpr i32 kRestRowX = 24, kRestHeaderX = 139;

// The layout by the display's height: right and bottom edge and the rows of
// the overview, skill view, transfer list, inventory and cooking queue.
struct Layout {
    i32 max_height, x2, y2;
    i16 division, skill, rest, inventory, queue;
};
// Ordered by height, each limit inclusive. The last entry takes any greater height, which is what
// ends the search in apply_layout.
constexpr Layout kLayouts[] = {
    {480, 639, 479, 19, 5, 9, 5, 0},
    {600, 799, 599, 26, 11, 16, 8, 5},
    {0x7FFFFFFF, 1023, 767, 33, 22, 23, 14, 13},
};

// Also accepts null, and its result is added up as 0 or 1 when restaurants are counted.
bool is_players(const Firm* f) { return f && f->group_id == kPlayerCompany; }

void play_through_sound_man(const char* name) { sound_man.play_sound_effect(SoundEffect{name, 0.0f, 0.0f, 0.0f}); }

// The lists' buttons, one per line, offset by the line; the panel reads
// them itself. Lines alternate light and dark (row 0 for the even lines).
using C = ChefInfoPanel;
constexpr ButtonOptions kLatch = {.release_mode = 1};
// Chosen by the line's index modulo 2, so a list's first line takes the first entry.
constexpr PanelButtonRow<C> kDivisionRows[2] = {
    {nullptr, {"list_da", "list_d", "list_o"}, 24, kDivisionTop, nullptr, nullptr, nullptr},
    {nullptr, {"list_li", "list_d", "list_o"}, 24, kDivisionTop, nullptr, nullptr, nullptr},
};
// The hire lines count from 1, so a job's first candidate takes the second entry.
constexpr PanelButtonRow<C> kHireRows[2] = {
    {nullptr, {"hlBarLi", "hlBarD", "hlBarO"}, kHireRowX, kHireTop, nullptr, nullptr, nullptr},
    {nullptr, {"hlBarDa", "hlBarD", "hlBarO"}, kHireRowX, kHireTop, nullptr, nullptr, nullptr},
};
// A job's expand and collapse toggles, in one place.
constexpr PanelButtonRow<C> kHireHeader = {
    nullptr, {"hlExU", "hlExD", "hlExO"}, kHireToggleX, 65, nullptr, nullptr, nullptr, kLatch};
constexpr PanelButtonRow<C> kHireToggle = {
    nullptr, {"hlReU", "hlReD", "hlReO"}, kHireToggleX, 65, nullptr, nullptr, nullptr, kLatch};
constexpr PanelButtonRow<C> kTransferRows[2] = {
    {nullptr, {"CLISTDA", "CLISTD", "CLISTO"}, kRestRowX, 257, nullptr, nullptr, nullptr},
    {nullptr, {"CLISTLI", "CLISTD", "CLISTO"}, kRestRowX, 257, nullptr, nullptr, nullptr},
};
constexpr PanelButtonRow<C> kCityHeader = {
    nullptr, {"LISTD_D", "LISTU_O", "LISTD_O"}, kRestHeaderX, 277, nullptr, nullptr, nullptr};
}  // namespace

// The panel's sounds go through this pointer, so another player of effects can be put in without
// touching the callers.
void (*ChefInfoPanel::play_effect)(const char* name) = play_through_sound_man;

// ---- creation and release -----------------------------------------------------------------------------------

void ChefInfoPanel::init() {
    // Releases whatever an earlier init made, so init may be repeated. It also clears the bitmap
    // sets, which is why they are assigned after it.
    deinit();
    set_panel = &chef_panel_res;
    set_hire_list = &chef_hire_list_res;
    // The link and mystery buttons' faces stand in the panel's own set.
    set_performance = &chef_panel_res;
    create_buttons();
    close_button.shortcut = kEscape;

    const PanelOrigin popup = centred_origin(kPopupWidth, kPopupHeight);
    for (PopUpWin* p : {&popup_hire, &popup_fire, &popup_link, &popup_unlink}) {
        // All four pop-ups share one centred place, except that the hire pop-up stands 25 pixels
        // higher.
        const i16 y = i16(popup.y - (p == &popup_hire ? kHirePopupRaise : 0));
        p->open(i16(popup.x), y, kPopupWidth, kPopupHeight, 0, &font_verdana_12_bold, 1, kPopupCapacity);
        p->ok_button.shortcut = kEnter;
        p->hide();
    }

    shown = rest_list_built = 0;
    page = CHEF_PAGE;
    action = NO_ACTION;
    chef_chosen = staff_chosen = no_chef_candidate = no_staff_candidate = following = 0;
    rest_rows_total = firm_index = transfer_city = transfer_firm = 0;
    hide_time = 0;
    show_skill_table = 0;
    last_firm = current_firm = nullptr;
    chef_candidate = staff_candidate = chef_cursor = staff_cursor = 1;
    pick_chef_candidate = pick_staff_candidate = 1;
    skill_filter = 1;
    chef_unit_id = staff_unit_id = 0;

    // Must come before the sliders: their bottoms and drag areas use the list bottom and panel
    // bounds set here.
    apply_layout();
    skill_top_y = 0;
    const i16 bottom = list_bottom_y;
    skill_slider.create(155, i16(skill_top_y + 24), 164, bottom, 2, draw_slider, 0, 1, 1);
    rest_slider.create(155, 272, 164, bottom, 2, draw_slider, 0, 1, 1);
    division_slider.create(155, 112, 164, bottom, 2, draw_slider, 0, 1, 1);
    inventory_slider.create(155, 256, 164, bottom, 2, draw_slider, 0, 1, 1);
    queue_slider.create(156, 410, 164, i16(bottom - 28), 2, draw_slider, 0, 1, 1);
    hire_slider.create(623, 79, 632, 321, 2, draw_slider, 0, 1, 1);
    mystery_slider.create(577, 66, 586, 366, 2, draw_slider, 0, 1, 1);
    // These five can be dragged with the mouse anywhere on the panel. The hire and mystery sliders
    // lie outside its column and take only their own list's area.
    for (VSlider2D* s : {&skill_slider, &rest_slider, &division_slider, &inventory_slider, &queue_slider})
        s->set_drag_area(0, 0, i16(bound_x2), i16(bound_y2));
    hire_slider.set_drag_area(232, 80, 616, 320);
    mystery_slider.set_drag_area(232, 67, 586, 367);
    // Nothing is listed yet, so no slider can scroll until a list build gives it a range.
    for (VSlider2D* s : {&skill_slider, &rest_slider, &division_slider, &inventory_slider, &hire_slider, &queue_slider,
                         &mystery_slider})
        s->set_range(0, 0, 0);

    create_portrait();
    list_firm = list_firm_seen = nullptr;
}

void ChefInfoPanel::apply_layout() {
    const i32 h = current_display_mode.height;
    // Takes the first layout whose limit is not below the display's height: 600 stops at the
    // second entry, 768 at the last. With the second, the bottom bar is at 599 - 63 = 536 and the
    // lists end at 539.
    const Layout* l = &kLayouts[0];
    while (h > l->max_height) ++l;
    bound_x1 = bound_y1 = 0;
    bound_x2 = l->x2;
    bound_y2 = l->y2;
    division_rows = l->division;
    skill_rows = l->skill;
    rest_rows = l->rest;
    inventory_rows = l->inventory;
    queue_rows = l->queue;
    bottom_bar_y = i16(bound_y2 - 63);
    list_bottom_y = i16(bound_y2 - 60);
}

void ChefInfoPanel::create_portrait() {
    // Every release frees the scene first: it starts from nothing.
    staff_figure::FigureCamera camera;
    // Farther back than the camera's default of 25; its other settings keep their defaults.
    camera.distance = 35.0f;
    staff_figure::make_view(portrait_scene, portrait_view, portrait_actors, camera);
    portrait_actor = portrait_actor_2 = nullptr;
    portrait_view->set_viewport(&screen_surface, &depth_surface, 26, 130, 78, 206);
    reset_portrait();
}

// The figure goes first, while its scene and actor list still exist; then the list, the view and
// last the scene. The pointers are cleared so that create_portrait makes new ones.
void ChefInfoPanel::release_portrait_view() {
    release_portrait();
    if (portrait_actors) mem_delete(portrait_actors);
    portrait_actors = nullptr;
    portrait_actor = portrait_actor_2 = nullptr;
    if (portrait_view) {
        portrait_view->free();
        mem_delete(portrait_view);
    }
    portrait_view = nullptr;
    portrait_scene.free();
}

// Also runs at the start of init, before anything was made, so each step has to cope with empty
// handles and lists.
void ChefInfoPanel::deinit() {
    for (TextureBase** t :
         {&pic_chef, &pic_cface, &pic_chefhlst, &pic_ingrprev, &pic_reciprev, &pic_perfin, &pic_itemprev}) {
        if (*t) texture_manager.release(*t);
        *t = nullptr;
    }
    release_buttons();
    for (VSlider2D* s : {&skill_slider, &rest_slider, &division_slider, &inventory_slider, &hire_slider, &queue_slider,
                         &mystery_slider})
        s->deinit();
    for (PopUpWin* p : {&popup_hire, &popup_fire, &popup_link, &popup_unlink}) p->close();
    free_rest_list();
    free_division_lists();
    free_hire_list();
    free_skill_list();
    free_trash_buttons();
    free_mystery_list();
    if (portrait_view) release_portrait_view();
    shown = 0;
    set_panel = set_hire_list = set_performance = nullptr;
}

void ChefInfoPanel::free_division_lists() {
    for (DivisionList& d : division_lists) {
        // The rows are deleted with their old count, so the count may be cleared only afterwards.
        delete_rows(d.rows, d.count);
        d.count = 0;
        d.first_row = 0;
    }
}

void ChefInfoPanel::free_hire_list() {
    for (HireGroup& g : hire_groups) {
        // A job's array has one slot more than its candidates, because candidates start at index
        // 1. A group never built has no rows and passes 0.
        delete_rows(g.rows, g.rows ? g.count + 1 : 0);
        g.header.deinit();
        g.toggle.deinit();
        g.count = 0;
        g.first_row = 0;
        g.expanded = 0;
    }
    hire_rows_total = 0;
}

void ChefInfoPanel::free_rest_list() {
    if (rest_list) {
        // Slot 0 stands for no city but was constructed like the others, so the loop runs from 0
        // up to and including the count.
        for (i32 k = 0; k <= rest_list_count; ++k) {
            CityGroup& g = rest_list[k];
            delete_rows(g.rows, g.count);
            g.header.deinit();
            // The groups were constructed in place in a raw block, so their destructors have to be
            // called by hand before the block is freed.
            g.~CityGroup();
        }
        MEM_DEL(rest_list);
    }
    rest_list = nullptr;
    rest_list_count = 0;
    rest_rows_total = 0;
}

// ---- queries ------------------------------------------------------------------------------------------------

bool ChefInfoPanel::is_staff_job(i32 job) { return job >= 4 && job <= kLastHireJob; }

// True only for a person who has an employer and whose job belongs to the asked kind. False
// therefore does not mean free to hire: a missing record or a job of the other kind gives false
// too.
bool ChefInfoPanel::is_candidate_employed(i32 record, i32 kind) {
    const StaffInfo* s = staff_res.get(record);
    if (!s || s->employer == 0) return false;
    if (kind == CHEF_JOBS) return s->job == UNIT_CHEF;
    if (kind == STAFF_JOBS) return is_staff_job(s->job);
    return false;
}

// The company must have the person available, and the cuisine class must fit the current
// restaurant. A person of class 2 is not offered at a class 3 restaurant, one of class 0 at any;
// with no current restaurant the class is not checked.
bool ChefInfoPanel::is_offered(i32 record) const {
    const StaffInfo* s = staff_res.get(record);
    if (!s || !company || !company->is_staff_available(record)) return false;
    // The table's own people have no cuisine class of their own.
    const Firm* f = current_firm;
    return !f || s->cuisine_class == 0 || s->cuisine_class == f->cuisine_class;
}

bool ChefInfoPanel::has_current_firm() const { return current_firm != nullptr; }

// Hands out the address of the unit's own field, so the caller can change the floor as well as
// read it. Null means this kind of staff has no floor to assign.
i16* ChefInfoPanel::served_floor(Unit& member) {
    if (UnitCaptain* captain = member.as_captain()) return &captain->assigned_floor;
    if (UnitServer* server = member.as_server()) return &server->assigned_level;
    return nullptr;
}

// Takes a restaurant with at least two floors. Then stage 0 always allows it, game type 1 allows
// it at every stage but 1, and game type 2 at every stage.
bool ChefInfoPanel::floor_assignment_allowed() const {
    if (!current_firm || current_firm->floor_count() < 2) return false;
    const i16 stage = game.scenario_number;
    return stage == 0 || (game.game_type == 1 && stage != 1) || game.game_type == 2;
}

// The company numbers its restaurants from 1; the number leads to an id, and the id to the
// restaurant.
Firm* ChefInfoPanel::company_firm(i32 number) const {
    if (!company || number < 1 || number > company->firm_count()) return nullptr;
    return occupier_array.get_firm(company->get_firm_id(number));
}

UnitStaff* ChefInfoPanel::shown_member() const {
    const i16 id = page == CHEF_PAGE ? chef_unit_id : page == STAFF_PAGE ? staff_unit_id : 0;
    if (id <= 0) return nullptr;
    Unit* u = unit_array.get(id);
    if (!u) return nullptr;
    // On the chef page only a chef counts, so an id belonging to other staff gives null there.
    return page == CHEF_PAGE ? static_cast<UnitStaff*>(u->as_chef()) : u->as_staff();
}

// The id means two things: a staff record's number while hiring, and a unit's id on the overview
// page. In other cases, and for a unit that is no chef, the skill is 0.
float ChefInfoPanel::displayed_skill(i32 id) const {
    staff_tuning.read_chef_keys();
    const i32 classes = RecipeRes::available_cuisine_classes(), types = RecipeRes::available_cuisine_types();
    const StaffInfo* candidate = action == HIRE ? staff_res.get(id) : nullptr;
    Unit* unit = action != HIRE && page == OVERVIEW_PAGE ? unit_array.get(id) : nullptr;
    UnitChef* chef = unit ? unit->as_chef() : nullptr;
    float sum = 0.0f;
    for (i32 c = 1; c <= classes; ++c)
        for (i32 t = 1; t <= types; ++t)
            sum += candidate ? candidate->get_cuisine_skill(c, t) : chef ? chef->update_cuisine_skill(c, t) : 0.0f;
    // The mean over all class and type pairs, scaled and capped. With 4 classes and 5 types, a sum
    // of 600 gives 30; a display factor of 2 makes it 60, and nothing goes above 100. With no
    // pairs the result is 0.
    const i32 pairs = classes * types;
    const float mean = pairs > 0 ? sum / float(pairs) : 0.0f;
    return std::min(100.0f, mean * staff_tuning.display_skill);
}

// ---- opening and closing ----------------------------------------------------------------------------------

void ChefInfoPanel::open() {
    // Without init there is no bitmap set, and the panel stays closed.
    if (!set_panel) return;
    company = group_array.player();
    current_firm = city_view.current_firm();
    struct Picture {
        TextureBase** handle;
        const char* name;
    };
    const Picture pictures[] = {{&pic_chef, "chef"},         {&pic_cface, "cface"},       {&pic_chefhlst, "chefhlst"},
                                {&pic_ingrprev, "INGRPREV"}, {&pic_reciprev, "RECIPREV"}, {&pic_perfin, "PERFIN"},
                                {&pic_itemprev, "ITEMPREV"}};
    // Only pictures not already held are loaded, so reopening before process releases them costs
    // no reload.
    for (const Picture& p : pictures)
        if (!*p.handle) *p.handle = texture_manager.load(p.name, kTextureKind, false, false);
    build_skill_list();
    build_division_lists();
    page = OVERVIEW_PAGE;
    // The inventory and status views survive reopening; any other action is dropped.
    if (action != INVENTORY_VIEW && action != STATUS_VIEW) action = NO_ACTION;
    hire_button.down = 0;
    // Sets the chef whose inventory decides how many trash buttons build_trash_buttons makes, so
    // it has to come first.
    select_first_members();
    build_trash_buttons();
}

void ChefInfoPanel::show() {
    if (!set_panel) return;
    shown = 1;
    hide_time = 0;
    // Only marks the transfer list as stale; nothing is rebuilt here.
    rest_list_built = 0;
    staff_res.panels_open = 1;
    reset_selection();
    reset_portrait();
    // Inventory and status are views of a chef, so the staff page does not open with them.
    if (page == STAFF_PAGE && (action == INVENTORY_VIEW || action == STATUS_VIEW)) action = NO_ACTION;
    if (page == CHEF_PAGE && action == INVENTORY_VIEW) build_trash_buttons();
    // Lesson 3 at step 7 lands on the chef page with every action button up.
    if (tutorial_lesson::lesson_at(3, 7)) {
        page = CHEF_PAGE;
        chef_tab_button.down = 1;
        staff_tab_button.down = 0;
        for (Button2D* b : {&hire_button, &fire_button, &raise_button, &transfer_button, &link_button, &unlink_button,
                            &mystery_button, &view_invent_button, &view_skill_button, &view_status_button})
            b->down = 0;
        chef_chosen = 0;
        build_skill_list();
        select_first_members();
        build_portrait();
        if (action == PAY) load_new_wage();
    }
    // Remembers the restaurant, so that the next process does not take the opening itself for a
    // change of restaurant and rebuild everything.
    if (Firm* f = city_view.current_firm()) last_firm = f;
}

void ChefInfoPanel::hide() {
    shown = 0;
    staff_res.panels_open = 0;
    release_portrait();
    hire_button.down = 0;
    for (PopUpWin* p : {&popup_hire, &popup_fire, &popup_link, &popup_unlink}) p->hide();
    // The city view is told to stop only when this panel had started following someone.
    if (following) city_view.stop_follow(false);
    following = 0;
    transfer_firm = transfer_city = 0;
}

// Unlike hide alone, this starts the countdown after which process releases the pictures.
void ChefInfoPanel::close() {
    hide();
    hide_time = misc.get_time_ms();
}

void ChefInfoPanel::open_on_member(i16 unit_id) {
    Unit* u = unit_array.get(unit_id);
    if (!u || !u->as_staff()) return;
    // Both calls set the page or reset the choices, so the member's own page, id and cursor can be
    // set only after them.
    open();
    show();
    const Firm* f = current_firm;
    // The member's place in the restaurant's list, counted from 1. It stays 1 if the unit is not
    // in that list.
    i16 position = 1;
    for (i32 i = 1; f && i <= f->unit_count(); ++i)
        if (f->get_unit_id(i) == unit_id) position = i16(i);
    const bool chef = u->as_chef() != nullptr;
    page = chef ? CHEF_PAGE : STAFF_PAGE;
    (chef ? chef_unit_id : staff_unit_id) = unit_id;
    (chef ? chef_cursor : staff_cursor) = position;
    (chef ? chef_chosen : staff_chosen) = 1;
    chef_tab_button.down = u8(chef);
    staff_tab_button.down = u8(!chef);
    build_portrait();
}

void ChefInfoPanel::process() {
    company = group_array.player();
    // A hide_time of 0 means no countdown is running. The pictures go once the full delay has
    // passed and the panel is still hidden; pic_perfin and pic_itemprev are left loaded by this
    // step.
    if (!shown && hide_time != 0 && misc.get_time_ms() - hide_time > kReleaseDelayMs - 1) {
        for (TextureBase** t : {&pic_chef, &pic_cface, &pic_chefhlst, &pic_ingrprev, &pic_reciprev}) {
            if (*t) texture_manager.release(*t);
            *t = nullptr;
        }
        hide_time = 0;
    }
    if (shown) {
        current_firm = city_view.current_firm();
        if (current_firm) {
            // The first restaurant seen is only remembered; a rebuild follows when it later
            // differs.
            if (!last_firm) last_firm = current_firm;
            if (last_firm != current_firm) {
                chef_chosen = staff_chosen = 0;
                build_skill_list();
                select_first_members();
                build_division_lists();
                // These flags have to be set before select_first_candidates, which does nothing
                // for a kind whose flag is clear.
                pick_chef_candidate = pick_staff_candidate = 1;
                select_first_candidates();
                build_hire_list();
                transfer_firm = transfer_city = 0;
                if (action == PAY) load_new_wage();
                build_portrait();
                last_firm = current_firm;
            }
            // Separate from the rebuild above: the transfer list depends on which restaurant is
            // current, so a new one makes it stale.
            if (current_firm != list_firm) {
                list_firm = current_firm;
                rest_list_built = 0;
            }
        }
        list_firm_seen = current_firm;
    }
    // A hidden panel keeps no figure.
    if (!shown && portrait_actor) release_portrait();

    // The transfer list no longer matches the company's restaurants, the cities or the campaign stage.
    if (rest_list) {
        // Compares the rows listed with the player's restaurants in all cities, counted by the
        // same test as in build_rest_list. A restaurant gained or lost changes the sum and marks
        // the list as stale.
        i32 listed = 0, owned = 0;
        for (i32 c = 1; c <= rest_list_count; ++c) {
            listed += rest_list[c].count;
            const City* city = city_array.get_city(c);
            for (i32 n = 1; city && n <= city->list_count(City::FIRMS); ++n) owned += is_players(city->get_firm(n));
        }
        if (listed != owned) rest_list_built = 0;
    }
    if (game.scenario_number != list_campaign_stage) {
        list_campaign_stage = game.scenario_number;
        rest_list_built = 0;
    }
    if (rest_list_count != city_array.count()) rest_list_built = 0;

    if (shown && current_firm) {
        // Hidden members are left out, so someone being hidden or shown again changes the count
        // just as hiring and firing do. A difference from the listed rows rebuilds the divisions.
        i32 members = 0;
        for (i32 i = 1; i <= current_firm->unit_count(); ++i)
            if (Unit* u = unit_array.get(current_firm->get_unit_id(i)); u && u->as_staff() && !u->is_hidden())
                ++members;
        i32 listed = 0;
        for (i32 k = 1; k <= kDivisions; ++k) listed += division_lists[k].count;
        if (listed != members) build_division_lists();
    }
    if (shown && page == CHEF_PAGE && no_chef_candidate) {
        // Looks again each tick while there is no chef to offer. The loop does not stop at a
        // match, so the last one stands: of records 3 and 9 it takes 9.
        for (i32 i = 1; i <= staff_res.count; ++i)
            if (is_offered(i) && staff_res.get(i)->job == UNIT_CHEF && !is_candidate_employed(i, CHEF_JOBS)) {
                chef_candidate = i16(i);
                no_chef_candidate = 0;
            }
        // A candidate chosen while hiring shows his own recipes.
        if (!no_chef_candidate && action == HIRE) build_skill_list();
    } else if (shown && page == STAFF_PAGE && no_staff_candidate) {
        for (i32 i = 1; i <= staff_res.count; ++i)
            if (is_offered(i) && is_staff_job(staff_res.get(i)->job) && !is_candidate_employed(i, STAFF_JOBS)) {
                staff_candidate = i16(i);
                no_staff_candidate = 0;
            }
    }
    // While hiring, the skill list belongs to the candidate, so this check of the shown chef's
    // list is left out.
    if (shown && page == CHEF_PAGE && action != HIRE && skill_chef() && !skill_list_current()) build_skill_list();
    // Another chef shown, or his goods used in the kitchen: one trash button per entry again.
    if (shown && page == CHEF_PAGE && action == INVENTORY_VIEW && skill_chef() &&
        skill_chef()->inventory.count != trash_count)
        build_trash_buttons();
}

// ---- default choices -------------------------------------------------------------------------------------

void ChefInfoPanel::reset_selection() {
    // Ids and record numbers start at 1, so 0 means nobody. The raised pick flags make the next
    // select_first_candidates search afresh.
    chef_unit_id = staff_unit_id = chef_candidate = staff_candidate = 0;
    no_chef_candidate = no_staff_candidate = 1;
    chef_chosen = staff_chosen = 0;
    pick_chef_candidate = pick_staff_candidate = 1;
}

void ChefInfoPanel::select_first_members() {
    const Firm* f = current_firm;
    if (!f) return;
    bool chef_found = false, staff_found = false;
    // Walks the restaurant's list once for the first visible chef and the first visible other
    // member, and stops when it has both. The cursors keep their places, counted from 1.
    for (i32 i = 1; i <= f->unit_count() && !(chef_found && staff_found); ++i) {
        const Unit* u = unit_array.get(f->get_unit_id(i));
        if (!u || u->is_hidden()) continue;
        if (!chef_found && u->unit_type == UNIT_CHEF) {
            chef_unit_id = u->id;
            chef_cursor = i16(i);
            chef_chosen = 1;
            chef_found = true;
        } else if (!staff_found && is_staff_job(u->unit_type)) {
            staff_unit_id = u->id;
            staff_cursor = i16(i);
            staff_chosen = 1;
            staff_found = true;
        }
    }
    // With nobody found, the id is cleared only if no one had been chosen; an earlier choice is
    // kept.
    if (!chef_found && !chef_chosen) chef_unit_id = 0;
    if (!staff_found && !staff_chosen) staff_unit_id = 0;
}

void ChefInfoPanel::select_first_candidates() {
    // Serves both kinds of candidates through references to their fields. A search runs only while
    // its flag is up and leaves none at 1 unless it finds an offered, unemployed person.
    auto pick = [&](u8& flag, u8& none, i16& candidate, bool chefs) {
        if (!flag) return;
        none = 1;
        // Returns before the flag is cleared, so the search is still due once there is a current
        // restaurant.
        if (!current_firm) {
            candidate = 1;
            return;
        }
        for (i32 i = 1; i <= staff_res.count; ++i) {
            const StaffInfo* s = staff_res.get(i);
            const bool job = chefs ? s->job == UNIT_CHEF : is_staff_job(s->job);
            if (job && is_offered(i) && !is_candidate_employed(i, chefs ? CHEF_JOBS : STAFF_JOBS)) {
                candidate = i16(i);
                none = 0;
                break;
            }
        }
        flag = 0;
    };
    pick(pick_chef_candidate, no_chef_candidate, chef_candidate, true);
    pick(pick_staff_candidate, no_staff_candidate, staff_candidate, false);
}

// ---- the overview's division lists ---------------------------------------------------------------------------

void ChefInfoPanel::build_division_lists() {
    free_division_lists();
    const Firm* f = current_firm;
    if (!f) return;
    // Unit types start at 2 and divisions at 1, so a unit of type 2 is counted in division 1.
    // Index 0 stays unused.
    i16 counts[kDivisions + 1] = {};
    for (i32 i = 1; i <= f->unit_count(); ++i) {
        Unit* u = unit_array.get(f->get_unit_id(i));
        if (!u || u->unit_type < 2 || u->unit_type > kDivisions + 1 || u->as_customer() || u->is_hidden()) continue;
        ++counts[u->unit_type - 1];
    }
    i32 total = 0;
    for (i32 k = 1; k <= kDivisions; ++k) {
        DivisionList& d = division_lists[k];
        d.count = counts[k];
        if (k == 1)
            d.first_row = i16(d.count > 0 ? 0 : -1);
        else
            d.first_row = i16(division_lists[k - 1].first_row + division_lists[k - 1].count + (d.count > 0 ? 1 : 0));
        d.rows = new_rows<DivisionRow>(d.count);
        // The members in ascending unit id: the staff list in order of id.
        i32 filled = 0;
        i32 last_id = 0;
        // Each round picks the smallest id above the last one taken: ids 9, 4 and 7 come out as 4,
        // 7, 9. If no larger id is left the loop ends early.
        while (filled < d.count) {
            i32 best = 0, best_index = 0;
            for (i32 i = 1; i <= f->unit_count(); ++i) {
                const i16 id = f->get_unit_id(i);
                Unit* u = unit_array.get(id);
                if (!u || u->unit_type != k + 1 || u->as_customer() || u->is_hidden()) continue;
                if (id > last_id && (best == 0 || id < best)) best = id, best_index = i;
            }
            if (!best) break;
            DivisionRow& r = d.rows[filled];
            create_button_from_row(r.button, kDivisionRows[filled % 2], set_panel,
                                   {0, kRowHeight * (d.first_row + filled)});
            r.unit_id = u16(best);
            // Keeps the member's place in the restaurant's own list, which differs from the sorted
            // line.
            r.staff_index = u16(best_index);
            last_id = best;
            ++filled;
        }
        // Cuts the count to the rows really filled, so that no unfilled row is drawn or read.
        d.count = i16(filled);
        if (d.count > 0) total += d.count + 1;
    }
    // 30 lines with room for 26 give a range up to 5; when all lines fit the range is 0.
    const i32 max = total > division_rows ? total - division_rows + 1 : 0;
    division_slider.set_range(0, max, 0);
}

i32 ChefInfoPanel::division_total() const {
    // Each division with members adds one line for its heading: counts of 3, 0 and 2 make 7 lines.
    i32 total = 0;
    for (i32 k = 1; k <= kDivisions; ++k)
        if (division_lists[k].count > 0) total += division_lists[k].count + 1;
    return total;
}

// Finds only rows visible at the moment, so a member scrolled out of view gives null, as does unit
// 0.
const Button2D* ChefInfoPanel::entry_of_unit(i16 unit_id) const {
    if (!unit_id) return nullptr;
    for (i32 k = 1; k <= kDivisions; ++k)
        for (i32 i = 0; i < division_lists[k].count; ++i)
            if (const DivisionRow& row = division_lists[k].rows[i]; row.unit_id == u16(unit_id) && row.button.visible)
                return &row.button;
    return nullptr;
}

// ---- the hire list --------------------------------------------------------------------------------------------

void ChefInfoPanel::set_hire_range(bool keep_value) {
    // Once the rows outnumber the visible lines, the range ends one step past the exact fit. The
    // old value is offered again when keep_value is set, so the list need not jump to its top.
    if (hire_rows_total < kHireLines + 1)
        hire_slider.set_range(0, 0, 0);
    else
        hire_slider.set_range(0, hire_rows_total - (kHireLines - 1), keep_value ? hire_slider.value : 0);
}

void ChefInfoPanel::build_hire_list() {
    // Without a current restaurant the list already built is left as it is.
    if (!current_firm) return;
    staff_res.apply_uniforms(*current_firm);
    free_hire_list();
    // This count sizes each job's rows, and the second pass below fills them under the same
    // conditions. Change both together, or rows stay empty or candidates are left out.
    i16 counts[kLastHireJob + 1] = {};
    for (i32 i = 1; i <= staff_res.count; ++i) {
        const StaffInfo* s = staff_res.get(i);
        if (s->job < kFirstHireJob || s->job > kLastHireJob || !is_offered(i)) continue;
        if (!is_candidate_employed(i, s->job == UNIT_CHEF ? CHEF_JOBS : STAFF_JOBS)) ++counts[s->job];
    }
    for (i32 k = kFirstHireJob; k <= kLastHireJob; ++k) {
        HireGroup& g = hire_groups[k];
        g.count = counts[k];
        // One extra slot, because candidates are stored from index 1. That way line j lies j lines
        // below the job's heading.
        g.rows = new_rows<HireRow>(g.count + 1);
        i32 j = 0;
        for (i32 i = 1; i <= staff_res.count && j < g.count; ++i) {
            const StaffInfo* s = staff_res.get(i);
            if (s->job != k || !is_offered(i) || is_candidate_employed(i, k == UNIT_CHEF ? CHEF_JOBS : STAFF_JOBS))
                continue;
            ++j;
            create_button_from_row(g.rows[j].button, kHireRows[j % 2], set_hire_list, {0, kHireRowHeight * j});
            g.rows[j].candidate = u16(i);
        }
        const PanelOrigin job_line = {0, kHireRowHeight * k};
        create_button_from_row(g.header, kHireHeader, set_hire_list, job_line);
        create_button_from_row(g.toggle, kHireToggle, set_hire_list, job_line);
        g.expanded = 0;
        if (k == kFirstHireJob)
            g.first_row = i16(g.count > 0 ? 0 : -1);
        else
            g.first_row = i16(hire_groups[k - 1].first_row + (g.count > 0 ? 1 : 0));
        if (g.count > 0) ++hire_rows_total;
    }
    for (i32 k = kFirstHireJob; k <= kLastHireJob; ++k) {
        hire_rows_total = i16(hire_rows_total + hire_groups[k].count);
        hire_groups[k].expanded = 1;
        for (i32 l = k + 1; l <= kLastHireJob; ++l)
            hire_groups[l].first_row = i16(hire_groups[l].first_row + hire_groups[k].count);
    }
    set_hire_range(true);
}

void ChefInfoPanel::toggle_hire_group(i32 job) {
    if (job < kFirstHireJob || job > kLastHireJob) return;
    HireGroup& g = hire_groups[job];
    // Read before the flag is flipped: an open group of 4 takes 4 rows off the total and moves the
    // later jobs up by 4. Its own heading stays in place.
    const i16 sign = g.expanded ? -1 : 1;
    hire_rows_total = i16(hire_rows_total + sign * g.count);
    g.expanded = u8(!g.expanded);
    for (i32 l = job + 1; l <= kLastHireJob; ++l)
        hire_groups[l].first_row = i16(hire_groups[l].first_row + sign * g.count);
    set_hire_range(true);
}

// ---- the transfer list ------------------------------------------------------------------------------------

void ChefInfoPanel::set_rest_range(bool keep_value) {
    // With 20 rows in total and 16 visible, the range ends at 5.
    if (rest_rows < rest_rows_total)
        rest_slider.set_range(0, rest_rows_total - rest_rows + 1, keep_value ? rest_slider.value : 0);
    else
        rest_slider.set_range(0, 0, 0);
}

void ChefInfoPanel::build_rest_list() {
    free_rest_list();
    const i32 cities = city_array.count();
    // One slot more than there are cities, so that cities can be indexed from 1. The block is raw
    // memory; each group is constructed in place, and free_rest_list undoes this by hand.
    rest_list = static_cast<CityGroup*>(MEM_ALLOC_ZERO((cities + 1) * i32(sizeof(CityGroup))));
    for (i32 k = 0; k <= cities; ++k) new (&rest_list[k]) CityGroup();
    rest_list_count = i16(cities);
    const i32 current_city = current_firm ? current_firm->city : 0;
    for (i32 l = 1; l <= cities; ++l) {
        const City* c = city_array.get_city(l);
        if (!c) continue;
        CityGroup& g = rest_list[l];
        i32 count = 0;
        for (i32 n = 1; n <= c->list_count(City::FIRMS); ++n) count += is_players(c->get_firm(n));
        g.count = i16(count);
        g.rows = new_rows<TransferRow>(count);
        for (i32 n = 0; n < count; ++n)
            create_button_from_row(g.rows[n].button, kTransferRows[n % 2], set_panel, {0, n * kRowHeight});
        create_button_from_row(g.header, kCityHeader, set_panel, {0, (l - 1) * kRowHeight});
        g.expanded = 0;
        g.header.down = 1;
        i32 row = 0;
        // Stores the restaurant's number within the company, which company_firm turns back into
        // the restaurant. The row test keeps the filling inside the rows counted from the city's
        // own list.
        for (i32 p = 1; company && p <= company->firm_count() && row < count; ++p) {
            const Firm* f = company_firm(p);
            if (f && f->city == l) g.rows[row++].firm_number = i16(p);
        }
        // As in the hire list, the headings are first placed with every city collapsed, and the
        // loop below opens them.
        if (l == 1)
            g.first_row = i16(count > 0 ? 0 : -1);
        else
            g.first_row = i16(rest_list[l - 1].first_row + (count > 0 ? 1 : 0));
        if (count > 0) ++rest_rows_total;
    }
    for (i32 l = 1; l <= cities; ++l) {
        CityGroup& g = rest_list[l];
        rest_rows_total = i16(rest_rows_total + g.count);
        set_rest_range(true);
        g.expanded = 1;
        // The current restaurant takes no line in the list, so its city pushes later ones down by
        // one less: 3 restaurants there move them by 2.
        const i32 shift = l == current_city ? g.count - 1 : g.count;
        for (i32 m = l + 1; m <= cities; ++m)
            if (city_array.get_city(m)) rest_list[m].first_row = i16(rest_list[m].first_row + shift);
    }
    set_rest_range(true);
    // Marks the list as matching; process clears this when restaurants, cities or the campaign
    // stage change.
    rest_list_built = 1;
}

void ChefInfoPanel::toggle_city_group(i32 city) {
    if (!rest_list || city < 1 || city > rest_list_count) return;
    CityGroup& g = rest_list[city];
    const i32 sign = g.expanded ? -1 : 1;
    const bool current = current_firm && current_firm->city == city;
    // Must use the same shift as build_rest_list, one less for the current restaurant's city, or
    // headings drift with each toggle.
    const i32 shown_rows = current ? g.count - 1 : g.count;
    rest_rows_total = i16(rest_rows_total + sign * g.count);
    g.expanded = u8(!g.expanded);
    g.header.down = u8(!g.expanded);
    for (i32 m = city + 1; m <= rest_list_count; ++m)
        if (city_array.get_city(m)) rest_list[m].first_row = i16(rest_list[m].first_row + sign * shown_rows);
    set_rest_range(true);
}

// Releases every row but the given one, whose own state is left to the caller. Cities count from
// 1, rows from 0.
void ChefInfoPanel::select_transfer_row(i32 city, i32 row) {
    for (i32 l = 1; l <= rest_list_count; ++l) {
        if (!city_array.get_city(l)) continue;
        for (i32 n = 0; n < rest_list[l].count; ++n)
            if (!(l == city && n == row)) rest_list[l].rows[n].button.down = 0;
    }
}

namespace {
bool mouse_on_button(const Button2D& b) {
    return input_device.is_mouse_in_area(b.draw_rect[0], b.draw_rect[1], b.draw_rect[2], b.draw_rect[3]) != 0;
}
}  // namespace

// Tests the buttons' rectangles alone, whether or not the buttons are visible or enabled.
bool ChefInfoPanel::mouse_on_restaurant_or_transfer_button() const {
    return mouse_on_button(next_rest_button) || mouse_on_button(back_rest_button) || mouse_on_button(transfer_button);
}

bool ChefInfoPanel::mouse_on_panel() const {
    return input_device.is_mouse_in_area(bound_x1, bound_y1, bound_x2, bound_y2) != 0;
}

bool ChefInfoPanel::mouse_on_open_popup() const {
    // The is_shown test matters because all four pop-ups are opened in init and only hidden, so
    // they have a place even when not on screen.
    for (const PopUpWin* p : {&popup_hire, &popup_fire, &popup_link, &popup_unlink})
        if (p->is_shown() && input_device.is_mouse_in_area(p->left, p->top, p->right, p->bottom)) return true;
    return false;
}

// Gives 0 on the overview page, or when the chosen unit no longer exists or is of the wrong kind
// for the page.
i16 ChefInfoPanel::shown_unit() const {
    const UnitStaff* member = shown_member();
    return member ? i16(member->id) : 0;
}
