// Editing a city's scene data from the city view, modes 19 to 25: city boxes
// (the volumes the camera's eye keeps out of) drawn and marked, walker
// emitters added on road pieces, removed and marked, the camera bound planes
// shown and selected, and the scene's lights and a mesh's normals inspected.
// Every handler also draws what it edits for this frame: shapes in the
// scene's overlay mesh, markers and texts on the 2D canvas. Beside them the
// block editor that walls in building meshes, which no mode reaches.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/app/input_device.h"
#include "engine/device/vertex_format.h"
#include "engine/math/vector.h"
#include "engine/base/mem.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "engine/ui2d/font.h"
#include "game/city/bldg_mesh.h"
#include "game/city/city.h"
#include "game/city/city_box.h"
#include "game/city/walker_emitter.h"
#include "game/cityview/city_view.h"

namespace {

constexpr i32 kLeft = 0, kRight = 1;
// All bits set, so pick_model is given a mask that leaves out no kind.
constexpr u32 kAllKinds = ~0u;
// A new city box starts on the ground models: mesh kind 2, the mask's
// value 4. Missing them it fell to the zero plane under raised ground,
// where the box was drawn hidden and away from the cursor.
constexpr u32 kBoxPickKinds = 1u << 2;
// A cursor movement of one pixel raises a new box by the camera distance
// over this.
constexpr float kRaiseDivisor = 300.0f;
// A walker emitter's box around its point.
constexpr float kEmitterHalf = 128.0f, kEmitterHeight = 50.0f;
// Length in world units of the line that shows where a light points.
constexpr float kLightLine = 20.0f;
constexpr i32 kLightMarkerHalf = 4;
constexpr i32 kLightTextDrop = 30;
constexpr u32 kLightTextColour = 0xFFFFFFFFu;
constexpr i32 kLightTextSize = 256;

constexpr ColorRGBA kNewBoxRect{0, 255, 0, 136};
constexpr ColorRGBA kBoxFaces[6] = {{255, 170, 51, 102}, {34, 153, 68, 102},  {255, 170, 51, 102},
                                    {34, 153, 68, 102},  {187, 34, 102, 102}, {187, 34, 102, 102}};
constexpr ColorRGBA kMarkedBoxFaces[6] = {{0, 255, 0, 102}, {255, 0, 0, 102}, {0, 255, 0, 102},
                                          {255, 0, 0, 102}, {0, 0, 255, 102}, {0, 0, 255, 102}};
constexpr ColorRGBA kOnRoad[6] = {{0, 255, 0, 102}, {0, 255, 0, 102}, {0, 255, 0, 102},
                                  {0, 255, 0, 102}, {0, 255, 0, 102}, {0, 255, 0, 102}};
constexpr ColorRGBA kOffRoad[6] = {{255, 0, 0, 102}, {255, 0, 0, 102}, {255, 0, 0, 102},
                                   {255, 0, 0, 102}, {255, 0, 0, 102}, {255, 0, 0, 102}};
constexpr ColorRGBA kEmitterFaces[6] = {{0, 0, 255, 102}, {0, 0, 255, 102}, {0, 0, 255, 102},
                                        {0, 0, 255, 102}, {0, 0, 255, 102}, {0, 0, 255, 102}};
constexpr ColorRGBA kMarkedEmitterFaces[6] = {{0, 255, 0, 102}, {255, 0, 0, 102},   {0, 255, 0, 102},
                                              {255, 0, 0, 102}, {0, 255, 255, 102}, {0, 255, 255, 102}};
constexpr ColorRGBA kPlaneSelected{255, 102, 68, 136}, kPlaneOther{51, 119, 204, 136};
constexpr ColorRGBA kLightSelected{0, 255, 0, 255}, kLightOther{255, 136, 136, 255};

// True when at least one of the given keys is down, not just when all of them are.
bool held(u16 keys) { return (input_device.modifiers & keys) != 0; }

// Sorts a pair in place. Boxes dragged out in any direction pass through here on each axis, so
// that min does not exceed max.
void order(float* lo, float* hi) {
    if (*lo > *hi) {
        const float t = *lo;
        *lo = *hi;
        *hi = t;
    }
}

// The colour of the normal of vertex i: three strides through 50..255.
ColorRGBA normal_colour(i32 i) {
    // The remainder is at most 205, so a channel stays within 50 to 255 and no line turns out too
    // dark to see. Vertex 20 gives 220 % 206 + 50 = 64, 740 % 206 + 50 = 172 and 1220 % 206 + 50 =
    // 240.
    return ColorRGBA{u8(i * 11 % 206 + 50), u8(i * 37 % 206 + 50), u8(i * 61 % 206 + 50), 255};
}

}  // namespace

