/*
 * Draws font textures from one set of glyphs given as text art. sample_fonts parses the art once,
 * then for each entry of font_textures takes the style from the name, has font_image render the
 * cells and writes a TGA file. The size functions, font_cell_origin and font_image all work from
 * the same FontLayout, so a change to how cells and gaps are spaced must be made in all of them
 * together.
 */
#include "tools/datagen/font_writer.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "tools/datagen/bytes.h"
#include "tools/datagen/source_text.h"

namespace datagen {

namespace {

constexpr std::uint32_t kGlyphColour = 0xFFFFFFFFu;
constexpr std::uint32_t kOutlineColour = 0xFF000000u;
// The alpha in the top byte must stay below 0xFF: the shadow pass in font_image takes only fully
// opaque pixels as casting a shadow.
constexpr std::uint32_t kShadowColour = 0xC0000000u;

int power_of_two_at_least(int v) {
    int p = 1;
    while (p < v) p *= 2;
    return p;
}

int parse_int(const std::string& word, int line_no) {
    size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(word, &used);
    } catch (const std::exception&) {
        // Zero can't equal the length of a non-empty word, so a failed conversion meets the same
        // error as trailing characters do: "12x" stops after 2 of its 3 characters.
        used = 0;
    }
    if (used != word.size() || word.empty()) source_error("glyphs.txt", line_no, "not a number: " + word);
    return v;
}

std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') i++;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Only the text is lowered, so `word` must be given in lower case.
bool contains_nocase(const std::string& text, const char* word) {
    std::string lower = text;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(word) != std::string::npos;
}

struct Margins {
    int lead;  // rows and columns before the glyph (the outline)
    int trail_x;
    int trail_y;
};

// The outline needs a pixel on all four sides, the shadow one to the right and below, and bold one
// to the right only. All three together give lead 1, trail_x 3 and trail_y 2.
Margins margins_of(unsigned style) {
    int outline = (style & FONT_OUTLINE) ? 1 : 0;
    int shadow = (style & FONT_SHADOW) ? 1 : 0;
    int bold = (style & FONT_BOLD) ? 1 : 0;
    return {outline, outline + shadow + bold, outline + shadow};
}

}  // namespace

// Reads the art line by line, with `shape` pointing to the rows of the glyph being filled. The
// size has to come before the first glyph, because each row's length and the number of rows are
// checked against it.
GlyphSet parse_glyph_source(const std::string& text) {
    GlyphSet set;
    std::vector<std::string>* shape = nullptr;
    const std::vector<std::string> lines = source_lines(text);
    for (size_t i = 0; i < lines.size(); i++) {
        const int line_no = int(i) + 1;
        const std::string line = trim(lines[i]);
        if (line.empty() || line[0] == ';') continue;
        const std::vector<std::string> words = words_of(line);
        if (words[0] == "size") {
            if (words.size() != 3) source_error("glyphs.txt", line_no, "size needs a width and a height");
            set.width = parse_int(words[1], line_no);
            set.height = parse_int(words[2], line_no);
            if (set.width < 1 || set.height < 1) source_error("glyphs.txt", line_no, "size must be positive");
            continue;
        }
        if (words[0] == "glyph") {
            if (set.width == 0) source_error("glyphs.txt", line_no, "glyph before size");
            // Words after the code are ignored, so a source can note the character there.
            if (words.size() < 2) source_error("glyphs.txt", line_no, "glyph needs a character code");
            int code = parse_int(words[1], line_no);
            if (code < 1 || code > 255) source_error("glyphs.txt", line_no, "character code outside 1..255");
            // This test must come before the lookup below, which creates the entry.
            if (set.shapes.count(code)) source_error("glyphs.txt", line_no, "glyph given twice");
            shape = &set.shapes[code];
            continue;
        }
        if (!shape) source_error("glyphs.txt", line_no, "art outside a glyph");
        if (int(line.size()) != set.width || line.find_first_not_of("#.") != std::string::npos)
            source_error("glyphs.txt", line_no, "a row is " + std::to_string(set.width) + " of '#' and '.'");
        if (int(shape->size()) == set.height)
            source_error("glyphs.txt", line_no, "more than " + std::to_string(set.height) + " rows");
        shape->push_back(line);
    }
    // Rows left out at the bottom are blank, so a 7-row glyph drawn with 5 rows gets 2 empty ones.
    // font_image indexes rows up to the full height and relies on this.
    for (auto& [code, rows] : set.shapes)
        while (int(rows.size()) < set.height) rows.push_back(std::string(size_t(set.width), '.'));
    return set;
}

// The words are found anywhere in the name and in any case, and they add up:
// "verdana10_bold_outline_shadow" sets three flags, while a name with none of them stays plain.
unsigned font_style_of(const std::string& texture_name) {
    unsigned style = FONT_PLAIN;
    if (contains_nocase(texture_name, "bold")) style |= FONT_BOLD;
    if (contains_nocase(texture_name, "outline")) style |= FONT_OUTLINE;
    if (contains_nocase(texture_name, "shadow")) style |= FONT_SHADOW;
    return style;
}

