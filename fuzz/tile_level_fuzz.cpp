// The tile game's level reader: the input is a level text, parsed from
// exactly its bytes (as an archive record is) or read as a level file of
// the game's folder. The first byte picks the source. Without an ingredient
// table every code is unknown, so the checks refuse most levels: the
// default level then takes their place, as in play.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/tutorial/tile_game.h"
#include "tools/datagen/tile_level_writer.h"

namespace {

constexpr const char* kPath = "LEVEL.TXT";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    datagen::TileLevelContent content;
    content.map = {"x11x", "1#21", "1o11", "1111"};
    content.tile_types = {"BEEF", "ONION", "TOMATO"};
    content.optional_items = {"EGG"};
    content.goals = {{"BEEF", 5}};
    content.time_limit_ms = 30000;
    content.tools = {0.5f, 0.25f};
    content.tutorial = 1;
    const std::string level = datagen::tile_level_text(content);
    content.lf_only = true;
    fuzz::setup(argc, argv, {std::string(1, '\0') + level, std::string(1, '\1') + datagen::tile_level_text(content)});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool from_file = data[0] & 1;
    if (from_file) fuzz::put(kPath, data + 1, size - 1);
    fuzz::attempt([&] {
        if (from_file) {
            tile_game.open_level_file(kPath);
        } else {
            // A copy of exactly the text's bytes, without a terminator.
            std::vector<char> text(data + 1, data + size);
            tile_game.reset(true);
            tile_game.load_level(text.data(), i32(text.size()));
            tile_game.validate();
        }
        tile_game.reset(false);
    });
    return 0;
}
