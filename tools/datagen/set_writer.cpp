/*
 * Builds a game set in memory and writes it out in one step. write_set calls set_image, which puts
 * the header made by set_header_image in front and then turns each table into a dBASE image.
 * Nothing is written if a check throws on the way.
 */
#include "tools/datagen/set_writer.h"

#include <stdexcept>

#include "tools/datagen/bytes.h"
#include "tools/datagen/res_writer.h"

namespace datagen {

std::string set_header_image(const std::string& code, const std::string& description) {
    // The limit of 8 matches the width of the CODE column below.
    if (code.empty() || code.size() > 8)
        throw std::invalid_argument("game set code must have 1 to 8 characters: " + code);
    std::vector<DbfColumn> columns = {{"CODE", 'C', 8, 0}, {"DESCRIPT", 'C', 60, 0}};
    return dbf_image(columns, {{code, description}});
}

std::string set_image(const std::string& code, const std::string& description, const std::vector<SetTable>& tables) {
    std::vector<ResItem> items;
    items.push_back({"HEADER", set_header_image(code, description)});
    for (const SetTable& t : tables) {
        // Keeps a caller's table from adding a second "HEADER" item beside the generated one.
        if (t.name == "HEADER")
            throw std::invalid_argument("game set " + code + ": the HEADER table is made from the code");
        items.push_back({t.name, dbf_image(t.columns, t.rows)});
    }
    return res_x_image(items);
}

void write_set(const std::string& path, const std::string& code, const std::string& description,
               const std::vector<SetTable>& tables) {
    write_file(path, set_image(code, description, tables));
}

}  // namespace datagen
