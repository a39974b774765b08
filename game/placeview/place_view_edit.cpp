// The place view's walk mode and its editor modes: a designer paints cells,
// draws the area rectangles scripts test units against, places units, items,
// item sets, lights, curves and decor, and frames a camera, directly in the
// place shown. The game's flow never selects these modes; the city editor's
// commands set the mode and the values each tool places (the unit models,
// the item, the light kind, the decor type, the grid step). Each handler
// acts on the tick's mouse input and draws what it edits for this frame.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/app/input_device.h"
#include "engine/device/display_mode.h"
#include "engine/device/surface.h"
#include "engine/math/vector.h"
#include "engine/model/actor.h"
#include "engine/model/actor_def.h"
#include "engine/scene/camera_params.h"
#include "engine/scene/plane.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_group.h"
#include "engine/scene/scene_light.h"
#include "engine/scene/view.h"
#include "engine/ui2d/canvas.h"
#include "engine/ui2d/font.h"
#include "game/city/curve.h"
#include "game/city/decor.h"
#include "game/cityview/city_view.h"
#include "game/cityview/decor_tools.h"
#include "game/interior/floor_queries.h"
#include "game/res/id_list.h"
#include "game/interior/item.h"
#include "game/interior/item_preview.h"
#include "game/interior/item_set.h"
#include "game/interior/place.h"
#include "game/interior/rect_list.h"
#include "game/placeview/place_view.h"
#include "game/res/animation_res.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "game/res/model_res.h"
#include "game/cityview/cam_man.h"
#include "game/units/unit.h"
#include "game/units/unit_array.h"
#include "platform/d3dx9math.h"

namespace {

constexpr i32 kLeft = 0, kRight = 1;
// World units along one side of a cell. Cell indexes become world positions by multiplying, so
// cell 3 runs from 48 to 64.
constexpr float kCell = 16.0f;
constexpr u32 kAll = ~0u;
// Heights of the overlay quads above the floor.
constexpr float kQuadHeight = 0.2f, kDragHeight = 0.4f;
constexpr ColorRGBA kCursorQuad{255, 102, 102, 136};
constexpr ColorRGBA kDragColour{0, 255, 0, 255};
// A unit stands on 2 x 2 cells.
constexpr i32 kUnitCells = 2;
constexpr i32 kWalkRings = 10;
constexpr i32 kNoRoomFilter = -1;
// Unit types of the editor: a head on a body, or one unique model.
constexpr i32 kHeadBodyUnit = 12, kUniqueUnit = 13;
// Modes 6 and 7 place a unique unit; the remaining unit modes, 8 to 11, place a head on a body.
constexpr i32 kUniqueModesLast = 7;
// The area swatches: kind i from (i * 88 + 55, 50) to (i * 88 + 80, 75).
constexpr i32 kSwatchStep = 88, kSwatchLeft = 55, kSwatchWidth = 25, kSwatchTop = 50, kSwatchBottom = 75;
constexpr i32 kSwatchFrame = 2, kSwatchTextGap = 6;
constexpr u32 kCyan = 0xFF00FFFFu;
constexpr u32 kAreaText = 0xFFFFFFFFu;
// Chairs stand 8 units towards their facing, wall items 4.
constexpr float kChairShift = 8.0f, kWallShift = 4.0f;
// Lights: a marker with a line of this length along the light's direction.
constexpr float kLightLine = 20.0f;
constexpr i32 kMarkerHalf = 4, kLightTextDrop = 30, kLightTextSize = 256;
constexpr ColorRGBA kLightSelected{0, 255, 0, 255}, kLightOther{136, 136, 255, 255};
constexpr ColorRGBA kCurveColour{0, 0, 255, 255}, kPointColour{255, 102, 255, 255}, kPointLine{255, 0, 0, 255};
constexpr u32 kSelectRect = 0xFFEEEE88u;
constexpr u32 kCameraRect = 0x88FFFF00u;
constexpr ColorRGBA kEyeColour{255, 255, 0, 255}, kTargetColour{0, 255, 255, 255};
constexpr i32 kPointHalf = 3;
// The camera preview's frame in the lower right corner and its window inside.
constexpr i32 kPreviewFrameW = 100, kPreviewFrameH = 75;
constexpr float kEyeNudge = 200.0f;

// True when at least one of the given modifier bits is down, so several keys can be asked about in
// one call, as input_draw_curves does.
bool held(u16 keys) { return (input_device.modifiers & keys) != 0; }

i32 clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// The editor's drag rectangles and frames on the canvas.
void frame_rect(i32 x1, i32 y1, i32 x2, i32 y2, i32 thickness, u32 colour) {
    // Both corners belong to the frame and its thickness grows inwards, hence the - 1 and + 1:
    // with y1 = 48 and thickness 2 the top strip ends at 49.
    canvas.put_texture(i16(x1), i16(y1), i16(x2), i16(y1 + thickness - 1), nullptr, {.colour = colour}, 3);
    canvas.put_texture(i16(x1), i16(y2 - thickness + 1), i16(x2), i16(y2), nullptr, {.colour = colour}, 3);
    canvas.put_texture(i16(x1), i16(y1), i16(x1 + thickness - 1), i16(y2), nullptr, {.colour = colour}, 3);
    canvas.put_texture(i16(x2 - thickness + 1), i16(y1), i16(x2), i16(y2), nullptr, {.colour = colour}, 3);
}

// The placed item whose model is under the screen point, or null.
Item* item_under(BaseView& view, i32 sx, i32 sy) {
    // The owner's kind decides whether the cast to Item is valid. The particle and light effect
    // kinds count as well, so a pick that hits an item's effect yields the item itself.
    Object* owner = view.pick_owner(sx, sy);
    if (!owner) return nullptr;
    const i32 kind = owner->kind;
    return kind == OWNER_ITEM || kind == OWNER_ITEM_PARTICLE || kind == OWNER_ITEM_LIGHT_EFFECT
               ? static_cast<Item*>(owner)
               : nullptr;
}

// Where an item preview stands: its footprint's centre at the height its
// placement code gives; false for a code that places it nowhere.
bool preview_point(const Place& place, const ItemInfo& def, i32 info, i32 direction, i32 x, i32 y, D3DVECTOR* out) {
    // Width and depth depend on the direction, so the centre has to be worked out again when the
    // item turns. An item 2 cells wide and 1 deep at cell (3, 5) gets x = 48 + 16 = 64 and y = 80
    // + 8 = 88.
    const i32 w = def.get_width(direction), d = def.get_depth(direction);
    D3DVECTOR p{float(x) * kCell + float(w) * kCell / 2, float(y) * kCell + float(d) * kCell / 2, 0.0f};
    const ItemType* type = item_res.get_type(def.type);
    // An item whose type is not found gets code 0 and ends in the default case, so the caller
    // leaves the preview where it was.
    const char code = type ? char(type->placement) : 0;
    switch (code) {
    case 'C':
    case 'W': p.z = float(def.mount_height); break;
    case 'G': p.z = 0.0f; break;
    case 'O': {
        // The search covers the place's items for one that can support this one at the same cells.
        // An id of 0 means nothing is there, and the preview then stands at height 0.
        const i32 under = find_overlapping_in(place.all_items, info, direction, x, y, OVERLAP_SUPPORTS);
        const Item* below = under ? item_array.get(under) : nullptr;
        const ItemInfo* below_info = below ? below->get_info() : nullptr;
        p.z = below_info ? float(below_info->top_height) : 0.0f;
        break;
    }
    default: return false;
    }
    // The chair test comes first, so a chair moves by 8 even if its placement code is 'W'. Items
    // that are neither chairs nor wall items stay on the centre of their footprint.
    const float shift = def.item_class == ITEM_CLASS_CHAIR ? kChairShift : code == 'W' ? kWallShift : 0.0f;
    // Directions 0, 2, 4 and 6 point to -y, +x, +y and -x. A chair with its centre at x = 64 and
    // direction 2 therefore ends at x = 72. Other direction values get no shift.
    switch (direction) {
    case 0: p.y -= shift; break;
    case 2: p.x += shift; break;
    case 4: p.y += shift; break;
    case 6: p.x -= shift; break;
    default: break;
    }
    *out = p;
    return true;
}

// A curve's point by the number pick_point gives it; null for none.
CurvePoint* point_of(Curve* curve, u8 number) {
    // A straight curve has no control points, so asking for one gives null. Callers must test the
    // result before they write through it.
    switch (number) {
    case Curve::POINT_START: return &curve->start;
    case Curve::POINT_END: return &curve->end;
    case Curve::POINT_CONTROL_1: return curve->as_bezier() ? &curve->as_bezier()->control1 : nullptr;
    case Curve::POINT_CONTROL_2: return curve->as_bezier() ? &curve->as_bezier()->control2 : nullptr;
    default: return nullptr;
    }
}

// The orientation is built from the identity matrix on each call, so calling this every tick sets
// the direction afresh and adds no turn to the previous one.
void place_actor(Actor* actor, const D3DVECTOR& at, i32 direction) {
    actor->set_position(at);
    D3DMATRIX turn, identity;
    D3DXMatrixIdentity(&identity);
    item_direction_matrix(&turn, direction, identity);
    actor->set_orientation(turn);
}

}  // namespace

