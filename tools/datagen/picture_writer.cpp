/*
 * Draws pictures from lines of drawing commands and saves them as TGA files. parse_pictures reads
 * line by line: a picture line appends a blank image, and each later command paints on the newest
 * one through a Canvas. Arguments are pulled from the line by a Command, which reports malformed
 * input with its place. Shapes overwrite what lies beneath without blending, so the order of lines
 * decides the result. sample_pictures reads the glyph set once and shares it among all source
 * files.
 */
#include "tools/datagen/picture_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "tools/datagen/bytes.h"
#include "tools/datagen/font_writer.h"
#include "tools/datagen/source_text.h"

namespace datagen {

namespace {

// A view of an image owned elsewhere. It is made anew for each command, because adding a picture
// may move the images in the vector.
struct Canvas {
    Image* image;

    void put(int x, int y, std::uint32_t argb) const {
        if (x < 0 || y < 0 || x >= image->width || y >= image->height) return;
        image->pixels[size_t(y) * size_t(image->width) + size_t(x)] = argb;
    }

    // Corners are inclusive and clipped before looping, so a box far larger than the picture costs
    // only its visible part. Reversed corners paint nothing.
    void box(int x1, int y1, int x2, int y2, std::uint32_t argb) const {
        for (int y = std::max(y1, 0); y <= std::min(y2, image->height - 1); ++y)
            for (int x = std::max(x1, 0); x <= std::min(x2, image->width - 1); ++x) put(x, y, argb);
    }
};

// Mixes all four channels, alpha included, one byte at a time. With t in 0..1 each result stays
// within a byte; halfway from 0x00 to 0xFF is 127.5, rounded to 0x80.
std::uint32_t channel_mix(std::uint32_t a, std::uint32_t b, double t) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        double ca = double((a >> shift) & 0xFF), cb = double((b >> shift) & 0xFF);
        out |= std::uint32_t(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// One source line being read; every call consumes the next word, so calls must follow the argument
// order of the command.
struct Command {
    std::istringstream in;
    std::string where;
    int line_no;

    int number() {
        long v;
        if (!(in >> v)) source_error(where, line_no, "number expected");
        return int(v);
    }
    std::uint32_t colour() {
        std::string word;
        // Exactly eight hex digits are required, so a colour without its alpha pair is refused
        // instead of being read as transparent.
        if (!(in >> word) || word.size() != 8 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            source_error(where, line_no, "colour AARRGGBB expected");
        return std::uint32_t(std::stoul(word, nullptr, 16));
    }
    // Called once the last argument is read and before painting, to refuse surplus words.
    void end() {
        std::string rest;
        if (in >> rest) source_error(where, line_no, "unexpected '" + rest + "'");
    }
};

}  // namespace

std::vector<Picture> parse_pictures(const std::string& source, const std::string& where, const GlyphSet* glyphs) {
    std::vector<Picture> pictures;
    std::vector<std::string> lines = source_lines(source);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = trim(lines[i]);
        if (line.empty() || line[0] == '#') continue;
        Command c{std::istringstream(line), where, int(i + 1)};
        std::string op;
        c.in >> op;
        if (op == "picture") {
            Picture p;
            if (!(c.in >> p.name)) source_error(where, c.line_no, "picture name expected");
            // Initialisers in one declaration run from left to right, so the width is read first.
            // As arguments of a single call, their order would not be fixed.
            int w = c.number(), h = c.number();
            c.end();
            // Checked before the image is allocated, so a mistyped size cannot ask for a huge one.
            if (w < 1 || h < 1 || w > 4096 || h > 4096) source_error(where, c.line_no, "picture size out of range");
            p.image = solid_image(w, h, 0);
            pictures.push_back(std::move(p));
            continue;
        }
        if (pictures.empty()) source_error(where, c.line_no, "'" + op + "' before the first picture");
        Canvas canvas{&pictures.back().image};
        if (op == "fill") {
            std::uint32_t col = c.colour();
            c.end();
            canvas.box(0, 0, canvas.image->width - 1, canvas.image->height - 1, col);
        } else if (op == "box") {
            int x1 = c.number(), y1 = c.number(), x2 = c.number(), y2 = c.number();
            std::uint32_t col = c.colour();
            c.end();
            canvas.box(x1, y1, x2, y2, col);
        } else if (op == "frame") {
            int x1 = c.number(), y1 = c.number(), x2 = c.number(), y2 = c.number(), t = c.number();
            std::uint32_t col = c.colour();
            c.end();
            // Four bars lie inside the given corners and overlap where they meet. For 0 0 9 9 with
            // thickness 2, rows 0-1 and 8-9 and columns 0-1 and 8-9 are painted.
            canvas.box(x1, y1, x2, y1 + t - 1, col);
            canvas.box(x1, y2 - t + 1, x2, y2, col);
            canvas.box(x1, y1, x1 + t - 1, y2, col);
            canvas.box(x2 - t + 1, y1, x2, y2, col);
        } else if (op == "arrow") {
            int x1 = c.number(), y1 = c.number(), x2 = c.number(), y2 = c.number();
            std::uint32_t col = c.colour();
            c.end();
            // Each column is as tall as the remaining width allows: a
            // triangle with its point at the middle of the right edge.
            double mid = (y1 + y2) / 2.0, half = (y2 - y1) / 2.0;
            for (int x = x1; x <= x2; ++x) {
                // The reach shrinks linearly to 0 at x2. For a box 0 0 10 10, column 5 reaches 2.5
                // from the middle row 5 and paints rows 3 to 7. The max avoids dividing by zero
                // when the box is one column wide.
                double reach = half * double(x2 - x) / double(std::max(x2 - x1, 1));
                canvas.box(x, int(std::ceil(mid - reach)), x, int(std::floor(mid + reach)), col);
            }
        } else if (op == "cross") {
            int x1 = c.number(), y1 = c.number(), x2 = c.number(), y2 = c.number(), t = c.number();
            std::uint32_t col = c.colour();
            c.end();
            int w = x2 - x1, h = y2 - y1;
            for (int y = y1; y <= y2; ++y) {
                // Two diagonals walk towards opposite sides as y grows; a box of one row has h = 0
                // and must skip the division.
                int a = x1 + (h ? (y - y1) * w / h : 0), b = x2 - (h ? (y - y1) * w / h : 0);
                // Splitting the thickness this way gives exactly t pixels for odd and even values:
                // 3 covers a-1 to a+1, 2 covers a-1 to a.
                canvas.box(a - t / 2, y, a + (t - 1) / 2, y, col);
                canvas.box(b - t / 2, y, b + (t - 1) / 2, y, col);
            }
        } else if (op == "gradient") {
            int x1 = c.number(), y1 = c.number(), x2 = c.number(), y2 = c.number();
            std::uint32_t top = c.colour(), bottom = c.colour();
            c.end();
            // The first row gets exactly the top colour and the last exactly the bottom one; a
            // single row takes the top colour, which also avoids 0 / 0.
            for (int y = y1; y <= y2; ++y)
                canvas.box(x1, y, x2, y, channel_mix(top, bottom, y2 > y1 ? double(y - y1) / (y2 - y1) : 0.0));
        } else if (op == "text") {
            int x = c.number(), y = c.number(), scale = c.number();
            std::uint32_t col = c.colour();
            std::string text;
            // Takes the whole remainder, so blanks between words survive and end() is not called
            // here.
            std::getline(c.in, text);
            text = trim(text);
            if (!glyphs) source_error(where, c.line_no, "'text' needs the glyph set");
            if (scale < 1 || scale > 16) source_error(where, c.line_no, "text scale out of range");
            for (char ch : text) {
                // The cast keeps characters above 127 from becoming negative keys.
                auto shape = glyphs->shapes.find(int(static_cast<unsigned char>(ch)));
                if (shape != glyphs->shapes.end())
                    for (int row = 0; row < int(shape->second.size()); ++row)
                        for (int col_x = 0; col_x < int(shape->second[row].size()); ++col_x)
                            if (shape->second[row][col_x] == '#')
                                canvas.box(x + col_x * scale, y + row * scale, x + (col_x + 1) * scale - 1,
                                           y + (row + 1) * scale - 1, col);
                // Moves on even for a character without a shape, leaving a gap. One blank column
                // separates glyphs: width 5 at scale 2 advances 12 pixels.
                x += (glyphs->width + 1) * scale;
            }
        } else {
            source_error(where, c.line_no, "unknown command '" + op + "'");
        }
    }
    return pictures;
}

void sample_pictures(const std::string& src_dir, const std::string& out_dir) {
    std::filesystem::path dir = std::filesystem::path(src_dir) / "pictures";
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".txt") sources.push_back(entry.path());
    // Sorted because directory iteration has no fixed order.
    std::sort(sources.begin(), sources.end());
    const GlyphSet glyphs =
        parse_glyph_source(read_file((std::filesystem::path(src_dir) / "fonts" / "glyphs.txt").string()));
    std::string folder = out_dir + "/TEXTURE/INTERFACE";
    std::filesystem::create_directories(folder);
    for (const auto& path : sources)
        for (const Picture& p : parse_pictures(read_file(path.string()), path.string(), &glyphs))
            write_file(folder + "/" + p.name + ".TGA", tga_file(p.image, 32, true));
}

}  // namespace datagen
