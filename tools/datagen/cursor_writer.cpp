/*
 * Parses cursor art into shapes, packs each shape as a small image and writes a table whose
 * records point at those images. The images are stored first, because the table needs the offsets
 * that storing them yields. The palette takes a separate path from text to bytes. Shapes keep
 * their source order throughout, which ties image, offset and record together by index.
 */
#include "tools/datagen/cursor_writer.h"

#include <map>
#include <sstream>
#include <stdexcept>

#include "tools/datagen/bytes.h"
#include "tools/datagen/dbf_writer.h"
#include "tools/datagen/res_writer.h"

namespace datagen {

namespace {

[[noreturn]] void bad(const std::string& why) { throw std::invalid_argument(why); }

constexpr int kPaletteLead = 8;
// The name takes 8 bytes and each hot spot number 3, so 8 + 3 + 3 = 14. It has to follow any
// change to the column list in cursor_table_image.
constexpr int kImageField = 14;  // position of the image offset in a record's field data

}  // namespace

std::string cursor_image(const CursorShape& shape) {
    // Negative sizes are refused before the casts below, which would turn them into huge counts.
    if (shape.width < 0 || shape.height < 0 || shape.width > kCursorMaxSize || shape.height > kCursorMaxSize)
        bad("cursor " + shape.name + " is larger than 32 x 32");
    if (shape.pixels.size() != size_t(shape.width) * size_t(shape.height))
        bad("cursor " + shape.name + " has pixels that do not match its size");
    std::string out;
    put_u16(out, unsigned(shape.width));
    put_u16(out, unsigned(shape.height));
    out += shape.pixels;
    return out;
}

std::string cursor_table_image(const std::vector<CursorShape>& shapes, const std::vector<std::uint32_t>& offsets) {
    if (offsets.size() != shapes.size()) bad("one image offset per cursor shape is needed");
    const std::vector<DbfColumn> columns = parse_dbf_columns("NAME:C:8,HOTX:N:3,HOTY:N:3,IMAGE:C:4");
    std::vector<DbfRow> rows;
    for (const CursorShape& s : shapes) {
        // The lower bound matters here: "-5" would fit a 3-character field and get past dbf_field.
        if (s.hot_x < 0 || s.hot_x > 999 || s.hot_y < 0 || s.hot_y > 999)
            bad("cursor " + s.name + ": hot spot out of range");
        // The image offset is binary; it is put in after the table is built.
        rows.push_back({s.name, std::to_string(s.hot_x), std::to_string(s.hot_y), ""});
    }
    std::string table = dbf_image(columns, rows);
    // Takes the layout from the finished header, low byte first. The casts keep a signed char from
    // spreading its sign into the higher bits. With these four columns the header is 32 + 4 * 32 +
    // 1 = 161 bytes and a record 1 + 18 = 19.
    const size_t header_length = std::uint8_t(table[8]) | size_t(std::uint8_t(table[9])) << 8;
    const size_t record_length = std::uint8_t(table[10]) | size_t(std::uint8_t(table[11])) << 8;
    for (size_t i = 0; i < offsets.size(); ++i) {
        std::string field;
        put_u32(field, offsets[i]);
        // The added 1 passes the byte that leads each record. For the second shape the place is
        // 161 + 19 + 1 + 14 = 195. Going through dbf_field instead would treat the offset as UTF-8
        // text and change or reject its bytes. Four bytes replace four, so later records stay in
        // place.
        table.replace(header_length + i * record_length + 1 + kImageField, 4, field);
    }
    return table;
}

void write_cursors(const std::string& resource_dir, const std::vector<CursorShape>& shapes) {
    std::vector<std::string> images;
    for (const CursorShape& s : shapes) images.push_back(cursor_image(s));
    std::vector<std::uint32_t> offsets;
    write_res_db(resource_dir + "/I_CURSOR.RES", images, &offsets);
    write_file(resource_dir + "/CURSOR.RES", cursor_table_image(shapes, offsets));
}

std::vector<CursorShape> parse_cursor_source(const std::string& text) {
    std::map<char, int> colours = {{'.', kCursorTransparent}};
    std::vector<CursorShape> shapes;
    std::istringstream in(text);
    std::string line;
    int line_no = 0;
    auto fail = [&](const std::string& why) { bad("cursors line " + std::to_string(line_no) + ": " + why); };
    while (std::getline(in, line)) {
        ++line_no;
        // Without this, sources with CR LF ends would give each art row one more column.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "colour") {
            std::string c;
            int index = -1;
            if (!(words >> c >> index) || c.size() != 1 || index < 0 || index > 255 || c[0] == '.')
                fail("expected: colour <char> <index 0..254>");
            // Rows are converted as they are read, so a colour line affects only the art after it.
            colours[c[0]] = index;
        } else if (word == "shape") {
            CursorShape s;
            if (!(words >> s.name >> s.hot_x >> s.hot_y)) fail("expected: shape <name> <hot x> <hot y>");
            if (s.name.size() > 8) fail("shape name longer than 8 characters");
            shapes.push_back(s);
        } else {
            if (shapes.empty()) fail("art before the first shape");
            CursorShape& s = shapes.back();
            // A height of 0 marks the first row, which sets the width that the other rows must
            // match.
            if (s.height == 0) s.width = int(line.size());
            if (int(line.size()) != s.width) fail("art rows of shape " + s.name + " differ in width");
            for (char c : line) {
                auto found = colours.find(c);
                if (found == colours.end()) fail(std::string("no colour for '") + c + "'");
                s.pixels.push_back(char(found->second));
            }
            ++s.height;
            if (s.width > kCursorMaxSize || s.height > kCursorMaxSize)
                fail("shape " + s.name + " is larger than 32 x 32");
        }
    }
    // These checks wait for the end of the text, since a shape's size is known only after its last
    // row. Valid hot spots run from 0 to width - 1 and height - 1.
    for (const CursorShape& s : shapes) {
        if (s.height == 0) bad("cursor shape " + s.name + " has no art");
        if (s.hot_x < 0 || s.hot_x >= s.width || s.hot_y < 0 || s.hot_y >= s.height)
            bad("cursor shape " + s.name + " has its hot spot outside its image");
    }
    return shapes;
}