// Drawing, picking and the cursor preview take their box from here, so what is seen is what a ray
// can hit. An emitter at (1000, 500) gets x 872 to 1128 and y 372 to 628, and z runs from 0 to 50
// whatever the height of the ground.
void CityView::emitter_box(float x, float y, Box3* out) {
    *out = Box3{{x - kEmitterHalf, y - kEmitterHalf, 0.0f}, {x + kEmitterHalf, y + kEmitterHalf, kEmitterHeight}};
}

void CityView::draw_city_boxes(City* city) {
    // The city's lists count from 1 to their count inclusive, here and in the loops below.
    for (i32 n = 1; n <= city->list_count(City::CITY_BOXES); ++n)
        if (const CityBox* box = city->get_city_box(n)) draw_box(box->box, box->mark ? kMarkedBoxFaces : kBoxFaces);
}

// Draws the emitters and returns the id of one that the ray crosses, or 0 for none. If several are
// crossed, the last in list order wins, not the nearest. Without marks, reserved emitters look
// like the others.
i32 CityView::draw_emitters(City* city, const Segment* ray, bool marks) {
    i32 crossed = 0;
    for (i32 n = 1; n <= city->list_count(City::WALKER_EMITTERS); ++n) {
        const i32 id = city->list_id(City::WALKER_EMITTERS, n);
        const WalkerEmitter* emitter = walker_emitter_array.get(id);
        if (!emitter) continue;
        Box3 box;
        emitter_box(emitter->x, emitter->y, &box);
        draw_box(box, marks && emitter->reserved ? kMarkedEmitterFaces : kEmitterFaces);
        if (ray && segment_intersects_box(ray, &box)) crossed = id;
    }
    return crossed;
}

// ---- mode 19: a new city box ----------------------------------------------------------------

