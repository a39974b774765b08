#pragma once
// The greyscale picture a city's terrain heights are made from: a Windows
// bitmap of 8, 24 or 32 bits per pixel, uncompressed, read from outside.
// Every header field that places the pixels is checked against the file's
// length before a pixel is read; of each pixel only its first byte counts.
#include <vector>

#include "engine/base/types.h"

struct TerrainPicture {
    static constexpr i32 kFileHeaderBytes = 14;
    static constexpr i32 kInfoHeaderBytes = 40;
    // Far above any city: keeps a damaged header from asking for gigabytes.
    static constexpr i32 kMaxSide = 4097;

    i32 width = 0;
    i32 height = 0;
    // The first byte of every pixel, rows in the order the file stores them.
    std::vector<u8> values;

    u8 at(i32 x, i32 y) const { return values[size_t(y) * size_t(width) + size_t(x)]; }

    // False, with the reason in `error`, for a file that is not such a picture.
    bool read(const u8* data, i32 size, char* error, i32 error_size);
};
