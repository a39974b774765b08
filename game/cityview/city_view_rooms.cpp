// Laying out rooms on the shown restaurant floor from the city view: mode 7
// drags out a new room, mode 8 removes one with a double click, mode 9
// selects a room and resizes it by a corner, or lifts it with a second click,
// turns it with a held drag and puts it down elsewhere. The floor checks
// every change and says why it is refused; these handlers draw the
// rectangles green or red and act on the clicks the checks allow.
#include <algorithm>
#include <cmath>

#include "engine/app/input_device.h"
#include "engine/app/mouse_cursor.h"
#include "engine/app/sys.h"
#include "engine/audio/sound_man.h"
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/math/vector.h"
#include "engine/scene/scene.h"
#include "game/cityview/city_view.h"
#include "game/state/panel_hooks.h"
#include "game/interior/floor.h"
#include "game/interior/item.h"
#include "game/interior/place_check_util.h"
#include "game/interior/room.h"
#include "game/res/item_res.h"
#include "game/res/room_res.h"
#include "platform/d3dx9math.h"

namespace {

constexpr i32 kLeft = 0, kRight = 1;
// Pi over 4 is 45 degrees, one step of the eight directions a room can be turned to. A
// move_direction of 2 therefore turns the room by 90 degrees.
constexpr float kQuarterTurn = 3.14159265358979f / 4.0f;
constexpr ColorRGBA kValid{0, 240, 0, 128};
constexpr ColorRGBA kRefused{240, 0, 0, 128};
// Lifted wall items are drawn this far above the floor.
constexpr float kWallItemLift = 2.0f;
// Alpha used in place of the pulse while a corner is being dragged, so the rectangle stops
// blinking under the cursor.
constexpr u8 kSolid = 240;
// The rate is in radians per millisecond, so one full pulse takes about 2 * pi / 0.004 = 1571 ms.
// The span is the highest alpha the pulse reaches.
constexpr float kPulseRate = 0.004f, kPulseSpan = 200.0f;

void play(const char* name) { sound_man.play_sound_effect(SoundEffect{name, 0.0f, 0.0f, 0.0f}); }

i32 clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// A grabbed cell that no room corner can be.
constexpr i16 kNoCell = -1;

// The area's last pixel is included, hence the - 1 on both sizes.
bool view_double_click() {
    return input_device.double_press_in_area(0, 0, current_display_mode.width - 1, current_display_mode.height - 1,
                                             kLeft) != 0;
}

// A panel or bar lies at the screen point: its buttons lie over the scene.
bool on_panel(i32 x, i32 y) { return panels().covers_scene(x, y) || panels().over_bars(x, y); }

// The player's right click that leaves a room tool: not one a panel took,
// nor one on a panel or bar.
bool leaves_room_tool(bool panel_took_input) {
    // The place tested is where the button came up, since a click is complete at the release, not
    // at the press.
    if (!input_device.click(kRight) || panel_took_input) return false;
    return !on_panel(input_device.right_button.release_x, input_device.right_button.release_y);
}

}  // namespace

// The sine plus one runs from 0 to 2, and times 200 * 0.5 it gives 0 to 200, which fits the u8. At
// ms = 0 the result is 100, and near ms = 393 it peaks at 200.
u8 CityView::pulse_alpha(u32 ms) { return u8(i32((std::sin(float(ms) * kPulseRate) + 1.0f) * kPulseSpan * 0.5f)); }

// Drops the edited rectangle, the lift and the turn together, so that no part of an old edit
// carries over to the next room. The selection itself, room_id, is left to the caller.
void CityView::clear_room_adjust() {
    room_edit_active = room_edit_resizes = room_edit_moves = 0;
    edit_x1 = edit_x2 = edit_y1 = edit_y2 = 0;
    move_state = 0;
    move_direction = 0;
    grabbed_x = grabbed_y = 0;
}

