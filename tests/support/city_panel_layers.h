#pragma once
// The city view's panel layers for one 2D pass, in the order a city frame
// draws them, for fixtures that draw the panels without the 3D view (the
// dialogues and pop-up windows a frame draws between them are left out).
// The previews and zooms, drawn once a frame after their layer's passes,
// come with the last pass: with a render target they draw the recipe
// panel's overlay (its list, its message box) over its dish.
#include "engine/base/types.h"
#include "game/state/panel_hooks.h"

inline void draw_city_panel_layers(i32 pass) {
    constexpr i32 kLastPass = 4;
    PanelHooks& shown = panels();
    shown.draw(PanelHooks::CITY_PANELS, pass);
    shown.draw(PanelHooks::CITY_OVER, pass);
    shown.draw(PanelHooks::CITY_LISTS, pass);
    if (pass == kLastPass) shown.draw(PanelHooks::CITY_PREVIEWS, 0);
    shown.draw(PanelHooks::CITY_POPUPS, pass);
    if (pass == kLastPass) shown.draw(PanelHooks::CITY_ZOOMS, 0);
    shown.draw(PanelHooks::CITY_TOP, pass);
}
