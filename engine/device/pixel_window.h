#pragma once
// The part of a picture that a windowed or clipped draw touches: an inclusive
// rectangle (x1, y1)-(x2, y2) in the picture's own coordinates, relative to
// the draw position. The blitters, the run-length sprites and the surface's
// image drawers take it as one value, so a call names the destination, the
// position, the picture, the window and its colours, and nothing else.
struct PixelWindow {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
};
