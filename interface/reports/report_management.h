#pragma once
// The management page, section 0 of the report hub: the player's levers on
// the business, in six tabs. Policy sets the opening, closing and
// last-order hours, a restaurant's or franchise's name and table sharing
// for what the hub reports on; training and advertising fund every
// franchise and independent restaurant with a slider each (advertising also
// ticks its four media); recipe research funds each research entry; loans
// borrows and repays in steps of 5,000. Everything is written into the game
// at once, apart from the loan amounts being prepared.
//
// Laid out from the hub's origin; the training and advertising budgets are
// written while their tab's texts are drawn, so that a slider's budget is
// always a whole number of its steps.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/slider.h"
#include "engine/ui2d/text_box.h"

class BmpRes;
class Firm;
class StaffPreview;
class Group;
class TextureBase;
struct ResearchEntry;

// One franchise's or independent restaurant's budget sliders.
struct BudgetRow {
    HSlider2D training_slider;
    HSlider2D advert_slider;
    float training_written = 0.0f;
    float advert_written = 0.0f;
};

// One research entry's budget slider.
struct ResearchRow {
    i16 entry = 0;  // 1-based
    HSlider2D slider;
};

// A budget list's scroll state on one tab.
struct BudgetList {
    VSlider2D scroll_bar;
    i16 visible_rows = 0;
    i16 top = 0;  // relative to the hub's origin
    i32 franchise_scroll = 0;
    i32 restaurant_scroll = 0;
};

class ReportManagement final : public Frame2D {
public:
    enum Tab : i16 { POLICY = 0, TRAINING = 1, UNIFORMS = 2, ADVERTISING = 3, RESEARCH = 4, LOANS = 5, TAB_COUNT = 6 };
    enum PolicyButton : i32 {
        RENAME,
        OPEN_UP,
        OPEN_DOWN,
        CLOSE_UP,
        CLOSE_DOWN,
        LAST_UP,
        LAST_DOWN,
        SHARE_ON,
        SHARE_OFF,
        POLICY_BUTTON_COUNT
    };
    enum LoanButton : i32 { BORROW_UP, BORROW_DOWN, BORROW_OK, REPAY_UP, REPAY_DOWN, REPAY_OK, LOAN_BUTTON_COUNT };
    enum UniformButton : i32 { RIGHT_ARROW, LEFT_ARROW, MALE_BUTTON, FEMALE_BUTTON, UNIFORM_BUTTON_COUNT };
    static constexpr i32 kStaffKinds = 4;
    // Slider positions 0..111 span a budget of 0 to the tuning maximum.
    static constexpr i32 kSliderSteps = 111;
    static constexpr float kLoanStep = 5000.0f;
    static constexpr i32 kResearchRowsShown = 13;
    static constexpr u32 kReleaseDelayMs = 10000;

    ReportManagement() = default;
    ~ReportManagement() override { deinit(); }
    ReportManagement(const ReportManagement&) = delete;
    ReportManagement& operator=(const ReportManagement&) = delete;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    void open();
    void show();
    void close();
    void process();
    // A tab button's choice (what its click does).
    void select_tab(i16 new_tab);
    bool research_tab_offered() const;

    // Policy.
    void opening_step(i32 delta);
    void closing_step(i32 delta);
    void last_order_step(i32 delta);
    void apply_policy();
    void set_table_sharing(u8 flag);
    void reload_policy();
    bool rename_shown() const;

    // Training and advertising.
    void build_franchise_budget_rows();
    void build_restaurant_budget_rows();
    void rebuild_budget_rows();
    // Writes the shown tab's budgets from its sliders; the total.
    float apply_budgets();
    i32 staff_service_average(i32 kind, i32 index) const;
    i16 budget_rows() const { return rows_total; }

