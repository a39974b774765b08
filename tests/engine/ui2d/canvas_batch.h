#pragma once
// Reading back what a test drew into the canvas batch: its vertices (kind 4:
// position, colour, one texture coordinate pair) and its quads in screen
// pixels of the current display mode.
#include <vector>

#include "engine/device/display_mode.h"
#include "engine/scene/plane.h"
#include "engine/ui2d/canvas.h"

struct CanvasVertex {
    float x, y, z;
    u32 colour;  // read back as 0xAARRGGBB
    float u, v;
};
static_assert(sizeof(CanvasVertex) == 24, "the canvas batch holds vertices of kind 4");

// One quad as put_texture lays it out (top-left vertex first, bottom-right
// third), inclusive pixel edges.
struct CanvasQuad {
    int left, top, right, bottom;
    u32 colour;
    bool textured;
};

inline const CanvasVertex* canvas_vertices() {
    return static_cast<const CanvasVertex*>(canvas.batch()->get_vertices(nullptr));
}

inline std::vector<CanvasQuad> canvas_quads() {
    std::vector<CanvasQuad> out;
    const Plane* plane = canvas.batch();
    const CanvasVertex* v = canvas_vertices();
    const float half_w = float(current_display_mode.width) / 2.0f, half_h = float(current_display_mode.height) / 2.0f;
    for (int q = 0; q + 3 < plane->vertex_count; q += 4)
        out.push_back({int(v[q].x + 0.5f + half_w), int(v[q].y + 0.5f + half_h), int(v[q + 2].x - 0.5f + half_w),
                       int(v[q + 2].y - 0.5f + half_h), v[q].colour, v[q].u != 0.0f || v[q + 2].u != 0.0f});
    return out;
}
