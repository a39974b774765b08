#include "bench/bench_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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
