/*
 * Serialises a vertex grid: a header, two name tables, then the records turned into planes, each
 * holding one byte position of all records and packed by ground_plane_rle. Vertices with a nonzero
 * last record byte take the next entry of the subdivision list, whose points are packed the same
 * way. The two lists are matched by order alone.
 */
#include "tools/datagen/ground_grid_writer.h"

#include <stdexcept>

#include "tools/datagen/bytes.h"

namespace datagen {

namespace {

constexpr unsigned kEscape = 255;
constexpr size_t kMaxRun = 255;
constexpr size_t kNameField = 32;
constexpr int kFormat2Header = 10;

// The limit stays 32 whatever the width, so a 32-character name fills a group field with no NUL
// but leaves 32 NULs in a material field.
void put_name(std::string& out, const std::string& name, size_t width) {
    if (name.size() > kNameField) throw std::invalid_argument("ground grid name longer than 32: " + name);
    std::string field = name;
    field.resize(width, '\0');
    out += field;
}

}  // namespace

std::string ground_plane_rle(const std::string& bytes) {
    std::string out;
    // A run stops at 255 because its count is one byte; 300 equal bytes become runs of 255 and 45.
    // Pairs stay literal, as an escape takes three bytes. For example 7 7 7 7 5 255 gives 255 4 7,
    // 5, 255 1 255.
    for (size_t i = 0; i < bytes.size();) {
        const std::uint8_t v = std::uint8_t(bytes[i]);
        size_t run = 1;
        while (i + run < bytes.size() && run < kMaxRun && bytes[i + run] == bytes[i]) ++run;
        if (run >= 3 || v == kEscape) {
            put_u8(out, kEscape);
            put_u8(out, unsigned(run));
            put_u8(out, v);
        } else {
            out.append(bytes, i, run);
        }
        i += run;
    }
    // A count of 0 cannot come from a run, so it marks the end of the plane, even an empty one.
    put_u8(out, kEscape);
    put_u8(out, 0);
    return out;
}

std::string ground_grid_image(const GroundGridImage& grid) {
    // A grid has one more vertex than cells each way: 2 columns by 1 row need 3 x 2 = 6 records.
    const size_t vertices = size_t(grid.columns + 1) * size_t(grid.rows + 1);
    if (grid.records.size() != vertices) throw std::invalid_argument("ground grid: record count differs from the grid");
    const int record_size = grid.format == 1 ? 16 : 32;
    std::string out;
    if (grid.format == 2) {
        put_u16(out, kFormat2Header);
        out.append(8, '\0');
    }
    put_i32(out, grid.columns);
    put_i32(out, grid.rows);
    put_i32(out, grid.texture_unit);
    put_i32(out, int(grid.groups.size()));
    for (const std::string& g : grid.groups) put_name(out, g, kNameField);
    put_i32(out, int(grid.materials.size()));
    for (const std::string& m : grid.materials) put_name(out, m, 2 * kNameField);
    for (int plane = 0; plane < record_size; ++plane) {
        std::string bytes;
        for (const auto& r : grid.records) bytes.push_back(char(r[plane]));
        out += ground_plane_rle(bytes);
    }
    const int code_byte = grid.format == 1 ? 15 : 31;
    size_t next = 0;
    for (const auto& r : grid.records) {
        if (r[code_byte] == 0) continue;
        if (next >= grid.subdivisions.size()) throw std::invalid_argument("ground grid: subdivision data missing");
        const auto& points = grid.subdivisions[next++];
        // Five planes per vertex, one for each byte of a point. The number of points is taken as
        // given, so the caller must match it to the record's subdivision byte.
        for (int m = 0; m < 5; ++m) {
            std::string bytes;
            for (const auto& p : points) bytes.push_back(char(p[m]));
            out += ground_plane_rle(bytes);
        }
    }
    return out;
}

}  // namespace datagen
