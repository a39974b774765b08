#pragma once
// The C++ text accessors generated from the text lists (text_list.h): per
// table t_<name>.h / t_<name>.cpp with the open function and one accessor per
// entry that has one, and one table of every entry for the tests
// (text_entry_checks.cpp). Generated at build time into
// <build>/generated/texts/, included as "generated/texts/t_basic.h".
#include <string>
#include <vector>

#include "tools/datagen/text_list.h"

namespace datagen {

struct GeneratedFile {
    std::string name;  // "t_basic.h"
    std::string text;
};

// The header and source of one table (none for T_PDETAIL, whose texts the
// performance panels fetch directly).
std::vector<GeneratedFile> accessor_files(const TextList& list);

// The test table of every entry of the lists, calling each accessor with
// typical arguments of its kinds.
GeneratedFile accessor_check_table(const std::vector<TextList>& lists);

// Reads every list of `list_dir` (T_<NAME>.txt; a table without a list is
// left out; any other .txt file is an error) in the tables' opening order.
std::vector<TextList> read_text_lists(const std::string& list_dir);

// Writes all generated files into `out_dir`, rewriting a file only when its
// bytes change so that the build recompiles only what changed.
void generate_accessors(const std::string& list_dir, const std::string& out_dir);

}  // namespace datagen
