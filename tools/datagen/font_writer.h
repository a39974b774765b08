#pragma once
// Writer of the font textures: glyphs in a grid of equal cells, the first
// cell at (gap, gap), cells `gap` pixels apart, `per_row` cells a row, from
// the first character code to the last. Glyph pixels are opaque, everything
// else has alpha 0, so a reader finds each glyph by its alpha.
//
// Readable source (data/src/fonts/glyphs.txt):
//   lines starting with ';' are comments;
//   "size <width> <height>" gives the base size of every glyph (first);
//   "glyph <code> [<the character>]" starts the shape of one character code,
//   whose rows of art follow: '#' a set pixel, '.' a clear one, at most
//   <height> rows of exactly <width> characters (missing rows are clear).
//   The base shapes sit on a common grid, so a glyph's rows place it on the
//   line (descenders in the bottom rows).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/datagen/texture_writer.h"

namespace datagen {

struct GlyphSet {
    int width = 0;
    int height = 0;
    std::map<int, std::vector<std::string>> shapes;  // code -> `height` rows of `width`
};

// Throws std::invalid_argument naming the line.
GlyphSet parse_glyph_source(const std::string& text);

struct FontLayout {
    int cell_width = 0;
    int cell_height = 0;
    int per_row = 0;
    int first = 0;
    int last = 0;
    int gap = 0;
};

enum FontStyle : unsigned { FONT_PLAIN = 0, FONT_BOLD = 1, FONT_OUTLINE = 2, FONT_SHADOW = 4 };

// The style a texture name asks for ("bold", "outline", "shadow" in any
// letter case).
unsigned font_style_of(const std::string& texture_name);

// The smallest powers of two that hold the grid: the width gap + per_row x
// (cell + gap), the height gap + rows x (cell + gap).
int font_texture_width(const FontLayout& layout);
int font_texture_height(const FontLayout& layout);

// Where each character's cell starts (top-left pixel).
void font_cell_origin(const FontLayout& layout, int code, int* x, int* y);

// The glyph of `code` drawn into its cell: the base shape scaled by the
// largest whole factor that fits the cell with the style's outline and
// shadow, white, with a black outline and / or a black shadow one pixel to
// the lower right. Characters without a shape stay empty. A glyph height
// below the whole factor's gives glyphs of that height instead, the shape
// sampled to it (its width in proportion).
Image font_image(const FontLayout& layout, const GlyphSet& glyphs, unsigned style, int glyph_height = 0);

// Scale factor of the base shapes in a cell of this size.
int font_glyph_scale(const FontLayout& layout, const GlyphSet& glyphs, unsigned style);

// The 22 interface fonts: name, layout.
struct FontTexture {
    const char* name;
    FontLayout layout;
    // The glyphs' height in pixels; 0 for as tall as the cell allows.
    int glyph_height = 0;
};
extern const FontTexture font_textures[22];

// The sample step: data/src/fonts/glyphs.txt into
// <out>/TEXTURE/INTERFACE/<name>.TGA (32-bit, run-length) for all 22 fonts.
void sample_fonts(const std::string& src_dir, const std::string& out_dir);

}  // namespace datagen
