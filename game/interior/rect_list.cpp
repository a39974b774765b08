// Rectangle lists: the set operations keep the list free of overlaps by
// cutting every rectangle that meets a subtracted one into the pieces that
// lie outside it; optimize merges runs of neighbours back together.
#include "game/interior/rect_list.h"

#include <algorithm>
#include <cstring>

#include "engine/base/file.h"
#include "engine/base/mem.h"

namespace {

// Storage shrinks once this many rectangles lie unused.
constexpr i32 kShrinkSlack = 2 * RectList::kGrowStep;

bool in_range(i32 v, i32 lo, i32 hi) { return lo <= v && v <= hi; }

}  // namespace

RectList::RectList(const Rect& rect) {
    reserve(kGrowStep);
    rects[0] = rect;
    count = 1;
}

RectList::RectList(const RectList& other) {
    if (other.count <= 0) return;
    reserve(other.capacity);
    std::memcpy(rects, other.rects, sizeof(Rect) * size_t(other.count));
    count = other.count;
}

void RectList::assign(const RectList& source) {
    if (&source == this) return;
    if (source.count <= 0) {
        clear();
        return;
    }
    if (capacity < source.capacity) reserve(source.capacity);
    std::memcpy(rects, source.rects, sizeof(Rect) * size_t(source.count));
    count = source.count;
}

void RectList::clear() {
    if (rects) MEM_DEL(rects);
    rects = nullptr;
    count = capacity = 0;
}

void RectList::reserve(i32 new_capacity) {
    rects = static_cast<Rect*>(rects ? MEM_RESIZE(rects, i32(sizeof(Rect)) * new_capacity)
                                     : MEM_ALLOC(i32(sizeof(Rect)) * new_capacity));
    capacity = new_capacity;
}

i32 RectList::total_area() const {
    i32 sum = 0;
    for (i32 i = 0; i < count; ++i) sum += rects[i].area();
    return sum;
}

void RectList::push(i32 x1, i32 y1, i32 x2, i32 y2) {
    if (x2 < x1 || y2 < y1) return;
    if (count == capacity) reserve(capacity + kGrowStep);
    rects[count++] = Rect{i16(x1), i16(y1), i16(x2), i16(y2)};
}

void RectList::remove(i32 i) {
    if (count == 1) {
        clear();
        return;
    }
    if (i < count) rects[i - 1] = rects[count - 1];
    --count;
    if (capacity - count >= kShrinkSlack) reserve(count);
}

void RectList::add(const Rect& rect) {
    subtract(rect);
    push(rect.x1, rect.y1, rect.x2, rect.y2);
}

void RectList::subtract(const Rect& cut) {
    const i32 X1 = cut.x1, Y1 = cut.y1, X2 = cut.x2, Y2 = cut.y2;
    // Pieces go behind the positions still to visit, and a removal moves the
    // last rectangle (a piece or one already visited) into the freed place,
    // so no piece is visited again.
    for (i32 i = count; i >= 1; --i) {
        const Rect r = rects[i - 1];
        const i32 x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
        if (!(X2 >= x1 && x2 >= X1 && Y2 >= y1 && y2 >= Y1)) continue;
        const i32 bits = (in_range(x1, X1, X2) ? 1 : 0) | (in_range(x2, X1, X2) ? 2 : 0) |
                         (in_range(y1, Y1, Y2) ? 4 : 0) | (in_range(y2, Y1, Y2) ? 8 : 0);
        switch (bits) {
        case 0:
            push(x1, y1, X1 - 1, y2);
            push(X2 + 1, y1, x2, y2);
            push(X1, y1, X2, Y1 - 1);
            push(X1, Y2 + 1, X2, y2);
            break;
        case 1:
            push(X2 + 1, y1, x2, y2);
            push(x1, y1, X2, Y1 - 1);
            push(x1, Y2 + 1, X2, y2);
            break;
        case 2:
            push(x1, y1, X1 - 1, y2);
            push(X1, y1, x2, Y1 - 1);
            push(X1, Y2 + 1, x2, y2);
            break;
        case 3:
            push(x1, y1, x2, Y1 - 1);
            push(x1, Y2 + 1, x2, y2);
            break;
        case 4:
            push(x1, Y2 + 1, x2, y2);
            push(x1, y1, X1 - 1, Y2);
            push(X2 + 1, y1, x2, Y2);
            break;
        case 5:
            push(x1, Y2 + 1, x2, y2);
            push(X2 + 1, y1, x2, Y2);
            break;
        case 6:
            push(x1, Y2 + 1, x2, y2);
            push(x1, y1, X1 - 1, Y2);
            break;
        case 7: push(x1, Y2 + 1, x2, y2); break;
        case 8:
            push(x1, y1, x2, Y1 - 1);
            push(x1, Y1, X1 - 1, y2);
            push(X2 + 1, Y1, x2, y2);
            break;
        case 9:
            push(x1, y1, x2, Y1 - 1);
            push(X2 + 1, Y1, x2, y2);
            break;
        case 10:
            push(x1, y1, x2, Y1 - 1);
            push(x1, Y1, X1 - 1, y2);
            break;
        case 11: push(x1, y1, x2, Y1 - 1); break;
        case 12:
            push(x1, y1, X1 - 1, y2);
            push(X2 + 1, y1, x2, y2);
            break;
        case 13: push(X2 + 1, y1, x2, y2); break;
        case 14: push(x1, y1, X1 - 1, y2); break;
        default: break;
        }
        remove(i);
        // The cut lay strictly inside r: no other rectangle can meet it.
        if (bits == 0) return;
    }
}

