#include "platform/clock.h"

#include <atomic>
#include <ctime>

namespace plat {

namespace {
std::atomic<bool> virtual_on{false};
std::atomic<std::uint32_t> virtual_now{VIRTUAL_CLOCK_START};
}  // namespace

std::uint32_t time_ms() {
    if (virtual_on.load(std::memory_order_acquire)) return virtual_now.load(std::memory_order_acquire);
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::uint64_t ms = std::uint64_t(ts.tv_sec) * 1000u + std::uint64_t(ts.tv_nsec) / 1000000u;
    return std::uint32_t(ms);
}

std::int64_t calendar_seconds() { return std::int64_t(std::time(nullptr)); }

void use_virtual_clock(bool on) { virtual_on.store(on, std::memory_order_release); }

bool virtual_clock_active() { return virtual_on.load(std::memory_order_acquire); }

// Wraps like the real counter.
void advance_virtual_clock(std::uint32_t ms) { virtual_now.fetch_add(ms, std::memory_order_acq_rel); }

void set_virtual_time(std::uint32_t ms) { virtual_now.store(ms, std::memory_order_release); }

}  // namespace plat