// Runs once a frame. The first frame with the left button held sets both corners to the cursor's
// cell, later ones move the second corner, and the frame of the release checks the rectangle again
// and builds. The two corners are stored unsorted, so a drag may cross its starting cell in either
// direction.
void CityView::input_add_room() {
    Floor* floor = shown_floor();
    if (!floor) return;
    // A room type the ROOM table does not have builds nothing.
    const bool known_type = new_room_type >= 1 && (!room_res.loaded || new_room_type <= room_res.count);
    if (leaves_room_tool(panel_took_input)) {
        set_mode(CITY_MODE_INSPECT);
        return;
    }
    i32 cx = 0, cy = 0;
    // With no cell under the cursor the frame ends here, and the corners and dragging keep their
    // values until a cell is found again.
    if (!screen_to_cell(input_device.x, input_device.y, &cx, &cy, shown_floor_number(), nullptr)) return;
    const bool left = input_device.is_button_down(kLeft) != 0, right = input_device.is_button_down(kRight) != 0;
    // Sorts the stored corners without changing them. A drag from (9, 4) to (5, 7) gives x 5 to 9
    // and y 4 to 7.
    auto normalized = [this](i32* x1, i32* y1, i32* x2, i32* y2) {
        *x1 = std::min(new_room_x1, new_room_x2), *x2 = std::max(new_room_x1, new_room_x2);
        *y1 = std::min(new_room_y1, new_room_y2), *y2 = std::max(new_room_y1, new_room_y2);
    };
    if (!left) {
        // The rectangle is the one from the last held frame, as the cursor's cell of this frame is
        // not written to the corners. If the button is up without a release in this frame, the
        // drag is dropped and nothing is built.
        if (dragging && input_device.release(kLeft)) {
            i32 x1, y1, x2, y2;
            normalized(&x1, &y1, &x2, &y2);
            if (known_type && floor->can_place_room(x1, y1, x2, y2, new_room_type, Floor::ROOM_EDIT_NEW, 0)) {
                floor->add_room(new_room_type, i16(x1), i16(y1), i16(x2), i16(y2));
                play("I_ADDITM");
                if (Scene* scene = current_scene()) scene->free_extra_mesh();
            }
        }
        dragging = 0;
        return;
    }
    // Holding the right button as well freezes the drag: the corners stay and no rectangle is
    // drawn until it is let go.
    if (right) return;
    // A left press a panel took, or one on a panel or bar, is the panel's:
    // no drag starts from it, however far it is then held into the scene.
    const InputButton& press = input_device.left_button;
    // A refused press is remembered by its press time, because panel_took_input or the position
    // test may not hold on a later frame of the same press. A new press has another time and is
    // judged afresh.
    if (!dragging && (panel_took_input || on_panel(press.press_x, press.press_y))) {
        refused_room_press = press.press_time;
        room_press_refused = 1;
    }
    if (!dragging && room_press_refused && refused_room_press == press.press_time) return;
    // A cursor beyond the floor's bounds pins the corner to the edge, so a room can be dragged out
    // along the border without aiming at its last cell exactly.
    cx = clamp(cx, floor->bound_x1, floor->bound_x2);
    cy = clamp(cy, floor->bound_y1, floor->bound_y2);
    if (!dragging) {
        new_room_x1 = new_room_x2 = i16(cx);
        new_room_y1 = new_room_y2 = i16(cy);
        dragging = 1;
    } else {
        new_room_x2 = i16(cx);
        new_room_y2 = i16(cy);
    }
    i32 x1, y1, x2, y2;
    normalized(&x1, &y1, &x2, &y2);
    // The same check with the same arguments decides at the release, so green here means that the
    // rectangle would be accepted as it stands.
    new_room_valid = u8(known_type && floor->can_place_room(x1, y1, x2, y2, new_room_type, Floor::ROOM_EDIT_NEW, 0));
    highlight_cells(x1, y1, x2, y2, new_room_valid ? kValid : kRefused, 0.0f);
}

