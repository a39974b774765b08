// The job table reader (UNIT): the game set RESOURCE\STD.SET is the input;
// the set is opened, the UNIT table read into its records (codes, shown
// names, the three staff limits, which must be numbers), every record
// fetched and looked up by its code.
#include <string>
#include <vector>

#include "engine/base/game_set.h"
#include "fuzz/fuzz_support.h"
#include "game/res/unit_res.h"
#include "tools/datagen/dbf_writer.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

constexpr const char* kPath = "RESOURCE\\STD.SET";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const auto columns = datagen::parse_dbf_columns(datagen::kUnitColumns);
    const std::vector<datagen::DbfRow> rows = {
        {"CUSTOMER", "Customer", "A guest", "0", "0", "0"},
        {"CHEF", "Chef", "Cooks", "4", "6", "8"},
        {"WAITER", "Serveur \xC3\xA9", "", "", "-2", "999"},
    };
    const std::string set = datagen::set_image("STD", "Standard game", {{"UNIT", columns, rows}});
    const std::string text_limits = datagen::set_image(
        "STD", "Standard game",
        {{"UNIT",
          datagen::parse_dbf_columns("CODE:C:8,NAME:C:20,NOTE:C:40,LIMIT_A:C:3,LIMIT_B:C:3,LIMIT_C:C:3"),
          {{"CHEF", "Chef", "", "4", "x6", "8"}}}});
    const std::string narrow = datagen::set_image(
        "STD", "Standard game", {{"UNIT", datagen::parse_dbf_columns("CODE:C:8,NAME:C:20"), {{"CHEF", "Chef"}}}});
    fuzz::setup(argc, argv, {set, text_limits, narrow});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(kPath, data, size);
    fuzz::attempt_in_set(
        "STD",
        [&] {
            unit_res.load();
            for (i32 i = 1; i <= unit_res.count && i <= 256; ++i) {
                const UnitJob* job = unit_res.job(i);
                if (!job || job->number != i) __builtin_trap();
                unit_res.find_job(job->code);
                unit_res.get_job_name(i);
            }
            unit_res.find_job("NOSUCH");
            if (unit_res.get_job_name(0) || unit_res.get_job_name(unit_res.count + 1)) __builtin_trap();
        },
        [] { unit_res.free(); });
    return 0;
}
