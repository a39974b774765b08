// Tools of the city view that no mode reaches, for the city editor: a lamp
// preview that follows the mouse and becomes a street light with a double
// click, deleting a street light with a double click on it, curves drawn
// point by point on the ground, and the city's curves edited by selecting
// their points (a click or a rubber band) and dragging them in a plane, and
// the item script inspector, which names the script file of the item type
// clicked and tints the item's actor.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/app/input_device.h"
#include "engine/math/vector.h"
#include "engine/model/actor.h"
#include "engine/scene/plane.h"
#include "engine/scene/view.h"
#include "engine/ui2d/canvas.h"
#include "game/city/city.h"
#include "game/city/curve.h"
#include "game/cityview/city_view.h"
#include "game/interior/item.h"
#include "game/res/item_res.h"
#include "game/roads/street_light.h"
#include "game/res/street_light_res.h"

namespace {

constexpr i32 kLeft = 0;
// Every bit is set, so neither of the two kind masks given to the model pick leaves a kind out.
constexpr u32 kEveryKind = ~0u;
// Points of a curve being drawn lie on the ground and are kept 1 above it.
constexpr float kCurvePointZ = 1.0f;
constexpr i32 kPointHalf = 3;
constexpr ColorRGBA kPointColour{255, 102, 255, 255}, kPointLine{255, 0, 0, 255}, kCurveColour{0, 0, 255, 255};
// The rubber band: alpha, red, green, blue.
constexpr u32 kBandColour = 0xFFEEEE88u;

// The inspected actor's colour: translucent blue.
constexpr u32 kInspectedTint = 0x880000FFu;

// The three owner kinds whose objects are cast to Item here. The inspector must ask this before
// the cast, since an actor's owner can be of another class.
bool is_item_actor_kind(i32 kind) {
    return kind == OWNER_ITEM || kind == OWNER_QUEUE1_ITEM || kind == OWNER_QUEUE2_ITEM;
}

// Reads the modifiers held now. Curve drawing uses it to ignore clicks made with Shift, Ctrl or
// Alt down.
bool any_modifier() {
    return (input_device.modifiers & (InputDevice::SHIFT | InputDevice::CTRL | InputDevice::ALT)) != 0;
}

// One side of the rubber band, passed as a rectangle whose two corners share an x or a y. The
// coordinates are narrowed to i16, so they must fit that range.
void band_line(i32 x1, i32 y1, i32 x2, i32 y2) {
    canvas.put_texture(i16(x1), i16(y1), i16(x2), i16(y2), nullptr, {.colour = kBandColour}, 3);
}

}  // namespace

// Moves one preview actor, made on first need, to the mouse on each call, and on a double click
// adds a light with the preview's placement. Type ids count from 1, so 0 or an id past the table
// leaves without touching the preview.
void CityView::place_street_light() {
    City* city = current_city();
    const bool known = street_light_type >= 1 && street_light_type <= street_light_res.count;
    StreetLightType* type = known ? street_light_res.get(street_light_type) : nullptr;
    if (!city || !view || !type || !type->model) return;
    if (!street_light_preview) street_light_preview = add_actor(type->model, OWNER_NONE, &street_light_owner);
    // Starting from the preview's last position matters for the height: when no model is under the
    // mouse, the fallback meets the horizontal plane at this z and fills in only x and y.
    D3DVECTOR at = street_light_preview->get_position();
    if (!pick_model(input_device.x, input_device.y, &at, kEveryKind, kEveryKind) &&
        !screen_to_ground(input_device.x, input_device.y, &at.x, &at.y, at.z))
        return;
    // A grid of 0 means no snapping, which also keeps the division valid. Snapping cuts toward
    // zero: with a grid of 50, 70 becomes 50 and -70 becomes -50. The height is not snapped.
    if (street_light_grid != 0.0f) {
        at.x = std::trunc(at.x / street_light_grid) * street_light_grid;
        at.y = std::trunc(at.y / street_light_grid) * street_light_grid;
    }
    street_light_preview->set_position_xyz(at.x, at.y, at.z);
    if (!view_press(kLeft, 2)) return;
    if (StreetLight* light = street_light_array.get(street_light_array.add(city_index)))
        light->set_placement(at, street_light_preview->get_yaw(), street_light_type);
}

