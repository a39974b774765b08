// What both 3D views draw over their scene for guidance: translucent
// rectangles, lines, curves and the floor's cell grid in the scene's overlay
// mesh (which the frame empties after drawing, so it holds one frame's
// shapes), square numbered markers and a brightness veil on the canvas, and
// the timed camera moves of the event scripts.
#include <cmath>

#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "engine/base/mem.h"
#include "engine/device/display_mode.h"
#include "engine/device/texture.h"
#include "engine/device/texture_manager.h"
#include "engine/scene/material.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/math/vector.h"
#include "engine/model/actor.h"
#include "engine/scene/transform_node.h"
#include "engine/scene/view.h"
#include "engine/ui2d/actor_list.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/city/curve.h"
#include "game/city/occupier.h"
#include "game/city/occupier_array.h"
#include "game/cityview/base_view.h"
#include "game/cityview/cam_man.h"
#include "game/cityview/city_view.h"
#include "game/cityview/overlay_mesh.h"
#include "game/interior/floor.h"
#include "game/placeview/place_view.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"

using overlay::device_colour;
using overlay::overlay_material;
using overlay::OverlayLook;
using overlay::put_line;
using overlay::put_quad;

namespace {

// The four material words of each overlay kind: the stage set-up, the
// blend (translucent without depth writes; with them for lines; additive
// while the city view colours its cells), the filter and the draw pass.
constexpr OverlayLook kQuadLook{1, 16, 2, 2};
// Replaces the shade mode of kQuadLook in add_overlay_quad while the city view has a cell display
// mode other than 0.
constexpr i32 kQuadShadeCellDisplay = 17;
constexpr OverlayLook kLineLook{1, 15, 0, 2};
constexpr OverlayLook kGridLook{0x20011, 14, 0, 2};
// This bit is clear in 0x20011, the first word of kGridLook, so setting it gives the floor-one
// grid a material that differs from the plain one.
constexpr u32 kGridFloorOneFlag = 0x20;
constexpr const char* kGridTexture = "GRID_EXT";

// Curves are drawn as this many straight pieces, their handles this large.
constexpr i32 kCurvePieces = 10;
constexpr i32 kHandleHalfSize = 3;
// A marker's number stands this far right of and below its centre.
constexpr i32 kLabelOffset = 5;
constexpr i32 kNumberStyle = 1;

// The veil: level 5 is neutral; each step is 16 of alpha.
constexpr i32 kNeutralVeil = 5;
// Level 3 gives (5 - 3) * 16 = 32 of alpha, level 4 gives 16.
constexpr i32 kVeilStep = 16;

// The cell grid's colour index of a cell type (mode 1), -1 for none, and
// of a sub-value (mode 2).
constexpr i32 kTypeColours = 15;
// Entries index BaseView::grid_colours, so a change to the order of that table must be matched
// here. Types 8, 9 and 10 share colour 3, and type 0 draws nothing.
constexpr i8 kTypeColour[kTypeColours] = {-1, 0, 9, 8, 1, 4, 5, 6, 3, 3, 3, 7, 10, 11, 12};
constexpr i32 kMaxSubValue = 4;
constexpr i8 kSubValueColour[kMaxSubValue + 1] = {-1, 2, 3, 4, 5};

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 2.0f * kPi;

// Loads a 2D image for a material stage: the material takes its own
// reference and the load's is given back.
TextureBase* set_material_texture(Material* m, const char* name) {
    TextureBase* texture = texture_manager.load(name, TextureManager::LOAD_IMAGE, false, false);
    if (!texture) return nullptr;
    m->set_texture(0, texture);
    // The texture pointer returned below stays usable through the reference the material holds, so
    // callers read the image size before they release the material's textures.
    texture_manager.release(texture);
    return texture;
}

// Into (-pi, pi] in one step, however far out a script's angle lies.
float wrap_angle(float a) {
    // remainder subtracts the nearest multiple of a full turn, so 3.5 pi becomes -0.5 pi. The
    // result can still be exactly -pi, which the next line moves to pi to keep one value for that
    // direction.
    a = std::remainder(a, kTwoPi);
    return a <= -kPi ? a + kTwoPi : a;
}

}  // namespace