    // Recipe research.
    void build_research_rows();
    // Uniforms: one column per staff kind with its 3D preview.
    static i16 staff_kind(i32 column);
    void create_previews();
    void free_previews();
    void prepare_previews();
    void clear_previews();
    void refresh_previews();
    // Renders the previews; the city view calls it after the panels.
    void draw_previews();
    void update_uniform_arrows(i32 column, i16 cuisine_class);
    void update_gender_buttons(i32 column, i16 uniform);
    // The uniforms of a column's kind that fit a cuisine class, highest first.
    const DynArray& fitting_uniforms(i32 column, i16 cuisine_class);
    // The uniform after (or before) `uniform` in a list of uniform numbers,
    // round at the ends; a random one when it is not there; 0 for an empty list.
    static i16 step_uniform(const DynArray& list, i16 uniform, bool next);

    // Loans.
    void borrow_step(i32 delta);
    void repay_step(i32 delta);
    void borrow_now();
    void repay_now();
    void loan_graph_range(i32* first, i32* last) const;
    // False when there is nothing to draw: no loan ever, or a single month.
    bool draw_loan_graph();

    // The page shown now and the tab button that shows a page.
    i16 tab_shown() const { return tab; }
    const Button2D& tab_button(Tab t) const { return tab_buttons[t]; }

    i16 tab = POLICY;
    Group* company = nullptr;
    Button2D tab_buttons[TAB_COUNT];

    // Policy.
    i32 open_hour = 0, close_hour = 0, last_hour = 0;
    i32 open_minutes = 0, close_minutes = 0, last_minutes = 0;
    i16 shown_scope = -1, shown_firm = 0, shown_franchise = 0;
    TextBox2D name_box;
    Button2D policy_buttons[POLICY_BUTTON_COUNT];
    // The name box says the last name given was refused (empty or blank).
    u8 name_refused = 0;

    // Training and advertising.
    BudgetList training_list;
    BudgetList advert_list;
    BudgetRow* franchise_holders = nullptr;  // franchise array count + 1
    i16 franchise_holder_count = 0;
    BudgetRow* restaurant_holders = nullptr;  // company restaurant count + 1
    i16 restaurant_holder_count = 0;
    i16 franchise_count = 0;       // n, the player's franchises
    i16 independent_count = 0;     // m
    i16 restaurants_at_build = 0;  // members of the player's franchises plus the independents
    i16 franchise_header_row = -1;
    i16 restaurant_header_row = -1;
    i16 rows_total = 0;
    u8 franchise_rows_built = 0;
    u8 restaurant_rows_built = 0;
    Button2D media_boxes[4];

    // Recipe research.
    ResearchRow* research_rows = nullptr;
    i16 research_row_count = 0;
    VSlider2D research_scroll;

    // Loans.
    float borrow_amount = 0.0f;
    float repay_amount = 0.0f;
    Button2D loan_buttons[LOAN_BUTTON_COUNT];

    // Uniforms.
    StaffPreview* previews[kStaffKinds] = {};
    Button2D uniform_buttons[kStaffKinds][UNIFORM_BUTTON_COUNT];
    i16 preview_firm = 0;      // the hub's restaurant the previews were built for
    DynArray uniform_choices;  // i16, reused: the tick asks for it

    u32 hide_time = 0;
    TextureBase* texture = nullptr;
    BmpRes* pictures = nullptr;

private:
    void free_budget_rows(bool franchises, bool restaurants);
    void free_research_rows();
    void place_budget_sliders(BudgetRow& row, i32 list_row, BudgetList& list);
    bool detect_policy();
    bool detect_budget_rows();
    bool detect_research();
    bool detect_loans();
    bool detect_uniforms();
    void draw_uniforms(i32 pass);
    void draw_tab_buttons(i32 pass);
    void draw_policy(i32 pass);
    void draw_budgets(i32 pass);
    void draw_research(i32 pass);
    void draw_loans(i32 pass);
    void draw_budget_row(i32 pass, BudgetRow& row, i32 list_row, bool franchise_row, i32 index, const char* name,
                         float gauge);
};

extern ReportManagement report_management_panel;
extern BmpRes report_management_res;
