#pragma once
// A set of grid cells kept as a list of non-overlapping cell rectangles.
// Places keep their areas in these lists, the area tools add and subtract
// rectangles, the city view draws them and saves store them. Adding a
// rectangle first subtracts it from every rectangle of the list, so the
// list never overlaps itself; `optimize` merges neighbours into fewer,
// larger rectangles. Rectangles are addressed 1-based.
#include "engine/base/types.h"

class File;

// Inclusive cell coordinates; 8 bytes, in this order, also in files.
struct Rect {
    i16 x1, y1, x2, y2;

    i32 area() const { return (x2 - x1 + 1) * (y2 - y1 + 1); }
    static bool overlaps(const Rect& a, const Rect& b) {
        return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
    }
    // a lies inside b.
    static bool inside(const Rect& a, const Rect& b) {
        return b.x1 <= a.x1 && a.x2 <= b.x2 && b.y1 <= a.y1 && a.y2 <= b.y2;
    }
};
static_assert(sizeof(Rect) == 8, "a rectangle is stored as four 16-bit values");

class RectList {
public:
    // Storage grows by this many rectangles, and shrinks when twice as many
    // lie unused.
    static constexpr i32 kGrowStep = 256;

    RectList() = default;
    explicit RectList(const Rect& rect);
    RectList(const RectList& other);
    RectList& operator=(const RectList& other) {
        assign(other);
        return *this;
    }
    ~RectList() { clear(); }

    void assign(const RectList& source);
    void clear();

    i32 size() const { return count; }
    // Rectangle i, 1-based; the index must be valid.
    const Rect& get(i32 i) const { return rects[i - 1]; }
    i32 total_area() const;

    // An empty rectangle (x2 < x1 or y2 < y1) is not pushed.
    void push(i32 x1, i32 y1, i32 x2, i32 y2);
    // The last rectangle takes the place of rectangle i.
    void remove(i32 i);

    void add(const Rect& rect);
    void subtract(const Rect& rect);
    // Each rectangle of the other list, from its last to its first.
    void add_list(const RectList& other);
    void subtract_list(const RectList& other);
    static RectList union_of(const RectList& a, const RectList& b);
    static RectList difference_of(const RectList& a, const RectList& b);
    // Every cell of the rectangle is already in the list.
    bool covers(const Rect& rect) const;
    // Every rectangle of the list lies inside the rectangle.
    bool inside(const Rect& rect) const;
    // The same cells, whatever their rectangles.
    bool same_cells(const RectList& other) const;

    // One single-cell rectangle per cell of the list.
    void split_to_cells();
    // Merges neighbours, trying rows first and columns first and keeping
    // whichever leaves fewer rectangles.
    void optimize();

    // A 32-bit count, then the rectangles.
    bool write(File& file) const;
    bool read(File& file);

private:
    void reserve(i32 new_capacity);
    // One merging run of optimize, starting with rows (true) or columns.
    void merge(bool rows);

    Rect* rects = nullptr;
    i32 count = 0;
    i32 capacity = 0;
};
