/*
 * Renders one list of bitmap rows in two forms: a table of decimal text fields and a packed binary
 * image with fixed-size rows. Both keep the caller's row order. The binary side goes through
 * put_text and put_i16, which throw instead of cutting a value short.
 */
#include "tools/datagen/interface_set_writer.h"

#include <stdexcept>

#include "tools/datagen/bytes.h"

namespace datagen {
namespace {

void put_text(std::string& out, const std::string& text, size_t bytes, const char* what) {
    // The comparison keeps room for at least one zero after the text: a 9-byte field takes 8
    // characters at most.
    if (text.size() >= bytes) throw std::invalid_argument(std::string(what) + " too long: " + text);
    out += text;
    out.append(bytes - text.size(), '\0');
}

void put_i16(std::string& out, int v) {
    if (v < -32768 || v > 32767) throw std::invalid_argument("value out of 16-bit range: " + std::to_string(v));
    // Negative values become two's complement, so the default -1 turns into 0xFFFF and is stored
    // as FF FF.
    const unsigned u = unsigned(v) & 0xFFFFu;
    out.push_back(char(u & 0xFF));
    out.push_back(char(u >> 8));
}

}  // namespace

std::vector<DbfColumn> bitmap_table_columns() {
    return parse_dbf_columns(
        "NAME:C:8,TEXTURE:C:32,LEFT:C:4,TOP:C:4,RIGHT:C:4,BOTTOM:C:4,ROTATE:C:1,WIDTH:C:4,HEIGHT:C:4");
}

SetTable bitmap_table(const std::string& set_name, const std::vector<BitmapRow>& rows) {
    SetTable table;
    table.name = set_name;
    table.columns = bitmap_table_columns();
    for (const BitmapRow& r : rows) {
        // The values must stand in the order of bitmap_table_columns, because the loop below pairs
        // value and column by index.
        DbfRow row = {r.name,
                      r.texture,
                      std::to_string(r.left),
                      std::to_string(r.top),
                      std::to_string(r.right),
                      std::to_string(r.bottom),
                      std::to_string(r.rotate),
                      std::to_string(r.width),
                      std::to_string(r.height)};
        // The table writer checks each value against its field's width.
        for (size_t i = 0; i < row.size(); ++i) dbf_field(table.columns[i], row[i]);
        table.rows.push_back(row);
    }
    return table;
}

std::string bitmap_cache_image(const std::vector<BitmapRow>& rows) {
    std::string out;
    out.push_back('\1');
    put_i32(out, std::int32_t(rows.size()));
    put_i32(out, 0);
    for (const BitmapRow& r : rows) {
        put_text(out, r.name, 9, "bitmap name");
        put_text(out, r.texture, 33, "texture name");
        for (int v : {r.left, r.top, r.right, r.bottom, r.rotate, r.width, r.height}) put_i16(out, v);
    }
    return out;
}

}  // namespace datagen
