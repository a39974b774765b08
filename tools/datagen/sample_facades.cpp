// The facade atlas the building meshes are textured from (TEXTURE/BDM01.TGA),
// drawn from the colours of data/src/models/facades.txt. The atlas is 1024
// units square and the meshes address it in those units: columns of 128 across,
// the upper storeys in rows 0-256 (three storeys of 85.3), a lower band above
// 512, the three ground-storey variants at 512, 600 and 688 (79 tall each) and
// a second lower band above 1024. It is drawn at half that size: a house seen
// from the city camera never shows a storey larger than that.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/datagen/bytes.h"
#include "tools/datagen/sample.h"
#include "tools/datagen/source_text.h"
#include "tools/datagen/texture_writer.h"

namespace datagen {
namespace {

constexpr int kAtlasUnits = 1024;
constexpr int kPixels = 512;
constexpr double kScale = double(kPixels) / kAtlasUnits;
constexpr int kColumns = kAtlasUnits / 128;
constexpr double kColumnUnits = 128.0;
constexpr double kStoreyUnits = 256.0 / 3.0;
constexpr double kGroundTop[3] = {512.0, 600.0, 688.0};
constexpr double kGroundUnits = 79.0;

struct Style {
    std::uint32_t plaster, trim, accent, glass;
};

std::uint32_t shade(std::uint32_t c, int delta) {
    std::uint32_t out = c & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int v = int((c >> shift) & 0xFF) + delta;
        out |= std::uint32_t(v < 0 ? 0 : v > 255 ? 255 : v) << shift;
    }
    return out;
}

// A little grain on plaster and stone, the same on every run.
int grain(int x, int y) {
    std::uint32_t h = std::uint32_t(x) * 0x9E3779B1u ^ std::uint32_t(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return int(h % 13) - 6;
}

// Rectangles in atlas units, relative to a cell's top-left corner.
struct Cell {
    double x, y, w, h;
    bool holds(double u, double v, double x0, double y0, double x1, double y1) const {
        return u >= x + x0 && u < x + x1 && v >= y + y0 && v < y + y1;
    }
};

// A framed window with a sill; false where (u, v) is outside it.
bool window(const Cell& c, double u, double v, double x0, double y0, double x1, double y1, const Style& s,
            std::uint32_t* out) {
    constexpr double kFrame = 3.0, kSill = 4.0;
    if (c.holds(u, v, x0 - kFrame - 2, y1, x1 + kFrame + 2, y1 + kSill)) {
        *out = shade(s.trim, -20);
        return true;
    }
    if (!c.holds(u, v, x0 - kFrame, y0 - kFrame, x1 + kFrame, y1)) return false;
    if (!c.holds(u, v, x0, y0, x1, y1)) {
        *out = s.trim;
        return true;
    }
    // Glass with a mullion and a pale reflection across the upper pane.
    const double mid = (x0 + x1) / 2;
    if (std::fabs(u - (c.x + mid)) < 1.5 || std::fabs(v - (c.y + y0 + (y1 - y0) * 0.4)) < 1.5) {
        *out = s.trim;
    } else {
        const double d = (u - c.x - x0) + (v - c.y - y0);
        *out = d > 18 && d < 30 ? shade(s.glass, 40) : s.glass;
    }
    return true;
}

std::uint32_t upper_storey(const Cell& c, double u, double v, const Style& s, bool balcony, int px, int py) {
    std::uint32_t out;
    // The floor line between storeys.
    if (v >= c.y + c.h - 3) return shade(s.plaster, -35);
    if (balcony && c.holds(u, v, 30, 58, 98, 62)) return shade(s.accent, -30);
    if (balcony && c.holds(u, v, 30, 62, 98, 76) && int(u) % 6 < 2) return shade(s.accent, -30);
    if (window(c, u, v, 42, 16, 86, 66, s, &out)) return out;
    // Shutters beside the windows of the balconied band.
    if (balcony && (c.holds(u, v, 28, 13, 39, 66) || c.holds(u, v, 89, 13, 100, 66)))
        return int(v) % 5 == 0 ? shade(s.accent, -25) : s.accent;
    return shade(s.plaster, grain(px, py));
}

std::uint32_t ground_storey(const Cell& c, int variant, double u, double v, const Style& s, int px, int py) {
    std::uint32_t out;
    if (v >= c.y + c.h - 4) return shade(s.plaster, -60);  // the plinth
    switch (variant) {
    case 0:  // a shop front under a striped awning
        if (c.holds(u, v, 6, 4, 122, 18)) return (int(u - c.x) / 8) % 2 ? s.accent : s.trim;
        if (window(c, u, v, 12, 24, 116, 70, s, &out)) return out;
        break;
    case 1:  // a wooden door between two windows
        if (c.holds(u, v, 50, 14, 78, 75)) return c.holds(u, v, 53, 17, 75, 75) ? shade(s.accent, -10) : s.trim;
        if (window(c, u, v, 12, 22, 40, 60, s, &out) || window(c, u, v, 88, 22, 116, 60, s, &out)) return out;
        break;
    default:  // stone arcade: rusticated blocks round an arched opening
        if (c.holds(u, v, 34, 14, 94, 75)) {
            const double cx = c.x + 64, top = c.y + 40, r = 30;
            if (v >= top || (u - cx) * (u - cx) + (v - top) * (v - top) < r * r)
                return c.holds(u, v, 38, 18, 90, 75) ? s.glass : s.trim;
        }
        return (int(v - c.y) % 13 < 1 || int(u - c.x + (int(v - c.y) / 13 % 2) * 16) % 32 < 1)
                   ? shade(s.plaster, -50)
                   : shade(s.plaster, -15 + grain(px, py));
    }
    return shade(s.plaster, grain(px, py));
}

std::uint32_t stone_storey(const Cell& c, double u, double v, const Style& s, int px, int py) {
    std::uint32_t out;
    if (window(c, u, v, 44, 18, 84, 64, s, &out)) return out;
    const bool joint = int(v - c.y) % 14 < 1 || int(u - c.x + (int(v - c.y) / 14 % 2) * 20) % 40 < 1;
    return joint ? shade(s.plaster, -55) : shade(s.plaster, -20 + grain(px, py));
}

std::uint32_t atlas_texel(int px, int py, const std::vector<Style>& styles) {
    const double u = (px + 0.5) / kScale, v = (py + 0.5) / kScale;
    const int column = int(u / kColumnUnits);
    const Style& s = styles[size_t(column) % styles.size()];
    const double x = column * kColumnUnits;
    if (v < 256.0 || (v >= 256.0 && v < 512.0)) {
        const double band_top = v < 256.0 ? 0.0 : 256.0;
        const int storey = int((v - band_top) / kStoreyUnits);
        const Cell c{x, band_top + storey * kStoreyUnits, kColumnUnits, kStoreyUnits};
        return upper_storey(c, u, v, s, band_top > 0, px, py);
    }
    for (int k = 0; k < 3; ++k)
        if (v >= kGroundTop[k] && v < kGroundTop[k] + kGroundUnits)
            return ground_storey(Cell{x, kGroundTop[k], kColumnUnits, kGroundUnits}, k, u, v, s, px, py);
    if (v >= 768.0) {
        const int storey = int((v - 768.0) / kStoreyUnits);
        return stone_storey(Cell{x, 768.0 + storey * kStoreyUnits, kColumnUnits, kStoreyUnits}, u, v, s, px, py);
    }
    return shade(s.plaster, -30);  // the gaps between the ground variants
}

}  // namespace

void sample_facade_atlas(const std::string& list, const std::string& out_file) {
    std::vector<Style> styles;
    const std::vector<std::string> lines = source_lines(read_file(list));
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::vector<std::string> w = source_words(lines[n]);
        if (w.empty()) continue;
        if (w.size() != 4) source_error(list, int(n) + 1, "a facade needs plaster, trim, accent and glass colours");
        std::uint32_t c[4];
        for (int i = 0; i < 4; ++i) c[i] = std::uint32_t(std::stoul(w[size_t(i)], nullptr, 16));
        styles.push_back({c[0], c[1], c[2], c[3]});
    }
    if (styles.empty() || styles.size() > size_t(kColumns))
        source_error(list, 1, "the atlas holds 1 to " + std::to_string(kColumns) + " facade columns");
    Image image{kPixels, kPixels, std::vector<std::uint32_t>(size_t(kPixels) * kPixels)};
    for (int y = 0; y < kPixels; ++y)
        for (int x = 0; x < kPixels; ++x) image.pixels[size_t(y) * kPixels + size_t(x)] = atlas_texel(x, y, styles);
    write_file(out_file, tga_file(image, 24, false));
}

}  // namespace datagen