void RectList::add_list(const RectList& other) {
    for (i32 i = other.count; i >= 1; --i) add(other.get(i));
}

void RectList::subtract_list(const RectList& other) {
    for (i32 i = other.count; i >= 1; --i) subtract(other.get(i));
}

RectList RectList::union_of(const RectList& a, const RectList& b) {
    RectList out(a);
    out.add_list(b);
    return out;
}

RectList RectList::difference_of(const RectList& a, const RectList& b) {
    RectList out(a);
    out.subtract_list(b);
    return out;
}

bool RectList::covers(const Rect& rect) const {
    RectList joined(*this);
    joined.add(rect);
    return joined.total_area() == total_area();
}

bool RectList::inside(const Rect& rect) const {
    for (i32 i = 0; i < count; ++i)
        if (!Rect::inside(rects[i], rect)) return false;
    return true;
}

bool RectList::same_cells(const RectList& other) const {
    RectList a(*this), b(other);
    a.split_to_cells();
    b.split_to_cells();
    return a.count == b.count && (a.count == 0 || std::memcmp(a.rects, b.rects, sizeof(Rect) * size_t(a.count)) == 0);
}

void RectList::split_to_cells() {
    const i32 area = total_area(), n = count;
    if (area == n || area <= 1) return;
    if (capacity < area + n) reserve(area + n + kGrowStep);
    i32 at = n;
    for (i32 i = n - 1; i >= 0; --i) {
        const Rect r = rects[i];
        for (i32 x = r.x1; x <= r.x2; ++x)
            for (i32 y = r.y1; y <= r.y2; ++y) rects[at++] = Rect{i16(x), i16(y), i16(x), i16(y)};
    }
    // The last n cells generated take the old rectangles' places.
    std::memcpy(rects, rects + area, sizeof(Rect) * size_t(n));
    count = area;
}

void RectList::merge(bool rows) {
    if (count <= 1) return;
    Rect* merged = static_cast<Rect*>(MEM_ALLOC(i32(sizeof(Rect)) * capacity));
    for (;;) {
        if (rows)
            std::sort(rects, rects + count,
                      [](const Rect& a, const Rect& b) { return a.y1 != b.y1 ? a.y1 < b.y1 : a.x1 < b.x1; });
        else
            std::sort(rects, rects + count,
                      [](const Rect& a, const Rect& b) { return a.x1 != b.x1 ? a.x1 < b.x1 : a.y1 < b.y1; });
        i32 out = 0;
        bool joined = false;
        for (i32 i = 0; i < count;) {
            Rect run = rects[i];
            i32 j = i + 1;
            for (; j < count; ++j) {
                const Rect& next = rects[j];
                const bool continues = rows ? next.y1 == run.y1 && next.y2 == run.y2 && next.x1 == run.x2 + 1
                                            : next.x1 == run.x1 && next.x2 == run.x2 && next.y1 == run.y2 + 1;
                if (!continues) break;
                run.x2 = next.x2;
                run.y2 = next.y2;
            }
            joined |= j - i >= 2;
            merged[out++] = run;
            i = j;
        }
        rows = !rows;
        if (!joined) break;
        std::memcpy(rects, merged, sizeof(Rect) * size_t(out));
        count = out;
    }
    MEM_DEL(merged);
}

void RectList::optimize() {
    if (count <= 1) return;
    RectList by_columns(*this);
    merge(true);
    by_columns.merge(false);
    if (by_columns.count < count) assign(by_columns);
}

bool RectList::write(File& file) const {
    if (!file.write(&count, i32(sizeof(count)))) return false;
    return count <= 0 || file.write(rects, i32(sizeof(Rect)) * count);
}

bool RectList::read(File& file) {
    clear();
    i32 n = 0;
    if (!file.read_whole(&n, i32(sizeof(n)))) return false;
    if (n <= 0) return true;
    // A count beyond the bytes left is a damaged file, not a reason to
    // allocate gigabytes.
    const u32 left = file.size() - file.tell();
    if (u32(n) > left / sizeof(Rect)) return false;
    reserve(n + kGrowStep);
    if (!file.read_whole(rects, i32(sizeof(Rect)) * n)) {
        clear();
        return false;
    }
    count = n;
    return true;
}
