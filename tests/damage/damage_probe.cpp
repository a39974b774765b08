// The game itself, headless, with a driver in its tick that the damage
// campaigns (scripts/damaged_saves, scripts/damaged_data) use to run many
// cases in one process:
//
//   damage_probe write <save>       starts a free game from the title menu's
//                                   sandbox, plays it a while and saves it
//                                   through the game's own writer; the save
//                                   is copied to <save>.
//   damage_probe load <good> <case>...
//                                   loads <good>, then each damaged <case>
//                                   through the load the quick-load key uses,
//                                   each followed by <good> and 300 ticks of
//                                   play; one line per step on stderr
//                                   ("@case", "@outcome", "@played"). A case
//                                   that leaves a game in play (loaded, or
//                                   the game kept) gets a day change first,
//                                   and "@nonfinite <what>" names each
//                                   company's cash, the clock or the economy
//                                   that is then no number.
//   damage_probe serve              reads run folders from stdin, one a line;
//                                   for each it forks a fresh game that runs
//                                   in <folder>/data with <folder>/home as
//                                   the per-user folder, its output in
//                                   <folder>/out and <folder>/err, and
//                                   prints the child's end ("exit N",
//                                   "signal N"). Only the one process pays
//                                   the sanitizers' start. Each game starts
//                                   and quits the twelve tutorial lessons
//                                   one a tick after it settles, so that
//                                   every lesson file is read.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>

#include "engine/app/entry.h"
#include "engine/app/game_play_hook.h"
#include "engine/app/sys.h"
#include "engine/base/config_file.h"
#include "game/business/group.h"
#include "game/business/group_base.h"
#include "game/cityview/city_view.h"
#include "game/flow/game.h"
#include "game/flow/game_hooks.h"
#include "game/flow/game_play_bridge.h"
#include "game/save/game_file.h"
#include "game/save/save_flow.h"
#include "game/state/economy_index.h"
#include "game/state/game_clock.h"
#include "game/tutorial/tutorial.h"
#include "interface/frontend/main_menu.h"
#include "interface/frontend/sand_box_panel.h"
#include "platform/d3d9_headless.h"