// kTypeColour and kSubValueColour hold indices into this table, 0 to 12. Entry 0 is also the
// colour of the plain grid, drawn when the display mode is neither 1 nor 2. The alpha of 136
// leaves the floor visible through the cells.
const ColorRGBA BaseView::grid_colours[kGridColours] = {
    {32, 32, 32, 136},    {236, 236, 92, 136}, {236, 12, 220, 136},  {255, 0, 0, 136},   {0, 255, 255, 136},
    {0, 0, 255, 136},     {0, 209, 0, 136},    {255, 255, 255, 136}, {12, 123, 12, 136}, {255, 188, 188, 136},
    {187, 120, 120, 136}, {255, 150, 0, 136},  {155, 91, 0, 136},
};
const ColorRGBA BaseView::handle_colour{255, 102, 255, 255};
const ColorRGBA BaseView::control_polygon_colour{255, 0, 0, 255};

Font2D& BaseView::marker_font() { return font_verdana10_bold_outline; }

// The mesh is made on first use and left with the scene, so later shapes are appended to the same
// one. The result is null when the view has no scene.
Plane* BaseView::overlay_mesh() {
    Scene* target = scene();
    if (!target) return nullptr;
    if (!target->extra_mesh) {
        Plane* mesh = mem_new<Plane>(overlay::kVertexKind, overlay::kDynamic);
        mesh->alloc(0, 0, 0, 1);
        target->set_extra_mesh(mesh);
    }
    return target->extra_mesh;
}

// Returns the index of a material in the mesh equal to the given one. Just the last entry is
// compared, so a run of like shapes, such as the ten pieces of a curve, shares one entry, while
// alternating kinds of shape add a new entry at each change.
i32 BaseView::use_overlay_material(Plane* mesh, const Material& material) {
    if (mesh->material_count > 0 && mesh->materials[mesh->material_count - 1].equals(&material))
        return mesh->material_count - 1;
    const i32 n = mesh->reserve_materials(1);
    mesh->materials[n].copy(&material);
    return n;
}

// Must run after a shape's vertices and triangles have been put in: it marks the whole mesh as
// changed and groups the triangles by material again. The grid calls it once after its last quad,
// not once per quad.
void BaseView::refresh_overlay(Plane* mesh) {
    if (mesh->shared) mesh->restore_arrays();
    mesh->invalidate(Plane::CHANGE_ALL);
    mesh->sort_triangles_by_material(1);
}

// Without a given mesh the quad goes to the scene's overlay mesh, and nothing is drawn if there is
// none. The texel bounds are inclusive, and each may carry kTexelDefault on its own to mean that
// edge of the image.
void BaseView::add_overlay_quad(float x1, float y1, float x2, float y2, ColorRGBA colour, float z, const char* texture,
                                i32 tx1, i32 ty1, i32 tx2, i32 ty2, Plane* mesh) {
    if (!mesh) mesh = overlay_mesh();
    if (!mesh) return;
    Material m = overlay_material(kQuadLook);
    // The address test keeps the city's display mode from changing quads drawn by another view.
    if (this == &city_view && city_view.cell_display_mode != 0) m.shade_mode = kQuadShadeCellDisplay;
    TextureBase* image = texture ? set_material_texture(&m, texture) : nullptr;

    float a1 = 0.0f, a2 = 1.0f, b1 = 0.0f, b2 = 1.0f;
    // Texel bounds can be turned into coordinates only once the image size is known. Until then,
    // or without a texture, the quad spans the full 0 to 1 range.
    if (image && image->is_ready() && image->width > 0 && image->height > 0) {
        if (tx1 & kTexelDefault) tx1 = 0;
        if (ty1 & kTexelDefault) ty1 = 0;
        if (tx2 & kTexelDefault) tx2 = image->width - 1;
        if (ty2 & kTexelDefault) ty2 = image->height - 1;
        const float w = float(image->width), h = float(image->height);
        // The half texel aims at texel centres, so filtering at the edges does not reach past the
        // chosen part. For a default range on an image 64 wide, a1 is 0.5 / 64 and a2 is 63.5 /
        // 64.
        a1 = (float(tx1) + 0.5f) / w;
        a2 = (float(tx2) + 0.5f) / w;
        b1 = (float(ty1) + 0.5f) / h;
        b2 = (float(ty2) + 0.5f) / h;
    }
    const i32 material = use_overlay_material(mesh, m);
    // The local material gives up its texture only after the mesh has found or copied a matching
    // material.
    m.release_textures();
    put_quad(mesh, x1, y1, x2, y2, z, device_colour(colour), a1, a2, b1, b2, material);
    refresh_overlay(mesh);
}

