// The sample set's saved game "A year in Rome": the free game in Rome with
// its Italian restaurant staffed and on the full menu, run through a year of
// days by the game's own day, month and year steps (the report tests' aged
// world), then saved by the game as SAVE\ROME.SAV in the per-user folder the
// set carries (home/My Games/Vantrlelo 2/), so that the load page offers it
// on a first start. Run by the sample-data step after the set is written:
//
//   year_in_rome <sample set folder>
//
// Headless, on the virtual clock and a fixed seed; the save's two time
// stamps are set to a fixed moment, so that the same sources give the same
// file.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/app/game_play_hook.h"
#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"
#include "engine/base/config_file.h"
#include "engine/base/game_set.h"
#include "engine/base/misc.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/device/video_config.h"
#include "engine/ui2d/canvas.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/flow/game_hooks.h"
#include "game/flow/game_play_bridge.h"
#include "game/save/game_file.h"
#include "game/save/save_flow.h"
#include "interface/business/end_of_month_report.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "platform/clock.h"
#include "platform/d3d9_headless.h"
#include "platform/video.h"
#include "tests/support/aged_world.h"

namespace {

constexpr i32 kSeed = 2024;
constexpr const char* kUserFolder = "home/My Games/Vantrlelo 2/";
constexpr const char* kSaveName = "SAVE\\ROME.SAV";
constexpr const char* kSavePath = "SAVE/ROME.SAV";
constexpr const char* kDescription = "A year in Rome";
// The save's header is a row of blocks, each behind its 16-bit length: the
// four-byte mark, then the save's time and its local time, eight bytes
// each. Both are set to 1 January 2010, 12:00, as is the calendar second
// the game clock keeps of the moment it was saved (its real play time
// counter), which is found by its value.
constexpr long kTimeBlocks[] = {6, 16};
constexpr unsigned long long kFixedTime = 129068208000000000ull;
constexpr u32 kFixedSecond = 1262347200u;

int fail(const char* why) {
    std::fprintf(stderr, "year_in_rome: %s\n", why);
    return 1;
}

bool start_device() {
    if (!plat::select_video_backend(plat::VideoBackend::headless)) return false;
    video_config.reset();
    video_config.windowed = 1;
    if (!sys3d.init()) return false;
    texture_directory.init();
    texture_manager.init();
    return canvas.recreate();
}

// The saved file with its wall-clock moments set to the fixed one; false
// when the file is not laid out as expected.
bool fix_times(const std::string& path, u32 saved_second) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    for (long at : kTimeBlocks) {
        if (data.size() < size_t(at) + 10 || data[size_t(at)] != 8 || data[size_t(at) + 1] != 0) return false;
        for (int k = 0; k < 8; ++k)
            data[size_t(at) + 2 + size_t(k)] = static_cast<unsigned char>(kFixedTime >> (8 * k));
    }
    i32 found = 0;
    size_t where = 0;
    for (size_t i = 0; i + 4 <= data.size(); ++i)
        if (std::memcmp(&data[i], &saved_second, 4) == 0) ++found, where = i;
    if (found != 1) return false;
    std::memcpy(&data[where], &kFixedSecond, 4);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return fail("usage: year_in_rome <sample set folder>");
    if (chdir(argv[1]) != 0) return fail("the sample set's folder cannot be entered");
    const std::string user = std::filesystem::absolute(kUserFolder).string();
    std::error_code ignored;
    std::filesystem::create_directories(user + "SAVE", ignored);
    std::snprintf(user_folder_path, sizeof user_folder_path, "%s", user.c_str());

    game_play_hook = &game_play_bridge;
    tick_hooks = &game_hooks;
    plat::d3d_set_draw_history(0);
    plat::use_virtual_clock(true);
    if (!start_device()) return fail("no headless device");
    game_set.init();
    game_set.open_set(game_set.find_set("STD"));
    misc.set_random_seed(kSeed);
    game.init();
    game.load_resources();
    load_progress.end();
    game.new_game();
    sys.set_game_mode(GAME_MODE_CITY, true);
    main_menu.hide();
    misc.set_random_seed(kSeed);
    const char* why = nullptr;
    const Firm* firm = aged_world::build(&why);
    if (!firm) return fail(why);
    end_of_month_report.close();

    GameFile* entry = save_entry_named(kSaveName);
    if (!entry->save_game(kDescription)) return fail(game_file_array.last_error);
    if (!fix_times(user + kSavePath, game_clock.play_start)) return fail("the save's times cannot be set");
    // What the load page reads of it.
    game_file_array.scan("SAVE\\", false);
    const GameFile* offered = game_file_array.find(kSaveName);
    if (!offered || std::strcmp(offered->description, kDescription) != 0) return fail("the save does not list back");
    // And what a player gets who loads it: the restaurant with its year.
    const i32 firm_id = firm->id;
    const float year_sales = firm->last_year_totals[0];
    SaveLoadOptions options;
    options.with_screen = false;
    if (!load_saved_game(game_file_array.find(kSaveName), options)) return fail(game_file_array.last_error);
    const Firm* loaded = occupier_array.get_firm(firm_id);
    if (!loaded || loaded->last_year_totals[0] != year_sales) return fail("the saved year does not load back");
    std::printf("year_in_rome: %s%s saved\n", kUserFolder, kSavePath);
    sys.set_game_mode(GAME_MODE_NONE, false);
    game.clear_world();
    game.release_resources();
    game.deinit();
    game_set.deinit();
    canvas.free();
    texture_manager.deinit();
    texture_directory.deinit();
    sys3d.shutdown();
    return 0;
}
