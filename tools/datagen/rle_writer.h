#pragma once
// Writer of run-length packed grids (escape-byte coding, as the city data's
// grids are stored): a byte other than the escape stands for itself, escape,
// n, v for n copies of v (n 1 to 255), escape, 0 ends the data. Written from
// the format alone, independently of the engine's coder.
#include <cstdint>
#include <string>

namespace datagen {

// Runs of the escape byte, or longer than two bytes, become triples of at
// most 255 (255 at a time while 256 or more remain); shorter runs of other
// bytes are kept as they are.
std::string rle_pack(const std::string& data, std::uint8_t escape = 0xFF);

// A grid of width x height cells, row by row, from a function of (x, y).
template <typename Cell>
std::string rle_grid(int width, int height, Cell cell) {
    std::string cells;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) cells.push_back(char(cell(x, y)));
    return cells;
}

}  // namespace datagen
