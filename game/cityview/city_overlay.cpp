// The city view's flat guide shapes while furniture is placed, rooms are
// edited or lights are moved: triangles, cell rectangles, turned rectangles
// and boxes, appended to the current city's overlay mesh, which the frame
// draws with the scene and then empties.
#include <cmath>

#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/math/vector.h"
#include "game/cityview/city_view.h"
#include "game/cityview/overlay_mesh.h"
#include "platform/d3dx9math.h"

namespace {

constexpr overlay::OverlayLook kShapeLook{1, 16, 0, 2, 0x20};
constexpr overlay::OverlayLook kBoxLook{0x20011, 15, 0, 2, 0x100};
constexpr float kCell = float(BaseView::kCellSize);

}  // namespace

void CityView::draw_triangle(const D3DVECTOR points[3], ColorRGBA colour) {
    Plane* mesh = current_city() ? overlay_mesh() : nullptr;
    if (!mesh) return;
    const i32 material = use_overlay_material(mesh, overlay::overlay_material(kShapeLook));
    overlay::put_triangle(mesh, points[0], points[1], points[2], overlay::device_colour(colour), material);
    refresh_overlay(mesh);
}

void CityView::draw_cell_rect(i32 x1, i32 y1, i32 x2, i32 y2, ColorRGBA colour, const D3DMATRIX* floor_world,
                              float height) {
    Plane* mesh = current_city() ? overlay_mesh() : nullptr;
    if (!mesh) return;
    D3DVECTOR corners[4] = {{x1 * kCell, y1 * kCell, height},
                            {(x2 + 1) * kCell, y1 * kCell, height},
                            {x1 * kCell, (y2 + 1) * kCell, height},
                            {(x2 + 1) * kCell, (y2 + 1) * kCell, height}};
    if (floor_world)
        for (D3DVECTOR& corner : corners) {
            const D3DVECTOR local = corner;
            D3DXVec3TransformCoord(&corner, &local, floor_world);
        }
    const i32 material = use_overlay_material(mesh, overlay::overlay_material(kShapeLook));
    overlay::put_corners(mesh, corners, overlay::device_colour(colour), material);
    refresh_overlay(mesh);
}

void CityView::draw_rotated_rect(float centre_x, float centre_y, float z, float width, float height, float angle,
                                 ColorRGBA colour) {
    Plane* mesh = current_city() ? overlay_mesh() : nullptr;
    if (!mesh) return;
    const float c = std::cos(angle), s = std::sin(angle);
    const float hw = width / 2.0f, hh = height / 2.0f;
    const float offsets[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
    D3DVECTOR corners[4];
    for (i32 i = 0; i < 4; i++) {
        const float ox = offsets[i][0], oy = offsets[i][1];
        corners[i] = D3DVECTOR{centre_x + ox * c - oy * s, centre_y + ox * s + oy * c, z};
    }
    const i32 material = use_overlay_material(mesh, overlay::overlay_material(kShapeLook));
    overlay::put_corners(mesh, corners, overlay::device_colour(colour), material);
    refresh_overlay(mesh);
}

void CityView::draw_flat_rect(i32 x1, i32 y1, i32 x2, i32 y2, ColorRGBA colour, float z) {
    draw_rotated_rect(float((x1 + x2) / 2), float((y1 + y2) / 2), z, float(x2 - x1), float(y2 - y1), 0.0f, colour);
}

void CityView::draw_box(const Box3& box, const ColorRGBA colours[6]) {
    Plane* mesh = current_city() ? overlay_mesh() : nullptr;
    if (!mesh) return;
    const D3DVECTOR& lo = box.min;
    const D3DVECTOR& hi = box.max;
    // Each face's corners in the quad order (0, 1, 2, 3) of its two
    // triangles, wound so that the face is seen from outside the box: the
    // culled side is the inside.
    const D3DVECTOR faces[6][4] = {
        {{hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}},  // minimum y
        {{hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}},  // maximum x
        {{lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}},  // maximum y
        {{lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}},  // minimum x
        {{hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}},  // top
        {{hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}},  // bottom
    };
    // The texture runs over the unit square on each face.
    constexpr float kFaceUV[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const i32 material = use_overlay_material(mesh, overlay::overlay_material(kBoxLook));
    for (i32 f = 0; f < 6; f++) {
        const i32 first = mesh->vertex_count;
        overlay::put_corners(mesh, faces[f], overlay::device_colour(colours[f]), material);
        overlay::Vertex* v = overlay::vertices(mesh) + first;
        for (i32 i = 0; i < 4; i++) {
            v[i].u = kFaceUV[i][0];
            v[i].v = kFaceUV[i][1];
        }
    }
    refresh_overlay(mesh);
}
