// Whether a front-end screen is up, asked of the panels through their hook
// object, which every floor may reach.
#include "game/state/front_end.h"

#include "game/state/panel_hooks.h"

bool front_end_screen_up(bool with_main_menu) { return panels().front_end_shown(with_main_menu); }
