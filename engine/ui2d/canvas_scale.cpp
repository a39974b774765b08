/*
 * Converts rectangles and triangles to the pixels of the current screen, either from the virtual
 * canvas or from one of three fixed layouts. The rectangle arithmetic sits in scale_rect_factors;
 * scale_rect picks the factors for it, and the size-keeping and triangle versions build on
 * scale_rect. The display mode is read afresh on every call and nothing is kept between calls. In
 * mode 0 virtual coordinates pass through unchanged with factors of 1.
 */
#include "engine/base/misc.h"
#include "engine/device/display_mode.h"
#include "engine/ui2d/canvas.h"

namespace {

bool scaling_on() { return current_display_mode.mode != 0; }

float factor_x() { return float(current_display_mode.width) / float(Canvas2D::kVirtualWidth); }
float factor_y() { return float(current_display_mode.height) / float(Canvas2D::kVirtualHeight); }

}  // namespace

bool Canvas2D::scale_rect_factors(const ScreenRect& in, float sx, float sy, ScreenRect* out) {
    // The scaled width depends on the width only, so equal widgets stay
    // equal wherever they sit.
    double fx = sx, fy = sy;
    // Edges are inclusive, hence the + 1 here and the - 1 when right and bottom are written. With
    // a factor of 1.6, 10..19 is 10 wide and becomes 16..31, 16 wide.
    double w = double(in.right) - in.left + 1;
    double h = double(in.bottom) - in.top + 1;
    i32 x1 = misc.round(fx * (in.left + w / 2) - fx * w / 2);
    i32 y1 = misc.round(fy * (in.top + h / 2) - fy * h / 2);
    // All of in has been read by now, so out may be the same rectangle.
    out->left = i16(x1);
    out->top = i16(y1);
    out->right = i16(x1 + misc.round(fx * w) - 1);
    out->bottom = i16(y1 + misc.round(fy * h) - 1);
    return true;
}

bool Canvas2D::scale_rect(const ScreenRect& in, float* sx, float* sy, ScreenRect* out) {
    if (!scaling_on()) {
        *sx = 1.0f;
        *sy = 1.0f;
        *out = in;
        return true;
    }
    *sx = factor_x();
    *sy = factor_y();
    return scale_rect_factors(in, *sx, *sy, out);
}

bool Canvas2D::scale_rect_keep_size(const ScreenRect& in, float* sx, float* sy, ScreenRect* out) {
    if (!scaling_on()) return scale_rect(in, sx, sy, out);
    ScreenRect scaled;
    scale_rect(in, sx, sy, &scaled);
    // One less than the pixel width, as are the scaled differences below, so the two compare
    // directly and x1 + w is the inclusive right edge.
    i32 w = i32(in.right) - in.left;
    i32 h = i32(in.bottom) - in.top;
    i32 x1 = scaled.left + ((i32(scaled.right) - scaled.left) - w) / 2;
    i32 y1 = scaled.top + ((i32(scaled.bottom) - scaled.top) - h) / 2;
    out->left = i16(x1);
    out->top = i16(y1);
    out->right = i16(x1 + w);
    out->bottom = i16(y1 + h);
    return true;
}

// The layout is compared with the mode number, and only a match copies the rectangle. Mode 0 gets
// no exception here: a rectangle from layout 1 is still scaled to the screen.
bool Canvas2D::scale_rect_from_layout(const ScreenRect& in, i32 layout, ScreenRect* out) {
    if (layout == current_display_mode.mode) {
        *out = in;
        return true;
    }
    // Any layout other than 0 or 1 counts as 1024 by 768.
    i32 layout_w = layout == 0 ? 640 : layout == 1 ? 800 : 1024;
    i32 layout_h = layout == 0 ? 480 : layout == 1 ? 600 : 768;
    return scale_rect_factors(in, float(current_display_mode.width) / float(layout_w),
                              float(current_display_mode.height) / float(layout_h), out);
}

bool Canvas2D::scale_triangle(const ScreenPoint in[3], float* sx, float* sy, ScreenPoint out[3]) {
    if (!scaling_on()) {
        *sx = 1.0f;
        *sy = 1.0f;
        for (i32 i = 0; i < 3; ++i) out[i] = in[i];
        return true;
    }
    // The box around the three points is scaled as a rectangle, so points on its edges land
    // exactly on the scaled edges.
    ScreenRect box{in[0].x, in[0].y, in[0].x, in[0].y};
    for (i32 i = 1; i < 3; ++i) {
        if (in[i].x < box.left) box.left = in[i].x;
        if (in[i].x > box.right) box.right = in[i].x;
        if (in[i].y < box.top) box.top = in[i].y;
        if (in[i].y > box.bottom) box.bottom = in[i].y;
    }
    ScreenRect s;
    scale_rect(box, sx, sy, &s);
    for (i32 i = 0; i < 3; ++i) {
        // Copied before out is written, so both arrays may be the same.
        const ScreenPoint p = in[i];
        ScreenPoint q = p;
        // A flat box has no extent to interpolate over; its points keep the
        // box edge they lie on.
        if (p.x == box.left || p.x == box.right) {
            q.x = p.x == box.left ? s.left : s.right;
            // The share of the way down the box is kept: y 5 in 0..10, scaled to 0..17, gives 8.5
            // and is cut to 8. Corners come through here too, with a share of 0 or 1.
            float t = box.bottom == box.top ? 0.0f : float(p.y - box.top) / float(box.bottom - box.top);
            q.y = i16(i32(float(s.top) + float(s.bottom - s.top) * t));
        } else if (p.y == box.top || p.y == box.bottom) {
            q.y = p.y == box.top ? s.top : s.bottom;
            float t = box.right == box.left ? 0.0f : float(p.x - box.left) / float(box.right - box.left);
            q.x = i16(i32(float(s.left) + float(s.right - s.left) * t));
        }
        out[i] = q;
    }
    return true;
}
