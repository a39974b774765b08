// The game's typed table readers, through the first of them (ROOM): the
// game set RESOURCE\STD.SET is the input; the set is opened, the ROOM table
// read into its records (texts, numbers, code-page conversion), every record
// fetched and looked up by its code.
#include <string>
#include <vector>

#include "engine/base/game_set.h"
#include "fuzz/fuzz_support.h"
#include "game/res/room_res.h"
#include "tools/datagen/dbf_writer.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

constexpr const char* kPath = "RESOURCE\\STD.SET";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const auto columns = datagen::parse_dbf_columns(datagen::kRoomColumns);
    const std::vector<datagen::DbfRow> rows = {
        {"KITCHEN", "Kitchen", "Where the chefs cook", "9", "3", "80", "2"},
        {"CAFE", "  Caf\xC3\xA9", "", "-12", "", "7", "99"},
    };
    const std::string set = datagen::set_image("STD", "Standard game", {{"ROOM", columns, rows}});
    const std::string narrow = datagen::set_image(
        "STD", "Standard game", {{"ROOM", datagen::parse_dbf_columns("CODE:C:8,NAME:C:25"), {{"HALL", "Hall"}}}});
    fuzz::setup(argc, argv, {set, narrow, datagen::set_image("STD", "", {{"ROOM", columns, {}}})});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(kPath, data, size);
    fuzz::attempt_in_set(
        "STD",
        [&] {
            room_res.init();
            for (i32 i = 1; i <= room_res.count && i <= 256; ++i) {
                const RoomRecord* room = room_res.get(i);
                if (room->number != i) __builtin_trap();
                room_res.find(room->code);
            }
            room_res.find("NOSUCH");
        },
        [] { room_res.deinit(); });
    return 0;
}
