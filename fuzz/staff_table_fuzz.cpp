// The staff table reader (STAFF): the game set RESOURCE\STD.SET is the input;
// the set is opened, the STAFF table read into its records (job, looks and
// names looked up, figures and the fifteen recipe slots), every record
// fetched, looked up by its name pair, and the table reset to its people.
#include <string>
#include <vector>

#include "engine/base/game_set.h"
#include "fuzz/fuzz_support.h"
#include "game/res/staff_res.h"
#include "tools/datagen/dbf_writer.h"
#include "tools/datagen/set_writer.h"

namespace {

constexpr const char* kPath = "RESOURCE\\STD.SET";

std::string staff_columns() {
    std::string c =
        "JOB:C:8,HEAD:C:20,BODY:C:20,FIRST:C:15,LAST:C:15,LISTED:C:1,AGE:N:3,GENDER:C:1,SALARY:N:6,SKILL:N:3,"
        "SPECIAL:C:1,REPUT:N:3,INSTINCT:N:3";
    for (int k = 1; k <= 15; ++k) c += ",R" + std::to_string(k) + ":C:8,S" + std::to_string(k) + ":C:3";
    return c;
}

datagen::DbfRow row(std::vector<std::string> fields) {
    fields.resize(13 + 30);
    return fields;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const auto columns = datagen::parse_dbf_columns(staff_columns().c_str());
    const std::vector<datagen::DbfRow> rows = {
        row({"CHEF", "", "ChefRosa", "ODETTE", "VIGNAL", "Y", "50", "F", "6000", "90", "1", "80", "85", "STEAK",
             "7.5"}),
        row({"WAITER", "HeadWoman", "BodyWoman", "CLAIRE", "LEROUX", "y", "999", "M", "-12", "1", "z", "", "-5"}),
    };
    const std::string set = datagen::set_image("STD", "Standard game", {{"STAFF", columns, rows}});
    const std::string narrow = datagen::set_image(
        "STD", "Standard game", {{"STAFF", datagen::parse_dbf_columns("JOB:C:8,HEAD:C:20"), {{"CHEF", ""}}}});
    fuzz::setup(argc, argv, {set, narrow});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(kPath, data, size);
    fuzz::attempt_in_set(
        "STD",
        [&] {
            staff_res.load();
            for (i32 i = 1; i <= staff_res.count && i <= 256; ++i) {
                const StaffInfo* s = staff_res.get(i);
                if (!s || s->id != i) __builtin_trap();
                if (staff_res.find_by_name(s->first_name, s->last_name) > i) __builtin_trap();
                staff_res.is_name_free(s->first_name, s->last_name);
            }
            staff_res.reset();
            if (staff_res.count != staff_res.table_count || staff_res.get(0)) __builtin_trap();
        },
        [] { staff_res.free(); });
    return 0;
}
