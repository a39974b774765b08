#pragma once
// The chef assignment panel: the player picks a chef of the restaurant's
// kitchen and ticks the ingredients of that chef's own inventory to use for
// one recipe, at most one entry per ingredient. Three callers, three modes:
// a dish of a food menu (the dish's chef and reserved stock, committed by
// OK), a cooking contest (the contest chef's chosen ingredients) and a
// customer's favourite food (a chef and ingredients handed back to the
// offering panel). The chef shows as a small 3D figure beside the gauges.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/scene/scene.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/slider.h"

class Actor;
class ActorList;
class BmpRes;
class FoodMenuDish;
class Firm;
class Recipe;
class TextureBase;
class UnitChef;
class View;
struct InventoryEntry;

// What the favour-food offer holds while it asks this panel: the recipe,
// the chef it holds (written back on OK) and the ingredient ids chosen
// (i16 inventory entry ids, refilled on OK); `chef_chosen` lets the offer
// rebuild its own figure of the chef.
struct FavourFoodChoice {
    i16 recipe = 0;  // company recipe
    i16 chef = 0;    // unit id, 0 none
    DynArray* chosen = nullptr;
    void (*chef_chosen)(FavourFoodChoice& choice) = nullptr;
};

// One offered ingredient: its row button (down = ticked) and the entry.
struct AssignmentRow {
    Button2D button;
    i16 entry = 0;  // inventory entry id
};

class ChefAssignmentPanel : public Frame2D {
public:
    static constexpr i32 kWidth = 344, kHeight = 283;
    static constexpr i32 kVisibleRows = 5, kRowHeight = 32, kRowWidth = 128;
    static constexpr i32 kGrow = 10;
    static constexpr u32 kReleaseAfterMs = 10000;
    static constexpr i32 kGaugeWidth = 79, kQualityWidth = 40;
    // Which stored ticks the rows show when built: the dish's reserved
    // stock, or the pending selection.
    enum Preselect : i32 { FROM_STOCK = 1, FROM_SELECTION = 2 };

    // The lists are set up empty: nothing is allocated until they fill.
    ChefAssignmentPanel() {
        chef_list.init(i32(sizeof(u16)), kGrow, 0);
        selection.init(i32(sizeof(u16)), kGrow, 0);
    }
    ~ChefAssignmentPanel() override { free_lists(); }

    bool init() override;
    bool deinit() override;
    bool detect(u8 taken) override;
    bool disp(i32 pass) override;

    // ---- what the callers use -------------------------------------------------------------------------------
    // Dish mode: dish `dish_index` (1-based) of food menu `menu_id`.
    void open(i16 menu_id, i16 dish_index);
    // Contest mode: the contest chef, the contest's company recipe and its
    // chosen-ingredient list (i16 inventory entry ids), kept until closed.
    void open_for_contest(i16 chef_unit, i16 recipe, DynArray* chosen);
    // Favour-food mode: `choice` stays the caller's and must outlive the
    // panel's showing; its chef (0 none) is shown first when listed.
    void open_for_favour_food(FavourFoodChoice* choice);
    void close();
    void process();
    // The chef's figure over the panel, after its passes were flushed.
    void disp_preview();

    // ---- state and its steps --------------------------------------------------------------------------------
    Firm* current_firm() const;
    FoodMenuDish* current_dish() const;
    UnitChef* chef_at(i32 n) const;
    UnitChef* current_chef() const { return chef_at(chef_index); }
    // The company recipe whose ingredients are offered in the mode.
    Recipe* current_recipe() const;
    void build_chef_list();
    void build_rows(i32 preselect);
    void apply_check();
    // A row's click: ticks or unticks it; a tick unticks the other rows of
    // the same ingredient. False when the row's entry is gone.
    bool toggle_row(i32 row);
    // Moves to the previous (-1) or next (+1) chef, wrapping around.
    void step_chef(i32 direction);
    // OK and Reset of the mode.
    void commit();
    void reset_rows();
    // One of the offered ingredients is ticked.
    bool any_row_ticked() const;
    i32 first_row() const;  // 1-based
    AssignmentRow* row(i32 n) const { return n >= 1 && n <= row_count ? &rows[n - 1] : nullptr; }
    i16 chef_id_at(i32 n) const;
    i16 selection_at(i32 n) const;

    TextureBase* panel_texture = nullptr;
    BmpRes* pictures = nullptr;
    Button2D ok_button, cancel_button, close_button, prev_button, next_button, reset_button, assign_check;
    VSlider2D row_slider;
    Scene preview_scene{};
    View* preview_view = nullptr;
    ActorList* preview_actors = nullptr;
    Actor* body_actor = nullptr;
    Actor* head_actor = nullptr;
    i16 menu_id = 0;
    i16 dish_index = 0;
    i16 chef_index = -1;
    u32 hide_time = 0;
    i16 assigned_chef = 0;
    u8 contest_mode = 0;
    u8 favour_mode = 0;
    DynArray chef_list;  // u16 unit ids
    AssignmentRow* rows = nullptr;
    i32 row_count = 0, row_capacity = 0;
    DynArray selection;  // u16 inventory entry ids
    i16 contest_recipe = 0;
    DynArray* contest_chosen = nullptr;
    FavourFoodChoice* favour = nullptr;

private:
    void clear_lists();
    void free_lists();
    void delete_rows();
    void add_row(i16 entry);
    // The rows of the chef's inventory the recipe uses, ticked where `ticked` holds the entry.
    void build_rows_for(const DynArray* ticked);
    void check_rows(const DynArray* ticked);
    void reset_preview_scene();
    void clear_preview();
    void show_chef_model(i16 unit_id);
    bool detect_contest();
    bool detect_favour_food();
    bool detect_rows(bool need_check);
    void update_check_help();
    void disp_chef(i32 pass);
    void disp_rows(i32 pass);
    static bool draw_row(Button2D* button, i32 pass);
    static bool draw_check(Button2D* button, i32 pass);
    static bool draw_scroll_bar(Slider2D* slider, i32 pass);
};

extern ChefAssignmentPanel chef_assignment_panel;
extern BmpRes chef_assignment_res;