// Each channel is a multiple of the kind, wrapped into 0 to 218 and raised by 37, so it stays
// within 37 to 255, fits a byte and is never very dark. Kind 1 gives (68, 110, 168). The swatches
// and the floor quads both call this, which keeps their colours equal.
ColorRGBA PlaceView::area_colour(i32 kind) {
    return ColorRGBA{u8(kind * 31 % 219 + 37), u8(kind * 73 % 219 + 37), u8(kind * 131 % 219 + 37), 255};
}

// A count other than 2 is treated as a single press. Without a view the answer is false, so
// handlers that reach their action only through this test need no view check of their own.
bool PlaceView::view_press(i32 button, i32 count) const {
    if (!view) return false;
    if (count == 2) return input_device.double_press_in_area(view->x1, view->y1, view->x2, view->y2, button) != 0;
    return input_device.single_press_in_area(view->x1, view->y1, view->x2, view->y2, button) != 0;
}

void PlaceView::edit_input() {
    switch (view_mode) {
    case MODE_WALK: input_walk(); break;
    case MODE_CELLS: input_cells(); break;
    case MODE_AREAS: input_areas(); break;
    case MODE_SELECT_UNIT: input_select_unit(); break;
    case MODE_DELETE_UNIT: input_delete_unit(); break;
    case MODE_ITEMS: input_items(); break;
    case MODE_ITEM_SETS: input_item_sets(); break;
    case MODE_DELETE_ITEMS: input_delete_items(); break;
    case MODE_ADD_LIGHTS:
    case MODE_SELECT_LIGHTS: input_lights(); break;
    case MODE_DRAW_CURVES: input_draw_curves(); break;
    case MODE_EDIT_CURVES: input_edit_curves(); break;
    case MODE_ADD_DECOR: input_add_decor(); break;
    case MODE_DELETE_DECOR: input_delete_decor(); break;
    case MODE_SELECT_DECOR: input_select_decor(); break;
    case MODE_CAMERA: input_camera(); break;
    default:
        // The six unit modes share one handler, which reads the mode again to tell unique units
        // from those with a head and a body. Modes without a handler, such as play and contest, do
        // nothing here.
        if (view_mode >= MODE_UNIQUE_UNITS && view_mode <= MODE_UNITS_LAST) input_add_unit();
        break;
    }
}

// ---- previews ------------------------------------------------------------------------------

void PlaceView::delete_item_previews() {
    // Empty slots are skipped, so calling this with no previews is harmless. The pointers are
    // nulled because the item handlers take a null slot as the sign to make a new preview.
    if (item_preview) delete_actor(item_preview);
    item_preview = nullptr;
    for (Actor*& actor : set_previews) {
        if (actor) delete_actor(actor);
        actor = nullptr;
    }
}

