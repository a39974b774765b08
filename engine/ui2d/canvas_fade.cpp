// Bitmaps and boxes that fade, slide or stretch over a duration measured on
// the millisecond clock from a start time the caller keeps.
#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"

namespace {

// The elapsed share of the duration; false once it has run out (always for
// a duration of 0).
bool progress(u32 start, u32 duration, float* t) {
    const u32 elapsed = misc.get_time_ms() - start;
    if (elapsed >= duration) return false;
    *t = float(elapsed) / float(duration);
    return true;
}

u32 with_alpha(u32 colour, i32 alpha) { return (colour & 0x00FFFFFFu) | (u32(alpha & 0xFF) << 24); }

}  // namespace

bool Canvas2D::put_box_fade_in(u32 start, u32 duration, i16 x, i16 y, const char* name, BmpRes* set, u32 colour,
                               i32 mode_a, i32 mode_b, i32 mode_c, i32 src_x1, i32 src_y1, i32 src_x2, i32 src_y2,
                               i32 rotation, i16 right, i16 bottom, i32 box, float angle) {
    float t;
    const i32 alpha = progress(start, duration, &t) ? i32(t * 255.0f) : 255;
    const u32 c = with_alpha(colour, alpha);
    if (box) return put_box(x, y, right, bottom, name, set, c, mode_a, mode_b, mode_c, angle) != 0;
    return put_bitmap(x, y, name, set, c, mode_a, mode_b, mode_c, src_x1, src_y1, src_x2, src_y2, rotation, right,
                      bottom, angle);
}

void Canvas2D::put_box_fade_out(u32 start, u32 duration, i16 x, i16 y, const char* name, BmpRes* set, u32 colour,
                                i32 mode_a, i32 mode_b, i32 mode_c, i32 src_x1, i32 src_y1, i32 src_x2, i32 src_y2,
                                i32 rotation, i16 right, i16 bottom, i32 box, float angle) {
    float t;
    const i32 alpha = progress(start, duration, &t) ? i32(255.0f - t * 255.0f) : 0;
    const u32 c = with_alpha(colour, alpha);
    if (box)
        put_box(x, y, right, bottom, name, set, c, mode_a, mode_b, mode_c, angle);
    else
        put_bitmap(x, y, name, set, c, mode_a, mode_b, mode_c, src_x1, src_y1, src_x2, src_y2, rotation, right, bottom,
                   angle);
}

bool Canvas2D::put_bitmap_slide(u32 start, u32 duration, i16 from_x, i16 from_y, i16 to_x, i16 to_y, const char* name,
                                BmpRes* set, u32 colour, i32 mode_a, i32 mode_b, i32 mode_c, i32 src_x1, i32 src_y1,
                                i32 src_x2, i32 src_y2, i32 rotation, i16 right, i16 bottom, float angle) {
    float t;
    i16 x = to_x, y = to_y;
    if (progress(start, duration, &t)) {
        x = i16(i32(float(from_x) + float(to_x - from_x) * t));
        y = i16(i32(float(from_y) + float(to_y - from_y) * t));
    }
    return put_bitmap(x, y, name, set, colour, mode_a, mode_b, mode_c, src_x1, src_y1, src_x2, src_y2, rotation, right,
                      bottom, angle);
}

bool Canvas2D::put_bitmap_stretch(u32 start, u32 duration, i16 right_from, i16 right_to, i16 x, i16 y, const char* name,
                                  BmpRes* set, u32 colour, i32 mode_a, i32 mode_b, i32 mode_c, i32 src_x1, i32 src_y1,
                                  i32 src_x2, i32 src_y2, i32 rotation, i32, i32, float angle) {
    float t;
    i16 right = right_to;
    if (progress(start, duration, &t)) right = i16(i32(float(right_from) + float(right_to - right_from) * t));
    return put_bitmap(x, y, name, set, colour, mode_a, mode_b, mode_c, src_x1, src_y1, src_x2, src_y2, rotation, right,
                      -1, angle);
}
