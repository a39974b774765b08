#include "engine/base/res_db.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/data_base.h"
#include "engine/base/res_lx.h"
#include "tests/support/temp_dir.h"
#include "tools/datagen/dbf_writer.h"
#include "tools/datagen/res_writer.h"
#include "tests/support/byte_strings.h"

namespace {

using test_bytes::text;
using test_bytes::u32le;

const std::vector<std::string> kDbItems = {"arrow", "", "hand pointing", std::string(300, 'w')};

TEST(ResDbFormat, ImageByHand) {
    std::vector<u32> offsets;
    EXPECT_EQ(datagen::res_db_image({"ab", "", "xyz"}, &offsets), u32le(2) + "ab" + u32le(0) + u32le(3) + "xyz");
    EXPECT_EQ(offsets, (std::vector<u32>{0, 6, 10}));
}

TEST(ResDb, ReadsByOffsetInEveryMode) {
    TempDir dir;
    std::vector<u32> offsets;
    std::string path = dir.file("CURSOR.RES");
    datagen::write_res_db(path, kDbItems, &offsets);
    struct Mode {
        bool whole, shared;
    };
    for (Mode m : {Mode{false, false}, Mode{true, false}, Mode{false, true}}) {
        SCOPED_TRACE(testing::Message() << "whole " << m.whole << " shared " << m.shared);
        ResDb db;
        db.open(path.c_str(), m.whole, m.shared);
        EXPECT_EQ(db.file.is_open(), !m.whole);
        // Largest last, so the item buffer has to grow.
        for (size_t i = 0; i < kDbItems.size(); ++i) {
            u8* p = db.read(offsets[i]);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(text(p, kDbItems[i].size()), kDbItems[i]);
            if (m.whole) {
                EXPECT_EQ(p, db.data + offsets[i] + 4);
            }
            if (m.shared) {
                EXPECT_EQ(p, shared_read_buffer());
            }
        }
        EXPECT_EQ(text(db.read(offsets[0]), 5), "arrow");
        db.close();
        EXPECT_EQ(db.read(offsets[0]), nullptr);
    }
}

// The file is cut short at various lengths and its last item read: an offset
// with no room for a length, or a length running past the end, is reported.
TEST(ResDbDeath, TruncatedFiles) {
    TempDir dir;
    std::vector<u32> offsets;
    const std::string good = datagen::res_db_image({"abc", "defg"}, &offsets);
    ASSERT_EQ(offsets[1], 7u);
    struct Cut {
        size_t length;
        const char* why;
    };
    const Cut cuts[] = {{0, "an item offset lies past the end"},
                        {7, "an item offset lies past the end"},
                        {10, "an item offset lies past the end"},
                        {11, "an item runs past the end"},
                        {14, "an item runs past the end"}};
    for (const Cut& cut : cuts) {
        std::string path = dir.write("CUT.RES", good.substr(0, cut.length));
        for (bool whole : {false, true}) {
            SCOPED_TRACE(testing::Message() << cut.length << (whole ? " whole" : " file"));
            EXPECT_EXIT(
                {
                    ResDb db;
                    db.open(path.c_str(), whole, false);
                    db.read(offsets[1]);
                },
                testing::ExitedWithCode(254), std::string("Resource file .*CUT.RES is damaged: ") + cut.why);
        }
    }
}

// A linked table keeps each record's item offset as 4 raw bytes in a field;
// blanks mean no item.
TEST(ResDb, RecordAddressedReads) {
    TempDir dir;
    std::vector<u32> offsets;
    std::string path = dir.file("PICS.RES");
    datagen::write_res_db(path, {"first", "second"}, &offsets);

    std::vector<datagen::DbfColumn> cols = {{"NAME", 'C', 3, 0}, {"AT", 'C', 8, 0}};
    std::string image = datagen::dbf_image(cols, {{"one", "########"}, {"two", "########"}, {"nil", ""}});
    const size_t records = 32 + 2 * 32 + 1;
    const size_t rec = 1 + 3 + 8;
    image.replace(records + 1 + 3, 8, u32le(offsets[1]) + "    ");
    image.replace(records + rec + 1 + 3, 8, u32le(offsets[0]) + std::string(4, '\0'));
    DataBase table;
    table.open_mem(image.data(), i32(image.size()), false, "PICS");

    ResDb db;
    db.open_linked(path.c_str(), &table, 3, false);
    EXPECT_EQ(text(db.read_for_record(1), 6), "second");
    EXPECT_EQ(text(db.read_for_record(2), 5), "first");
    EXPECT_EQ(db.read_for_record(3), nullptr);
    EXPECT_EQ(db.read_for_record(4), nullptr);

    ASSERT_EQ(db.seek_for_record(2), &db);
    EXPECT_EQ(db.file.tell(), offsets[0] + 4);
    // Record 1's field has four spaces after the offset: not eight blanks.
    ASSERT_EQ(db.seek_for_record(1), &db);
    EXPECT_EQ(db.file.tell(), offsets[1] + 4);
    EXPECT_EQ(db.seek_for_record(3), nullptr);

    // A field reaching past the record is no field.
    ResDb off;
    off.open_linked(path.c_str(), &table, 8, false);
    EXPECT_EQ(off.read_for_record(1), nullptr);
    // So is one whose end lies beyond the largest offset.
    ResDb far;
    far.open_linked(path.c_str(), &table, 0x7FFFFFFE, false);
    EXPECT_EQ(far.read_for_record(1), nullptr);
    EXPECT_EQ(far.seek_for_record(1), nullptr);
}

}  // namespace