void CityView::delete_street_light() {
    if (!current_city() || !view_press(kLeft, 2)) return;
    D3DVECTOR hit;
    Plane* mesh =
        pick_model(input_device.left_button.press_x, input_device.left_button.press_y, &hit, kEveryKind, kEveryKind);
    // The owner kind of the mesh must be checked first, as only then does its owner point to an
    // actor.
    const Actor* actor =
        mesh && mesh->owner_kind == MESH_OWNER_ACTOR ? static_cast<const Actor*>(mesh->owner) : nullptr;
    const i32 kind = actor && actor->owner ? actor->owner->kind : OWNER_NONE;
    // Either part of the light will do: pole and lamp share the StreetLight as owner, so its id
    // removes the whole light.
    if (kind == OWNER_STREET_LIGHT_POLE || kind == OWNER_STREET_LIGHT_LAMP)
        street_light_array.remove(static_cast<StreetLight*>(actor->owner)->id);
}

// Collects clicked ground points until the curve has enough, two for a straight one or
// kCurvePoints for a bezier, then adds it to the current city and starts afresh at count 0. Only
// points of an unfinished curve get markers and joining lines.
void CityView::draw_curve() {
    City* city = current_city();
    if (!city || !view) return;
    float x = 0, y = 0;
    if (input_device.click(kLeft) && !any_modifier() &&
        screen_to_ground(input_device.left_button.release_x, input_device.left_button.release_y, &x, &y, 0.0f)) {
        curve_points[curve_point_count++] = D3DVECTOR{x, y, kCurvePointZ};
        if (!curve_bezier && curve_point_count == 2) {
            curve_array.add_straight(curve_points[0], curve_points[1], city_index, 0);
            curve_point_count = 0;
        } else if (curve_bezier && curve_point_count == kCurvePoints) {
            // Ends first, then the two control points.
            curve_array.add_bezier(curve_points[0], curve_points[2], curve_points[3], curve_points[1], city_index, 0);
            curve_point_count = 0;
        }
    }
    for (i32 n = 0; n < curve_point_count; ++n) {
        draw_screen_marker(curve_points[n], kPointColour, kNoLabel, kPointHalf);
        if (n > 0) add_overlay_line(curve_points[n - 1], curve_points[n], kPointLine, nullptr);
    }
    for (i32 n = 1; n <= city->list_count(City::CURVES); ++n)
        add_overlay_curve(curve_array.get_curve(city->list_id(City::CURVES, n)), kCurveColour, false);
}

