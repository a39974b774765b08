#pragma once
// Game set writer: a .SET file is a ResX container of dBASE table images, one
// per item, named after the table. Its "HEADER" table carries the set's code
// (8 characters) and description (60 characters) in record 1.
#include <string>
#include <vector>

#include "tools/datagen/dbf_writer.h"

namespace datagen {

struct SetTable {
    std::string name;  // at most 8 characters
    std::vector<DbfColumn> columns;
    std::vector<DbfRow> rows;
};

// The "HEADER" table image for a set; throws std::invalid_argument when the
// code is empty or longer than 8 characters or the description longer than 60.
std::string set_header_image(const std::string& code, const std::string& description);

// The set: "HEADER" first, then the tables in the order given.
std::string set_image(const std::string& code, const std::string& description, const std::vector<SetTable>& tables);

void write_set(const std::string& path, const std::string& code, const std::string& description,
               const std::vector<SetTable>& tables);

}  // namespace datagen

namespace datagen {

// The sample game sets: for every folder under src_dir/sets, a header.txt
// ("code: ..." and "description: ..." lines) and one <TABLE>.csv per table
// (first line the column specs, e.g. NAME:C:20,PRICE:N:8:2; then one record
// per line, values separated by commas, double quotes around a value that
// holds a comma) become out_dir/RESOURCE/<code>.SET.
void sample_game_sets(const std::string& src_dir, const std::string& out_dir);
// One table of such a folder: the .csv file's column specs and records,
// named after the file in capitals.
SetTable read_sample_table(const std::string& csv_path);

}  // namespace datagen