// Clears the pointers without deleting anything: the actor's deletion is the caller's business.
// Without this call the next tick would move a preview that no longer exists.
void PlaceView::forget_actor(const Actor* actor) {
    if (item_preview == actor) item_preview = nullptr;
    if (decor_preview == actor) decor_preview = nullptr;
    for (Actor*& a : set_previews)
        if (a == actor) a = nullptr;
}

// Undoes what a mode must not leave behind: a drag in progress, preview actors, a highlight.
// Choices such as the area kind, the item and the selected light are kept for the next visit to
// the mode.
void PlaceView::leave_edit_mode(i8 old_mode) {
    switch (old_mode) {
    case MODE_AREAS: area_dragging = 0; break;
    case MODE_ITEMS:
    case MODE_ITEM_SETS: delete_item_previews(); break;
    case MODE_ADD_DECOR: release_decor_preview(&decor_preview, &decor_to_place, &decor_to_place_generation); break;
    case MODE_DELETE_DECOR:
        // The highlight is kept as an id, so the decor is looked up here before the id is cleared.
        delete_decor_actor(decor_array.get(highlighted_decor));
        highlighted_decor = 0;
        break;
    case MODE_EDIT_CURVES: curve_dragging = 0; break;
    default: break;
    }
}

// ---- mode 1: walking the player's unit ------------------------------------------------------

void PlaceView::input_walk() {
    // Turns a click into a move order: the clicked cell is found, then a free cell near it, and
    // the player's unit is sent there. If one step fails the click is dropped and the unit keeps
    // its present order.
    Place* place = get_current_place();
    if (!place || !input_device.click(kLeft)) return;
    Unit* unit = unit_array.get(place->player_unit);
    i32 cx = 0, cy = 0;
    // The order of the tests matters: screen_to_cell fills cx and cy before in_grid reads them.
    if (!unit || !screen_to_cell(input_device.x, input_device.y, &cx, &cy) || !place->in_grid(cx, cy)) return;
    i32 fx = 0, fy = 0;
    if (!place->find_free_cell(cx, cy, &fx, &fy, kNoRoomFilter, kWalkRings, false)) return;
    // The unit needs 2 x 2 cells, so the opposite corner is tested as well. In a grid 40 cells
    // wide, fx = 39 is inside but fx + 1 = 40 is not, and the order is refused. The grid tests
    // come before is_area_open so that it is asked about cells of the grid only.
    if (!place->in_grid(fx, fy) || !place->in_grid(fx + kUnitCells - 1, fy + kUnitCells - 1) ||
        !place->is_area_open(fx, fy, fx + kUnitCells - 1, fy + kUnitCells - 1, false))
        return;
    unit->issue_order(UnitOrder::set(ORDER_MOVE, 0, i16(fx), i16(fy), 0));
}

// ---- mode 4: cells -------------------------------------------------------------------------

void PlaceView::input_cells() {
    // Paints for as long as the left button is down, so dragging leaves a trail of cells; holding
    // the right button as well suspends the painting.
    Place* place = get_current_place();
    if (!place || !input_device.is_button_down(kLeft) || input_device.is_button_down(kRight)) return;
    i32 cx = 0, cy = 0;
    if (!screen_to_cell(input_device.x, input_device.y, &cx, &cy) || !place->in_grid(cx, cy)) return;
    // With several modifiers down Ctrl wins over Alt and Alt over Shift. With none of them the
    // cell becomes WALL_CAN_SHARE.
    const u8 type = held(InputDevice::CTRL)    ? Floor::BLOCKED_ITEM
                    : held(InputDevice::ALT)   ? Floor::BLOCKED_UNIT
                    : held(InputDevice::SHIFT) ? Floor::OPEN
                                               : Floor::WALL_CAN_SHARE;
    // The button stays down over one cell for many ticks. Stopping here avoids asking for a new
    // overlay mesh on each of them.
    if (place->cell(cx, cy)->type == type) return;
    place->set_cells(cx, cy, cx, cy, type);
    refresh(kRefreshOverlay);
}

// ---- mode 5: areas -------------------------------------------------------------------------

