#pragma once
// The build wizard's first step: the player picks a site in the current city,
// an empty plot or a building for sale. The wizard's three panels (this one,
// the restaurant-type step and the naming step) are shown one after the other
// over the city view; the site chosen here is read by every later step and by
// the commit, always through its occupier id, so a site that went away in the
// meantime is simply no site.
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/draw_options.h"
#include "engine/ui2d/frame.h"
#include "engine/ui2d/slider.h"

class BmpRes;
class Building;
class OccupierEmptySpace;
class PopUpWin;
class TextureBase;

// One list row: its button and the occupier id of the site it stands for.
struct BuildSiteRow {
    Button2D button;
    i16 occupier_id;
};

class BuildRtBdPanel : public Frame2D {
public:
    enum SelectionKind : u8 { KIND_NONE = 0, KIND_PLOT = 1, KIND_BUILDING = 2 };
    static constexpr u32 kReleaseAfterMs = 10000;
    static constexpr i32 kRowX = 24, kRowPitch = 16, kFirstRowY = 264, kLastRowY = 408, kLastPlotRowY = 392;
    static constexpr i32 kMaxSigns = 5;

    BuildRtBdPanel() = default;
    ~BuildRtBdPanel() override;

    bool init() override;
    bool deinit() override;
    bool detect(u8 skip) override;
    bool disp(i32 pass) override;

    // Starts the wizard for a new restaurant.
    void show();
    void hide();
    void reset_selection();
    void clear_lists();
    void confirm_site(i32 building_row, i32 kind);
    // Draws the marker over the chosen plot; true when there was one.
    bool mark_chosen_plot();
    void process();

    // Buildings of the current city that are not restaurants and are for sale.
    static i32 count_buildings_for_sale();
    // Whether the control bar's build button is offered: a building for sale
    // or an empty plot in the current city.
    static bool city_has_site();

    // The selected sites, looked up again each time; null when the row is
    // unselected or its occupier is gone or changed kind.
    OccupierEmptySpace* selected_plot() const;
    Building* selected_building() const;
    Building* building_of_row(i32 row) const;
    // Rebuilds the lists when the city or the counts changed (every draw).
    void refresh_lists();
    // Number of "bd-$sign" pictures for a land price against the maximum.
    static i32 price_signs(float land_price, float max_price);

    TextureBase* texture = nullptr;
    BmpRes* pictures = nullptr;
    Button2D close_button, confirm_button, cancel_button;
    VSlider2D slider;
    BuildSiteRow* building_rows = nullptr;
    i16 building_count = 0;
    i16 building_capacity = 0;  // rows allocated; the count drops to 0 to force a rebuild
    i16 building_sel = -1;
    BuildSiteRow* plot_rows = nullptr;
    i16 plot_count = 0;
    i16 plot_capacity = 0;
    i16 plot_sel = -1;
    u8 selection_kind = KIND_NONE;
    i16 list_city = 0;
    u32 close_time = 0;
    float max_building_cost = 0;  // BUILCOST MBUICOST, read on the first draw
    float max_land_cost = 0;      // BUILCOST MLANCOST
    u8 costs_read = 0;

private:
    void rebuild_rows(BuildSiteRow** rows, i16* count, i16* capacity, bool plots);
    static void free_rows(BuildSiteRow** rows, i16* capacity);
    void place_rows();
    void disp_rows(i32 pass);
    void disp_info(i32 pass);
    void read_costs();
};

// Hides the first visible step (naming, plot, restaurant type) and resets
// the plot step's selection: the closers of the city view and the bars.
void close_build_wizard();
// Whether any step of the wizard is shown.
bool build_wizard_shown();

// Shared by the wizard's steps: the slider's pictures from a step's set.
bool draw_wizard_slider(Slider2D* slider, i32 pass, BmpRes* set);
// The texture of a step's picture set, loaded when released.
void hold_wizard_texture(TextureBase** texture, const char* name);
void release_wizard_texture(TextureBase** texture, u32* close_time, u8 visible);
// A step's pop-up box, centred on the screen. It is opened as it is shown:
// opening takes the picture set's texture and makes its buttons, which a
// box opened at load time would lack. Dropping frees the box's buffer,
// texture and buttons and hides it.
void show_wizard_popup(PopUpWin& box, i32 width, i32 height, u8 cancel, const char* text);
void drop_wizard_popup(PopUpWin& box);
// Canvas helpers for the wizard's virtual 640 x 480 layout.
void wizard_put(i32 x, i32 y, const char* name, BmpRes* set, i32 right = -1, i32 bottom = -1);
TextScale wizard_text_scale();
i32 wizard_x(i32 x);
i32 wizard_y(i32 y);

extern BuildRtBdPanel building_resturant_building_detail_panel;
extern BmpRes building_resturant_build_detail_res;
