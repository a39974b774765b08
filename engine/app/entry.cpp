#include "engine/app/entry.h"

#include <cstring>
#include <string>

#include "engine/app/config.h"
#include "engine/app/crash_handler.h"
#include "engine/app/msg_box_guard.h"
#include "engine/app/sys.h"
#include "engine/app/tick_hooks.h"
#include "engine/base/config_file.h"
#include "engine/base/error.h"
#include "engine/base/file.h"
#include "engine/base/misc.h"
#include "engine/device/sys3d.h"
#include "engine/device/video_config.h"
#include "platform/files.h"
#include "platform/pointer_hold.h"
#include "platform/process.h"
#include "platform/video.h"
#include "platform/win32.h"

namespace {

// The data tools of the command line. Each one ends the process; the ones
// whose subsystem is not part of this build say so and end with a failure.
struct CommandLineTool {
    const char* name;
    const char* needs;
    bool script_tool;
};

constexpr CommandLineTool kTools[] = {
    {"INTRO", "the morph keyframe merger", false},  {"OPINION", "the opinion compiler", false},
    {"SCRIPT", "the script archives", true},        {"SCRIPT_DIFF", "the dialogue tables", true},
    {"CHECKLOCALIZE", "the script compiler", true}, {"TESTSCRIPT", "the script compiler", true},
};

// Appends `part` to `path` (capacity 261), ending the program when the
// per-user folder would not fit.
void append_path(char* path, const char* part) {
    size_t have = std::strlen(path);
    size_t add = std::strlen(part);
    if (have + add > 260) {
        error.fatal("The user folder path is too long: %s%s", path, part);
        return;
    }
    std::memcpy(path + have, part, add + 1);
}

// A device that refused the stored display settings would refuse every
// later start as well: the defaults go into the file for the next start, and
// the message names the file so the player knows where the settings live.
void reset_refused_video_settings() {
    char path[File::kMaxPath + 1];
    user_file_path(path, "VCONFIG.DAT");
    u8 refused[VideoConfig::kSize];
    u8 defaults[VideoConfig::kSize];
    video_config.to_bytes(refused);
    video_config.set_defaults();
    video_config.to_bytes(defaults);
    video_config.save();
    const std::string shown = plat::resolve_path(path);
    if (std::memcmp(refused, defaults, sizeof refused) != 0)
        error.message(
            "The 3D device could not be set up with the display settings in %s; they are set back to "
            "their defaults for the next start.",
            shown.c_str());
    else
        error.message("The 3D device could not be set up with the default display settings in %s.", shown.c_str());
}

int start_game(HINSTANCE instance) {
    if (select_cpu_math_module()) return 0;
    // A window on the display when there is one (or VANTRELLO_VIDEO says
    // so); otherwise headless on the virtual clock. A display that is named
    // but cannot be opened ends the start: a headless run in its place would
    // show nothing and never end.
    plat::choose_video_backend();
    if (plat::named_display_failed()) return 0;

    bool heap_marker = misc.file_exists("check_heap_memory.sys");
    if (heap_marker) heap_log = std::fopen(plat::resolve_path("heap_memory.log").c_str(), "w");

    create_save_folder(nullptr);

    bool video_missing = load_config_files();

    if (!sys.init(instance)) {
        // Direct3D stood but refused the device: the settings are to blame.
        if (sys3d.device_state == DEVICE_STATE_ADAPTER) reset_refused_video_settings();
        return 0;
    }
    error.on_fatal_start = error_fatal_hook;
    error.before_box = enter_system_dialog;
    error.after_box = leave_system_dialog;

    if (sys3d.device) sys3d.create_depth_surface(1024, 1024);
    misc.randomize();
    entry_misc.randomize();

    if (config_missing || video_missing) game_config.detect_detail_level();

    // The game's start-up runs the main loop; without a game installed the
    // loop runs here on its own.
    if (!tick_hooks || !tick_hooks->run_game()) sys.run(0);
    // The pointer is free while the game shuts down and after.
    plat::release_pointer_for_exit();
    sys.shutdown();
    if (heap_marker && heap_log) {
        std::fclose(heap_log);
        heap_log = nullptr;
    }
    return 1;
}

}  // namespace

