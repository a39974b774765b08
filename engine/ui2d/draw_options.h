#pragma once
// The option records of the 2D drawing calls: the material's three mode
// values, the text scale, how an image is cut, turned and stretched, and how
// a paragraph is laid out. Callers name only what differs from the defaults
// ({.colour = c, .right = r}), so the calls stay short and their meaning
// stays visible at the call site.
#include "engine/base/types.h"

// The three mode values a draw gives its material (blend, stage and shade
// set-up); all 0 for plain drawing.
struct DrawModes {
    i32 a = 0;
    i32 b = 0;
    i32 c = 0;
};

// Horizontal and vertical factors of text drawn from the virtual screen.
struct TextScale {
    float h = 1.0f;
    float v = 1.0f;
};

// How an image (a texture or a bitmap of a set) is drawn: its colour and
// modes; the source rectangle, -1 on a side for the image's own edge; quarter
// turns; the right and bottom screen edges to stretch to, -1 for the natural
// size (calls that are given the whole destination do not read them); a turn
// in radians about the centre.
struct ImageOptions {
    u32 colour = 0xFFFFFFFFu;
    DrawModes modes{};
    i32 src_x1 = -1;
    i32 src_y1 = -1;
    i32 src_x2 = -1;
    i32 src_y2 = -1;
    i32 rotation = 0;
    i16 right = -1;
    i16 bottom = -1;
    float angle = 0.0f;
};

// Word-wrapped text: the extra gap between lines; the first line that takes
// room (put_paragraph); whether to draw or only lay out; upper case
// (center_paragraph); modes and scale; a highlight switched by "_"; the
// number of glyphs drawn, -1 for all; the alignment of center_paragraph
// (1 left, 2 centred, 3 right).
struct ParagraphOptions {
    i32 gap = 0;
    i32 first_shown = 1;
    i32 draw = 1;
    i32 upper = 0;
    DrawModes modes{};
    TextScale scale{};
    i32 highlight = 0;
    i32 glyph_limit = -1;
    i32 alignment = 2;
};
