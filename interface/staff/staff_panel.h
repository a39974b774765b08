#pragma once
// The staff panel: where the player manages the people of the restaurant on
// show. Three pages: an overview of the staff by division, a chef page and a
// staff page that show one member (or, while hiring, one job candidate) at
// a time, with the actions hire, fire, transfer to another restaurant of
// the company and pay change. While hiring, a list of the city's candidates
// opens to the right of the frame.
//
// Laid out in screen pixels at the top left, never scaled: only its vertical
// extent follows the display's height. An older kind of panel without
// virtual operations: the control bar, the city view's pick and the closers
// call open, show, hide, disp, detect and process by name.
#include "engine/base/types.h"
#include "engine/scene/scene.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/popup_window.h"
#include "engine/ui2d/slider.h"

class ActorList;
class Actor;
class BmpRes;
class DynArray;
class Firm;
class Group;
class TextureBase;
class Unit;
class UnitChef;
class UnitStaff;
class View;
struct StaffInfo;

// One member row of the overview.
struct DivisionRow {
    Button2D button;
    u16 unit_id = 0;
    u16 staff_index = 0;  // 1-based position in the firm's staff list
};

// The overview's rows of one unit type.
struct DivisionList {
    DivisionRow* rows = nullptr;
    i16 first_row = 0;  // the title line's row, -1 for an empty first division
    i16 count = 0;
};

struct HireRow {
    Button2D button;
    u16 candidate = 0;  // staff record id
};

// The hire list's candidates of one job.
struct HireGroup {
    Button2D header;          // expands
    Button2D toggle;          // collapses
    HireRow* rows = nullptr;  // [1..count], [0] unused
    u8 expanded = 0;
    i16 first_row = 0;
    i16 count = 0;
};

struct TransferRow {
    Button2D button;
    i16 firm_number = 0;  // 1-based position in the player company's firm list
};

// The transfer list's restaurants of one city.
struct CityGroup {
    Button2D header;
    TransferRow* rows = nullptr;
    u8 expanded = 0;
    i16 first_row = 0;
    i16 count = 0;
};

// One recipe line of the skill view.
struct SkillRow {
    Button2D button;
    u16 recipe = 0;  // recipe definition
    i16 skill = 0;   // 0..100, truncated
};

// The skill view's recipes of one cuisine type.
struct SkillGroup {
    Button2D header;           // expands
    Button2D toggle;           // collapses
    SkillRow* rows = nullptr;  // [0..count)
    i16 first_row = 0;         // the title's line, -1 for an empty first group
    i16 count = 0;
    u8 expanded = 0;
};

struct TrashRow {
    Button2D button;
};

struct MysteryRow {
    Button2D button;
    u16 entry = 0;  // 1-based in the company's mystery items
};

class ChefInfoPanel {
public:
    enum Page : i16 { CHEF_PAGE = 0, STAFF_PAGE = 2, OVERVIEW_PAGE = 3 };
    enum Action : i16 {
        NO_ACTION = 0,
        HIRE = 1,
        FIRE = 2,
        TRANSFER = 3,
        PAY = 4,
        INVENTORY_VIEW = 5,
        STATUS_VIEW = 6,
        LINK = 7,
        UNLINK = 8,
        MYSTERY_ITEM = 9,
    };
    // Job groups of the candidate and employment tests: chefs, everyone else.
    enum JobGroup : i16 { CHEF_JOBS = 0, STAFF_JOBS = 2 };
    static constexpr i32 kDivisions = 12, kFirstHireJob = 2, kLastHireJob = 11;
    static constexpr i32 kPopupCapacity = 200;
    static constexpr i32 kMaxWage = 10000;
    static constexpr u32 kReleaseDelayMs = 10000;
    static constexpr i32 kHireLines = 12;
    static constexpr i32 kCuisineTypes = 15;
    // The proposed wage's figure for a member without one.
    static constexpr i32 kNoWage = -1;

    ChefInfoPanel() = default;
    ~ChefInfoPanel() { deinit(); }
    ChefInfoPanel(const ChefInfoPanel&) = delete;
    ChefInfoPanel& operator=(const ChefInfoPanel&) = delete;

