/*
 * Checks the reading, damage detection and rewriting of DBF tables against images built by hand
 * and by the datagen writer. hand_image is the common reference: the writer is compared with it,
 * and the same table is opened with its records in memory, one at a time from disk, or from an
 * image. Damage must be noticed while opening, before a record is read. The writers save a copy
 * under a new path and need both the records and the field descriptors in memory; add_field also
 * changes the open table.
 */
#include "engine/base/data_base.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/datagen/dbf_writer.h"
#include "tests/support/byte_strings.h"

namespace {

using test_bytes::patch;

using datagen::DbfColumn;
using datagen::DbfRow;

std::string le(u32 v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
}

std::string descriptor(const std::string& name, char type, u32 displacement, u8 length, u8 decimals) {
    // 11 name bytes, the type, 4 displacement bytes, length, decimals and 14 zeros make 32 bytes.
    // A name longer than 11 would lengthen the descriptor and shift what follows it.
    std::string d(11, '\0');
    d.replace(0, name.size(), name);
    return d + type + le(displacement, 4) + char(length) + char(decimals) + std::string(14, '\0');
}

const std::vector<DbfColumn> kColumns = {{"NAME", 'C', 5, 0}, {"QTY", 'N', 3, 0}};
const std::vector<DbfRow> kRows = {{"Tea", "12"}, {"Cake", "7"}};

// Two fields, two records, worked out byte by byte.
std::string hand_image() {
    // The header is 32 fixed bytes + 2 * 32 for the descriptors + 1 end mark = 97. A record is 1
    // deletion flag + 5 + 3 = 9 bytes, so displacements start at 1 and QTY lies at 6. Two records
    // and the end byte bring the image to 97 + 18 + 1 = 116.
    return std::string("\x03\x66\x01\x01", 4) + le(2, 4) + le(97, 2) + le(9, 2) + std::string(20, '\0') +
           descriptor("NAME", 'C', 1, 5, 0) + descriptor("QTY", 'N', 6, 3, 0) + "\x0D" + " Tea   12" + " Cake   7" +
           "\x1A";
}

// A null record becomes text, so a failed read shows as a mismatch instead of ending the test run.
std::string rec(const char* p, i32 n) { return p ? std::string(p, size_t(n)) : std::string("(null)"); }

enum class Source { file_all, file_one, memory };

// Opens the table from a file (all records in memory or one at a time) or
// from its image.
void open_table(DataBase& db, Source s, const std::string& path, const std::string& image, bool descriptors) {
    if (s == Source::memory)
        db.open_mem(image.data(), i32(image.size()), descriptors, "TINY");
    else
        db.open(path.c_str(), s == Source::file_all, descriptors);
}

TEST(DataBaseFormat, TinyTableByHand) {
    const std::string hand = hand_image();
    ASSERT_EQ(hand.size(), 116u);
    EXPECT_EQ(datagen::dbf_image(kColumns, kRows), hand);
}

TEST(DataBase, ReadsRecordsAndDescriptorsFromEverySource) {
    TempDir dir;
    const std::string image = hand_image();
    std::string path = dir.write("TINY.DBF", image);
    for (Source s : {Source::file_all, Source::file_one, Source::memory}) {
        SCOPED_TRACE(int(s));
        DataBase db;
        open_table(db, s, path, image, true);
        EXPECT_EQ(db.record_count(), 2);
        EXPECT_EQ(db.header_length(), 97);
        EXPECT_EQ(db.record_length(), 9);
        // The deletion flag is left out here and in what read returns, hence one less than the
        // record length.
        EXPECT_EQ(db.record_size(), 8);
        EXPECT_EQ(db.file.is_open(), s == Source::file_one);
        EXPECT_EQ(rec(db.read(2), 8), "Cake   7");
        EXPECT_EQ(rec(db.read(1), 8), "Tea   12");
        // Records count from 1. A number below that gives the first record, one past the last
        // gives null.
        EXPECT_EQ(rec(db.read(0), 8), "Tea   12");
        EXPECT_EQ(rec(db.read(-7), 8), "Tea   12");
        EXPECT_EQ(db.read(3), nullptr);

        EXPECT_EQ(db.field_count(), 2);
        EXPECT_EQ(db.field_type("name"), 'C');
        EXPECT_EQ(db.field_type("Qty"), 'N');
        EXPECT_EQ(db.field_type("PRICE"), 0);
        // Offsets are measured in the record that read returns, so the stored displacement 6
        // becomes 5. Names match in either case but must be complete: NAM does not find NAME.
        EXPECT_EQ(db.field_offset("NAME"), 0);
        EXPECT_EQ(db.field_offset("qty"), 5);
        EXPECT_EQ(db.field_offset("NAM"), -1);
        EXPECT_EQ(db.field_length("QTY"), 3);
        EXPECT_EQ(db.field_length("NAME"), 5);
        EXPECT_EQ(db.field_length("X"), -1);
        EXPECT_EQ(db.field_decimals("QTY"), 0);
        EXPECT_EQ(db.field_decimals("NAME"), -1);
        ASSERT_NE(db.field_descriptor(1), nullptr);
        EXPECT_STREQ(db.field_descriptor(1)->name, "QTY");
        EXPECT_EQ(db.field_descriptor(2), nullptr);
        EXPECT_EQ(db.field_descriptor(-1), nullptr);

        DataBase bare;
        open_table(bare, s, path, image, false);
        // Without descriptors the field count is -1 and field lookups fail, yet records can still
        // be read.
        EXPECT_EQ(bare.field_count(), -1);
        EXPECT_EQ(bare.field_offset("QTY"), -1);
        EXPECT_EQ(bare.field_descriptor(0), nullptr);
        EXPECT_EQ(rec(bare.read(2), 8), "Cake   7");

        db.close();
        EXPECT_EQ(db.read(1), nullptr);
    }
}

TEST(DataBase, WideAndDecimalFields) {
    std::vector<DbfColumn> cols = {{"NOTE", 'C', 300, 0}, {"PRICE", 'N', 8, 2}};
    std::string image = datagen::dbf_image(cols, {{"Fresh bread", "3.5"}});
    DataBase db;
    db.open_mem(image.data(), i32(image.size()), true, "WIDE");
    // 300 does not fit the single length byte of a descriptor, so this checks that such a length
    // survives the way through writer and reader.
    EXPECT_EQ(db.field_length("NOTE"), 300);
    EXPECT_EQ(db.field_length("PRICE"), 8);
    EXPECT_EQ(db.field_decimals("PRICE"), 2);
    EXPECT_EQ(db.field_offset("PRICE"), 300);
    EXPECT_EQ(rec(db.read(1) + 300, 8), "    3.50");
}

TEST(DataBase, TableWithoutRecords) {
    std::string image = datagen::dbf_image(kColumns, {});
    TempDir dir;
    std::string path = dir.write("EMPTY.DBF", image);
    for (Source s : {Source::file_all, Source::file_one, Source::memory}) {
        DataBase db;
        open_table(db, s, path, image, true);
        EXPECT_EQ(db.record_count(), 0);
        EXPECT_EQ(db.read(1), nullptr);
        // With no first record to fall back on, 0 gives null too.
        EXPECT_EQ(db.read(0), nullptr);
    }
}

// Record 5 is changed on disk between reads: a second read of the record in
// the buffer does not go to the file again.
TEST(DataBase, RecordBufferKeepsTheLastRecordRead) {
    std::vector<DbfRow> rows;
    for (int i = 1; i <= 6; ++i) rows.push_back({"row" + std::to_string(i), std::to_string(i)});
    TempDir dir;
    std::string path = dir.file("SIX.DBF");
    datagen::write_dbf(path, kColumns, rows);
    DataBase db;
    db.open(path.c_str(), false, false);
    EXPECT_EQ(rec(db.read(5), 5), "row5 ");
    // 97 header bytes, four records of 9 and the deletion flag lead to the first data byte of
    // record 5, at 134.
    patch(path, 97 + 4 * 9 + 1, "ROW5!");
    EXPECT_EQ(rec(db.read(5), 5), "row5 ");
    // Reading record 4 replaces the buffer, so the next read of 5 has to fetch the changed bytes.
    EXPECT_EQ(rec(db.read(4), 5), "row4 ");
    EXPECT_EQ(rec(db.read(5), 5), "ROW5!");
}

TEST(DataBaseDeath, TruncatedOrDamagedTables) {
    TempDir dir;
    const std::string good = hand_image();
    // Cutting only the end byte leaves every record whole.
    for (size_t cut : {size_t(0), size_t(31), size_t(32), size_t(96), size_t(97), size_t(105), size_t(114)}) {
        // The cuts lie around the limits: the 32 fixed bytes, the header end at 97, and one byte
        // short of the ends of record 1 (106) and record 2 (115).
        SCOPED_TRACE(cut);
        std::string image = good.substr(0, cut);
        std::string path = dir.write("CUT.DBF", image);
        for (bool all : {false, true})
            EXPECT_EXIT(
                {
                    DataBase db;
                    db.open(path.c_str(), all, true);
                },
                testing::ExitedWithCode(254), "Damaged table .*CUT.DBF\\.");
        EXPECT_EXIT(
            {
                DataBase db;
                db.open_mem(image.data(), i32(image.size()), true, "ROADNAME");
            },
            testing::ExitedWithCode(254), "Damaged table ROADNAME\\.");
    }
    struct Damage {
        size_t at;
        std::string bytes;
    };
    // Offsets 4, 8 and 10 hold the record count, header length and record length. Three records
    // would need 97 + 27 = 124 of the 116 bytes; a record length of 10 needs 117, one too many.
    const Damage damages[] = {
        {4, le(0xFFFFFFFF, 4)},                  // record count
        {4, le(3, 4)},          {8, le(31, 2)},  // header length inside the header
        {8, le(0xFFFF, 2)},     {10, le(0, 2)},  // no record length at all
        {10, le(10, 2)},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.at);
        std::string bad = good;
        bad.replace(d.at, d.bytes.size(), d.bytes);
        EXPECT_EXIT(
            {
                DataBase db;
                db.open_mem(bad.data(), i32(bad.size()), false, "ITEM");
            },
            testing::ExitedWithCode(254), "Damaged table ITEM\\.");
    }

