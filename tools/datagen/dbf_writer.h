#pragma once
// dBASE III table writer: the game's data tables, as a file or as the table
// image that a game set carries as one item. Text fields are stored in code
// page 850; number fields as right-aligned text with a fixed decimal count.
#include <string>
#include <vector>

namespace datagen {

struct DbfColumn {
    std::string name;  // at most 10 characters
    char type = 'C';   // 'C' text or 'N' number
    int length = 0;    // 1..255 for 'N', 1..65535 for 'C'
    int decimals = 0;  // 'N' only
};

using DbfRow = std::vector<std::string>;

// One spec "NAME:C:20" or "PRICE:N:8:2"; throws std::invalid_argument.
DbfColumn parse_dbf_column(const std::string& spec);
// A comma-separated list of specs.
std::vector<DbfColumn> parse_dbf_columns(const std::string& specs);

// A field's stored bytes: text (UTF-8 in, code page 850 out) left-aligned and
// space-padded; a number rounded to its decimals and right-aligned; a blank
// value all spaces. Throws std::invalid_argument when it does not fit.
std::string dbf_field(const DbfColumn& column, const std::string& value);

// The whole table: header, descriptors, 0x0D, records (each a space and its
// fields), 0x1A. Each row has one value per column.
std::string dbf_image(const std::vector<DbfColumn>& columns, const std::vector<DbfRow>& rows);

void write_dbf(const std::string& path, const std::vector<DbfColumn>& columns, const std::vector<DbfRow>& rows);

}  // namespace datagen
