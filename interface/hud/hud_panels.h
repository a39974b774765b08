#pragma once
// The HUD panels' entry points for their openers and for the city view's
// fixed panel order: the full map and the restaurant list take part in the
// first panel group's drawing and input and in the tick's panel steps; the
// top bar's satisfaction pop-up lies over every other panel and, while it
// is open, takes all of the tick's input.
#include "engine/base/types.h"

// After the interface sets are loaded, and again after a display change.
void hud_panels_init();
void hud_panels_deinit();
// Per tick, shown or not.
void hud_panels_process();
// In the city view's order: the full map, then the restaurant list. True when used.
bool hud_panels_input();
// The satisfaction pop-up, in the last drawing group.
void hud_popup_draw(i32 pass);
// True while the pop-up is open: the city view then takes no other input.
bool hud_popup_input();
// True when screen point (x, y) lies on the restaurant list shown as a list,
// where the city view picks nothing in its scene.
bool hud_panels_cover(i32 x, i32 y);

// The top bar's map button and the M key: closes the map when it is open,
// otherwise leaves a restaurant view and shows the map of the city.
void toggle_full_map();
// The control bar's Restaurant list button: the list from the street, the
// detail view of the restaurant on show.
void open_restaurant_list();
// F5: hides the list when shown, otherwise closes the city view's panels and opens it.
void toggle_restaurant_list();
// What the city view's close-all does to them: the map and the list close
// when asked; otherwise the list only lets go of its selection.
void close_hud_panels(bool restaurant_list, bool full_map);