void error_fatal_hook() {}

bool load_config_files() {
    if (!display_options.load(nullptr)) display_options.set_defaults();
    if (!game_config.load(nullptr)) {
        config_missing = 1;
        game_config.set_defaults();
    }
    bool video_missing = false;
    if (!video_config.load("VCONFIG.DAT")) {
        video_missing = true;
        video_config.set_defaults();
    }
    if (game_config.hdr) {
        video_config.multisample_type = 0;
        video_config.multisample_quality = 0;
    }
    return video_missing;
}

int next_token(const char* text, int* start, int* end) {
    auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    int i = 0;
    while (text[i] && separator(text[i])) ++i;
    *start = i;
    while (text[i] && !separator(text[i])) ++i;
    *end = i;
    return i - *start;
}

// The whole argument must name the tool: a prefix match would run SCRIPT
// for SCRIPT_DIFF.
static bool names_tool(const char* argument, const char* name) {
    for (; *argument && *name; ++argument, ++name)
        if (misc.lower_char(*argument) != misc.lower_char(*name)) return false;
    return *argument == 0 && *name == 0;
}

int run_command_line_tool(int argc, char** argv, int* exit_code) {
    if (argc < 2 || !argv[1]) return 1;
    if (exit_code) *exit_code = 0;
    for (const CommandLineTool& tool : kTools) {
        if (!names_tool(argv[1], tool.name)) continue;
        if (std::strcmp(tool.name, "INTRO") == 0 && intro_tool) {
            int result = intro_tool(argc - 2, argv + 2);
            if (exit_code) *exit_code = result;
            return 0;
        }
        if (std::strcmp(tool.name, "OPINION") == 0 && opinion_compiler) {
            int result = opinion_compiler(argc, argv);
            if (exit_code) *exit_code = result;
            return 0;
        }
        if (tool.script_tool && script_tool_runner) {
            script_tool_runner->run(tool.name);
            return 0;
        }
        error.fatal("The %s tool is not available in this build: it needs %s.", tool.name, tool.needs);
        return 0;
    }
    return 1;
}

// The vector maths are plain code built into the program, so every processor
// is supported and there is no module to choose or install.
int select_cpu_math_module() { return 0; }

void create_save_folder(void* window) {
    user_folder_path[0] = 0;
    char path[261] = {};
    // Without a documents folder the per-user files go below the working
    // folder rather than below the root of the file system.
    if (SHGetSpecialFolderPathA(static_cast<HWND>(window), path, CSIDL_PERSONAL, TRUE) && path[0])
        append_path(path, "\\");
    append_path(path, "My Games\\");
    plat::create_folder(path);
    append_path(path, "Vantrlelo 2\\");
    plat::create_folder(path);
    std::memcpy(user_folder_path, path, std::strlen(path) + 1);
}

int win_main(void* instance, int argc, char** argv) {
    // Before anything can install handlers of its own (the window system,
    // the controllers).
    plat::install_stop_signals();
    instance_lock = plat::acquire_instance_lock("VANTRELLO MUTEX");
    if (instance_lock < 0) return 0;

    MEMORYSTATUS status{};
    status.dwLength = sizeof(status);
    GlobalMemoryStatus(&status);
    available_physical_memory = status.dwAvailPhys;

    if (HWND other = FindWindowA("KQ", game_title)) {
        ShowWindow(other, 9);
        plat::release_instance_lock(instance_lock);
        return 0;
    }

    install_crash_handler(&crash_handler);
    int tool_exit_code = 0;
    if (!run_command_line_tool(argc, argv, &tool_exit_code)) return tool_exit_code;

    crash_guard_begin();
    int result = start_game(static_cast<HINSTANCE>(instance));
    crash_guard_end();
    return result;
}