void CityView::input_new_city_box() {
    // Three steps make a box: a press sets the base corner, the drag sets the opposite one, and
    // after the release the cursor sets the height until a second press stores the box. new_box_a
    // stays fixed throughout while new_box_b follows the cursor.
    City* city = current_city();
    if (!city || !view) return;
    const InputButton& press = input_device.left_button;
    if (new_box_state == BOX_IDLE && view_press(kLeft, 1)) {
        D3DVECTOR hit{};
        if (!pick_model(press.press_x, press.press_y, &hit, kBoxPickKinds, kAllKinds)) {
            hit = D3DVECTOR{0, 0, 0};
            if (!screen_to_ground(press.press_x, press.press_y, &hit.x, &hit.y, 0.0f)) return;
        }
        // Both corners start at the same point, so the base has no size until the drag moves the
        // second one. The z of the hit becomes the height of the base.
        new_box_a = new_box_b = hit;
        new_box_state = BOX_BASE;
    } else if (new_box_state == BOX_BASE) {
        if (input_device.is_button_down(kLeft)) {
            float x = 0, y = 0;
            // The drag is followed on the level of the first point and not on the models, so the
            // base stays flat over uneven ground and its corner stays under the cursor.
            if (!screen_to_ground(input_device.x, input_device.y, &x, &y, new_box_a.z)) x = y = 0.0f;
            new_box_b.x = x;
            new_box_b.y = y;
            new_box_b.z = new_box_a.z;
        }
        if (input_device.release(kLeft)) new_box_state = BOX_HEIGHT;
    } else if (new_box_state == BOX_HEIGHT) {
        if (view_press(kLeft, 1)) {
            // The second corner may lie on either side of the first, and below it too. With
            // new_box_a.z = 10 and new_box_b.z = -5, the stored box runs from -5 to 10.
            Box3 box{new_box_a, new_box_b};
            order(&box.min.x, &box.max.x);
            order(&box.min.y, &box.max.y);
            order(&box.min.z, &box.max.z);
            city_box_array.add(city_index, box);
            new_box_state = BOX_IDLE;
        } else if (input_device.press_count(kLeft) == 0) {
            // Up the screen raises the box, more so the farther the camera.
            new_box_b.z = new_box_a.z + float(press.press_y - input_device.y) * view->camera.distance / kRaiseDivisor;
        }
    }
    // Drawn after the input is handled, so a change of state shows in the same frame. The
    // rectangle takes whole units and drops the fractions, which the stored corners keep.
    if (new_box_state == BOX_BASE) {
        draw_flat_rect(i32(new_box_a.x), i32(new_box_a.y), i32(new_box_b.x), i32(new_box_b.y), kNewBoxRect,
                       new_box_a.z);
    } else if (new_box_state == BOX_HEIGHT) {
        Box3 box{new_box_a, new_box_b};
        order(&box.min.x, &box.max.x);
        order(&box.min.y, &box.max.y);
        order(&box.min.z, &box.max.z);
        draw_box(box, kBoxFaces);
    }
    draw_city_boxes(city);
}

// ---- mode 20: marking city boxes ------------------------------------------------------------

void CityView::input_mark_city_boxes() {
    // With Ctrl, a press toggles the mark of each box the ray crosses. Without it, each crossed
    // box clears the marks and sets its own, so one mark is left: of crossed boxes 5 and 2, box 5
    // is marked first and then cleared again by box 2.
    City* city = current_city();
    if (!city || !view) return;
    Segment ray;
    if (view_press(kLeft, 1) &&
        screen_segment(input_device.left_button.press_x, input_device.left_button.press_y, &ray)) {
        for (i32 n = city->list_count(City::CITY_BOXES); n >= 1; --n) {
            CityBox* box = city->get_city_box(n);
            if (!box || !segment_intersects_box(&ray, &box->box)) continue;
            if (held(InputDevice::CTRL)) {
                box->mark = box->mark ? 0 : 1;
            } else {
                city->clear_city_box_marks();
                box->mark = 1;
            }
        }
    }
    draw_city_boxes(city);
}

// ---- modes 21 and 22: walker emitters -------------------------------------------------------