// Looks up the room under the cursor on each frame and removes it once the floor allows it and a
// double click arrives. A right click leaves the mode before any room is looked up.
void CityView::input_delete_room() {
    Floor* floor = shown_floor();
    if (!floor) return;
    if (input_device.click(kRight)) {
        set_mode(CITY_MODE_INSPECT);
        return;
    }
    i32 cx = 0, cy = 0;
    if (!screen_to_cell(input_device.x, input_device.y, &cx, &cy, shown_floor_number(), nullptr)) return;
    // Walls count: the last room whose rectangle holds the cell.
    i32 at = 0;
    // Rooms count from 1, so at == 0 means that no rectangle holds the cell. If rooms 2 and 5 both
    // hold it, the search from the end stops at 5.
    for (i32 i = floor->rooms.count; i >= 1 && !at; --i)
        if (const Room* room = floor->get_room(i); room && room->rect_holds(cx, cy)) at = i;
    Room* room = floor->get_room(at);
    if (!room) return;
    const bool allowed = floor->can_remove_room(room);
    if (!view_double_click() || !allowed) return;
    // The selection goes first, while the room still exists, so room_id is not left naming a
    // removed room. It holds the room's id, whereas remove_room takes the position in the floor's
    // list.
    if (room->id == room_id) select_room(0);
    floor->remove_room(at);
    play("I_DELITM");
}

