// Bitmaps and boxes that fade, slide or stretch over a duration measured on
// the millisecond clock from a start time the caller keeps.
#include "engine/base/misc.h"
#include "engine/ui2d/canvas.h"

namespace {

// The elapsed share of the duration; false once it has run out (always for
// a duration of 0).
bool progress(u32 start, u32 duration, float* t) {
    // Unsigned subtraction keeps the elapsed time right when the clock wraps past zero. A start
    // still in the future gives a huge value and so counts as run out.
    const u32 elapsed = misc.get_time_ms() - start;
    // Leaving here also keeps a duration of 0 from reaching the division; t stays unset, so
    // callers read it only after true.
    if (elapsed >= duration) return false;
    *t = float(elapsed) / float(duration);
    return true;
}

u32 with_alpha(u32 colour, i32 alpha) { return (colour & 0x00FFFFFFu) | (u32(alpha & 0xFF) << 24); }

}  // namespace

// Alpha rises from 0 and stays at 255 once the time is up, replacing the alpha in image.colour:
// 250 ms into 1000 gives 63. With box set, image.right and image.bottom are the box's far corner,
// and true means at least one piece was drawn.
bool Canvas2D::put_box_fade_in(u32 start, u32 duration, i16 x, i16 y, const char* name, BmpRes* set,
                               const ImageOptions& image, i32 box) {
    float t;
    ImageOptions faded = image;
    faded.colour = with_alpha(image.colour, progress(start, duration, &t) ? i32(t * 255.0f) : 255);
    if (box) return put_box(x, y, image.right, image.bottom, name, set, faded.colour, image.modes, image.angle) != 0;
    return put_bitmap(x, y, name, set, faded);
}

// Runs the other way, 191 after 250 ms of 1000. After the end it still draws, with alpha 0, until
// the caller stops calling.
void Canvas2D::put_box_fade_out(u32 start, u32 duration, i16 x, i16 y, const char* name, BmpRes* set,
                                const ImageOptions& image, i32 box) {
    float t;
    ImageOptions faded = image;
    faded.colour = with_alpha(image.colour, progress(start, duration, &t) ? i32(255.0f - t * 255.0f) : 0);
    if (box)
        put_box(x, y, image.right, image.bottom, name, set, faded.colour, image.modes, image.angle);
    else
        put_bitmap(x, y, name, set, faded);
}

bool Canvas2D::put_bitmap_slide(u32 start, u32 duration, i16 from_x, i16 from_y, i16 to_x, i16 to_y, const char* name,
                                BmpRes* set, const ImageOptions& image) {
    float t;
    i16 x = to_x, y = to_y;
    if (progress(start, duration, &t)) {
        // The cast drops the fraction: from 10 to 110 at a quarter of the time gives 35.
        x = i16(i32(float(from_x) + float(to_x - from_x) * t));
        y = i16(i32(float(from_y) + float(to_y - from_y) * t));
    }
    return put_bitmap(x, y, name, set, image);
}

bool Canvas2D::put_bitmap_stretch(u32 start, u32 duration, i16 right_from, i16 right_to, i16 x, i16 y, const char* name,
                                  BmpRes* set, const ImageOptions& image) {
    float t;
    ImageOptions stretched = image;
    stretched.right = right_to;
    if (progress(start, duration, &t)) stretched.right = i16(i32(float(right_from) + float(right_to - right_from) * t));
    // With -1 the height comes from the bitmap, so only the right edge moves.
    stretched.bottom = -1;
    return put_bitmap(x, y, name, set, stretched);
}
