// The game-play tuning table: its text parsed directly, from a plain file,
// and from ResX and ResLX containers. The first byte picks the source.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/res/game_play.h"
#include "tools/datagen/game_play_writer.h"
#include "tools/datagen/res_writer.h"

namespace {

constexpr const char* kPath = "RESOURCE\\GAMEPLAY.RES";

// Looks every name up again through the table's own searches. When two sections share a name,
// `found` may be another section than the one walked, so the keys of `section` are then searched
// where they may be missing. The caps of 64 keep one input to at most 64 x 65 key searches.
void look_up(GamePlay& table) {
    for (u16 s = 0; s < table.section_count && s < 64; ++s) {
        GamePlaySection* section = table.sections[s];
        GamePlaySection* found = table.find_section(section->name);
        for (u16 k = 0; k < section->key_count && k < 64; ++k) table.find_key(found, section->keys[k]->name);
        table.find_key(found, "NOSUCH");
    }
    table.find_section("NOSUCH");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    const std::string first = "{SHOP}\r\n[price]12.5\r\n/ comment\r\n[name]Corner shop\r\n{STAFF}\r\n[wage]7\r\n~\r\n";
    const std::string second = "{SHOP}\r\n[price]13\r\n\r\n {X}\r\n[open]08:00 - 22:00\r\n";
    std::vector<std::string> seeds = {
        std::string(1, '\0') + first,
        std::string(1, '\1') + datagen::game_play_image({first, second}),
        std::string(1, '\2') + datagen::res_lx_image({{"A", first}, {"B", second}}),
        std::string(1, '\3') + first + second,
    };
    fuzz::setup(argc, argv, seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The mask maps all byte values onto the four sources, so 6 reads as 2. Mode 0 parses memory
    // and needs no file, which is why only the others write one.
    const u8 mode = data[0] & 3;
    if (mode) fuzz::put(kPath, data + 1, size - 1);
    fuzz::attempt([&] {
        GamePlay table;
        if (mode == 0) {
            // A copy of exactly the text's bytes, without a terminator.
            std::vector<char> text(data + 1, data + size);
            // The exact size puts a read past the text outside the allocation. A one-byte input
            // gives length 0.
            table.parse_text(text.data(), i32(text.size()));
        } else if (mode == 3) {
            table.load_file(kPath);
        } else {
            // Modes 1 and 2 differ only in the second argument, 0 or 1, and match the ResX and
            // ResLX seeds in that order.
            table.load_container(kPath, mode == 1 ? 0 : 1);
        }
        look_up(table);
    });
    return 0;
}
