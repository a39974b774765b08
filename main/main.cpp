// Program entry.
#include <cstdio>

#include "engine/base/mem.h"

int main() {
    std::printf("vantrello: engine base library ready (%d tracked blocks live)\n", mem.block_count());
    return 1;
}
