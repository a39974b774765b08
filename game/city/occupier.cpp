/*
 * Ties world objects to the city's cell grid and values the land under them. DirOccupier::place
 * turns a centre and a heading into a cell rectangle and a placement matrix; land_value then looks
 * those cells up in the city's bitmap and averages their colour factors. An empty plot runs the
 * two in that order, because the value depends on the city and rectangle that place stores, and
 * its price rule uses the kept result. Where no picture can be used, land counts as plain, factor
 * 1.0.
 */
#include "game/city/occupier.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/base/byte_order.h"
#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"
#include "game/city/building.h"
#include "game/city/city.h"
#include "game/city/city_array.h"
#include "game/res/city_res.h"

namespace {

constexpr i32 kFileHeaderSize = 14, kInfoHeaderSize = 40;
constexpr i32 kPixelOffsetAt = 10, kWidthAt = kFileHeaderSize + 4, kHeightAt = kFileHeaderSize + 8,
              kBitCountAt = kFileHeaderSize + 14;

struct LandColour {
    u8 red, green, blue;
    float factor;
};

constexpr LandColour kLandColours[] = {
    {204, 255, 204, 0.8f},
    {102, 153, 102, 1.25f},
    {51, 102, 51, 1.5f},
    {0, 51, 0, 2.0f},
};
constexpr float kPlainLand = 1.0f;
constexpr i32 kMaxPictureWidth = 1 << 16;

float colour_factor(u8 red, u8 green, u8 blue) {
    for (const LandColour& c : kLandColours)
        if (c.red == red && c.green == green && c.blue == blue) return c.factor;
    return kPlainLand;
}

i32 read_i32(const u8* p) { return i32(get32(p)); }

}  // namespace

void Occupier::set_cells(i16 city_id, i16 x, i16 y, i16 wide, i16 high) {
    city = city_id;
    cell_x = x;
    cell_y = y;
    cells_wide = wide;
    cells_high = high;
}

// Sends the eight corners through the heading and position and grows the box round them. `out`
// must not be `local`, which is still read after `out` is first written.
Box3* Occupier::get_world_box(Box3* out, const Box3* local) const {
    const float c = std::cos(angle_x), s = std::sin(angle_x);
    bool first = true;
    for (i32 i = 0; i < 8; ++i) {
        const float lx = (i & 1) ? local->max.x : local->min.x;
        const float ly = (i & 2) ? local->max.y : local->min.y;
        const float lz = (i & 4) ? local->max.z : local->min.z;
        const D3DVECTOR p{lx * c - ly * s + position.x, lx * s + ly * c + position.y, lz + position.z};
        if (first)
            out->set_point(&p);
        else
            out->add_point(&p);
        first = false;
    }
    return out;
}

City* Occupier::get_city() const { return city_array.get_city(city); }

float picture_land_value(const u8* image, u32 size, i32 city_width, const CellRect& cells, bool* damaged) {
    i32 bytes_per_pixel = 0, bitmap_width = 0, bitmap_height = 0;
    u32 pixels = 0;
    bool bad = size < u32(kFileHeaderSize + kInfoHeaderSize);
    if (!bad) {
        pixels = u32(read_i32(image + kPixelOffsetAt));
        bitmap_width = read_i32(image + kWidthAt);
        bitmap_height = read_i32(image + kHeightAt);
        // 24 bits give 3 bytes; an 8-bit picture gives 1 and is refused, as is a negative height.
        // The width limit also keeps row * stride within 64 bits.
        bytes_per_pixel = (image[kBitCountAt] | image[kBitCountAt + 1] << 8) / 8;
        bad = bytes_per_pixel < 3 || bitmap_width <= 0 || bitmap_height <= 0 || bitmap_width > kMaxPictureWidth;
    }
    if (damaged) *damaged = bad;
    // Bitmap rows are padded to a multiple of four bytes: 5 pixels of 3 bytes take 15, so the
    // stride is 16.
    const i64 stride = (i64(bitmap_width) * bytes_per_pixel + 3) & ~i64(3);
    float sum = 0;
    for (i32 cy = cells.y; cy < cells.y + cells.high; ++cy)
        for (i32 cx = cells.x; cx < cells.x + cells.wide; ++cx) {
            // Both axes run backwards: in a city 100 cells wide, cell column 0 reads pixel column
            // 99, and cell row 0 reads the last stored row.
            const i64 row = i64(bitmap_height) - cy - 1, column = i64(city_width) - cx - 1;
            // Cells the picture does not cover count as plain land, so a bad
            // picture never reads outside itself. The pixel's place is worked
            // out only for a good picture's own cells: a damaged header's
            // sizes would overflow the product.
            if (bad || row < 0 || row >= bitmap_height || column < 0 || column >= bitmap_width) {
                sum += kPlainLand;
                continue;
            }
            const i64 at = i64(pixels) + row * stride + column * bytes_per_pixel;
            // Pixels are stored blue, green, red, so red is at + 2. Pixels beyond the end of a
            // short file count as plain land without setting `damaged`.
            sum += at + 3 > i64(size) ? kPlainLand : colour_factor(image[at + 2], image[at + 1], image[at]);
        }
    return cells.wide > 0 && cells.high > 0 ? sum / float(cells.wide) / float(cells.high) : kPlainLand;
}