std::string pal_std_image(const std::string& rgb) {
    if (rgb.size() != 768) bad("a palette holds 256 colours of 3 bytes");
    return std::string(kPaletteLead, '\0') + rgb;
}

std::string parse_palette_source(const std::string& text) {
    std::string rgb;
    std::istringstream in(text);
    std::string line;
    int line_no = 0;
    while (std::getline(in, line)) {
        ++line_no;
        const size_t comment = line.find(';');
        if (comment != std::string::npos) line.erase(comment);
        std::istringstream words(line);
        int r, g, b;
        // Blank and comment-only lines give no first number and are passed over.
        if (!(words >> r)) continue;
        if (!(words >> g >> b) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
            bad("palette line " + std::to_string(line_no) + ": expected three values 0..255");
        rgb.push_back(char(r));
        rgb.push_back(char(g));
        rgb.push_back(char(b));
    }
    // Three bytes were added per colour, so 255 colours leave 765 bytes and are reported as 255.
    if (rgb.size() != 768) bad("the palette source holds " + std::to_string(rgb.size() / 3) + " colours, not 256");
    return rgb;
}

void sample_cursors(const std::string& src_dir, const std::string& out_dir) {
    const std::string resource = out_dir + "/RESOURCE";
    write_cursors(resource, parse_cursor_source(read_file(src_dir + "/cursors/cursors.txt")));
    write_file(resource + "/PAL_STD.RES",
               pal_std_image(parse_palette_source(read_file(src_dir + "/palette/pal_std.txt"))));
}

}  // namespace datagen