void PlaceView::input_areas() {
    // The steps run in a fixed order: swatches, start of a drag, change of kind, drag or cancel,
    // commit on release, then drawing. A rectangle committed in this tick is therefore already
    // drawn as an area in the same tick.
    Place* place = get_current_place();
    if (!place) return;
    i32 cx = 0, cy = 0;
    const bool on_floor = screen_to_cell(input_device.x, input_device.y, &cx, &cy);
    bool swatch_pressed = false;
    for (i32 kind = 1; kind <= Place::max_area; ++kind) {
        // The hit rectangle uses the same constants as draw_area_swatches, so both must change
        // together. Kind 1 covers x from 143 to 168.
        const i32 x1 = kind * kSwatchStep + kSwatchLeft;
        if (input_device.single_press_in_area(x1, kSwatchTop, x1 + kSwatchWidth, kSwatchBottom, kLeft)) {
            area_kind = kind;
            // Choosing a kind gives up a rectangle in progress, which would otherwise be committed
            // to the newly chosen kind.
            area_dragging = 0;
            swatch_pressed = true;
        }
    }
    // The swatches are drawn over the scene, so a press on one must not also start a rectangle on
    // the floor behind it.
    if (!swatch_pressed && view_press(kLeft, 1) && on_floor) {
        i32 px = 0, py = 0;
        // The first corner comes from the spot where the button went down, since the mouse may
        // have moved on by the time the press is handled.
        if (screen_to_cell(input_device.left_button.press_x, input_device.left_button.press_y, &px, &py)) {
            area_x1 = area_x2 = i16(px);
            area_y1 = area_y2 = i16(py);
            area_dragging = 1;
        }
    }
    // A right click (pressed and released on one spot) steps to the next kind.
    const InputButton& right = input_device.right_button;
    // Stepping past the last kind leads to 0, which is no area. With 0 chosen the mode works as an
    // eraser, because the commit below then subtracts the rectangle from every area.
    if (input_device.release(kRight) && right.press_x == right.release_x && right.press_y == right.release_y)
        area_kind = area_kind >= Place::max_area ? 0 : area_kind + 1;
    if (area_dragging) {
        // The right button cancels the rectangle. While the mouse is off the floor the last valid
        // corner is kept instead.
        if (input_device.is_button_down(kRight)) {
            area_dragging = 0;
        } else if (input_device.is_button_down(kLeft) && on_floor) {
            area_x2 = i16(cx);
            area_y2 = i16(cy);
        }
    }
    if (area_dragging && input_device.release(kLeft)) {
        // A drag can go in either direction and beyond the grid, so the corners are sorted and
        // then cut to it. In a place 40 cells wide, a drag from x = 45 back to x = 30 becomes 30
        // to 39.
        const Rect rect{i16(clamp(std::min(area_x1, area_x2), 0, place->width - 1)),
                        i16(clamp(std::min(area_y1, area_y2), 0, place->height - 1)),
                        i16(clamp(std::max(area_x1, area_x2), 0, place->width - 1)),
                        i16(clamp(std::max(area_y1, area_y2), 0, place->height - 1))};
        // The chosen area gains the rectangle and the others lose it, so cells painted in this
        // mode belong to at most one area.
        for (i32 kind = 1; kind <= Place::max_area; ++kind)
            if (RectList* area = place->get_area(kind)) {
                if (kind == area_kind)
                    area->add(rect);
                else
                    area->subtract(rect);
            }
        area_dragging = 0;
    }
    // Overlay quads are added again on each tick. Rectangles include their last cell, hence the +
    // 1: cells 2 to 4 reach from 32 to 80 in world units.
    for (i32 kind = 1; kind <= Place::max_area; ++kind) {
        const RectList* area = place->get_area(kind);
        for (i32 n = 1; area && n <= area->size(); ++n) {
            const Rect& r = area->get(n);
            add_overlay_quad(float(r.x1) * kCell, float(r.y1) * kCell, float(r.x2 + 1) * kCell, float(r.y2 + 1) * kCell,
                             area_colour(kind), kQuadHeight, nullptr, 0, 0, 0, 0, nullptr);
        }
    }
    // The rectangle being dragged lies higher than the area quads, so it stays visible where it
    // crosses an existing area.
    if (area_dragging)
        add_overlay_quad(float(std::min(area_x1, area_x2)) * kCell, float(std::min(area_y1, area_y2)) * kCell,
                         float(std::max(area_x1, area_x2) + 1) * kCell, float(std::max(area_y1, area_y2) + 1) * kCell,
                         kDragColour, kDragHeight, nullptr, 0, 0, 0, 0, nullptr);
}

void PlaceView::draw_area_swatches() {
    char label[16];
    for (i32 kind = 1; kind <= Place::max_area; ++kind) {
        const i32 x1 = kind * kSwatchStep + kSwatchLeft, x2 = x1 + kSwatchWidth;
        // The chosen kind's frame lies just outside the swatch: for kind 1 it runs from x = 141 to
        // 170 and from y = 48 to 77.
        if (kind == area_kind)
            frame_rect(x1 - kSwatchFrame, kSwatchTop - kSwatchFrame, x2 + kSwatchFrame, kSwatchBottom + kSwatchFrame,
                       kSwatchFrame, kCyan);
        canvas.put_texture(i16(x1), i16(kSwatchTop), i16(x2), i16(kSwatchBottom), nullptr,
                           {.colour = area_colour(kind).color_to_argb()}, 3);
        // The buffer fits exactly: five characters of text, up to ten digits and the closing zero
        // make 16.
        std::snprintf(label, sizeof label, "Area %d", kind);
        marker_font().put_text(x2 + kSwatchTextGap, kSwatchTop, label, kAreaText, -1, 0, {}, {});
    }
}

// ---- modes 6 to 13: units ------------------------------------------------------------------------

void PlaceView::input_add_unit() {
    // The cursor quad follows the mouse even beyond the grid. Only a double press with all 2 x 2
    // cells inside the grid places a unit, built from the models the editor has chosen.
    Place* place = get_current_place();
    i32 cx = 0, cy = 0;
    if (!place || !screen_to_cell(input_device.x, input_device.y, &cx, &cy)) return;
    unit_x = i16(cx);
    unit_y = i16(cy);
    add_overlay_quad(float(cx) * kCell, float(cy) * kCell, float(cx + kUnitCells) * kCell,
                     float(cy + kUnitCells) * kCell, kCursorQuad, kQuadHeight, nullptr, 0, 0, 0, 0, nullptr);
    if (!view_press(kLeft, 2) || !place->in_grid(cx, cy) || !place->in_grid(cx + kUnitCells - 1, cy + kUnitCells - 1))
        return;
    UnitAppearance look{};
    i32 type = 0;
    // The mode range chooses the kind of unit. A model number that finds no model ends the handler
    // without placing anything.
    if (view_mode <= kUniqueModesLast) {
        const ModelUnique* unique = model_res.unique(unique_model);
        if (!unique) return;
        look.model_class = unique->model_class;
        look.unique_model = unique_model;
        type = kUniqueUnit;
    } else {
        const ModelHead* head = model_res.head(head_model);
        const ModelBody* body = model_res.body(body_model);
        // The appearance carries one model class for both parts, so a head and a body of different
        // classes cannot be combined.
        if (!head || !body || head->model_class != body->model_class) return;
        look.model_class = head->model_class;
        look.head_model = head_model;
        look.body_model = body_model;
        type = kHeadBodyUnit;
    }
    // The unit is looked up from the id that add_unit returns and the result is tested, so a place
    // that takes no unit is simply left as it was. A new unit starts with a stop order.
    if (Unit* unit = unit_array.get(place->add_unit(type, cx, cy, &look, 0, 0, 0)))
        unit->issue_order(UnitOrder::set(ORDER_STOP, 0, 0, 0, 0));
}

