#pragma once
// Stands on a lower floor now (game/res/dialog_text_res.h), beside what it belongs to;
// this name stays for the includes above it until they move too.
#include "game/res/dialog_text_res.h"
