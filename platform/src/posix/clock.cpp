#include "platform/clock.h"

#include <ctime>

namespace plat {

std::uint32_t time_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::uint64_t ms = std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u;
    return std::uint32_t(ms);
}

std::int64_t calendar_seconds() { return std::int64_t(std::time(nullptr)); }

}  // namespace plat
