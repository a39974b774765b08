/*
 * Appends coloured quads, triangles and lines to a mesh the caller owns. Each put function
 * reserves its vertices, fills them through a pointer fetched afterwards, then adds faces that
 * index them from the first reserved one. Nothing here clears the mesh, so repeated calls pile up
 * shapes.
 */
#include "game/cityview/overlay_mesh.h"

#include "engine/scene/plane.h"

namespace overlay {

Material overlay_material(const OverlayLook& look) {
    Material m;
    m.init();
    m.stage_mode = look.stage_mode;
    m.shade_mode = look.shade_mode;
    m.filter_mode = look.filter_mode;
    m.pass = look.pass;
    m.flags = look.flags;
    return m;
}

ColorBGRA device_colour(ColorRGBA c) {
    ColorBGRA out;
    out.copy_color_swap_rb(c);
    return out;
}

// The cast holds only for a mesh whose vertices have the 24-byte layout of Vertex; another kind
// would be written at the wrong stride.
Vertex* vertices(Plane* mesh) { return static_cast<Vertex*>(mesh->get_vertices(nullptr)); }

namespace {

// Both triangles share the edge between corners 1 and 2 and wind the same way: first = 8 gives (8,
// 9, 10) and (10, 9, 11). Indices are cut to 16 bits, so vertex numbers must stay below 65536.
void put_two_triangles(Plane* mesh, i32 first, i32 material) {
    const i32 t = mesh->reserve_triangles(2, Plane::kTriangleExtra);
    mesh->set_triangle(t, material, u16(first), u16(first + 1), u16(first + 2));
    mesh->set_triangle(t + 1, material, u16(first + 2), u16(first + 1), u16(first + 3));
}

}  // namespace

void put_quad(Plane* mesh, float x1, float y1, float x2, float y2, float z, ColorBGRA colour, float a1, float a2,
              float b1, float b2, i32 material) {
    const i32 first = mesh->reserve_vertices(4, Plane::kVertexExtra);
    Vertex* v = vertices(mesh) + first;
    v[0] = Vertex{{x1, y1, z}, colour, a1, b1};
    v[1] = Vertex{{x2, y1, z}, colour, a1, b2};
    v[2] = Vertex{{x1, y2, z}, colour, a2, b1};
    v[3] = Vertex{{x2, y2, z}, colour, a2, b2};
    put_two_triangles(mesh, first, material);
}

// Corners go row by row, not round the outline, or the two triangles would overlap.
void put_corners(Plane* mesh, const D3DVECTOR corners[4], ColorBGRA colour, i32 material) {
    const i32 first = mesh->reserve_vertices(4, Plane::kVertexExtra);
    Vertex* v = vertices(mesh) + first;
    for (i32 i = 0; i < 4; i++) v[i] = Vertex{corners[i], colour, 0.0f, 0.0f};
    put_two_triangles(mesh, first, material);
}

void put_triangle(Plane* mesh, const D3DVECTOR& a, const D3DVECTOR& b, const D3DVECTOR& c, ColorBGRA colour,
                  i32 material) {
    const i32 first = mesh->reserve_vertices(3, Plane::kVertexExtra);
    Vertex* v = vertices(mesh) + first;
    v[0] = Vertex{a, colour, 0.0f, 0.0f};
    v[1] = Vertex{b, colour, 0.0f, 0.0f};
    v[2] = Vertex{c, colour, 0.0f, 0.0f};
    mesh->set_triangle(mesh->reserve_triangles(1, Plane::kTriangleExtra), material, u16(first), u16(first + 1),
                       u16(first + 2));
}

void put_line(Plane* mesh, const D3DVECTOR& a, const D3DVECTOR& b, ColorBGRA colour, i32 material) {
    const i32 first = mesh->reserve_vertices(2, Plane::kVertexExtra);
    Vertex* v = vertices(mesh) + first;
    v[0] = Vertex{a, colour, 0.0f, 0.0f};
    v[1] = Vertex{b, colour, 0.0f, 0.0f};
    // A line takes up one triangle entry, though it uses just two indices.
    mesh->set_line(mesh->reserve_triangles(1, Plane::kTriangleExtra), material, u16(first), u16(first + 1));
}

}  // namespace overlay