namespace {

// A pick can hit the unit's own object or its head, which is an object of its own inside the unit.
// For a head the units are searched for the one whose head has that address; if none has, the
// result is null.
Unit* unit_under(BaseView& view, i32 sx, i32 sy) {
    Object* owner = view.pick_owner(sx, sy);
    if (!owner) return nullptr;
    if (owner->kind == OWNER_UNIT) return static_cast<Unit*>(owner);
    if (owner->kind != OWNER_UNIT_HEAD) return nullptr;
    for (i32 i = unit_array.size(); i >= 1; --i)
        if (Unit* unit = unit_array.get(i); unit && &unit->head == owner) return unit;
    return nullptr;
}

}  // namespace

// A press that hits no unit keeps the present selection.
void PlaceView::input_select_unit() {
    if (!view_press(kLeft, 1)) return;
    if (Unit* unit = unit_under(*this, input_device.left_button.press_x, input_device.left_button.press_y))
        selected_unit = unit->id;
}

void PlaceView::input_delete_unit() {
    Place* place = get_current_place();
    if (!place || !view_press(kLeft, 2)) return;
    const Unit* unit = unit_under(*this, input_device.left_button.press_x, input_device.left_button.press_y);
    if (!unit) return;
    // The id is copied because the unit may no longer exist once remove_unit has run, while the
    // loop still compares. Counting down keeps the positions not yet visited valid after a
    // removal.
    const i32 id = unit->id;
    for (i32 n = place->units.count; n >= 1; --n)
        if (const Unit* u = place->get_unit(n); u && u->id == id) place->remove_unit(n);
}

// ---- modes 14 to 16: items and item sets -----------------------------------------------------

void PlaceView::input_items() {
    Place* place = get_current_place();
    if (!place) return;
    ItemInfo* def = item_res.get_info(item_to_place);
    // The preview is made on demand: whoever changes the item only has to delete the preview, and
    // the next tick makes one for the new item.
    if (def && !item_preview) add_item_preview(&item_preview, item_to_place);
    i32 cx = 0, cy = 0;
    if (!screen_to_cell(input_device.x, input_device.y, &cx, &cy)) return;
    item_x = i16(cx);
    item_y = i16(cy);
    if (!def) return;
    const i32 w = def->get_width(item_direction), d = def->get_depth(item_direction);
    D3DVECTOR at;
    // When the placement code gives no position, the preview stays where it last stood while the
    // cursor quad goes on following the mouse.
    if (item_preview && preview_point(*place, *def, item_to_place, item_direction, cx, cy, &at))
        place_actor(item_preview, at, item_direction);
    add_overlay_quad(float(cx) * kCell, float(cy) * kCell, float(cx + w) * kCell, float(cy + d) * kCell, kCursorQuad,
                     kQuadHeight, nullptr, 0, 0, 0, 0, nullptr);
    // Ctrl with a press takes over the item under the mouse as the one to place. The branch
    // returns even when nothing was hit, so a Ctrl press never places an item.
    if (held(InputDevice::CTRL) && view_press(kLeft, 1)) {
        if (const Item* item = item_under(*this, input_device.left_button.press_x, input_device.left_button.press_y)) {
            item_to_place = item->info;
            // The old preview shows the previous item and has to go; the next tick makes the right
            // one.
            if (item_preview) delete_actor(item_preview);
            item_preview = nullptr;
        }
        return;
    }
    // The whole footprint must lie in the grid.
    if (view_press(kLeft, 2) && place->in_grid(cx, cy) && place->in_grid(cx + w - 1, cy + d - 1))
        place->add_item(item_to_place, item_direction, cx, cy, false, false);
}

void PlaceView::input_item_sets() {
    Place* place = get_current_place();
    if (!place) return;
    SetInfo* set =
        set_to_place >= 1 && set_to_place <= item_set_res.set_count ? item_set_res.get_set(set_to_place) : nullptr;
    // At most eight members get a preview. Larger sets can still be placed, since add_item_set
    // works from the set's number and not from the previews.
    const i32 members = set ? std::min<i32>(set->item_count, kSetPreviews) : 0;
    // The first slot stands for the whole group: while it is filled, no previews are made.
    if (set && !set_previews[0])
        for (i32 m = 0; m < members; ++m) add_item_preview(&set_previews[m], set->items[m].item);
    i32 cx = 0, cy = 0;
    if (!set || !screen_to_cell(input_device.x, input_device.y, &cx, &cy)) return;
    set_x = i16(cx);
    set_y = i16(cy);
    const i32 w = set->width_for_dir(item_direction), d = set->depth_for_dir(item_direction);
    for (i32 m = 0; m < members; ++m) {
        const SetItem& entry = set->items[m];
        const ItemInfo* member = item_res.get_info(entry.item);
        if (!member) continue;
        // Directions count in eighths of a turn, so the member's own direction and the set's are
        // added and wrapped: 6 + 4 = 10 becomes 2. The size passed on below must be the one for
        // this turned direction.
        const i32 turned = (entry.direction + item_direction) % 8;
        i32 mx = 0, my = 0, md = 0;
        set_item_placement(item_direction, cx, cy, entry, member->get_width(turned), member->get_depth(turned), &mx,
                           &my, &md);
        D3DVECTOR at;
        // The member's cell and direction within the turned set have just been worked out, so each
        // preview is placed like a single item there.
        if (set_previews[m] && preview_point(*place, *member, entry.item, md, mx, my, &at))
            place_actor(set_previews[m], at, md);
    }
    add_overlay_quad(float(cx) * kCell, float(cy) * kCell, float(cx + w) * kCell, float(cy + d) * kCell, kCursorQuad,
                     kQuadHeight, nullptr, 0, 0, 0, 0, nullptr);
    if (held(InputDevice::CTRL) && view_press(kLeft, 1)) {
        const Item* item = item_under(*this, input_device.left_button.press_x, input_device.left_button.press_y);
        // An item that belongs to no set changes nothing. Otherwise its set becomes the one to
        // place, and the previews of the former set are deleted so that the next tick makes new
        // ones.
        const ItemSet* placed = item ? item_set_array.get(item->set_id) : nullptr;
        if (placed) {
            set_to_place = placed->definition;
            delete_item_previews();
        }
        return;
    }
    if (view_press(kLeft, 2) && place->in_grid(cx, cy) && place->in_grid(cx + w - 1, cy + d - 1))
        place->add_item_set(set_to_place, item_direction, cx, cy, false, false);
}

