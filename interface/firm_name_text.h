#pragma once
// A restaurant's name in a narrow row of a list: the name as the player
// tells restaurants apart by it (game/business/firm_sites.h), where a long
// name is cut with "..." but its number, when it has one, stays whole at
// the row's end, so that two namesakes never read alike.
#include "engine/ui2d/font.h"

class Firm;

// Draws from (x, y) to at most `limit`; the text in full (for a tool-tip),
// or null when it fitted.
const char* put_shown_firm_name(Font2D& font, const Firm& firm, i32 x, i32 y, i32 limit, u32 colour, DrawModes modes);
