// The game-rule tables of RESOURCE\STD.SET with fields of their own: the goal
// table ECOND (kind names, value formats, target ranges), the MESSAGE table
// (keywords, flags, values reaching across columns) and PLACNAME (names and
// the three place values). Every row is fetched and looked up again.
#include <string>
#include <vector>

#include "engine/base/game_set.h"
#include "fuzz/fuzz_support.h"
#include "game/res/end_cond_res.h"
#include "game/flow/game.h"
#include "game/state/messages.h"
#include "game/res/place_names.h"
#include "tools/datagen/dbf_writer.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

constexpr const char* kPath = "RESOURCE\\STD.SET";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string set = datagen::set_image(
        "STD", "Standard game",
        {{"ECOND",
          datagen::parse_dbf_columns(datagen::kEndConditionColumns),
          {{"Game Score", "Score", "%1d points", "", "100", "1000"}, {"Odd", "Odd", "%1f", "", "", ""}}},
         {"MESSAGE",
          datagen::parse_dbf_columns(datagen::kMessageColumns),
          {{"FIRM", "URGENT", "HOUR", "PERIOD", "CHEF", "CHEFQUIT", "A chef has quit", "", "Y", "y", "12", "34"}}},
         {"PLACNAME",
          datagen::parse_dbf_columns(datagen::kPlaceNameColumns),
          {{"Intro", "The opening scene", "", "10", "12", "3"}}}});
    fuzz::setup(argc, argv, {set});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(kPath, data, size);
    fuzz::attempt_in_set(
        "STD",
        [&] {
            end_cond_res.load();
            for (i32 i = 1; i <= end_cond_res.count; ++i) {
                if (end_cond_res.get(i)->number != u8(i)) __builtin_trap();
                end_cond_res.find_by_name(end_cond_res.get(i)->name);
                EndCond goal;
                goal.clear();
                goal.set(u8(i), 1.0f, 0, 0.0f, 0);
                goal.format_value(END_COND_THIS_MONTH);
            }
            message_res.init();
            for (i32 i = 1; i <= message_res.count; ++i)
                if (message_res.get(i)->id != i) __builtin_trap();
            place_name_res.init();
            for (i32 i = 1; i <= place_name_res.count; ++i) place_name_res.find_name(place_name_res.get(i)->name);
        },
        [] {
            end_cond_res.free();
            message_res.free();
            place_name_res.free();
        });
    return 0;
}
