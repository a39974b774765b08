#include "bench/bench_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/app/game_play_hook.h"
#include "engine/app/tick_hooks.h"
#include "engine/device/sys3d.h"
#include "engine/device/texture_directory.h"
#include "engine/device/texture_manager.h"
#include "engine/device/video_config.h"
#include "engine/scene/view.h"
#include "game/flow/game_hooks.h"
#include "game/flow/game_play_bridge.h"
#include "platform/d3d9_headless.h"
#include "platform/video.h"
#include "tools/datagen/sample.h"

BenchData::BenchData() {
    char pattern[] = "/tmp/vantrello-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("bench: no temporary folder");
        std::exit(1);
    }
    root = pattern;
    datagen::sample_all(VANTRELLO_DATA_SOURCES, root);
    std::filesystem::create_directories(home());
}

BenchData::~BenchData() {
    if (!old_cwd.empty() && chdir(old_cwd.c_str()) != 0) std::perror("bench: cannot go back");
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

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
    view.set_viewport(nullptr, nullptr, 0, 0, 639, 479);
    CameraParams camera;
    camera.init();
    camera.pitch = kPitch;
    camera.distance = distance;
    view.set_camera(&camera);
    view.set_scene(&scene);
}
