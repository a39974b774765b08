#pragma once
// Probes of a drawn city picture by what its map lays where. Each probe of a
// grid over the screen is taken down to the ground of the city view; where it
// lands on the sample maps' street (x 3584 to 4608, paving) its pixel should
// be grey, on the park west of it (grass) green, and off the map it looks at
// the sky, which is never black. Probes near a lane's edge, on the park's
// rises and gravel patch and inside the skipped screen rectangles are left
// out; decor standing on the ground covers a few of the rest, so the checks
// ask for most probes, not all.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/base/types.h"
#include "game/cityview/city_view.h"

namespace ground_probes {

// The sample maps' layout (data/src/maps/*.txt), world units.
constexpr float kStreetWest = 3584.0f, kStreetEast = 4608.0f, kMapSide = 7168.0f;
// Kept off every lane edge, rise, pond and gravel patch of the maps.
constexpr float kMargin = 200.0f, kBusyWest = 700.0f, kBusyEast = 2800.0f;
constexpr int kStep = 24;

struct Rect {
    int left, top, right, bottom;
    bool holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

inline int red(u32 c) { return int((c >> 16) & 0xFF); }
inline int green(u32 c) { return int((c >> 8) & 0xFF); }
inline int blue(u32 c) { return int(c & 0xFF); }
inline bool is_black(u32 c) { return red(c) < 8 && green(c) < 8 && blue(c) < 8; }
inline bool is_green(u32 c) { return green(c) > red(c) + 16 && green(c) > blue(c) + 16; }
// No channel stands far from the others, and it is not near black.
inline bool is_grey(u32 c) {
    const int hi = std::max({red(c), green(c), blue(c)}), lo = std::min({red(c), green(c), blue(c)});
    return hi >= 40 && hi - lo <= std::max(24, hi * 3 / 10);
}

struct Counts {
    int street = 0, grey_street = 0;
    int grass = 0, green_grass = 0;
    int sky = 0, black_sky = 0;
};

enum class Ground { Skipped, Sky, Street, Grass };

// What the map lays under the screen point (x, y) of the city view.
inline Ground ground_at(int x, int y) {
    float wx = 0, wy = 0;
    const bool ground = city_view.screen_to_ground(x, y, &wx, &wy, 0.0f);
    if (!ground || wx < 0 || wy < 0 || wx > kMapSide || wy > kMapSide) return Ground::Sky;
    if (wy < kMargin || wy > kMapSide - kMargin) return Ground::Skipped;
    if (wx > kStreetWest + kMargin && wx < kStreetEast - kMargin) return Ground::Street;
    if (wx > kMargin && wx < kStreetWest - kMargin && (wx < kBusyWest || wx > kBusyEast)) return Ground::Grass;
    return Ground::Skipped;
}

// Calls f(x, y, ground) for each grid probe outside the skipped rectangles.
template <class F>
void each_probe(int width, int height, const std::vector<Rect>& skipped, F&& f) {
    for (int y = kStep / 2; y < height; y += kStep)
        for (int x = kStep / 2; x < width; x += kStep) {
            if (std::any_of(skipped.begin(), skipped.end(), [&](const Rect& r) { return r.holds(x, y); })) continue;
            const Ground g = ground_at(x, y);
            if (g != Ground::Skipped) f(x, y, g);
        }
}

inline Counts probe(const std::vector<u32>& px, int width, int height, const std::vector<Rect>& skipped) {
    Counts n;
    each_probe(width, height, skipped, [&](int x, int y, Ground g) {
        const u32 c = px[size_t(y) * size_t(width) + size_t(x)];
        switch (g) {
        case Ground::Sky:
            ++n.sky;
            n.black_sky += is_black(c);
            break;
        case Ground::Street:
            ++n.street;
            n.grey_street += is_grey(c);
            break;
        case Ground::Grass:
            ++n.grass;
            n.green_grass += is_green(c);
            break;
        case Ground::Skipped: break;
        }
    });
    return n;
}

// Most street probes grey, most grass probes green, and no sky probe black.
inline void expect_ground_and_sky(const Counts& n) {
    ASSERT_GT(n.street, 10);
    ASSERT_GT(n.grass, 10);
    EXPECT_GE(n.grey_street * 10, n.street * 9) << n.grey_street << " of " << n.street << " street probes grey";
    EXPECT_GE(n.green_grass * 10, n.grass * 9) << n.green_grass << " of " << n.grass << " grass probes green";
    EXPECT_GT(n.sky, 0);
    EXPECT_EQ(n.black_sky, 0) << "of " << n.sky << " probes past the map's edge";
}

}  // namespace ground_probes
