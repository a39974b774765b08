// The rectangle lists of place areas: subtraction splits each overlapped
// rectangle into the pieces that lie outside the cut, pushed behind the
// positions still to be visited, so one pass leaves the list free of
// overlaps.
#include "game/interior/rect_list.h"

#include <cstring>

#include "engine/base/file.h"
#include "engine/base/mem.h"

namespace {

// Far above any grid: a larger count in a file is damage, not a list.
constexpr i32 kMaxStoredRects = 1 << 20;

}  // namespace

void RectList::reserve(i32 n) {
    if (n == capacity) return;
    if (n <= 0) {
        clear();
        return;
    }
    Rect* grown = static_cast<Rect*>(MEM_ALLOC(n * i32(sizeof(Rect))));
    if (count) std::memcpy(grown, rects, size_t(count) * sizeof(Rect));
    if (rects) MEM_DEL(rects);
    rects = grown;
    capacity = n;
}

void RectList::assign(const RectList& source) {
    if (!source.count) {
        clear();
        return;
    }
    if (capacity < source.capacity) reserve(source.capacity);
    count = source.count;
    std::memcpy(rects, source.rects, size_t(count) * sizeof(Rect));
}

void RectList::clear() {
    if (rects) MEM_DEL(rects);
    rects = nullptr;
    count = capacity = 0;
}

void RectList::push(i32 x1, i32 y1, i32 x2, i32 y2) {
    if (x2 < x1 || y2 < y1) return;
    if (count == capacity) reserve(capacity + kGrowStep);
    rects[count++] = Rect{i16(x1), i16(y1), i16(x2), i16(y2)};
}

void RectList::remove(i32 i) {
    if (i < 1 || i > count) return;
    if (count == 1) {
        clear();
        return;
    }
    if (i < count) rects[i - 1] = rects[count - 1];
    --count;
    if (capacity - count >= kShrinkSlack) reserve(count);
}

i32 RectList::total_area() const {
    i32 area = 0;
    for (i32 i = 0; i < count; ++i) area += rects[i].area();
    return area;
}

void RectList::add(const Rect& rect) {
    subtract(rect);
    push(rect.x1, rect.y1, rect.x2, rect.y2);
}

void RectList::subtract(const Rect& cut) {
    const i32 X1 = cut.x1, Y1 = cut.y1, X2 = cut.x2, Y2 = cut.y2;
    for (i32 i = count; i >= 1; --i) {
        const Rect r = rects[i - 1];
        const i32 x1 = r.x1, y1 = r.y1, x2 = r.x2, y2 = r.y2;
        if (X2 < x1 || x2 < X1 || Y2 < y1 || y2 < Y1) continue;
        // Which edges of r lie inside the cut: 1 left, 2 right, 4 top, 8 bottom.
        const i32 bits = (X1 <= x1 && x1 <= X2 ? 1 : 0) | (X1 <= x2 && x2 <= X2 ? 2 : 0) |
                         (Y1 <= y1 && y1 <= Y2 ? 4 : 0) | (Y1 <= y2 && y2 <= Y2 ? 8 : 0);
        switch (bits) {
        case 0:  // the cut lies strictly inside r, so no other rectangle meets it
            push(x1, y1, X1 - 1, y2), push(X2 + 1, y1, x2, y2), push(X1, y1, X2, Y1 - 1), push(X1, Y2 + 1, X2, y2);
            remove(i);
            return;
        case 1: push(X2 + 1, y1, x2, y2), push(x1, y1, X2, Y1 - 1), push(x1, Y2 + 1, X2, y2); break;
        case 2: push(x1, y1, X1 - 1, y2), push(X1, y1, x2, Y1 - 1), push(X1, Y2 + 1, x2, y2); break;
        case 3: push(x1, y1, x2, Y1 - 1), push(x1, Y2 + 1, x2, y2); break;
        case 4: push(x1, Y2 + 1, x2, y2), push(x1, y1, X1 - 1, Y2), push(X2 + 1, y1, x2, Y2); break;
        case 5: push(x1, Y2 + 1, x2, y2), push(X2 + 1, y1, x2, Y2); break;
        case 6: push(x1, Y2 + 1, x2, y2), push(x1, y1, X1 - 1, Y2); break;
        case 7: push(x1, Y2 + 1, x2, y2); break;
        case 8: push(x1, y1, x2, Y1 - 1), push(x1, Y1, X1 - 1, y2), push(X2 + 1, Y1, x2, y2); break;
        case 9: push(x1, y1, x2, Y1 - 1), push(X2 + 1, Y1, x2, y2); break;
        case 10: push(x1, y1, x2, Y1 - 1), push(x1, Y1, X1 - 1, y2); break;
        case 11: push(x1, y1, x2, Y1 - 1); break;
        case 12: push(x1, y1, X1 - 1, y2), push(X2 + 1, y1, x2, y2); break;
        case 13: push(X2 + 1, y1, x2, y2); break;
        case 14: push(x1, y1, X1 - 1, y2); break;
        default: break;  // r lies wholly inside the cut
        }
        remove(i);
    }
}

bool RectList::covers(const Rect& rect) const {
    RectList joined;
    joined.assign(*this);
    joined.add(rect);
    return joined.total_area() == total_area();
}

bool RectList::write(File& file) const {
    return file.write(&count, 4) && (!count || file.write(rects, count * i32(sizeof(Rect))));
}

bool RectList::read(File& file) {
    clear();
    i32 n = 0;
    if (!file.read_whole(&n, 4) || n < 0 || n > kMaxStoredRects) return false;
    if (!n) return true;
    reserve(n);
    if (!file.read_whole(rects, n * i32(sizeof(Rect)))) {
        clear();
        return false;
    }
    count = n;
    return true;
}
