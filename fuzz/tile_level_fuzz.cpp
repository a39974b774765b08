// The tile game's level reader: the input is a level text, parsed from
// exactly its bytes (as an archive record is) or read as a level file of
// the game's folder. The first byte picks the source. Without an ingredient
// table every code is unknown, so the checks refuse most levels: the
// default level then takes their place, as in play. A parsed text's map is
// then played for a while with kinds of tile of its own (the codes being
// unknown): fill, swaps, tools, gravity through its passages and the
// reshuffle on whatever board the text drew.
#include <string>
#include <vector>

#include "engine/app/sys.h"
#include "engine/base/misc.h"
#include "fuzz/fuzz_support.h"
#include "game/tutorial/tile_game.h"
#include "tools/datagen/tile_level_writer.h"

namespace {

constexpr const char* kPath = "LEVEL.TXT";
constexpr i32 kKinds = 5, kTicks = 400;

// The parsed map with three kinds of tile, one optional item and a goal
// nobody reaches, played tick by tick; the input's bytes choose the swaps
// and the tools.
void play(const uint8_t* data, size_t size) {
    TileGame& g = tile_game;
    g.ingredient_count = kKinds;
    g.goals.append_zeroed(kKinds);
    g.collected.append_zeroed(kKinds);
    g.tile_types.clear(false);
    g.optional_items.clear(false);
    for (i32 id = 1; id <= 3; ++id) g.tile_types.append(&id);
    const i32 item = 4;
    g.optional_items.append(&item);
    *static_cast<i32*>(g.goals.get(1)) = 1000000;
    g.invalid_reason = "";
    if (!g.validate()) return;
    g.state = TileGame::LOADED;
    misc.set_random_seed(i32(size));
    size_t at = 0;
    for (i32 tick = 0; tick < kTicks; ++tick) {
        sys.game_time_ms += 33;
        g.process();
        if (g.state != TileGame::IDLE || at + 3 > size) continue;
        const i32 r = data[at] % TileGame::kMaxSize, c = data[at + 1] % TileGame::kMaxSize, how = data[at + 2] % 8;
        at += 3;
        if (how < 4) {
            g.start_swap(r, c, r + (how == 0) - (how == 1), c + (how == 2) - (how == 3));
        } else {
            g.tool_charge[how - 4] = TileGame::kFullCharge;
            g.use_tool(how - 4, r, c);
        }
    }
}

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
            play(data + 1, size - 1);
        }
        tile_game.reset(false);
    });
    return 0;
}
