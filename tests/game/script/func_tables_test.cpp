// The rows of the script keywords' tables: every row is found by its whole
// name in any case through its keyword, no two FUNC rows (across all of
// FUNC's tables) share a name, and every argument list reads as one.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "game/script/func_vocabulary.h"

namespace {

std::string upper(const char* name) {
    std::string s = name;
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Only the kind letters, at most one '|', and '*' only last.
bool well_formed(const char* arguments) {
    const std::string a = arguments;
    if (a.find_first_not_of("ifsva|*") != std::string::npos) return false;
    if (a.find('|') != a.rfind('|')) return false;
    const size_t star = a.find('*');
    return star == std::string::npos || star == a.size() - 1;
}

void expect_found(const TableVocabulary& vocabulary, const FuncTable& table) {
    ASSERT_GT(table.count, 0);
    for (i32 n = 0; n < table.count; ++n) {
        const FuncRow& row = table.rows[n];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(vocabulary.find(row.name), &row);
        EXPECT_EQ(vocabulary.find(upper(row.name).c_str()), &row);
        EXPECT_EQ(vocabulary.find((std::string(row.name) + " ").c_str()), nullptr);
        EXPECT_NE(row.call, nullptr);
        EXPECT_TRUE(well_formed(row.arguments)) << row.arguments;
    }
}

TEST(FuncTables, EveryRowIsFoundByItsWholeNameInAnyCase) {
    expect_found(func_vocabulary, func_place_table);
    expect_found(func_vocabulary, func_people_table);
    expect_found(camera_vocabulary, camera_table);
    expect_found(action_vocabulary, action_table);
}

TEST(FuncTables, NoTwoRowsOfAKeywordShareAName) {
    std::set<std::string> func;
    for (const FuncTable* table : func_tables)
        for (i32 n = 0; n < table->count; ++n)
            EXPECT_TRUE(func.insert(upper(table->rows[n].name)).second) << table->rows[n].name;
    for (const FuncTable* table : {&camera_table, &action_table}) {
        std::set<std::string> names;
        for (i32 n = 0; n < table->count; ++n)
            EXPECT_TRUE(names.insert(upper(table->rows[n].name)).second) << table->rows[n].name;
    }
}

}  // namespace