    std::string no_end = good.substr(0, good.size() - 1);
    DataBase db;
    db.open_mem(no_end.data(), i32(no_end.size()), true, "ITEM");
    EXPECT_EQ(rec(db.read(2), 8), "Cake   7");
    db.open(dir.write("NOEND.DBF", no_end).c_str(), true, true);
    EXPECT_EQ(rec(db.read(2), 8), "Cake   7");
}

TEST(DataBaseDeath, MissingFile) {
    TempDir dir;
    std::string path = dir.file("NONE.DBF");
    EXPECT_EXIT(
        {
            DataBase db;
            db.init(path.c_str(), true, false);
        },
        testing::ExitedWithCode(254), "Error opening file .*NONE.DBF\\.");
}

class DataBaseWriters : public testing::Test {
protected:
    void SetUp() override {
        path = dir.write("IN.DBF", hand_image());
        // Records and descriptors are both loaded, because the writers refuse to work without
        // either.
        db.open(path.c_str(), true, true);
    }
    std::string written(const char* name) { return TempDir::read(dir.file(name)); }

    // Members are destroyed in reverse order, so db goes before the directory that holds its file.
    TempDir dir;
    std::string path;
    DataBase db;
};

TEST_F(DataBaseWriters, WriteAppendDelete) {
    db.write(dir.file("SAME.DBF").c_str());
    EXPECT_EQ(written("SAME.DBF"), hand_image());

    db.write_append("Soup 140", dir.file("MORE.DBF").c_str());
    EXPECT_EQ(written("MORE.DBF"), datagen::dbf_image(kColumns, {kRows[0], kRows[1], {"Soup", "140"}}));

    // The appended Soup is absent from this result, so write_append left the open table as it was.
    // Record 1 is dropped from the copy, not just flagged as deleted.
    db.write_delete(1, dir.file("LESS.DBF").c_str());
    EXPECT_EQ(written("LESS.DBF"), datagen::dbf_image(kColumns, {kRows[1]}));
    db.write_delete(3, dir.file("NONE.DBF").c_str());
    EXPECT_EQ(written("NONE.DBF"), hand_image());
}