void BaseView::add_overlay_line(const D3DVECTOR& a, const D3DVECTOR& b, ColorRGBA colour, Plane* mesh) {
    // A scene is required even when the caller passes a mesh. It also ensures that overlay_mesh()
    // below has somewhere to make its mesh.
    if (!scene()) return;
    if (!mesh) mesh = overlay_mesh();
    const i32 material = use_overlay_material(mesh, overlay_material(kLineLook));
    put_line(mesh, a, b, device_colour(colour), material);
    refresh_overlay(mesh);
}

void BaseView::add_overlay_segment(const Segment& segment, ColorRGBA colour, Plane* mesh) {
    add_overlay_line(segment.start, segment.end, colour, mesh);
}

// A curve that fails the view test is skipped whole, handles included. A straight curve is one
// line with handles 0 and 1. A Bezier curve gets its control polygon, handles 0 to 3 and then the
// curve itself; other kinds draw nothing.
void BaseView::add_overlay_curve(Curve* curve, ColorRGBA colour, bool with_handles) {
    if (!curve || !view || curve->view_test(view) == 0) return;
    if (StraightCurve* line = curve->as_straight()) {
        add_overlay_line(line->start.p, line->end.p, colour, nullptr);
        if (with_handles) {
            draw_screen_marker(line->start.p, handle_colour, 0, kHandleHalfSize);
            draw_screen_marker(line->end.p, handle_colour, 1, kHandleHalfSize);
        }
        return;
    }
    BezierCurve* bezier = curve->as_bezier();
    if (!bezier) return;
    if (with_handles) {
        const D3DVECTOR corners[4] = {bezier->start.p, bezier->control1.p, bezier->control2.p, bezier->end.p};
        for (i32 i = 0; i < 3; i++) add_overlay_line(corners[i], corners[i + 1], control_polygon_colour, nullptr);
        for (i32 i = 0; i < 4; i++) draw_screen_marker(corners[i], handle_colour, i, kHandleHalfSize);
    }
    for (i32 i = 0; i < kCurvePieces; i++) {
        // Piece i runs from i / 10 to (i + 1) / 10, so piece 3 covers t from 0.3 to 0.4 and
        // adjoining pieces meet.
        const float t = float(i) / float(kCurvePieces);
        add_overlay_line(bezier->point_at(t), bezier->point_at(t + 1.0f / float(kCurvePieces)), colour, nullptr);
    }
}

// The half size is in canvas units, so a marker does not shrink with distance. If the point cannot
// be projected or mapped to the target, nothing is drawn and the result's half_size keeps its
// initial value.
ScreenMarker BaseView::draw_screen_marker(const D3DVECTOR& point, ColorRGBA colour, i32 label, i32 half_size) {
    ScreenMarker out;
    i32 vx = 0, vy = 0;
    if (!view || !view->project_point(&point, &vx, &vy, nullptr) || !view->to_target_coords(vx, vy, &out.x, &out.y))
        return out;
    out.half_size = half_size;
    const u32 argb = colour.color_to_argb();
    canvas.put_texture(i16(out.x - half_size), i16(out.y - half_size), i16(out.x + half_size), i16(out.y + half_size),
                       nullptr, {.colour = argb}, 3);
    if (label != kNoLabel)
        marker_font().put_text(out.x + kLabelOffset, out.y + kLabelOffset, misc.format_number(label, kNumberStyle),
                               argb, -1, 0, {}, {});
    return out;
}

