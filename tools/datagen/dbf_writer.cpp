/*
 * Turns column specs and rows of text into the bytes of a dBASE table. The specs are parsed into
 * columns, whose lengths then fix the header, the descriptors and the width of each stored field.
 * Every field is brought to exactly its column's length, so a reader can find a record by
 * multiplication. Input that does not fit throws instead of being cut.
 */
#include "tools/datagen/dbf_writer.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "tools/datagen/cp850.h"
#include "tools/datagen/res_writer.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/source_text.h"

namespace datagen {
namespace {

[[noreturn]] void bad(const std::string& what) { throw std::invalid_argument("dBASE: " + what); }

// The parse must end at the end of the text, so "20x" is refused rather than read as 20.
int to_int(const std::string& text, const std::string& spec) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) bad("bad number in column spec " + spec);
    return v;
}

}  // namespace

DbfColumn parse_dbf_column(const std::string& spec) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t colon = spec.find(':', start);
        // At the last part colon is npos; the count is then larger than what remains, and substr
        // stops at the end of the string.
        parts.push_back(trim(spec.substr(start, colon - start), " "));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    if (parts.size() < 3 || parts.size() > 4) bad("column spec needs NAME:TYPE:LENGTH[:DECIMALS]: " + spec);
    DbfColumn col;
    col.name = parts[0];
    // The descriptor has 11 bytes for the name, which leaves at least one NUL after 10 characters.
    if (col.name.empty() || col.name.size() > 10) bad("column name must have 1 to 10 characters: " + spec);
    if (parts[1].size() != 1 || (parts[1][0] != 'C' && parts[1][0] != 'N')) bad("column type must be C or N: " + spec);
    col.type = parts[1][0];
    col.length = to_int(parts[2], spec);
    col.decimals = parts.size() == 4 ? to_int(parts[3], spec) : 0;
    // A number column stores its length in one byte, a text column in two; see the descriptor loop
    // in dbf_image.
    const int max_length = col.type == 'N' ? 255 : 65535;
    if (col.length < 1 || col.length > max_length) bad("column length out of range: " + spec);
    // Decimals need room for the point and one digit before it: N:3:1 holds "9.9", while N:2:1 is
    // refused.
    if (col.decimals < 0 || (col.type == 'C' && col.decimals != 0) ||
        (col.decimals > 0 && col.decimals + 2 > col.length))
        bad("decimal count does not fit the column: " + spec);
    return col;
}

std::vector<DbfColumn> parse_dbf_columns(const std::string& specs) {
    std::vector<DbfColumn> cols;
    size_t start = 0;
    for (;;) {
        size_t comma = specs.find(',', start);
        cols.push_back(parse_dbf_column(specs.substr(start, comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return cols;
}

std::string dbf_field(const DbfColumn& column, const std::string& value) {
    const size_t width = size_t(column.length);
    if (column.type == 'C') {
        // The width counts stored bytes, so the text is converted before it is measured: an
        // accented letter of two UTF-8 bytes takes one.
        std::string text = cp850_from_utf8(value);
        if (text.size() > width) bad("text too long for " + column.name + ": " + value);
        text.resize(width, ' ');
        return text;
    }
    std::string t = trim(value, " ");
    // A blank stays blank, which keeps it distinct from a stored 0.
    if (t.empty()) return std::string(width, ' ');
    double number = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), number);
    if (ec != std::errc() || end != t.data() + t.size()) bad("not a number for " + column.name + ": " + value);
    char buf[320];
    int n = std::snprintf(buf, sizeof buf, "%*.*f", column.length, column.decimals, number);
    // snprintf returns the length the full number needs even when the buffer is smaller, so an
    // overlong number is caught before the buffer is used. With N:8:2, 3.14159 becomes four spaces
    // and "3.14".
    if (n < 0 || size_t(n) > width) bad("number too wide for " + column.name + ": " + value);
    return std::string(buf, size_t(n));
}

std::string dbf_image(const std::vector<DbfColumn>& columns, const std::vector<DbfRow>& rows) {
    if (columns.empty()) bad("a table needs at least one column");
    // Starts at 1 for the space that leads each record. Columns of 8 and 3 bytes give a record of
    // 12 and a header of 32 + 64 + 1 = 97.
    size_t record_length = 1;
    for (const DbfColumn& c : columns) record_length += size_t(c.length);
    const size_t header_length = 32 + 32 * columns.size() + 1;
    if (record_length > 0xFFFF || header_length > 0xFFFF) bad("table layout too large");

    std::string out;
    out.push_back(char(0x03));
    // A fixed date of last update keeps the output deterministic: 1 January 2002.
    out.push_back(char(102));
    out.push_back(char(1));
    out.push_back(char(1));
    put_u32(out, std::uint32_t(rows.size()));
    put_u16(out, std::uint16_t(header_length));
    put_u16(out, std::uint16_t(record_length));
    out.append(20, '\0');

    // A field's position within its record, counted past the leading space: columns of 8 and 3
    // bytes sit at 1 and 9.
    std::uint32_t displacement = 1;
    for (const DbfColumn& c : columns) {
        std::string name(11, '\0');
        name.replace(0, c.name.size(), c.name);
        out += name;
        out.push_back(c.type);
        put_u32(out, displacement);
        if (c.type == 'N') {
            out.push_back(char(c.length));
            out.push_back(char(c.decimals));
        } else {
            // Text has no decimals, so its length takes both bytes: 300 is stored as 2C 01.
            put_u16(out, std::uint16_t(c.length));
        }
        // Fills the descriptor to 32 bytes: 11 + 1 + 4 + 2 + 14.
        out.append(14, '\0');
        displacement += std::uint32_t(c.length);
    }
    out.push_back(char(0x0D));

    for (const DbfRow& row : rows) {
        if (row.size() != columns.size())
            bad("row has " + std::to_string(row.size()) + " values for " + std::to_string(columns.size()) + " columns");
        out.push_back(' ');
        for (size_t i = 0; i < columns.size(); ++i) out += dbf_field(columns[i], row[i]);
    }
    out.push_back(char(0x1A));
    return out;
}

void write_dbf(const std::string& path, const std::vector<DbfColumn>& columns, const std::vector<DbfRow>& rows) {
    write_file(path, dbf_image(columns, rows));
}

}  // namespace datagen
