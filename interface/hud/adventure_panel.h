#pragma once
// The adventure panel: the city view's window for leaving the restaurants
// to visit the story places. It lists every place open to visits with its
// city, six rows at a time, and flies the player's adventure chef to the
// chosen one: the camera closes in for three seconds and the place view
// shows the place with the chef standing in it.
//
// An older kind of panel without virtual operations: the control bar, the
// A key and the city view call open, show, hide, reset, disp, detect and
// process by name.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"
#include "engine/ui2d/button.h"
#include "engine/ui2d/slider.h"

class BmpRes;
class PlaceBuilding;
class TextureBase;
class UnitChef;

struct AdventPlaceEntry {
    Button2D button;
    i16 position;        // in its city's list of place buildings, from 0
    i16 building_index;  // 1-based in its city's list of place buildings
    i16 city;            // 1-based in the city array
};

struct AdventChefEntry {
    i16 unit_id;
    i16 staff_index;  // in its restaurant's staff list
    i16 firm_index;   // among the player's restaurants
};

class AdventPanel {
public:
    static constexpr i32 kLeft = 8, kTop = 32, kRight = 468, kBottom = 204;
    static constexpr i32 kRowsTop = 84, kRowHeight = 16, kVisibleRows = 6;
    static constexpr i32 kListX = 88;
    static constexpr u32 kReleaseAfterMs = 10000;
    static constexpr i32 kEnteredPlaceSize = 150;

    AdventPanel() = default;
    ~AdventPanel() { free_lists(); }
    AdventPanel(const AdventPanel&) = delete;
    AdventPanel& operator=(const AdventPanel&) = delete;

    void init();
    void deinit();
    void open();
    void show() { shown = 1; }
    void hide();
    void reset();
    void disp(i32 pass);
    bool detect();
    void process();
    bool is_open() const { return shown != 0; }
    const Button2D& close_control() const { return close_button; }

    void build_place_list();
    void build_chef_list();
    void refresh_fly_button();
    // The largest scroll position of a list of `count` rows: six fit.
    static i32 scroll_max(i32 count) { return count >= 7 ? count - 5 : 0; }
    // The place building of a list entry; null when its city or building is gone.
    static PlaceBuilding* building_of(const AdventPlaceEntry& entry);
    // The chef who flies; null when its entry's unit is gone.
    UnitChef* selected_chef() const;
    // The face picture (of chef_face_res) shown at the top left; null for none.
    const char* shown_face() const;
    static constexpr i32 kFaceX = 24, kFaceY = 72;
    // Flies to the selected place; nothing when it or its building is gone.
    void fly_to_place();
    AdventPlaceEntry* place_entry(i32 i) const;

    u8 shown = 0;
    BmpRes* pictures = nullptr;
    TextureBase* panel_texture = nullptr;
    TextureBase* face_texture = nullptr;
    u32 close_time = 0;
    Button2D close_button, fly_button;
    VSlider2D place_slider;
    DynArray places;  // AdventPlaceEntry
    i16 place_count = 0;
    u8 places_built = 0;
    i16 selected_city = 0, selected_building = 0;
    DynArray chefs;  // AdventChefEntry
    i16 chef_count = 0;
    u8 chefs_built = 0;
    i16 selected_chef_index = 0;

private:
    void free_lists();
    static bool draw_vscroll(Slider2D* slider, i32 pass);
};

extern AdventPanel adventure_panel;
extern BmpRes adventure_panel_res;