void PlaceView::input_delete_items() {
    Place* place = get_current_place();
    if (!place || !view_press(kLeft, 2)) return;
    const Item* item = item_under(*this, input_device.left_button.press_x, input_device.left_button.press_y);
    if (!item) return;
    // An item that belongs to a set takes the whole set with it. The remove calls want a position
    // in the place's list and not an id, so the id is searched first; 0 means it is not in the
    // list.
    if (item->set_id) {
        if (const i32 at = id_list_find(place->all_item_sets, item->set_id)) place->remove_item_set(at, false, true);
    } else if (const i32 at = id_list_find(place->all_items, item->id)) {
        place->remove_item(at, false, true);
    }
}

// ---- modes 17 and 18: lights ---------------------------------------------------------------------

void PlaceView::input_lights() {
    // Mode 17 adds lights and mode 18 selects them; both draw a marker and a direction line for
    // each light of group 0. The selection is an index into that group counted from 0, which is
    // why -1 stands for none.
    SceneGroup* group = room_group(0);
    if (!group || !view) return;
    if (view_mode == MODE_ADD_LIGHTS && view_press(kLeft, 2)) {
        float x = 0, y = 0;
        // The light goes to height 0 under the spot where the press began. A press that meets no
        // ground adds nothing.
        if (screen_to_ground(input_device.left_button.press_x, input_device.left_button.press_y, &x, &y, 0.0f)) {
            SceneLight* light = group->add_light();
            light->set_kind(u32(light_kind));
            light->position = D3DVECTOR{x, y, 0.0f};
            // The position is written directly into the light, so the light has to be told that it
            // changed.
            light->mark_changed();
        }
    }
    const bool selecting = view_mode == MODE_SELECT_LIGHTS;
    if (selecting && input_device.click(kRight)) selected_light = -1;
    char text[kLightTextSize];
    for (i32 n = 0; n < group->num_lights; ++n) {
        SceneLight* light = group->get_light(n);
        if (!light) continue;
        // Computed before the press test below, so a newly picked light takes the selected colour
        // on the next tick.
        const bool selected = selecting && n == selected_light;
        const ColorRGBA colour = selected ? kLightSelected : kLightOther;
        const ScreenMarker marker = draw_screen_marker(light->position, colour, kNoLabel, kMarkerHalf);
        const float h = light->heading, v = light->pitch;
        add_overlay_line(light->position,
                         D3DVECTOR{light->position.x + kLightLine * std::cos(v) * std::cos(h),
                                   light->position.y + kLightLine * std::cos(v) * std::sin(h),
                                   light->position.z - kLightLine * std::sin(v)},
                         colour, nullptr);
        // A negative size means there is no marker on the screen to press or to hang a text on.
        if (marker.half_size < 0) continue;
        const i32 x1 = marker.x - marker.half_size, y1 = marker.y - marker.half_size;
        const i32 x2 = marker.x + marker.half_size, y2 = marker.y + marker.half_size;
        if (selecting && input_device.single_press_in_area(x1, y1, x2, y2, kLeft)) selected_light = n;
        const char* kind = light_kind_name(light->kind);
        // The details are shown for the selected light and for the one under the mouse.
        if (!kind || !(selected || input_device.is_mouse_in_area(x1, y1, x2, y2))) continue;
        std::snprintf(text, sizeof text,
                      "Light type: %s\nPos: (%.2f, %.2f, %.2f)\nh_dir: %.2f, v_dir %.2f\nradius: %.2f\n"
                      "brightness: %.2f\ncolor (%d, %d, %d)",
                      kind, double(light->position.x), double(light->position.y), double(light->position.z), double(h),
                      double(v), double(light->range), double(light->intensity), light->color.r, light->color.g,
                      light->color.b);
        CityView::draw_text_lines(marker.x, marker.y + kLightTextDrop, text, kAreaText);
    }
}

// ---- modes 19 and 20: curves ---------------------------------------------------------------------

void PlaceView::input_draw_curves() {
    Place* place = get_current_place();
    if (!place || !view) return;
    float x = 0, y = 0;
    const u16 any = InputDevice::SHIFT | InputDevice::CTRL | InputDevice::ALT;
    // A point is set when the click is completed, at the place of release. Clicks with a modifier
    // key down are left alone.
    if (input_device.click(kLeft) && !held(any) &&
        screen_to_ground(input_device.left_button.release_x, input_device.left_button.release_y, &x, &y, 0.0f)) {
        // The index stays within the four points, because the count goes back to 1 as soon as a
        // curve is finished, at four points at the latest.
        curve_points[curve_point_count++] = D3DVECTOR{x, y, 0.0f};
        // A Bezier curve is clicked in the order start, end, first control point, second control
        // point, which is also the order of the arguments below.
        const i32 needed = curve_kind == 0 ? 2 : 4;
        if (curve_point_count >= needed) {
            if (curve_kind == 0)
                add_curve_straight(curve_points[0], curve_points[1]);
            else
                add_curve_bezier(curve_points[0], curve_points[1], curve_points[2], curve_points[3]);
            // The last point starts the next curve.
            curve_points[0] = curve_points[curve_point_count - 1];
            curve_point_count = 1;
        }
    }
    for (i32 n = 0; n < curve_point_count; ++n) {
        // The first point has a marker only when first_point_marker is set; the later ones are
        // always marked and joined to the point before.
        if (n > 0 || first_point_marker) draw_screen_marker(curve_points[n], kPointColour, kNoLabel, kPointHalf);
        if (n > 0) add_overlay_line(curve_points[n - 1], curve_points[n], kPointLine, nullptr);
    }
    for (i32 n = 1; n <= place->curves.count; ++n) add_overlay_curve(place->get_curve(n), kCurveColour, false);
}