void CityView::input_edit_walker_emitters() {
    // The mesh under the cursor decides what is possible here. Without one, or without a ray, the
    // frame ends before anything is drawn, the existing emitters included.
    City* city = current_city();
    if (!city || !view) return;
    D3DVECTOR hit{};
    Plane* mesh = pick_model(input_device.x, input_device.y, &hit, kAllKinds, kAllKinds);
    Segment ray;
    if (!mesh || !screen_segment(input_device.x, input_device.y, &ray)) return;
    // The owner is read as an Actor just when owner_kind says it is one, as meshes may have owners
    // of another type and the cast itself checks nothing.
    const Actor* actor = mesh->owner_kind == MESH_OWNER_ACTOR ? static_cast<const Actor*>(mesh->owner) : nullptr;
    const bool on_road = actor && actor->owner && actor->owner->kind == OWNER_ROAD_PIECE;
    if (on_road && view_press(kLeft, 2)) {
        const i32 id = walker_emitter_array.add(city_index, hit.x, hit.y);
        // The new emitter is looked up by the id that add returned, and its type and weight come
        // from the view's current settings. If the lookup finds nothing, they are not set.
        if (WalkerEmitter* emitter = walker_emitter_array.get(id)) {
            emitter->emitter_type = emitter_type;
            emitter->capacity_weight = emitter_weight;
        }
    } else if (held(InputDevice::SHIFT) && view_press(kRight, 1)) {
        // Going from the end, a removal that closes up the list does not move the entries still to
        // be tested. The loop does not stop at the first hit, so one press removes all emitters
        // the ray crosses.
        for (i32 n = city->list_count(City::WALKER_EMITTERS); n >= 1; --n) {
            const i32 id = city->list_id(City::WALKER_EMITTERS, n);
            const WalkerEmitter* emitter = walker_emitter_array.get(id);
            Box3 box;
            if (!emitter) continue;
            emitter_box(emitter->x, emitter->y, &box);
            if (segment_intersects_box(&ray, &box)) walker_emitter_array.remove(id);
        }
    }
    // Previews the box a new emitter would get at this point, green on a road piece and red
    // elsewhere.
    Box3 cursor;
    emitter_box(hit.x, hit.y, &cursor);
    draw_box(cursor, on_road ? kOnRoad : kOffRoad);
    // An id of 0 means the ray crosses no emitter, and then no details are drawn.
    if (const i32 crossed = draw_emitters(city, &ray, false)) draw_emitter_info(crossed);
}

void CityView::input_mark_walker_emitters() {
    // The reserved field serves as the mark. The click is tested with the ray of the current
    // cursor position, the same ray that picks the emitter whose details are shown.
    City* city = current_city();
    if (!city || !view) return;
    D3DVECTOR hit{};
    Segment ray;
    if (!pick_model(input_device.x, input_device.y, &hit, kAllKinds, kAllKinds) ||
        !screen_segment(input_device.x, input_device.y, &ray))
        return;
    if (input_device.click(kLeft)) {
        for (i32 n = city->list_count(City::WALKER_EMITTERS); n >= 1; --n) {
            WalkerEmitter* emitter = walker_emitter_array.get(city->list_id(City::WALKER_EMITTERS, n));
            Box3 box;
            if (!emitter) continue;
            emitter_box(emitter->x, emitter->y, &box);
            if (!segment_intersects_box(&ray, &box)) continue;
            if (held(InputDevice::CTRL)) {
                emitter->reserved = emitter->reserved ? 0 : 1;
            } else {
                // All marks are cleared before this one is set. As the outer loop goes on towards
                // the start of the list, of several crossed emitters the one listed first keeps
                // the mark.
                for (i32 m = 1; m <= city->list_count(City::WALKER_EMITTERS); ++m)
                    if (WalkerEmitter* other = walker_emitter_array.get(city->list_id(City::WALKER_EMITTERS, m)))
                        other->reserved = 0;
                emitter->reserved = 1;
            }
        }
    }
    if (const i32 crossed = draw_emitters(city, &ray, true)) draw_emitter_info(crossed);
}

// ---- mode 23: camera bound planes ------------------------------------------------------------

