#pragma once
// Turning a cell offset by an item's direction. Item sets, stage performers
// and stage props give their places as an offset (x across, y ahead) from an
// anchor as if the item faced direction 0; a turned item turns the offset
// with it. What turns onto the anchor's negative side is shifted back by the
// turned piece's extent (`ext_x` across, `ext_y` ahead, in cells), so that the
// piece still starts at the offset's corner.
#include "engine/base/types.h"

struct CellOffset {
    i32 x;
    i32 y;
};

// Direction 2 is a quarter turn, 4 a half turn and 6 three quarters; any
// other value leaves the offset as it is.
inline CellOffset turn_cell_offset(i32 direction, i32 x, i32 y, i32 ext_x, i32 ext_y) {
    switch (direction) {
    case 2: return {-y - ext_x, x};
    case 4: return {-x - ext_x, -y - ext_y};
    case 6: return {y, -x - ext_y};
    default: return {x, y};
    }
}
