// The effect passes' canvas: made for the current display without clearing,
// its viewport set to each pass's target before the pass's quads render.
#include "engine/fx/effect_canvas.h"

#include "engine/base/mem.h"
#include "engine/ui2d/canvas.h"

Canvas2D* create_effect_canvas() {
    auto* canvas = mem_new<Canvas2D>();
    if (!canvas->recreate(Canvas2D::BatchRoom::few_quads)) {
        mem_delete(canvas);
        return nullptr;
    }
    canvas->set_clear(0, 0, 0);
    return canvas;
}

void destroy_effect_canvas(Canvas2D*& canvas) {
    mem_delete(canvas);
    canvas = nullptr;
}

void draw_effect_quads(Canvas2D* canvas, const EffectQuad* quads, i32 count, bool draw) {
    if (!canvas || count <= 0) return;
    canvas->set_viewport(nullptr, nullptr, 0, 0, quads[0].width - 1, quads[0].height - 1);
    for (i32 i = 0; i < count; ++i) canvas->put_effect_quad(quads[i]);
    if (draw && canvas->can_render())
        canvas->render();
    else
        canvas->clear_batch();
}

void draw_effect_quad(Canvas2D* canvas, const EffectQuad& quad, bool draw) {
    draw_effect_quads(canvas, &quad, 1, draw);
}