void CityView::input_camera_bound_planes() {
    City* city = current_city();
    if (!city || !view) return;
    // The selection counts from 1, with 0 for an empty list, and is brought back into range on
    // each frame because the list may have changed. With plane 5 selected and 3 planes left, it
    // becomes 3.
    const i32 count = city->list_count(City::CAMERA_PLANES);
    if (count == 0)
        selected_plane = 0;
    else if (selected_plane < 1)
        selected_plane = 1;
    else if (selected_plane > count)
        selected_plane = i16(count);
    const InputButton& press = input_device.left_button;
    D3DVECTOR hit;
    Segment ray;
    // A plane is selected just when no model lies under the press; a press on a model leaves the
    // selection alone.
    if (view_press(kLeft, 1) && !pick_model(press.press_x, press.press_y, &hit, kAllKinds, kAllKinds) &&
        screen_segment(press.press_x, press.press_y, &ray)) {
        bool found = false;
        float best = 0.0f;
        for (i32 n = 1; n <= count; ++n) {
            D3DVECTOR meet;
            if (!screen_to_plane(press.press_x, press.press_y, &meet, city->get_camera_bound_plane(n))) continue;
            // Every meeting point lies on the same ray, so the distance from
            // its near end orders them as the distance from the eye does.
            const float dx = meet.x - ray.start.x, dy = meet.y - ray.start.y, dz = meet.z - ray.start.z;
            // The squared distance sorts the same way as the distance, so no square root is
            // needed.
            const float d = dx * dx + dy * dy + dz * dz;
            if (!found || d < best) {
                found = true;
                best = d;
                selected_plane = i16(n);
            }
        }
    }
    // The corners go down the left edge of the view and then down the right edge, and the two
    // triangles below rely on this order.
    const i32 corners[4][2] = {{view->x1, view->y1}, {view->x1, view->y2}, {view->x2, view->y1}, {view->x2, view->y2}};
    for (i32 n = 1; n <= count; ++n) {
        const D3DXPLANE* plane = city->get_camera_bound_plane(n);
        D3DVECTOR p[4];
        bool all = plane != nullptr;
        // A plane has no edges of its own, so what is shown is its part that fills the view, found
        // by sending the four view corners onto it. If one corner does not meet the plane, the
        // loop stops and the plane is not drawn in this frame.
        for (i32 k = 0; all && k < 4; ++k) all = screen_to_plane(corners[k][0], corners[k][1], &p[k], plane);
        if (!all) continue;
        const ColorRGBA colour = n == selected_plane ? kPlaneSelected : kPlaneOther;
        // The two triangles share the edge from p[1] to p[2] and together cover the view's four
        // corners.
        const D3DVECTOR first[3] = {p[0], p[1], p[2]}, second[3] = {p[2], p[1], p[3]};
        draw_triangle(first, colour);
        draw_triangle(second, colour);
    }
}

// ---- mode 24: the scene's lights -----------------------------------------------------------

void CityView::input_light_info() {
    // Lights count from 0, unlike the city's lists, so -1 stands for no selection. For each light
    // this draws a marker and a line along its direction, and for the selected light or one under
    // the cursor a text as well.
    Scene* shown = current_scene();
    if (!shown || !view) return;
    if (input_device.click(kRight)) selected_light = -1;
    char text[kLightTextSize];
    for (i32 n = shown->light_count() - 1; n >= 0; --n) {
        SceneLight* light = shown->get_light(n);
        if (!light) continue;
        const bool selected = n == selected_light;
        const ScreenMarker marker =
            draw_screen_marker(light->position, selected ? kLightSelected : kLightOther, kNoLabel, kLightMarkerHalf);
        const float h = light->heading, v = light->pitch;
        const D3DVECTOR end{light->position.x + kLightLine * std::cos(v) * std::cos(h),
                            light->position.y + kLightLine * std::cos(v) * std::sin(h),
                            light->position.z - kLightLine * std::sin(v)};
        add_overlay_line(light->position, end, selected ? kLightSelected : kLightOther, nullptr);
        // A negative half size means there is no marker to point at, so the tests against the
        // cursor are skipped. A marker at (100, 50) with half size 4 reacts from 96 to 104 across
        // and from 46 to 54 down.
        const bool over = marker.half_size >= 0 &&
                          input_device.is_mouse_in_area(marker.x - marker.half_size, marker.y - marker.half_size,
                                                        marker.x + marker.half_size, marker.y + marker.half_size);
        if (selected || over) {
            const char* kind = light_kind_name(light->kind);
            // A light of a kind without a name ends the listing.
            if (!kind) return;
            // The floats are passed as double, the type that %.2f reads. A text longer than the
            // buffer is cut short and still terminated.
            std::snprintf(text, sizeof text,
                          "Light type: %s\nPos: (%.2f, %.2f, %.2f)\nh_dir: %.2f, v_dir %.2f\nradius: %.2f\n"
                          "brightness: %.2f\ncolor (%d, %d, %d)",
                          kind, double(light->position.x), double(light->position.y), double(light->position.z),
                          double(h), double(v), double(light->range), double(light->intensity), light->color.r,
                          light->color.g, light->color.b);
            draw_text_lines(marker.x, marker.y + kLightTextDrop, text, kLightTextColour);
        }
        // The press is handled after the light was drawn, so the new selection gets its colour on
        // the next frame. Where markers overlap, the light with the lowest index wins, because the
        // loop reaches it last.
        if (marker.half_size >= 0 &&
            input_device.single_press_in_area(marker.x - marker.half_size, marker.y - marker.half_size,
                                              marker.x + marker.half_size, marker.y + marker.half_size, kLeft))
            selected_light = n;
    }
}