namespace {

constexpr int kSettleTicks = 5;
constexpr int kPlayTicks = 300;
constexpr const char* kGoodName = "SAVE\\KQ0000.SAV";
constexpr const char* kCaseName = "SAVE\\KQ0001.SAV";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

std::string user_path(const char* name) {
    std::string path = std::string(user_folder_path) + name;
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

bool load_named(const char* name) {
    GameFile entry{};
    std::snprintf(entry.name, sizeof entry.name, "%s", name);
    return load_saved_game(&entry);
}

void finish() { sys.close_requested = 1; }

// The game in play past a day change, where a number that is no number in a
// save or a table reaches the companies' books; one line per such value.
void check_day_change() {
    if (sys.game_mode != GAME_MODE_CITY) return;
    game_clock.change_day();
    for (i32 id = 1; id <= group_array.count(); ++id)
        if (const GroupBase* g = group_array.get(id); g && !std::isfinite(g->get_cash()))
            std::fprintf(stderr, "@nonfinite company %d cash\n", int(id));
    if (!std::isfinite(game_clock.minute)) std::fprintf(stderr, "@nonfinite clock minute\n");
    if (!std::isfinite(economy_index.rate)) std::fprintf(stderr, "@nonfinite economy index\n");
}

// The driver: one step per tick, before the game's own clock step.
class ProbeHooks : public GameHooks {
public:
    void clock_step() override {
        drive();
        GameHooks::clock_step();
    }

    std::string mode, good;
    std::vector<std::string> cases;

private:
    void drive() {
        ++tick;
        if (tick < kSettleTicks || done) return;
        if (mode == "write")
            drive_write();
        else
            drive_load();
    }

    void drive_write() {
        if (!started) {
            started = true;
            main_menu.hide();
            sand_box_panel.show();
            sand_box_panel.go_to_page(2);
            if (!sand_box_panel.start_game()) {
                std::fprintf(stderr, "@write the sandbox did not start\n");
                done = true;
                finish();
            }
            return;
        }
        if (++played < kPlayTicks) return;
        const bool saved = save_game_to(save_entry_named(kGoodName), "Sandbox", city_view.view);
        const bool copied = saved && write_file(good, read_file(user_path(kGoodName)));
        std::fprintf(stderr, "@write %s\n", copied ? "saved" : game_file_array.last_error);
        done = true;
        finish();
    }

    void drive_load() {
        if (!started) {
            started = true;
            if (!write_file(user_path(kGoodName), read_file(good)) || !load_named(kGoodName)) {
                std::fprintf(stderr, "@good-failed %s\n", game_file_array.last_error);
                done = true;
                finish();
            }
            return;
        }
        if (playing) {
            if (++played < kPlayTicks) return;
            playing = false;
            std::fprintf(stderr, "@played\n");
        }
        if (next >= cases.size()) {
            done = true;
            finish();
            return;
        }
        const std::string& path = cases[next++];
        std::fprintf(stderr, "@case %s\n", path.c_str());
        write_file(user_path(kCaseName), read_file(path));
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = load_named(kCaseName);
        const long ms = long(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        const char* kind = loaded ? "loaded" : main_menu.visible ? "title" : "kept";
        std::fprintf(stderr, "@outcome %s %ld %s\n", kind, ms, loaded ? "-" : game_file_array.last_error);
        if (!main_menu.visible) check_day_change();
        main_menu.hide();
        if (!load_named(kGoodName)) {
            std::fprintf(stderr, "@good-failed %s\n", game_file_array.last_error);
            done = true;
            finish();
            return;
        }
        playing = true;
        played = 0;
    }

    int tick = 0, played = 0;
    size_t next = 0;
    bool started = false, done = false, playing = false;
};

ProbeHooks probe_hooks;

// The served games' driver: lesson n starts and is quit at tick settle + n.
class LessonHooks : public GameHooks {
public:
    void clock_step() override {
        const int lesson = ++tick - kSettleTicks;
        if (lesson >= 1 && lesson <= Tutorial::kLessons && tutorial.start(lesson)) tutorial.quit_lesson();
        GameHooks::clock_step();
    }

private:
    int tick = 0;
};

LessonHooks lesson_hooks;

int run_game(int argc, char** argv, TickHooks* hooks) {
    game_play_hook = &game_play_bridge;
    tick_hooks = hooks;
    plat::d3d_set_draw_history(0);
    return win_main(nullptr, argc, argv);
}

// One game per line of stdin, each in a child forked from this process.
int serve(char* self) {
    std::string folder;
    while (std::getline(std::cin, folder)) {
        if (folder.empty()) continue;
        std::cout.flush();
        const pid_t child = fork();
        if (child < 0) return 2;
        if (child == 0) {
            const std::string data = folder + "/data", home = folder + "/home";
            const int out = open((folder + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open((folder + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || chdir(data.c_str()) != 0) _exit(3);
            dup2(out, 1);
            dup2(err, 2);
            setenv("VANTRELLO_DOCUMENTS", home.c_str(), 1);
            // A run that does not end by itself is a hang.
            alarm(120);
            char* args[] = {self, nullptr};
            std::exit(run_game(1, args, &lesson_hooks));
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFEXITED(status))
            std::cout << "exit " << WEXITSTATUS(status) << std::endl;
        else
            std::cout << "signal " << WTERMSIG(status) << std::endl;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "serve") return serve(argv[0]);
    if ((mode != "write" && mode != "load") || argc < 3) {
        std::fprintf(stderr, "usage: damage_probe write <save> | load <good> <case>... | serve\n");
        return 2;
    }
    probe_hooks.mode = mode;
    probe_hooks.good = argv[2];
    for (int i = 3; i < argc; ++i) probe_hooks.cases.push_back(argv[i]);
    game_play_hook = &game_play_bridge;
    tick_hooks = &probe_hooks;
    plat::d3d_set_draw_history(0);
    char* args[] = {argv[0], nullptr};
    return win_main(nullptr, 1, args);
}
