#pragma once
// What the floor's and the rooms' placement checks share: reporting a
// verdict to the status line, rectangle overlaps, the 2 x 2 use spots of a
// usable item and the space kept clear before the stairs.
#include "engine/base/types.h"
#include "game/interior/item.h"
#include "game/interior/item_set.h"
#include "game/res/item_res.h"
#include "game/res/item_set_res.h"
#include "platform/d3d9types.h"

class Floor;

// A refusal: the text goes to the status line as bad; false.
bool place_refuse(const char* text);
// An acceptance: the text goes to the status line as good; true.
bool place_accept(const char* text);

struct CellBox {
    i32 x1, y1, x2, y2;
    bool overlaps(const CellBox& o) const { return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2; }
    bool holds(i32 x, i32 y) const { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }
};

bool is_wall_cell(u8 type);
// The name the player reads of a room type ("" when unknown).
const char* room_type_name(i32 type);

// The line of cells behind an item that stands against a wall, and in
// front of a wall item: the cells next to its footprint on the side away
// from its facing, or towards it.
CellBox line_behind(i32 direction, const CellBox& r);
CellBox line_in_front(i32 direction, const CellBox& r);

// A rectangle offset by (dx, dy), then its corners through a room move's
// matrix (in cells), normalized.
CellBox moved_rect(const CellBox& r, i32 dx, i32 dy, const D3DMATRIX& m);

// The footprint of a definition placed at (x, y) in that direction.
CellBox footprint_at(const ItemInfo& def, i32 direction, i32 x, i32 y);

// The three rows (directions 0, 4) or columns (2, 6) of cells either side
// of a door's opening; false for a door of any other direction.
bool door_bands(i32 direction, const CellBox& door, CellBox bands[2]);

// Visits the 2 x 2 spot of each use point the definition gives (x or y
// offset not 0) for each approach 1..4, or approach 1 only: visit(point,
// spot) answers true to stop, and then so does this.
template <class Visit>
bool for_each_use_spot(const ItemPlacement& at, bool first_approach_only, Visit visit) {
    const ItemInfo* def = item_res.get_info(at.info);
    if (!def) return false;
    for (i32 point = 0; point < ITEM_USE_POINTS; ++point) {
        if (!def->use_x[point] && !def->use_y[point]) continue;
        const i32 last = first_approach_only ? 1 : 4;
        for (i32 approach = 1; approach <= last; ++approach) {
            i32 ux = 0, uy = 0, facing = 0;
            if (!at.get_use_position(approach, 2, 2, &ux, &uy, &facing, 0, point)) continue;
            if (visit(point, CellBox{ux, uy, ux + 1, uy + 1})) return true;
        }
    }
    return false;
}

// Visits each member of the set definition as the set placed at (x, y) in
// that direction puts it: visit(info, direction, x, y) answers false to
// stop, and then so does this.
template <class Visit>
bool for_each_set_member(i32 set_type, i32 direction, i32 x, i32 y, Visit visit) {
    const SetInfo* def = item_set_res.get_set(set_type);
    const i32 members = def->item_count < ItemSet::kMaxMembers ? def->item_count : ItemSet::kMaxMembers;
    for (i32 m = 0; m < members; ++m) {
        const SetItem& member = def->items[m];
        const ItemInfo* member_def = item_res.get_info(member.item);
        if (!member_def) continue;
        i32 mx = x, my = y, md = (direction + member.direction) % 8;
        set_item_placement(direction, x, y, member, member_def->get_width(md), member_def->get_depth(md), &mx, &my,
                           &md);
        if (!visit(member.item, md, mx, my)) return false;
    }
    return true;
}

// A placement of a definition that is not on any floor yet.
ItemPlacement planned_placement(i32 info, i32 direction, i32 x, i32 y);

// A use spot where a unit can stand: open (units allowed).
bool use_spot_open(const Floor& floor, const CellBox& spot);
// Some cell of the spot lies in a room.
bool use_spot_in_room(const Floor& floor, const CellBox& spot);
// Every cell of the spot lies in a room.
bool use_spot_all_in_rooms(const Floor& floor, const CellBox& spot);

// The cells kept clear before the floor's stairs: the STAIR cells of its
// stair item, stretched 3 cells out on the side the stairs face. False
// when the floor has no stairs.
bool stair_space(const Floor& floor, CellBox* out);