void BaseView::draw_brightness_veil(i8 level) {
    // Positive below the neutral level, which darkens with black, and negative above it, which
    // lightens with white. Level 2 gives 48, a black veil of alpha 48; level 8 gives -48, a white
    // one of the same strength.
    const i32 v = (kNeutralVeil - level) * kVeilStep;
    i32 alpha = v < 0 ? -v : v;
    // Alpha has eight bits in the packed colour. Level -11 would give 256, which shifted by 24
    // leaves the 32-bit word and would make the veil vanish instead of being strongest.
    if (alpha > 255) alpha = 255;
    if (alpha == 0) return;
    const u32 rgb = v > 0 ? 0x000000u : 0xFFFFFFu;
    canvas.put_texture(0, 0, i16(current_display_mode.width - 1), i16(current_display_mode.height - 1), nullptr,
                       {.colour = u32(alpha) << 24 | rgb}, 3);
}

// The mode follows the running game mode, not the view object it is called on. Outside the city
// and place modes it is 0, the plain grid.
u8 BaseView::cell_display_mode_now() {
    if (sys.game_mode == GAME_MODE_CITY) return city_view.cell_display_mode;
    if (sys.game_mode == GAME_MODE_PLACE) return place_view.grid_overlay;
    return 0;
}

void BaseView::build_cell_grid(const OverlayCells& cells, u8 floor_one, Plane* mesh) {
    if (!mesh) mesh = overlay_mesh();
    if (!mesh || !cells.cell) return;
    Material m = overlay_material(kGridLook);
    if (floor_one) m.flags |= kGridFloorOneFlag;
    set_material_texture(&m, kGridTexture);
    // One material serves the whole grid, and its index is handed down through the recursion.
    const i32 material = mesh->reserve_materials(1);
    mesh->materials[material].copy(&m);
    m.release_textures();
    add_cell_grid_region(cells, mesh, 0, 0, cells.width - 1, cells.height - 1, material);
    refresh_overlay(mesh);
}

// Covers the inclusive cell range with as few quads as quartering allows: a range of one value
// becomes a single quad, a mixed one is split into four and each part is handled the same way.
// Modes other than 1 and 2 do not look at the cells and draw the range as one quad.
void BaseView::add_cell_grid_region(const OverlayCells& cells, Plane* mesh, i32 x1, i32 y1, i32 x2, i32 y2,
                                    i32 material) {
    // Quartering a range one cell wide or high yields empty halves, which end here.
    if (x2 < x1 || y2 < y1) return;
    const u8 mode = cell_display_mode_now();
    const bool sub_value = mode == 2;
    const u8 corner = mode == 1 || mode == 2 ? cells.at(x2, y2, sub_value) : 0;
    if ((x1 != x2 || y1 != y2) && (mode == 1 || mode == 2)) {
        for (i32 y = y1; y <= y2; y++)
            for (i32 x = x1; x <= x2; x++) {
                if (cells.at(x, y, sub_value) == corner) continue;
                // The midpoint rounds down, so each part is smaller than the range and the
                // recursion ends at single cells. Columns 0 to 4 split into 0 to 2 and 3 to 4.
                const i32 mx = (x1 + x2) >> 1, my = (y1 + y2) >> 1;
                add_cell_grid_region(cells, mesh, x1, y1, mx, my, material);
                add_cell_grid_region(cells, mesh, x1, my + 1, mx, y2, material);
                add_cell_grid_region(cells, mesh, mx + 1, y1, x2, my, material);
                add_cell_grid_region(cells, mesh, mx + 1, my + 1, x2, y2, material);
                return;
            }
    }
    i32 colour = 0;
    // Values beyond the table get -1 and stay undrawn, as do those the table marks with -1.
    if (mode == 1) colour = corner < kTypeColours ? kTypeColour[corner] : -1;
    if (mode == 2) colour = corner <= kMaxSubValue ? kSubValueColour[corner] : -1;
    if (colour < 0) return;
    // The far edge is that of the last cell, hence the + 1. Texture coordinates count cells, rows
    // in the first pair and columns in the second, so the pattern keeps its scale and alignment
    // however cells are merged: columns 2 to 4 run from 2 to 5.
    put_quad(mesh, float(x1 * kCellSize), float(y1 * kCellSize), float((x2 + 1) * kCellSize),
             float((y2 + 1) * kCellSize), 0.0f, device_colour(grid_colours[colour]), float(y1), float(y2 + 1),
             float(x1), float(x2 + 1), material);
}

bool BaseView::camera_moving() const { return cam_man && cam_man->progress < 1.0f; }

