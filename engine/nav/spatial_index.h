#pragma once
// A uniform grid over a rectangle of the ground plane that finds keyed
// rectangles by overlap with a query rectangle and by nearness to a point.
// Every entry is threaded into a doubly linked list in each cell it covers,
// so entries are inserted, moved and removed without scanning, and a query
// visits only the cells it touches. An entry covering up to four cells keeps
// its links inline; larger ones get link arrays from the tracked heap.
#include "engine/base/dyn_array.h"
#include "engine/base/types.h"

struct SpatialKey {
    u32 id;
    u8 kind;

    bool equals(const SpatialKey& o) const { return id == o.id && kind == o.kind; }
    bool differs(const SpatialKey& o) const { return !equals(o); }
};

struct SpatialCell {
    i32 head;
    i32 tail;
};

struct SpatialBlock {
    i32 cx0, cy0, cx1, cy1;
    i32 cells() const { return (cx1 - cx0 + 1) * (cy1 - cy0 + 1); }
    bool operator==(const SpatialBlock& o) const = default;
};

struct SpatialItem {
    static constexpr i32 kInlineLinks = 4;

    SpatialKey key;
    i32 slot;
    i32 x0, y0, x1, y1;
    SpatialBlock block;
    i32* next_links;
    i32 inline_next[kInlineLinks];
    i32* prev_links;
    i32 inline_prev[kInlineLinks];
    i32 link_capacity;

    void init(const SpatialKey& key, i32 x0, i32 y0, i32 x1, i32 y1, const SpatialBlock& block);
    void reinit(i32 x0, i32 y0, i32 x1, i32 y1, const SpatialBlock& block);
    void release();
    i32 next_in_cell(i32 cx, i32 cy) const { return next_array()[link(cx, cy)]; }
    i32 prev_in_cell(i32 cx, i32 cy) const { return prev_array()[link(cx, cy)]; }
    void set_next_in_cell(i32 cx, i32 cy, i32 slot) { next_array()[link(cx, cy)] = slot; }
    void set_prev_in_cell(i32 cx, i32 cy, i32 slot) { prev_array()[link(cx, cy)] = slot; }

private:
    i32 link(i32 cx, i32 cy) const { return (cy - block.cy0) * (block.cx1 - block.cx0 + 1) + (cx - block.cx0); }
    i32* next_array() { return next_links ? next_links : inline_next; }
    const i32* next_array() const { return next_links ? next_links : inline_next; }
    i32* prev_array() { return prev_links ? prev_links : inline_prev; }
    const i32* prev_array() const { return prev_links ? prev_links : inline_prev; }
    void size_links(i32 cells);
};

class SpatialIndex {
public:
    static constexpr i32 kGrowStep = 30;

    SpatialIndex();
    ~SpatialIndex();
    SpatialIndex(const SpatialIndex&) = delete;
    SpatialIndex& operator=(const SpatialIndex&) = delete;

    void init(i32 width, i32 height, u32 cell_size);
    void reset();
    // 0 for an empty rectangle (x1 < x0 or y1 < y0).
    i32 insert(const SpatialKey& key, i32 x0, i32 y0, i32 x1, i32 y1);
    void remove(const SpatialKey& key, i32 x0, i32 y0, i32 x1, i32 y1);
    void remove_all(const SpatialKey& key);
    void remove_at(i32 slot);
    void move(const SpatialKey& key, i32 ox0, i32 oy0, i32 ox1, i32 oy1, i32 x0, i32 y0, i32 x1, i32 y1);
    void move_first(const SpatialKey& key, i32 x0, i32 y0, i32 x1, i32 y1);
    void update(i32 slot, i32 x0, i32 y0, i32 x1, i32 y1);
    // A bad or free slot is fatal.
    SpatialItem* operator[](i32 slot);
    // Appends the key of every entry meeting the rectangle, once each.
    i32 query_rect(DynArray* list, i32 x0, i32 y0, i32 x1, i32 y1);
    // Up to `max_count` keys nearest to the point, nearest first.
    i32 query_nearest(SpatialKey* out, i32 x, i32 y, i32 max_count, i32 max_distance);
    i32 cell_range(i32 x0, i32 y0, i32 x1, i32 y1, SpatialBlock* block) const;
    SpatialCell* cell(i32 cx, i32 cy) { return &cells[cy * columns + cx]; }
    i32 is_free(i32 slot) const;
    i32 find_in_cell(const SpatialKey& key, i32 cx, i32 cy);
    i32 check_cell(i32, i32) const { return 1; }

    u32 cell_size;
    i32 width;
    i32 height;
    i32 columns;
    i32 rows;
    SpatialCell* cells;
    DynArrayB items;

private:
    SpatialItem* item(i32 slot) { return static_cast<SpatialItem*>(items.get(slot)); }
    void link_item(i32 slot, const SpatialBlock& block);
    void unlink_item(i32 slot, const SpatialBlock& block);
    void release_all_links();
    i32 cell_of(i32 v, i32 extent, i32 last) const;
};

i32 compare_distances(const void* a, const void* b);