float Occupier::land_value() const {
    const City* c = get_city();
    if (!c || cells_wide <= 0 || cells_high <= 0) return kPlainLand;
    char path[File::kMaxPath];
    std::snprintf(path, sizeof path, "CITY\\%s_LV.BMP", c->record()->name);
    if (!misc.file_exists(path)) return kPlainLand;
    File file;
    if (!file.open(path, false, false)) return kPlainLand;
    const u32 size = file.size();
    u8* image = static_cast<u8*>(MEM_ALLOC(i32(std::max<u32>(size, 1))));
    const bool read = file.read_whole(image, i32(size));
    file.close();
    bool damaged = !read;
    const float value =
        picture_land_value(image, read ? size : 0, c->width, {cell_x, cell_y, cells_wide, cells_high}, &damaged);
    MEM_DEL(image);
    if (damaged) error.message("Land value picture %s is damaged", path);
    return value;
}

void DirOccupier::place(i16 city_id, float x, float y, float z, float angle) {
    const float w = float(footprint_width() * (CITY_CELL_SIZE / 2));
    const float h = float(footprint_height() * (CITY_CELL_SIZE / 2));
    const float cell = float(CITY_CELL_SIZE);
    // With 256-unit cells, a width of 4 centred at x = 1000 spans 488 to 1512, which touches cells
    // 1 to 5, so five wide. Floor rounds negative coordinates down, where a cast would go towards
    // zero.
    const i32 cx = i32(std::floor((x - w) / cell)), cy = i32(std::floor((y - h) / cell));
    set_cells(city_id, i16(cx), i16(cy), i16(i32(std::ceil((x + w) / cell)) - cx),
              i16(i32(std::ceil((y + h) / cell)) - cy));
    matrix_rotation_z(&matrix, angle);
    const D3DVECTOR at{x, y, z};
    matrix_set_translation(&matrix, &at);
    // The matrix so far puts the local origin at the centre. Sending the corner (-w, -h) through
    // it finds where the turned footprint starts, and that becomes the translation, so local (w,
    // h) lands on (x, y) at any angle.
    const D3DVECTOR corner{-w, -h, 0};
    D3DVECTOR origin;
    D3DXVec3TransformCoord(&origin, &corner, &matrix);
    matrix_set_translation(&matrix, &origin);
    position = {x, y, z};
    angle_x = angle;
}

void OccupierEmptySpace::init(i16 city_id, float x, float y, float z, float angle, u8 width, u8 height, i16 rating) {
    // The size goes in first, since place asks for it through footprint_width and
    // footprint_height.
    plot_width = width;
    plot_height = height;
    view_rating = rating ? rating : i16(Building::kDefaultViewRating);
    place(city_id, x, y, z, angle);
    land = land_value();
}

float OccupierEmptySpace::land_price() const {
    return building_land_price(*get_city(), cells_wide, cells_high, land, view_rating);
}

float OccupierEmptySpace::construction_cost(i32 storeys, i32 width, i32 height, i32 firm_type) const {
    return building_construction_cost(storeys, width, height, firm_type, view_rating);
}

float OccupierEmptySpace::maintenance_cost(i32 storeys, i32 width, i32 height, i32 firm_type) const {
    return building_maintenance_cost(storeys, width, height, firm_type);
}
