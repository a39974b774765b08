#pragma once
// What the 2D toolkit drew, told to a listener as it draws: the pictures of
// a set, the texts of a font and the buttons with the help code they
// registered, each with its screen rectangle. Tests install a listener to
// ask what a frame showed and where; the program installs none, and the
// toolkit then pays one pointer test per call.
#include "engine/base/types.h"

class BmpRes;
class Font2D;

class DrawLog {
public:
    virtual ~DrawLog() = default;
    // A picture of `set` (found: drawn at the rectangle; not found: a miss
    // with the rectangle's corner only).
    virtual void picture(const BmpRes* set, const char* name, i32 left, i32 top, i32 right, i32 bottom, u32 colour,
                         bool found) = 0;
    // A text line from (x, y) to its end x; `missing` counts the characters
    // the font has no glyph for (a font not loaded misses them all).
    virtual void text(const Font2D* font, const char* text, i32 x, i32 y, i32 end_x, i32 bottom, u32 colour,
                      i32 missing) = 0;
    // A button drawn in `pass` with the help code it registered (empty when
    // none) over its screen rectangle.
    virtual void button(i32 pass, const char* help, i32 left, i32 top, i32 right, i32 bottom, bool enabled) = 0;
    // The 2D toolkit's pass being drawn (1 pictures, 2 lines, 4 texts).
    i32 pass = 0;
};

// Null in the program.
extern DrawLog* draw_log;
