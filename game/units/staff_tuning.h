#pragma once
// Stands on a lower floor now (game/res/staff_tuning.h), beside what it belongs to;
// this name stays for the includes above it until they move too.
#include "game/res/staff_tuning.h"
