// Clears kept aside until something reads the surface's pixels (see
// PendingFills in front.h).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "front.h"

namespace plat {

namespace {

bool inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool overlaps(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Compares the four edges. PendingFills::add uses it to spot a masked fill that repeats the newest
// entry's rectangle.
bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// Queues a fill that turns a pixel p into (p & keep) | set, byte by byte. The area is clipped to
// the surface first. An empty result is dropped, as is a surface without a plain per-pixel size,
// such as a block-compressed one.
void PendingFills::add(SurfaceImpl& surface, const RECT& area, const BYTE* set, const BYTE* keep) {
    const UINT bpp = surface.bytes_per_pixel;
    if (bpp == 0 || bpp > MAX_PIXEL_BYTES) return;
    const RECT rect = {std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
                       std::min<LONG>(area.right, static_cast<LONG>(surface.width)),
                       std::min<LONG>(area.bottom, static_cast<LONG>(surface.height))};
    if (rect.left >= rect.right || rect.top >= rect.bottom) return;
    Fill fill{rect, {}, {}, false};
    std::memcpy(fill.set, set, bpp);
    std::memcpy(fill.keep, keep, bpp);
    // One nonzero keep byte makes the fill depend on the pixels below it, so it can neither retire
    // older fills nor answer uniform_over.
    for (UINT b = 0; b < bpp; ++b) fill.keeps |= keep[b] != 0;

    if (!fill.keeps) {
        // What this fill overwrites completely no longer matters.
        fills.erase(std::remove_if(fills.begin(), fills.end(), [&](const Fill& f) { return inside(f.rect, rect); }),
                    fills.end());
    } else if (!fills.empty() && same(fills.back().rect, rect)) {
        // Two masked fills of one rectangle are one: ((p & k1) | s1) & k2 | s2.
        Fill& last = fills.back();
        // Per byte, with k1=F0, s1=05 and then k2=0F, s2=30, the merged set is (05 & 0F) | 30 = 35
        // and the merged keep is 00. A pixel AB goes to A5 and then 35 either way.
        for (UINT b = 0; b < bpp; ++b) {
            last.set[b] = BYTE((last.set[b] & fill.keep[b]) | fill.set[b]);
            last.keep[b] = BYTE(last.keep[b] & fill.keep[b]);
        }
        // Recomputed because two partial masks can together cover the whole pixel, which turns the
        // merged entry into a full overwrite.
        last.keeps = false;
        for (UINT b = 0; b < bpp; ++b) last.keeps |= last.keep[b] != 0;
        return;
    }
    // A full list is written into the surface and emptied, so the new fill still lands after the
    // older ones.
    if (fills.size() >= MAX_FILLS) settle(surface);
    fills.push_back(fill);
}

// Tells whether the pending fills alone give the whole rectangle one pixel value, and copies it to
// pixel if so. False means undecided: the surface bytes or a mix of fills may count.
bool PendingFills::uniform_over(const RECT& rect, UINT bpp, BYTE* pixel) const {
    // The newest fill that touches the rectangle must replace all of it,
    // whatever was there before.
    for (auto f = fills.rbegin(); f != fills.rend(); ++f) {
        if (!overlaps(f->rect, rect)) continue;
        if (f->keeps || !inside(rect, f->rect)) return false;
        std::memcpy(pixel, f->set, bpp);
        return true;
    }
    return false;
}

// Applies the queue to the surface's bytes from oldest to newest, since a later fill must win
// where two overlap. The rectangles were clipped and found non-empty in add, so the first row
// exists.
void PendingFills::settle(SurfaceImpl& surface) {
    const UINT bpp = surface.bytes_per_pixel;
    for (const Fill& f : fills) {
        const std::size_t row_bytes = static_cast<std::size_t>(f.rect.right - f.rect.left) * bpp;
        BYTE* first = surface.pixel(static_cast<UINT>(f.rect.left), static_cast<UINT>(f.rect.top));
        if (!f.keeps) {
            // One row built pixel by pixel, the others copied from it.
            for (std::size_t at = 0; at < row_bytes; at += bpp) std::memcpy(first + at, f.set, bpp);
            for (LONG y = f.rect.top + 1; y < f.rect.bottom; ++y)
                std::memcpy(surface.pixel(static_cast<UINT>(f.rect.left), static_cast<UINT>(y)), first, row_bytes);
            continue;
        }
        for (LONG y = f.rect.top; y < f.rect.bottom; ++y) {
            BYTE* row = surface.pixel(static_cast<UINT>(f.rect.left), static_cast<UINT>(y));
            // Four-byte pixels are masked as one word. Mask, value and pixel are loaded with the
            // same byte order, so the result equals the bytewise loop below.
            if (bpp == 4) {
                std::uint32_t keep32, set32;
                std::memcpy(&keep32, f.keep, 4);
                std::memcpy(&set32, f.set, 4);
                for (std::size_t at = 0; at < row_bytes; at += 4) {
                    std::uint32_t v;
                    std::memcpy(&v, row + at, 4);
                    v = (v & keep32) | set32;
                    std::memcpy(row + at, &v, 4);
                }
                continue;
            }
            for (std::size_t at = 0; at < row_bytes; at += bpp)
                for (UINT b = 0; b < bpp; ++b) row[at + b] = BYTE((row[at + b] & f.keep[b]) | f.set[b]);
        }
    }
    // Emptying the list keeps a later settle from laying these fills over newer pixels.
    fills.clear();
}

}  // namespace plat
