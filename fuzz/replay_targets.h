#pragma once
// The fuzz targets compiled into the replay program (fuzz/replay_main.cpp):
// each target's libFuzzer entry points under names of its own. The table is
// generated from the fuzz/*_fuzz.cpp files (tests/fuzz/CMakeLists.txt).
#include <cstddef>
#include <cstdint>

struct FuzzTarget {
    const char* name;
    int (*init)(int* argc, char*** argv);
    int (*one)(const uint8_t* data, size_t size);
};

extern const FuzzTarget kFuzzTargets[];
extern const size_t kFuzzTargetCount;
