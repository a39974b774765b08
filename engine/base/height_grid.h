#pragma once
// `Plasma`: a grid of 16-bit heights with interpolation. The city map keeps
// its terrain in one and asks it for the height anywhere, planar over the two
// triangles of a cell or smooth (bicubic, with its slopes). The grid has
// (width + 1) x (height + 1) points, row by row. It also carries a fractal
// generator (random midpoint displacement) and a few filters.
//
// `get` and `set` do not check their position; the interpolations clamp the
// cell themselves.
#include "engine/base/types.h"

class Plasma {
public:
    Plasma() { init(); }
    ~Plasma() { free(); }
    Plasma(const Plasma&) = delete;
    Plasma& operator=(const Plasma&) = delete;

    void init();
    void init_copy(const Plasma& other);
    void assign(const Plasma& other);
    void free();
    // Sizes in cells; every point gets `value`.
    void create(i32 width, i32 height, i16 value);

    i16 get(i32 x, i32 y) const { return points[y * (width + 1) + x]; }
    void set(i32 x, i32 y, i16 value) { points[y * (width + 1) + x] = value; }

    // Finite-difference slopes at a grid point.
    float slope_x(i32 x, i32 y) const;
    float slope_y(i32 x, i32 y) const;
    float slope_xy(i32 x, i32 y) const;

    // Mode 0 splits each cell from (1,0) to (0,1), mode 1 from (0,0) to
    // (1,1); any other mode gives 0.
    float height_at(float x, float y, i32 mode) const;
    // Bicubic Hermite interpolation; the slope outputs may be null.
    float height_smooth(float x, float y, float* out_slope_x, float* out_slope_y) const;

    // Fractal heights 1 to 255 on a grid created with 0 (0: not yet set).
    // Mode 0 subdivides depth first, any other mode level by level. The seed
    // starts the engine's generator (`misc`), which supplies the numbers.
    void generate(i32 mode, i32 roughness, i32 seed);
    void generate_keep_corners(i32 mode, i32 roughness, i32 seed);

    // Adds to every point, keeping 1 to 255.
    void offset(i32 delta);
    // counts[i]: points whose highest threshold reached is thresholds[i].
    void histogram(i32 n, const i32* thresholds, i32* counts) const;
    // Stretches (factor >= 0) or mirrors (factor < 0) the inner points whose
    // 3x3 neighbourhood lies wholly within low..high.
    void smooth_range(i32 low, i32 high, float factor);

    i16 width;
    i16 height;
    i16* points;
    i32 roughness;
    i32 scale;
    i32 level;

private:
    bool has_cells() const { return points && width > 0 && height > 0; }
    void cell_of(float x, float y, i32& cx, i32& cy, float& a, float& b) const;
    void set_corners();
    void set_midpoint(i32 x, i32 y, i32 px, i32 py, i32 qx, i32 qy);
    void set_centre(i32 x1, i32 y1, i32 x2, i32 y2);
    void subdivide(i32 x1, i32 y1, i32 x2, i32 y2);
    void subdivide_levels();
    void displace(i32 mode, i32 new_roughness);
};