// There is a gap before the first cell and one after each cell. 53 cells of 18 pixels with a gap
// of 1 need 1 + 53 * 19 = 1008, which becomes 1024.
int font_texture_width(const FontLayout& layout) {
    return power_of_two_at_least(layout.gap + layout.per_row * (layout.cell_width + layout.gap));
}

int font_texture_height(const FontLayout& layout) {
    const int count = layout.last - layout.first + 1;
    // Rounds up so that a partly filled last row has room: codes 33 to 255 are 223 glyphs, which
    // at 53 a row take 5 rows.
    const int rows = (count + layout.per_row - 1) / layout.per_row;
    return power_of_two_at_least(layout.gap + rows * (layout.cell_height + layout.gap));
}

// Cells run left to right, then down, counted from `first`. With first 33, 53 per row, 18-pixel
// cells and a gap of 1, code 87 has index 54, so column 1 of row 1, at (20, 20).
void font_cell_origin(const FontLayout& layout, int code, int* x, int* y) {
    const int i = code - layout.first;
    *x = layout.gap + (i % layout.per_row) * (layout.cell_width + layout.gap);
    *y = layout.gap + (i / layout.per_row) * (layout.cell_height + layout.gap);
}

// The largest whole factor at which the glyph and its margins fit the cell both ways. A 5 x 7
// glyph in an 18 x 18 cell with bold and outline allows 3 across and 2 down, so 2. The result is
// at least 1 even when the glyph does not fit; font_image then cuts it at the cell's edge.
int font_glyph_scale(const FontLayout& layout, const GlyphSet& glyphs, unsigned style) {
    const Margins m = margins_of(style);
    const int kx = (layout.cell_width - m.lead - m.trail_x) / glyphs.width;
    const int ky = (layout.cell_height - m.lead - m.trail_y) / glyphs.height;
    return std::max(1, std::min(kx, ky));
}

// Each glyph is built in a cell of its own and then copied into the texture, in the order mask,
// glyph colour, outline, shadow. The order matters, since the outline reads the mask and the
// shadow reads what both earlier steps painted.
Image font_image(const FontLayout& layout, const GlyphSet& glyphs, unsigned style, int glyph_height) {
    if (layout.per_row < 1 || layout.cell_width < 1 || layout.cell_height < 1 || layout.last < layout.first)
        throw std::invalid_argument("font layout needs cells, glyphs per row and first <= last");
    Image image = solid_image(font_texture_width(layout), font_texture_height(layout), 0);
    const Margins m = margins_of(style);
    const int k = font_glyph_scale(layout, glyphs, style);
    const int cw = layout.cell_width, ch = layout.cell_height;
    // A given height only ever shrinks the glyph; zero, or a height not below the scaled one,
    // leaves the whole factor in force.
    const bool sampled = glyph_height > 0 && glyph_height < k * glyphs.height;
    const int gh = sampled ? glyph_height : k * glyphs.height;
    // The width keeps the glyph's proportions, rounded to the nearest pixel: a 5 x 7 glyph at
    // height 18 is (90 + 3) / 7 = 13 wide.
    const int gw =
        sampled ? std::max(1, (glyphs.width * glyph_height + glyphs.height / 2) / glyphs.height) : k * glyphs.width;
    for (int code = layout.first; code <= layout.last; code++) {
        auto found = glyphs.shapes.find(code);
        // A code without art keeps its place in the grid as an empty cell, so the positions of the
        // later codes do not shift.
        if (found == glyphs.shapes.end()) continue;
        // The glyph's own pixels within the cell, scaled and emboldened.
        std::vector<char> mask(size_t(cw) * size_t(ch), 0);
        auto at = [&](int x, int y) -> char& { return mask[size_t(y) * size_t(cw) + size_t(x)]; };
        // Each pixel of the glyph takes the shape's cell it falls in: a whole
        // factor repeats every cell k times, a height between samples them.
        for (int gy = 0; gy < gh; gy++)
            for (int gx = 0; gx < gw; gx++) {
                const int x = gx * glyphs.width / gw, y = gy * glyphs.height / gh;
                if (found->second[size_t(y)][size_t(x)] != '#') continue;
                int px = m.lead + gx, py = m.lead + gy;
                if (px < cw && py < ch) at(px, py) = 1;
                // Bold sets each pixel a second time one column to the right, the column that
                // margins_of reserves in trail_x.
                if ((style & FONT_BOLD) && px + 1 < cw && py < ch) at(px + 1, py) = 1;
            }
        std::vector<std::uint32_t> cell(size_t(cw) * size_t(ch), 0);
        auto pixel = [&](int x, int y) -> std::uint32_t& { return cell[size_t(y) * size_t(cw) + size_t(x)]; };
        for (int y = 0; y < ch; y++)
            for (int x = 0; x < cw; x++)
                if (at(x, y)) pixel(x, y) = kGlyphColour;
        // Colours the empty pixels that touch the glyph on any of eight sides. The test reads the
        // mask, not the painted cell, so outline pixels do not spread and the line stays one pixel
        // thick.
        if (style & FONT_OUTLINE) {
            for (int y = 0; y < ch; y++)
                for (int x = 0; x < cw; x++) {
                    if (at(x, y)) continue;
                    bool near = false;
                    for (int dy = -1; dy <= 1 && !near; dy++)
                        for (int dx = -1; dx <= 1 && !near; dx++) {
                            int nx = x + dx, ny = y + dy;
                            near = nx >= 0 && ny >= 0 && nx < cw && ny < ch && at(nx, ny);
                        }
                    if (near) pixel(x, y) = kOutlineColour;
                }
        }
        if (style & FONT_SHADOW) {
            // An empty pixel becomes shadow when its upper left neighbour is opaque, be it glyph
            // or outline. Going from the bottom right, that neighbour has not been visited yet, so
            // a shadow can't cast another one.
            for (int y = ch - 1; y >= 1; y--)
                for (int x = cw - 1; x >= 1; x--)
                    if (pixel(x, y) == 0 && (pixel(x - 1, y - 1) >> 24) == 0xFF) pixel(x, y) = kShadowColour;
        }
        int ox = 0, oy = 0;
        font_cell_origin(layout, code, &ox, &oy);
        for (int y = 0; y < ch; y++)
            for (int x = 0; x < cw; x++)
                if (ox + x < image.width && oy + y < image.height)
                    image.pixels[size_t(oy + y) * size_t(image.width) + size_t(ox + x)] = pixel(x, y);
    }
    return image;
}

