#pragma once
// The pieces the views' overlay shapes are built from: the vertex of the
// overlay mesh, its materials' four words, and quads, triangles and lines
// appended to it. Colours come as red, green, blue, alpha and are stored in
// the device's order.
#include "engine/base/types.h"
#include "engine/scene/colour.h"
#include "engine/scene/material.h"
#include "platform/d3d9types.h"

class Plane;

namespace overlay {

// Position, colour, one pair of texture coordinates; changed every frame.
constexpr u8 kVertexKind = 4;
constexpr u8 kDynamic = 1;

struct Vertex {
    D3DVECTOR position;
    ColorBGRA colour;
    float u, v;
};
static_assert(sizeof(Vertex) == 24, "the vertex of kind 4");

// The material words of an overlay kind: stage set-up, blend, filter, pass,
// and the material's flags.
struct OverlayLook {
    i32 stage_mode, shade_mode, filter_mode, pass;
    u32 flags = 0;
};

Material overlay_material(const OverlayLook& look);
ColorBGRA device_colour(ColorRGBA c);
Vertex* vertices(Plane* mesh);
// Corners (x1, y1), (x2, y1), (x1, y2), (x2, y2) with texture coordinates
// (a along y, b along x) as the triangles (0, 1, 2) and (2, 1, 3).
void put_quad(Plane* mesh, float x1, float y1, float x2, float y2, float z, ColorBGRA colour, float a1, float a2,
              float b1, float b2, i32 material);
// Four given corners in the same order, with texture coordinates (0, 0).
void put_corners(Plane* mesh, const D3DVECTOR corners[4], ColorBGRA colour, i32 material);
void put_triangle(Plane* mesh, const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& c, ColorBGRA colour,
                  i32 material);
void put_line(Plane* mesh, const D3DVECTOR& a, const D3DVECTOR& b, ColorBGRA colour, i32 material);

}  // namespace overlay
