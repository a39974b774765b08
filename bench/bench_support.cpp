/*
 * Shared setup and teardown for the benchmark programs. A `BenchData` owns a temporary folder with
 * the sample data set and, once entered, makes it the working folder until it is destroyed. On top
 * of that stand three layers: the headless device, a world or sandbox game that starts this device
 * first, and the `main` bodies that take the flags before running the benchmarks. Each stop
 * function undoes its start in roughly reverse order, with the device last. Failures in the data
 * folder end the process, while a device that cannot start is reported to the caller.
 */
#include "bench/bench_support.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/app/game_play_hook.h"
#include "engine/app/sys.h"
#include "engine/base/game_set.h"
#include "engine/base/misc.h"
#include "engine/app/tick_hooks.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/device/video_config.h"
#include "engine/scene/view.h"
#include "engine/base/config_file.h"
#include "engine/ui2d/canvas.h"
#include "game/business/group.h"
#include "game/flow/game.h"
#include "game/state/game_clock.h"
#include "game/flow/game_hooks.h"
#include "game/flow/game_play_bridge.h"
#include "interface/frontend/loading_progress.h"
#include "interface/frontend/main_menu.h"
#include "platform/clock.h"
#include "tests/support/aged_world.h"
#include "platform/d3d9_headless.h"
#include "platform/video.h"
#include "tools/datagen/sample.h"

BenchData::BenchData() {
    char pattern[] = "/tmp/vantrello-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("bench: no temporary folder");
        std::exit(1);
    }
    // `mkdtemp` has replaced the X's in `pattern` in place, so this is the name of the folder it
    // made.
    root = pattern;
    // Writing the set opens the movie libraries (its sample movies), one of
    // which runs an instruction valgrind 3.19 does not know as it loads: a
    // set the build wrote already is copied instead, so that the programs
    // run under callgrind. Its per-user folder is left behind.
    if (const char* built = std::getenv("VANTRELLO_BENCH_DATA"); built && built[0]) {
        namespace fs = std::filesystem;
        // One error code serves the whole copy. A folder that cannot be opened gives an empty loop
        // and is caught by the check after it. The loop stops at the first failed copy, because
        // the next successful one would clear the code.
        std::error_code failed;
        for (const fs::directory_entry& entry : fs::directory_iterator(built, failed)) {
            if (entry.path().filename() == "home") continue;
            fs::copy(entry.path(), fs::path(root) / entry.path().filename(), fs::copy_options::recursive, failed);
            if (failed) break;
        }
        if (failed) {
            std::fprintf(stderr, "bench: the data set %s could not be copied: %s\n", built, failed.message().c_str());
            std::exit(1);
        }
    } else {
        datagen::sample_all(VANTRELLO_DATA_SOURCES, root);
    }
    // Needed after a copy, which skips `home`; a folder that already exists is no error here.
    std::filesystem::create_directories(home());
}

