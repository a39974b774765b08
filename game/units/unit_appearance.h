#pragma once
// Stands on a lower floor now (game/res/unit_appearance.h), beside what it belongs to;
// this name stays for the includes above it until they move too.
#include "game/res/unit_appearance.h"
