#pragma once
// Writers of the mouse cursor resources and the standard palette:
//   RESOURCE/I_CURSOR.RES  the shapes' 8-bit images as ResDb items
//                          (u16 width, u16 height, width x height palette
//                          indices, 255 transparent, at most 32 x 32);
//   RESOURCE/CURSOR.RES    a dBASE table, record n = shape n: an 8-byte name,
//                          hot spot x and y as 3-character numbers, and the
//                          4-byte offset of the shape's image in I_CURSOR.RES;
//   RESOURCE/PAL_STD.RES   8 leading bytes, then 256 colours of red, green, blue.
//
// Readable sources (data/src):
//   cursors/cursors.txt    lines starting with ';' are comments;
//                          "colour <char> <index>" maps an art character to a
//                          palette index ('.' is always 255, transparent);
//                          "shape <name> <hot x> <hot y>" starts the next shape,
//                          whose rows of art follow, all of one width.
//   palette/pal_std.txt    256 lines "<red> <green> <blue>" (0..255), ';' comments.
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct CursorShape {
    std::string name;  // at most 8 characters
    int hot_x = 0;
    int hot_y = 0;
    int width = 0;
    int height = 0;
    std::string pixels;  // width x height palette indices, row by row
};

constexpr int kCursorMaxSize = 32;
constexpr unsigned char kCursorTransparent = 255;

// The 8-bit image of a shape; throws std::invalid_argument when it is larger
// than 32 x 32 or its pixels do not match its size.
std::string cursor_image(const CursorShape& shape);

// The CURSOR.RES table for shapes whose images sit at the given offsets.
std::string cursor_table_image(const std::vector<CursorShape>& shapes, const std::vector<std::uint32_t>& offsets);

// Writes I_CURSOR.RES and CURSOR.RES into `resource_dir`.
void write_cursors(const std::string& resource_dir, const std::vector<CursorShape>& shapes);

// Parses cursors.txt; throws std::invalid_argument naming the line.
std::vector<CursorShape> parse_cursor_source(const std::string& text);

// PAL_STD.RES from 768 bytes of red, green, blue.
std::string pal_std_image(const std::string& rgb);
// Parses pal_std.txt into 768 bytes; throws std::invalid_argument.
std::string parse_palette_source(const std::string& text);

// The sample step: data/src/cursors/cursors.txt and data/src/palette/pal_std.txt
// into <out>/RESOURCE/.
void sample_cursors(const std::string& src_dir, const std::string& out_dir);

}  // namespace datagen
