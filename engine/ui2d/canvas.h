#pragma once
// The 2D canvas. So far: the scaling of rectangles and points from the
// 640 x 480 virtual screen to the current display mode. Rectangles are
// inclusive (left, top, right, bottom); every operation answers true and
// writes its results through the output arguments.
#include "engine/base/types.h"

struct ScreenRect {
    i16 left;
    i16 top;
    i16 right;
    i16 bottom;
};

struct ScreenPoint {
    i16 x;
    i16 y;
};

class Canvas2D {
public:
    static constexpr i32 kVirtualWidth = 640;
    static constexpr i32 kVirtualHeight = 480;

    // Factors 1 and the rectangle unchanged while the current mode is 0.
    static bool scale_rect(const ScreenRect& in, float* sx, float* sy, ScreenRect* out);
    static bool scale_rect_factors(const ScreenRect& in, float sx, float sy, ScreenRect* out);
    // A rectangle of the unscaled size centred on the scaled one.
    static bool scale_rect_keep_size(const ScreenRect& in, float* sx, float* sy, ScreenRect* out);
    // From the screen size of layout 0 (640 x 480), 1 (800 x 600) or any
    // other (1024 x 768) to the current one, whether or not scaling is on.
    static bool scale_rect_from_layout(const ScreenRect& in, i32 layout, ScreenRect* out);
    // Points on the edges of their bounding box move with the scaled box.
    static bool scale_triangle(const ScreenPoint in[3], float* sx, float* sy, ScreenPoint out[3]);
};
