#pragma once
// A game set written into a fresh folder and opened, for the table readers'
// tests: each table is its column specs and rows, as the sample sources give
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/game_set.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/set_writer.h"

struct TableRows {
    const char* name;
    const char* columns;
    std::vector<datagen::DbfRow> rows;
    // Column specs already parsed (a sample source's), used when not empty.
    std::vector<datagen::DbfColumn> parsed_columns = {};
};

class SetFixture : public testing::Test {
protected:
    void open_set(const std::vector<TableRows>& tables) {
        std::vector<datagen::SetTable> set;
        for (const TableRows& t : tables)
            set.push_back(
                {t.name, t.parsed_columns.empty() ? datagen::parse_dbf_columns(t.columns) : t.parsed_columns, t.rows});
        datagen::write_set(dir.file("RESOURCE/STD.SET"), "STD", "Standard game", set);
        game_set.deinit();
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
    }
    void TearDown() override { game_set.deinit(); }

    TempDir dir;
    ScopedCwd cwd{dir.path()};
};