void PlaceView::input_edit_curves() {
    Place* place = get_current_place();
    if (!place || !view) return;
    const InputButton& press = input_device.left_button;
    if (view_press(kLeft, 1)) {
        // The old pick is cleared first, so a press beside all points leaves nothing picked. The
        // search ends at the first curve with a point under the mouse.
        picked_curve = 0;
        picked_point = 0;
        for (i32 n = 1; n <= place->curves.count && !picked_curve; ++n) {
            Curve* curve = place->get_curve(n);
            u8 number = 0;
            if (curve && curve->pick_point(press.press_x, press.press_y, view, &number)) {
                // The curve is remembered by its id and not by n, which is just its position in
                // this place's list.
                picked_curve = id_list_at(place->curves, n);
                picked_point = number;
            }
        }
        curve_dragging = 1;
    }
    // Looked up again on each tick: if the curve is gone, the point is null and the drag has no
    // effect.
    Curve* curve = curve_array.get_curve(picked_curve);
    CurvePoint* point = curve ? point_of(curve, picked_point) : nullptr;
    if (curve_dragging && input_device.is_button_down(kLeft) && point) {
        D3DVECTOR* p = &point->p;
        // The drag works on a copy. Each plane overwrites the coordinates it leaves free, the
        // others keep their value, and the curve's point is written only when the mouse ray met
        // the plane.
        D3DVECTOR q = *p;
        bool moved = false;
        switch (drag_constraint) {
        // The ground is taken at the point's own height, so a point at z = 50 slides at 50 and
        // does not drop to the floor.
        case DRAG_XY: moved = screen_to_ground(input_device.x, input_device.y, &q.x, &q.y, p->z); break;
        case DRAG_YZ: moved = screen_to_x_plane(input_device.x, input_device.y, p->x, &q.y, &q.z); break;
        case DRAG_XZ: moved = screen_to_y_plane(input_device.x, input_device.y, &q.x, p->y, &q.z); break;
        default: {
            // The plane through the point facing the camera.
            Segment ray;
            if (screen_segment(input_device.x, input_device.y, &ray)) {
                // The direction of the ray under the mouse serves as the plane's normal. Its
                // length does not matter, as it scales the whole plane equation.
                const D3DVECTOR normal{ray.end.x - ray.start.x, ray.end.y - ray.start.y, ray.end.z - ray.start.z};
                D3DXPLANE plane;
                D3DXPlaneFromPointNormal(&plane, p, &normal);
                moved = screen_to_plane(input_device.x, input_device.y, &q, &plane);
            }
            break;
        }
        }
        if (moved) {
            *p = q;
            // The point was changed from outside the curve, so the curve must bring itself up to
            // date before it is drawn below.
            curve->update();
        }
    } else if (curve_dragging && input_device.is_button_down(kLeft) && !picked_point) {
        // Reached when the press hit no point: a frame is drawn from the press to the mouse.
        frame_rect(std::min(press.press_x, input_device.x), std::min(press.press_y, input_device.y),
                   std::max(press.press_x, input_device.x), std::max(press.press_y, input_device.y), 1, kSelectRect);
    }
    if (input_device.release(kLeft)) curve_dragging = 0;
    for (i32 n = 1; n <= place->curves.count; ++n) add_overlay_curve(place->get_curve(n), kCurveColour, true);
}

// ---- modes 21 to 23: decor -------------------------------------------------------------------------

void PlaceView::input_add_decor() {
    if (!current_place || !view) return;
    // The shared preview step must succeed first; everything below relies on decor_preview being
    // there.
    if (!decor_preview_step(*this, &decor_to_place, decor_to_place_generation, &decor_preview, &decor_preview_owner,
                            decor_preview_yaw, decor_preview_height))
        return;
    D3DVECTOR at = decor_preview->get_position();
    if (decor_on_surface) {
        // The second mask leaves out the preview's own kind. Otherwise the ray could hit the
        // preview under the mouse and place it on top of itself.
        if (!pick_model(input_device.x, input_device.y, &at, kAll, ~(1u << (OWNER_PLACED_PREVIEW % 32)))) return;
    } else if (!screen_to_ground(input_device.x, input_device.y, &at.x, &at.y, 0.0f)) {
        return;
    }
    // Snapping comes before both uses of the point, so the preview and the decor placed from it
    // get the same position.
    snap_to_decor_grid(&at, decor_grid);
    decor_preview->set_position_xyz(at.x, at.y, at.z);
    if (view_press(kLeft, 2)) {
        Decor* decor = decor_array.get(decor_array.add(0, current_place, decor_to_place));
        decor->set_position(at.x, at.y, at.z);
        // The yaw is taken from the preview, so the decor faces the way it was shown.
        decor->heading = decor_preview->get_yaw();
        return;
    }
    const bool shift = held(InputDevice::SHIFT), ctrl = held(InputDevice::CTRL);
    // Exactly one of the two keys must be down. Ctrl takes over the type of the decor under the
    // mouse; Shift does the same and also removes that decor, which amounts to picking it up to
    // place it elsewhere.
    if (shift == ctrl || !view_press(kLeft, 1)) return;
    Decor* picked = decor_under(*this, input_device.left_button.press_x, input_device.left_button.press_y);
    if (!picked || !picked->info) return;
    if (picked->info != decor_to_place) {
        // Read before the preview is deleted, so that the new one keeps the direction the designer
        // had set.
        const float yaw = decor_preview->get_yaw();
        // The type is held before the Shift branch removes the decor. If that was the last decor
        // of its type, the hold keeps the type loaded for placing.
        choose_decor(picked->info);
        if (decor_preview) delete_actor(decor_preview);
        decor_preview = nullptr;
        if (ActorDef* model = decor_to_place->get_model()) {
            decor_preview = add_actor(model, OWNER_PLACED_PREVIEW, &decor_preview_owner);
            decor_preview->set_position_xyz(at.x, at.y, at.z);
            decor_preview->set_yaw(yaw);
        }
    }
    if (shift) {
        // The actor goes first, while the decor it belongs to still exists.
        delete_decor_actor(picked);
        decor_array.remove(picked->id);
    }
}

