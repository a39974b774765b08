#pragma once
// Bitmap-set tables of the game set "INTERFAC" (one table per set, one record
// per bitmap, every field a text field) and the binary cache
// RESOURCE\BMP_<set>.BIN the game keeps of a set.
#include <string>
#include <vector>

#include "tools/datagen/set_writer.h"

namespace datagen {

struct BitmapRow {
    std::string name;     // at most 8 characters
    std::string texture;  // at most 32 characters
    int left = -1, top = -1, right = -1, bottom = -1;
    int rotate = 0;  // one digit
    int width = 0, height = 0;
};

// NAME 8, TEXTURE 32, LEFT, TOP, RIGHT, BOTTOM 4 each, ROTATE 1, WIDTH,
// HEIGHT 4 each: 65 bytes of fields per record.
std::vector<DbfColumn> bitmap_table_columns();

// The table named `set_name`; throws std::invalid_argument when a value does
// not fit its field.
SetTable bitmap_table(const std::string& set_name, const std::vector<BitmapRow>& rows);

// The cache file: a byte 1, the count, four zero bytes, then 56 bytes per
// row (name in 9 bytes, texture in 33, then seven little-endian 16-bit
// values: left, top, right, bottom, rotate, width, height). Throws
// std::invalid_argument when a name is too long.
std::string bitmap_cache_image(const std::vector<BitmapRow>& rows);

}  // namespace datagen