// ---- mode 25: a mesh's normals -------------------------------------------------------------

void CityView::input_mesh_normals() {
    // Reads the vertices of the mesh under the cursor as raw bytes and adds one line per vertex to
    // the overlay. The format of the mesh's kind tells the size of a vertex and where its normal
    // lies.
    D3DVECTOR hit;
    Plane* mesh = pick_model(input_device.x, input_device.y, &hit, kAllKinds, kAllKinds);
    if (!mesh) return;
    const VertexFormatInfo* format = vertex_format_info(mesh->kind);
    // Kinds count from 1 while the arrays start at 0, so kind 1 uses vertices[0]. A kind below 1
    // has no array and ends here through the null pointer.
    const u8* vertex = mesh->kind >= 1 ? static_cast<const u8*>(mesh->vertices[mesh->kind - 1]) : nullptr;
    if (!format || format->no_normal || !vertex) return;
    Plane* overlay = overlay_mesh();
    // The cursor may be over the overlay itself. Adding lines to the mesh being read would change
    // its vertices under the loop.
    if (!overlay || overlay == mesh) return;
    for (i32 i = 0; i < mesh->vertex_count; ++i, vertex += format->size) {
        D3DVECTOR position, normal;
        // The position lies at the start of the vertex. Copying the bytes works for any vertex
        // layout, whatever its alignment.
        std::memcpy(&position, vertex, sizeof position);
        std::memcpy(&normal, vertex + format->normal_offset, sizeof normal);
        // Positions and normals are used as stored, with no transform and no scaling to unit
        // length. A normal that is not of unit length gives a line longer or shorter than
        // normal_length.
        const D3DVECTOR tip{position.x + normal.x * normal_length, position.y + normal.y * normal_length,
                            position.z + normal.z * normal_length};
        add_overlay_line(position, tip, normal_colour(i), overlay);
    }
}

// ---- the building-mesh block editor -------------------------------------------------------

namespace {

constexpr ColorRGBA kBlockFaces[6] = {{255, 255, 255, 102}, {255, 255, 255, 102}, {255, 255, 255, 102},
                                      {255, 255, 255, 102}, {255, 255, 255, 68},  {255, 255, 255, 68}};
constexpr ColorRGBA kBlockBase{255, 255, 255, 136};
constexpr i8 kGroundBand = 1, kFirstVariant = 1, kFirstColumn = 0;
// One transform node, as a static model gives its mesh.
constexpr i32 kStaticNodes = 1;

// Goes to the next grid line at or below v, also for negative values: with a grid of 64, 70 gives
// 64 and -30 gives -64. A grid of zero or less leaves v as it is.
float snap_down(float v, float grid) { return grid > 0.0f ? std::floor(v / grid) * grid : v; }
// The counterpart towards the higher grid line: with a grid of 64, 70 gives 128, while 64 stays
// 64.
float snap_up(float v, float grid) { return grid > 0.0f ? std::ceil(v / grid) * grid : v; }

}  // namespace