namespace {
// Heights in pixels, passed to font_image as glyph_height.
constexpr int kMenuTitleHeight = 18, kMenuTextHeight = 14;
}  // namespace

// The name gives both the file name and, through font_style_of, the style, so renaming an entry
// can change how it is drawn.
const FontTexture font_textures[22] = {
    {"font_futura_12_bold_outline", {18, 18, 53, 33, 255, 1}},
    {"font_futura_14_bold", {18, 18, 53, 33, 255, 1}},
    {"CC_large_font", {28, 28, 53, 33, 255, 1}},
    {"font_verdana_10", {12, 12, 39, 33, 255, 1}},
    {"font_verdana_10_bold", {12, 12, 39, 33, 255, 1}},
    {"verdana10_reg_outline", {14, 14, 69, 33, 255, 1}},
    {"verdana10_bold_outline", {14, 14, 69, 33, 255, 1}},
    {"verdana10_reg_outline_shadow", {17, 17, 56, 33, 255, 1}},
    {"verdana10_bold_outline_shadow", {17, 17, 56, 33, 255, 1}},
    {"font_verdana_12", {14, 14, 34, 33, 255, 1}},
    {"font_verdana_12_bold", {14, 14, 34, 33, 255, 1}},
    {"verdana12_bold_outline", {16, 16, 60, 33, 255, 1}},
    {"verdana12_bold_outline_shadow", {19, 19, 51, 33, 255, 1}},
    {"FUTURA XBLK 12 BOLD SHADOW crop", {18, 18, 25, 33, 57, 1}},
    {"FUTURA XBLK 20 BOLD SHADOW crop", {28, 28, 25, 33, 57, 1}},
    // The menu book's fonts: a title line fits the heading's band above the
    // first dish, and two lines of a dish's name fit its entry.
    {"zapf chancery 20", {28, 28, 35, 33, 255, 1}, kMenuTitleHeight},
    {"square721 14", {20, 20, 48, 33, 255, 1}, kMenuTextHeight},
    {"poster bodoni 20", {28, 28, 35, 33, 255, 1}, kMenuTitleHeight},
    {"impact 20", {28, 28, 35, 33, 255, 1}, kMenuTitleHeight},
    {"glass gauge 14", {20, 20, 48, 33, 255, 1}, kMenuTextHeight},
    {"blacklight d 20", {28, 28, 35, 33, 255, 1}, kMenuTitleHeight},
    {"baker signet 14", {20, 20, 48, 33, 255, 1}, kMenuTextHeight},
};

// All the textures share the same art, so they differ only in layout, style and glyph height.
void sample_fonts(const std::string& src_dir, const std::string& out_dir) {
    const GlyphSet glyphs = parse_glyph_source(read_file(src_dir + "/fonts/glyphs.txt"));
    const std::string folder = out_dir + "/TEXTURE/INTERFACE";
    std::filesystem::create_directories(folder);
    for (const FontTexture& font : font_textures) {
        const Image image = font_image(font.layout, glyphs, font_style_of(font.name), font.glyph_height);
        write_file(folder + "/" + font.name + ".TGA", tga_file(image, 32, true));
    }
}

}  // namespace datagen
