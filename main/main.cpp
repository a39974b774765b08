// Program entry. The application shell is not built yet: for now the entry
// brings up what the engine base library can already do with the data set
// in the working folder and reports it.
#include <cstdio>

#include "engine/base/code_page.h"
#include "engine/base/error.h"
#include "engine/base/game_set.h"
#include "engine/base/mem.h"
#include "engine/base/misc.h"

int main() {
    misc.randomize();
    if (misc.file_exists("RESOURCE\\CODEPAGE.RES")) load_code_page("RESOURCE\\CODEPAGE.RES");

    std::printf("Loading game_set\n");
    game_set.init();
    for (i32 i = 0; i < game_set.set_count; ++i)
        std::printf("  set %s: %s\n", game_set.sets[i].code, game_set.sets[i].description);
    i32 std_set = game_set.find_set("STD");
    if (std_set == 0) {
        error.message("The game set STD is missing.");
        return 0;
    }
    game_set.open_set(std_set);
    std::printf("Opened set STD; text mode %d; %d tracked blocks live\n", text_mode(), mem.block_count());
    game_set.deinit();
    return 1;
}