    void init();
    void deinit();
    void open();
    void show();
    void hide();
    void process();
    void disp(i32 pass);
    bool detect();
    // What every closer does: hide, and start the clock that releases the
    // pictures 10 s later.
    void close();
    // Opens on a member of the restaurant on show (the city view's pick):
    // the chef page for a chef, the staff page for anyone else.
    void open_on_member(i16 unit_id);

    // ---- lists ------------------------------------------------------------------------------------------
    void build_division_lists();
    void build_hire_list();
    void build_rest_list();
    void select_transfer_row(i32 city, i32 row);
    void select_first_members();
    void select_first_candidates();
    void reset_selection();
    // The transfer list's city group opens or closes, the later groups move.
    void toggle_city_group(i32 city);
    // The hire list's group of a job opens or closes.
    void toggle_hire_group(i32 job);
    // The skill view: the shown chef's (or, while hiring, the candidate's)
    // recipes by cuisine type, each with the skill's bar.
    void build_skill_list();
    void toggle_skill_group(i32 type);
    void disp_skill_rows();
    void disp_skill_texts();
    bool detect_skill_list();
    // Whether the view's group sizes still match the shown chef's recipes.
    bool skill_list_current() const;
    // The status view: what the shown chef cooks and the kitchen's queue.
    void disp_status();
    void disp_status_texts();
    bool detect_status();
    void update_queue_range();
    // Dish orders of the restaurant on show still waiting for a cook.
    i32 queue_count() const;
    // The gauge's width in pixels for a dish skill; the clocks for a
    // cooking time of `minutes` at `per_clock` minutes a clock; the full
    // stars and whether a half follows, for a rating in stars.
    static i32 gauge_width(i32 skill);
    static i32 clock_count(i32 minutes, i32 per_clock);
    static i32 full_stars(float stars, bool* half);
    // The inventory view: the shown chef's goods, each with a trash button.
    void build_trash_buttons();
    void disp_inventory_rows();
    void disp_inventory_texts();
    bool detect_inventory();
    // The quality bar's width in pixels.
    static i32 quality_bar_width(i32 quality);
    // The mystery item list: the company's items, greyed where the shown
    // member cannot receive them; a click chooses the item to give.
    void build_mystery_list();
    void update_mystery_usable();
    void disp_mystery_list(i32 pass);
    bool detect_mystery_list();
    // The mystery item confirmation; true when it took the input.
    bool confirm_mystery_item();
    // The link confirmation is up.
    bool link_popup_open() const { return popup_link.is_shown(); }
    // The shown entry of the division lists that stands for the unit; null when none.
    const Button2D* entry_of_unit(i16 unit_id) const;
    i32 division_total() const;
    // The portrait: an empty lit scene; the figure's actors taken out; the
    // figure of the person the page is about (nothing on the overview);
    // its render after the panels' passes; the left frame around it, its
    // middle slice `extra` pixels taller.
    void reset_portrait();
    void release_portrait();
    void build_portrait();
    void render_portrait();
    void disp_side_frame(i32 extra);
    // Who the page is about (page, hire action, member or candidate) as
    // one number; the portrait remembers whom it was built for.
    i32 portrait_person() const;

