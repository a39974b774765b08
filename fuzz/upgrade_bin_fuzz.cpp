// RESOURCE\UPITEM.BIN, the exterior-upgrade cache: the input is the cache
// file, read beside a game set of two firm types that is older than it, so
// the cache is trusted; every record it gives is looked up again.
#include <cstdio>
#include <string>

#include "engine/base/game_set.h"
#include "fuzz/fuzz_support.h"
#include "game/res/firm_res.h"
#include "game/res/firm_upgrade_res.h"
#include "tools/datagen/dbf_writer.h"
#include "tools/datagen/set_writer.h"
#include "tools/datagen/table_schemas.h"

namespace {

std::string firm_set() {
    datagen::DbfRow steak(18), french(18);
    steak[0] = "STEAK";
    french[0] = "FRENCH";
    return datagen::set_image("STD", "Standard game",
                              {{"FIRM", datagen::parse_dbf_columns(datagen::kFirmColumns), {steak, french}}});
}

// A cache of one record for the two firm types, laid out by hand.
std::string seed_cache() {
    std::string bytes(19 + 130 + 4 + 8, '\0');
    bytes[4] = 1;
    bytes[10] = 1;
    char* r = &bytes[19];
    r[0] = 1;
    std::snprintf(r + 2, 13, "SIGN");
    std::snprintf(r + 15, 21, "SignModel");
    r[100] = 100;
    bytes[149] = 2;
    bytes[153 + 4] = 100;
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::setup(argc, argv, {seed_cache()});
    fuzz::put("RESOURCE\\STD.SET", firm_set());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(FirmUpgradeItemRes::kBinPath, data, size);
    fuzz::attempt([&] {
        struct Close {
            ~Close() {
                firm_upgrade_item_res.deinit();
                firm_res.free();
                game_set.deinit();
            }
        } close;
        game_set.init();
        game_set.open_set(game_set.find_set("STD"));
        firm_res.init_code();
        if (!firm_upgrade_item_res.is_bin_valid()) return;
        firm_upgrade_item_res.init();
        for (i32 n = 1; n <= firm_upgrade_item_res.count; ++n) {
            FirmUpgradeItemInfo* u = firm_upgrade_item_res.get(n);
            firm_upgrade_item_res.find_by_code(u->code);
            firm_upgrade_item_res.find_by_model(u->model_name);
        }
        if (firm_upgrade_item_res.total_count != firm_res.count) __builtin_trap();
    });
    return 0;
}
