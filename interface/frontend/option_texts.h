#pragma once
// What the option tabs share: their texts (section "GMOPTIIN" of the option
// table, by number) and the drawing of their headings, labels and lines,
// relative to the option panel's corner.
#include "engine/base/types.h"

const char* option_text(i32 n);
// A heading in black and, one pixel up and left, in white.
void draw_option_heading(i32 text, i32 heading_y);
// A row label in black at the panel's label column, centred on the rows of
// its control (a box, a slider's track, a switch).
void draw_option_label(i32 text, i32 control_top, i32 control_bottom);
// The divider down to `divider_bottom` (relative) and the underline of each
// heading at the given screen rows.
void draw_option_lines(i32 divider_bottom, const i32* heading_lines, i32 count);
