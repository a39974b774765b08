// Saved games on hostile bytes: the input is a whole save file, read as a
// load reads it (unpacked in memory when it does not begin with the magic,
// the header and final marker checked), then its header and 43 sections
// read into a cleared world without resources. Seeds: a save of a small
// world made by the game's own writer, its packed copy and cuts of it.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/config_file.h"
#include "engine/base/file.h"
#include "engine/base/lzw.h"
#include "fuzz/fuzz_support.h"
#include "game/business/firm_array.h"
#include "game/city/city_array.h"
#include "game/city/city_box.h"
#include "game/city/decor.h"
#include "game/city/occupier_array.h"
#include "game/flow/event_registry.h"
#include "game/flow/game.h"
#include "game/flow/messages.h"
#include "game/flow/mysterious_item.h"
#include "game/flow/pop_rank.h"
#include "game/flow/random_customer.h"
#include "game/res/award_res.h"
#include "game/res/campaign_vars.h"
#include "game/save/game_file.h"
#include "platform/files.h"

namespace {

constexpr const char* kName = "SAVE\\FUZZ.SAV";

void use_fuzz_folder() {
    std::snprintf(user_folder_path, sizeof user_folder_path, "%s/", fuzz::folder().c_str());
    plat::create_folder((fuzz::folder() + "/SAVE").c_str());
}

void clear_loaded_world() {
    occupier_array.deinit();
    firm_array.clear();
    decor_array.clear();
    city_box_array.deinit();
    city_array.deinit();
    award_array.clear();
    campaign_var_list.clear();
    message_array.clear();
    event_registry.deinit();
    pop_rank.free();
    random_customer_system.clear();
    mysterious_item_array.clear();
    game.free_end_conds();
}

std::string sample_save() {
    use_fuzz_folder();
    message_array.add(3, "The chef quit.", 0);
    campaign_var_list.set("MET_CRITIC", CAMPAIGN_VAR_INT, "1");
    award_array.add(2);
    pop_rank.add_recipe(4);
    event_registry.add(1, EVENT_TYPE_MESSAGE);
    GameFile entry{};
    std::snprintf(entry.name, sizeof entry.name, "%s", "SAVE\\SEED.SAV");
    entry.save_game("Seed");
    clear_loaded_world();
    fuzz::enter_folder();
    std::string bytes = fuzz::read("SAVE\\SEED.SAV");
    fuzz::leave_folder();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    const std::string save = sample_save();
    std::vector<std::string> seeds{save};
    Lzw coder;
    std::string packed(save.size() * 2 + 64, '\0');
    const i32 n = coder.compress_to(save.data(), i32(save.size()), packed.data(), i32(packed.size()));
    if (n > 0) seeds.push_back(packed.substr(0, size_t(n)));
    for (size_t cut : {size_t(193), save.size() / 3, save.size() / 2, save.size() - 6})
        seeds.push_back(save.substr(0, cut));
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        use_fuzz_folder();
        fuzz::put(kName, data, size);
        GameFile entry{};
        std::snprintf(entry.name, sizeof entry.name, "%s", kName);
        game_file_array.last_error[0] = 0;
        if (entry.prepare_load()) {
            File file;
            file.open_image(kName, entry.prepared, u32(entry.prepared_size), true);
            if (entry.read_header(file)) entry.read_body(file);
            file.close();
            entry.drop_prepared();
        }
        clear_loaded_world();
    });
    return 0;
}
