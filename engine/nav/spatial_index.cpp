/*
 * Stores keyed rectangles in a slot array and threads each through the lists of the grid cells it
 * covers. Slots count from 1, so 0 can end a list and mark an entry as free. init() has to build
 * the grid first; until then inserts and queries answer 0. cell_range() turns coordinates into a
 * block of cells, and linking, unlinking and queries walk such blocks. An entry's stored block
 * decides where its links lie, so it must not change while the entry is linked.
 */
#include "engine/nav/spatial_index.h"

#include <cstdlib>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"

namespace {

// The nearest query looks at the 5 x 5 cells around the point at most.
constexpr i32 kNearestSteps = 25;

// Both ends are inclusive, so rectangles that merely touch count as meeting: 0..5 meets 5..9.
bool ranges_meet(i32 a0, i32 a1, i32 b0, i32 b1) { return (a0 >= b0 && a0 <= b1) || (b0 >= a0 && b0 <= a1); }

i32 clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// --- entries ----------------------------------------------------------------

void SpatialItem::size_links(i32 cells) {
    // The arrays grow but do not shrink here: an entry that later covers fewer cells goes on using
    // its heap arrays. Their old contents are cleared below because a link's position depends on
    // the block, which may have changed.
    if (cells > link_capacity) {
        next_links = static_cast<i32*>(MEM_RESIZE(next_links, 4 * cells));
        prev_links = static_cast<i32*>(MEM_RESIZE(prev_links, 4 * cells));
        link_capacity = cells;
    }
    std::memset(next_array(), 0, size_t(cells) * 4);
    std::memset(prev_array(), 0, size_t(cells) * 4);
}

void SpatialItem::init(const SpatialKey& k, i32 ax0, i32 ay0, i32 ax1, i32 ay1, const SpatialBlock& b) {
    key = k;
    // These fields must be set before reinit(), since size_links() reads them to choose between
    // inline links and heap arrays.
    next_links = nullptr;
    prev_links = nullptr;
    link_capacity = kInlineLinks;
    reinit(ax0, ay0, ax1, ay1, b);
}

void SpatialItem::reinit(i32 ax0, i32 ay0, i32 ax1, i32 ay1, const SpatialBlock& b) {
    x0 = ax0;
    y0 = ay0;
    x1 = ax1;
    y1 = ay1;
    block = b;
    size_links(b.cells());
}

void SpatialItem::release() {
    if (next_links) MEM_DEL(next_links);
    if (prev_links) MEM_DEL(prev_links);
    next_links = nullptr;
    prev_links = nullptr;
    link_capacity = kInlineLinks;
}

// --- the index --------------------------------------------------------------

SpatialIndex::SpatialIndex() : cell_size(0), width(0), height(0), columns(0), rows(0), cells(nullptr) {
    items.init(i32(sizeof(SpatialItem)), kGrowStep, 0, 0);
}

SpatialIndex::~SpatialIndex() {
    release_all_links();
    if (cells) MEM_DEL(cells);
}

void SpatialIndex::release_all_links() {
    // Frees just the link arrays and leaves the entries in the slot array, so it has to run before
    // that array is cleared or destroyed.
    for (i32 s = items.count; s >= 1; s--)
        if (item(s)->slot != 0) item(s)->release();
}

void SpatialIndex::init(i32 w, i32 h, u32 size) {
    reset();
    width = w;
    height = h;
    cell_size = size > 0 ? size : 1;
    // Rounds up so that a partly filled last column still counts: width 100 with cells of 30 gives
    // 129 / 30, or 4 columns. The sum is made in 64 bits to avoid overflow.
    columns = i32((i64(w) + cell_size - 1) / cell_size);
    rows = i32((i64(h) + cell_size - 1) / cell_size);
    // An extent of 0 still has one cell, so that every rectangle maps to one.
    if (columns < 1) columns = 1;
    if (rows < 1) rows = 1;
    // Zeroed memory makes every cell an empty list, with head and tail 0.
    cells = static_cast<SpatialCell*>(MEM_ALLOC_ZERO(i32(sizeof(SpatialCell)) * columns * rows));
    items.clear(true);
}

void SpatialIndex::reset() {
    release_all_links();
    items.clear(true);
    if (cells) MEM_DEL(cells);
    cells = nullptr;
    width = height = columns = rows = 0;
}

i32 SpatialIndex::cell_of(i32 v, i32 extent, i32 last) const {
    // Coordinates outside the grid fall into the border cells, so entries beyond the extent can
    // still be stored and found. Negative values must leave here, before the unsigned division.
    if (v < 0) return 0;
    if (v >= extent) return last;
    return clamp(i32(u32(v) / cell_size), 0, last);
}

i32 SpatialIndex::cell_range(i32 x0, i32 y0, i32 x1, i32 y1, SpatialBlock* b) const {
    // A rectangle turned inside out yields 0 and leaves the block unset, so callers must test the
    // result first. A single point, with x0 equal to x1, is valid.
    if (x1 < x0 || y1 < y0) return 0;
    b->cx0 = cell_of(x0, width, columns - 1);
    b->cy0 = cell_of(y0, height, rows - 1);
    b->cx1 = cell_of(x1, width, columns - 1);
    b->cy1 = cell_of(y1, height, rows - 1);
    return 1;
}

i32 SpatialIndex::is_free(i32 slot) const {
    return slot < 1 || slot > items.count || static_cast<const SpatialItem*>(items.get(slot))->slot == 0;
}

SpatialItem* SpatialIndex::operator[](i32 slot) {
    if (is_free(slot)) {
        error.fatal("SpatialIndex::operator[]");
        return nullptr;
    }
    return item(slot);
}

// The item's stored block must already equal b, because its links are addressed through that
// block. Entries join at the tail, so a cell's list runs in the order of linking.
void SpatialIndex::link_item(i32 slot, const SpatialBlock& b) {
    SpatialItem* it = item(slot);
    for (i32 cy = b.cy0; cy <= b.cy1; cy++)
        for (i32 cx = b.cx0; cx <= b.cx1; cx++) {
            SpatialCell* c = cell(cx, cy);
            it->set_next_in_cell(cx, cy, 0);
            if (c->tail) {
                it->set_prev_in_cell(cx, cy, c->tail);
                item(c->tail)->set_next_in_cell(cx, cy, slot);
            } else {
                it->set_prev_in_cell(cx, cy, 0);
                c->head = slot;
            }
            c->tail = slot;
        }
}

void SpatialIndex::unlink_item(i32 slot, const SpatialBlock& b) {
    SpatialItem* it = item(slot);
    for (i32 cy = b.cy0; cy <= b.cy1; cy++)
        for (i32 cx = b.cx0; cx <= b.cx1; cx++) {
            SpatialCell* c = cell(cx, cy);
            // Both neighbours are read before the links are cleared. A neighbour of 0 means the
            // entry stands at that end of the list, so the cell's head or tail is moved instead.
            const i32 p = it->prev_in_cell(cx, cy), n = it->next_in_cell(cx, cy);
            if (p)
                item(p)->set_next_in_cell(cx, cy, n);
            else
                c->head = n;
            if (n)
                item(n)->set_prev_in_cell(cx, cy, p);
            else
                c->tail = p;
            it->set_next_in_cell(cx, cy, 0);
            it->set_prev_in_cell(cx, cy, 0);
        }
}

i32 SpatialIndex::insert(const SpatialKey& key, i32 x0, i32 y0, i32 x1, i32 y1) {
    SpatialBlock b;
    if (!cells || !cell_range(x0, y0, x1, y1, &b)) return 0;
    const i32 slot = items.add(nullptr);
    SpatialItem* it = item(slot);
    // A slot number other than 0 marks the entry as in use for is_free() and the scans. init()
    // must then set the block and size the links before link_item() writes to them.
    it->slot = slot;
    it->init(key, x0, y0, x1, y1, b);
    link_item(slot, b);
    return slot;
}

i32 SpatialIndex::find_in_cell(const SpatialKey& key, i32 cx, i32 cy) {
    // If a key was inserted more than once, the entry linked earliest into this cell is returned.
    for (i32 s = cell(cx, cy)->head; s; s = item(s)->next_in_cell(cx, cy))
        if (item(s)->key.equals(key)) return s;
    return 0;
}

void SpatialIndex::remove(const SpatialKey& key, i32 x0, i32 y0, i32 x1, i32 y1) {
    SpatialBlock b;
    if (!cells) return;
    if (!cell_range(x0, y0, x1, y1, &b)) {
        remove_all(key);
        return;
    }
    // Searches just the first cell of the given rectangle, so the rectangle should be the one the
    // entry was stored with. An inside-out rectangle has no cell and instead removes all entries
    // with the key.
    if (i32 s = find_in_cell(key, b.cx0, b.cy0)) remove_at(s);
}

void SpatialIndex::remove_all(const SpatialKey& key) {
    for (i32 s = items.count; s >= 1; s--)
        if (item(s)->slot != 0 && item(s)->key.equals(key)) remove_at(s);
}

void SpatialIndex::remove_at(i32 slot) {
    if (is_free(slot)) return;
    SpatialItem* it = item(slot);
    // Unlinking comes first because it reads the link arrays that release() frees.
    unlink_item(slot, it->block);
    it->release();
    it->slot = 0;
    items.remove(slot);
}

void SpatialIndex::move(const SpatialKey& key, i32 ox0, i32 oy0, i32 ox1, i32 oy1, i32 x0, i32 y0, i32 x1, i32 y1) {
    SpatialBlock b;
    if (!cells) return;
    if (cell_range(ox0, oy0, ox1, oy1, &b))
        if (i32 s = find_in_cell(key, b.cx0, b.cy0)) {
            update(s, x0, y0, x1, y1);
            return;
        }
    // Reached when the old rectangle is inside out or its first cell lacks the key; the whole slot
    // array is then scanned.
    move_first(key, x0, y0, x1, y1);
}

void SpatialIndex::move_first(const SpatialKey& key, i32 x0, i32 y0, i32 x1, i32 y1) {
    // Scans from the highest slot and moves just the first match, even when several entries share
    // the key.
    for (i32 s = items.count; s >= 1; s--)
        if (item(s)->slot != 0 && item(s)->key.equals(key)) {
            update(s, x0, y0, x1, y1);
            return;
        }
}

void SpatialIndex::update(i32 slot, i32 x0, i32 y0, i32 x1, i32 y1) {
    SpatialBlock b;
    if (is_free(slot) || !cell_range(x0, y0, x1, y1, &b)) return;
    SpatialItem* it = item(slot);
    // While the covered cells stay the same the links remain right, so small movements cost four
    // assignments.
    if (b == it->block) {
        it->x0 = x0;
        it->y0 = y0;
        it->x1 = x1;
        it->y1 = y1;
        return;
    }
    // Must use the old block, before reinit() replaces it and zeroes the links that lead to the
    // neighbours.
    unlink_item(slot, it->block);
    it->reinit(x0, y0, x1, y1, b);
    link_item(slot, b);
}

i32 SpatialIndex::query_rect(DynArray* list, i32 x0, i32 y0, i32 x1, i32 y1) {
    SpatialBlock q;
    if (!cells || !cell_range(x0, y0, x1, y1, &q)) return 0;
    i32 found = 0;
    for (i32 cy = q.cy0; cy <= q.cy1; cy++)
        for (i32 cx = q.cx0; cx <= q.cx1; cx++)
            for (i32 s = cell(cx, cy)->head; s; s = item(s)->next_in_cell(cx, cy)) {
                const SpatialItem* it = item(s);
                // Sharing a cell does not mean overlapping, so the real coordinates decide. An
                // entry over columns 2 to 4 is met three times by a query over columns 1 to 5, but
                // the test below accepts it in column 2 alone.
                if (!ranges_meet(it->y0, it->y1, y0, y1) || !ranges_meet(it->x0, it->x1, x0, x1)) continue;
                // Reported only in the first cell its block shares with the query's.
                if (cy != (q.cy0 > it->block.cy0 ? q.cy0 : it->block.cy0) ||
                    cx != (q.cx0 > it->block.cx0 ? q.cx0 : it->block.cx0))
                    continue;
                list->append(&it->key);
                found++;
            }
    return found;
}

i32 compare_distances(const void* a, const void* b) {
    i32 x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    // Comparing instead of subtracting keeps the sign right for values far apart, where a
    // difference could overflow.
    return (x > y) - (x < y);
}

i32 SpatialIndex::query_nearest(SpatialKey* out, i32 x, i32 y, i32 max_count, i32 max_distance) {
    if (!cells || max_count <= 0) return 0;
    // A distance of 0 stands for a limit of width plus height.
    if (max_distance == 0) max_distance = width + height;
    i32* distances = static_cast<i32*>(MEM_ALLOC(4 * max_count));
    i32 held = 0;
    const i32 px = cell_of(x, width, columns - 1), py = cell_of(y, height, rows - 1);
    for (i32 n = 1; n <= kNearestSteps; n++) {
        i32 dx, dy;
        misc.spiral_step_calc(n - 1, dx, dy);
        // Once the result is full, its last and greatest distance becomes the limit. It is worked
        // out once per cell, so line-ups within a cell are checked again further down.
        const i32 limit = held == max_count && distances[held - 1] < max_distance ? distances[held - 1] : max_distance;
        const i64 size = cell_size;
        // A cell dx columns away has |dx| - 1 whole cells in between: at dx 2 and cell size 10 it
        // lies at least 10 away. Past the limit the search ends.
        if ((dx > 1 || dx < -1) && (std::abs(dx) - 1) * size > limit) break;
        if ((dy > 1 || dy < -1) && (std::abs(dy) - 1) * size > limit) break;
        const i32 cx = px + dx, cy = py + dy;
        if (cx < 0 || cy < 0 || cx >= columns || cy >= rows) continue;
        for (i32 s = cell(cx, cy)->head; s; s = item(s)->next_in_cell(cx, cy)) {
            const SpatialItem* it = item(s);
            // Handles an entry just in the cell of its block nearest to the point's cell, which
            // prevents duplicates: with the point in column 5 and a block over columns 2 to 4,
            // that is column 4.
            if (clamp(px, it->block.cx0, it->block.cx1) != cx || clamp(py, it->block.cy0, it->block.cy1) != cy)
                continue;
            const i32 d = misc.rect_distance(x, y, x, y, it->x0, it->y0, it->x1, it->y1);
            if (d > limit) continue;
            if (held == 0) {
                distances[0] = d;
                out[0] = it->key;
                held = 1;
                continue;
            }
            if (held == max_count && d >= distances[held - 1]) continue;
            // Drops the farthest key so that the insertion stays within max_count. On a tie with
            // it, the newcomer has already been turned away.
            if (held == max_count) held--;
            i32 at = 0;
            misc.bsearch(&d, distances, held, 4, compare_distances, &at);
            misc.array_insert(distances, held, 4, at, &d);
            // Uses the same position as the distance, which keeps the two arrays in step.
            misc.array_insert(out, held, i32(sizeof(SpatialKey)), at, &it->key);
            held++;
        }
    }
    MEM_DEL(distances);
    return held;
}
