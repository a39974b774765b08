// Every typed table the game reads from its game set, over one fuzzed
// RESOURCE\STD.SET: each reader runs on its own (a table it refuses ends only
// its own attempt), then is closed again. The seed is the sample data set's
// STD.SET, so every table starts from the rows the game really ships.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/sound_res.h"
#include "engine/base/game_set.h"
#include "fuzz/fuzz_support.h"
#include "game/city/building.h"
#include "game/res/city_res.h"
#include "game/city/decor.h"
#include "game/res/end_cond_res.h"
#include "game/state/messages.h"
#include "game/res/place_names.h"
#include "game/res/award_res.h"
#include "game/res/beverage_res.h"
#include "game/res/item_set_res.h"
#include "game/res/name_tables.h"
#include "game/res/room_res.h"
#include "game/res/scenario_res.h"
#include "game/res/shadow_res.h"
#include "game/res/supplier_res.h"
#include "game/res/tableware_res.h"
#include "game/res/texture_res.h"
#include "game/res/uniform_res.h"
#include "game/res/road_name_res.h"
#include "game/res/street_light_res.h"
#include "tools/datagen/set_writer.h"

namespace {

constexpr const char* kPath = "RESOURCE\\STD.SET";

struct Reader {
    void (*init)();
    void (*close)();
};

// Most readers are closed by deinit; the others name their own call.
#define READER_CLOSED_BY(object, init_call, close_call)     \
    Reader {                                                \
        [] { object.init_call; }, [] { object.close_call; } \
    }
#define READER(object, init_call) READER_CLOSED_BY(object, init_call, deinit())

const Reader kReaders[] = {
    READER(street_light_res, init()),
    READER(country_res, init()),
    READER(building_res, init()),
    READER(decor_info_array, init()),
    READER(s_date_res, init()),
    READER_CLOSED_BY(beverage_res, init(), free()),
    READER(room_res, init()),
    READER(shadow_res, init()),
    READER(road_name_res, init()),
    READER_CLOSED_BY(building_name_res, init(), free()),
    READER(place_name_res, init()),
    READER(restaurant_name_res, init()),
    READER(item_set_res, init()),
    READER(uniform_res, init()),
    READER(unit_name_res, init()),
    READER(advent_unit_res, init()),
    READER(city_res, init()),
    READER(message_res, init()),
    READER(end_cond_res, load()),
    READER(campaign_res, init()),
    READER(floor_texture_res, init("FLOOR_T", "FLOORTHM", "USERDATA\\FLOOR_T\\")),
    READER(wall_texture_res, init("WALL_T", "WALLTHM", "USERDATA\\WALL_T\\")),
    READER(supplier_res, init()),
    READER(award_res, init()),
    READER(sound_res, init()),
    READER(cook_cont_name_res, init()),
    READER(cook_cont_comp_name_res, init()),
    READER(tableware_res, init()),
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::init();
    const std::string out = fuzz::folder() + "/sample";
    datagen::sample_game_sets(VANTRELLO_SOURCE_DIR "/data/src", out);
    std::vector<std::string> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(out + "/RESOURCE"))
        if (entry.path().extension() == ".SET") seeds.push_back(fuzz::read(entry.path().string().c_str()));
    std::filesystem::remove_all(out);
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::put(kPath, data, size);
    for (const Reader& reader : kReaders) fuzz::attempt_in_set("STD", reader.init, reader.close);
    return 0;
}
