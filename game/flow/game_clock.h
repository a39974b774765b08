#pragma once
// Stands on the state floor now (game/state/), under the floors that read it;
// this name stays for the includes above it until they move too.
#include "game/state/game_clock.h"