// Leaves the folder before deleting it. `old_cwd` is empty when `enter` was never called, and then
// there is nowhere to go back to.
BenchData::~BenchData() {
    if (!old_cwd.empty() && chdir(old_cwd.c_str()) != 0) std::perror("bench: cannot go back");
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

// Call it once per object: a second call would record the data folder itself as the place to
// return to.
void BenchData::enter() {
    old_cwd = std::filesystem::current_path().string();
    if (chdir(root.c_str()) != 0) {
        std::perror("bench: cannot enter the data folder");
        std::exit(1);
    }
}

void start_as_program(bool game_ticks) {
    game_play_hook = &game_play_bridge;
    tick_hooks = game_ticks ? &game_hooks : nullptr;
    plat::d3d_set_draw_history(0);
}

bool start_headless_device(const char* program) {
    // The backend has to be chosen before `sys3d.init`, which starts the device on it.
    if (!plat::select_video_backend(plat::VideoBackend::headless)) {
        std::fprintf(stderr, "%s: no headless device\n", program);
        return false;
    }
    video_config.reset();
    video_config.windowed = 1;
    if (!sys3d.init()) {
        std::fprintf(stderr, "%s: the device did not start\n", program);
        return false;
    }
    texture_directory.init();
    texture_manager.init();
    return true;
}

void stop_headless_device() {
    texture_manager.deinit();
    texture_directory.deinit();
    sys3d.shutdown();
}

void aim_bench_view(View& view, Scene& scene, float distance) {
    constexpr float kPitch = 0.9f;
    view.reset();
    view.init();
    // The corners are inclusive: 0 to 639 and 0 to 479 give 640 x 480.
    view.set_viewport(nullptr, nullptr, 0, 0, 639, 479);
    CameraParams camera;
    camera.init();
    camera.pitch = kPitch;
    camera.distance = distance;
    view.set_camera(&camera);
    view.set_scene(&scene);
}

bool start_bench_world(const char* program, bool with_canvas, float minute) {
    if (!start_headless_device(program)) return false;
    if (with_canvas && !canvas.recreate()) return false;
    game_set.init();
    game_set.open_set(game_set.find_set("STD"));
    // Seeded before the game is set up, so that random draws during the setup repeat from run to
    // run too.
    misc.set_random_seed(1);
    game.init();
    game.load_resources();
    game.init_world();
    const u8 colour[4] = {0, 0, 255, 255};
    group_array.add(GROUP_CLASS_PLAYER, "Bench", "B", colour);
    game_clock.init(2009, 1, 1);
    // Counted from midnight: 12 * 60 = 720 is noon.
    game_clock.minute = minute;
    return true;
}

// `with_canvas` must match the value given to `start_bench_world`, or the canvas is left allocated
// or freed without having been made.
void stop_bench_world(bool with_canvas) {
    game.clear_world();
    game.release_resources();
    game.deinit();
    game_set.deinit();
    if (with_canvas) canvas.free();
    stop_headless_device();
}

void take_bench_flags(int* argc, char** argv, const char* extra_usage) {
    benchmark::Initialize(argc, argv);
    // `Initialize` removes the flags it knows and keeps the program name, so a count of 1 means
    // nothing is left over. With `--benchmark_filter=x --foo` the count is 2 and `argv[1]` is
    // `--foo`. Programs with flags of their own must take them off before this call.
    if (*argc <= 1) return;
    std::fprintf(stderr, "%s: unknown option '%s'\n", argv[0], argv[1]);
    std::fflush(stderr);
    benchmark::PrintDefaultHelp();
    if (extra_usage) std::printf("%s", extra_usage);
    std::fflush(stdout);
    std::exit(2);
}

int run_plain_benchmarks(int argc, char** argv) {
    take_bench_flags(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

int run_business_benchmarks(int argc, char** argv, void (*finish)()) {
    take_bench_flags(&argc, argv);
    start_as_program(true);
    BenchData data;
    data.enter();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs while `data` still exists, so the world is stopped before its folder is deleted.
    finish();
    return 0;
}

Firm* start_sandbox_game(const char* program, const BenchData& data, int seed, const char* city) {
    if (!start_headless_device(program) || !canvas.recreate()) return nullptr;
    plat::use_virtual_clock(true);
    game_set.init();
    game_set.open_set(game_set.find_set("STD"));
    misc.set_random_seed(seed);
    std::snprintf(user_folder_path, sizeof user_folder_path, "%s/", data.home().c_str());
    game.init();
    game.load_resources();
    load_progress.end();
    game.new_game();
    sys.set_game_mode(GAME_MODE_CITY, true);
    main_menu.hide();
    // Seeded again because loading and `new_game` may have drawn numbers; the sandbox then starts
    // from the same point of the sequence for a given `seed`.
    misc.set_random_seed(seed);
    Firm* firm = aged_world::start_sandbox(city, aged_world::kItalianCuisine);
    if (!firm) std::fprintf(stderr, "%s: the sandbox did not start with a restaurant\n", program);
    return firm;
}
