// Map-item property texts: the common part and keyed options of a
// "*_pro.res" record, then the type properties of each type from the same
// bytes.
#include <string>
#include <vector>

#include "engine/base/mem.h"
#include "engine/base/text_file.h"
#include "fuzz/fuzz_support.h"
#include "game/res/map_item_res.h"
#include "tools/datagen/map_item_writer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The first seed is a whole record, for the common part and the options; the second holds only
    // keys, for the type properties.
    std::vector<std::string> seeds = {
        datagen::map_item_text({1,
                                "CHAIR",
                                "Normal Terrain Object",
                                "RESTAURANT\\CHAIR",
                                "ITEM\\CHAIR.SMO",
                                "x",
                                {{"LoadLod", "23S"}, {"HasEmitter", "1"}, {"EmitterName", "Smoke"}, {"A", "1"}}}),
        datagen::key_value_text({{"Owner", "GROUP_AI_RECNO"}, {"Building", "CORNER"}, {"RestaurantName", "NONE"}}),
    };
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::attempt([&] {
        const char* bytes = reinterpret_cast<const char*>(data);
        FileTxt text;
        text.open_mem(bytes, i32(size));
        MapItemInfo common;
        common.read_common(text);
        // Goes on from where read_common stopped: the text is not rewound in between, so the two
        // calls cannot change places.
        common.read_options(text);
        text.close();
        common.object_name();
        // Steps through the plain integers between the two constants, so create_info has to give
        // an object for each of them. The caller owns that object and deletes it at the end of the
        // round.
        for (i32 type = MAP_ITEM_FIRM; type <= MAP_ITEM_PLACE; ++type) {
            MapItemInfo* info = MapItemRes::create_info(type);
            // A new FileTxt for each type, so that each reads from the first byte and not from
            // where the type before it stopped.
            FileTxt props;
            props.open_mem(bytes, i32(size));
            info->read_properties(props);
            props.close();
            mem_delete(info);
        }
    });
    return 0;
}