    // ---- queries ----------------------------------------------------------------------------------------
    // Whether a unit was hired from the record, for a chef record (kind 0)
    // or a record of another job (kind 2).
    static bool is_candidate_employed(i32 record, i32 kind);
    // Whether the record may be offered to the player here: on the market
    // of the shown city for the company, of the firm's cuisine class.
    bool is_offered(i32 record) const;
    static bool is_staff_job(i32 job);
    // The mean cuisine skill of a chef unit (overview) or a chef candidate
    // (hire list) times DISPSKIL, capped at 100.
    float displayed_skill(i32 id) const;
    // The member the current page shows, null when none is live.
    UnitStaff* shown_member() const;
    // Whether the panel is shown; whether the mouse lies on its restaurant
    // arrows or transfer button, on the panel, or on one of its pop-ups that is open.
    bool is_shown() const { return shown != 0; }
    bool mouse_on_restaurant_or_transfer_button() const;
    bool mouse_on_panel() const;
    bool mouse_on_open_popup() const;
    // The page shown, the action under way on it (hiring, firing ...), the
    // member it shows (0 none), the controls lessons point at, and the
    // overview's rows: list 1..12, row 1..count (null outside).
    enum class Control : i32 { HIRE, FIRE, CHEF_TAB, STAFF_TAB, HIRE_CANCEL, SWITCH, RAISE };
    i16 shown_page() const { return page; }
    i32 shown_left() const { return bound_x1; }
    i16 shown_action() const { return action; }
    i16 shown_unit() const;
    const Button2D& control(Control c) const {
        switch (c) {
        case Control::HIRE: return hire_button;
        case Control::FIRE: return fire_button;
        case Control::CHEF_TAB: return chef_tab_button;
        case Control::STAFF_TAB: return staff_tab_button;
        case Control::HIRE_CANCEL: return hire_cancel_button;
        case Control::SWITCH: return switch_button;
        default: return raise_button;
        }
    }
    const DivisionRow* overview_row(i32 list, i32 n) const {
        return list >= 1 && list <= kDivisions && n >= 1 && n <= division_lists[list].count
                   ? &division_lists[list].rows[n - 1]
                   : nullptr;
    }
    // The company's firm at a 1-based firm-list position.
    Firm* company_firm(i32 number) const;
    bool has_current_firm() const;
    // The floor a captain or a server serves (0 every floor, n the firm's
    // n-th); null for any other member.
    static i16* served_floor(Unit& member);
    // Captains and servers are given a floor in a firm of more than one
    // floor, where the game stage allows it.
    bool floor_assignment_allowed() const;

    // ---- commands ---------------------------------------------------------------------------------------
    void hire();
    void fire();
    void confirm_pay();
    void transfer();
    // The link (or, with false, unlink) confirmation: the shown chef to or
    // from the master chef, and the pop-up that says how it went.
    void confirm_link(bool link);
    // One step of the pay buttons; true when the proposed wage moved.
    bool step_wage(bool up);
    void load_new_wage();
    void start_action(i16 new_action);
    void end_action(i16 old_action);
    // The chef or staff page (a page's own tab pressed again stays down),
    // and the next member (or, while hiring, candidate) of the page in
    // `direction`.
    void go_to_page(i16 new_page);
    void step_member(i32 direction);

    // Plays the panel's sounds; tests put a recorder here.
    static void (*play_effect)(const char* name);

    // ---- the record ---------------------------------------------------------------------------------------
    u32 hide_time = 0;
    u8 chef_chosen = 0;
    u8 staff_chosen = 0;
    i16 chef_unit_id = 0;
    i16 staff_unit_id = 0;
    DivisionList division_lists[kDivisions + 1];  // [1..12]

    Button2D back_chef_button, next_chef_button, next_rest_button, back_rest_button, switch_button;
    Button2D chef_tab_button, staff_tab_button;
    Button2D fire_button, fire_ok_button, fire_cancel_button;
    Button2D hire_button, hire_ok_button, hire_cancel_button;
    Button2D raise_button, raise_ok_button, raise_cancel_button, wage_up_button, wage_down_button;
    Button2D transfer_button, transfer_ok_button, transfer_cancel_button;
    Button2D link_button, link_ok_button, link_cancel_button;
    Button2D unlink_button, unlink_ok_button, unlink_cancel_button;
    Button2D mystery_button, mystery_ok_button, mystery_cancel_button;
    Button2D view_invent_button, view_skill_button, view_status_button;
    Button2D close_button;
    Button2D all_skill_button, menu_skill_button;
    Button2D assign_radio_1, assign_radio_2, assign_radio_3;

    VSlider2D skill_slider, rest_slider, division_slider, inventory_slider, hire_slider, queue_slider, mystery_slider;
    i16 division_rows = 0, skill_rows = 0, rest_rows = 0, inventory_rows = 0, queue_rows = 0;
    PopUpWin popup_hire, popup_fire, popup_link, popup_unlink;
    CityGroup* rest_list = nullptr;  // [1..rest_list_count], [0] unused
    i16 rest_list_count = 0;
    HireGroup hire_groups[kLastHireJob + 1];     // [2..11]
    SkillGroup skill_groups[kCuisineTypes + 1];  // [1..15]
    TrashRow* trash_buttons = nullptr;           // one per inventory entry of the shown chef
    i16 trash_count = 0;
    MysteryRow* mystery_rows = nullptr;
    i16 mystery_row_count = 0;
    i32 mystery_selected = 0;
    i16 skill_rows_total = 0;

