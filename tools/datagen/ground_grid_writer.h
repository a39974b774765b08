#pragma once
// Writer of the ground grid files of city map sectors (<sector>.gri, format
// 1, and <sector>.gr2, format 2): the header, the group and material tables
// and the vertex records as run-length coded planes, column by column.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct GroundGridImage {
    int format = 2;
    int columns = 0;
    int rows = 0;
    int texture_unit = 1;
    std::vector<std::string> groups;
    std::vector<std::string> materials;
    // (columns + 1) x (rows + 1) records, column by column; 16 bytes of each
    // count in format 1, 32 in format 2.
    std::vector<std::array<std::uint8_t, 32>> records;
    // For every vertex whose subdivision byte is 1 or 2, in record order: its
    // 9 or 25 points of red, green, blue and a 16-bit height.
    std::vector<std::vector<std::array<std::uint8_t, 5>>> subdivisions;
};

// One plane with its end marker: runs of three or more equal bytes, and
// every byte 255, as (255, n, value).
std::string ground_plane_rle(const std::string& bytes);
std::string ground_grid_image(const GroundGridImage& grid);

}  // namespace datagen