void CityView::edit_curves() {
    City* city = current_city();
    if (!city || !view) return;
    const InputButton& press = input_device.left_button;
    const i32 curves = city->list_count(City::CURVES);
    // The first curve in the city's list with a point under the cursor wins. The point's number is
    // required by the call but not used.
    auto point_under = [&](i32 sx, i32 sy) -> CurvePoint* {
        for (i32 n = 1; n <= curves; ++n)
            if (Curve* curve = curve_array.get_curve(city->list_id(City::CURVES, n))) {
                u8 number = 0;
                if (CurvePoint* point = curve->pick_point(sx, sy, view, &number)) return point;
            }
        return nullptr;
    };
    // Where the cursor meets the drag plane through the point.
    auto drag_point = [&](const D3DVECTOR& through, D3DVECTOR* out) {
        *out = through;
        // Each plane holds one coordinate at the point's own value: x in case 1, y in case 2,
        // otherwise z. The copy above supplies that fixed coordinate, as the helpers write only
        // the other two.
        switch (curve_drag_plane) {
        case 1: return screen_to_x_plane(input_device.x, input_device.y, through.x, &out->y, &out->z);
        case 2: return screen_to_y_plane(input_device.x, input_device.y, &out->x, through.y, &out->z);
        default: return screen_to_ground(input_device.x, input_device.y, &out->x, &out->y, through.z);
        }
    };
    // A press picks the drag state: 1 moves the selected points, 2 stretches the rubber band, 0 is
    // idle.
    if (view_press(kLeft, 1)) {
        CurvePoint* point = point_under(press.press_x, press.press_y);
        if (point) {
            // A press on a point that is already selected leaves the selection alone, so a whole
            // group can be dragged by any of its points. On an unselected one, Ctrl adds it to the
            // selection instead of replacing it.
            if (!point->selected) {
                if (!(input_device.modifiers & InputDevice::CTRL)) curve_array.deselect_all();
                point->selected = 1;
            }
            // The start is where the cursor meets the plane, not the point itself, so the point
            // does not jump to the cursor. Without a meeting no drag begins.
            curve_dragging = drag_point(point->p, &curve_drag_from) ? 1 : 0;
        } else {
            curve_dragging = 2;
        }
    }
    if (curve_dragging == 1 && input_device.is_button_down(kLeft)) {
        D3DVECTOR now;
        if (drag_point(curve_drag_from, &now)) {
            const D3DVECTOR offset{now.x - curve_drag_from.x, now.y - curve_drag_from.y, now.z - curve_drag_from.z};
            for (i32 n = 1; n <= curves; ++n)
                if (Curve* curve = curve_array.get_curve(city->list_id(City::CURVES, n));
                    curve && curve->any_selected()) {
                    curve->move_selected(offset);
                    curve->update();
                }
            // Each offset counts from the last step, not from the press. If the cursor's x goes
            // 10, 14, 15, the points move by 4 and then by 1; without this they would move by 4
            // and then by 5.
            curve_drag_from = now;
        }
    }
    // Sorted so that the band works in any drag direction: a press at (200, 50) with the mouse at
    // (120, 90) gives x 120 to 200 and y 50 to 90.
    const i32 x1 = std::min(press.press_x, input_device.x), x2 = std::max(press.press_x, input_device.x);
    const i32 y1 = std::min(press.press_y, input_device.y), y2 = std::max(press.press_y, input_device.y);
    if (curve_dragging == 2 && input_device.is_button_down(kLeft)) {
        band_line(x1, y1, x2, y1);
        band_line(x1, y2, x2, y2);
        band_line(x1, y1, x1, y2);
        band_line(x2, y1, x2, y2);
    }
    if (input_device.release(kLeft)) {
        // The band acts once, on release, and must do so before the state is cleared below.
        if (curve_dragging == 2)
            for (i32 n = 1; n <= curves; ++n)
                if (Curve* curve = curve_array.get_curve(city->list_id(City::CURVES, n)))
                    curve->toggle_in_rect(x1, y1, x2, y2, view);
        curve_dragging = 0;
    }
    for (i32 n = 1; n <= curves; ++n)
        add_overlay_curve(curve_array.get_curve(city->list_id(City::CURVES, n)), kCurveColour, true);
}

void CityView::inspect_item_script() {
    if (!view) return;
    if (view_press(kLeft, 1)) {
        D3DVECTOR hit;
        Plane* mesh = pick_model(input_device.left_button.press_x, input_device.left_button.press_y, &hit, kEveryKind,
                                 kEveryKind);
        Actor* actor = mesh && mesh->owner_kind == MESH_OWNER_ACTOR ? static_cast<Actor*>(mesh->owner) : nullptr;
        Item* item = actor && actor->owner && is_item_actor_kind(actor->owner->kind) ? static_cast<Item*>(actor->owner)
                                                                                     : nullptr;
        if (item) {
            // A second click on the same actor must skip this, or it would delete the very actor
            // that is tinted below.
            if (inspected_actor != actor->list_index) {
                // Deleted only while it is still an item's actor: the id may
                // have gone to another actor since.
                Actor* before = world_actor(inspected_actor);
                if (before && before->owner && is_item_actor_kind(before->owner->kind) &&
                    static_cast<Item*>(before->owner)->actor == inspected_actor)
                    delete_actor(before);
                inspected_actor = actor->list_index;
            }
            const ItemInfo* info = item->get_info();
            // The text is cut to the buffer's size if too long, and an item without info yields
            // empty names.
            std::snprintf(script_text, sizeof script_text, "%s uses script \"%s\"", info ? info->name : "",
                          info ? info->particle_file : "");
            tint_mesh(actor->mesh, kInspectedTint);
        }
    }
    // The text outlives the click, so the box is drawn on every call until another item replaces
    // it; a click on something else changes nothing.
    if (script_text[0]) draw_info_box(script_text);
}