    TextureBase* pic_chef = nullptr;
    TextureBase* pic_cface = nullptr;
    TextureBase* pic_chefhlst = nullptr;
    TextureBase* pic_ingrprev = nullptr;
    TextureBase* pic_reciprev = nullptr;
    TextureBase* pic_perfin = nullptr;
    TextureBase* pic_itemprev = nullptr;
    BmpRes* set_panel = nullptr;
    BmpRes* set_hire_list = nullptr;
    BmpRes* set_performance = nullptr;

    u8 shown = 0;
    u8 rest_list_built = 0;
    i16 page = CHEF_PAGE;
    i16 action = NO_ACTION;
    i16 chef_candidate = 1;
    i16 staff_candidate = 1;
    i16 chef_cursor = 1;
    i16 staff_cursor = 1;
    i16 rest_rows_total = 0;
    i16 hire_rows_total = 0;
    i32 new_wage = 0;
    i16 firm_index = 0;
    i16 transfer_city = 0;
    i16 transfer_firm = 0;
    u8 pick_chef_candidate = 1;
    u8 pick_staff_candidate = 1;
    u8 no_chef_candidate = 0;
    u8 no_staff_candidate = 0;
    u8 following = 0;
    Group* company = nullptr;
    Firm* last_firm = nullptr;
    Firm* current_firm = nullptr;
    u8 skill_filter = 1;
    i32 bound_x1 = 0, bound_x2 = 0, bound_y1 = 0, bound_y2 = 0;
    i16 bottom_bar_y = 0;
    i16 skill_top_y = 0;
    i16 list_bottom_y = 0;
    u8 show_skill_table = 0;
    Scene portrait_scene{};
    View* portrait_view = nullptr;
    ActorList* portrait_actors = nullptr;
    Actor* portrait_actor = nullptr;
    Actor* portrait_actor_2 = nullptr;
    i32 portrait_shown = -1;

    // The pay buttons' steps: multiplied by ten on every tenth step while
    // held, back to 1 when let go; the counts go on for the whole run.
    i16 wage_up_step = 1, wage_down_step = 1;
    i16 wage_up_count = 0, wage_down_count = 0;

    // The firm the transfer list was built for and the one the last step saw.
    Firm* list_firm = nullptr;
    Firm* list_firm_seen = nullptr;
    i16 list_campaign_stage = 0;

private:
    void free_division_lists();
    void free_hire_list();
    void free_skill_list();
    void free_trash_buttons();
    void free_mystery_list();
    void set_skill_range(bool keep_value);
    // The chef whose recipes the view lists outside hiring, null when none is live.
    UnitChef* skill_chef() const;
    void free_rest_list();
    void create_portrait();
    void release_portrait_view();
    void apply_layout();
    void set_hire_range(bool keep_value);
    void set_rest_range(bool keep_value);
    void show_popup(PopUpWin& popup, const char* text);
    // Upkeep of every pass and the control states of pass 1.
    void upkeep();
    void set_control_states();
    void set_chef_page_states(i32 chefs, i32 offered, i32 free_offered);
    void set_staff_page_states(i32 others, i32 offered, i32 free_offered);
    // Drawing.
    void disp_frame();
    void disp_member_block();
    void disp_action_texts();
    // The cuisine skill table the 'i' key shows beside the chef page.
    void disp_skill_table();
    void disp_division_rows(i32 pass);
    void disp_hire_list(i32 pass);
    void disp_rest_list(i32 pass);
    void disp_buttons(i32 pass);
    void disp_skill_bar(i32 pass);
    void disp_cuisine_summary(i32 pass, const StaffInfo* candidate, i32 chef);
    // Input.
    bool detect_division_rows();
    bool detect_hire_list();
    bool detect_rest_list();
    void step_candidate(i16* cursor, u8* none, bool chefs, i32 direction);
    // Makes and releases the panel's buttons from its row table.
    void create_buttons();
    void release_buttons();
    static bool draw_slider(Slider2D* slider, i32 pass);
};

extern ChefInfoPanel chef_panel;
extern BmpRes chef_panel_res;
extern BmpRes chef_hire_list_res;
