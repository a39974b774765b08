#pragma once
// What the benchmark programs share: a temporary folder holding the sample
// data set, built by the project's own writers, and the working folder moved
// into it for the program's run.
#include <string>

class BenchData {
public:
    BenchData();
    ~BenchData();
    BenchData(const BenchData&) = delete;
    BenchData& operator=(const BenchData&) = delete;

    // The data set's folder (the game's working folder) and a per-user
    // folder beside it.
    const std::string& path() const { return root; }
    std::string home() const { return root + "/home"; }
    // Runs with the working folder in the data set until the object goes.
    void enter();

private:
    std::string root;
    std::string old_cwd;
};

// Sets up what main.cpp sets up before the program starts: the game's
// answers to the engine's game-play lookups, the game's steps of the main
// loop when `game_ticks` (the empty shell runs without them), and no record
// of past draws on the headless device: that record serves tests only, and
// decoding every vertex of every draw for it would triple a drawing
// benchmark's figure.
void start_as_program(bool game_ticks);

// Starts the headless 3D device with the texture directory and manager, as
// the benchmarks that draw need them; says why and answers false when it
// cannot. `program` names the benchmark in the message.
bool start_headless_device(const char* program);
void stop_headless_device();

// The game world the business benchmarks tick: the headless device (and the
// 2D canvas when `with_canvas`), the sample set, seed 1, the game's
// resources and an empty world with one player company, the clock on the
// first day at `minute`. Answers false (with the device's message) when
// the device cannot start. `stop_bench_world` undoes it.
bool start_bench_world(const char* program, bool with_canvas, float minute);
void stop_bench_world(bool with_canvas);

// Takes the library's flags (`--benchmark_*`, `--v`, `--help`) off the
// command line. Anything left is an option no benchmark knows: the program
// names it, prints its usage (the library's flags, then `extra_usage` when
// given, for the flags the program took off itself) and ends with 2, as a
// command given a wrong option does, before it builds any data.
void take_bench_flags(int* argc, char** argv, const char* extra_usage = nullptr);

// The whole `main` of a benchmark program that needs nothing around its
// benchmarks: the flags as `take_bench_flags` takes them, every benchmark run.
int run_plain_benchmarks(int argc, char** argv);

// The whole `main` of the business benchmarks: the library's flags, the
// game's steps as the program sets them up, the sample set entered for the
// run, every benchmark run, then `finish` (which stops the world the
// benchmarks started, when they did). Answers the program's exit code.
int run_business_benchmarks(int argc, char** argv, void (*finish)());

// The free game in `city` with the Italian cuisine as the sandbox form
// starts it: the headless device and canvas, the virtual clock, the sample
// set, `seed`, the per-user folder in `data`, the game's resources and the
// city mode. The player's restaurant the game shows first, or null with
// the reason written under `program`'s name.
class Firm;
Firm* start_sandbox_game(const char* program, const BenchData& data, int seed, const char* city);

class Scene;
class View;
// Sets up `view` on `scene` at 640 x 480, looking down at the origin from
// `distance` at the pitch the drawing benchmarks share.
void aim_bench_view(View& view, Scene& scene, float distance);