// Glides when there is a duration and a CamMan, otherwise jumps. Fields of the camera not given as
// arguments keep their present values. The values are not clamped here.
void BaseView::move_camera(const D3DVECTOR& target, float yaw, float pitch, float distance, i32 duration,
                           float accelerate, float decelerate) {
    if (!view) return;
    CameraParams camera;
    view->get_camera(&camera);
    const CameraParams current = camera;
    camera.target = target;
    camera.heading = yaw;
    camera.pitch = pitch;
    camera.distance = distance;
    if (duration > 0 && cam_man) {
        cam_man->set_target(current, camera);
        cam_man->duration = duration;
        cam_man->accelerate = accelerate;
        cam_man->decelerate = decelerate;
        return;
    }
    if (cam_man) {
        // Marks any glide as finished at the new camera, so camera_moving() is false right after a
        // jump.
        cam_man->progress = 1.0f;
        cam_man->current = camera;
    }
    view->set_camera(&camera);
}

void BaseView::move_camera_to_points(const D3DVECTOR& eye, const D3DVECTOR& target, i32 duration, float accelerate,
                                     float decelerate) {
    if (!view) return;
    CameraParams camera;
    view->get_camera(&camera);
    CameraEyeTarget points;
    // Filling the points from the present camera first gives to_params a complete record, of which
    // only the eye and target are then replaced.
    points.from_params(camera);
    points.eye = eye;
    points.target = target;
    points.to_params(&camera);
    move_camera(camera.target, camera.heading, camera.pitch, camera.distance, duration, accelerate, decelerate);
}

// Aim 0 looks at the head, any other value at the body. With a facing of pi and no other turns,
// the sum is 1.5 pi and the yaw wraps to -0.5 pi.
void BaseView::unit_camera(const D3DVECTOR& head, const D3DVECTOR& body, float facing, float building_yaw,
                           float yaw_offset, float height, i32 aim, D3DVECTOR* target, float* yaw) {
    *target = aim == 0 ? head : body;
    target->z += height;
    *yaw = wrap_angle(facing + building_yaw + yaw_offset + kPi / 2.0f);
}

// The head point comes from the head's own actor if there is one, else from the bone in the body's
// first slot, else from the body's position. The body point is bone 0, or again the body's
// position.
void BaseView::camera_to_unit(i32 unit_id, float yaw_offset, float pitch, float distance, i32 duration,
                              float accelerate, float decelerate, float height, i32 aim) {
    Unit* unit = unit_array.get(unit_id);
    if (!unit || !actors) return;
    Actor* body = actors->get(unit->actor_id);
    Actor* head = actors->get(unit->head.actor);
    Plane* mesh = body ? body->mesh : nullptr;
    // A person out of view was last posed when last drawn.
    if (body) body->pose_bones_now();
    // A bone of the body's mesh in the world; null when the mesh has none there.
    auto bone_point = [mesh](i32 bone, D3DVECTOR* out) {
        if (!mesh || !mesh->nodes || bone < 0 || bone >= mesh->node_count) return false;
        TransformNode& node = mesh->nodes[bone];
        // The node's world matrix must be brought up to date before its translation is read.
        node.update_world(1);
        matrix_get_translation(out, &node.world);
        return true;
    };
    D3DVECTOR head_point{}, body_point{};
    if (head) {
        float p[4];
        head->get_world_point(p, true);
        head_point = {p[0], p[1], p[2]};
    } else if (body && !bone_point(unit->bone_slots[0].bone, &head_point)) {
        head_point = body->get_position();
    }
    if (body && !bone_point(0, &body_point)) body_point = body->get_position();
    const Floor* floor = unit->get_floor();
    const Occupier* building = floor ? occupier_array.get_occupier(floor->building_id) : nullptr;
    // The unit's facing is taken relative to its building, so the building's own turn is added.
    // Without a floor or an occupier it counts as 0.
    const float building_yaw = building ? building->angle_z : 0.0f;
    D3DVECTOR target;
    float yaw = 0;
    unit_camera(head_point, body_point, unit->facing.get_radians(), building_yaw, yaw_offset, height, aim, &target,
                &yaw);
    move_camera(target, yaw, pitch, distance, duration, accelerate, decelerate);
}
