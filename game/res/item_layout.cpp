// Item footprints: which cells of an item's rectangle it occupies and which
// of them other items may stand on, from its layout text in
// RESOURCE\ITEMLAYOUT.RES ("<NAME>.TXT": one word per row, one character per
// cell, stored mirrored), turned with the item's direction.
#include <cstdio>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/res_lx.h"
#include "engine/base/text_file.h"
#include "game/res/item_res.h"

namespace {

// A free cell is not occupied by the item and carries nothing; a surface cell is occupied and
// takes an upper item of any direction.
constexpr u8 kFree = 'O', kSurface = '+';
// The surfaces that take an upper item of one direction only, by how far
// that direction is turned from this item's.
struct Arrow {
    u8 cell;
    i32 turn;
};
// Directions count in eighths of a turn, so these are the four quarter turns.
constexpr Arrow kArrows[] = {{'A', 0}, {'>', 2}, {'V', 4}, {'<', 6}};

}  // namespace

void ItemInfo::load_layout() {
    if (layout) return;
    // Set before the exits below, so layout_cell does not repeat the search for an item that has
    // no record.
    layout_tried = 1;
    ResLX* container = item_res.layouts;
    if (!container || width <= 0 || depth <= 0) return;
    char record[sizeof name + 8];
    std::snprintf(record, sizeof record, "%s.txt", name);
    for (char* c = record; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = char(*c - 'a' + 'A');
    const i32 n = container->find(record);
    if (!n) return;
    i32 size = 0;
    const u8* bytes = container->read(n);
    size = container->item_size(n);
    if (!bytes || size < 1) return;

    u8* cells = static_cast<u8*>(MEM_ALLOC(size_t(width) * size_t(depth)));
    FileTxt text;
    // The record's last byte is its terminator, not layout.
    text.open_mem(reinterpret_cast<const char*>(bytes), size - 1);
    i32 rows = 0;
    bool extra = false;
    while (const char* word = text.get_token()) {
        // Tested before the row is stored, so a surplus row never writes past the buffer.
        if (rows == depth) {
            extra = true;
            break;
        }
        if (i32(std::strlen(word)) != width) {
            text.close();
            MEM_DEL(cells);
            error.fatal("ItemInfo::Item Layout width not matching with Item width : %s", name);
            return;
        }
        // Mirrors the row: with width 3, the word "AO+" is stored as "+OA".
        for (i32 j = 0; j < width; ++j) cells[rows * width + (width - 1 - j)] = u8(word[j]);
        ++rows;
    }
    text.close();
    if (extra || rows < depth) {
        MEM_DEL(cells);
        error.fatal("ItemInfo::Item Layout height not matching with Item height : %s", name);
        return;
    }
    // Assigned only after every row has passed, so a rejected text never becomes the layout.
    layout = cells;
}

// Turns a cell of the rotated footprint back to the stored one. Gives -1 outside the rectangle, 0
// when the item has no layout, else the cell's character. For width 3, depth 2 and direction 2,
// cell x 1, y 2 maps to column 2, row 0.
i32 ItemInfo::layout_cell(i32 direction, i32 x, i32 y) {
    if (!layout && !layout_tried) load_layout();
    i32 c, r;
    switch (direction) {
    case 2:
        c = y;
        r = depth - 1 - x;
        break;
    case 4:
        c = width - 1 - x;
        r = depth - 1 - y;
        break;
    case 6:
        c = width - 1 - y;
        r = x;
        break;
    default:
        c = x;
        r = y;
        break;
    }
    if (c < 0 || c >= width || r < 0 || r >= depth) return -1;
    return layout ? layout[r * width + c] : 0;
}

bool ItemInfo::is_cell_occupied(i32 direction, i32 x, i32 y) {
    const i32 cell = layout_cell(direction, x, y);
    // Without a layout the cell is 0, so the whole rectangle counts as occupied.
    return cell >= 0 && cell != kFree;
}

// Answers 0 when the cell carries nothing, 1 when it takes the upper item as it stands, and 2 when
// it takes one only in another direction.
i32 ItemInfo::get_cell_access(i32 direction, i32 x, i32 y, i32 upper_direction) {
    const i32 cell = layout_cell(direction, x, y);
    if (cell < 0) return 0;
    if (cell == 0 || cell == kSurface) return 1;
    // Adding 8 keeps the remainder from going negative: direction 2 under an upper direction of 6
    // gives 4, which suits 'V' and makes 'A' answer 2.
    const i32 turn = (direction + 8 - upper_direction) % 8;
    for (const Arrow& a : kArrows)
        if (cell == a.cell) return turn == a.turn ? 1 : 2;
    return 0;
}

bool ItemInfo::covers_area(i32 direction, i32 x1, i32 y1, i32 x2, i32 y2, i32 ax1, i32 ay1, i32 ax2, i32 ay2) {
    if (ax1 > ax2 || ay1 > ay2) return false;
    // Bounds are inclusive and clipped to the shared rectangle; subtracting x1 and y1 gives the
    // item's own cell.
    for (i32 y = y1 > ay1 ? y1 : ay1; y <= (y2 < ay2 ? y2 : ay2); ++y)
        for (i32 x = x1 > ax1 ? x1 : ax1; x <= (x2 < ax2 ? x2 : ax2); ++x)
            if (is_cell_occupied(direction, x - x1, y - y1)) return true;
    return false;
}

// Two rectangles may cross without a clash: some shared cell has to be occupied by both items,
// each looked up from its own corner and in its own direction.
bool ItemInfo::overlaps(i32 direction, i32 x1, i32 y1, i32 x2, i32 y2, ItemInfo& other, i32 other_direction, i32 ox1,
                        i32 oy1, i32 ox2, i32 oy2) {
    for (i32 y = y1 > oy1 ? y1 : oy1; y <= (y2 < oy2 ? y2 : oy2); ++y)
        for (i32 x = x1 > ox1 ? x1 : ox1; x <= (x2 < ox2 ? x2 : ox2); ++x)
            if (is_cell_occupied(direction, x - x1, y - y1) &&
                other.is_cell_occupied(other_direction, x - ox1, y - oy1))
                return true;
    return false;
}

bool ItemInfo::lies_within(i32 direction, i32 x1, i32 y1, i32 x2, i32 y2, i32 ax1, i32 ay1, i32 ax2, i32 ay2) {
    if (ax1 > ax2 || ay1 > ay2) return false;
    // Only occupied cells count, so free cells may stick out of the area.
    for (i32 y = y1; y <= y2; ++y)
        for (i32 x = x1; x <= x2; ++x)
            if ((x < ax1 || x > ax2 || y < ay1 || y > ay2) && is_cell_occupied(direction, x - x1, y - y1)) return false;
    return true;
}

// Every occupied cell needs support from the lower item, and one without it gives 0 at once. The
// answer 2 means all cells are carried but at least one asks for another direction.
i32 ItemInfo::fits_on(i32 direction, i32 x1, i32 y1, i32 x2, i32 y2, ItemInfo& lower, i32 lower_direction, i32 lx1,
                      i32 ly1, i32 lx2, i32 ly2) {
    bool turned = false;
    for (i32 y = y1; y <= y2; ++y)
        for (i32 x = x1; x <= x2; ++x) {
            if (!is_cell_occupied(direction, x - x1, y - y1)) continue;
            if (x < lx1 || x > lx2 || y < ly1 || y > ly2) return 0;
            const i32 access = lower.get_cell_access(lower_direction, x - lx1, y - ly1, direction);
            if (access == 0) return 0;
            if (access == 2) turned = true;
        }
    return turned ? 2 : 1;
}