// Pointer and generation are set together. Writing decor_to_place alone would leave a generation
// that does not match the type array it came from.
void PlaceView::choose_decor(DecorInfo* info) { hold_decor_type(&decor_to_place, &decor_to_place_generation, info); }

void PlaceView::input_delete_decor() {
    if (!current_place || !view) return;
    // The step takes the id highlighted so far and returns the one to remember for the next tick;
    // a double press is passed on as the request to delete.
    highlighted_decor = delete_decor_step(*this, highlighted_decor, view_press(kLeft, 2));
}

void PlaceView::input_select_decor() {
    Place* place = get_current_place();
    if (!place || !view_press(kLeft, 1)) return;
    Decor* decor = decor_under(*this, input_device.left_button.press_x, input_device.left_button.press_y);
    if (!decor) return;
    // Read before the loop, which may clear this decor's marker too. A press on a marked decor
    // would otherwise mark it again instead of unmarking it.
    const u8 was = decor->marker;
    // Without Ctrl the press replaces the selection; with Ctrl it switches just this decor and
    // leaves the others marked. Wherever a marker changes, the decor's actor is deleted with it.
    if (!held(InputDevice::CTRL))
        for (i32 n = 1; n <= place->decors.count; ++n)
            if (Decor* other = place->get_decor(n); other && other->marker) {
                other->marker = 0;
                delete_decor_actor(other);
            }
    decor->marker = was ? 0 : 1;
    delete_decor_actor(decor);
}

// ---- mode 24: the camera -------------------------------------------------------------------------

void PlaceView::input_camera() {
    if (!view) return;
    // With eye and target on one spot there is no direction to look in. The eye is moved by 200 in
    // x and y, so two points at the origin become an eye at (200, 200, 0) and a target at the
    // origin.
    if (camera_eye.x == camera_target.x && camera_eye.y == camera_target.y && camera_eye.z == camera_target.z) {
        camera_eye.x += kEyeNudge;
        camera_eye.y += kEyeNudge;
    }
    const InputButton& press = input_device.left_button;
    if (input_device.is_button_down(kLeft))
        frame_rect(std::min(press.press_x, input_device.x), std::min(press.press_y, input_device.y),
                   std::max(press.press_x, input_device.x), std::max(press.press_y, input_device.y), 1, kCameraRect);
    // On release the rectangle from press to release decides the selection. The corners are
    // sorted, so the drag may go in either direction, and a new rectangle replaces the earlier
    // selection.
    if (input_device.release(kLeft)) {
        const i32 x1 = std::min(press.press_x, press.release_x), x2 = std::max(press.press_x, press.release_x);
        const i32 y1 = std::min(press.press_y, press.release_y), y2 = std::max(press.press_y, press.release_y);
        camera_selection = 0;
        const D3DVECTOR points[2] = {camera_eye, camera_target};
        for (i32 k = 0; k < 2; ++k) {
            i32 sx = 0, sy = 0;
            float depth = 0;
            // A point that cannot be projected stays unselected.
            if (!view->project_point(&points[k], &sx, &sy, &depth)) continue;
            // The projection counts from the view's corner and the mouse from the screen's, so the
            // view's offset is added before comparing.
            sx += view->x1;
            sy += view->y1;
            // Bit 0 stands for the eye and bit 1 for the target, so a value of 3 means both were
            // framed.
            if (sx >= x1 && sx <= x2 && sy >= y1 && sy <= y2) camera_selection |= u8(1 << k);
        }
    }
    draw_screen_marker(camera_eye, kEyeColour, kNoLabel, kPointHalf);
    draw_screen_marker(camera_target, kTargetColour, kNoLabel, kPointHalf);
    add_overlay_line(camera_eye, camera_target, kEyeColour, nullptr);
}

// Draws the scene a second time, small, as seen from the edited eye to the edited target. The main
// view is borrowed for it, so its camera and viewport must be put back before the method ends; a
// return added in between would leave the main view in the corner.
void PlaceView::draw_camera_preview() {
    if (!view || !scene() || !view->is_valid()) return;
    const i32 w = current_display_mode.width, h = current_display_mode.height;
    // On a 640 x 480 screen the frame runs from (540, 405) to (639, 479).
    frame_rect(w - kPreviewFrameW, h - kPreviewFrameH, w - 1, h - 1, 1, kCyan);
    // The frame is flushed before the view's camera and viewport change.
    flush_canvas();
    CameraParams kept;
    view->get_camera(&kept);
    // Copied because set_viewport replaces the view's rectangle, and these values are needed to
    // restore it.
    const i32 x1 = view->x1, y1 = view->y1, x2 = view->x2, y2 = view->y2;
    // Starts as a copy of the current camera, so that only the eye and target are replaced before
    // it is converted back.
    CameraParams framed = kept;
    CameraEyeTarget points;
    points.from_params(framed);
    points.eye = camera_eye;
    points.target = camera_target;
    points.to_params(&framed);
    view->set_camera(&framed);
    // The window inside the frame: 98 x 73 pixels.
    view->set_viewport(view->target, view->target_companion, w - kPreviewFrameW + 1, h - kPreviewFrameH + 1, w - 2,
                       h - 2);
    view->draw(1);
    view->set_viewport(view->target, view->target_companion, x1, y1, x2, y2);
    view->set_camera(&kept);
}
