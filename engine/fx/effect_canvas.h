#pragma once
// The private 2D canvas through which each pass of a screen-space effect
// (HDR, object glow, screen glow) draws its one screen-aligned quad.
#include "engine/base/types.h"

class Canvas2D;
struct EffectQuad;

// A canvas for the effect passes, built for the current display, with no
// clearing; null when it cannot be built.
Canvas2D* create_effect_canvas();
void destroy_effect_canvas(Canvas2D*& canvas);

// One pass: the canvas's viewport becomes the first quad's size, the quads
// go into its batch in order, and the canvas renders when it can and
// `draw` is set (the batch is emptied either way).
void draw_effect_quads(Canvas2D* canvas, const EffectQuad* quads, i32 count, bool draw = true);
void draw_effect_quad(Canvas2D* canvas, const EffectQuad& quad, bool draw = true);