// A first click selects a room and copies its rectangle into edit_x1 to edit_y2, and a second
// click on it sets room_edit_moves. From then on a frame runs either the moving branch, which
// returns at its end, or the corner resizing below it. The room keeps its own rectangle until the
// floor accepts a change.
void CityView::input_adjust_room() {
    Floor* floor = shown_floor();
    if (!floor) return;
    if (leaves_room_tool(panel_took_input)) {
        set_mode(CITY_MODE_INSPECT);
        return;
    }
    const i32 storey = shown_floor_number();
    const u32 now = misc.get_time_ms();
    u8 pulse = pulse_alpha(now);

    // Selecting: a click picks the room whose interior holds the cell; a
    // second click on the edited room lifts it.
    if (!room_edit_moves && input_device.click(kLeft)) {
        // Clicks on the open interior catalogue belong to it.
        if (panels().covers_scene(input_device.left_button.release_x, input_device.left_button.release_y)) return;
        i32 cx = 0, cy = 0;
        if (!screen_to_cell(input_device.left_button.release_x, input_device.left_button.release_y, &cx, &cy, storey,
                            nullptr))
            return;
        const i16 before = room_id;
        select_room(floor->get_room_at(cx, cy));
        // This counts as a fresh selection when the click met no room, met another room, or no
        // edit was active yet. What remains is a repeated click on the room being edited, which
        // lifts it.
        if (!room_id || room_id != before || !room_edit_active) {
            room_edit_moves = 0;
            if (room_id) {
                const Room* room = room_array.get(room_id);
                room_edit_active = 1;
                edit_x1 = room->x1, edit_y1 = room->y1, edit_x2 = room->x2, edit_y2 = room->y2;
                move_state = 0;
                wall_display = 0;
                refresh_city(kRefreshFloorMeshes);
                remove_upgrade_actors();
            } else {
                clear_room_adjust();
            }
            return;
        }
        room_edit_moves = 1;
        // Returning keeps the click that lifted the room from also being read as the click that
        // puts it down in the branch below. In state 255, which marks a room that may not be taken
        // away, the branch is entered at once.
        if (move_state != 255) return;
    }
    if (!room_edit_active) return;
    Room* room = room_array.get(room_id);
    if (!room) return;

    if (room_edit_moves) {
        // Lifting a room takes it from its place, so it must pass the same test as a removal. A
        // refused room stays where it is and pulses red, and the test is repeated on the next
        // frame.
        if (!floor->can_remove_room(room)) {
            move_state = 255;
            highlight_cells(room->x1, room->y1, room->x2, room->y2, ColorRGBA{255, 0, 0, pulse}, 0.0f);
            return;
        }
        mouse_cursor.set_shape(kCursorCarry);
        move_state = 1;
        i32 cx = 0, cy = 0;
        if (!screen_to_cell(input_device.x, input_device.y, &cx, &cy, storey, nullptr)) return;
        // A press held longer than kTurnPressMs turns the room: the direction comes from the
        // offset between the pressed cell and the cursor's cell. If the pressed point has no cell,
        // the direction stays as it was.
        if (input_device.is_button_down(kLeft) && now - input_device.left_button.press_time > kTurnPressMs) {
            i32 px = 0, py = 0;
            if (screen_to_cell(input_device.left_button.press_x, input_device.left_button.press_y, &px, &py, storey,
                               nullptr))
                move_direction = u8(drag_direction(cx - px, cy - py, move_direction, false));
        }
        // The offset brings the corner (x1, y1) onto the cursor's cell. A room starting at (10, 6)
        // with the cursor at (14, 9) gets dx = 4 and dy = 3.
        const i32 dx = cx - room->x1, dy = cy - room->y1;
        D3DMATRIX to_origin, turn, back, m;
        D3DXMatrixTranslation(&to_origin, float(-cx), float(-cy), 0.0f);
        matrix_rotation_z(&turn, float(move_direction) * kQuarterTurn);
        D3DXMatrixTranslation(&back, float(cx), float(cy), 0.0f);
        // D3DX matrices apply the left factor first, so m shifts the cursor's cell to the origin,
        // turns there and shifts back. In another order the room would swing round the floor's
        // origin instead.
        D3DXMatrixMultiply(&m, &to_origin, &turn);
        D3DXMatrixMultiply(&m, &m, &back);
        const CellBox moved = moved_rect(CellBox{room->x1, room->y1, room->x2, room->y2}, dx, dy, m);
        const bool valid = floor->can_place_room(moved.x1, moved.y1, moved.x2, moved.y2, new_room_type,
                                                 Floor::ROOM_EDIT_MOVE, room->id) &&
                           floor->can_move_room(room->id, dx, dy, m, move_direction);
        if (valid && input_device.click(kLeft)) {
            floor->move_room(room->id, moved.x1, moved.y1, moved.x2, moved.y2, dx, dy, m, move_direction);
            play("I_ADJITM");
            mouse_cursor.set_shape(kCursorMove);
            select_room(0);
            room_edit_moves = 0;
            room_edit_resizes = 0;
            // Cleared so that the next lifted room starts unturned.
            move_direction = 0;
            return;
        }
        const ColorRGBA colour = valid ? kValid : kRefused;
        highlight_cells(moved.x1, moved.y1, moved.x2, moved.y2, colour, 0.0f);
        for (i32 i = room->items.count; i >= 1; --i) {
            Item* item = room->get_item(i);
            ItemInfo* def = item ? item->get_info() : nullptr;
            if (!def || !item->get_actor()) continue;
            const CellBox r = moved_rect(CellBox{item->x1, item->y1, item->x2, item->y2}, dx, dy, m);
            // Directions wrap at eight: an item facing 6 in a room turned by 4 ends up facing 10 %
            // 8 = 2. Its footprint is then read in that direction, relative to the moved box, so
            // free cells within the box stay unmarked.
            const i32 turned = (item->direction + move_direction) % 8;
            for (i32 y = r.y1; y <= r.y2; ++y)
                for (i32 x = r.x1; x <= r.x2; ++x)
                    if (def->is_cell_occupied(turned, x - r.x1, y - r.y1)) highlight_cells(x, y, x, y, colour, 0.0f);
        }
        // Loose items are listed by the floor and not by the room, so the wall items that go along
        // with the room need a pass of their own.
        for (i32 i = floor->loose_items.count; i >= 1; --i) {
            const Item* item = floor->get_loose_item(i);
            if (!item || item->placement_code() != 'W' || room->wall_item_sides(item) != 3) continue;
            const CellBox r = moved_rect(CellBox{item->x1, item->y1, item->x2, item->y2}, dx, dy, m);
            highlight_cells(r.x1, r.y1, r.x2, r.y2, colour, kWallItemLift);
        }
        return;
    }

    // Resizing by a corner; the opposite corner stays and cannot be passed.
    // A press a panel took, or one on a panel or bar, grabs no corner.
    if (input_device.single_press_in_area(0, 0, current_display_mode.width - 1, current_display_mode.height - 1,
                                          kLeft)) {
        // The grabbed cell is set at the press and kept for the whole hold. It is compared with
        // the room's own corners, which do not change while dragging, so the same corner stays
        // grabbed wherever the cursor goes.
        const i32 px = input_device.left_button.press_x, py = input_device.left_button.press_y;
        i32 gx = 0, gy = 0;
        if (panel_took_input || on_panel(px, py))
            grabbed_x = grabbed_y = kNoCell;
        else if (screen_to_cell(px, py, &gx, &gy, storey, nullptr))
            grabbed_x = i16(gx), grabbed_y = i16(gy);
    }
    if (input_device.is_button_down(kLeft)) {
        i32 cx = 0, cy = 0;
        if (screen_to_cell(input_device.x, input_device.y, &cx, &cy, storey, nullptr)) {
            cx = clamp(cx, floor->bound_x1, floor->bound_x2);
            cy = clamp(cy, floor->bound_y1, floor->bound_y2);
            // The fixed corner goes into edit_x1 and edit_y1, the dragged one into edit_x2 and
            // edit_y2. For a room from (5, 5) to (10, 12) grabbed at (5, 5) with the cursor at
            // (12, 8), the fixed corner is (10, 12) and the dragged one (10, 8), since min(10, 12)
            // stops it at the fixed column.
            const i32 x1 = room->x1, y1 = room->y1, x2 = room->x2, y2 = room->y2;
            bool corner = true;
            if (grabbed_x == x1 && grabbed_y == y1)
                edit_x1 = i16(x2), edit_y1 = i16(y2), edit_x2 = i16(std::min(x2, cx)), edit_y2 = i16(std::min(y2, cy));
            else if (grabbed_x == x1 && grabbed_y == y2)
                edit_x1 = i16(x2), edit_y1 = i16(y1), edit_x2 = i16(std::min(x2, cx)), edit_y2 = i16(std::max(y1, cy));
            else if (grabbed_x == x2 && grabbed_y == y1)
                edit_x1 = i16(x1), edit_y1 = i16(y2), edit_x2 = i16(std::max(x1, cx)), edit_y2 = i16(std::min(y2, cy));
            else if (grabbed_x == x2 && grabbed_y == y2)
                edit_x1 = i16(x1), edit_y1 = i16(y1), edit_x2 = i16(std::max(x1, cx)), edit_y2 = i16(std::max(y1, cy));
            else
                corner = false;
            if (corner) {
                room_edit_resizes = 1;
                pulse = kSolid;
            }
        }
    }
    // The fixed corner may be the larger one, so the pairs are sorted before the floor sees them.
    const i32 ex1 = std::min(edit_x1, edit_x2), ex2 = std::max(edit_x1, edit_x2);
    const i32 ey1 = std::min(edit_y1, edit_y2), ey2 = std::max(edit_y1, edit_y2);
    // The first frame with the button up ends the resize. An accepted rectangle is applied and the
    // room deselected; a refused one falls back to the room's own.
    if (room_edit_resizes && !input_device.is_button_down(kLeft)) {
        if (floor->can_resize_room(float(ex1), float(ey1), float(ex2), float(ey2), room->x1, room->y1, room->x2,
                                   room->y2, room->id)) {
            floor->resize_room(room->id, ex1, ey1, ex2, ey2);
            play("I_ADJITM");
            select_room(0);
        } else {
            edit_x1 = room->x1, edit_y1 = room->y1, edit_x2 = room->x2, edit_y2 = room->y2;
        }
        room_edit_resizes = 0;
    }
    // After an accepted resize there is no selection left, so the edit is cleared before the
    // drawing below can show a rectangle for it.
    if (!room_id) {
        clear_room_adjust();
        return;
    }
    // Sorted a second time because a refused resize has just put the room's own corners back into
    // the edit fields.
    const i32 hx1 = std::min(edit_x1, edit_x2), hx2 = std::max(edit_x1, edit_x2);
    const i32 hy1 = std::min(edit_y1, edit_y2), hy2 = std::max(edit_y1, edit_y2);
    const bool fits = floor->can_resize_room(float(hx1), float(hy1), float(hx2), float(hy2), room->x1, room->y1,
                                             room->x2, room->y2, room->id);
    highlight_cells(hx1, hy1, hx2, hy2, fits ? ColorRGBA{240, 240, 240, pulse} : ColorRGBA{240, 0, 0, pulse}, 0.0f);
    const ColorRGBA handle{0, 240, 0, pulse};
    // The corner cells are drawn after the rectangle as the handles to grab. In a rectangle one
    // cell wide, both x values are the same and its handles fall on the same cells.
    for (const i32 x : {hx1, hx2})
        for (const i32 y : {hy1, hy2}) highlight_cells(x, y, x, y, handle, 0.0f);
}