TEST_F(DataBaseWriters, AddAndRemoveFields) {
    db.add_field("REMARKS", 'C', 4, 0, dir.file("ADD.DBF").c_str());
    std::vector<DbfColumn> wider = kColumns;
    wider.push_back({"REMARKS", 'C', 4, 0});
    EXPECT_EQ(written("ADD.DBF"), datagen::dbf_image(wider, {{"Tea", "12", ""}, {"Cake", "7", ""}}));
    // The table in memory has the field too.
    EXPECT_EQ(db.field_count(), 3);
    // The new field starts at the old record size, 5 + 3 = 8, and its 4 blanks bring the record to
    // 12.
    EXPECT_EQ(db.field_offset("REMARKS"), 8);
    EXPECT_EQ(db.record_size(), 12);
    EXPECT_EQ(rec(db.read(2), 12), "Cake   7    ");
    db.write(dir.file("AGAIN.DBF").c_str());
    EXPECT_EQ(written("AGAIN.DBF"), written("ADD.DBF"));

    db.write_remove_field("name", dir.file("CUT.DBF").c_str());
    EXPECT_EQ(written("CUT.DBF"),
              datagen::dbf_image({{"QTY", 'N', 3, 0}, {"REMARKS", 'C', 4, 0}}, {{"12", ""}, {"7", ""}}));
    // An unknown name gives a full copy. NAME is still in it, so the removal above changed the
    // written file and not the table in memory.
    db.write_remove_field("NOSUCH", dir.file("SAME.DBF").c_str());
    EXPECT_EQ(written("SAME.DBF"), written("ADD.DBF"));
}

