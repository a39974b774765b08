// dBASE tables, from a file and from a table image in memory, the table
// writers run over what was read, and a ResDb linked through the table.
// The first byte picks how the table is opened, the rest is the table.
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/data_base.h"
#include "engine/base/res_db.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/dbf_writer.h"
#include "tools/datagen/res_writer.h"

namespace {

constexpr const char* kPath = "TABLE.DBF";
constexpr const char* kOut = "OUT.DBF";

void touch(const char* record, i32 size) {
    if (!record || size <= 0) return;
    volatile char sink = char(record[0] ^ record[size - 1]);
    (void)sink;
}

void walk(DataBase& db) {
    const i32 count = db.record_count() < 64 ? db.record_count() : 64;
    for (i32 n = -1; n <= count + 1; ++n) touch(db.read(n), db.record_size());
    for (i32 i = -1; i <= db.field_count() && i < 64; ++i) {
        const DbfFieldDescriptor* d = db.field_descriptor(i);
        if (!d) continue;
        char name[12] = {};
        std::memcpy(name, d->name, sizeof d->name);
        db.field_type(name);
        db.field_offset(name);
        db.field_length(name);
        db.field_decimals(name);
    }
    db.field_type("NOSUCHFIELD");
}

// The writers only work on a table held whole in memory with descriptors.
void rewrite(DataBase& db, u8 mode) {
    if (mode & 0x10) db.write(kOut);
    if (mode & 0x20) {
        std::vector<char> record(size_t(db.record_size() > 0 ? db.record_size() : 1), 'R');
        db.write_append(record.data(), kOut);
    }
    if (mode & 0x40) db.write_delete(1, kOut);
    if (mode & 0x80) {
        const DbfFieldDescriptor* first = db.field_descriptor(0);
        char name[12] = {};
        if (first) std::memcpy(name, first->name, sizeof first->name);
        db.write_remove_field(name, kOut);
        db.add_field("EXTRA", 'C', 3, 0, kOut);
    }
    DataBase again;
    if (mode & 0xF0) again.open(kOut, true, true);
    walk(again);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    using datagen::DbfColumn;
    const std::vector<DbfColumn> columns = {{"NAME", 'C', 12, 0}, {"PRICE", 'N', 8, 2}, {"ITEM", 'C', 4, 0}};
    const std::string table = datagen::dbf_image(columns, {{"Soup", "3.5", "    "}, {"Bread", "1", "    "}});
    const std::string empty = datagen::dbf_image(columns, {});
    std::vector<std::string> seeds;
    for (u8 mode : {0x00, 0x01, 0x02, 0x03, 0x07, 0xF7, 0xFB, 0x0C})
        seeds.push_back(std::string(1, char(mode)) + table);
    seeds.push_back(std::string(1, char(0xF7)) + empty);
    fuzz::setup(argc, argv, seeds);
    return 0;
}

// Mode bits: 1 all in memory, 2 descriptors, 4 from an image in memory
// (instead of the file), 8 a ResDb linked through field ITEM,
// 0xF0 the writers (tables with descriptors held in memory only).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const u8 mode = data[0];
    const u8* table = data + 1;
    const i32 table_size = i32(size - 1);
    fuzz::put(kPath, table, size_t(table_size));
    fuzz::attempt([&] {
        DataBase db;
        // A copy the size of the input, so that reading past it is caught.
        std::vector<u8> image(table, table + table_size);
        const bool in_memory = mode & 1;
        const bool descriptors = mode & 2;
        if (mode & 4)
            db.open_mem(image.data(), table_size, descriptors, "image");
        else
            db.open(kPath, in_memory, descriptors);
        walk(db);
        if (mode & 8) {
            ResDb linked;
            const i32 item = db.field_offset("ITEM");
            linked.open_linked(kPath, &db, item >= 0 ? item : 0, mode & 1);
            for (i32 n = 0; n <= db.record_count() + 1 && n < 16; ++n) {
                touch(reinterpret_cast<const char*>(linked.read_for_record(n)), 1);
                linked.seek_for_record(n);
            }
        }
        if ((mode & 0xF0) && descriptors && (in_memory || (mode & 4))) rewrite(db, mode);
    });
    return 0;
}