void CityView::free_block_mesh() {
    // The actor goes before the model it was made from. The pointers are cleared along the way, so
    // a second call finds nothing to free. The model comes from new and the block mesh from
    // mem_new, so each needs its own way of being deleted.
    if (block_actor) delete_actor(block_actor);
    block_actor = nullptr;
    if (block_model) {
        block_model->destroy();
        delete block_model;
    }
    block_model = nullptr;
    if (block_mesh) mem_delete(block_mesh);
    block_mesh = nullptr;
}

void CityView::rebuild_block_actor() {
    // block_mesh holds the walls and outlives the rebuild, while the model and the actor are made
    // anew from it. Call this after each change to the walls, or the scene goes on showing the old
    // ones.
    if (!block_mesh) return;
    if (block_actor) delete_actor(block_actor);
    block_actor = nullptr;
    if (block_model) {
        block_model->destroy();
        delete block_model;
    }
    block_model = new ActorDef();
    block_model->reset();
    // The mesh is handed to the model by attach_model, and no other pointer to it is kept here.
    Plane* mesh = mem_new<Plane>(1, 0);
    mesh->alloc(0, 0, 0, kStaticNodes);
    block_mesh->build_mesh(mesh);
    block_model->attach_model(mesh, nullptr);
    block_actor = add_actor(block_model, OWNER_NONE, &block_owner);
}

void CityView::add_block_walls(const D3DVECTOR& lo, const D3DVECTOR& hi) {
    if (!block_mesh) block_mesh = mem_new<BuildingMesh>();
    // The sides in turn round the block, each from its first end to its
    // second with the block on its left: south, east, north, west.
    const float xs[5] = {lo.x, hi.x, hi.x, lo.x, lo.x}, ys[5] = {lo.y, lo.y, hi.y, hi.y, lo.y};
    // The side the camera looks at first: the quadrant of its view direction.
    const float heading = view ? view->camera.heading : 0.0f;
    // Dividing by a quarter circle gives the quadrant: a heading of 2.0 gives 1.27, so side 1, the
    // east, comes first. The & 3 wraps headings outside one turn, so -0.5 gives -1 and then 3.
    const i32 quadrant = i32(std::floor(heading / (3.14159265f / 2))) & 3;
    // Rounded, not cut off, so that a small float error in the height does not lose a storey. Less
    // than one storey is raised to 1 where the wall is added.
    const i16 storeys = i16(std::lround((hi.z - lo.z) / block_storey));
    for (i32 k = 0; k < 4; ++k) {
        const i32 side = (k + quadrant) & 3;
        const float x1 = xs[side], y1 = ys[side], x2 = xs[side + 1], y2 = ys[side + 1];
        // The corners come in pairs, top before bottom, first at the start of the side and then at
        // its end.
        const D3DVECTOR corners[4] = {{x1, y1, hi.z}, {x1, y1, lo.z}, {x2, y2, hi.z}, {x2, y2, lo.z}};
        // Each side runs along one axis, so one of the two differences is 0 and their sum is the
        // length. A side of 512 with a grid of 128 gives 4 segments.
        const float length = std::fabs(x2 - x1) + std::fabs(y2 - y1);
        const i16 segments = i16(std::lround(length / block_grid));
        block_mesh->add_wall(corners, kGroundBand, kFirstVariant, segments, storeys > 0 ? storeys : 1,
                             BuildingMesh::kDefaultTexture, kFirstColumn, 0);
    }
}