TEST(DataBaseDeath, WritersNeedTheWholeTableInMemory) {
    TempDir dir;
    std::string path = dir.write("IN.DBF", hand_image());
    std::string out = dir.file("OUT.DBF");
    // Each pass lacks one half: first descriptors without the whole table, then the whole table
    // without descriptors.
    for (bool all : {false, true}) {
        EXPECT_EXIT(
            {
                DataBase db;
                db.open(path.c_str(), all, !all);
                db.write(out.c_str());
            },
            testing::ExitedWithCode(254), "Cannot write DataBase");
    }
}

// Records that hold nothing but their deletion flag: every writer copies no
// field data and still writes each record.
TEST(DataBase, WritersOnRecordsWithoutFieldData) {
    // The header is 32 + 1 = 33 bytes with no descriptor, and a record is its flag alone, so
    // record_size is 0.
    const std::string image = std::string("\x03\x66\x01\x01", 4) + le(2, 4) + le(33, 2) + le(1, 2) +
                              std::string(20, '\0') + "\x0D" + "  " + "\x1A";
    TempDir dir;
    DataBase db;
    db.open_mem(image.data(), i32(image.size()), true, "BARE");
    ASSERT_EQ(db.record_size(), 0);
    db.write(dir.file("SAME.DBF").c_str());
    EXPECT_EQ(TempDir::read(dir.file("SAME.DBF")), image);
    db.write_append("", dir.file("MORE.DBF").c_str());
    // The record count at offset 4 becomes 3, the 25 header bytes from offset 8 on stay, and three
    // flags follow.
    EXPECT_EQ(TempDir::read(dir.file("MORE.DBF")), image.substr(0, 4) + le(3, 4) + image.substr(8, 25) + "   \x1A");
    db.add_field("NOTHING", 'C', 0, 0, dir.file("ADD.DBF").c_str());
    EXPECT_EQ(db.field_count(), 1);
    EXPECT_EQ(db.record_count(), 2);
}

// A displacement beyond the signed range gives an offset no record reaches,
// and removing that field is refused instead of cutting at a wrapped position.
TEST(DataBaseDeath, FieldDisplacementBeyondTheSignedRange) {
    // An offset is the displacement minus 1: the first value gives 2147483647, the largest signed
    // 32 bit number, and the second goes beyond it. Opening accepts both, and the check below
    // allows a huge or a negative offset.
    for (u32 displacement : {0x80000000u, 0x80000001u}) {
        const std::string image = std::string("\x03\x66\x01\x01", 4) + le(1, 4) + le(65, 2) + le(3, 2) +
                                  std::string(20, '\0') + descriptor("FAR", 'C', displacement, 2, 0) + "\x0D" + " ab" +
                                  "\x1A";
        DataBase db;
        db.open_mem(image.data(), i32(image.size()), true, "FAR");
        EXPECT_TRUE(db.field_offset("FAR") >= db.record_size() || db.field_offset("FAR") < 0);
        TempDir dir;
        EXPECT_EXIT(db.write_remove_field("FAR", dir.file("CUT.DBF").c_str()), testing::ExitedWithCode(254),
                    "Cannot write DataBase");
    }
}

}  // namespace
