#pragma once
// Panel hooks that load, draw and take nothing: a test derives from it and
// overrides only the hooks it records. Unlike the game's own empty panels,
// the city's input stays free even while the view is blocked.
#include "game/state/no_panels.h"

struct QuietPanels : NoPanels {
    Input city_input(bool) override { return INPUT_FREE; }
};