void CityView::edit_building_mesh() {
    // block_state runs from 0 through 1, dragging the base, to 2, setting the height, and back to
    // 0. A press with Shift starts a block, while Ctrl or Alt works on a wall that exists already;
    // Shift is tested first and wins if held together with them.
    if (!current_city() || !view) return;
    const InputButton& press = input_device.left_button;
    D3DVECTOR hit{};
    const bool pressed = view_press(kLeft, 1);
    if (pressed && block_state == 0 && held(InputDevice::SHIFT)) {
        if (!pick_model(press.press_x, press.press_y, &hit, kAllKinds, kAllKinds)) {
            hit = D3DVECTOR{0, 0, 0};
            if (!screen_to_ground(press.press_x, press.press_y, &hit.x, &hit.y, 0.0f)) return;
        }
        // Just x and y go to the grid. The base keeps the height of the point that was hit.
        block_a = D3DVECTOR{snap_down(hit.x, block_grid), snap_down(hit.y, block_grid), hit.z};
        block_b = block_a;
        block_state = 1;
    } else if (pressed && block_state == 0 && block_mesh && block_actor &&
               (held(InputDevice::CTRL) || held(InputDevice::ALT))) {
        // The wall whose box holds the point picked on the mesh.
        if (pick_model(press.press_x, press.press_y, &hit, kAllKinds, kAllKinds) != block_actor->mesh) return;
        for (i32 slot = 1; slot <= block_mesh->slot_count(); ++slot) {
            BuildingWall* wall = block_mesh->wall(slot);
            Box3 box;
            if (!wall) continue;
            wall->get_bounds(&box);
            // Walls added here are flat, so a picked point could miss their box by a rounding
            // error. One unit of slack on each side catches it.
            constexpr float kNear = 1.0f;
            if (hit.x < box.min.x - kNear || hit.x > box.max.x + kNear || hit.y < box.min.y - kNear ||
                hit.y > box.max.y + kNear || hit.z < box.min.z - kNear || hit.z > box.max.z + kNear)
                continue;
            // Ctrl wins if both keys are held: the wall changes its variant, and just without Ctrl
            // is it split at the picked point.
            if (held(InputDevice::CTRL))
                wall->next_variant();
            else
                block_mesh->split_wall(slot, hit);
            // The actor is rebuilt from the changed walls, and the search ends at the first match.
            // Where two walls meet at a corner, the one in the lower slot is changed.
            rebuild_block_actor();
            break;
        }
    } else if (block_state == 1) {
        float x = 0, y = 0;
        if (input_device.is_button_down(kLeft) && screen_to_ground(input_device.x, input_device.y, &x, &y, block_a.z)) {
            // The first corner was snapped down and this one is snapped up. With a grid of 64, a
            // drag from 70 to 150 covers 64 to 192. If the cursor misses the plane, the last
            // corner is kept.
            block_b.x = snap_up(x, block_grid);
            block_b.y = snap_up(y, block_grid);
        }
        if (input_device.release(kLeft)) block_state = 2;
    } else if (block_state == 2) {
        if (pressed) {
            Box3 box{block_a, block_b};
            order(&box.min.x, &box.max.x);
            order(&box.min.y, &box.max.y);
            order(&box.min.z, &box.max.z);
            // A block less than one grid step wide or deep, or less than one storey high, adds no
            // walls. The press still ends the block, so the next one starts from state 0.
            if (box.max.x - box.min.x >= block_grid && box.max.y - box.min.y >= block_grid &&
                box.max.z - box.min.z >= block_storey) {
                add_block_walls(box.min, box.max);
                rebuild_block_actor();
            }
            block_state = 0;
        } else if (input_device.press_count(kLeft) == 0) {
            const float rise = float(press.press_y - input_device.y) * view->camera.distance / kRaiseDivisor;
            // The rise goes up to the next whole storey: with storeys of 100, a rise of 130 gives
            // 200 and one of 5 already gives 100. Going down, -130 gives -100.
            block_b.z = block_a.z + snap_up(rise, block_storey);
        }
    }
    // As with the city box, the drawing follows the input, so the shape shown belongs to the state
    // just entered. In state 0 there is no block in progress and nothing is drawn.
    if (block_state == 1) {
        draw_flat_rect(i32(block_a.x), i32(block_a.y), i32(block_b.x), i32(block_b.y), kBlockBase, block_a.z);
    } else if (block_state == 2) {
        Box3 box{block_a, block_b};
        order(&box.min.x, &box.max.x);
        order(&box.min.y, &box.max.y);
        order(&box.min.z, &box.max.z);
        draw_box(box, kBlockFaces);
    }
}
