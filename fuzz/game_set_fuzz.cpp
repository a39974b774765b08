// Game sets: RESOURCE\*.SET scanned for their HEADER tables, the set opened
// and every table of it opened by name and read.
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/game_set.h"
#include "fuzz/fuzz_support.h"
#include "tools/datagen/set_writer.h"

namespace {

constexpr const char* kPath = "RESOURCE\\FUZZ.SET";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    using datagen::SetTable;
    // One table with two records, one with fields but no records, and one with a single one-digit
    // column; the second seed below is a set without any table.
    const std::vector<SetTable> tables = {
        {"DISHES", {{"NAME", 'C', 12, 0}, {"PRICE", 'N', 6, 2}}, {{"Soup", "3.5"}, {"Pie", "4"}}},
        {"STAFF", {{"NAME", 'C', 10, 0}}, {}},
        {"RELEASE", {{"V", 'N', 2, 0}}, {{"1"}}},
    };
    fuzz::setup(argc, argv,
                {datagen::set_image("FUZZ", "A set to start from", tables), datagen::set_image("FUZZ", "", {})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Written before `init` runs, since that call looks for the sets on disk.
    fuzz::put(kPath, data, size);
    fuzz::attempt([&] {
        GameSet sets;
        sets.init();
        const i32 n = sets.find_set("FUZZ");
        // Leaves only the lambda: an input in which no set FUZZ is found is still an accepted one.
        if (!n) return;
        sets.open_set(n);
        // Limits the tables opened for one input to 32; index records are numbered from 1.
        const i32 count = sets.set_res.count < 32 ? sets.set_res.count : 32;
        for (i32 i = 1; i <= count; ++i) {
            const ResXIndex* record = sets.set_res.get_index_record(i);
            // Nine bytes are copied into ten zeroed ones, so the last stays 0 and ends the name
            // even when the stored field fills all nine.
            char name[10] = {};
            std::memcpy(name, record->name, 9);
            DataBase* db = sets.open_db(name);
            for (i32 r = 1; r <= db->record_count() && r < 32; ++r) {
                const char* rec = db->read(r);
                if (rec && db->record_size() > 0) {
                    // Reading the last byte checks that the record is readable to its full stated
                    // size; `volatile` keeps the compiler from dropping the read.
                    volatile char sink = rec[db->record_size() - 1];
                    (void)sink;
                }
            }
        }
        sets.deinit();
    });
    return 0;
}
