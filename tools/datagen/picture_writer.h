#pragma once
// Interface pictures drawn from a small text of drawing commands: each
// picture names its texture, its size and a list of filled shapes painted in
// order, so slides and button faces stay readable in the sources.
//
//   picture <name> <width> <height>
//   fill <AARRGGBB>
//   box <x1> <y1> <x2> <y2> <AARRGGBB>              (inclusive corners)
//   frame <x1> <y1> <x2> <y2> <thickness> <AARRGGBB>
//   arrow <x1> <y1> <x2> <y2> <AARRGGBB>            (pointing right, filling the box)
//   cross <x1> <y1> <x2> <y2> <thickness> <AARRGGBB>
//   gradient <x1> <y1> <x2> <y2> <AARRGGBB top> <AARRGGBB bottom>
//   text <x> <y> <scale> <AARRGGBB> <the rest of the line>
//                                    (the interface fonts' glyph shapes, each
//                                    pixel a scale x scale square, top-left
//                                    at x, y; needs the glyph set)
//
// Lines starting with '#' and blank lines are ignored. Shapes are clipped to
// the picture.
#include <string>
#include <vector>

#include "tools/datagen/texture_writer.h"

namespace datagen {

struct Picture {
    std::string name;
    Image image;
};

// Throws std::invalid_argument naming `where` and the line on a malformed
// command or a shape before the first picture.
struct GlyphSet;
std::vector<Picture> parse_pictures(const std::string& source, const std::string& where,
                                    const GlyphSet* glyphs = nullptr);

// Every picture of data/src/pictures/*.txt as a 32-bit run-length TGA in
// TEXTURE/INTERFACE/ (where the texture directory finds interface textures by
// bare name).
void sample_pictures(const std::string& src_dir, const std::string& out_dir);

}  // namespace datagen
