#pragma once
// Sets of grid cells held as lists of non-overlapping inclusive rectangles:
// the areas of story places that scripts test units against. Adding a
// rectangle first subtracts it from every rectangle of the list, so the
// list never holds a cell twice and its total area is the number of cells
// it covers.
#include "engine/base/types.h"

class File;

// Four inclusive cell coordinates; 8 bytes in this order in files.
struct Rect {
    i16 x1, y1, x2, y2;
    i32 area() const { return (x2 - x1 + 1) * (y2 - y1 + 1); }
};
static_assert(sizeof(Rect) == 8, "a rectangle is stored as four 16-bit numbers");

class RectList {
public:
    static constexpr i32 kGrowStep = 256;
    // Spare room at which a removal gives storage back.
    static constexpr i32 kShrinkSlack = 512;

    RectList() = default;
    ~RectList() { clear(); }
    RectList(const RectList&) = delete;
    RectList& operator=(const RectList&) = delete;

    void assign(const RectList& source);
    // Frees the storage.
    void clear();
    // Appends unless the rectangle is empty (x2 < x1 or y2 < y1).
    void push(i32 x1, i32 y1, i32 x2, i32 y2);
    // 1-based; the last rectangle moves into the freed place.
    void remove(i32 i);
    const Rect& get(i32 i) const { return rects[i - 1]; }
    i32 total_area() const;

    void add(const Rect& rect);
    void subtract(const Rect& rect);
    // Every cell of the rectangle lies in the list.
    bool covers(const Rect& rect) const;

    // A block of the 32-bit count, then one block of the rectangles.
    bool write(File& file) const;
    // False, with the list empty, for a count below 0 or a file that ends early.
    bool read(File& file);

    Rect* rects = nullptr;
    i32 count = 0;
    i32 capacity = 0;

private:
    void reserve(i32 n);
};
