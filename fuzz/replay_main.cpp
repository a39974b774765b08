// Runs the fuzz targets' stored inputs without libFuzzer, so that the test
// command sees a reader change that breaks a target: every target is
// compiled into this one program (each one's entry points renamed after it,
// see tests/fuzz/CMakeLists.txt), and a run takes one target, lets it write
// its seeds into a fresh folder as a fuzzing run would, and feeds it the
// empty input, every seed and any inputs named on the command line, once
// each. A crash, a sanitizer report or a hang fails the run; a rejected
// input is the reader's right answer.
//
//   fuzz_replay <target> [input file or folder ...]
//   fuzz_replay --list
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/replay_targets.h"

namespace {

namespace fs = std::filesystem;

int usage() {
    std::fprintf(stderr, "usage: fuzz_replay <target> [input file or folder ...] | fuzz_replay --list\n");
    return 2;
}

const FuzzTarget* find_target(const char* name) {
    for (size_t i = 0; i < kFuzzTargetCount; ++i)
        if (std::strcmp(kFuzzTargets[i].name, name) == 0) return &kFuzzTargets[i];
    return nullptr;
}

// The files of a folder in name order (so that runs are repeatable), or the
// file itself.
void add_inputs(const fs::path& where, std::vector<fs::path>* out) {
    std::error_code ec;
    if (fs::is_regular_file(where, ec)) {
        out->push_back(where);
        return;
    }
    std::vector<fs::path> found;
    for (const fs::directory_entry& e : fs::directory_iterator(where, ec))
        if (e.is_regular_file(ec)) found.push_back(e.path());
    std::sort(found.begin(), found.end());
    out->insert(out->end(), found.begin(), found.end());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (std::strcmp(argv[1], "--list") == 0) {
        for (size_t i = 0; i < kFuzzTargetCount; ++i) std::printf("%s\n", kFuzzTargets[i].name);
        return 0;
    }
    const FuzzTarget* target = find_target(argv[1]);
    if (!target) {
        std::fprintf(stderr, "fuzz_replay: no target %s\n", argv[1]);
        return usage();
    }

    // The seeds go into a folder of this run's own, as into a fuzzing run's
    // corpus; the target's own temporary folder is made by its first call.
    std::string pattern = (fs::temp_directory_path() / "fuzz_replay_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("fuzz_replay: mkdtemp");
        return 1;
    }
    const fs::path seeds = pattern;
    std::string program = argv[0], folder = seeds.string();
    std::vector<char*> args = {program.data(), folder.data(), nullptr};
    int init_argc = 2;
    char** init_argv = args.data();
    target->init(&init_argc, &init_argv);

    std::vector<fs::path> inputs;
    add_inputs(seeds, &inputs);
    const size_t seed_count = inputs.size();
    for (int i = 2; i < argc; ++i) add_inputs(argv[i], &inputs);

    // Each input in an allocation exactly its length (the empty one too, as
    // libFuzzer gives it), so that the sanitizer sees a read past its end.
    const auto run = [&](const std::vector<uint8_t>& bytes) {
        std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), copy.get());
        target->one(copy.get(), bytes.size());
    };
    run({});
    for (const fs::path& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        run(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    std::error_code ec;
    fs::remove_all(seeds, ec);
    std::printf("fuzz_replay %s: %zu seeds and %zu inputs ran\n", target->name, seed_count, inputs.size() - seed_count);
    return 0;
}
